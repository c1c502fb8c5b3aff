// The platform's component registry: a JSON file that records in-process component classes,
// their interfaces and type libraries, so a host can open a component by class identity or class
// name. Its location is $QVS_HART_REGISTRY, else $XDG_CONFIG_HOME/qvshart/registry.json, else
// ~/.config/qvshart/registry.json. Writers lock the file and replace it atomically.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvs::hart::registry {

struct ClassEntry {
  std::string class_id;          // "{FC89CCD3-...}"
  std::string class_name;        // "QVSMRW_D11060401.KernelInformation"
  std::string server_path;       // full path of the library that serves the class
  std::string threading_model;   // "Apartment"
  std::string type_library_id;
  std::string type_library_version;  // "1.0"
  std::vector<std::string> interfaces;  // "{id} name", default interface first
  std::string title;
};

struct TypeLibraryEntry {
  std::string id;
  std::string version;
  std::string locale;  // "0x0409"
  std::string platform;
  std::string name;
  std::string path;
};

std::string Path();

// Adds or replaces the classes and the type library (one entry per identity).
// Throws std::runtime_error when the file cannot be read or written.
void Register(const std::vector<ClassEntry>& classes, const TypeLibraryEntry& type_library);
// Removes the classes and the type library; removing what is absent succeeds.
void Unregister(const std::vector<std::string>& class_ids, const std::string& type_library_id);

// Finds a class by identity ("{...}", any letter case) or by class name.
std::optional<ClassEntry> FindClass(std::string_view id_or_name);
std::vector<ClassEntry> Classes();

}  // namespace qvs::hart::registry

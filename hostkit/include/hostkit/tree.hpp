// A menu and every sub-menu below it as indented text, one line per menu item.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

namespace hostkit {

struct TreeOptions {
  Language language = Language::English;
  TextPicker* texts = nullptr;  // when set, picks the rows' labels (and notes any English fall-back)
  // Extra text for a variable's line (its current value and unit, say), given the variable's name
  // and the fresh object its attributes were just built on (formats, constant unit). That object
  // holds no value: the current value is the host's (Host::Value). An empty result adds nothing.
  std::function<std::string(const std::string& name, const hart::Ref<hart::IVariable>& variable)> variable_note;
};

// One line of the tree as data, for a host that lays it out its own way.
struct TreeRow {
  int depth = 0;
  std::string kind;     // "menu", "variable", "method", another kind's word; empty: a path to nothing
  std::string name;
  std::string label;    // in the chosen language; empty when the item has none
  bool valid = true;    // a variable's validity with the current values
  bool registered = true;
  bool shown_above = false;  // a sub-menu met before: its items are not repeated
  std::string details;  // handling, unit source and validity of a variable, as the text form has them
};

struct RenderedTree {
  std::string text;                      // the tree, each line ended by '\n'
  std::vector<TreeRow> rows;             // the same lines as data
  std::vector<std::string> diagnostics;  // error-log lines added while building it, in order
};

// Builds `menu` and, depth first, each sub-menu it lists, every item on a fresh object with the
// host's current values, the way a host showing the tree would. A sub-menu met a second time is
// not expanded again but marked "(shown above)". HostFailure when no menu of that name is
// registered.
//
// Line forms (two blanks of indent per level; labels quoted, in the chosen language):
//   "MAIN PARAMETER" [menu Configuration]
//     "SELECT DIST. UNIT" [variable vh85_select_distance_unit] read/write, valid
//     "SAFETY DISTANCE" [variable vh87_safety_distance] read/write, unit from vh85_select_distance_unit (length_unit), valid
//     "OUTPUT DAMPING" [variable vh04_output_damping] read/write, unit "s", valid
//     "SIM. LEVEL" [method sim_level]
//     "SERVICE" [menu customer_service] (shown above)
//     (nothing) [path resolved to nothing]
//   (no label) [menu menu_Print_Offline]
RenderedTree RenderTree(Host& host, const std::string& menu, const TreeOptions& options = {});

}  // namespace hostkit

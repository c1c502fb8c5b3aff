// The model as JSON (docs/model-json.md): what the driver set on host objects, read back.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "hostkit/host.hpp"

namespace hostkit {

using Json = nlohmann::ordered_json;

Json VariantJson(const hart::Variant& value);
Json ReferenceJson(const hart::Ref<hart::IItemReference>& reference);

Json VariableJson(const std::string& name, const hart::Ref<hart::IVariable>& variable, bool validity);
Json CommandJson(const std::string& name, const hart::Ref<hart::ICommand>& command);
Json MenuJson(const std::string& name, const hart::Ref<hart::IMenu>& menu);
Json MethodJson(const std::string& name, const hart::Ref<hart::IMethod>& method, bool validity);
Json RelationJson(const std::string& name, const hart::Object& relation);
Json ArrayJson(const std::string& name, const hart::Ref<hart::IReferenceArray>& array);
Json CollectionJson(const std::string& name, const hart::Ref<hart::ICollectionItem>& collection);

// Builds one item on a fresh host object (with its validity where the kind has one) and
// returns its JSON.
Json BuildItemJson(Host& host, Kind kind, const std::string& name);

// The identity of the driver.
Json IdentityJson(Host& host);

// Everything: identity, values, catalog, lists, every item built on a fresh object, error log.
Json DumpModel(Host& host, const Json& values);
// The same document as text, written to `out` item by item as it is built, straight from the
// host objects (byte for byte what Json::dump(2) of DumpModel writes, without a Json tree):
// ddhost dump. The functions above read back what the same writer writes.
void WriteModel(Host& host, const Json& values, std::ostream& out);

}  // namespace hostkit

/*
 * Renders a JSON description of one item as indented "key: value" text, with a layout chosen by
 * the item's kind. ShowItem writes a header line and then the section for that kind. The anonymous
 * helpers turn single values, references and lists into display strings, printing null fields as
 * "(not set)" or "(nothing)". Variables and commands have their own helpers because their nested
 * type and transaction data need more than one line each.
 */
#include "hostkit/show.hpp"

#include <sstream>

namespace hostkit {

namespace {

// A reference object is shown as its name and numeric kind, e.g. {"name":"pv","kind":1} gives "pv
// (kind 1)".
std::string Ref(const Json& r) {
  if (r.is_null()) return "(nothing)";
  return r["name"].get<std::string>() + " (kind " + std::to_string(r["kind"].get<int>()) + ")";
}

std::string Value(const Json& v) {
  if (v.is_null()) return "(not set)";
  // Strings are quoted so an empty or blank text stays visible; any other value is printed as
  // compact JSON through dump().
  if (v.is_string()) return "\"" + v.get<std::string>() + "\"";
  return v.dump();
}

// Elements are joined with ", ", with object elements read as references. A null list reads "(not
// set)" but a present, empty list reads "(none)", so the two cases stay distinct.
std::string List(const Json& v) {
  if (v.is_null()) return "(not set)";
  std::string out;
  for (const auto& x : v) {
    if (!out.empty()) out += ", ";
    out += x.is_object() ? Ref(x) : x.dump();
  }
  return out.empty() ? "(none)" : out;
}

// Each line is the indent in spaces, the key, a colon and the value; every caller here passes
// indent 0.
void Line(std::ostream& out, int indent, const std::string& key, const std::string& value) {
  out << std::string(static_cast<std::size_t>(indent), ' ') << key << ": " << value << "\n";
}

// The fixed lines come first: label, help, validity, classes, handling, unit and type. The
// optional type sections follow only when their fields are present, so a plain variable stays
// short.
void ShowVariable(std::ostream& out, const Json& v) {
  Line(out, 0, "label", Value(v["label"]));
  Line(out, 0, "help", Value(v["help"]));
  Line(out, 0, "valid", v["validity"].get<bool>() ? "yes" : "no");
  Line(out, 0, "classes", List(v["classes"]));
  std::string handling = "(not set)";
  if (!v["handling"].is_null()) {
    bool write = false, read = false;
    // A handling code equal to the write code sets write, and any other code sets read. So [write,
    // other] prints "read, write", and an empty list prints "none".
    for (const auto& c : v["handling"]) (c.get<int>() == hart::kWriteHandling ? write : read) = true;
    handling = read && write ? "read, write" : read ? "read" : write ? "write" : "none";
  }
  Line(out, 0, "handling", handling);
  Line(out, 0, "constant unit", Value(v["constant_unit"]));
  const Json& t = v["type"];
  std::string type = Value(t["code"]);
  // The type's name is appended only when the code is a number that the name table lists;
  // otherwise the bare code is printed.
  if (t["code"].is_number()) {
    auto name = hart::NameOf(hart::kTypeCodeNames, t["code"].get<std::int32_t>());
    if (!name.empty()) type += " (" + std::string(name) + ")";
  }
  Line(out, 0, "type", type + ", size " + Value(t["size"]));
  if (!t["display_format"].is_null() || !t["edit_format"].is_null())
    Line(out, 0, "formats", "display " + Value(t["display_format"]) + ", edit " + Value(t["edit_format"]));
  if (!t["scaling_factor"].is_null())
    Line(out, 0, "scaling", Value(t["scaling_factor"]) + ", arithmetic flags " + Value(t["arithmetic_flags"]));
  // The limits line is skipped only when both min and max are null or empty; a side that is
  // missing still prints as "(not set)" or "(none)".
  if (!t["min"].empty() || !t["max"].empty()) Line(out, 0, "limits", "min " + List(t["min"]) + ", max " + List(t["max"]));
  if (!t["enum_limit"].is_null()) Line(out, 0, "enumeration limit", Value(t["enum_limit"]));
  if (!t["bit_enum_limit"].is_null()) Line(out, 0, "bit enumeration limit", Value(t["bit_enum_limit"]));
  if (!t["entries"].empty()) {
    out << "entries:\n";
    for (const auto& e : t["entries"]) {
      out << "  " << e["value"].dump() << "  " << Value(e["description"]);
      // Entry help is added only when it is a non-empty string.
      if (e["help"].is_string() && !e["help"].get<std::string>().empty()) out << "  help " << Value(e["help"]);
      out << "\n";
    }
  }
  if (!t["bit_entries"].empty()) {
    out << "bit entries:\n";
    for (const auto& b : t["bit_entries"]) {
      char mask[8];
      // Masks print as at least two upper-case hex digits, e.g. 5 gives "0x05".
      std::snprintf(mask, sizeof mask, "0x%02X", b["mask"].get<int>());
      out << "  " << mask << "  " << Value(b["description"]);
      const Json& s = b["status_classes"];
      // Null status classes get an explicit marker. Otherwise the status list is followed by one
      // kind and flags pair per output class.
      if (s.is_null()) {
        out << "  (no status classes)";
      } else {
        out << "  status " << List(s["status"]);
        for (const auto& oc : s["output_classes"])
          out << "  output class kind " << oc["kind"].dump() << " flags " << oc["flags"].dump();
      }
      out << "\n";
    }
  }
  if (!t["indexed_array"].is_null()) Line(out, 0, "indexed array", Value(t["indexed_array"]));
  if (!t["index_values"].is_null()) Line(out, 0, "index values", List(t["index_values"]));
  if (!v["primary_actions"].is_null()) Line(out, 0, "primary actions", List(v["primary_actions"]));
  if (!v["secondary_actions"].is_null()) Line(out, 0, "secondary actions", List(v["secondary_actions"]));
}

// Prints one side of a transaction under a two-space header, with " (none)" on that line when the
// list is empty. A constant item shows its JSON value. A reference item shows the reference, a hex
// mask only when the mask is non-zero, and INFO or INDEX tags for the flags that are set.
void ShowDataItems(std::ostream& out, const char* side, const Json& items) {
  out << "  " << side << ":" << (items.empty() ? " (none)" : "") << "\n";
  for (const auto& i : items) {
    out << "    ";
    if (i["kind"].get<int>() == hart::kConstantDataItem) {
      out << "constant " << i["constant"].dump();
    } else {
      out << Ref(i["reference"]);
      if (i["mask"].get<int>() != 0) {
        char mask[12];
        std::snprintf(mask, sizeof mask, "0x%02X", i["mask"].get<int>());
        out << " mask " << mask;
      }
      if (i["info"].get<bool>()) out << " INFO";
      if (i["index"].get<bool>()) out << " INDEX";
    }
    out << "\n";
  }
}

}  // namespace

// Each item starts with the kind word and its name. An edit-display item gets only that header
// line.
std::string ShowItem(Kind kind, const Json& item) {
  std::ostringstream out;
  out << KindWord(kind) << " " << item["name"].get<std::string>() << "\n";
  switch (kind) {
    case Kind::Variable: ShowVariable(out, item); break;
    case Kind::Command:
      Line(out, 0, "number", Value(item["number"]));
      Line(out, 0, "operation", Value(item["operation"]));
      // Each transaction's request and reply lists are printed before the response codes, each
      // code with its type and description.
      for (const auto& t : item["transactions"]) {
        out << "transaction " << t["number"].dump() << "\n";
        ShowDataItems(out, "request", t["request"]);
        ShowDataItems(out, "reply", t["reply"]);
      }
      out << "response codes:\n";
      for (const auto& rc : item["response_codes"])
        out << "  " << rc["code"].dump() << " (type " << rc["type"].dump() << ") " << Value(rc["description"]) << "\n";
      break;
    case Kind::Menu:
      Line(out, 0, "label", Value(item["label"]));
      out << "items:\n";
      for (const auto& i : item["items"]) {
        out << "  " << Ref(i["reference"]);
        if (!i["qualifiers"].empty()) out << "  qualifiers " << List(i["qualifiers"]);
        out << "\n";
      }
      break;
    case Kind::Method:
      Line(out, 0, "label", Value(item["label"]));
      Line(out, 0, "help", Value(item["help"]));
      Line(out, 0, "classes", List(item["classes"]));
      Line(out, 0, "valid", item["validity"].get<bool>() ? "yes" : "no");
      break;
    case Kind::Relation:
      // Relations of the unit-relation kind show their unit variable and members. Every other
      // relation prints its left and right lists under the refreshed and triggers labels.
      if (item["kind"].get<int>() == hart::kUnitRelationKind) {
        Line(out, 0, "unit variable", Ref(item["unit_variable"]));
        Line(out, 0, "members", List(item["members"]));
      } else {
        Line(out, 0, "refreshed (left)", List(item["left"]));
        Line(out, 0, "triggers (right)", List(item["right"]));
      }
      break;
    case Kind::Array:
      out << "elements:\n";
      // Each array element prints its index in brackets, then its reference and its description.
      for (const auto& e : item["elements"])
        out << "  [" << e["index"].dump() << "] " << Ref(e["reference"]) << "  " << Value(e["description"]) << "\n";
      break;
    case Kind::Collection:
      Line(out, 0, "label", Value(item["label"]));
      out << "members:\n";
      for (const auto& m : item["members"])
        out << "  " << m["name"].get<std::string>() << " -> " << Ref(m["reference"]) << "  " << Value(m["description"])
            << "\n";
      break;
    case Kind::EditDisplay: break;
  }
  return out.str();
}

}  // namespace hostkit

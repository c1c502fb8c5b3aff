/*
 * Renders a menu and everything reachable from it twice over: as an indented text tree and as a
 * flat list of TreeRow records. RenderTree checks that the root menu exists, runs a TreeRenderer
 * over it, and returns whatever the host's error log gained during the walk as diagnostics. The
 * renderer recurses through menus and builds each menu, variable and method through the host; each
 * entry adds one text line and one row, in the same order. Before the walk it maps every member of
 * a unit relation to that relation and its unit variable, so variable lines can name their unit
 * source. A set of menus already expanded stops any menu from being expanded twice, which also
 * ends cycles.
 */
#include "hostkit/tree.hpp"

#include "hostkit/value_text.hpp"

#include <map>
#include <set>

namespace hostkit {

namespace {

using hart::Ref;

// For one variable: the name of the unit relation that governs it and the name of that relation's
// unit variable.
struct UnitSource {
  std::string relation;
  std::string unit_variable;
};

class TreeRenderer {
 public:
  // The unit map is filled here, before any Menu call, because Variable reads it. Host and options
  // are held by reference, so they must outlive the renderer.
  TreeRenderer(Host& host, const TreeOptions& options) : host_(host), options_(options) { CollectUnits(); }

  // The menu is marked as shown before its children are walked, so a child that leads back to it
  // prints "(shown above)" instead of recursing. Children are one level deeper.
  void Menu(const std::string& name, int depth) {
    shown_.insert(name);
    auto menu = host_.Build<hart::IMenu>(Kind::Menu, name);
    Line(depth, Label(menu->Label()), hart::kMenuKind, name, {});
    Row(depth, hart::kMenuKind, name, menu->Label());
    for (const auto& reference : MenuEntries(menu)) Item(reference, depth + 1);
  }

  // Both accessors are rvalue-qualified and move their member out, so each yields its content only
  // once, after the walk.
  std::string Text() && { return std::move(text_); }
  std::vector<TreeRow> Rows() && { return std::move(rows_); }

 private:
  void Item(const Ref<hart::IItemReference>& reference, int depth) {
    // A reference that resolves to nothing still gets a line and a row, with an empty kind and no
    // label, so text and rows stay aligned.
    if (!reference) {
      Indent(depth);
      text_ += "(nothing) [path resolved to nothing]\n";
      Row(depth, std::string(), "", std::nullopt);
      return;
    }
    std::string name = reference->Name();
    std::int32_t kind = reference->Kind();
    // Only menus, variables and methods are expanded. Any other kind is printed by its kind and
    // name without being built.
    switch (kind) {
      case hart::kMenuKind: SubMenu(name, depth); return;
      case hart::kVariableKind: Variable(name, depth); return;
      case hart::kMethodKind: Method(name, depth); return;
      default: break;
    }
    Indent(depth);
    text_ += "[" + KindText(kind) + " " + name + "]\n";
    Row(depth, kind, name, std::nullopt);
  }

  void SubMenu(const std::string& name, int depth) {
    if (!Registered(name, hart::kMenuKind, depth)) return;
    // A menu met again is not expanded; its row has shown_above set.
    if (shown_.contains(name)) {
      // Built once more for its label; its items are above.
      auto menu = host_.Build<hart::IMenu>(Kind::Menu, name);
      Line(depth, Label(menu->Label()), hart::kMenuKind, name, "(shown above)");
      Row(depth, hart::kMenuKind, name, menu->Label()).shown_above = true;
      return;
    }
    Menu(name, depth);
  }

  void Variable(const std::string& name, int depth) {
    if (!Registered(name, hart::kVariableKind, depth)) return;
    hart::Object obj = host_.Build(Kind::Variable, name);
    // Validity is computed through the data model on the freshly built object, before that object
    // is viewed as a variable.
    bool valid = host_.DataModel()->ComputeVarValidity(host_.AsKernel(), host_.AsComponentModel(), name, obj);
    auto variable = hart::As<hart::IVariable>(obj);

    std::string details = Handling(variable);
    // A unit relation wins over a constant unit. For example, a member of relation R whose unit
    // variable is U reads "read, unit from U (R), valid".
    if (auto unit = units_.find(name); unit != units_.end()) {
      details += ", unit from " + unit->second.unit_variable + " (" + unit->second.relation + ")";
    } else if (auto constant = variable->ConstantUnit()) {
      details += ", unit \"" + PickLanguage(*constant, options_.language) + "\"";
    }
    details += valid ? ", valid" : ", not valid";
    TreeRow& row = Row(depth, hart::kVariableKind, name, variable->Label());
    row.valid = valid;
    row.details = details;
    // The caller's note goes on the text line only; the row's details were stored before it, so
    // rows never carry the note.
    if (options_.variable_note) {
      std::string note = options_.variable_note(name, variable);
      if (!note.empty()) details += "  " + note;
    }
    Line(depth, Label(variable->Label()), hart::kVariableKind, name, details);
  }

  void Method(const std::string& name, int depth) {
    if (!Registered(name, hart::kMethodKind, depth)) return;
    auto method = host_.Build<hart::IMethod>(Kind::Method, name);
    Line(depth, Label(method->Label()), hart::kMethodKind, name, {});
    Row(depth, hart::kMethodKind, name, method->Label());
  }

  // A plain item may name something the host does not hold; say so instead of building it.
  bool Registered(const std::string& name, std::int32_t kind, int depth) {
    // For a missing name, the row's registered flag is false, and the caller then returns without
    // building anything.
    if (host_.Find(name, kind)) return true;
    Indent(depth);
    text_ += "[" + KindText(kind) + " " + name + "] not registered\n";
    Row(depth, kind, name, std::nullopt).registered = false;
    return false;
  }

  static std::string Handling(const Ref<hart::IVariable>& variable) {
    // A handling query that gives no answer counts as false.
    bool read = variable->Handling(hart::kReadHandling).value_or(false);
    bool write = variable->Handling(hart::kWriteHandling).value_or(false);
    if (read && write) return "read/write";
    if (read) return "read";
    if (write) return "write";
    return "no handling";
  }

  std::string Label(const std::optional<std::string>& label) const {
    if (!label) return "(no label)";
    return "\"" + PickLanguage(*label, options_.language) + "\"";
  }

  static std::string KindText(std::int32_t kind) {
    // A kind missing from the name table prints as "kind " followed by its number.
    if (auto name = hart::NameOf(hart::kItemKindNames, kind); !name.empty()) return std::string(name);
    return "kind " + std::to_string(kind);
  }

  void Line(int depth, const std::string& label, std::int32_t kind, const std::string& name,
            const std::string& details) {
    Indent(depth);
    text_ += label + " [" + KindText(kind) + " " + name + "]";
    if (!details.empty()) text_ += " " + details;
    text_ += "\n";
  }

  TreeRow& Row(int depth, std::int32_t kind, const std::string& name, const std::optional<std::string>& label) {
    return Row(depth, KindText(kind), name, label);
  }
  // The label is translated and then trimmed; a text picker in the options, when set, replaces the
  // language choice. The returned reference lets callers set flags, and it stays valid only until
  // the next push_back.
  TreeRow& Row(int depth, std::string kind, const std::string& name, const std::optional<std::string>& label) {
    TreeRow row;
    row.depth = depth;
    row.kind = std::move(kind);
    row.name = name;
    if (label) row.label = Trimmed(options_.texts ? (*options_.texts)(*label) : PickLanguage(*label, options_.language));
    rows_.push_back(std::move(row));
    return rows_.back();
  }

  // Two spaces per level of depth.
  void Indent(int depth) { text_.append(static_cast<std::size_t>(2 * depth), ' '); }

  // Which unit relation governs which variable, from the relations as the driver builds them now.
  void CollectUnits() {
    for (const auto& name : host_.Names(Kind::Relation)) {
      auto item = host_.FindOfKind(Kind::Relation, name);
      // Only relations of the unit-relation kind count, and one lacking a unit variable or member
      // list is skipped.
      if (item->Reference()->Kind() != hart::kUnitRelationKind) continue;
      auto relation =
          host_.Build<hart::IUnitRelation>(Kind::Relation, name);
      auto unit_variable = relation->UnitVariable();
      auto members = relation->Members();
      if (!unit_variable || !members) continue;
      for (std::int32_t i = 0, n = members->Count(); i < n; ++i)
        units_.try_emplace(members->Item(i)->Name(), UnitSource{name, unit_variable->Name()});
    }
  }

  Host& host_;
  const TreeOptions& options_;
  std::map<std::string, UnitSource> units_;
  std::set<std::string> shown_;
  std::string text_;
  std::vector<TreeRow> rows_;
};

}  // namespace

RenderedTree RenderTree(Host& host, const std::string& menu, const TreeOptions& options) {
  // Throws HostFailure before any work when the host holds no menu by that name. The log's line
  // count is taken first, so only lines added during this render become diagnostics.
  if (!host.Find(menu, hart::kMenuKind)) throw HostFailure("no menu named '" + menu + "'");
  auto log = host.ErrorLog();
  std::size_t logged_before = log->Lines().size();

  TreeRenderer renderer(host, options);
  renderer.Menu(menu, 0);

  RenderedTree out;
  out.rows = std::move(renderer).Rows();
  out.text = std::move(renderer).Text();
  auto lines = log->Lines();
  out.diagnostics.assign(lines.begin() + static_cast<std::ptrdiff_t>(logged_before), lines.end());
  return out;
}

}  // namespace hostkit

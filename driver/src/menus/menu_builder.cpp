/*
 * Fills a menu object from one MenuDef: the label, when present, then a new item list built by
 * appending each item definition in order. AppendItem turns a definition into one or more entries:
 * a plain reference, a numbered range of plain references, array members resolved now against the
 * kernel and model, collection members, or the items of whichever branch a rule picks at build
 * time. MenuContext carries the menu and the resolution inputs down the recursion.
 */
#include "menus/menu_builder.hpp"

#include "model/names.hpp"
#include "model/resolve.hpp"
#include "model/rules.hpp"
#include "model/text_pattern.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;
using hart::Ref;

namespace {

struct MenuContext {
  Ref<hart::IMenu> menu;
  const hart::Kernel& kernel;
  const hart::ComponentModel& model;
};

// Creates the item, puts the reference in, switches the qualifier on, appends the item.
template <class MakeReference>
void Append(const MenuContext& c, std::int8_t qualifier, MakeReference&& make_reference) {
  auto item = New<hart::IReferenceList>();
  item->Add(make_reference());
  if (qualifier >= 0) item->SetQualifier(qualifier, true);
  c.menu->Items()->Add(item, 0, 0);
}

void AppendArrayPath(const MenuContext& c, std::string_view array, std::int16_t index, std::string_view member,
                     SourcePos pos, std::int8_t qualifier) {
  Append(c, qualifier, [&] {
    return ResolveElementMember(c.kernel, c.model, array, ElementIndex{{}, index}, member, pos, KindTest::MenuItem);
  });
}

// Appends the item, or the items it stands for (a family, the branch a rule chooses).
void AppendItem(const MenuContext& c, const MenuItemDef& d) {
  switch (d.form) {
    case MenuItemForm::Plain:
      Append(c, d.qualifier, [&] { return PlainReference(d.name, d.kind); });
      break;
    case MenuItemForm::PlainFamily:
      // first and last are both included, so Family("x_", 1, 32) adds 32 items; a family whose
      // first is above its last adds none.
      for (int n = d.family.first; n <= d.family.last; ++n)
        Append(c, d.qualifier, [&] { return PlainReference(MemberName(d.family, n), d.kind); });
      break;
    case MenuItemForm::ArrayPath: AppendArrayPath(c, d.name, d.index, d.member, d.pos, d.qualifier); break;
    case MenuItemForm::ArrayPathFamily:
      for (int n = d.family.first; n <= d.family.last; ++n) {
        auto line = static_cast<std::int16_t>(d.pos.line + 2 * n);
        auto column = static_cast<std::int16_t>(d.pos.column + static_cast<int>(DecimalDigits(static_cast<unsigned>(n))) - 1);
        AppendArrayPath(c, d.name, static_cast<std::int16_t>(n), d.member, {d.pos.file, line, column}, d.qualifier);
        AppendArrayPath(c, d.name, static_cast<std::int16_t>(n), d.member2,
                        {d.pos.file, static_cast<std::int16_t>(line + 1), column}, d.qualifier);
      }
      break;
    case MenuItemForm::CollectionPath:
      Append(c, d.qualifier, [&] { return ResolveCollectionMember(c.kernel, d.name, d.member); });
      break;
    case MenuItemForm::IfElse:
      // The rule is checked once, while building, so the built menu holds one branch only; rule
      // must be set for this form, since it is dereferenced. Branch items go back through
      // AppendItem, so they can be families or nested IfElse items.
      for (const MenuItemDef& branch_item : Holds(*d.rule, c.kernel) ? d.then_items : d.else_items)
        AppendItem(c, branch_item);
      break;
  }
}

}  // namespace

hart::Object BuildMenu(const MenuDef& def, const hart::Kernel& kernel, const hart::ComponentModel& model,
                       const hart::Object& obj) {
  auto menu = As<hart::IMenu>(obj);
  if (def.label) menu->SetLabel(*def.label);
  // A new list on every build, so building the same menu object twice does not double its items.
  menu->SetItems(New<hart::IMenuItemList>());
  MenuContext context{menu, kernel, model};
  for (const MenuItemDef& item : def.items) AppendItem(context, item);
  return obj;
}

}  // namespace qvsmrw

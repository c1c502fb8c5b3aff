#include "commands/command_builder.hpp"

#include <array>
#include <vector>

#include "commands/command_table.hpp"
#include "model/resolve.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;
using hart::Ref;

namespace {

// Every reply starts with the response code and the field device status.
constexpr DataItemDef kStatusItems[] = {Var("response_code"), Var("device_status")};

bool ReachesThroughAnArray(const DataItemDef& def) {
  return def.form == DataItemForm::ElementMember || def.form == DataItemForm::Element;
}

// A reference through an array, resolved now; Nothing (with its lines logged) when it fails.
Ref<hart::IItemReference> ResolveItemReference(const DataItemDef& def, const hart::Kernel& kernel,
                                               const hart::ComponentModel& model) {
  ElementIndex index{def.index_variable, def.index_constant};
  if (def.form == DataItemForm::ElementMember)
    return ResolveElementMember(kernel, model, def.name, index, def.member, def.pos, KindTest::Variable);
  return ResolveElement(kernel, model, def.name, index, def.pos);
}

// `resolved` is the item's reference when it reaches through an array; a plain item gets its
// reference here.
Ref<hart::IDataItem> MakeItem(const DataItemDef& def, const Ref<hart::IItemReference>& resolved) {
  auto item = New<hart::IDataItem>();
  if (def.form == DataItemForm::Constant) {
    item->SetKind(hart::kConstantDataItem);
    item->ConstantValue(def.constant);
    return item;
  }
  item->SetKind(hart::kReferenceDataItem);
  item->SetReference(ReachesThroughAnArray(def) ? resolved : PlainReference(def.name, hart::kVariableKind));
  item->Mask(def.mask);
  if (def.info) item->IsInfo(true);
  if (def.index) item->IsIndex(true);
  return item;
}

// `head` then `tail` is the list in wire order. References through arrays are resolved first, in
// wire order, so a list's diagnostic lines come in the order its items travel; then the items are
// created last first, each put in front of the ones added before, so the list ends in wire order.
void AddInWireOrder(const Ref<hart::IDataItemList>& list, std::span<const DataItemDef> head,
                    std::span<const DataItemDef> tail, const hart::Kernel& kernel, const hart::ComponentModel& model) {
  std::vector<const DataItemDef*> items;
  items.reserve(head.size() + tail.size());
  for (const auto& def : head) items.push_back(&def);
  for (const auto& def : tail) items.push_back(&def);
  std::vector<Ref<hart::IItemReference>> resolved(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (ReachesThroughAnArray(*items[i])) resolved[i] = ResolveItemReference(*items[i], kernel, model);
  for (std::size_t i = items.size(); i-- > 0;) list->Add(MakeItem(*items[i], resolved[i]), 1, 0);
}

}  // namespace

hart::Object BuildCommand(const CommandDef& def, const hart::Kernel& kernel, const hart::ComponentModel& model,
                          const hart::Object& obj) {
  auto command = As<hart::ICommand>(obj);
  command->Number(def.number);
  command->Operation(static_cast<std::int32_t>(def.operation));
  auto transaction = New<hart::ITransaction>();
  transaction->Number(0);
  transaction->SetRequest(New<hart::IDataItemList>());
  transaction->SetReply(New<hart::IDataItemList>());
  AddInWireOrder(transaction->Request(), {}, def.request, kernel, model);
  AddInWireOrder(transaction->Reply(), kStatusItems, def.reply, kernel, model);
  // A fresh transaction list per build: a command built twice still has exactly one transaction.
  command->SetTransactions(New<hart::ITransactionList>());
  command->Transactions()->Add(transaction);
  command->SetResponseCodes(New<hart::IResponseCodeList>());
  for (Rc id : def.codes) {
    const ResponseCodeDef& rc = kResponseCodes[static_cast<std::size_t>(id)];
    auto code = New<hart::IResponseCode>();
    code->Code(rc.code);
    code->Type(rc.type);
    code->Description(rc.description);
    code->Help("");
    command->ResponseCodes()->Add(code);
  }
  return obj;
}

}  // namespace qvsmrw

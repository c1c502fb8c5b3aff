#include "commands/command_builder.hpp"

#include <array>

#include "commands/command_table.hpp"
#include "shell/resolve.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;
using hart::Ref;

namespace {

// Every reply starts with the response code and the field device status.
constexpr DataItemDef kStatusItems[] = {Var("response_code"), Var("device_status")};

Ref<hart::IItemReference> ItemReference(const DataItemDef& def, const hart::Kernel& kernel,
                                        const hart::ComponentModel& model) {
  ElementIndex index{def.index_variable, def.index_constant};
  switch (def.form) {
    case DataItemForm::ElementMember:
      return ResolveElementMember(kernel, model, def.name, index, def.member, def.pos, KindTest::Variable);
    case DataItemForm::Element: return ResolveElement(kernel, model, def.name, index, def.pos);
    default: return PlainReference(def.name, hart::kVariableKind);
  }
}

Ref<hart::IDataItem> MakeItem(const DataItemDef& def, const hart::Kernel& kernel, const hart::ComponentModel& model) {
  auto item = New<hart::IDataItem>();
  if (def.form == DataItemForm::Constant) {
    item->SetKind(0);
    item->ConstantValue(def.constant);
    return item;
  }
  item->SetKind(1);
  item->SetReference(ItemReference(def, kernel, model));
  item->Mask(def.mask);
  if (def.info) item->IsInfo(true);
  if (def.index) item->IsIndex(true);
  return item;
}

// Items are put in front of the ones added before, last first, so the list ends in wire order.
void AddInWireOrder(const Ref<hart::IDataItemList>& list, std::span<const DataItemDef> tail,
                    std::span<const DataItemDef> head, const hart::Kernel& kernel, const hart::ComponentModel& model) {
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) list->Add(MakeItem(*it, kernel, model), 1, 0);
  for (auto it = head.rbegin(); it != head.rend(); ++it) list->Add(MakeItem(*it, kernel, model), 1, 0);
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
  AddInWireOrder(transaction->Request(), def.request, {}, kernel, model);
  AddInWireOrder(transaction->Reply(), def.reply, kStatusItems, kernel, model);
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

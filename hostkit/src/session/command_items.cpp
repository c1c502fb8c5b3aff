/*
 * Turns a command's request or reply item list into wire items, one per entry and in list order.
 * Constant entries keep only their byte. Reference entries are resolved to host variables, with
 * their wire type, mask and info and index flags. Any entry that cannot be resolved stops the
 * whole list with a CodecError naming the command, the side and the 1-based item number.
 */
#include "hostkit/session/command_items.hpp"

namespace hostkit::comm {

using hart::Ref;

std::vector<WireItem> ResolveItems(Host& host, const Ref<hart::IDataItemList>& list, std::string_view command,
                                   std::string_view side) {
  std::vector<WireItem> items;
  // A null list counts as empty, so the result is then an empty vector rather than an error.
  const std::int32_t count = list ? list->Count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto item = list->Item(i);
    WireItem w;
    if (item->Kind() == hart::kConstantDataItem) {
      w.constant = true;
      // Only the low byte of the constant value is kept.
      w.constant_value = static_cast<std::uint8_t>(item->ConstantValue());
      items.push_back(std::move(w));
      continue;
    }
    auto reference = item->Reference();
    w.mask = static_cast<std::uint32_t>(item->Mask());
    w.info = item->IsInfo();
    w.index = item->IsIndex();
    if (!reference) {
      throw CodecError("command " + std::string(command) + ": " + std::string(side) + " item " + std::to_string(i + 1) +
                       " refers to nothing (its reference could not be resolved)");
    }
    w.name = reference->Name();
    w.variable = host.ResolveVariable(reference);
    if (!w.variable) {
      throw CodecError("command " + std::string(command) + ": " + std::string(side) + " item " + std::to_string(i + 1) +
                       " refers to " + w.name + ", which is not a variable");
    }
    w.type = WireTypeOf(w.variable->TypeSpec(), w.name);
    // A mask of zero means no mask. A nonzero mask must fit one byte and may only apply to an
    // integer type, so 0x1FF, or any mask on a float, is rejected.
    if (w.mask != 0 && (w.mask > 0xFF || !IsIntegerType(w.type.code)))
      throw CodecError("command " + std::string(command) + ": the mask of " + w.name + " does not fit one byte");
    items.push_back(std::move(w));
  }
  return items;
}

}  // namespace hostkit::comm

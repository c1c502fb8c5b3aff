/*
 * Carries HART commands between the host's driver and a transport. Send stops once the session has
 * ended, rejects unknown commands, and identifies the device with command 0 first if no address is
 * known. It refuses non-universal commands to a device the driver does not describe and refreshes
 * a command's information items before sending. Exchange then builds the request from the driver's
 * first transaction, frames and sends it, checks that the reply answers it, and stores the decoded
 * values in the host. Identity replies set the long address, may adopt the preamble count, and pin
 * manufacturer and device type for the session. A command 0 reply is kept for replay until
 * something changes.
 */
#include "hostkit/session/hart_channel.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "hostkit/link/byte_stream.hpp"

#include "hostkit/session/command_items.hpp"

namespace hostkit::comm {

using hart::Ref;
using hart::Variant;

namespace {

constexpr std::int16_t kIdentify = 0;
constexpr std::int16_t kIdentifyByTag = 11;
// A response code with this bit marks a communication error; such a reply has nothing to decode.
constexpr std::uint8_t kCommunicationError = 0x80;

}  // namespace

HartChannel::HartChannel(std::shared_ptr<Host> host, std::shared_ptr<link::Transport> transport,
                         ChannelOptions options)
    : host_(std::move(host)), transport_(std::move(transport)), options_(std::move(options)) {
  // start_ is the zero point for the millisecond stamps in the frame log.
  start_ = Now();
}

double HartChannel::Now() const {
  // An injected clock replaces wall time everywhere the channel stamps logs and captures.
  if (options_.clock) return options_.clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string WireSummary(const WireTally& tally) {
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Commas are inserted from the right, so 1234567 becomes "1234,567" and then "1,234,567".
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  };
  // Adding 0.5 before truncation rounds the seconds to the nearest whole one.
  return grouped(tally.transactions) + (tally.transactions == 1 ? " transaction, " : " transactions, ") +
         grouped(tally.bytes) + " bytes, " + grouped(static_cast<std::uint64_t>(tally.Seconds() + 0.5)) +
         " s at 1200 bit/s";
}

Bytes HartChannel::Target(std::int16_t number) const {
  // Command 0 polls by short address. Command 11 is broadcast until an address is known. Every
  // other command needs address_, which Send makes sure of by identifying first.
  if (number == kIdentify) return ShortAddress(options_.polling_address);
  if (number == kIdentifyByTag && !address_) return WithMaster(LongAddress{});  // broadcast
  return WithMaster(*address_);
}

void HartChannel::Log(const char* arrow, ByteView frame, const std::string& note) {
  // The observer learns the direction from the arrow's first character: '-' means a request going
  // out.
  if (options_.frame_observer) options_.frame_observer(arrow[0] == '-', frame, note, Now());
  if (!options_.frame_log) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%6.0f ms ", (Now() - start_) * 1000);
  *options_.frame_log << stamp << options_.link_name << " " << arrow << " " << Hex(frame) << "\n   " << note << "\n";
}

std::optional<Bytes> HartChannel::Transfer(ByteView wire, const std::string& note) {
  Log("->", wire, note);
  if (options_.capture) options_.capture->Request(wire, Now());
  std::optional<Bytes> answer;
  try {
    answer = transport_->Exchange(wire);
  } catch (const link::LinkError& e) {
    // A failed exchange still counts as a transaction, with its sent bytes, before the error
    // propagates.
    ++tally_.transactions;
    tally_.bytes += wire.size();
    Log("<-", {}, std::string("communication error: ") + e.what());
    throw;
  }
  ++tally_.transactions;
  tally_.bytes += wire.size() + (answer ? answer->size() : 0);
  if (!answer) {
    Log("<-", {}, "no reply");
  } else if (options_.capture) {
    options_.capture->Reply(*answer, Now());
  }
  return answer;
}

// Sends a frame the caller built, without the driver's items. Unlike Exchange, it throws LinkError
// on unreadable or mismatched replies.
std::optional<Frame> HartChannel::Transact(Frame request) {
  request.type = FrameType::Request;
  request.long_address = request.address.size() == 5;
  request.preambles = options_.preambles;
  std::string label = "command " + std::to_string(request.command);
  auto answer = Transfer(EncodeFrame(request), Summary(request));
  if (!answer) return std::nullopt;
  Frame got;
  try {
    got = ParseFrame(*answer);
  } catch (const FrameError& e) {
    Log("<-", *answer, std::string("unreadable: ") + e.what());
    throw link::LinkError("reply to " + label + " is unreadable: " + e.what());
  }
  Log("<-", *answer, Summary(got));
  if (auto why = ReplyMismatch(request, got); !why.empty())
    throw link::LinkError("reply to " + label + " does not answer it: " + why);
  // A response code of zero in the first byte marks success; the two status bytes are skipped
  // before parsing the identity.
  if (request.command == kIdentify && got.data.size() >= 2 && got.data[0] == 0) Identified(ByteView(got.data).subspan(2));
  return got;
}

void HartChannel::Identified(ByteView data) {
  auto id = ParseIdentity(data);
  if (!id) return;
  found_ = id;
  address_ = id->address;
  // A requested preamble count is only adopted when the user gave none and it lies between 2 and
  // 20.
  if (options_.preambles_from_device && id->request_preambles >= 2 && id->request_preambles <= 20)
    options_.preambles = id->request_preambles;
  if (!options_.check_device) return;
  // The driver's own description is built once, on the first identification.
  if (!described_) described_ = device::DriverDescribes(*host_);
  bool was_foreign = foreign_;
  foreign_ = !device::Describes(*described_, *id);
  // The notice is written only when the device first turns foreign, not on each later
  // identification.
  if (foreign_ && !was_foreign && options_.notices) {
    *options_.notices << "the device found (" << device::FoundText(*host_, *id) << ") is not the one this driver describes, "
                      << device::DescribedText(*described_) << ": only universal commands 0 to "
                      << device::kLastUniversalCommand << " are sent to it\n";
  }
}

SendOutcome HartChannel::Send(std::int16_t number) {
  // Once the session has ended, every send fails with the same reason.
  if (!ended_.empty()) {
    SendOutcome out;
    out.error = ended_;
    return out;
  }
  std::string name = CommandName(number);
  if (name.empty()) {
    SendOutcome out;
    out.error = "the driver has no command " + std::to_string(number);
    return out;
  }
  // The first command that needs an address triggers command 0. If that yields no address, its
  // outcome is returned as the failure.
  if (number != kIdentify && number != kIdentifyByTag && !address_) {
    SendOutcome id = Exchange(kIdentify, CommandName(kIdentify));
    if (!address_) {
      id.answered = false;
      id.error = "the device did not identify itself with command 0: " +
                 (id.error.empty() ? DescribeCode(kIdentify, id.response_code) : id.error);
      return id;
    }
  }
  // A foreign device still gets universal commands, but nothing beyond them.
  if (foreign_ && number > device::kLastUniversalCommand) {
    SendOutcome refused;
    refused.error = "command " + std::to_string(number) + " (" + name + ") is not sent: the device found (" +
                    device::FoundText(*host_, *found_) + ") is not the one this driver describes, " +
                    device::DescribedText(*described_) + "; only universal commands 0 to " +
                    std::to_string(device::kLastUniversalCommand) + " are sent to it";
    return refused;
  }
  RefreshInformation(number, name);
  return Exchange(number, name);
}

namespace {

// number and operation stay -1 when the driver gives none.
struct Layout {
  std::int16_t number = -1;
  std::int32_t operation = -1;
  std::vector<std::string> index, info, reply;
};

Layout LayoutOf(Host& host, const std::string& name) {
  Layout layout;
  auto command = ProbeCommand(host, name);
  auto transactions = command->Transactions();
  layout.operation = command->Operation().value_or(-1);
  layout.number = command->Number().value_or(-1);
  // Only the first transaction is inspected, matching Exchange, which sends only that one.
  if (!transactions || transactions->Count() == 0) return layout;
  auto transaction = transactions->Item(0);
  auto request = transaction->Request();
  for (std::int32_t i = 0, n = request ? request->Count() : 0; i < n; ++i) {
    auto item = request->Item(i);
    // Constant items and unresolved references are skipped.
    if (item->Kind() != hart::kReferenceDataItem || !item->Reference()) continue;
    if (item->IsIndex()) layout.index.push_back(item->Reference()->Name());
    else if (item->IsInfo()) layout.info.push_back(item->Reference()->Name());
  }
  auto reply = transaction->Reply();
  for (std::int32_t i = 0, n = reply ? reply->Count() : 0; i < n; ++i) {
    auto item = reply->Item(i);
    if (item->Kind() == hart::kReferenceDataItem && item->Reference()) layout.reply.push_back(item->Reference()->Name());
  }
  return layout;
}

}  // namespace

// A request's information items (the unit code that goes with a value, say) are not the user's
// to give: they carry what the device reports now for the element the request addresses, read
// with the command that reports them just before. Only those items keep what that read brought.
void HartChannel::RefreshInformation(std::int16_t number, const std::string& name) {
  // Each command's search runs once, and its result, found or not, is kept in information_.
  auto known = information_.find(number);
  if (known == information_.end()) {
    Information found;
    Layout layout = LayoutOf(*host_, name);
    found.items = layout.info;
    if (!found.items.empty()) {
      for (const auto& other : host_->Names(Kind::Command)) {
        Layout candidate = LayoutOf(*host_, other);
        // A candidate must be a read command with the same index items, other than this command,
        // whose reply carries every information item. The first one in name order wins.
        if (candidate.operation != hart::CodeOf(hart::CommandOperation::Read) || candidate.index != layout.index || other == name) continue;
        bool reports = std::all_of(found.items.begin(), found.items.end(), [&](const std::string& item) {
          return std::find(candidate.reply.begin(), candidate.reply.end(), item) != candidate.reply.end();
        });
        if (!reports) continue;
        found.read = candidate.number;
        break;
      }
    }
    known = information_.emplace(number, std::move(found)).first;
  }
  const Information& information = known->second;
  if (information.read < 0) return;
  std::string read_name = CommandName(information.read);
  // Everything else the read brings stays as the host holds it (the values being written).
  std::vector<HeldValue> kept;
  // Every variable the read reports other than the information items is saved, so the values about
  // to be written survive the read.
  for (const auto& variable : LayoutOf(*host_, read_name).reply)
    if (std::find(information.items.begin(), information.items.end(), variable) == information.items.end())
      kept.emplace_back(host_->Variable(variable));
  bool fill_only = fill_only_;
  // Fill-only is switched off so the information items are overwritten even when the host already
  // holds them.
  fill_only_ = false;
  // The outcome is not checked: if the read fails, the information items keep what the host held.
  Exchange(information.read, read_name);
  fill_only_ = fill_only;
  for (auto& value : kept) value.Restore();
}

std::optional<SendOutcome> HartChannel::KeptIdentity() {
  // The kept reply is only offered while no changing command has been accepted since it arrived.
  if (!ended_.empty() || !identity_reply_ || identity_changes_ != changes_) return std::nullopt;
  return Exchange(kIdentify, CommandName(kIdentify), &*identity_reply_);
}

SendOutcome HartChannel::Exchange(std::int16_t number, const std::string& name, const Frame* kept) {
  SendOutcome out;
  std::string label = std::to_string(number) + " (" + name + ")";
  bool changes = false;
  std::vector<WireItem> request, reply;
  Bytes data;
  try {
    Ref<hart::ICommand> command;
    {
      hart::Object obj = host_->NewObject(Kind::Command, name);
      command = hart::As<hart::ICommand>(host_->Compute(Kind::Command, name, obj));
    }
    Ref<hart::ITransaction> transaction;
    {
      // Any operation other than read counts as a change to the device.
      changes = command->Operation() != hart::CodeOf(hart::CommandOperation::Read);
      auto list = command->Transactions();
      // Only the first transaction of a command is used.
      if (!list || list->Count() == 0) throw CodecError("command " + label + " has no transaction");
      transaction = list->Item(0);
    }
    request = ResolveItems(*host_, transaction->Request(), label, "request");
    reply = ResolveItems(*host_, transaction->Reply(), label, "reply");
    data = EncodeItems(request, label);
  } catch (const CodecError& e) {
    out.error = e.what();
    return out;
  } catch (const qvs::hart::HostError& e) {
    out.error = "command " + label + ": " + e.what();
    return out;
  }

  Frame frame;
  frame.type = FrameType::Request;
  frame.address = Target(number);
  frame.long_address = frame.address.size() == 5;
  frame.command = static_cast<std::uint8_t>(number);
  frame.data = data;
  frame.preambles = options_.preambles;
  Bytes wire;
  try {
    wire = EncodeFrame(frame);
  } catch (const FrameError& e) {
    out.error = "command " + label + ": " + e.what();
    return out;
  }
  Frame got;
  if (kept) {
    got = *kept;
  } else {
    std::optional<Bytes> answer;
    try {
      answer = Transfer(wire, Summary(frame) + "  [" + name + "]");
    } catch (const link::LinkError& e) {
      out.error = "communication error with " + transport_->Describe() + " on command " + label + ": " + e.what();
      return out;
    }
    if (!answer) {
      out.error = "no reply from " + transport_->Describe() + " to command " + label;
      return out;
    }
    try {
      got = ParseFrame(*answer);
    } catch (const FrameError& e) {
      Log("<-", *answer, std::string("unreadable: ") + e.what());
      out.error = "reply to command " + label + " is unreadable: " + e.what();
      return out;
    }
    Log("<-", *answer, Summary(got));
  }
  // The first address byte is compared only in its low six bits, so a reply that differs from the
  // request only in the top two bits still matches.
  if (got.type != FrameType::Reply || got.command != frame.command || got.long_address != frame.long_address ||
      (got.address[0] & 0x3F) != (frame.address[0] & 0x3F) ||
      !std::equal(got.address.begin() + 1, got.address.end(), frame.address.begin() + 1)) {
    out.error = "reply to command " + label + " does not answer it (" + Summary(got) + ")";
    return out;
  }
  // Every reply must start with a response code and a status byte.
  if (got.data.size() < 2) {
    out.error = "reply to command " + label + " carries no response code and status";
    return out;
  }
  out.response_code = got.data[0];
  out.device_status = got.data[1];
  // A communication error counts as answered, but no item is decoded or stored.
  if (out.response_code & kCommunicationError) {
    out.answered = true;
    return out;
  }

  // At least 14 data bytes are required so that bytes 3 and 4, the manufacturer and device type,
  // are present.
  bool identifies = (number == kIdentify || number == kIdentifyByTag) && out.response_code == 0 && got.data.size() >= 14;
  // A different manufacturer or device type ends the session for good, and nothing from this reply
  // is stored.
  if (identifies && identity_ && (got.data[3] != (*identity_)[0] || got.data[4] != (*identity_)[1])) {
    // Another kind of device answers where the session's device was: nothing it says is stored.
    ended_ = "the device changed during the session: command " + std::to_string(number) + " reports manufacturer " +
             std::to_string(got.data[3]) + ", device type " + std::to_string(got.data[4]) +
             ", where the session began with manufacturer " + std::to_string((*identity_)[0]) + ", device type " +
             std::to_string((*identity_)[1]) + "; the session ends";
    out.error = ended_;
    return out;
  }
  try {
    std::vector<DecodedValue> values;
    // A refused reply decodes only its first two reply items against the first two bytes.
    if (!Accepted(number, out.response_code) && reply.size() >= 2) {
      // A refusal stores the status bytes alone, whatever data follow them.
      values = DecodeItems({reply.begin(), reply.begin() + 2}, ByteView(got.data).first(2), label);
    } else {
      values = DecodeItems(reply, got.data, label);
      // The reply must address the element the request addressed.
      for (const auto& item : request) {
        if (!item.index) continue;
        Bytes sent;
        EncodeValue(item.type, item.variable->Value(), sent);
        for (const auto& v : values) {
          if (v.name != item.name) continue;
          Bytes echoed;
          EncodeValue(item.type, v.value, echoed);
          if (echoed != sent)
            throw CodecError("reply to command " + label + " addresses " + item.name + " " + v.value.ToDisplayString() +
                             ", not the requested " + item.variable->Value().ToDisplayString());
        }
      }
    }
    // With fill-only, values the host already holds are dropped before storing.
    if (fill_only_) std::erase_if(values, [](const DecodedValue& v) { return v.variable->HoldsValue(); });
    if (kept && reply.size() >= 2) {
      // The response code and status of a reply received before are not the device's now.
      std::erase_if(values, [&](const DecodedValue& v) { return v.name == reply[0].name || v.name == reply[1].name; });
    }
    Commit(values);
  } catch (const CodecError& e) {
    out.error = e.what();
    return out;
  }
  out.answered = true;
  // Only accepted changing commands raise changes_; this discards the links' remembered replies
  // and the kept identity.
  if (changes && Accepted(number, out.response_code)) ++changes_;
  if (identifies) {
    identity_ = {got.data[3], got.data[4]};
    Identified(ByteView(got.data).subspan(2));
  }
  // Only a fresh command 0 reply is kept, together with the change count at that moment.
  if (number == kIdentify && identifies && !kept) {
    identity_reply_ = got;
    identity_changes_ = changes_;
  }
  return out;
}

}  // namespace hostkit::comm

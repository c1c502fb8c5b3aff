/*
 * Connects a Host's variables to a device over a HartChannel. Attach puts one value source on
 * every variable, so asking a variable for its value can set off a device read, and the destructor
 * removes it again. Fetch sends the read command that carries a variable, with fill-only mode on
 * and the index put back afterwards, then takes the value the host now holds. It blocks recursion
 * through fetching_ and remembers refused variables in unavailable_ until the channel's change
 * count moves. Read does the same on demand but throws on a refusal; checks and writes pass
 * through to CheckWrite and WriteVariable.
 */
#include "hostkit/hart/device_link.hpp"

#include "qvs/hart/trace.hpp"

namespace hostkit::comm {

using hart::Variant;

namespace {

// Forwards to the link by variable name through a raw pointer. The link's destructor clears it
// with Detach, so a variable still holding the source afterwards gets nullopt instead of a call
// into a destroyed link.
class DeviceValueSource final : public hart::IValueSource {
 public:
  explicit DeviceValueSource(DeviceLink* link) : link_(link) {}
  std::optional<Variant> Fetch(hart::IVariable& variable) override {
    if (!link_) return std::nullopt;
    auto reference = variable.Reference();
    // A variable without a reference cannot be routed by name and gets nullopt.
    if (!reference) return std::nullopt;
    return link_->Fetch(reference->Name());
  }
  void Detach() { link_ = nullptr; }

 private:
  DeviceLink* link_;
};

}  // namespace

std::shared_ptr<DeviceLink> DeviceLink::Attach(std::shared_ptr<Host> host, std::shared_ptr<HartChannel> channel) {
  std::shared_ptr<DeviceLink> link(new DeviceLink(std::move(host), std::move(channel)));
  // Created after the link so that link.get() is its final address; every variable shares this one
  // source.
  link->source_ = std::make_shared<DeviceValueSource>(link.get());
  hart::Trace::Pause quiet;
  for (const auto& name : link->host_->Names(Kind::Variable)) link->host_->Variable(name)->SetValueSource(link->source_);
  return link;
}

DeviceLink::~DeviceLink() {
  // Detached first, so any fetch reached while the sources are being removed returns nullopt and
  // does not touch the link.
  static_cast<DeviceValueSource&>(*source_).Detach();
  hart::Trace::Pause quiet;
  for (const auto& name : host_->Names(Kind::Variable)) host_->Variable(name)->SetValueSource(nullptr);
}

std::optional<Route> DeviceLink::ReadRoute(const std::string& variable) { return host_->Routes().Read(variable); }

std::optional<Route> DeviceLink::WriteRoute(const std::string& variable) { return host_->Routes().Write(variable); }

std::vector<std::string> DeviceLink::ReadableVariables() { return host_->Routes().Readable(); }

SendOutcome DeviceLink::SendRoute(const Route& route, bool restore_index) {
  // When restore_index is set and an element was selected for the route, that selection is put
  // back after the send.
  auto index_before = SelectElement(*host_, route);
  SendOutcome outcome = channel_->Send(route.command);
  if (restore_index && index_before) index_before->Restore();
  return outcome;
}

std::optional<Variant> DeviceLink::Fetch(const std::string& variable) {
  // A change in the channel's change count since the last fetch clears the cache of refused
  // variables.
  if (channel_->Changes() != changes_seen_) {
    unavailable_.clear();  // a write can open what was closed (service access, modes)
    changes_seen_ = channel_->Changes();
  }
  // Nothing is fetched while routes are being built, while this same variable is already being
  // fetched (which would recurse), or after the device refused it.
  if (host_->Routes().Building() || fetching_.count(variable) || unavailable_.count(variable)) return std::nullopt;
  auto route = ReadRoute(variable);
  if (!route) return std::nullopt;
  fetching_.insert(variable);
  bool fill_only = channel_->FillOnly();
  // The channel's fill-only setting is saved, forced on for the send, and then put back as it was.
  channel_->SetFillOnly(true);
  SendOutcome outcome = SendRoute(*route, true);
  channel_->SetFillOnly(fill_only);
  fetching_.erase(variable);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code)) {
    // Once refused, the variable is not sent again until the channel's change count moves.
    unavailable_.insert(variable);
    return std::nullopt;
  }
  hart::Trace::Pause quiet;
  auto v = host_->Variable(variable);
  // A send that succeeded but left no value gives nullopt, not an empty variant.
  if (!v->HoldsValue()) return std::nullopt;
  return v->Value();
}

Variant DeviceLink::Read(const std::string& variable) {
  if (!host_->Find(variable, hart::kVariableKind)) throw ValueError("unknown variable '" + variable + "'");
  auto route = ReadRoute(variable);
  // Unlike Fetch, Read ignores unavailable_ and the recursion guard and always sends, throwing a
  // DeviceError with the refusal details.
  if (!route) throw ValueError(variable + " cannot be read from the device: no read command carries it");
  SendOutcome outcome = SendRoute(*route, true);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code))
    throw DeviceError(Refusal(*host_, variable, route->command, outcome), outcome);
  hart::Trace::Pause quiet;
  return host_->Variable(variable)->Value();
}

Variant DeviceLink::CheckValue(const std::string& variable, const Variant& given) {
  return CheckWrite(*host_, variable, given, Language::English);
}

DeviceLink::Written DeviceLink::Write(const std::string& variable, const Variant& given) {
  return WriteVariable(*host_, *channel_, variable, given);
}

}  // namespace hostkit::comm

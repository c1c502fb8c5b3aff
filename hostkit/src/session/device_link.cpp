/*
 * Connects the host's variables to a live device. DeviceLink installs a value source on every host
 * variable, so that asking for a value the host lacks sends the read command that carries it.
 * Routes tell which command reads or writes each variable, and SendRoute selects the addressed
 * element, sends, and can restore the previous index. A Call guard groups reads so that a reply
 * already received is reused within the group. The channel's change counter discards that memory
 * whenever a changing command is accepted. ReadMany plans a set of commands covering a request,
 * Fetch serves the value source lazily, and Read forces a device read.
 */
#include "hostkit/session/device_link.hpp"

namespace hostkit::comm {

using hart::Variant;

namespace {

class DeviceValueSource final : public hart::IValueSource {
 public:
  // The source holds a raw pointer to its link. The link detaches it in its destructor, so a
  // source still held elsewhere then returns nothing.
  explicit DeviceValueSource(DeviceLink* link) : link_(link) {}
  std::optional<Variant> Fetch(hart::IVariable& variable) override {
    if (!link_) return std::nullopt;
    auto reference = variable.Reference();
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
  // The source can only be made once the link exists, because it needs the link's address.
  link->source_ = std::make_shared<DeviceValueSource>(link.get());
  for (const auto& name : link->host_->Names(Kind::Variable)) link->host_->Variable(name)->SetValueSource(link->source_);
  return link;
}

DeviceLink::~DeviceLink() {
  // Detach comes first, so that a source kept alive by anyone else stops calling into this link.
  static_cast<DeviceValueSource&>(*source_).Detach();
  for (const auto& name : host_->Names(Kind::Variable)) host_->Variable(name)->SetValueSource(nullptr);
}

std::optional<Route> DeviceLink::ReadRoute(const std::string& variable) { return host_->Routes().Read(variable); }

std::optional<Route> DeviceLink::WriteRoute(const std::string& variable) { return host_->Routes().Write(variable); }

std::vector<std::string> DeviceLink::ReadableVariables() { return host_->Routes().Readable(); }

SendOutcome DeviceLink::SendRoute(const Route& route, bool restore_index) {
  // The route's index variable is set to the element the route addresses; the returned holder can
  // put back the value it had before.
  auto index_before = SelectElement(*host_, route);
  SendOutcome outcome = channel_->Send(route.command);
  if (restore_index && index_before) index_before->Restore();
  return outcome;
}

DeviceLink::Call::Call(DeviceLink& link) : link_(link) {
  // Calls nest. Only the outermost one clears the per-call memory and records the change count;
  // inner ones just raise the depth.
  if (link_.calls_++ > 0) return;
  link_.sent_.clear();
  link_.delivered_.clear();
  link_.call_changes_ = link_.channel_->Changes();
}

DeviceLink::Call::~Call() {
  // Only the outermost Call clears the memory on exit, so nothing reused outlives the group.
  if (--link_.calls_ > 0) return;
  link_.sent_.clear();
  link_.delivered_.clear();
}

void DeviceLink::ForgetIfChanged() {
  // Reused replies are only valid while no changing command has been accepted since they were
  // recorded.
  if (channel_->Changes() == call_changes_) return;
  sent_.clear();
  delivered_.clear();
  call_changes_ = channel_->Changes();
}

SendOutcome DeviceLink::SendRead(const Route& route) {
  // The identity does not change within a connection: command 0's first reply serves.
  auto send = [&] {
    std::optional<SendOutcome> kept;
    // Only a plain command 0 with no index may be answered from the channel's kept identity reply.
    if (route.command == 0 && route.index_variable.empty()) kept = channel_->KeptIdentity();
    return kept ? *kept : SendRoute(route, true);
  };
  // Outside a Call nothing is reused or remembered; each read goes to the device.
  if (calls_ == 0) return send();
  ForgetIfChanged();
  std::string key = route.Key();
  // A route already sent in this Call returns its earlier outcome without another transaction.
  if (auto it = sent_.find(key); it != sent_.end()) return it->second;
  // With fill-only on, a value the host holds stays as it was: not delivered by this reply.
  std::vector<std::string> carried;
  if (const auto* carries = host_->Routes().Carries(route)) carried = *carries;
  std::size_t before = carried.size();
  if (channel_->FillOnly())
    std::erase_if(carried, [&](const std::string& name) { return host_->Variable(name)->HoldsValue(); });
  SendOutcome outcome = send();
  ForgetIfChanged();
  bool delivered = outcome.answered && channel_->Accepted(route.command, outcome.response_code);
  // The outcome is remembered unless the reply was accepted and fill-only dropped some of what it
  // carries. In that case a later read of the route must go out again to fill what was skipped.
  if (!delivered || carried.size() == before) sent_[key] = outcome;
  // delivered_ lists only the variables this reply actually stored.
  if (delivered) delivered_.insert(carried.begin(), carried.end());
  return outcome;
}

bool DeviceLink::ValidNow(const std::string& variable, const Route& route) {
  // Validity is judged with the route's element selected, then the previous index is put back.
  auto index_before = SelectElement(*host_, route);
  hart::Object obj(host_->Variable(variable).shared());
  bool valid = host_->DataModel()->ComputeVarValidity(host_->AsKernel(), host_->AsComponentModel(), variable, obj);
  if (index_before) index_before->Restore();
  return valid;
}

ReadReport DeviceLink::ReadMany(const std::vector<std::string>& variables, const ReadOptions& options) {
  Call call(*this);
  ReadReport report;
  std::vector<std::string> readable;
  std::set<std::string> seen;
  for (const auto& name : variables) {
    // Repeated names are handled once.
    if (!seen.insert(name).second) continue;
    auto route = ReadRoute(name);
    if (!route) {
      report.unavailable[name] = "no read command carries it";
      continue;
    }
    if (options.skip_not_valid && !ValidNow(name, *route)) {
      report.not_valid.push_back(name);
      continue;
    }
    readable.push_back(name);
  }
  // Judging validity may have read some already.
  ForgetIfChanged();
  std::vector<std::string> wanted;
  for (const auto& name : readable) {
    // Variables an earlier reply in this Call already stored need no new command.
    if (delivered_.count(name)) continue;
    if (options.fill_only && host_->Variable(name)->HoldsValue()) continue;
    wanted.push_back(name);
  }
  // Cover picks the commands to send, each with the names it is meant to supply; a failed step
  // marks all its names unavailable.
  auto steps = host_->Routes().Cover(wanted);
  bool fill_only = channel_->FillOnly();
  // The caller's fill-only setting applies for these reads only; the channel's own setting is put
  // back afterwards.
  channel_->SetFillOnly(options.fill_only);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& step = steps[i];
    SendOutcome outcome = SendRead(step.route);
    if (!outcome.answered || !channel_->Accepted(step.route.command, outcome.response_code)) {
      std::string why = Refusal(*host_, "", step.route.command, outcome).substr(2);
      for (const auto& name : step.wanted) report.unavailable[name] = why;
    }
    // Progress is reported after every step, failed or not, as steps done out of the total.
    if (options.progress) options.progress(i + 1, steps.size());
  }
  channel_->SetFillOnly(fill_only);
  return report;
}

std::optional<Variant> DeviceLink::Fetch(const std::string& variable) {
  if (channel_->Changes() != changes_seen_) {
    unavailable_.clear();  // a write can open what was closed (service access, modes)
    changes_seen_ = channel_->Changes();
  }
  // Returns nothing while routes are being built, while the same variable is already being fetched
  // (which stops reentry), or when it failed since the last accepted change.
  if (host_->Routes().Building() || fetching_.count(variable) || unavailable_.count(variable)) return std::nullopt;
  auto route = ReadRoute(variable);
  if (!route) return std::nullopt;
  fetching_.insert(variable);
  bool fill_only = channel_->FillOnly();
  // Forced fill-only keeps a lazy fetch from overwriting values the host already holds.
  channel_->SetFillOnly(true);
  SendOutcome outcome = SendRead(*route);
  channel_->SetFillOnly(fill_only);
  fetching_.erase(variable);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code)) {
    unavailable_.insert(variable);
    return std::nullopt;
  }
  auto v = host_->Variable(variable);
  // An accepted reply may still not have stored this variable, for example when fill-only dropped
  // it.
  if (!v->HoldsValue()) return std::nullopt;
  return v->Value();
}

Variant DeviceLink::Read(const std::string& variable) {
  if (!host_->Find(variable, hart::kVariableKind)) throw ValueError("unknown variable '" + variable + "'");
  auto route = ReadRoute(variable);
  if (!route) throw ValueError(variable + " cannot be read from the device: no read command carries it");
  if (calls_ > 0) ForgetIfChanged();
  // Inside a Call, a variable a reply already delivered is answered from the host without sending.
  if (calls_ > 0 && delivered_.count(variable)) return host_->Variable(variable)->Value();
  SendOutcome outcome = SendRead(*route);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code))
    throw DeviceError(Refusal(*host_, variable, route->command, outcome), outcome);
  return host_->Variable(variable)->Value();
}

Variant DeviceLink::CheckValue(const std::string& variable, const Variant& given) {
  // Checking is done by CheckWrite, with its messages in English.
  return CheckWrite(*host_, variable, given, Language::English);
}

DeviceLink::Written DeviceLink::Write(const std::string& variable, const Variant& given) {
  return WriteVariable(*host_, *channel_, variable, given);
}

}  // namespace hostkit::comm

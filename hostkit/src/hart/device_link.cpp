#include "hostkit/hart/device_link.hpp"

#include "qvs/hart/trace.hpp"

namespace hostkit::comm {

using hart::Variant;

namespace {

constexpr std::int32_t kWriteHandling = 0;

class DeviceValueSource final : public hart::IValueSource {
 public:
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
  link->source_ = std::make_shared<DeviceValueSource>(link.get());
  hart::Trace::Pause quiet;
  for (const auto& name : link->host_->Names(Kind::Variable)) link->host_->Variable(name)->SetValueSource(link->source_);
  return link;
}

DeviceLink::~DeviceLink() {
  static_cast<DeviceValueSource&>(*source_).Detach();
  hart::Trace::Pause quiet;
  for (const auto& name : host_->Names(Kind::Variable)) host_->Variable(name)->SetValueSource(nullptr);
}

std::optional<Route> DeviceLink::ReadRoute(const std::string& variable) { return host_->Routes().Read(variable); }

std::optional<Route> DeviceLink::WriteRoute(const std::string& variable) { return host_->Routes().Write(variable); }

std::vector<std::string> DeviceLink::ReadableVariables() { return host_->Routes().Readable(); }

SendOutcome DeviceLink::SendRoute(const Route& route, bool restore_index) {
  auto index_before = SelectElement(*host_, route);
  SendOutcome outcome = channel_->Send(route.command);
  if (restore_index && index_before) index_before->Restore();
  return outcome;
}

std::string DeviceLink::Refusal(const std::string& variable, std::int16_t command, const SendOutcome& outcome) {
  std::string label = "command " + std::to_string(command) + " (" + channel_->CommandName(command) + ")";
  if (!outcome.answered) return variable + ": " + outcome.error;
  return variable + ": the device refused " + label + " with " + channel_->DescribeCode(command, outcome.response_code);
}

std::optional<Variant> DeviceLink::Fetch(const std::string& variable) {
  if (host_->Routes().Building() || fetching_.count(variable) || unavailable_.count(variable)) return std::nullopt;
  auto route = ReadRoute(variable);
  if (!route) return std::nullopt;
  fetching_.insert(variable);
  bool fill_only = channel_->FillOnly();
  channel_->SetFillOnly(true);
  SendOutcome outcome = SendRoute(*route, true);
  channel_->SetFillOnly(fill_only);
  fetching_.erase(variable);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code)) {
    unavailable_.insert(variable);
    return std::nullopt;
  }
  hart::Trace::Pause quiet;
  auto v = host_->Variable(variable);
  if (!v->HoldsValue()) return std::nullopt;
  return v->Value();
}

Variant DeviceLink::Read(const std::string& variable) {
  if (!host_->Find(variable, hart::kVariableKind)) throw ValueError("unknown variable '" + variable + "'");
  auto route = ReadRoute(variable);
  if (!route) throw ValueError(variable + " cannot be read from the device: no read command carries it");
  SendOutcome outcome = SendRoute(*route, true);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code))
    throw DeviceError(Refusal(variable, route->command, outcome));
  hart::Trace::Pause quiet;
  return host_->Variable(variable)->Value();
}

Variant DeviceLink::CheckValue(const std::string& variable, const Variant& given) {
  if (!host_->Find(variable, hart::kVariableKind)) throw ValueError("unknown variable '" + variable + "'");
  host_->Rebuild(Kind::Variable, variable);  // handling as it is now
  {
    hart::Trace::Pause quiet;
    if (host_->Variable(variable)->Handling(kWriteHandling) == false)
      throw ValueError(variable + ": the variable is read-only");
  }
  return CheckEntry(*host_, variable, given, Language::English);
}

DeviceLink::Written DeviceLink::Write(const std::string& variable, const Variant& given) {
  if (!host_->Find(variable, hart::kVariableKind)) throw ValueError("unknown variable '" + variable + "'");
  auto route = WriteRoute(variable);
  if (!route) throw ValueError(variable + " cannot be written to the device: no write command carries it");
  Variant value = CheckValue(variable, given);
  auto var = host_->Variable(variable);
  HeldValue earlier(var);
  {
    hart::Trace::Pause quiet;
    var->SetValue(value);
  }
  SendOutcome outcome = SendRoute(*route, true);
  if (!outcome.answered || !channel_->Accepted(route->command, outcome.response_code)) {
    earlier.Restore();
    throw DeviceError(Refusal(variable, route->command, outcome));
  }
  unavailable_.clear();  // a write can open what was closed (service access, modes)
  Written w{Variant(), outcome.response_code, {}};
  if (outcome.response_code != 0) w.warning = channel_->DescribeCode(route->command, outcome.response_code);
  hart::Trace::Pause quiet;
  w.value = var->Value();
  return w;
}

}  // namespace hostkit::comm

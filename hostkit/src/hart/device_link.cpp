#include "hostkit/hart/device_link.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "qvs/hart/trace.hpp"

namespace hostkit::comm {

using hart::Ref;
using hart::Variant;

namespace {

constexpr std::int32_t kRead = 0;
constexpr std::int32_t kWrite = 1;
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

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Restores a variable's held value (or its absence) when the scope ends.
class HeldValue {
 public:
  explicit HeldValue(Ref<hart::IVariable> variable) : variable_(std::move(variable)) {
    hart::Trace::Pause quiet;
    held_ = variable_->HoldsValue();
    if (held_) value_ = variable_->Value();
  }
  void Restore() {
    hart::Trace::Pause quiet;
    variable_->SetValue(held_ ? value_ : Variant());
  }

 private:
  Ref<hart::IVariable> variable_;
  bool held_ = false;
  Variant value_;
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

void DeviceLink::Collect(const Ref<hart::ICommand>& command, const std::string& index_variable,
                         const Variant& index_value) {
  hart::Trace::Pause quiet;
  auto number = command->Number();
  auto operation = command->Operation();
  auto transactions = command->Transactions();
  if (!number || !operation || !transactions || transactions->Count() == 0) return;
  bool read = *operation == kRead, write = *operation == kWrite;
  if (!read && !write) return;
  auto transaction = transactions->Item(0);
  auto list = read ? transaction->Reply() : transaction->Request();
  std::vector<std::string> carried;
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    if (item->Kind() != 1 || item->IsInfo() || item->IsIndex() || !item->Reference()) continue;
    std::string name = item->Reference()->Name();
    if (name == index_variable) continue;
    carried.push_back(name);
  }
  auto& table = read ? reads_ : writes_;
  for (const auto& name : carried) {
    Candidate c{{*number, index_variable, index_value}, carried.size() - 1};
    auto it = table.find(name);
    // Prefer the command that carries the fewest other values; then the lower number.
    if (it == table.end() || c.others < it->second.others ||
        (c.others == it->second.others && c.route.command < it->second.route.command))
      table[name] = c;
  }
}

void DeviceLink::BuildRoutes() {
  if (routes_built_ || building_) return;
  building_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{building_};
  for (const auto& name : host_->Names(Kind::Command)) {
    auto command = ProbeCommand(*host_, name);
    std::string index_name;
    {
      hart::Trace::Pause quiet;
      auto transactions = command->Transactions();
      auto request = transactions && transactions->Count() ? transactions->Item(0)->Request() : nullptr;
      for (std::int32_t i = 0, n = request ? request->Count() : 0; i < n; ++i) {
        auto item = request->Item(i);
        if (item->Kind() == 1 && item->IsIndex() && item->Reference()) index_name = item->Reference()->Name();
      }
    }
    if (index_name.empty()) {
      Collect(command, "", Variant());
      continue;
    }
    // One build per value the index can take: each addresses one element.
    auto index = host_->ResolveVariable([&] {
      hart::Trace::Pause quiet;
      auto r = hart::New<hart::IItemReference>();
      r->Assign(index_name, hart::kVariableKind);
      return r;
    }());
    if (!index) continue;
    std::vector<Variant> values;
    {
      hart::Trace::Pause quiet;
      auto spec = index->TypeSpec();
      if (auto list = spec->IndexValues()) {
        for (std::int32_t i = 0; i < list->Count(); ++i)
          values.push_back(Variant::I4(static_cast<std::int32_t>(list->Item(i).ToInteger())));
      } else {
        for (const auto& entry : spec->EnumValues()) values.push_back(Variant::I4(entry->Value()));
      }
    }
    HeldValue saved(index);
    for (const auto& value : values) {
      {
        hart::Trace::Pause quiet;
        index->SetValue(value);
      }
      Collect(ProbeCommand(*host_, name), index_name, value);
    }
    saved.Restore();
  }
  routes_built_ = true;
}

std::optional<Route> DeviceLink::ReadRoute(const std::string& variable) {
  BuildRoutes();
  auto it = reads_.find(variable);
  if (it == reads_.end()) return std::nullopt;
  return it->second.route;
}

std::optional<Route> DeviceLink::WriteRoute(const std::string& variable) {
  BuildRoutes();
  auto it = writes_.find(variable);
  if (it == writes_.end()) return std::nullopt;
  return it->second.route;
}

std::vector<std::string> DeviceLink::ReadableVariables() {
  BuildRoutes();
  std::vector<std::string> out;
  for (const auto& name : host_->Names(Kind::Variable))
    if (reads_.count(name)) out.push_back(name);
  return out;
}

SendOutcome DeviceLink::SendRoute(const Route& route, bool restore_index) {
  std::optional<HeldValue> saved;
  Ref<hart::IVariable> index;
  if (!route.index_variable.empty()) {
    index = host_->Variable(route.index_variable);
    saved.emplace(index);
    hart::Trace::Pause quiet;
    index->SetValue(route.index_value);
  }
  SendOutcome outcome = channel_->Send(route.command);
  if (restore_index && saved) saved->Restore();
  return outcome;
}

std::string DeviceLink::Refusal(const std::string& variable, std::int16_t command, const SendOutcome& outcome) {
  std::string label = "command " + std::to_string(command) + " (" + channel_->CommandName(command) + ")";
  if (!outcome.answered) return variable + ": " + outcome.error;
  return variable + ": the device refused " + label + " with " + channel_->DescribeCode(command, outcome.response_code);
}

std::optional<Variant> DeviceLink::Fetch(const std::string& variable) {
  if (building_ || fetching_.count(variable) || unavailable_.count(variable)) return std::nullopt;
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
  host_->Rebuild(Kind::Variable, variable);  // limits and entries as they are now
  hart::Trace::Pause quiet;
  auto var = host_->Variable(variable);
  auto spec = var->TypeSpec();
  auto fail = [&](const std::string& why) { return ValueError(variable + ": " + why); };
  if (var->Handling(kWriteHandling) == false) throw fail("the variable is read-only");
  WireType type;
  try {
    type = WireTypeOf(spec, variable);
  } catch (const CodecError& e) {
    throw ValueError(e.what());
  }
  const Variant& v = given.Deref();
  Variant value;
  try {
    switch (type.code) {
      case TypeCode::Float:
        if (!v.IsNumeric() || v.IsEmpty()) throw fail("expects a number, not '" + v.ToDisplayString() + "'");
        value = Variant::R8(v.ToDouble());
        break;
      case TypeCode::Enumerated: {
        auto entries = spec->EnumValues();
        std::string listed;
        for (const auto& e : entries) {
          if (!listed.empty()) listed += ", ";
          listed += std::to_string(e->Value()) + " (" + EnglishText(e->Description()) + ")";
        }
        if (v.type() == Variant::Type::String) {
          for (const auto& e : entries)
            if (Lower(EnglishText(e->Description())) == Lower(v.AsString())) value = Variant::I4(e->Value());
          if (value.IsEmpty()) throw fail("'" + v.AsString() + "' is not one of " + listed);
        } else {
          Bytes ignored;
          EncodeValue(type, v, ignored);
          auto n = static_cast<std::int32_t>(v.ToInteger());
          if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e->Value() == n; }))
            throw fail(v.ToDisplayString() + " is not one of " + listed);
          value = Variant::I4(n);
        }
        break;
      }
      case TypeCode::BitEnumerated: {
        Bytes ignored;
        EncodeValue(type, v, ignored);
        std::int32_t known = 0;
        for (const auto& b : spec->BitEnumValues()) known |= b->Mask();
        auto n = static_cast<std::int32_t>(v.ToInteger());
        if (n & ~known) throw fail(v.ToDisplayString() + " sets bits the variable does not define");
        value = Variant::I4(n);
        break;
      }
      case TypeCode::PackedAscii:
        value = Variant::Str(NormalizeAscii(v.type() == Variant::Type::String ? v.AsString() : v.ToDisplayString(),
                                            static_cast<std::size_t>(type.size)));
        break;
      case TypeCode::Date:
        if (v.type() != Variant::Type::String) throw fail("expects a date YYYY-MM-DD, not " + v.ToDisplayString());
        value = Variant::Str(DateText(ParseDate(v.AsString())));
        break;
      default: {
        Bytes ignored;
        EncodeValue(type, v, ignored);
        value = Variant::I4(static_cast<std::int32_t>(v.ToInteger()));
      }
    }
  } catch (const CodecError& e) {
    throw fail(e.what());
  }
  if (value.IsNumeric()) {
    auto mins = spec->MinValues();
    auto maxs = spec->MaxValues();
    double x = value.ToDouble();
    if (!maxs.empty() && maxs[0].IsNumeric() && !maxs[0].IsEmpty() && x > maxs[0].ToDouble())
      throw fail(v.ToDisplayString() + " is above the maximum " + maxs[0].ToDisplayString());
    if (!mins.empty() && mins[0].IsNumeric() && !mins[0].IsEmpty() && x < mins[0].ToDouble())
      throw fail(v.ToDisplayString() + " is below the minimum " + mins[0].ToDisplayString());
  }
  return value;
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

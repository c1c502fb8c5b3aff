/*
 * Works out which device command reads or writes each variable, and performs writes. Commands are
 * probed by computing their attributes through a ProbeModel, and a command whose request has an
 * index is probed once per index value, with the index variable set before each probe and restored
 * afterwards. CommandRoutes fills its tables on the first query and keeps them: for each variable
 * the read and write route carrying the fewest other variables, plus every read transaction for
 * the greedy Cover. The response-code helpers decide whether a reply counts as accepted, and
 * WriteVariable combines a route, a send and a rollback on refusal.
 */
#include "hostkit/routes.hpp"

#include <algorithm>

#include "hostkit/entries.hpp"
#include "hostkit/value_text.hpp"
#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Ref;
using hart::Variant;

namespace {

constexpr std::uint8_t kCommunicationError = 0x80;

// A component model that keeps its own error log and otherwise is the host's. Its operations
// are the driver's calls into the host, traced as the host's own are.
class ProbeModel final : public hart::ObjectBase, public hart::IComponentModel {
 public:
  explicit ProbeModel(Host& host) : host_(host) {}
  std::string_view KindName() const override { return "ProbeModel"; }
  Ref<hart::IItemCollection> Items() override {
    QVS_TRACE_AND_PAUSE(hart::IComponentModel, "Items");
    return host_.Items();
  }
  Ref<hart::IErrorLog> ErrorLog() override {
    QVS_TRACE_AND_PAUSE(hart::IComponentModel, "ErrorLog");
    // Error reports made through this model go to its own log rather than the host's.
    return log_;
  }
  Ref<hart::IMethodRuntime> MethodContext(Ref<hart::IObject> obj, std::string_view name) override {
    QVS_TRACE_AND_PAUSE(hart::IComponentModel, "MethodContext", obj, name);
    return host_.MethodContext(obj, name);
  }

 private:
  Host& host_;
  Ref<hart::IErrorLog> log_ = hart::New<hart::IErrorLog>();
};

}  // namespace

Ref<hart::ICommand> ProbeCommand(Host& host, const std::string& name) {
  // Each probe gets a fresh model, and with it a fresh error log.
  hart::ComponentModel model(std::make_shared<ProbeModel>(host));
  hart::Object obj = host.NewObject(Kind::Command, name);
  return hart::As<hart::ICommand>(host.DataModel()->ComputeCmdAttrs(host.AsKernel(), model, name, obj));
}

HeldValue::HeldValue(Ref<hart::IVariable> variable) : variable_(std::move(variable)) {
  // Records whether a value was held at all, so Restore can return the variable to holding
  // nothing, which it does by setting an empty Variant.
  held_ = variable_->HoldsValue();
  if (held_) value_ = variable_->Value();
}

void HeldValue::Restore() {
  variable_->SetValue(held_ ? value_ : Variant());
}

std::optional<HeldValue> SelectElement(Host& host, const Route& route) {
  // A route without an index selects nothing and leaves nothing to restore.
  if (route.index_variable.empty()) return std::nullopt;
  auto index = host.Variable(route.index_variable);
  HeldValue before(index);
  index->SetValue(route.index_value);
  // The caller must call Restore on the returned holder once the send is done.
  return before;
}

void CommandRoutes::Collect(const Ref<hart::ICommand>& command, const std::string& index_variable,
                            const Variant& index_value) {
  auto number = command->Number();
  auto operation = command->Operation();
  auto transactions = command->Transactions();
  if (!number || !operation || !transactions || transactions->Count() == 0) return;
  bool read = *operation == hart::CodeOf(hart::CommandOperation::Read);
  bool write = *operation == hart::CodeOf(hart::CommandOperation::Write);
  if (!read && !write) return;
  auto transaction = transactions->Item(0);
  // For a read the reply lists what the command carries, and for a write the request does.
  auto list = read ? transaction->Reply() : transaction->Request();
  std::vector<std::string> carried;
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    // Info items, index items and the index variable itself are not counted as carried, so a
    // command's selector never becomes one of its routes.
    if (item->Kind() != hart::kReferenceDataItem || item->IsInfo() || item->IsIndex() || !item->Reference()) continue;
    std::string name = item->Reference()->Name();
    if (name == index_variable) continue;
    carried.push_back(name);
  }
  if (read && !carried.empty()) {
    Route route{*number, index_variable, index_value};
    // The key map points at the vector position this record is about to take.
    read_transaction_by_key_.emplace(route.Key(), read_transactions_.size());
    read_transactions_.push_back({std::move(route), carried});
  }
  auto& table = read ? reads_ : writes_;
  for (const auto& name : carried) {
    Candidate c{{*number, index_variable, index_value}, carried.size() - 1};
    auto it = table.find(name);
    // Keeps the route whose transaction carries the fewest other variables, then the lowest
    // command number, and a full tie keeps the first found: a variable alone in command 9 beats
    // the same variable carried with four others in command 3.
    if (it == table.end() || c.others < it->second.others ||
        (c.others == it->second.others && c.route.command < it->second.route.command))
      table[name] = c;
  }
}

void CommandRoutes::Build() {
  // A call that reaches Build while a build is running returns at once, with the tables only
  // partly filled.
  if (built_ || building_) return;
  building_ = true;
  // Done clears building_ on every exit, exceptions included, while built_ is set only after a
  // full pass, so a failed build is tried again on the next query.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{building_};
  for (const auto& name : host_.Names(Kind::Command)) {
    auto command = ProbeCommand(host_, name);
    std::string index_name;
    {
      auto transactions = command->Transactions();
      auto request = transactions && transactions->Count() ? transactions->Item(0)->Request() : nullptr;
      for (std::int32_t i = 0, n = request ? request->Count() : 0; i < n; ++i) {
        auto item = request->Item(i);
        // If the request has several index items, the last one is used.
        if (item->Kind() == hart::kReferenceDataItem && item->IsIndex() && item->Reference())
          index_name = item->Reference()->Name();
      }
    }
    if (index_name.empty()) {
      Collect(command, "", Variant());
      continue;
    }
    // One build per value the index can take: each addresses one element.
    auto reference = hart::New<hart::IItemReference>();
    reference->Assign(index_name, hart::kVariableKind);
    auto index = host_.ResolveVariable(reference);
    // A command whose index variable can't be resolved gets no routes at all.
    if (!index) continue;
    std::vector<Variant> values;
    {
      auto type_spec = index->TypeSpec();
      // Index values come from the type's explicit index list when it has one, and from its
      // enumeration otherwise.
      if (auto list = type_spec->IndexValues()) {
        for (std::int32_t i = 0; i < list->Count(); ++i)
          values.push_back(Variant::I4(static_cast<std::int32_t>(list->Item(i).ToInteger())));
      } else {
        for (const auto& entry : type_spec->EnumValues()) values.push_back(Variant::I4(entry->Value()));
      }
    }
    // The index variable's own value is saved here and put back once every element has been
    // probed.
    HeldValue saved(index);
    for (const auto& value : values) {
      index->SetValue(value);
      Collect(ProbeCommand(host_, name), index_name, value);
    }
    saved.Restore();
  }
  built_ = true;
}

std::optional<Route> CommandRoutes::Read(const std::string& variable) {
  Build();
  // The first lookup builds the tables, and a variable that no read transaction carries yields
  // nullopt.
  auto it = reads_.find(variable);
  if (it == reads_.end()) return std::nullopt;
  return it->second.route;
}

std::optional<Route> CommandRoutes::Write(const std::string& variable) {
  Build();
  auto it = writes_.find(variable);
  if (it == writes_.end()) return std::nullopt;
  return it->second.route;
}

std::vector<std::string> CommandRoutes::Readable() {
  Build();
  std::vector<std::string> out;
  // The result follows the host's variable order, not the order of the routes.
  for (const auto& name : host_.Names(Kind::Variable))
    if (reads_.count(name)) out.push_back(name);
  return out;
}

const std::vector<ReadTransaction>& CommandRoutes::ReadTransactions() {
  Build();
  return read_transactions_;
}

const std::vector<std::string>* CommandRoutes::Carries(const Route& route) {
  Build();
  auto it = read_transaction_by_key_.find(route.Key());
  return it == read_transaction_by_key_.end() ? nullptr : &read_transactions_[it->second].carries;
}

std::vector<CoverStep> CommandRoutes::Cover(const std::vector<std::string>& wanted) {
  Build();
  std::map<std::string, std::size_t> position;  // of each wanted variable still missing
  for (const auto& name : wanted)
    if (reads_.count(name)) position.emplace(name, position.size());
  struct Chosen {
    std::size_t first;  // position of the first wanted variable it carries
    CoverStep step;
  };
  std::vector<Chosen> chosen;
  while (!position.empty()) {
    const ReadTransaction* best = nullptr;
    std::size_t best_count = 0;
    for (const auto& t : read_transactions_) {
      auto count = static_cast<std::size_t>(
          std::count_if(t.carries.begin(), t.carries.end(), [&](const std::string& v) { return position.count(v) > 0; }));
      // Candidates are in command and index order: a later one wins only by carrying more of
      // what is missing, or as much with fewer values in all.
      if (count > best_count || (count == best_count && count > 0 && t.carries.size() < best->carries.size())) {
        best = &t;
        best_count = count;
      }
    }
    // Stops once no transaction carries any of the missing variables.
    if (!best) break;
    // first starts above any real position and drops to the smallest position among the variables
    // this step takes.
    Chosen c{position.size() + wanted.size(), {best->route, {}}};
    for (const auto& v : best->carries) {
      auto it = position.find(v);
      if (it == position.end()) continue;
      c.first = std::min(c.first, it->second);
      c.step.wanted.push_back(v);
      position.erase(it);
    }
    chosen.push_back(std::move(c));
  }
  // Steps are ordered by the first wanted variable each one serves: with wanted a, b, c, if T1
  // (carrying b and c) is chosen before T2 (carrying a), the result is T2 then T1.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Chosen& a, const Chosen& b) { return a.first < b.first; });
  std::vector<CoverStep> out;
  for (auto& c : chosen) out.push_back(std::move(c.step));
  return out;
}

std::string Route::Key() const {
  std::string key = std::to_string(command);
  // A route for command 3 alone keys as "3", and an indexed route adds the index variable and the
  // display text of its value.
  if (!index_variable.empty()) key += " " + index_variable + "=" + index_value.ToDisplayString();
  return key;
}

std::string CommandRoutes::CommandName(std::int16_t number) {
  // The number-to-name map is filled on first use, and when two commands share a number the one
  // named later wins.
  if (names_.empty()) {
    for (const auto& name : host_.Names(Kind::Command)) {
      if (auto n = ProbeCommand(host_, name)->Number()) names_[*n] = name;
    }
  }
  auto it = names_.find(number);
  return it == names_.end() ? std::string() : it->second;
}

std::optional<ResponseCodeInfo> ResponseCodeOf(Host& host, std::int16_t number, std::uint8_t code,
                                               Language language) {
  std::string name = host.Routes().CommandName(number);
  if (name.empty()) return std::nullopt;
  auto codes = ProbeCommand(host, name)->ResponseCodes();
  for (std::int32_t i = 0, n = codes ? codes->Count() : 0; i < n; ++i) {
    auto c = codes->Item(i);
    if (c->Code() == code) return ResponseCodeInfo{c->Type(), Trimmed(PickLanguage(c->Description(), language))};
  }
  return std::nullopt;
}

std::string DescribeCode(Host& host, std::int16_t number, std::uint8_t code, Language language) {
  std::string text = "response code " + std::to_string(code);
  // A code with the top bit set is reported without a lookup: 0x84 reads "response code 132
  // (communication error)".
  if (code & kCommunicationError) return text + " (communication error)";
  if (auto info = ResponseCodeOf(host, number, code, language)) return text + " (" + info->text + ")";
  return text;
}

bool Accepted(Host& host, std::int16_t number, std::uint8_t code) {
  if (code == 0) return true;
  if (code & kCommunicationError) return false;
  auto info = ResponseCodeOf(host, number, code);
  // Apart from 0, a code counts as accepted only when the command lists it with type 1 or 2, so an
  // unlisted code is refused.
  return info && (info->type == 1 || info->type == 2);
}

std::string Refusal(Host& host, const std::string& variable, std::int16_t command, const SendOutcome& outcome,
                    Language language) {
  // An unanswered send reports the link's error text instead of a response code.
  if (!outcome.answered) return variable + ": " + outcome.error;
  return variable + ": the device refused command " + std::to_string(command) + " (" +
         host.Routes().CommandName(command) + ") with " + DescribeCode(host, command, outcome.response_code, language);
}

Written WriteVariable(Host& host, CommandChannel& channel, const std::string& variable, const Variant& given,
                      Language language) {
  if (!host.Find(variable, hart::kVariableKind)) throw EntryRefused("unknown variable '" + variable + "'");
  auto route = host.Routes().Write(variable);
  if (!route) throw EntryRefused(variable + " cannot be written to the device: no write command carries it");
  Variant value = CheckWrite(host, variable, given, language);
  auto written = host.Variable(variable);
  // Holds the variable's previous value so that a refused write leaves the host as it was.
  HeldValue earlier(written);
  written->SetValue(value);
  // The index is selected after the value is set, and it is put back right after the send whether
  // or not the send succeeded.
  auto index_before = SelectElement(host, *route);
  SendOutcome outcome = channel.Send(route->command);
  if (index_before) index_before->Restore();
  if (!outcome.answered || !Accepted(host, route->command, outcome.response_code)) {
    earlier.Restore();
    throw DeviceError(Refusal(host, variable, route->command, outcome, language), outcome);
  }
  Written w{Variant(), route->command, outcome.response_code, {}};
  // An accepted non-zero code still counts as success but carries its description as a warning.
  if (outcome.response_code != 0) w.warning = DescribeCode(host, route->command, outcome.response_code, language);
  // The returned value is the variable's value after the send, not the value given.
  w.value = written->Value();
  return w;
}

}  // namespace hostkit

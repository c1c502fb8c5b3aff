// ddhost tree: a menu and everything below it, as a person reads it.
#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "ddhost.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/language.hpp"
#include "hostkit/tree.hpp"
#include "hostkit/value_text.hpp"

namespace ddhost {

namespace {

struct Options {
  std::string menu = "root_menu";
  std::string language;
  std::vector<std::string> settings;
  bool all = false;
  bool wide = false;
  DeviceChoice device;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// Names compare exactly; a name that differs only in case is most likely a typing slip.
void RequireMenu(hostkit::Host& host, const std::string& name) {
  if (host.FindOfKind(Kind::Menu, name)) return;
  for (const auto& known : host.Names(Kind::Menu))
    if (SameIgnoringCase(known, name))
      throw UsageError("no menu named '" + name + "' (names are case-sensitive: did you mean '" + known + "'?)");
  RequireItem(host, Kind::Menu, name);
}

constexpr std::size_t kScreenWidth = 100;
constexpr std::size_t kMaxLabelColumn = 50;

// Cuts a text to `width` columns, marking the cut.
std::string Fit(const std::string& text, std::size_t width) {
  if (hostkit::DisplayWidth(text) <= width || width < 4) return text;
  std::string out;
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size() && columns < width - 3; ++i) {
    out += text[i];
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++columns;
    while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) out += text[++i];
  }
  return out + "...";
}

// A name that ends in a number ("x_12"): its stem and the number.
std::optional<std::pair<std::string, int>> Numbered(const std::string& name) {
  std::size_t digits = name.find_last_not_of("0123456789");
  if (digits == std::string::npos || digits + 1 == name.size()) return std::nullopt;
  return std::pair{name.substr(0, digits + 1), std::stoi(name.substr(digits + 1))};
}

// The compact tree: a line per item, label and value in two columns; invalid items only with
// --all; runs of numbered variables (the table points) as one table.
class CompactTree {
 public:
  CompactTree(const std::vector<hostkit::TreeRow>& rows, bool all, std::function<std::string(const std::string&)> value)
      : rows_(rows), all_(all), value_(std::move(value)) {}

  std::string Text() {
    std::size_t column = 0;
    for (const auto& row : rows_)
      column = std::max(column, 2 * static_cast<std::size_t>(row.depth) + hostkit::DisplayWidth(Label(row)));
    column_ = std::min(column, kMaxLabelColumn) + 2;
    for (std::size_t i = 0; i < rows_.size();) i = Line(i);
    return std::move(out_);
  }

 private:
  static std::string Label(const hostkit::TreeRow& row) {
    if (row.kind.empty()) return "(nothing)";
    return row.label.empty() ? row.name : row.label;
  }

  bool Shown(const hostkit::TreeRow& row) const { return all_ || (row.valid && !row.kind.empty()); }

  void Put(int depth, const std::string& label, const std::string& value) {
    std::string line = std::string(2 * static_cast<std::size_t>(depth), ' ') + label;
    if (!value.empty()) {
      line = hostkit::PadRight(Fit(line, column_ - 2), column_);
      line += Fit(value, kScreenWidth - column_);
    }
    out_ += line + "\n";
  }

  // Writes the line (or table) starting at rows_[i]; returns the index after it.
  std::size_t Line(std::size_t i) {
    const auto& row = rows_[i];
    if (row.kind == "variable" && Numbered(row.name)) {
      std::size_t end = TableEnd(i);
      if (end > i) return Table(i, end);
    }
    if (!Shown(row)) return i + 1;
    std::string value;
    if (row.kind == "variable") value = value_ ? value_(row.name) : "";
    if (row.kind == "method") value = "(method)";
    if (row.shown_above) value = "(shown above)";
    if (!row.registered) value = "(not registered)";
    if (!row.valid) value += value.empty() ? "(not valid)" : "  (not valid)";
    Put(row.depth, Label(row), value);
    return i + 1;
  }

  // A run of numbered variables at one depth, of two stems or more that share their numbers.
  std::size_t TableEnd(std::size_t i) const {
    std::map<std::string, std::set<int>> stems;
    std::size_t end = i;
    while (end < rows_.size() && rows_[end].kind == "variable" && rows_[end].depth == rows_[i].depth) {
      auto n = Numbered(rows_[end].name);
      if (!n) break;
      stems[n->first].insert(n->second);
      ++end;
    }
    if (stems.size() < 2 || end - i < 4) return i;
    for (const auto& [stem, numbers] : stems)
      if (numbers != stems.begin()->second) return i;
    return end;
  }

  std::size_t Table(std::size_t begin, std::size_t end) {
    std::vector<std::string> stems;
    std::map<std::string, std::string> heading;
    std::map<std::pair<std::string, int>, const hostkit::TreeRow*> cells;
    std::set<int> numbers;
    bool any_valid = false;
    for (std::size_t i = begin; i < end; ++i) {
      auto n = *Numbered(rows_[i].name);
      if (!heading.count(n.first)) {
        stems.push_back(n.first);
        std::string label = Label(rows_[i]);
        std::size_t cut = label.find_last_not_of("0123456789 ");
        heading[n.first] = label.substr(0, cut == std::string::npos ? label.size() : cut + 1);
      }
      cells[n] = &rows_[i];
      numbers.insert(n.second);
      any_valid |= rows_[i].valid;
    }
    if (!all_ && !any_valid) return end;
    int depth = rows_[begin].depth;
    std::string names;
    for (const auto& stem : stems)
      names += (names.empty() ? "" : ", ") + stem + std::to_string(*numbers.begin()) + ".." + stem +
               std::to_string(*numbers.rbegin());
    std::string title;
    for (const auto& stem : stems) title += (title.empty() ? "" : " / ") + heading[stem];
    Put(depth, title + "  (table: " + names + ")" + (any_valid ? "" : "  (not valid)"), "");
    if (!value_) return end;
    // A row per number: the number, then each stem's value.
    std::vector<std::vector<std::string>> table;
    std::vector<std::size_t> widths(stems.size() + 1, 1);
    table.push_back({"#"});
    for (const auto& stem : stems) table.back().push_back(heading[stem]);
    for (int number : numbers) {
      table.push_back({std::to_string(number)});
      for (const auto& stem : stems) {
        auto it = cells.find({stem, number});
        table.back().push_back(it == cells.end() ? "" : value_(it->second->name));
      }
    }
    for (const auto& r : table)
      for (std::size_t c = 0; c < r.size(); ++c) widths[c] = std::max(widths[c], hostkit::DisplayWidth(r[c]));
    for (const auto& r : table) {
      std::string line = std::string(2 * static_cast<std::size_t>(depth + 1), ' ');
      for (std::size_t c = 0; c < r.size(); ++c)
        line += (c == 0 ? std::string(widths[0] - hostkit::DisplayWidth(r[0]), ' ') + r[0]
                        : "  " + (c + 1 == r.size() ? r[c] : hostkit::PadRight(r[c], widths[c])));
      out_ += Fit(line, kScreenWidth) + "\n";
    }
    return end;
  }

  const std::vector<hostkit::TreeRow>& rows_;
  bool all_;
  std::function<std::string(const std::string&)> value_;
  std::size_t column_ = 0;
  std::string out_;
};

int Tree(const Global& g, const Options& o) {
  hostkit::TextPicker texts(LanguageOption(o.language));
  auto host = OpenHost(g);
  RequireMenu(*host, o.menu);
  ApplySettings(*host, o.settings);
  // With a device, the values the tree needs come from it, and each variable shows its value.
  auto connection = ConnectIfAsked(host, o.device);
  // One call: each transaction at most once, what the tree's own building read is not read again.
  std::optional<hostkit::comm::DeviceLink::Call> call;
  if (connection) call.emplace(connection->Link());
  hostkit::TreeOptions options{.language = texts.language(), .texts = &texts, .variable_note = {}};
  std::function<std::string(const std::string&)> value;
  // The output is laid out twice with a device: first to learn which values it shows, then, once
  // they are read with the fewest transactions that carry them, with the values.
  bool asking = true;
  std::vector<std::string> asked;
  std::set<std::string> not_read;
  if (connection) {
    value = [&](const std::string& name) {
      if (asking) {
        asked.push_back(name);
        return std::string();
      }
      if (not_read.count(name)) return std::string();
      auto shown = hostkit::DisplayValue(*host, name, texts);
      return shown.held ? shown.Shown() : std::string("(no value from the device)");
    };
    if (o.wide) options.variable_note = [&](const std::string& name, const hart::Ref<hart::IVariable>&) {
      std::string text = value(name);
      return text.empty() ? text : "  = " + text;
    };
  }
  auto tree = hostkit::RenderTree(*host, o.menu, options);
  if (connection) {
    if (!o.wide) CompactTree(tree.rows, o.all, value).Text();
    hostkit::comm::ReadOptions read;
    read.skip_not_valid = true;  // shown as not valid, and not read
    read.fill_only = true;       // a value given with --set stays
    auto report = connection->Link().ReadMany(asked, read);
    not_read.insert(report.not_valid.begin(), report.not_valid.end());
    asking = false;
    if (o.wide) tree = hostkit::RenderTree(*host, o.menu, options);
    if (!not_read.empty())
      std::cerr << "ddhost: " << not_read.size() << (not_read.size() == 1 ? " variable" : " variables")
                << " not read from the device: not valid with its current values\n";
  }
  std::cout << (o.wide ? tree.text : CompactTree(tree.rows, o.all, value).Text());
  for (const auto& line : tree.diagnostics) std::cout << "error log: " << line << "\n";
  if (texts.FellBack()) std::cout << texts.FallbackNote() << "\n";
  call.reset();  // before the link goes
  if (connection) connection->Close();
  return 0;
}

}  // namespace

void AddTreeCommand(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* tree = app.add_subcommand("tree", "a menu and every sub-menu below it, with labels, kinds and variable details");
  tree->add_option("menu", o->menu, "menu name (exact, case-sensitive; default root_menu)");
  AddLanguageOption(tree, o->language);
  tree->add_flag("--all", o->all, "also the items that are not valid now, marked");
  tree->add_flag("--wide", o->wide, "every item with its name, kind, handling, unit source and validity");
  tree->add_option("--set", o->settings, "NAME=VALUE: a current value before building (repeatable)");
  AddDeviceChoice(tree, o->device,
                  std::string("read current values from a device (") + kDeviceForms + ") and show each variable's value");
  out.push_back({tree, [&g, o] { return Tree(g, *o); }});
}

}  // namespace ddhost

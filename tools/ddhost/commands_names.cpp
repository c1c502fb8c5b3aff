// Finding names: ddhost find, shell completion of commands and the model's names, the version
// and a misspelled subcommand.
#include <iostream>
#include <set>

#include "ddhost.hpp"
#include "hostkit/names.hpp"
#include "hostkit/value_text.hpp"

namespace ddhost {

namespace {

// Parsed values for both find and completion; one shared instance is filled by the parser, and
// only the fields of the chosen subcommand are set.
struct Options {
  std::string text;
  std::string shell;
  std::string lang;
};

// Lists every match on standard output and exits 1 when there are none; a blank or all-whitespace
// text is refused before the host is opened.
int Find(const Global& g, const Options& o) {
  if (hostkit::Trimmed(o.text).empty()) throw UsageError("find: give a text to look for");
  auto host = OpenHost(g);
  auto found = hostkit::FindItems(*host, o.text, LanguageOption(o.lang));
  std::size_t width = 0;
  // The longest name sets where the label column starts, so labels line up across all rows.
  for (const auto& f : found) width = std::max(width, f.name.size());
  for (const auto& f : found) {
    std::string kind(hostkit::KindWord(f.kind));
    // The kind word is padded to 9 columns with at least one space: "menu" (4) gets 5 spaces, and
    // a word of 8 or more characters gets exactly 1.
    std::cout << kind << std::string(9 - std::min<std::size_t>(kind.size(), 8), ' ') << f.name;
    // Labels start 2 columns past the longest name: with width 12, a 5-character name is followed
    // by 9 spaces.
    if (!f.label.empty()) std::cout << std::string(width - f.name.size() + 2, ' ') << f.label;
    std::cout << "\n";
  }
  // The "nothing found" note goes to standard error, so standard output stays empty and the exit
  // code alone shows the miss.
  if (found.empty()) {
    std::cerr << "ddhost: nothing found for '" << o.text << "'\n";
    return 1;
  }
  return 0;
}

// Subcommands and their options, as the parser knows them.
std::vector<std::pair<std::string, std::vector<std::string>>> SubcommandsOf(const CLI::App& app) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  // A filter that accepts every subcommand, so all of them are returned.
  for (const auto* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    std::vector<std::string> options;
    for (const auto* opt : sub->get_options())
      for (const auto& name : opt->get_lnames()) options.push_back("--" + name);
    out.emplace_back(sub->get_name(), options);
  }
  return out;
}

// Joins the words with single spaces; an empty list gives an empty string.
std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

int Completion(const CLI::App& app, const Global& g, const Options& o) {
  // The shell is checked before the host is opened, so a bad argument fails without loading the
  // model.
  if (o.shell != "bash" && o.shell != "zsh") throw UsageError("completion: expected bash or zsh, not '" + o.shell + "'");
  auto host = OpenHost(g);
  std::vector<std::string> names;
  // Names of every listed kind go into one flat list; a name used by two kinds appears twice.
  for (Kind kind : {Kind::Variable, Kind::Menu, Kind::Method, Kind::Command, Kind::Relation, Kind::Array,
                    Kind::Collection})
    for (const auto& n : host->Names(kind)) names.push_back(n);
  auto commands = SubcommandsOf(app);
  std::vector<std::string> command_names;
  for (const auto& c : commands) command_names.push_back(c.first);
  auto& out = std::cout;
  // zsh loads bash's completion layer first, so the same bash-style function below serves both
  // shells.
  if (o.shell == "zsh") out << "#compdef ddhost\nautoload -U bashcompinit && bashcompinit\n";
  out << "# ddhost completion (" << o.shell << "): source it, or put it where your shell loads completions.\n";
  // The generated function takes the first bare word before the cursor as the subcommand; it skips
  // the word after --driver and any other dash word, mirroring CheckSubcommand's scan.
  out << "_ddhost() {\n"
      << "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" command=\"\" i\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case \"${COMP_WORDS[i]}\" in --driver) ((i++)) ;; -*) ;; *) command=\"${COMP_WORDS[i]}\"; break ;; esac\n"
      << "  done\n"
      << "  if [[ -z \"$command\" ]]; then\n"
      << "    COMPREPLY=($(compgen -W \"" << Words(command_names) << " --driver --version --help\" -- \"$cur\"))\n"
      << "    return\n"
      << "  fi\n"
      << "  local options=\"\"\n"
      << "  case \"$command\" in\n";
  // One case arm per subcommand sets the options that may follow it.
  for (const auto& c : commands) out << "    " << c.first << ") options=\"" << Words(c.second) << "\" ;;\n";
  // A word starting with a dash completes from the subcommand's options; any other word completes
  // from the model's names, matched only on its part before the first "=".
  out << "  esac\n"
      << "  case \"$cur\" in\n"
      << "    -*) COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")) ;;\n"
      << "    *) COMPREPLY=($(compgen -W \"$_ddhost_names\" -- \"${cur%%=*}\")) ;;\n"
      << "  esac\n"
      << "}\n"
      << "_ddhost_names=\"" << Words(names) << "\"\n"
      << "complete -F _ddhost ddhost\n";
  return 0;
}

}  // namespace

// Returns an empty string when the first bare argument is a known subcommand or there is no bare
// argument; otherwise it returns the error text.
std::string CheckSubcommand(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> known;
  for (const auto* sub : app.get_subcommands([](const CLI::App*) { return true; })) known.push_back(sub->get_name());
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    // The value after --driver is skipped so that it is never mistaken for a subcommand.
    if (word == "--driver") {
      ++i;
      continue;
    }
    if (word.starts_with("-")) continue;
    // Only the first bare word is judged; later words belong to the subcommand.
    if (std::find(known.begin(), known.end(), word) != known.end()) return {};
    std::string message = "unknown subcommand '" + word + "'";
    auto near = hostkit::Nearest(word, known, 1);
    // When Nearest returns any candidate, the first one is offered as the suggestion.
    if (!near.empty()) message += " (did you mean '" + near.front() + "'?)";
    return message + "; ddhost --help lists the commands";
  }
  return {};
}

std::string VersionText() {
  std::string text = "ddhost " DDHOST_VERSION;
  try {
    auto host = hostkit::Host::OpenDefault();
    auto info = host->KernelInformation();
    text += "\ndriver " + host->Library()->Path() + "\n  " + info->DeviceName() + ", version" + info->GetLocalVersion();
  } catch (const std::exception& e) {
    text += "\ndriver not loadable: " + std::string(e.what());
  }
  return text;
}

void AddNameCommands(CLI::App& app, const Global& g, Commands& out) {
  // Held by a shared pointer so the parsed values outlive this function; the parser writes them
  // and the stored lambdas read them when the command runs.
  auto o = std::make_shared<Options>();
  auto* find = app.add_subcommand("find", "variables, menus and methods whose name or label (any language) contains TEXT");
  find->add_option("text", o->text, "text to look for (case aside)")->required();
  AddLanguageOption(find, o->lang);
  out.push_back({find, [&g, o] { return Find(g, *o); }});

  auto* completion = app.add_subcommand("completion", "a shell completion script for commands, options and the model's names");
  completion->add_option("shell", o->shell, "bash or zsh")->required();
  // Completion reads the subcommands when it runs, not here, so it also lists subcommands added
  // after this call.
  const CLI::App* root = &app;
  out.push_back({completion, [root, &g, o] { return Completion(*root, g, *o); }});
}

}  // namespace ddhost

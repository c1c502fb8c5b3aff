// ddhost run: runs a device method against the device, asking the user on a terminal or taking
// the answers from a script, and prints what happened.
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <iostream>
#include <optional>
#include <sstream>

#include "ddhost.hpp"
#include "hostkit/device/state_file.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "hostkit/base/input_file.hpp"
#include "hostkit/language.hpp"
#include "hostkit/method_runtime.hpp"
#include "hostkit/value_text.hpp"

namespace ddhost {

namespace {

// The largest file of answers (a method asks a few dozen questions).
constexpr std::size_t kMaxAnswerFile = 1 << 20;

struct RunOptions {
  std::string method;
  std::string input;
  std::string lang;
  DeviceChoice link;  // sim unless --device names another
};

// Set by Ctrl-C while a method runs: the prompt or delay in progress aborts.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C interrupts a read or a wait (no restart), for the time a method runs.
class InterruptScope {
 public:
  InterruptScope() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ = {};
};

// Waits `seconds`, watching the terminal: false when Ctrl-C came or "abort" was typed meanwhile
// (other lines typed during a pause are ignored).
bool WaitSeconds(std::int32_t seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string typed;
  bool aborted = false;
  while (!interrupted && !aborted && std::chrono::steady_clock::now() < until) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 100) <= 0 || !(input.revents & (POLLIN | POLLHUP))) continue;
    char buffer[256];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;  // end of input: the pause runs out as it would
    typed.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = typed.find('\n')) != std::string::npos; typed.erase(0, end + 1))
      aborted |= hostkit::Trimmed(typed.substr(0, end)) == "abort";
  }
  bool passed = !interrupted && !aborted;
  interrupted = 0;
  return passed;
}

// Ctrl-C at a prompt, or while a command was on its way, counts as abort.
class InterruptibleConsole final : public hostkit::MethodUser {
 public:
  InterruptibleConsole() : console_(std::cin, std::cout, WaitSeconds) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override {
    std::optional<std::string> answer;
    if (!interrupted) answer = console_.Ask(prompt, current);
    if (interrupted) {
      interrupted = 0;
      return std::nullopt;
    }
    return answer;
  }
  bool Delay(const std::string& text, std::int32_t seconds) override { return console_.Delay(text, seconds); }
  void Show(const std::string& text) override { console_.Show(text); }
  void Note(const std::string& text) override { console_.Note(text); }

 private:
  hostkit::ConsoleUser console_;
};

int RunMethod(const Global& g, const RunOptions& o) {
  auto language = std::optional(LanguageOption(o.lang));
  auto host = OpenHost(g);
  const std::string method_name = ResolveItem(*host, Kind::Method, o.method);

  std::istringstream file;
  std::unique_ptr<hostkit::MethodUser> user;
  bool interactive = false;
  if (o.input == "-") {
    user = std::make_unique<hostkit::ScriptedUser>(std::cin, std::cout);
  } else if (!o.input.empty()) {
    std::optional<std::string> text;
    try {
      text = hostkit::ReadInputFile(o.input, kMaxAnswerFile);
    } catch (const hostkit::InputRefused& e) {
      throw UsageError(std::string("--input: ") + e.what());
    }
    if (!text) throw UsageError("--input: cannot read '" + o.input + "': no such file");
    file.str(std::move(*text));
    user = std::make_unique<hostkit::ScriptedUser>(file, std::cout);
  } else if (isatty(STDIN_FILENO)) {
    user = std::make_unique<InterruptibleConsole>();
    interactive = true;
  } else {
    user = std::make_unique<hostkit::ScriptedUser>(std::cin, std::cout);
  }

  // Values the method reads before any command brought them come from the device.
  hostkit::device::ConnectOptions connect = ToConnectOptions(o.link, 0);
  connect.frame_log = o.link.frames ? &std::cout : nullptr;
  auto connection = Connect(host, connect);
  auto* channel = &connection->Channel();

  auto session = hostkit::MethodSession::Create(*host, *channel, *user, *language);
  session->Install();
  auto method = host->ResolveMethod([&] {
    auto reference = hart::New<hart::IItemReference>();
    reference->Assign(method_name, hart::kMethodKind);
    return reference;
  }());
  std::cout << session->Say("run") << " " << method_name << ": " << session->Pick(method->Label().value_or(method_name)) << " ("
            << connection->DeviceTransport().Describe() << ")\n";
  hostkit::MethodEnd end;
  try {
    // Only the console turns Ctrl-C into an abort; a scripted run stops at Ctrl-C as usual.
    std::optional<InterruptScope> ctrl_c;
    if (interactive) ctrl_c.emplace();
    end = session->Run(method_name);
  } catch (const hostkit::ScriptError& e) {
    connection->Close();
    throw UsageError(std::string("--input: ") + e.what());
  }
  std::string why = session->Unfinished();
  connection->Close();
  const auto& report = session->LastRun();
  std::cout << method_name << " ";
  if (!why.empty()) {
    std::cout << session->Say("ended without doing its work") << ": " << why;
  } else {
    std::cout << session->Say(end == hostkit::MethodEnd::Aborted ? "ended by abort" : "ended");
  }
  if (why.empty() && report.refused && report.abort != hostkit::RunReport::Abort::Runtime) {
    std::cout << ": " << session->Say("the device refused the last value");
  }
  std::cout << "\n";
  // 0: it ran to its end or the user left it; 1: the device refused or did not answer, or the
  // method gave up on an error.
  bool failed = report.abort == hostkit::RunReport::Abort::Runtime ||
                report.abort == hostkit::RunReport::Abort::Method || report.refused || report.no_reply;
  return failed ? 1 : 0;
}

}  // namespace

void AddRunCommand(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<RunOptions>();
  auto* run = app.add_subcommand("run", "run a device method against the device");
  run->add_option("method", o->method, "method name (exact, case-sensitive), or its label")->required();
  run->add_option("--input", o->input,
                  "answers from FILE (or - for standard input): one line per prompt (a value, or abort) and per "
                  "delay (empty or ok, or abort); the end of the input aborts");
  AddLanguageOption(run, o->lang);
  AddDeviceChoice(run, o->link, kLinkDeviceHelp);
  out.push_back({run, [&g, o] { return RunMethod(g, *o); }});
}

}  // namespace ddhost

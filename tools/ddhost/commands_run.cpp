// ddhost run: runs a device method against the device, asking the user on a terminal or taking
// the answers from a script, and prints what happened.
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <iostream>
#include <optional>
#include <sstream>

#include "ddhost.hpp"
#include "hostkit/device/state_file.hpp"
#include "hostkit/hart/device_link.hpp"
#include "hostkit/hart/hart_channel.hpp"
#include "hostkit/input_file.hpp"
#include "hostkit/language.hpp"
#include "hostkit/method_runtime.hpp"

namespace ddhost {

namespace {

// The largest file of answers (a method asks a few dozen questions).
constexpr std::size_t kMaxAnswerFile = 1 << 20;

struct RunOptions {
  std::string method;
  std::string input;
  std::string lang = "en";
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

// Waits `seconds` in steps of a tenth; false when Ctrl-C came meanwhile.
bool WaitSeconds(std::int32_t seconds) {
  for (std::int32_t step = 0; step < seconds * 10 && !interrupted; ++step) {
    timespec tenth{0, 100'000'000};
    nanosleep(&tenth, nullptr);
  }
  bool passed = !interrupted;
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
  auto language = hostkit::ParseLanguage(o.lang);
  if (!language) throw UsageError("--lang: unknown language '" + o.lang + "' (expected en, de, fr, it or ja)");
  auto host = OpenHost(g);
  if (!host->FindOfKind(Kind::Method, o.method))
    throw UsageError("no method named '" + o.method + "' (ddhost items method lists the 14 methods)");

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
    reference->Assign(o.method, hart::kMethodKind);
    return reference;
  }());
  std::cout << "run " << o.method << ": " << session->Pick(method->Label().value_or(o.method)) << " ("
            << connection->DeviceTransport().Describe() << ")\n";
  hostkit::MethodEnd end;
  try {
    // Only the console turns Ctrl-C into an abort; a scripted run stops at Ctrl-C as usual.
    std::optional<InterruptScope> ctrl_c;
    if (interactive) ctrl_c.emplace();
    end = session->Run(o.method);
  } catch (const hostkit::ScriptError& e) {
    connection->Close();
    throw UsageError(std::string("--input: ") + e.what());
  }
  connection->Close();
  std::cout << o.method << (end == hostkit::MethodEnd::Aborted ? " ended by abort" : " ended") << "\n";
  return 0;
}

}  // namespace

void AddRunCommand(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<RunOptions>();
  auto* run = app.add_subcommand("run", "run a device method against the device");
  run->add_option("method", o->method, "method name (exact, case-sensitive)")->required();
  run->add_option("--input", o->input,
                  "answers from FILE (or - for standard input): one line per prompt (a value, or abort) and per "
                  "delay (empty or ok, or abort); the end of the input aborts");
  run->add_option("--lang", o->lang, "language of prompts and texts: en, de, fr, it, ja (default en)");
  AddDeviceChoice(run, o->link, kLinkDeviceHelp);
  out.push_back({run, [&g, o] { return RunMethod(g, *o); }});
}

}  // namespace ddhost

// The host's method runtime: what a method body talks to while it runs. Commands go through a
// CommandChannel, the user is reached through a MethodUser, texts are shown in one language.
//
// A method's working values are the host's current values: a value entered at a prompt or set
// with AssignInteger is held by the host at once, so the next command carries it.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hostkit/channel.hpp"
#include "hostkit/entries.hpp"
#include "hostkit/host.hpp"
#include "hostkit/language.hpp"
#include "hostkit/routes.hpp"

namespace hostkit {

// Everything a running method shows the user or asks of him, and the notes of a transcript.
class MethodUser {
 public:
  virtual ~MethodUser() = default;
  // Asks for a variable's new value; `current` is its value as shown. Returns the text entered
  // (empty keeps the current value), or nothing when the user aborts.
  virtual std::optional<std::string> Ask(const std::string& prompt, const std::string& current) = 0;
  // Shows `text` for `seconds`; false when the user aborts meanwhile.
  virtual bool Delay(const std::string& text, std::int32_t seconds) = 0;
  // Shows a message: a response code's text, why an entry was refused.
  virtual void Show(const std::string& text) = 0;
  // A transcript line: a command sent and its outcome, an abort method run.
  virtual void Note(const std::string& text) = 0;
};

// Send's result.
inline constexpr std::int32_t kSendAnswered = 0;
inline constexpr std::int32_t kSendNoDevice = 1;

enum class MethodEnd { Normal, Aborted };

// What one run of a method did: how it ended and what it sent and asked, for telling the user.
struct RunReport {
  enum class Abort { None, User, Runtime, Method };
  Abort abort = Abort::None;   // who aborted it first: the user, the runtime's reactions, the body
  std::string reason;          // why the runtime aborted it
  int commands = 0;            // commands sent (abort methods included)
  int pauses = 0;              // prompts and display pauses
  bool refused = false;        // the last write sent was refused
  bool no_reply = false;       // some command got no reply
  std::vector<std::string> checked;  // variables the body read for a decision (IntegerValue), in order
};

// One user's session of running methods on one device. Install() makes it answer the host's
// MethodContext; every runtime it hands out reaches the device, the user and the language of the
// session. The host keeps only a weak reference: the session must outlive the methods it runs.
class MethodSession : public std::enable_shared_from_this<MethodSession> {
 public:
  static std::shared_ptr<MethodSession> Create(Host& host, CommandChannel& channel, MethodUser& user,
                                               Language language = Language::English);
  void Install();

  // Runs a method's body to its end or its abort. HostFailure for a name no method bears.
  // Until a method sets its reaction to response codes, a code its command lists is handed back
  // to it (the body decides), a code the command does not list aborts it; no reply and
  // communication errors abort it unless it chose otherwise.
  MethodEnd Run(const std::string& method);
  // What the last Run did.
  const RunReport& LastRun() const { return report_; }
  RunReport& Report() { return report_; }  // for the runtimes
  // Why a method that ended normally did not do its work, from what its body did (it sent
  // nothing and asked nothing, after reading a value); empty when it did something.
  std::string Unfinished();
  // A message of the host's own in the session's language.
  std::string Say(std::string_view english) const { return HostText(language_, english); }

  // The variables a write command's request carries as values (index and information items
  // aside); empty for a command that does not write.
  std::vector<std::string> WrittenBy(std::int16_t number);
  // A value entered at a prompt, held until the write that carries it is answered: kept when the
  // device takes it, the value held before put back when the device refuses it.
  void Entered(const std::string& variable);
  void Answered(std::int16_t number, bool accepted);

  Host& host() { return host_; }
  CommandChannel& channel() { return channel_; }
  MethodUser& user() { return user_; }
  Language language() const { return language_; }

  // The variable whose edit actions run now (PutEditValue stores into it); empty: none.
  const std::string& EditVariable() const { return edit_variable_; }
  void SetEditVariable(std::string name) { edit_variable_ = std::move(name); }

  // Text for people, in the session's language.
  std::string Pick(std::string_view text) const { return PickLanguage(text, language_); }
  // The value of a variable with its display format (an enumeration shows its entry's text).
  std::string FormatValue(const std::string& variable);
  // The unit shown after a variable's value: its constant unit, or the current entry of the unit
  // variable of the unit relation that governs it; empty for none.
  std::string Unit(const std::string& variable);
  // "%{0}", "%{1}", ... replaced by value and unit of the variables whose item ids `ids` holds.
  std::string Expand(std::string text, const hart::Variant& ids);
  // The text of `code` in the response-code list of command `number`.
  std::string ResponseText(std::int16_t number, std::int32_t code);
  // The command's name, or empty when no command has that number.
  std::string CommandName(std::int16_t number);

  // Item ids of variables: their position in the catalog, from 1.
  std::int16_t ItemId(std::string_view variable);
  std::string VariableOfId(std::int64_t id);

  // Called by the runtimes.
  hart::Ref<hart::IMethodRuntime> NewRuntime(hart::Ref<hart::IObject> obj, std::string_view name);

 private:
  MethodSession(Host& host, CommandChannel& channel, MethodUser& user, Language language)
      : host_(host), channel_(channel), user_(user), language_(language) {}

  Host& host_;
  CommandChannel& channel_;
  MethodUser& user_;
  Language language_;
  std::string edit_variable_;
  int runtimes_in_run_ = -1;  // runtimes handed out during Run; -1 outside
  std::shared_ptr<bool> top_aborted_;  // the abort flag of the running method's own runtime
  std::vector<std::string> variable_names_;
  RunReport report_;
  std::map<std::string, HeldValue> entered_;
};

// Edits a variable as the host does: runs its primary actions, writes the value with
// WriteVariable (hostkit/routes.hpp: checked, sent with the command that carries it), then runs
// its secondary actions (which may change the value held). Each action and the write are noted
// to the user. EntryRefused for a refused value (nothing written), DeviceError when the device
// refuses.
Written EditVariable(MethodSession& session, const std::string& variable, const hart::Variant& value);
// The same with a session of its own and a user who is never there; the host's MethodContext is
// left to that session, which ends on return.
Written EditVariable(Host& host, CommandChannel& channel, const std::string& variable, const hart::Variant& value);

// The write command that carries a variable (hostkit/routes.hpp), with its index variable set so
// that building the command addresses the variable. nullopt when no write command carries it.
std::optional<std::int16_t> PrepareWrite(Host& host, const std::string& variable);

// The longest answer line a user or a script gives; a longer one is a ScriptError.
inline constexpr std::size_t kMaxInputLine = 4096;

// Users for ddhost: a console that asks on a terminal and really waits, and a script of answers.
// `wait` sleeps a second at a time and returns false once the user interrupted; injected so that
// nothing in tests sleeps.
class ConsoleUser final : public MethodUser {
 public:
  using Wait = std::function<bool(std::int32_t seconds)>;
  ConsoleUser(std::istream& in, std::ostream& out, Wait wait) : in_(in), out_(out), wait_(std::move(wait)) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override;
  bool Delay(const std::string& text, std::int32_t seconds) override;
  void Show(const std::string& text) override;
  void Note(const std::string& text) override;

 private:
  std::istream& in_;
  std::ostream& out_;
  Wait wait_;
};

// Each prompt takes the next line (a value, or "abort"); each delay the next line ("" or "ok"
// passes at once, "abort" aborts); the end of the input aborts. Everything is echoed to `out`.
// Any other line at a delay is a ScriptError naming the line.
class ScriptedUser final : public MethodUser {
 public:
  ScriptedUser(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override;
  bool Delay(const std::string& text, std::int32_t seconds) override;
  void Show(const std::string& text) override;
  void Note(const std::string& text) override;

 private:
  std::optional<std::string> Next();
  std::istream& in_;
  std::ostream& out_;
  int line_ = 0;
};

// Nobody at the prompt: every prompt aborts, every delay passes at once; what is shown and noted
// goes to `out` (nowhere when null). For edit actions run by a command-line write.
class UnattendedUser final : public MethodUser {
 public:
  explicit UnattendedUser(std::ostream* out = nullptr) : out_(out) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override;
  bool Delay(const std::string& text, std::int32_t seconds) override;
  void Show(const std::string& text) override;
  void Note(const std::string& text) override;

 private:
  std::ostream* out_;
};

class ScriptError : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

}  // namespace hostkit

// Values given for a variable, typed at a prompt or on a command line, checked against its
// type, entries and limits as they are with the current values before the host holds or sends
// them. A method's prompt and a write to the device refuse the same values for the same reasons.
#pragma once

#include <string>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

namespace hostkit {

// A value its variable does not take, or a variable that takes none; the message names the
// variable and says why. Nothing has been sent.
class EntryRefused : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// The value as the host holds it: a number (text is read as one), an entry's value (given as
// the value or as its text in `language`, in any case), packed text in upper case, a date
// YYYY-MM-DD. EntryRefused with the reason. The variable is built afresh.
hart::Variant CheckEntry(Host& host, const std::string& variable, const hart::Variant& value, Language language);

// The same for a text entered by a user (blanks around it do not count).
hart::Variant ParseEntry(Host& host, const std::string& variable, const std::string& text, Language language);

// CheckEntry for a value to be written: the variable must be writable with the current values.
hart::Variant CheckWrite(Host& host, const std::string& variable, const hart::Variant& value, Language language);

}  // namespace hostkit

// Values given for a variable, typed at a prompt or on a command line, checked against its
// type, entries and limits as they are with the current values before the host holds or sends
// them. A method's prompt and a write to the device refuse the same values for the same reasons.
#pragma once

#include <string>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"
#include "hostkit/values.hpp"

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

// The value as the variable's type holds it, checked against the type and its size only (entries
// and limits follow other values and are not checked): a number for a numeric type (a text that
// reads as one included; an enumeration also takes an entry's text), whole and within its bytes for
// integers, within a 4-byte float's range for floats; text that fits a text, a real date for a
// date. Checked before any conversion, so nothing is cut to fit. The empty value stays empty.
// EntryRefused naming the variable, the value and the range.
hart::Variant CheckValue(Host& host, const std::string& variable, const hart::Variant& value);

// NAME=VALUE (ParseSetting of values.hpp) for a variable of the catalog, its value checked by
// CheckValue. HostFailure for a malformed setting, EntryRefused naming the setting otherwise.
Setting ParseSetting(Host& host, std::string_view text);

}  // namespace hostkit

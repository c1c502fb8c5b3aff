/*
 * Checks a value offered for a device variable against the variable's current type, entries, bit
 * masks and limits, and turns it into the Variant form the wire codec takes. CheckEntry does the
 * main work: it rebuilds the variable so limits and entries are current, works out the wire type,
 * and hands off by type code to TypedNumber, Entry or the ASCII and date converters. It then
 * trial-encodes the result and checks the numeric limits. ParseEntry trims text first, and
 * CheckWrite adds a read-only check before it. CheckValue and ParseSetting do a lighter check
 * without a rebuild or limits. Every refusal is an EntryRefused that names the variable.
 */
#include "hostkit/entries.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

#include "hostkit/base/excerpt.hpp"
#include "hostkit/wire/codec.hpp"
#include "hostkit/value_text.hpp"
#include "hostkit/values.hpp"

namespace hostkit {

using comm::TypeCode;
using hart::Ref;
using hart::Variant;

namespace {

// Lowercases byte by byte through unsigned char, so bytes above 127 are never passed to tolower as
// negative values; used to match entries without regard to case.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value as a message quotes it: a text as given, a number as the host shows it.
std::string Shown(const Variant& v) {
  // An empty variant shows as an empty string, so messages and text parsing never see a
  // placeholder word.
  if (v.IsEmpty()) return {};
  return v.type() == Variant::Type::String ? v.AsString() : v.ToDisplayString();
}

// A number, or a text that reads as one.
std::optional<Variant> AsNumber(const Variant& v) {
  // Text goes through ParseValue, so "12" becomes a number while text that does not parse as a
  // number gives nullopt; NaN and infinity are refused as well.
  Variant n = v.type() == Variant::Type::String ? ParseValue(v.AsString()) : v;
  if (n.IsEmpty() || !n.IsNumeric() || !std::isfinite(n.ToDouble())) return std::nullopt;
  return n;
}

// Deref unwraps a referenced value before it is formatted.
std::string NumberText(const Variant& v) { return v.Deref().ToDisplayString(); }

// The value within one of the variable's ranges (minimum i to maximum i).
void CheckLimits(const Ref<hart::ITypeSpec>& type_spec, const std::string& variable, double value,
                 const std::string& shown) {
  // The min and max lists may differ in length; when position i is missing from one list, that
  // side of range i is open.
  auto mins = type_spec->MinValues();
  auto maxs = type_spec->MaxValues();
  // Example: with mins {0, 10} and maxs {5, 20}, the value 12 fails range 0 and returns at i = 1.
  // The value 7 fails both and throws "must be between 0 and 5 or between 10 and 20".
  std::size_t ranges = std::max(mins.size(), maxs.size());
  if (ranges == 0) return;
  std::string allowed;
  for (std::size_t i = 0; i < ranges; ++i) {
    bool has_min = i < mins.size() && !mins[i].IsEmpty() && mins[i].IsNumeric();
    bool has_max = i < maxs.size() && !maxs[i].IsEmpty() && maxs[i].IsNumeric();
    // A range with neither a numeric minimum nor a numeric maximum accepts any value, so the check
    // returns at once.
    if ((!has_min || value >= mins[i].ToDouble()) && (!has_max || value <= maxs[i].ToDouble())) return;
    if (!allowed.empty()) allowed += " or ";
    if (has_min && has_max) {
      allowed += "between " + NumberText(mins[i]) + " and " + NumberText(maxs[i]);
    } else if (has_min) {
      allowed += "at least " + NumberText(mins[i]);
    } else if (has_max) {
      allowed += "at most " + NumberText(maxs[i]);
    }
  }
  throw EntryRefused(variable + ": " + shown + " is out of range (must be " + allowed + ")");
}

Variant Entry(const Ref<hart::ITypeSpec>& type_spec, const std::string& variable, const std::string& shown,
              const std::optional<Variant>& number, Language language) {
  std::string offered;
  // With a number, entries match by value; without one, they match by trimmed description in the
  // chosen language, compared without case, so " Mode A " matches "mode a".
  for (const auto& entry : type_spec->EnumValues()) {
    std::string description = Trimmed(PickLanguage(entry->Description(), language));
    if (number ? number->ToDouble() == entry->Value() : Lower(description) == Lower(shown))
      return Variant::I4(entry->Value());
    if (!offered.empty()) offered += ", ";
    // The list of offered entries grows as the loop goes, so it names every entry only in the
    // message thrown when none matched.
    offered += std::to_string(entry->Value()) + " " + description;
  }
  throw EntryRefused(variable + ": '" + shown + "' is not one of its entries (" + offered + ")");
}


// A number as the variable's type carries it, checked against the type and its size before any
// conversion: whole and within the integer's bytes, within a 4-byte float's range.
Variant TypedNumber(const comm::WireType& type, const std::string& variable, const std::string& shown,
                    const std::optional<Variant>& number) {
  // Returns the exception instead of throwing it, so each call site writes throw refuse(...).
  auto refuse = [&](const std::string& why) { return EntryRefused(variable + ": " + why); };
  // A float is only checked against the largest float magnitude; it is kept as an 8-byte R8 and
  // not rounded to 4 bytes here.
  if (type.code == TypeCode::Float) {
    if (!number) throw refuse("'" + Excerpt(shown) + "' is not a number");
    double d = number->ToDouble();
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(d) > kLargest) {
      throw refuse(Excerpt(shown) + " is out of range for its 4-byte floating-point type (-3.4028235e+38 to " +
                   "3.4028235e+38)");
    }
    return Variant::R8(d);
  }
  // A whole number is one equal to its floor: 3.0 passes and 3.5 is refused, and a missing number
  // gets the same message.
  if (!number || number->ToDouble() != std::floor(number->ToDouble()))
    throw refuse("'" + Excerpt(shown) + "' is not a whole number");
  double d = number->ToDouble();
  auto range = comm::RangeOf(type);
  // Index and bit-enumerated types are named "unsigned" in the message, since only Signed gets the
  // other word. For example, if RangeOf gives 0 to 255 for a 1-byte unsigned type, then 256 is
  // refused as "out of range for its 1-byte unsigned type (0 to 255)".
  if (d < static_cast<double>(range.low) || d > static_cast<double>(range.high)) {
    throw refuse(Excerpt(shown) + " is out of range for its " + std::to_string(comm::WireSize(type)) + "-byte " +
                 (type.code == TypeCode::Signed ? "signed" : "unsigned") + " type (" + std::to_string(range.low) +
                 " to " + std::to_string(range.high) + ")");
  }
  // The upper half of a 4-byte unsigned stays exact as a float.
  return d >= INT32_MIN && d <= INT32_MAX ? Variant::I4(static_cast<std::int32_t>(d)) : Variant::R8(d);
}

// The type as the driver gives it (it follows no value): the variable is built when it was not yet.
comm::WireType TypeOf(Host& host, const std::string& variable) {
  auto reference = hart::New<hart::IItemReference>();
  reference->Assign(variable, hart::kVariableKind);
  try {
    return comm::WireTypeOf(host.ResolveVariable(reference)->TypeSpec(), variable);
  } catch (const comm::CodecError& e) {
    throw EntryRefused(e.what());
  }
}

}  // namespace

Variant CheckEntry(Host& host, const std::string& variable, const Variant& given, Language language) {
  // Checked before Rebuild, because Rebuild returns quietly for an unknown name and Variable would
  // throw HostFailure instead.
  if (!host.Find(variable, hart::kVariableKind)) throw EntryRefused("unknown variable '" + variable + "'");
  host.Rebuild(Kind::Variable, variable);  // limits and entries as they are now
  auto type_spec = host.Variable(variable)->TypeSpec();
  auto refuse = [&](const std::string& why) { return EntryRefused(variable + ": " + why); };
  comm::WireType type;
  try {
    type = comm::WireTypeOf(type_spec, variable);
  } catch (const comm::CodecError& e) {
    throw EntryRefused(e.what());
  }
  // Deref first, so a referenced value is judged by what it holds.
  const Variant& v = given.Deref();
  std::string shown = Shown(v);
  auto number = AsNumber(v);
  Variant value;
  try {
    switch (type.code) {
      case TypeCode::Float: value = TypedNumber(type, variable, shown, number); break;
      case TypeCode::Enumerated:
        // A numeric entry must first fit the enumeration's wire size; the TypedNumber result is
        // thrown away, and Entry picks the value.
        if (number) TypedNumber(type, variable, shown, number);
        value = Entry(type_spec, variable, shown, number, language);
        break;
      case TypeCode::PackedAscii:
        // Text is normalized to the packed ASCII field size carried in type.size.
        value = Variant::Str(comm::NormalizeAscii(shown, static_cast<std::size_t>(type.size)));
        break;
      // The date is parsed and printed back, so the stored text is always in DateText's form
      // whatever form was typed.
      case TypeCode::Date: value = Variant::Str(comm::DateText(comm::ParseDate(shown))); break;
      case TypeCode::Signed:
      case TypeCode::Unsigned:
      case TypeCode::Index:
      case TypeCode::BitEnumerated: {
        value = TypedNumber(type, variable, shown, number);
        double d = value.ToDouble();
        if (type.code == TypeCode::BitEnumerated) {
          std::int64_t known = 0;
          // The known bits are the OR of every bit entry's mask. For example, masks 0x01 and 0x04
          // give 0x05, so the value 3 sets bit 0x02 and is refused.
          for (const auto& bit : type_spec->BitEnumValues()) known |= bit->Mask();
          if (static_cast<std::int64_t>(d) & ~known) throw refuse(shown + " sets bits the variable does not define");
        }
        break;
      }
    }
    comm::Bytes ignored;
    comm::EncodeValue(type, value, ignored);  // anything else the wire cannot carry
  } catch (const comm::CodecError& e) {
    // Codec errors from any branch, including the trial encode, are reported with the variable
    // name in front.
    throw refuse(e.what());
  }
  // Limits come after the type checks, so a value that does not fit the type gets the size message
  // and not a range message; text and date values skip the limits.
  if (value.IsNumeric()) CheckLimits(type_spec, variable, value.ToDouble(), shown);
  return value;
}

Variant ParseEntry(Host& host, const std::string& variable, const std::string& text, Language language) {
  // Only surrounding whitespace is trimmed; CheckEntry then reads the text as a number or matches
  // it as an entry.
  return CheckEntry(host, variable, Variant::Str(Trimmed(text)), language);
}

Variant CheckWrite(Host& host, const std::string& variable, const Variant& value, Language language) {
  // The same unknown-name check as in CheckEntry, repeated because Rebuild and Variable run here
  // before CheckEntry does.
  if (!host.Find(variable, hart::kVariableKind)) throw EntryRefused("unknown variable '" + variable + "'");
  host.Rebuild(Kind::Variable, variable);  // handling as it is now
  // Read-only first: a value that cannot be written at all needs no other reason.
  if (host.Variable(variable)->Handling(hart::kWriteHandling) == false)
    throw EntryRefused(variable + ": the variable is read-only");
  return CheckEntry(host, variable, value, language);
}

Variant CheckValue(Host& host, const std::string& variable, const Variant& given) {
  if (!host.Find(variable, hart::kVariableKind)) throw EntryRefused("unknown variable '" + Excerpt(variable) + "'");
  const Variant& v = given.Deref();
  // An empty value passes unchecked and unchanged; ParseSetting relies on this for a setting with
  // no text.
  if (v.IsEmpty()) return v;
  // Gets the type without CheckEntry's Rebuild, so limits and entries are not used here except on
  // the enumerated-text path.
  comm::WireType type = TypeOf(host, variable);
  std::string shown = Shown(v);
  switch (type.code) {
    case TypeCode::PackedAscii:
    case TypeCode::Date: {
      Variant text = Variant::Str(shown);
      comm::Bytes ignored;
      try {
        // Packed ASCII is checked in its normalized form, but the caller gets back the text as
        // given, not the normalized string.
        comm::EncodeValue(type, type.code == TypeCode::PackedAscii
                                    ? Variant::Str(comm::NormalizeAscii(shown, static_cast<std::size_t>(type.size)))
                                    : text,
                          ignored);
      } catch (const comm::CodecError& e) {
        throw EntryRefused(variable + ": " + Excerpt(e.what(), 200));
      }
      return text;
    }
    case TypeCode::Enumerated:
      // A non-numeric enumerated value is matched as an English entry description and comes back
      // as the entry's number. A numeric one falls through to TypedNumber and is not checked
      // against the entries.
      if (!AsNumber(v)) return CheckEntry(host, variable, v, Language::English);  // an entry's text
      break;
    case TypeCode::Float:
    case TypeCode::Signed:
    case TypeCode::Unsigned:
    case TypeCode::BitEnumerated:
    case TypeCode::Index: break;
  }
  // Numbers and enumerated numbers get only the wire-size checks: no limits, bit masks or entry
  // lookup.
  return TypedNumber(type, variable, shown, AsNumber(v));
}

Setting ParseSetting(Host& host, std::string_view text) {
  Setting s = ParseSetting(text);
  // The name is checked here as well, so an unknown variable is refused without the setting
  // prefix.
  if (!host.Find(s.name, hart::kVariableKind)) throw EntryRefused("unknown variable '" + Excerpt(s.name) + "'");
  try {
    // An empty text becomes an empty Variant, which CheckValue returns as it is.
    s.value = CheckValue(host, s.name, s.text.empty() ? Variant() : Variant::Str(s.text));
  } catch (const EntryRefused& e) {
    // The reason is wrapped with the whole setting text, so the message shows which setting
    // failed.
    throw EntryRefused("setting '" + Excerpt(text) + "': " + e.what());
  }
  return s;
}

}  // namespace hostkit

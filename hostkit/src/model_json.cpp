/*
 * Turns a host's device model into JSON text: its identity, the passed-in values, a catalog of
 * registered names, each item built on the host, and the error log. JsonWriter keeps one growable
 * byte buffer and a stack of open objects and arrays. Each Write* function reads one host object
 * through its getters and calls Key, the value methods and Begin/End in the order the output
 * needs. The public *Json functions run one such function on a fresh writer and parse the text
 * back into a Json value. WriteModel streams the text to a stream in chunks, and DumpModel keeps
 * all of it and parses it.
 */
#include "hostkit/model_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace hostkit {

using hart::Ref;

namespace {

// Writes JSON text exactly as Json::dump(2) writes the same value (two-blank indentation, keys in
// the order written, numbers and escapes as nlohmann writes them), straight into a buffer: the
// model's items are written from the host objects without building a Json tree first. Each value
// asks for room for all its bytes once and copies them in place, so a key with its separator and
// indentation is one check for room and a few stores.
class JsonWriter {
 public:
  // `capacity`: the bytes to make room for at the start.
  explicit JsonWriter(std::size_t capacity = 4096) {
    // Sixteen levels of nesting fit before the level stack reallocates.
    levels_.reserve(16);
    // With capacity_ and used_ still zero, Grow allocates capacity + 4096 bytes, so the default
    // constructor starts with 8192.
    Grow(capacity);
  }

  // What is written so far (since the last Clear).
  std::string_view Text() const { return {buffer_.get(), used_}; }
  // Size and Clear are what lets WriteModel pass text on in pieces. Clear drops the bytes but
  // keeps the buffer, the level stack and keyed_, so writing resumes in the middle of an open
  // object.
  std::size_t Size() const { return used_; }
  void Clear() { used_ = 0; }

  // A member's key: one of the writer's own names, which need no escapes.
  JsonWriter& Key(std::string_view key) {
    // The four extra bytes are the opening quote and the closing `": `. For example, "name" needs
    // 8 bytes: `"name": `.
    char* p = Separate(key.size() + 4);
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    std::memcpy(p, "\": ", 3);
    used_ = static_cast<std::size_t>(p + 3 - buffer_.get());
    // The next value reads keyed_ in Separate and goes right after the colon, with no comma or
    // line break.
    keyed_ = true;
    return *this;
  }
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // Null, Bool and the Begin/End calls go through Separate like every other value, so a comma and
  // indentation are added when the value sits in an array.
  void Null() { Put("null"); }
  void Bool(bool b) { b ? Put("true") : Put("false"); }
  template <class Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
  void Number(Enum e) {
    // Enums are written as their underlying integer, so a kind or flag enum shows up as a plain
    // number.
    Number(static_cast<std::underlying_type_t<Enum>>(e));
  }
  template <class Int, std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool>, int> = 0>
  void Number(Int n) {
    // Twenty-four bytes hold any 64-bit integer in decimal with its sign, which is at most 20
    // characters.
    constexpr std::size_t kDigits = 24;
    char* p = Separate(kDigits);
    Done(std::to_chars(p, p + kDigits, n).ptr);
  }
  void Number(double x) {
    // NaN and infinities have no JSON form, and nlohmann's dump writes them as null, so this does
    // the same.
    if (!std::isfinite(x)) return Null();
    constexpr std::size_t kDigits = 64;  // nlohmann's own buffer for a number
    char* p = Separate(kDigits);
    Done(nlohmann::detail::to_chars(p, p + kDigits, x));
  }
  void String(std::string_view text) {
    // The two extra bytes are the quotes. Escapes that need more room are appended through Append,
    // which grows the buffer on its own.
    char* p = Separate(text.size() + 2);
    Quoted(p, text);
  }
  template <class T>
  void Optional(const std::optional<T>& value) {
    // An empty optional becomes null. Otherwise the value is a string or a number, and anything
    // else must have a Number overload.
    if (!value) return Null();
    if constexpr (std::is_same_v<T, std::string>) {
      String(*value);
    } else {
      Number(*value);
    }
  }
  void Codes(const std::vector<std::int32_t>& codes) {
    BeginArray();
    for (auto code : codes) Number(code);
    EndArray();
  }
  // Any value, as Json::dump(2) writes it at this place.
  void Value(const Json& value) {
    std::string text;
    // The serializer writes into the local string, which is then copied in through Put.
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char, std::string>(text), ' ');
    // Passing Indent() as the starting indentation lines the nested lines of the value up with the
    // writer's current level. Put then adds the separator before the first byte, as it would for
    // any value.
    serializer.dump(value, true, false, 2, Indent());
    Put(text);
  }

 private:
  // Bytes written as they are: printable ASCII but the quote and the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    // The bytes 0x20 to 0x7F are plain except the quote and the backslash. Control bytes need an
    // escape, and bytes from 0x80 up start a UTF-8 check.
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
  }();
  // Whether none of the eight bytes at `s` needs an escape or a UTF-8 check (each test finds
  // whether any byte matches, in all eight at once).
  static bool EightPlain(const char* s) {
    // Each test sets the high bit of a byte lane when that byte matches. x itself carries the high
    // bit of any byte at or above 0x80.
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    std::uint64_t x;
    std::memcpy(&x, s, sizeof x);
    auto any_zero = [](std::uint64_t v) { return (v - kOnes) & ~v; };
    // This subtracts 0x20 from every lane, and the high bit survives the mask only where the byte
    // was below a blank. For 0x0A, 0x0A-0x20 wraps to 0xEA, and 0xEA & ~0x0A = 0xE0 has its high
    // bit set. For 'A' (0x41) the result is 0x21 & 0xBE = 0x20, with the high bit clear.
    const std::uint64_t below_blank = (x - kOnes * 0x20) & ~x;
    return ((x | below_blank | any_zero(x ^ (kOnes * '"')) | any_zero(x ^ (kOnes * '\\'))) & kHigh) == 0;
  }
  // Blanks enough to indent most lines with one copy.
  static constexpr std::size_t kBlankRun = 32;
  // Room for `n` more bytes, and a blank run to spare (indentation is copied a run at a time).
  char* Room(std::size_t n) {
    // The spare kBlankRun bytes are there because Indented copies whole 32-blank runs and can
    // write up to 31 bytes past the indentation it keeps.
    if (capacity_ - used_ < n + kBlankRun) Grow(n + kBlankRun);
    return buffer_.get() + used_;
  }
  [[gnu::noinline]] void Grow(std::size_t n) {
    // Growth at least doubles, so repeated appends cost amortized constant time. The extra 4096
    // bytes cover a first allocation and a single large request.
    const std::size_t capacity = std::max(2 * capacity_, used_ + n + 4096);
    // The buffer is left uninitialized. Only the first used_ bytes are ever read, and they are
    // copied over next.
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }
  void Done(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Before a value of at most `n` bytes: in an array or object, the separator and the
  // indentation; after a key, nothing. Returns where the value goes, with room for it.
  char* Separate(std::size_t n) {
    // A value after a key belongs to that key, so the level's first-element flag is left alone;
    // the key already cleared it.
    if (keyed_) {
      keyed_ = false;
      return Room(n);
    }
    // A value at the top level gets no separator.
    if (levels_.empty()) return Room(n);
    // The front of levels_ is true until the first element of the open container is written. That
    // is what decides whether a comma comes before this element.
    const bool first = levels_.back();
    levels_.back() = false;
    // The two extra bytes are the comma and the line break, and Indent() blanks follow them.
    char* p = Room(n + 2 + Indent());
    if (!first) *p++ = ',';
    p = Indented(p);
    used_ = static_cast<std::size_t>(p - buffer_.get());
    return p;
  }
  // A line break and the indentation of the current level at `p`, which has room for them.
  char* Indented(char* p) const {
    *p++ = '\n';
    // Indentation is two blanks per open level. With 3 levels, indent is 6 and one 32-blank copy
    // covers it; 40 blanks would take two copies.
    const unsigned indent = Indent();
    static constexpr char kBlanks[kBlankRun + 1] = "                                ";
    for (unsigned i = 0; i < indent; i += kBlankRun) std::memcpy(p + i, kBlanks, kBlankRun);
    return p + indent;
  }
  // `text` in quotes at `p`, escaped as nlohmann escapes it; `p` has room for it unescaped.
  void Quoted(char* p, std::string_view text) {
    *p++ = '"';
    // The fast scan takes eight plain bytes at a time, and the byte loop finishes the tail or
    // stops at the first byte that is not plain.
    std::size_t i = 0;
    while (i + 8 <= text.size() && EightPlain(text.data() + i)) i += 8;
    while (i < text.size() && kPlain[static_cast<unsigned char>(text[i])]) ++i;
    std::memcpy(p, text.data(), i);
    p += i;
    // Once a byte needs work, what was copied is committed first, because Escaped appends from
    // used_ onward.
    if (i < text.size()) {
      Done(p);
      return Escaped(text, i);
    }
    *p = '"';
    Done(p + 1);
  }
  // The rest of a quoted text from its first byte at `i` that is not plain, and the closing quote.
  void Escaped(std::string_view text, std::size_t i) {
    // start marks the byte after the plain prefix and its opening quote.
    const std::size_t start = used_;
    // Plain runs are not copied one byte at a time. plain marks the start of the pending run,
    // which is flushed in one Append before each escape and at the end.
    std::size_t plain = i;
    for (; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (kPlain[c]) continue;
      if (c >= 0x80) {
        std::size_t length = Utf8Length(text.substr(i));
        if (length == 0) {  // nlohmann fails on it, naming the bad byte: fail the same way
          // The partial text is dropped before the serializer throws for the same input. A caller
          // that catches the error finds the buffer ending before this string.
          used_ = start;
          std::string ignored;
          nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char, std::string>(ignored),
                                                        ' ');
          serializer.dump(Json(std::string(text)), false, false, 0);
          return;
        }
        // A valid multibyte sequence is copied unescaped as part of the plain run. The loop's ++i
        // moves past its last byte.
        i += length - 1;
        continue;
      }
      // This flushes the pending plain run before writing the escape for byte c.
      Append(text.substr(plain, i - plain));
      plain = i + 1;
      switch (c) {
        case '"': Append("\\\""); break;
        case '\\': Append("\\\\"); break;
        case '\b': Append("\\b"); break;
        case '\f': Append("\\f"); break;
        case '\n': Append("\\n"); break;
        case '\r': Append("\\r"); break;
        case '\t': Append("\\t"); break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          Append({escaped, sizeof escaped});
        }
      }
    }
    Append(text.substr(plain));
    Append("\"");
  }
  void Append(std::string_view bytes) {
    char* p = Room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    Done(p + bytes.size());
  }
  // The length of the well-formed UTF-8 sequence `text` starts with, 0 when it is none
  // (overlong forms, surrogates and code points past U+10FFFF are not well-formed).
  static std::size_t Utf8Length(std::string_view text) {
    // Reads past the end return 0, which no range accepts, so a sequence cut off at the end of the
    // text is not well-formed.
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    auto within = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    const unsigned lead = byte(0);
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    // C0 and C1 would be overlong two-byte forms, so two-byte leads start at C2.
    if (within(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (within(lead, 0xE0, 0xEF)) {
      length = 3;
      // E0 needs a second byte of at least A0 to avoid overlong forms. ED needs one of at most 9F
      // to avoid surrogates. For example, ED A0 80 fails here.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (within(lead, 0xF0, 0xF4)) {
      length = 4;
      // F0 needs at least 90 to avoid overlong forms, and F4 at most 8F to stay within U+10FFFF.
      // Leads above F4 fall to the else branch.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return 0;
    }
    if (!within(byte(1), low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i)
      if (!within(byte(i), 0x80, 0xBF)) return 0;
    return length;
  }
  unsigned Indent() const { return 2 * static_cast<unsigned>(levels_.size()); }
  void Put(std::string_view word) {
    char* p = Separate(word.size());
    std::memcpy(p, word.data(), word.size());
    Done(p + word.size());
  }
  void Open(char bracket) {
    char* p = Separate(1);
    *p = bracket;
    Done(p + 1);
    levels_.push_back(true);
  }
  void Close(char bracket) {
    // A level still marked as having nothing written closes right after its bracket, giving {} or
    // [] as nlohmann writes empty containers.
    const bool empty = levels_.back();
    levels_.pop_back();
    // The room reserved covers the line break, the parent's indentation and the bracket.
    char* p = Room(2 + Indent());
    // A container with elements closes on its own line, indented to the parent's level, since the
    // level was popped just above.
    if (!empty) p = Indented(p);
    *p = bracket;
    Done(p + 1);
  }

  // The buffer is owned by the writer and replaced whole on growth, so pointers from Room go stale
  // after any later write.
  std::unique_ptr<char[]> buffer_;  // written up to used_, the rest room to write into
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  // keyed_ is set by Key and cleared by the next value's Separate, so every Key must be followed
  // by exactly one value.
  bool keyed_ = false;
  // Each entry is a flag, kept as char rather than bool.
  std::vector<char> levels_;  // per open object or array: nothing written in it yet
};

void WriteVariant(JsonWriter& w, const hart::Variant& value) {
  // The switch works on the dereferenced variant.
  const auto& v = value.Deref();
  switch (v.type()) {
    case hart::Variant::Type::Empty: return w.Null();
    case hart::Variant::Type::Boolean: return w.Bool(v.AsBool());
    case hart::Variant::Type::Int16: return w.Number(v.AsInt16());
    case hart::Variant::Type::Int32: return w.Number(v.AsInt32());
    case hart::Variant::Type::Float32: return w.Number(static_cast<double>(v.AsFloat32()));
    case hart::Variant::Type::Float64: return w.Number(v.AsFloat64());
    case hart::Variant::Type::String: return w.String(v.AsString());
    // Objects, arrays and by-reference variants have no JSON scalar here. They break out to be
    // written as their display string.
    case hart::Variant::Type::Object:
    case hart::Variant::Type::Array:
    case hart::Variant::Type::ByRef: break;
  }
  w.String(v.ToDisplayString());
}

void WriteReference(JsonWriter& w, const Ref<hart::IItemReference>& reference) {
  // An absent reference is written as null rather than an empty object.
  if (!reference) return w.Null();
  w.BeginObject();
  w.Key("name").String(reference->Name());
  w.Key("kind").Number(reference->Kind());
  w.EndObject();
}

template <class List>
void WriteReferenceList(JsonWriter& w, const Ref<List>& list) {
  if (!list) return w.Null();
  w.BeginArray();
  // Each list element is written through WriteReference, so a null element becomes null in the
  // array.
  for (std::int32_t i = 0, n = list->Count(); i < n; ++i) WriteReference(w, list->Item(i));
  w.EndArray();
}

void WriteType(JsonWriter& w, const Ref<hart::ITypeSpec>& type_spec) {
  w.BeginObject();
  // Every key is written even when its value is absent, so the object always has the same members
  // in the same order.
  w.Key("code").Optional(type_spec->TypeCode());
  w.Key("size").Optional(type_spec->Size());
  auto scaling = type_spec->ScalingFactor();
  w.Key("scaling_factor");
  if (scaling) {
    WriteVariant(w, *scaling);
  } else {
    w.Null();
  }
  w.Key("display_format").Optional(type_spec->DisplayFormat());
  w.Key("edit_format").Optional(type_spec->EditFormat());
  w.Key("arithmetic_flags").Optional(type_spec->ArithmeticFlags());
  w.Key("min").BeginArray();
  for (const auto& v : type_spec->MinValues()) WriteVariant(w, v);
  w.EndArray();
  w.Key("max").BeginArray();
  for (const auto& v : type_spec->MaxValues()) WriteVariant(w, v);
  w.EndArray();
  w.Key("enum_limit").Optional(type_spec->EnumLimit());
  w.Key("bit_enum_limit").Optional(type_spec->BitEnumLimit());
  w.Key("entries").BeginArray();
  for (const auto& e : type_spec->EnumValues()) {
    w.BeginObject();
    w.Key("value").Number(e->Value());
    w.Key("description").String(e->Description());
    w.Key("help").Optional(e->Help());
    w.EndObject();
  }
  w.EndArray();
  w.Key("bit_entries").BeginArray();
  for (const auto& b : type_spec->BitEnumValues()) {
    w.BeginObject();
    w.Key("mask").Number(b->Mask());
    w.Key("description").String(b->Description());
    w.Key("help").Optional(b->Help());
    w.Key("action_method");
    WriteReference(w, b->ActionMethod());
    auto flags = b->ClassFlags();
    w.Key("class_flags");
    if (flags) {
      w.Codes(flags->CodesOn());
    } else {
      w.Null();
    }
    auto status = b->StatusClasses();
    w.Key("status_classes");
    if (!status) {
      w.Null();
    } else {
      w.BeginObject();
      w.Key("status").Codes(status->StatusOn());
      w.Key("output_classes").BeginArray();
      auto list = status->OutputClasses();
      // A null output-class list is written as an empty array, not null.
      for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
        auto oc = list->Item(i);
        w.BeginObject();
        w.Key("kind").Number(oc->Kind());
        w.Key("flags").BeginArray();
        // The flags array always has two booleans: fixed output, then bad output.
        w.Bool(oc->Flag(hart::kFixedOutput));
        w.Bool(oc->Flag(hart::kBadOutput));
        w.EndArray();
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndArray();
  auto array = type_spec->IndexedArray();
  w.Key("indexed_array");
  // Only the array's reference name is written, and it needs both the array and its reference to
  // be present.
  if (array && array->Reference()) {
    w.String(array->Reference()->Name());
  } else {
    w.Null();
  }
  auto values = type_spec->IndexValues();
  w.Key("index_values");
  if (values) {
    w.BeginArray();
    for (std::int32_t i = 0, n = values->Count(); i < n; ++i) WriteVariant(w, values->Item(i));
    w.EndArray();
  } else {
    w.Null();
  }
  w.EndObject();
}

void WriteDataItems(JsonWriter& w, const Ref<hart::IDataItemList>& list) {
  w.BeginArray();
  // A null list is written as an empty array, so callers always see an array here.
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    w.BeginObject();
    // Constant items carry only kind and value. Other items carry the reference, the mask and the
    // two booleans.
    if (item->Kind() == hart::kConstantDataItem) {
      w.Key("kind").Number(hart::kConstantDataItem);
      w.Key("constant").Number(item->ConstantValue());
    } else {
      w.Key("kind").Number(item->Kind());
      w.Key("reference");
      WriteReference(w, item->Reference());
      w.Key("mask").Number(item->Mask());
      w.Key("info").Bool(item->IsInfo());
      w.Key("index").Bool(item->IsIndex());
    }
    w.EndObject();
  }
  w.EndArray();
}

void WriteVariable(JsonWriter& w, const std::string& name, const Ref<hart::IVariable>& variable, bool validity) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("label").Optional(variable->Label());
  w.Key("help").Optional(variable->Help());
  w.Key("validity").Bool(validity);
  w.Key("classes").Codes(variable->ClassFlags()->CodesOn());
  auto read = variable->Handling(hart::kReadHandling), write = variable->Handling(hart::kWriteHandling);
  w.Key("handling");
  // handling is null only when neither read nor write is known at all.
  if (!read && !write) {
    w.Null();
  } else {
    w.BeginArray();
    // Write comes before read. A handling reported as false is left out, so read = true with write
    // = false gives [kReadHandling], and both false gives [].
    if (write.value_or(false)) w.Number(hart::kWriteHandling);
    if (read.value_or(false)) w.Number(hart::kReadHandling);
    w.EndArray();
  }
  w.Key("constant_unit").Optional(variable->ConstantUnit());
  w.Key("type");
  WriteType(w, variable->TypeSpec());
  w.Key("primary_actions");
  WriteReferenceList(w, variable->PrimaryActions());
  w.Key("secondary_actions");
  WriteReferenceList(w, variable->SecondaryActions());
  w.EndObject();
}

void WriteCommand(JsonWriter& w, const std::string& name, const Ref<hart::ICommand>& command) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("number").Optional(command->Number());
  w.Key("operation").Optional(command->Operation());
  w.Key("transactions").BeginArray();
  auto list = command->Transactions();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto t = list->Item(i);
    w.BeginObject();
    w.Key("number").Number(t->Number());
    w.Key("request");
    WriteDataItems(w, t->Request());
    w.Key("reply");
    WriteDataItems(w, t->Reply());
    w.EndObject();
  }
  w.EndArray();
  w.Key("response_codes").BeginArray();
  auto rcs = command->ResponseCodes();
  for (std::int32_t i = 0, n = rcs ? rcs->Count() : 0; i < n; ++i) {
    auto rc = rcs->Item(i);
    w.BeginObject();
    w.Key("code").Number(rc->Code());
    w.Key("type").Number(rc->Type());
    w.Key("description").String(rc->Description());
    w.Key("help").String(rc->Help());
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void WriteMenu(JsonWriter& w, const std::string& name, const Ref<hart::IMenu>& menu) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("label").Optional(menu->Label());
  w.Key("items").BeginArray();
  auto list = menu->Items();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    w.BeginObject();
    w.Key("reference");
    // Only the first reference of a menu item is written. An item with none gets null.
    if (item->Count() > 0) {
      WriteReference(w, item->Item(0));
    } else {
      w.Null();
    }
    w.Key("qualifiers").Codes(item->QualifiersOn());
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void WriteMethod(JsonWriter& w, const std::string& name, const Ref<hart::IMethod>& method, bool validity) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("label").Optional(method->Label());
  w.Key("help").Optional(method->Help());
  auto flags = method->ClassFlags();
  bool any = false;
  // classes is null unless at least one of the kMethodClassCount classes has a value, even a false
  // one.
  for (std::int32_t c = 0; c < hart::kMethodClassCount; ++c) any = any || flags->Class(c).has_value();
  w.Key("classes");
  if (any) {
    w.Codes(flags->CodesOn());
  } else {
    w.Null();
  }
  w.Key("validity").Bool(validity);
  w.EndObject();
}

void WriteRelation(JsonWriter& w, const std::string& name, const hart::Object& relation) {
  w.BeginObject();
  w.Key("name").String(name);
  // A relation that is not a unit relation is taken to be a refresh relation, through As.
  if (auto unit = hart::TryAs<hart::IUnitRelation>(relation)) {
    w.Key("kind").Number(hart::kUnitRelationKind);
    w.Key("unit_variable");
    WriteReference(w, unit->UnitVariable());
    w.Key("members");
    WriteReferenceList(w, unit->Members());
  } else {
    auto refresh = hart::As<hart::IRefreshRelation>(relation);
    w.Key("kind").Number(hart::kRefreshRelationKind);
    w.Key("left");
    WriteReferenceList(w, refresh->Left());
    w.Key("right");
    WriteReferenceList(w, refresh->Right());
  }
  w.EndObject();
}

void WriteArray(JsonWriter& w, const std::string& name, const Ref<hart::IReferenceArray>& array) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("elements").BeginArray();
  auto list = array->Elements();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto e = list->Item(i);
    w.BeginObject();
    w.Key("index").Number(e->Index());
    w.Key("reference");
    WriteReference(w, e->Reference());
    w.Key("description").Optional(e->Description());
    w.Key("help").Optional(e->Help());
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void WriteCollection(JsonWriter& w, const std::string& name, const Ref<hart::ICollectionItem>& collection) {
  w.BeginObject();
  w.Key("name").String(name);
  w.Key("label").Optional(collection->Label());
  w.Key("members").BeginArray();
  auto list = collection->Members();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto m = list->Item(i);
    w.BeginObject();
    w.Key("name").String(m->Name());
    w.Key("reference");
    WriteReference(w, m->Reference());
    w.Key("description").Optional(m->Description());
    w.Key("help").Optional(m->Help());
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

// Builds one item on a fresh host object (with its validity where the kind has one) and writes it.
void WriteBuiltItem(JsonWriter& w, Host& host, Kind kind, const std::string& name) {
  // Each item is built on the host by its kind and name before it is written.
  hart::Object obj = host.Build(kind, name);
  auto kernel = host.AsKernel();
  auto model = host.AsComponentModel();
  switch (kind) {
    case Kind::Variable: {
      // Only variables and methods have a validity, computed from the kernel, the component model
      // and the freshly built object.
      bool valid = host.DataModel()->ComputeVarValidity(kernel, model, name, obj);
      return WriteVariable(w, name, hart::As<hart::IVariable>(obj), valid);
    }
    case Kind::Command: return WriteCommand(w, name, hart::As<hart::ICommand>(obj));
    case Kind::Menu: return WriteMenu(w, name, hart::As<hart::IMenu>(obj));
    case Kind::Method: {
      bool valid = host.DataModel()->ComputeMethodValidity(kernel, model, name, obj);
      return WriteMethod(w, name, hart::As<hart::IMethod>(obj), valid);
    }
    case Kind::Relation: return WriteRelation(w, name, obj);
    case Kind::Array: return WriteArray(w, name, hart::As<hart::IReferenceArray>(obj));
    case Kind::Collection: return WriteCollection(w, name, hart::As<hart::ICollectionItem>(obj));
    // Edit-display items have no writer and come out as null.
    case Kind::EditDisplay: break;
  }
  w.Null();
}

void WriteIdentity(JsonWriter& w, Host& host) {
  auto info = host.KernelInformation();
  w.BeginObject();
  w.Key("DeviceName").String(info->DeviceName());
  w.Key("DeviceDescription").String(info->DeviceDescription());
  w.Key("ManufacturerName").String(info->ManufacturerName());
  w.Key("GetLocalVersion").String(info->GetLocalVersion());
  w.Key("ServerName").String(info->ServerName());
  w.Key("ServerPath").String(info->ServerPath());
  w.Key("ExternalHelpFile").String(info->ExternalHelpFile());
  w.Key("StdMenuEntry").BeginObject();
  // The standard menu entries are keyed by their ids from -1 to 13 as decimal strings, which is 15
  // keys. Digits and '-' need no escape, which Key requires.
  for (std::int32_t menu_id = -1; menu_id <= 13; ++menu_id) w.Key(std::to_string(menu_id)).String(info->StdMenuEntry(menu_id));
  w.EndObject();
  w.EndObject();
}

void WriteNames(JsonWriter& w, const std::vector<std::string>& names) {
  w.BeginArray();
  for (const auto& name : names) w.String(name);
  w.EndArray();
}

// The registered names of every kind, taken from the host once for the catalog and the items.
class KindNames {
 public:
  // Names are fetched once, so the catalog and the item sections list the same names in the same
  // order.
  explicit KindNames(const Host& host) : names_(host.NamesByKind()) {}
  // names_ is indexed by the numeric value of Kind, so every Kind value must be below kKindCount.
  const std::vector<std::string>& operator[](Kind kind) const { return names_[static_cast<std::size_t>(kind)]; }

 private:
  std::array<std::vector<std::string>, kKindCount> names_;
};

void WriteCatalog(JsonWriter& w, Host& host, const KindNames& names) {
  w.BeginObject();
  w.Key("variable");
  WriteNames(w, names[Kind::Variable]);
  w.Key("command");
  WriteNames(w, names[Kind::Command]);
  w.Key("menu");
  WriteNames(w, names[Kind::Menu]);
  w.Key("edit_display");
  WriteNames(w, names[Kind::EditDisplay]);
  w.Key("method");
  WriteNames(w, names[Kind::Method]);
  w.Key("relation").BeginArray();
  for (const auto& name : names[Kind::Relation]) {
    w.BeginObject();
    w.Key("name").String(name);
    // A relation's kind in the catalog comes from looking its name up again on the host.
    w.Key("kind").Number(host.FindOfKind(Kind::Relation, name)->Reference()->Kind());
    w.EndObject();
  }
  w.EndArray();
  w.Key("array");
  WriteNames(w, names[Kind::Array]);
  w.Key("collection");
  WriteNames(w, names[Kind::Collection]);
  w.EndObject();
}

// The order of the item sections in the document follows this table. Edit displays have no
// section, so none of them is ever built.
constexpr std::pair<const char*, Kind> kItemSections[] = {
    {"variables", Kind::Variable}, {"commands", Kind::Command},   {"menus", Kind::Menu},
    {"methods", Kind::Method},     {"relations", Kind::Relation}, {"arrays", Kind::Array},
    {"collections", Kind::Collection}};

// The whole document in its documented key order; `flush(last)` is called after each item, so that
// a caller can pass the text on in pieces instead of holding all of it.
template <class Flush>
void WriteDocument(JsonWriter& w, Host& host, const Json& values, Flush flush) {
  // The names are taken before writing starts, and the same list drives both the catalog and the
  // item loops.
  const KindNames names(host);
  w.BeginObject();
  w.Key("identity");
  WriteIdentity(w, host);
  w.Key("values").Value(values);
  w.Key("catalog");
  WriteCatalog(w, host, names);
  w.Key("command_list");
  WriteReferenceList(w, host.CommandList());
  w.Key("relation_list");
  WriteReferenceList(w, host.RelationList());
  // The first flush comes after the header members and before any item is built.
  flush(false);
  // Each item section writes every name of its kind as a built item and offers a flush after each
  // one. At most one item's text is held in the buffer beyond what the flush leaves.
  for (const auto& [key, kind] : kItemSections) {
    w.Key(key).BeginArray();
    for (const auto& name : names[kind]) {
      WriteBuiltItem(w, host, kind, name);
      flush(false);
    }
    w.EndArray();
  }
  // The error log is read last, after every item has been built, so it includes messages from
  // those builds.
  w.Key("error_log").BeginArray();
  auto log = host.ErrorLog();
  for (const auto& line : log->Lines()) w.String(line);
  w.EndArray();
  w.EndObject();
  // flush(true) marks the end of the text, whatever size the buffer has reached.
  flush(true);
}

// What a writer function writes, read back as a Json value.
template <class Write>
Json Written(Write write) {
  // Each call uses its own writer, so no nesting state carries over between public calls.
  JsonWriter w;
  write(w);
  // Parsing the text back turns the writer's output into the Json value the callers return. The
  // text must be one complete JSON value for this to succeed.
  return Json::parse(w.Text());
}

}  // namespace

Json VariantJson(const hart::Variant& value) {
  return Written([&](JsonWriter& w) { WriteVariant(w, value); });
}

Json ReferenceJson(const Ref<hart::IItemReference>& reference) {
  return Written([&](JsonWriter& w) { WriteReference(w, reference); });
}

Json VariableJson(const std::string& name, const Ref<hart::IVariable>& variable, bool validity) {
  return Written([&](JsonWriter& w) { WriteVariable(w, name, variable, validity); });
}

Json CommandJson(const std::string& name, const Ref<hart::ICommand>& command) {
  return Written([&](JsonWriter& w) { WriteCommand(w, name, command); });
}

Json MenuJson(const std::string& name, const Ref<hart::IMenu>& menu) {
  return Written([&](JsonWriter& w) { WriteMenu(w, name, menu); });
}

Json MethodJson(const std::string& name, const Ref<hart::IMethod>& method, bool validity) {
  return Written([&](JsonWriter& w) { WriteMethod(w, name, method, validity); });
}

Json RelationJson(const std::string& name, const hart::Object& relation) {
  return Written([&](JsonWriter& w) { WriteRelation(w, name, relation); });
}

Json ArrayJson(const std::string& name, const Ref<hart::IReferenceArray>& array) {
  return Written([&](JsonWriter& w) { WriteArray(w, name, array); });
}

Json CollectionJson(const std::string& name, const Ref<hart::ICollectionItem>& collection) {
  return Written([&](JsonWriter& w) { WriteCollection(w, name, collection); });
}

Json BuildItemJson(Host& host, Kind kind, const std::string& name) {
  return Written([&](JsonWriter& w) { WriteBuiltItem(w, host, kind, name); });
}

Json IdentityJson(Host& host) {
  return Written([&](JsonWriter& w) { WriteIdentity(w, host); });
}

Json DumpModel(Host& host, const Json& values) {
  JsonWriter w;
  // The flush does nothing, so the whole document stays in one buffer until it is parsed.
  WriteDocument(w, host, values, [](bool) {});
  return Json::parse(w.Text());
}

void WriteModel(Host& host, const Json& values, std::ostream& out) {
  // Text is passed on in pieces of at least 64 KiB, apart from the last one.
  constexpr std::size_t kChunk = 64 * 1024;
  // Starting at twice a chunk lets a chunk and the item that follows it fit without regrowing, as
  // long as the item is no larger than a chunk.
  JsonWriter w(2 * kChunk);  // a chunk and the largest item
  WriteDocument(w, host, values, [&](bool last) {
    // Below a chunk the text is held back. For example, once an item lifts Size to 70000 bytes,
    // all of them are written out and the buffer is cleared.
    if (!last && w.Size() < kChunk) return;
    out.write(w.Text().data(), static_cast<std::streamsize>(w.Size()));
    // Clearing keeps the open levels, so the next item continues the same document.
    w.Clear();
  });
}

}  // namespace hostkit

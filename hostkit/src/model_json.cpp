#include "hostkit/model_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <type_traits>
#include <utility>

#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Ref;

namespace {

// Writes JSON text exactly as Json::dump(2) writes the same value (two-blank indentation, keys in
// the order written, numbers and escapes as nlohmann writes them), straight into a string: the
// model's items are written from the host objects without building a Json tree first.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out)
      : out_(out), serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ') {}

  // A member's key: one of the writer's own names, which need no escapes.
  JsonWriter& Key(std::string_view key) {
    Next();
    out_.push_back('"');
    out_.append(key);
    out_.append("\": ");
    keyed_ = true;
    return *this;
  }
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  void Null() { Put("null"); }
  void Bool(bool b) { Put(b ? "true" : "false"); }
  template <class Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
  void Number(Enum e) {
    Number(static_cast<std::underlying_type_t<Enum>>(e));
  }
  template <class Int, std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool>, int> = 0>
  void Number(Int n) {
    Next();
    std::array<char, 24> digits;
    auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out_.append(digits.data(), end);
  }
  void Number(double x) {
    Next();
    if (!std::isfinite(x)) {
      out_.append("null");
      return;
    }
    std::array<char, 64> digits;
    auto* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), x);
    out_.append(digits.data(), end);
  }
  void String(std::string_view text) {
    Next();
    Quoted(text);
  }
  template <class T>
  void Optional(const std::optional<T>& value) {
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
    Next();
    serializer_.dump(value, true, false, 2, Indent());
  }

 private:
  struct Level {
    bool empty = true;
  };
  // Bytes written as they are: printable ASCII but the quote and the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
  }();
  // `text` in quotes, escaped as nlohmann escapes it.
  void Quoted(std::string_view text) {
    const std::size_t start = out_.size();
    out_.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (kPlain[c]) continue;
      if (c >= 0x80) {
        std::size_t length = Utf8Length(text.substr(i));
        if (length == 0) {  // as nlohmann fails on it, naming the bad byte
          out_.resize(start);
          serializer_.dump(Json(std::string(text)), false, false, 0);
          return;
        }
        i += length - 1;
        continue;
      }
      out_.append(text.substr(plain, i - plain));
      plain = i + 1;
      switch (c) {
        case '"': out_.append("\\\""); break;
        case '\\': out_.append("\\\\"); break;
        case '\b': out_.append("\\b"); break;
        case '\f': out_.append("\\f"); break;
        case '\n': out_.append("\\n"); break;
        case '\r': out_.append("\\r"); break;
        case '\t': out_.append("\\t"); break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out_.append(escaped, sizeof escaped);
        }
      }
    }
    out_.append(text.substr(plain));
    out_.push_back('"');
  }
  // The length of the well-formed UTF-8 sequence `text` starts with, 0 when it is none
  // (overlong forms, surrogates and code points past U+10FFFF are not well-formed).
  static std::size_t Utf8Length(std::string_view text) {
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    auto within = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    const unsigned lead = byte(0);
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (within(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (within(lead, 0xE0, 0xEF)) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (within(lead, 0xF0, 0xF4)) {
      length = 4;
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
  // Before a value: in an array, the separator and the indentation; after a key, nothing.
  void Next() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    if (levels_.empty()) return;
    bool first = std::exchange(levels_.back().empty, false);
    Break(first ? "\n" : ",\n");
  }
  // `separator`, then the indentation of the current level.
  void Break(std::string_view separator) {
    static constexpr std::string_view kBlanks = "                                                                ";
    out_.append(separator);
    for (unsigned rest = Indent(); rest > 0;) {
      unsigned some = std::min<unsigned>(rest, kBlanks.size());
      out_.append(kBlanks.substr(0, some));
      rest -= some;
    }
  }
  void Put(std::string_view word) {
    Next();
    out_.append(word);
  }
  void Open(char bracket) {
    Next();
    out_.push_back(bracket);
    levels_.push_back({});
  }
  void Close(char bracket) {
    bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty) Break("\n");
    out_.push_back(bracket);
  }

  std::string& out_;
  bool keyed_ = false;
  std::vector<Level> levels_;
  nlohmann::detail::serializer<Json> serializer_;
};

void WriteVariant(JsonWriter& w, const hart::Variant& value) {
  const auto& v = value.Deref();
  switch (v.type()) {
    case hart::Variant::Type::Empty: return w.Null();
    case hart::Variant::Type::Boolean: return w.Bool(v.AsBool());
    case hart::Variant::Type::Int16: return w.Number(v.AsInt16());
    case hart::Variant::Type::Int32: return w.Number(v.AsInt32());
    case hart::Variant::Type::Float32: return w.Number(static_cast<double>(v.AsFloat32()));
    case hart::Variant::Type::Float64: return w.Number(v.AsFloat64());
    case hart::Variant::Type::String: return w.String(v.AsString());
    default: return w.String(v.ToDisplayString());
  }
}

void WriteReference(JsonWriter& w, const Ref<hart::IItemReference>& reference) {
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
  for (std::int32_t i = 0, n = list->Count(); i < n; ++i) WriteReference(w, list->Item(i));
  w.EndArray();
}

void WriteType(JsonWriter& w, const Ref<hart::ITypeSpec>& type_spec) {
  w.BeginObject();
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
      for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
        auto oc = list->Item(i);
        w.BeginObject();
        w.Key("kind").Number(oc->Kind());
        w.Key("flags").BeginArray();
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
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    w.BeginObject();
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
  if (!read && !write) {
    w.Null();
  } else {
    w.BeginArray();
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
  hart::Object obj = host.NewObject(kind, name);
  obj = host.Compute(kind, name, obj);
  auto kernel = host.AsKernel();
  auto model = host.AsComponentModel();
  switch (kind) {
    case Kind::Variable: {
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
  for (std::int32_t menu_id = -1; menu_id <= 13; ++menu_id) w.Key(std::to_string(menu_id)).String(info->StdMenuEntry(menu_id));
  w.EndObject();
  w.EndObject();
}

void WriteNames(JsonWriter& w, const std::vector<std::string>& names) {
  w.BeginArray();
  for (const auto& name : names) w.String(name);
  w.EndArray();
}

void WriteCatalog(JsonWriter& w, Host& host) {
  w.BeginObject();
  w.Key("variable");
  WriteNames(w, host.Names(Kind::Variable));
  w.Key("command");
  WriteNames(w, host.Names(Kind::Command));
  w.Key("menu");
  WriteNames(w, host.Names(Kind::Menu));
  w.Key("edit_display");
  WriteNames(w, host.Names(Kind::EditDisplay));
  w.Key("method");
  WriteNames(w, host.Names(Kind::Method));
  w.Key("relation").BeginArray();
  for (const auto& name : host.Names(Kind::Relation)) {
    w.BeginObject();
    w.Key("name").String(name);
    w.Key("kind").Number(host.FindOfKind(Kind::Relation, name)->Reference()->Kind());
    w.EndObject();
  }
  w.EndArray();
  w.Key("array");
  WriteNames(w, host.Names(Kind::Array));
  w.Key("collection");
  WriteNames(w, host.Names(Kind::Collection));
  w.EndObject();
}

constexpr std::pair<const char*, Kind> kItemSections[] = {
    {"variables", Kind::Variable}, {"commands", Kind::Command},   {"menus", Kind::Menu},
    {"methods", Kind::Method},     {"relations", Kind::Relation}, {"arrays", Kind::Array},
    {"collections", Kind::Collection}};

// The whole document in its documented key order; `flush` is called after each item, so that a
// caller can pass the text on and hold only one item's.
template <class Flush>
void WriteDocument(std::string& text, Host& host, const Json& values, Flush flush) {
  JsonWriter w(text);
  w.BeginObject();
  w.Key("identity");
  WriteIdentity(w, host);
  w.Key("values").Value(values);
  w.Key("catalog");
  WriteCatalog(w, host);
  w.Key("command_list");
  WriteReferenceList(w, host.CommandList());
  w.Key("relation_list");
  WriteReferenceList(w, host.RelationList());
  flush();
  for (const auto& [key, kind] : kItemSections) {
    w.Key(key).BeginArray();
    for (const auto& name : host.Names(kind)) {
      WriteBuiltItem(w, host, kind, name);
      flush();
    }
    w.EndArray();
  }
  w.Key("error_log").BeginArray();
  auto log = host.ErrorLog();
  for (const auto& line : log->Lines()) w.String(line);
  w.EndArray();
  w.EndObject();
  flush();
}

// What a writer function writes, read back as a Json value.
template <class Write>
Json Written(Write write) {
  std::string text;
  JsonWriter w(text);
  write(w);
  return Json::parse(text);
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
  std::string text;
  WriteDocument(text, host, values, [] {});
  return Json::parse(text);
}

void WriteModel(Host& host, const Json& values, std::ostream& out) {
  std::string text;
  WriteDocument(text, host, values, [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  });
}

}  // namespace hostkit

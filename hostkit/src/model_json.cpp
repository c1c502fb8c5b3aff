#include "hostkit/model_json.hpp"

#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Ref;

namespace {

// ordered_json keeps an object's members in a vector of pairs with a const key: growing it
// copies every member, deeply. Objects with many or large members get their room first.
Json ObjectWithRoom(std::size_t members) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(members);
  return object;
}

template <class T>
Json Optional(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

template <class List>
Json ReferenceListJson(const Ref<List>& list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (std::int32_t i = 0, n = list->Count(); i < n; ++i) out.push_back(ReferenceJson(list->Item(i)));
  return out;
}

Json CodesJson(const std::vector<std::int32_t>& codes) { return Json(codes); }

Json TypeJson(const Ref<hart::ITypeSpec>& type_spec) {
  Json t = ObjectWithRoom(16);
  t["code"] = Optional(type_spec->TypeCode());
  t["size"] = Optional(type_spec->Size());
  auto scaling = type_spec->ScalingFactor();
  t["scaling_factor"] = scaling ? VariantJson(*scaling) : Json(nullptr);
  t["display_format"] = Optional(type_spec->DisplayFormat());
  t["edit_format"] = Optional(type_spec->EditFormat());
  t["arithmetic_flags"] = Optional(type_spec->ArithmeticFlags());
  Json min = Json::array(), max = Json::array();
  for (const auto& v : type_spec->MinValues()) min.push_back(VariantJson(v));
  for (const auto& v : type_spec->MaxValues()) max.push_back(VariantJson(v));
  t["min"] = std::move(min);
  t["max"] = std::move(max);
  t["enum_limit"] = Optional(type_spec->EnumLimit());
  t["bit_enum_limit"] = Optional(type_spec->BitEnumLimit());
  Json entries = Json::array();
  for (const auto& e : type_spec->EnumValues())
    entries.push_back({{"value", e->Value()}, {"description", e->Description()}, {"help", Optional(e->Help())}});
  t["entries"] = std::move(entries);
  Json bits = Json::array();
  for (const auto& b : type_spec->BitEnumValues()) {
    Json bit{{"mask", b->Mask()}, {"description", b->Description()}, {"help", Optional(b->Help())},
             {"action_method", ReferenceJson(b->ActionMethod())}};
    auto flags = b->ClassFlags();
    bit["class_flags"] = flags ? CodesJson(flags->CodesOn()) : Json(nullptr);
    auto status = b->StatusClasses();
    if (!status) {
      bit["status_classes"] = nullptr;
    } else {
      Json outputs = Json::array();
      auto list = status->OutputClasses();
      for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
        auto oc = list->Item(i);
        outputs.push_back({{"kind", oc->Kind()}, {"flags", {oc->Flag(0), oc->Flag(1)}}});
      }
      bit["status_classes"] = {{"status", CodesJson(status->StatusOn())}, {"output_classes", outputs}};
    }
    bits.push_back(std::move(bit));
  }
  t["bit_entries"] = std::move(bits);
  auto array = type_spec->IndexedArray();
  t["indexed_array"] = array && array->Reference() ? Json(array->Reference()->Name()) : Json(nullptr);
  auto values = type_spec->IndexValues();
  if (values) {
    Json list = Json::array();
    for (std::int32_t i = 0, n = values->Count(); i < n; ++i) list.push_back(VariantJson(values->Item(i)));
    t["index_values"] = std::move(list);
  } else {
    t["index_values"] = nullptr;
  }
  return t;
}

Json DataItemsJson(const Ref<hart::IDataItemList>& list) {
  Json items = Json::array();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    if (item->Kind() == 0) {
      items.push_back({{"kind", 0}, {"constant", item->ConstantValue()}});
    } else {
      items.push_back({{"kind", item->Kind()},
                       {"reference", ReferenceJson(item->Reference())},
                       {"mask", item->Mask()},
                       {"info", item->IsInfo()},
                       {"index", item->IsIndex()}});
    }
  }
  return items;
}

}  // namespace

Json VariantJson(const hart::Variant& value) {
  const auto& v = value.Deref();
  switch (v.type()) {
    case hart::Variant::Type::Empty: return nullptr;
    case hart::Variant::Type::Boolean: return v.AsBool();
    case hart::Variant::Type::Int16: return v.AsInt16();
    case hart::Variant::Type::Int32: return v.AsInt32();
    case hart::Variant::Type::Float32: return static_cast<double>(v.AsFloat32());
    case hart::Variant::Type::Float64: return v.AsFloat64();
    case hart::Variant::Type::String: return v.AsString();
    default: return v.ToDisplayString();
  }
}

Json ReferenceJson(const Ref<hart::IItemReference>& reference) {
  if (!reference) return nullptr;
  return {{"name", reference->Name()}, {"kind", reference->Kind()}};
}

Json VariableJson(const std::string& name, const Ref<hart::IVariable>& variable, bool validity) {
  Json v = ObjectWithRoom(12);
  v["name"] = name;
  v["label"] = Optional(variable->Label());
  v["help"] = Optional(variable->Help());
  v["validity"] = validity;
  v["classes"] = CodesJson(variable->ClassFlags()->CodesOn());
  auto read = variable->Handling(1), write = variable->Handling(0);
  if (!read && !write) {
    v["handling"] = nullptr;
  } else {
    Json codes = Json::array();
    if (write.value_or(false)) codes.push_back(0);
    if (read.value_or(false)) codes.push_back(1);
    v["handling"] = std::move(codes);
  }
  v["constant_unit"] = Optional(variable->ConstantUnit());
  v["type"] = TypeJson(variable->TypeSpec());
  v["primary_actions"] = ReferenceListJson(variable->PrimaryActions());
  v["secondary_actions"] = ReferenceListJson(variable->SecondaryActions());
  return v;
}

Json CommandJson(const std::string& name, const Ref<hart::ICommand>& command) {
  Json c = ObjectWithRoom(5);
  c["name"] = name;
  c["number"] = Optional(command->Number());
  c["operation"] = Optional(command->Operation());
  Json transactions = Json::array();
  auto list = command->Transactions();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto t = list->Item(i);
    transactions.push_back(
        {{"number", t->Number()}, {"request", DataItemsJson(t->Request())}, {"reply", DataItemsJson(t->Reply())}});
  }
  c["transactions"] = std::move(transactions);
  Json codes = Json::array();
  auto rcs = command->ResponseCodes();
  for (std::int32_t i = 0, n = rcs ? rcs->Count() : 0; i < n; ++i) {
    auto rc = rcs->Item(i);
    codes.push_back({{"code", rc->Code()}, {"type", rc->Type()}, {"description", rc->Description()}, {"help", rc->Help()}});
  }
  c["response_codes"] = std::move(codes);
  return c;
}

Json MenuJson(const std::string& name, const Ref<hart::IMenu>& menu) {
  Json m;
  m["name"] = name;
  m["label"] = Optional(menu->Label());
  Json items = Json::array();
  auto list = menu->Items();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto item = list->Item(i);
    Json reference = item->Count() > 0 ? ReferenceJson(item->Item(0)) : Json(nullptr);
    items.push_back({{"reference", reference}, {"qualifiers", CodesJson(item->QualifiersOn())}});
  }
  m["items"] = std::move(items);
  return m;
}

Json MethodJson(const std::string& name, const Ref<hart::IMethod>& method, bool validity) {
  Json m;
  m["name"] = name;
  m["label"] = Optional(method->Label());
  m["help"] = Optional(method->Help());
  auto flags = method->ClassFlags();
  bool any = false;
  for (std::int32_t c = 0; c <= 10; ++c) any = any || flags->Class(c).has_value();
  m["classes"] = any ? CodesJson(flags->CodesOn()) : Json(nullptr);
  m["validity"] = validity;
  return m;
}

Json RelationJson(const std::string& name, const hart::Object& relation) {
  Json r;
  r["name"] = name;
  if (auto unit = hart::TryAs<hart::IUnitRelation>(relation)) {
    r["kind"] = hart::kUnitRelationKind;
    r["unit_variable"] = ReferenceJson(unit->UnitVariable());
    r["members"] = ReferenceListJson(unit->Members());
  } else {
    auto refresh = hart::As<hart::IRefreshRelation>(relation);
    r["kind"] = hart::kRefreshRelationKind;
    r["left"] = ReferenceListJson(refresh->Left());
    r["right"] = ReferenceListJson(refresh->Right());
  }
  return r;
}

Json ArrayJson(const std::string& name, const Ref<hart::IReferenceArray>& array) {
  Json a;
  a["name"] = name;
  Json elements = Json::array();
  auto list = array->Elements();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto e = list->Item(i);
    elements.push_back({{"index", e->Index()}, {"reference", ReferenceJson(e->Reference())},
                        {"description", Optional(e->Description())}, {"help", Optional(e->Help())}});
  }
  a["elements"] = std::move(elements);
  return a;
}

Json CollectionJson(const std::string& name, const Ref<hart::ICollectionItem>& collection) {
  Json c;
  c["name"] = name;
  c["label"] = Optional(collection->Label());
  Json members = Json::array();
  auto list = collection->Members();
  for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    auto m = list->Item(i);
    members.push_back({{"name", m->Name()}, {"reference", ReferenceJson(m->Reference())},
                       {"description", Optional(m->Description())}, {"help", Optional(m->Help())}});
  }
  c["members"] = std::move(members);
  return c;
}

Json BuildItemJson(Host& host, Kind kind, const std::string& name) {
  hart::Object obj = host.NewObject(kind, name);
  obj = host.Compute(kind, name, obj);
  auto kernel = host.AsKernel();
  auto model = host.AsComponentModel();
  switch (kind) {
    case Kind::Variable: {
      bool valid = host.DataModel()->ComputeVarValidity(kernel, model, name, obj);
      return VariableJson(name, hart::As<hart::IVariable>(obj), valid);
    }
    case Kind::Command: return CommandJson(name, hart::As<hart::ICommand>(obj));
    case Kind::Menu: return MenuJson(name, hart::As<hart::IMenu>(obj));
    case Kind::Method: {
      bool valid = host.DataModel()->ComputeMethodValidity(kernel, model, name, obj);
      return MethodJson(name, hart::As<hart::IMethod>(obj), valid);
    }
    case Kind::Relation: return RelationJson(name, obj);
    case Kind::Array: return ArrayJson(name, hart::As<hart::IReferenceArray>(obj));
    case Kind::Collection: return CollectionJson(name, hart::As<hart::ICollectionItem>(obj));
    case Kind::EditDisplay: break;
  }
  return nullptr;
}

Json IdentityJson(Host& host) {
  auto info = host.KernelInformation();
  Json id;
  id["DeviceName"] = info->DeviceName();
  id["DeviceDescription"] = info->DeviceDescription();
  id["ManufacturerName"] = info->ManufacturerName();
  id["GetLocalVersion"] = info->GetLocalVersion();
  id["ServerName"] = info->ServerName();
  id["ServerPath"] = info->ServerPath();
  id["ExternalHelpFile"] = info->ExternalHelpFile();
  Json menus;
  for (std::int32_t menu_id = -1; menu_id <= 13; ++menu_id) menus[std::to_string(menu_id)] = info->StdMenuEntry(menu_id);
  id["StdMenuEntry"] = std::move(menus);
  return id;
}

namespace {

Json CatalogJson(Host& host) {
  Json catalog = ObjectWithRoom(8);
  catalog["variable"] = host.Names(Kind::Variable);
  catalog["command"] = host.Names(Kind::Command);
  catalog["menu"] = host.Names(Kind::Menu);
  catalog["edit_display"] = host.Names(Kind::EditDisplay);
  catalog["method"] = host.Names(Kind::Method);
  Json relations = Json::array();
  for (const auto& name : host.Names(Kind::Relation))
    relations.push_back({{"name", name}, {"kind", host.FindOfKind(Kind::Relation, name)->Reference()->Kind()}});
  catalog["relation"] = std::move(relations);
  catalog["array"] = host.Names(Kind::Array);
  catalog["collection"] = host.Names(Kind::Collection);
  return catalog;
}

constexpr std::pair<const char*, Kind> kItemSections[] = {
    {"variables", Kind::Variable}, {"commands", Kind::Command},   {"menus", Kind::Menu},
    {"methods", Kind::Method},     {"relations", Kind::Relation}, {"arrays", Kind::Array},
    {"collections", Kind::Collection}};

// The document in its documented key order, handed to a sink member by member: `Member(key,
// json)` for a whole member, `Items(key, kind, names)` for a section of items built one by one.
template <class Sink>
void EmitModel(Host& host, const Json& values, Sink& sink) {
  sink.Member("identity", IdentityJson(host));
  sink.Member("values", Json(values));
  sink.Member("catalog", CatalogJson(host));
  sink.Member("command_list", ReferenceListJson(host.CommandList()));
  sink.Member("relation_list", ReferenceListJson(host.RelationList()));
  for (const auto& [key, kind] : kItemSections) sink.Items(key, kind, host.Names(kind));
  sink.Member("error_log", Json(host.ErrorLog()->Lines()));
}

// Collects the document as one Json value.
struct DocumentSink {
  Host& host;
  Json document = ObjectWithRoom(6 + std::size(kItemSections));
  void Member(const char* key, Json value) { document[key] = std::move(value); }
  void Items(const char* key, Kind kind, const std::vector<std::string>& names) {
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(names.size());
    for (const auto& name : names) list.push_back(BuildItemJson(host, kind, name));
    document[key] = std::move(list);
  }
};

// Writes the document as it goes, exactly as Json::dump(2) writes the whole: one item is built
// and written at a time, so only one item's JSON is held. The serializer writes into a string
// (a stream costs a sentry per character written) that goes to the stream item by item.
class StreamSink {
 public:
  StreamSink(Host& host, std::ostream& out)
      : host_(host), out_(out), serializer_(nlohmann::detail::output_adapter<char, std::string>(text_), ' ') {}
  void Member(const char* key, const Json& value) {
    Key(key);
    serializer_.dump(value, true, false, 2, 2);
    Flush();
  }
  void Items(const char* key, Kind kind, const std::vector<std::string>& names) {
    Key(key);
    if (names.empty()) {
      text_.append("[]");
      return;
    }
    text_.append("[\n");
    for (std::size_t i = 0; i < names.size(); ++i) {
      text_.append(i ? ",\n    " : "    ");
      serializer_.dump(BuildItemJson(host_, kind, names[i]), true, false, 2, 4);
      Flush();
    }
    text_.append("\n  ]");
  }
  void End() {
    text_.append(first_ ? "{}" : "\n}");
    Flush();
  }

 private:
  void Key(const char* key) {
    text_.append(first_ ? "{\n  \"" : ",\n  \"").append(key).append("\": ");
    first_ = false;
  }
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  Host& host_;
  std::ostream& out_;
  std::string text_;
  nlohmann::detail::serializer<Json> serializer_;
  bool first_ = true;
};

}  // namespace

Json DumpModel(Host& host, const Json& values) {
  DocumentSink sink{host};
  EmitModel(host, values, sink);
  return std::move(sink.document);
}

void WriteModel(Host& host, const Json& values, std::ostream& out) {
  StreamSink sink(host, out);
  EmitModel(host, values, sink);
  sink.End();
}

}  // namespace hostkit

/*
 * Unpacks a ZIP of templates, pictures and meshes and turns each template's property records into
 * the script halves the template format uses. ReadAssetPack works in two passes: the first sorts
 * the entries by folder, checks them and gathers the template names, the second runs ApplyRecords
 * on each template with a resolver that knows those names. Bad input leaves by exception, so a
 * caller gets either the whole content or nothing.
 */
#include "world/AssetPack.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/io/Picture.h"
#include "engine/io/PictureSize.h"
#include "engine/io/Zip.h"
#include "world/PropertyRecords.h"

namespace qw {

namespace {

constexpr std::string_view kTemplates = "Templates/";
constexpr std::string_view kPictures = "Pictures/";
constexpr std::string_view kMeshes = "Meshes/";

// The base class sits in another namespace than the rest: "Serialized" gives
// "Quenwick.World.Serialized", while a script "Door" would give "Quenwick.Entities.Door".
std::string ScriptClassName(const std::string& script) {
  if (script == "Serialized") return "Quenwick.World.Serialized";
  return "Quenwick.Entities." + script;
}

// Whether a value fits a record field of that type; types that hold links
// to scene objects or records of their own are checked by the script that
// reads them.
bool Fits(const engine::Json& v, const std::string& type) {
  if (v.is_null()) return true;  // the script's default
  if (type == "float32") return v.is_number();
  if (type == "bool") return v.is_boolean();
  if (type == "text") return v.is_string();
  if (type == "int32")
    return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
           v.get<std::int64_t>() <= INT32_MAX;
  if (type == "byte")
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255;
  // Only the outer shape is tested here: an array needs exactly three elements, but neither their
  // types nor an object's members are looked at.
  if (type == "3-vector") return v.is_object() || (v.is_array() && v.size() == 3);
  if (type.starts_with("array of ")) return v.is_array();
  return true;
}

// A record's value of a template reference: {"entityName": text}.
engine::Json ResolveReference(const engine::Json& value, const std::string& field,
                              const std::string& self, const ReferenceResolver& resolve) {
  // The size test refuses extra members beside entityName. A null is refused too, unlike in plain
  // fields, where Fits lets it through.
  if (!value.is_object() || !value.contains("entityName") || !value["entityName"].is_string() ||
      value.size() != 1)
    throw AssetPackError("field \"" + field + "\" must be {\"entityName\": text}");
  const auto name = value["entityName"].get<std::string>();
  if (auto resolved = resolve(name, self)) return *resolved;
  return nullptr;  // no such template: the script keeps none
}

// Turns the "records" member into the halves and gives the reference name.
std::string ApplyRecords(engine::Json& t, const std::string& source,
                         const ReferenceResolver& resolve) {
  // The halves are written by this function alone, so a template that brings its own is refused,
  // even when it has no records.
  for (const char* half : {"sh", "sv", "cl"})
    if (t.contains(half))
      throw AssetPackError(source + ": pack templates carry property records, not \"" +
                           std::string(half) + "\"");
  if (!t.contains("records")) return {};
  // Moved out before the erase, so the finished template no longer carries the member. The
  // pointers in firstOf point into this local array, which must stay unchanged until the halves
  // are built.
  engine::Json records = std::move(t["records"]);
  t.erase("records");
  if (!records.is_array()) throw AssetPackError(source + ": \"records\" must be an array");
  const std::string self = t.value("name", std::string());
  std::string referenceName;
  const engine::Json* firstOf[4] = {nullptr, nullptr, nullptr, nullptr};
  for (const auto& r : records) {
    if (!r.is_object() || !r.contains("class") || !r["class"].is_string())
      throw AssetPackError(source + ": a record needs a \"class\"");
    const auto* cls = PropertyRecords::Find(r["class"].get<std::string>());
    if (!cls)
      throw AssetPackError(source + ": unknown property record " + r["class"].get<std::string>());
    for (const auto& [member, value] : r.items())
      if (member != "class" && member != "properties")
        throw AssetPackError(source + ": unknown record member \"" + member + "\"");
    // The record's base serves as the index, so the RecordBase values used here must stay within 0
    // to 3.
    auto& slot = firstOf[static_cast<int>(cls->base)];
    // Later records of a kind still had their class and member names checked above, but their
    // properties are never read.
    if (!slot) slot = &r;  // the first record of each kind counts
  }
  // Checks one record's properties against its class and stores the result under the given key; a
  // kind the template lacks is passed as null and skipped.
  auto half = [&](const engine::Json* r, const char* key) {
    if (!r) return;
    const auto& cls = *PropertyRecords::Find((*r)["class"].get<std::string>());
    engine::Json properties = engine::Json::object();
    if (r->contains("properties")) {
      const engine::Json& values = (*r)["properties"];
      if (!values.is_object()) throw AssetPackError(source + ": \"properties\" must be an object");
      for (const auto& [name, value] : values.items()) {
        const RecordField* field = nullptr;
        for (const auto& f : cls.fields)
          if (f.name == name) field = &f;
        if (!field)
          throw AssetPackError(source + ": " + cls.name + " has no field \"" + name + "\"");
        if (name == "referencePrefab") {
          if (!value.is_string())
            throw AssetPackError(source + ": field \"referencePrefab\" must be a text");
          referenceName = value.get<std::string>();
          continue;  // the loader's, not the script's
        }
        // Reference fields skip this test because ResolveReference checks their form itself.
        if (!field->reference() && !Fits(value, field->type))
          throw AssetPackError(source + ": " + cls.name + " field \"" + name + "\" must be " +
                               field->type);
        properties[name] =
            field->reference() ? ResolveReference(value, name, self, resolve) : value;
      }
    }
    // Returns only after the loop, so a class without a script still has its fields checked and
    // can still supply the reference name.
    if (cls.script.empty()) return;  // SerializedModProperties: no script
    t[key] = engine::Json{{"class", ScriptClassName(cls.script)}, {"properties", properties}};
  };
  // A shared record takes precedence: with one present, a record of base Se is ignored. Without
  // it, the Se record alone fills "sh", and server or client records beside it are not converted.
  if (firstOf[static_cast<int>(RecordBase::Sh)]) {
    half(firstOf[static_cast<int>(RecordBase::Sh)], "sh");
    half(firstOf[static_cast<int>(RecordBase::Sv)], "sv");
    half(firstOf[static_cast<int>(RecordBase::Cl)], "cl");
  } else if (firstOf[static_cast<int>(RecordBase::Se)]) {
    half(firstOf[static_cast<int>(RecordBase::Se)], "sh");
  } else if (firstOf[static_cast<int>(RecordBase::Sv)] ||
             firstOf[static_cast<int>(RecordBase::Cl)]) {
    throw AssetPackError(source + ": a server or client record needs a shared record");
  }
  return referenceName;
}

}  // namespace

// Cuts at the last dot, so "My.Car.Linux" gives "Linux"; a name without a dot, or ending in one,
// gives an empty text.
std::string EntryPlatform(const std::string& entryName) {
  const auto dot = entryName.rfind('.');
  return dot == std::string::npos ? std::string() : entryName.substr(dot + 1);
}

AssetPackContent ReadAssetPack(std::span<const std::uint8_t> bytes,
                               const ReferenceResolver& resolve) {
  std::string why;
  auto entries = engine::ReadZip(bytes, &why);
  if (!entries) throw AssetPackError("unable to load: " + why);
  AssetPackContent pack;
  std::vector<std::string> names;  // a reference may name a template of the same pack
  for (auto& e : *entries) {
    const std::string_view name = e.name;
    if (name.starts_with(kTemplates) && name.ends_with(".json")) {
      // With exceptions turned off, a syntax error yields a discarded value, which lets the next
      // line name the entry in its error.
      engine::Json j = engine::Json::parse(e.data.begin(), e.data.end(), nullptr, false);
      if (j.is_discarded() || !j.is_object()) throw AssetPackError(e.name + ": not a JSON object");
      if (j.contains("name") && j["name"].is_string()) names.push_back(j["name"]);
      // The reference name stays empty until the last loop fills it.
      pack.templates.push_back({e.name, std::move(j), {}});
    } else if (name.starts_with(kPictures) && name.size() > kPictures.size()) {
      // The order matters: the size limit is tested before DecodePicture unpacks any pixels. A
      // side of 4096 passes, 4097 does not. The decoded picture is dropped and the original bytes
      // are kept.
      const auto size = engine::ReadPictureSize(e.data);
      if (size && (size->width > kMaxPackPictureSide || size->height > kMaxPackPictureSide))
        throw AssetPackError(e.name + ": picture of " + std::to_string(size->width) + " x " +
                             std::to_string(size->height) + " pixels is larger than " +
                             std::to_string(kMaxPackPictureSide) + " x " +
                             std::to_string(kMaxPackPictureSide));
      if (!size || !engine::DecodePicture(e.data))
        throw AssetPackError(e.name + ": picture does not decode");
      pack.resources[e.name.substr(kPictures.size())] = std::move(e.data);
    } else if (name.starts_with(kMeshes) && name.size() > kMeshes.size()) {
      // Meshes share one map with pictures, keyed without the folder, so of two entries with the
      // same remaining name the later replaces the earlier. Mesh bytes are stored without being
      // parsed.
      pack.resources[e.name.substr(kMeshes.size())] = std::move(e.data);
    } else {
      throw AssetPackError(e.name + ": not a template, picture or mesh");
    }
  }
  // Names of this pack win over those the caller's resolver knows; anything else, with the asking
  // template's own name, is passed on to it.
  const ReferenceResolver withPack = [&](const std::string& name,
                                         const std::string& self) -> std::optional<std::string> {
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    return resolve(name, self);
  };
  // Runs after every entry is read, so the first template can refer to the last one.
  for (auto& t : pack.templates) t.referenceName = ApplyRecords(t.json, t.source, withPack);
  return pack;
}

}  // namespace qw

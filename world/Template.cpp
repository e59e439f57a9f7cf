/*
 * Turns the JSON text of a template into an immutable Template, or throws TemplateError naming the
 * source and the place in the tree. ParseText parses the text and hands it to Parse, which reads
 * the node tree recursively through ReadNode and then the shared, server and client halves from
 * the same root object. The small readers treat a missing member and a null alike, giving the
 * fallback, but reject a wrong type or an unknown member. Nothing is returned until the whole tree
 * has passed, so callers never see a half-read template. The queries at the end work on the
 * finished result.
 */
#include "world/Template.h"

#include <cmath>

#include "engine/reflect/Fields.h"
#include "world/MapLine.h"
#include "world/TemplateClasses.h"

namespace qw {

using engine::Json;

namespace {

// The place is left out when empty: source "car.json" and place "Car/Door" give "car.json:
// Car/Door: " and the reason, while errors about the whole file give "car.json: " and the reason.
[[noreturn]] void Fail(const std::string& source, const std::string& where,
                       const std::string& why) {
  throw TemplateError(source + ": " + (where.empty() ? "" : where + ": ") + why);
}

// Rejecting unknown names means a misspelt member stops the load instead of silently leaving its
// default in force. A member added to a reader must therefore be added to that reader's list too.
void CheckMembers(const Json& j, std::initializer_list<const char*> allowed,
                  const std::string& source, const std::string& where) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* a : allowed) known = known || it.key() == a;
    if (!known) Fail(source, where, "unknown member \"" + it.key() + "\"");
  }
}

// Callers that require a text pass no fallback and test the result for empty, so a missing member,
// a null and "" are all reported as missing.
std::string ReadText(const Json& j, const char* key, const std::string& source,
                     const std::string& where, const std::string& fallback = {}) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) Fail(source, where, std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

// Checks type, and for integers that the value fits T. Limits that depend on the member, such as a
// layer's 0 to 31, are left to the caller.
template <class T>
T ReadNumber(const Json& j, const char* key, T fallback, const std::string& source,
             const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_number()) Fail(source, where, std::string("\"") + key + "\" must be a number");
  if constexpr (std::is_integral_v<T>) {
    // A plain conversion would wrap a wide integer into range.
    try {
      return engine::JsonInteger<T>(*it);
    } catch (const engine::FieldError&) {
      // Rethrown as a TemplateError, so the message carries the source and place like every other
      // reading error.
      Fail(source, where, std::string("\"") + key + "\" is out of range");
    }
  } else {
    return it->get<T>();
  }
}

bool ReadBool(const Json& j, const char* key, bool fallback, const std::string& source,
              const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) Fail(source, where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Takes [x, y, z] or an object with those names. An array must give all three numbers, while an
// object may leave some out: with a fallback of (1, 1, 1), {"y": 2} gives (1, 2, 1).
engine::Vector3 ReadVector(const Json& j, const char* key, engine::Vector3 fallback,
                           const std::string& source, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  // Joined with a dot, so that errors inside the vector read "Car/Door.position"; node names are
  // joined with a slash.
  const std::string w = where + (where.empty() ? "" : ".") + key;
  if (it->is_array()) {
    if (it->size() != 3) Fail(source, w, "expected [x, y, z]");
    for (const auto& e : *it)
      if (!e.is_number()) Fail(source, w, "expected numbers");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  if (!it->is_object()) Fail(source, w, "expected [x, y, z]");
  CheckMembers(*it, {"x", "y", "z"}, source, w);
  return {ReadNumber(*it, "x", fallback.x, source, w), ReadNumber(*it, "y", fallback.y, source, w),
          ReadNumber(*it, "z", fallback.z, source, w)};
}

// A missing colour is opaque white, and so is the starting value of both forms below, which leaves
// alpha at 1 when only three channels are given.
engine::Vector4 ReadColor(const Json& j, const std::string& source, const std::string& where) {
  auto it = j.find("color");
  if (it == j.end() || it->is_null()) return {1, 1, 1, 1};
  if (it->is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = it->get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      Fail(source, where, "colour must be \"#rrggbb\"");
    float c[4] = {1, 1, 1, 1};
    // Each round takes one pair of digits: length 7 gives three rounds and length 9 gives four,
    // the last one filling alpha.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      unsigned v = 0;
      // For "#ff8000" and i = 1 this reads characters 3 and 4, "80", so v becomes 8 * 16 + 0 = 128
      // and the channel about 0.502.
      for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
        char ch = s[k];
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                         : -1;
        if (d < 0) Fail(source, where, "colour must be \"#rrggbb\"");
        v = v * 16 + static_cast<unsigned>(d);
      }
      c[i] = static_cast<float>(v) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
  }
  if (!it->is_array() || (it->size() != 3 && it->size() != 4))
    Fail(source, where, "colour must be [r, g, b(, a)]");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_number()) Fail(source, where, "colour must be [r, g, b(, a)]");
    // Array entries are used as written, without division by 255, so 1 here matches ff in the text
    // form.
    c[i] = (*it)[i].get<float>();
  }
  return {c[0], c[1], c[2], c[3]};
}

TemplateComponent ReadComponent(const Json& j, const std::string& source,
                                const std::string& where) {
  if (!j.is_object()) Fail(source, where, "expected an object with \"class\"");
  CheckMembers(j, {"class", "properties"}, source, where);
  TemplateComponent c;
  // An empty name comes back empty, without the prefix, which is what lets the next test notice a
  // missing class.
  c.className = Template::FullClassName(ReadText(j, "class", source, where));
  if (c.className.empty()) Fail(source, where, "\"class\" is missing");
  if (auto it = j.find("properties"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) Fail(source, where, "\"properties\" must be an object");
    // Kept as raw JSON; the names and values inside are not checked against the class here.
    c.properties = *it;
  }
  return c;
}

// Every member is read and checked whatever the shape, so a negative radius is refused even on a
// box. Zero sizes pass.
TemplateCollider ReadCollider(const Json& j, const std::string& source, const std::string& where) {
  if (!j.is_object()) Fail(source, where, "expected an object");
  CheckMembers(j, {"shape", "center", "size", "radius", "height", "axis", "mesh", "trigger"},
               source, where);
  TemplateCollider c;
  const std::string shape = ReadText(j, "shape", source, where, "box");
  if (shape == "box")
    c.shape = ColliderShape::Box;
  else if (shape == "sphere")
    c.shape = ColliderShape::Sphere;
  else if (shape == "capsule")
    c.shape = ColliderShape::Capsule;
  else if (shape == "mesh")
    c.shape = ColliderShape::Mesh;
  else
    Fail(source, where, "unknown shape \"" + shape + "\" (box, sphere, capsule, mesh)");
  c.center = ReadVector(j, "center", c.center, source, where);
  c.size = ReadVector(j, "size", c.size, source, where);
  c.radius = ReadNumber(j, "radius", c.radius, source, where);
  c.height = ReadNumber(j, "height", c.height, source, where);
  c.axis = ReadNumber(j, "axis", c.axis, source, where);
  if (c.axis < 0 || c.axis > 2) Fail(source, where, "\"axis\" must be 0, 1 or 2");
  if (c.size.x < 0 || c.size.y < 0 || c.size.z < 0 || c.radius < 0 || c.height < 0)
    Fail(source, where, "sizes must not be negative");
  c.mesh = ReadText(j, "mesh", source, where);
  c.trigger = ReadBool(j, "trigger", false, source, where);
  return c;
}

// Reads one node and, through itself, all its descendants. The where argument is the parent's
// path, empty for the root; depth is 0 at the root and grows by one per level.
TemplateNode ReadNode(const Json& j, const std::string& source, const std::string& where,
                      bool isRoot, int depth) {
  if (!j.is_object()) Fail(source, where, "expected an object");
  // Bounds the recursion: a node at depth 32 is still read, one at 33 is refused.
  if (depth > 32) Fail(source, where, "children nested too deeply");
  // The root has no position, rotation or scale and is the only node that may carry the three
  // halves. Those are merely allowed here; Parse reads them afterwards.
  if (isRoot)
    CheckMembers(j,
                 {"name", "layer", "tag", "active", "sh", "sv", "cl", "components", "colliders",
                  "rigidbody", "visual", "line", "sound", "children"},
                 source, where);
  else
    CheckMembers(j,
                 {"name", "position", "rotation", "scale", "layer", "tag", "active", "components",
                  "colliders", "rigidbody", "visual", "line", "sound", "children"},
                 source, where);
  TemplateNode n;
  n.name = ReadText(j, "name", source, where);
  if (n.name.empty()) Fail(source, where, "\"name\" is missing");
  // The name is read before the rest so that later errors can give the full path, such as
  // "Car/Door/Handle".
  const std::string here = where.empty() ? n.name : where + "/" + n.name;
  if (!isRoot) {
    n.position = ReadVector(j, "position", n.position, source, here);
    n.rotation = ReadVector(j, "rotation", n.rotation, source, here);
    n.scale = ReadVector(j, "scale", n.scale, source, here);
  }
  n.layer = ReadNumber(j, "layer", 0, source, here);
  if (n.layer < 0 || n.layer > 31) Fail(source, here, "\"layer\" must be 0 to 31");
  n.tag = ReadText(j, "tag", source, here, "Untagged");
  n.active = ReadBool(j, "active", true, source, here);
  if (auto it = j.find("components"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) Fail(source, here, "\"components\" must be an array");
    for (const auto& c : *it) n.components.push_back(ReadComponent(c, source, here + " component"));
  }
  if (auto it = j.find("colliders"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) Fail(source, here, "\"colliders\" must be an array");
    for (const auto& c : *it) n.colliders.push_back(ReadCollider(c, source, here + " collider"));
  }
  if (auto it = j.find("rigidbody"); it != j.end() && !it->is_null()) {
    const std::string w = here + " rigidbody";
    if (!it->is_object()) Fail(source, here, "\"rigidbody\" must be an object");
    CheckMembers(*it, {"mass", "drag", "angularDrag", "kinematic", "useGravity", "freezeRotation"},
                 source, w);
    TemplateRigidbody r;
    r.mass = ReadNumber(*it, "mass", r.mass, source, w);
    r.drag = ReadNumber(*it, "drag", r.drag, source, w);
    r.angularDrag = ReadNumber(*it, "angularDrag", r.angularDrag, source, w);
    // Written as a negated "all good" test because comparisons with NaN are false, so a NaN fails
    // here, where a plain "mass <= 0" would let it through.
    if (!(r.mass > 0 && std::isfinite(r.mass) && r.drag >= 0 && std::isfinite(r.drag) &&
          r.angularDrag >= 0 && std::isfinite(r.angularDrag)))
      Fail(source, w, "\"mass\" must be positive and the drags not negative");
    r.kinematic = ReadBool(*it, "kinematic", false, source, w);
    r.useGravity = ReadBool(*it, "useGravity", true, source, w);
    r.freezeRotation = ReadBool(*it, "freezeRotation", false, source, w);
    n.rigidbody = r;
  }
  if (auto it = j.find("visual"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) Fail(source, here, "\"visual\" must be an object");
    CheckMembers(*it, {"mesh", "color", "texture"}, source, here + " visual");
    TemplateVisual v;
    v.mesh = ReadText(*it, "mesh", source, here + " visual");
    if (v.mesh.empty()) Fail(source, here + " visual", "\"mesh\" is missing");
    v.color = ReadColor(*it, source, here + " visual");
    v.texture = ReadText(*it, "texture", source, here + " visual");
    n.visual = std::move(v);
  }
  if (auto it = j.find("line"); it != j.end() && !it->is_null()) {
    const std::string w = here + " line";
    if (!it->is_object()) Fail(source, here, "\"line\" must be an object");
    CheckMembers(*it, {"color", "width"}, source, w);
    TemplateLine l;
    l.color = ReadColor(*it, source, w);
    l.width = ReadNumber(*it, "width", l.width, source, w);
    if (!(l.width > 0 && std::isfinite(l.width))) Fail(source, w, "\"width\" must be positive");
    n.line = l;
  }
  if (auto it = j.find("sound"); it != j.end() && !it->is_null()) {
    const std::string w = here + " sound";
    if (!it->is_object()) Fail(source, here, "\"sound\" must be an object");
    CheckMembers(*it, {"clip", "volume", "loop", "playOnAwake", "minDistance", "maxDistance"},
                 source, w);
    TemplateSound a;
    a.clip = ReadText(*it, "clip", source, w);
    if (a.clip.empty()) Fail(source, w, "\"clip\" is missing");
    a.volume = ReadNumber(*it, "volume", a.volume, source, w);
    a.loop = ReadBool(*it, "loop", a.loop, source, w);
    a.playOnAwake = ReadBool(*it, "playOnAwake", a.playOnAwake, source, w);
    a.minDistance = ReadNumber(*it, "minDistance", a.minDistance, source, w);
    a.maxDistance = ReadNumber(*it, "maxDistance", a.maxDistance, source, w);
    // Equal distances are allowed. minDistance needs no finiteness test of its own, as it cannot
    // exceed maxDistance, which must be finite.
    if (!(a.volume >= 0 && a.volume <= 1 && a.minDistance >= 0 && a.maxDistance >= a.minDistance &&
          std::isfinite(a.maxDistance)))
      Fail(source, w, "\"volume\" must be 0 to 1 and the distances 0 <= min <= max");
    n.sound = std::move(a);
  }
  if (auto it = j.find("children"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) Fail(source, here, "\"children\" must be an array");
    // Passes this node's path down, so a child's errors name all its ancestors.
    for (const auto& c : *it) n.children.push_back(ReadNode(c, source, here, false, depth + 1));
  }
  return n;
}

// Depth first, stopping at the first visual found. The active flag is not looked at, so a visual
// on an inactive node counts.
bool AnyVisual(const TemplateNode& n) {
  if (n.visual) return true;
  for (const auto& c : n.children)
    if (AnyVisual(c)) return true;
  return false;
}

}  // namespace

// A dot marks a name as already full; only a bare one gets the entities prefix. Applying this
// twice is harmless as long as the prefix contains a dot.
std::string Template::FullClassName(const std::string& name) {
  if (name.empty() || name.find('.') != std::string::npos) return name;
  return kEntitiesPrefix + name;
}

// Either returns a complete template or throws; the result is never null.
std::shared_ptr<const Template> Template::Parse(const Json& json, const std::string& source) {
  if (!json.is_object()) Fail(source, "", "a template is a JSON object");
  auto t = std::make_shared<Template>();
  t->source_ = source;
  t->root_ = ReadNode(json, source, "", true, 0);
  // Reads one half from the root object, leaving out empty when the member is missing or null. The
  // quoted key serves as the place in error messages.
  auto half = [&](const char* key, std::optional<TemplateComponent>& out) {
    if (auto it = json.find(key); it != json.end() && !it->is_null())
      out = ReadComponent(*it, source, std::string("\"") + key + "\"");
  };
  half("sh", t->shared_);
  half("sv", t->server_);
  half("cl", t->client_);
  // Checked only after all three are read, so the order of the members in the JSON does not
  // matter.
  if ((t->server_ || t->client_) && !t->shared_)
    Fail(source, "", "a server or client half needs a shared half (\"sh\")");
  return t;
}

std::shared_ptr<const Template> Template::ParseText(std::string_view text,
                                                    const std::string& source) {
  // A child node sits two levels below its parent and children go 32 deep,
  // so a real template stays well inside this.
  constexpr int kMaxNesting = 128;
  Json j;
  try {
    // Children 32 deep use about 64 of the 128 levels, which leaves room for nested component
    // properties.
    j = engine::ParseJson(text, source, kMaxNesting);
  } catch (const engine::JsonError& e) {
    // Malformed text and bad content thus reach the caller as the same exception type.
    throw TemplateError(e.what());
  }
  return Parse(j, source);
}

// A template without a shared half is not an entity. A registered class is judged by its ancestry
// alone, whatever its name; the name decides only for an unregistered one.
bool Template::IsEntity() const {
  if (!shared_) return false;
  const auto& registry = TemplateClasses::Instance();
  if (registry.Has(shared_->className)) return registry.IsA(shared_->className, kEntityClass);
  // A class not built yet: entity classes are the Sh-prefixed ones.
  const std::string& n = shared_->className;
  // Looks just past the last dot: in "Game.ShCar" the dot is at 4, so the two characters from 5
  // are compared. Without a dot the comparison starts at 0.
  const size_t dot = n.rfind('.');
  return n.compare(dot == std::string::npos ? 0 : dot + 1, 2, "Sh") == 0;
}

// Walks the tree on each call; the answer is not stored.
bool Template::HasRenderer() const { return AnyVisual(root_); }

}  // namespace qw

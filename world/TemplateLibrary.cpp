/*
 * Reads a folder of JSON templates into an ordered list with a path index, and turns a template
 * into a tree of scene objects. Instantiate first checks that the classes the role needs can be
 * created, then makes the root inactive, adds the halves and lets FillNode add the rest and
 * recurse into the children. Objects are switched on only after their values are set, children
 * before their parents. A value that does not fit arrives as a FieldError, and the unfinished root
 * is destroyed. The shipped library and its folder override sit in process-wide slots, and the
 * library is loaded when first asked for.
 */
#include "world/TemplateLibrary.h"

#include <algorithm>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/state/ProcessState.h"
#include "foundation/Paths.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Log;

namespace {

std::optional<fs::path>& FolderOverride() {
  static std::optional<fs::path>& folder =
      engine::ProcessWide<std::optional<fs::path>>("TemplateLibrary folder");
  return folder;
}

std::unique_ptr<TemplateLibrary>& ShippedSlot() {
  static std::unique_ptr<TemplateLibrary>& lib =
      engine::ProcessWide<std::unique_ptr<TemplateLibrary>>("TemplateLibrary shipped");
  return lib;
}

// Names the first class of the tree that cannot be built, or empty.
bool Buildable(const TemplateComponent& c) {
  // Being registered is not enough: an abstract class, or one without a default constructor, has
  // an entry whose create is empty.
  const auto* e = TemplateClasses::Instance().Find(c.className);
  return e && e->create;
}

// Runs before any object is created, so a template with a missing class leaves nothing behind in
// the scene. AddComponent relies on it and calls create without checking.
std::string MissingClass(const Template& t, TemplateRole role) {
  const auto& registry = TemplateClasses::Instance();
  auto buildable = [&](const TemplateComponent& c) {
    const auto* e = registry.Find(c.className);
    return e && e->create;
  };
  // The flags must agree with the conditions in Instantiate. A Server needs shared and server, a
  // Client shared and client, a Prototype all three; for a Builder an unbuildable server half is
  // no error, since Instantiate leaves it out.
  auto halves = {
      std::make_pair(&t.shared(), true),
      // The builder takes a server half only where its class is built.
      std::make_pair(&t.server(), role != TemplateRole::Client && role != TemplateRole::Builder),
      std::make_pair(&t.client(), role != TemplateRole::Server)};
  for (auto [half, wanted] : halves)
    if (wanted && *half && !buildable(**half)) return (*half)->className;
  // Components on nodes are needed in every role. The stack takes the last child first, so with
  // bad classes in two sibling nodes the later sibling's is named.
  std::vector<const TemplateNode*> stack{&t.root()};
  while (!stack.empty()) {
    const TemplateNode* n = stack.back();
    stack.pop_back();
    for (const auto& c : n->components)
      if (!buildable(c)) return c.className;
    for (const auto& child : n->children) stack.push_back(&child);
  }
  return {};
}

// The class must already have passed the MissingClass or Buildable check. The component is added
// even when there are no properties to apply, and an unknown property is at most a warning, while
// a value of the wrong type throws.
void AddComponent(engine::GameObject& o, const TemplateComponent& c, const Template& t,
                  bool warnUnknown) {
  const auto* e = TemplateClasses::Instance().Find(c.className);
  engine::Component* component = e->create(o);
  if (c.properties.empty()) return;
  // A class without VisitFields has no apply, so its properties are dropped.
  if (!e->apply) {
    if (warnUnknown)
      Log::Warn("[SM] Template {0}: {1} has no properties to set", t.name(), c.className);
    return;
  }
  if (warnUnknown && e->fields) {
    const std::vector<std::string> fields = e->fields(*component);
    for (auto it = c.properties.begin(); it != c.properties.end(); ++it)
      if (std::find(fields.begin(), fields.end(), it.key()) == fields.end())
        Log::Warn("[SM] Template {0}: {1} has no field \"{2}\"", t.name(), c.className, it.key());
  }
  // All members at once; only a failure is retried one member at a time,
  // so the error names the property without a copy of each value on every
  // build.
  try {
    e->apply(*component, c.properties);
    return;
  } catch (const engine::FieldError&) {
  }
  // Wrapping each property in an object of its own shows which one fails. Members that went in
  // before the failure are applied a second time.
  for (auto it = c.properties.begin(); it != c.properties.end(); ++it) {
    try {
      e->apply(*component, engine::Json{{it.key(), it.value()}});
    } catch (const engine::FieldError& err) {
      const std::string what = err.what();
      // A prefix test: a message that already starts with the field's name passes unchanged.
      // Otherwise the name is put in front, so "wrong type" for mass becomes: field "mass": wrong
      // type.
      if (what.rfind("field \"", 0) == 0) throw;
      throw engine::FieldError("field \"" + it.key() + "\": " + what);
    }
  }
}

// The unit primitives a visual may name, with their local boxes; any other
// mesh name stands for a mesh of an asset pack, whose box it brings along.
engine::Bounds PrimitiveBounds(const std::string& mesh) {
  if (mesh == "cylinder" || mesh == "capsule") return {{}, {1, 2, 1}};
  if (mesh == "plane") return {{}, {10, 0, 10}};
  if (mesh == "quad") return {{}, {1, 1, 0}};
  return {{}, {1, 1, 1}};  // box, sphere
}

void AddVisual(engine::GameObject& o, const TemplateVisual& v) {
  // Mesh and material are created anew for each object, so recolouring one instance through its
  // material leaves the others as they are.
  auto mesh = std::make_shared<engine::Mesh>(v.mesh);
  mesh->SetBounds(PrimitiveBounds(v.mesh));
  o.AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  auto material = std::make_shared<engine::Material>(v.mesh, nullptr);
  material->color = {v.color.x, v.color.y, v.color.z, v.color.w};
  o.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(std::move(material));
}

// A line with no points yet: its user (a laser sight) takes its colour.
void AddLine(engine::GameObject& o, const TemplateLine& l) {
  auto* line = o.AddComponent<engine::LineRenderer>();
  line->color = {l.color.x, l.color.y, l.color.z, l.color.w};
  line->startWidth = line->endWidth = l.width;
}

void AddSound(engine::GameObject& o, const TemplateSound& a) {
  auto* source = o.AddComponent<engine::AudioSource>();
  source->clip = a.clip;
  source->volume = a.volume;
  source->loop = a.loop;
  source->playOnAwake = a.playOnAwake;
  source->minDistance = a.minDistance;
  source->maxDistance = a.maxDistance;
}

// The triangles a mesh collider takes from the node's render mesh: its own
// when it has them, else the box around it (what primitives carry).
std::shared_ptr<const engine::MeshData> CollisionMesh(const engine::GameObject& o,
                                                      const std::string& named) {
  // The result is never null; with neither a render mesh nor a name it is returned without
  // vertices.
  auto data = std::make_shared<engine::MeshData>();
  const engine::MeshFilter* filter = o.GetComponent<engine::MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
  engine::Mesh other(named);
  // A name equal to the render mesh's own falls through to that mesh and its triangles. A
  // different name is represented by its box alone, held in the local variable that mesh then
  // points to.
  if (!named.empty() && (!mesh || mesh->name != named)) {
    other.SetBounds(PrimitiveBounds(named));
    mesh = &other;
  }
  if (!mesh) return data;
  if (!mesh->vertices.empty() && !mesh->triangles.empty()) {
    data->vertices = mesh->vertices;
    for (uint32_t i : mesh->triangles) data->indices.push_back(static_cast<int>(i));
    return data;
  }
  const engine::Vector3 lo = mesh->bounds().min(), hi = mesh->bounds().max();
  // The bits of i choose the corner: bit 0 picks x, bit 1 y, bit 2 z. Corner 5 (binary 101) is
  // therefore hi.x, lo.y, hi.z.
  for (int i = 0; i < 8; ++i)
    data->vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // Two triangles for each of the six sides; 0 2 1 and 1 2 3 are the low z side. In every triangle
  // the cross product of the first edge and the next points out of the box, so the index order
  // matters.
  data->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return data;
}

void AddColliders(engine::GameObject& o, const TemplateNode& n) {
  for (const TemplateCollider& c : n.colliders) {
    engine::Collider* added = nullptr;
    switch (c.shape) {
      case ColliderShape::Box: {
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->size = c.size;
        added = box;
        break;
      }
      case ColliderShape::Sphere: {
        auto* sphere = o.AddComponent<engine::SphereCollider>();
        sphere->radius = c.radius;
        added = sphere;
        break;
      }
      case ColliderShape::Capsule: {
        auto* capsule = o.AddComponent<engine::CapsuleCollider>();
        capsule->radius = c.radius;
        capsule->height = c.height;
        capsule->direction = c.axis;
        added = capsule;
        break;
      }
      case ColliderShape::Mesh: {
        auto* mesh = o.AddComponent<engine::MeshCollider>();
        // Reads the object's MeshFilter, so AddVisual must have run first, as it does in FillNode.
        mesh->mesh = CollisionMesh(o, c.mesh);
        added = mesh;
        break;
      }
    }
    // Each case above sets added, which this dereference depends on; a new shape needs its own
    // case.
    added->center = c.center;
    added->isTrigger = c.trigger;
  }
  if (n.rigidbody) {
    auto* rb = o.AddComponent<engine::Rigidbody>();
    rb->SetMass(n.rigidbody->mass);
    rb->SetDrag(n.rigidbody->drag);
    rb->SetAngularDrag(n.rigidbody->angularDrag);
    rb->SetKinematic(n.rigidbody->kinematic);
    rb->SetUseGravity(n.rigidbody->useGravity);
    rb->SetFreezeRotation(n.rigidbody->freezeRotation);
  }
}

// Adds everything a node describes except its transform and active flag, which the caller sets:
// Instantiate for the root, the loop below for children. The node must belong to t's tree, because
// the link stores a bare pointer to it and keeps only t alive.
void FillNode(engine::GameObject& o, const TemplateNode& n,
              const std::shared_ptr<const Template>& t, engine::Scene& scene, bool warnUnknown) {
  o.SetLayer(n.layer);
  o.SetTag(n.tag);
  auto* link = o.AddComponent<TemplateNodeLink>();
  link->owner = t;
  link->node = &n;
  for (const auto& c : n.components) AddComponent(o, c, *t, warnUnknown);
  if (n.visual) AddVisual(o, *n.visual);
  if (n.line) AddLine(o, *n.line);
  if (n.sound) AddSound(o, *n.sound);
  AddColliders(o, n);
  for (const auto& child : n.children) {
    engine::GameObject* c = scene.CreateObject(child.name, o.transform());
    c->SetActive(false);  // Awake only once the values are in
    c->transform()->SetLocalPosition(child.position);
    c->transform()->SetLocalRotation(engine::Quaternion::Euler(child.rotation));
    c->transform()->SetLocalScale(child.scale);
    FillNode(*c, child, t, scene, warnUnknown);
    // Comes after the child's whole subtree is filled. Its ancestors are still switched off at
    // this point, as Instantiate activates the root last.
    c->SetActive(child.active);
  }
}

}  // namespace

TemplateLibrary& TemplateLibrary::Shipped() {
  auto& lib = ShippedSlot();
  if (!lib) {
    // The slot is filled before loading, so if the folder is not found later calls return the same
    // empty library instead of trying again, until SetFolder resets it.
    lib = std::make_unique<TemplateLibrary>();
    lib->Load(FolderOverride() ? *FolderOverride()
                               : fs::path(Paths::StreamingPath(Paths::prefabsDirectory)));
  }
  return *lib;
}

// An empty path removes the override. Resetting the slot destroys the library, so references
// obtained from Shipped earlier must not be used afterwards; the next call to it reads the new
// folder.
void TemplateLibrary::SetFolder(const fs::path& folder) {
  if (folder.empty())
    FolderOverride().reset();
  else
    FolderOverride() = folder;
  ShippedSlot().reset();
}

// Adds to what the library already holds; call Clear first to replace it.
void TemplateLibrary::Load(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    Log::Error("[SM] Template folder not found: {0}", folder.string());
    return;
  }
  std::vector<fs::path> files;
  // The error-code overloads keep the walk from throwing. An error ends it early, and the files
  // found up to then are still loaded.
  for (auto it = fs::recursive_directory_iterator(
           folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) Log::Error("[SM] Template folder {0}: {1}", folder.string(), ec.message());
  // Catalogue order is the files' relative paths, sorted, whatever order
  // the file system lists them in.
  std::vector<std::pair<std::string, fs::path>> sorted;
  // For Items/Money.json the relative path loses its extension and gets backslashes, giving
  // Items\Money on every platform.
  for (const auto& f : files) {
    fs::path rel = f.lexically_relative(folder);
    rel.replace_extension();
    std::string path = rel.generic_string();
    std::replace(path.begin(), path.end(), '/', '\\');
    sorted.emplace_back(std::move(path), f);
  }
  std::sort(sorted.begin(), sorted.end());
  for (auto& [path, file] : sorted) {
    auto text = engine::ReadFile(file);
    if (!text) {
      Log::Error("[SM] Template file {0}: cannot be read", file.string());
      continue;
    }
    try {
      auto t = Template::ParseText(*text, file.string());
      const std::string stem = file.stem().string();
      // The comparison is exact, including case: Money.json must hold a template named Money.
      if (t->name() != stem) {
        Log::Error("[SM] Template file {0}: its name \"{1}\" differs from the file name",
                   file.string(), t->name());
        continue;
      }
      Add(std::move(path), std::move(t));
    } catch (const TemplateError& e) {
      Log::Error("[SM] Template file {0}", e.what());
    }
  }
}

void TemplateLibrary::Add(std::string path, std::shared_ptr<const Template> t) {
  // The size before the push is the new entry's index. For a repeated path emplace keeps the
  // earlier index, so FindPath returns the first template while entries() lists both. The path is
  // copied here because the next line moves it.
  byPath_.emplace(path, entries_.size());
  entries_.push_back({std::move(path), std::move(t)});
}

void TemplateLibrary::Clear() {
  entries_.clear();
  byPath_.clear();
}

std::shared_ptr<const Template> TemplateLibrary::FindPath(const std::string& path) const {
  auto it = byPath_.find(path);
  return it == byPath_.end() ? nullptr : entries_[it->second].value;
}

engine::GameObject* TemplateLibrary::Instantiate(const std::shared_ptr<const Template>& t,
                                                 engine::Scene& scene, TemplateRole role,
                                                 engine::Transform* parent,
                                                 engine::Vector3 position,
                                                 engine::Quaternion rotation) {
  if (!t) return nullptr;
  if (std::string missing = MissingClass(*t, role); !missing.empty()) {
    Log::Error("[SM] Cannot instantiate {0}: class {1} is not built", t->name(), missing);
    return nullptr;
  }
  // Unknown properties are reported for prototypes only, so the same warning is not repeated for
  // every live instance.
  const bool warn = role == TemplateRole::Prototype;
  // Declared outside the try so the handler can destroy a partly built object; it is still null if
  // CreateObject itself fails.
  engine::GameObject* o = nullptr;
  try {
    o = scene.CreateObject(t->name(), parent);
    o->SetActive(false);  // Awake only once the values are in
    // The halves come first, so later components find them.
    if (t->shared()) AddComponent(*o, *t->shared(), *t, warn);
    if (t->server() && role != TemplateRole::Client &&
        (role != TemplateRole::Builder || Buildable(*t->server())))
      AddComponent(*o, *t->server(), *t, warn);
    if (t->client() && role != TemplateRole::Server) AddComponent(*o, *t->client(), *t, warn);
    FillNode(*o, t->root(), t, scene, warn);
  } catch (const engine::FieldError& e) {
    Log::Error("[SM] Cannot instantiate {0}: {1}", t->name(), e.what());
    if (o) scene.Destroy(o);
    return nullptr;
  }
  // Set while the object is still inactive, so it is in its final place when switched on. The
  // caller's pose is used in place of the root node's own position and rotation.
  o->transform()->SetPositionAndRotation(position, rotation);
  // A prototype's root stays inactive whatever the template's active flag says.
  if (role != TemplateRole::Prototype) o->SetActive(t->root().active);
  return o;
}

}  // namespace qw

// One object template as data: its name, the classes of its shared, server
// and client halves with their property values, further components, its
// colliders, its visual and its child objects (seats, mount points and the
// like). Templates are read from JSON files under "Prefab/" in the shipped
// content (the format is described in docs/templates.md); building a scene
// object from one is TemplateLibrary's job. A parsed Template is immutable
// and may be read from any thread; parsing is done on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/Json.h"
#include "engine/math/Vector.h"

namespace qw {

// A template file that cannot be used; the text names the file and why.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One scripted component of a template: its registered class name and the
// property values to apply to it (members named after its fields).
struct TemplateComponent {
  std::string className;  // full type name, "Quenwick.Entities.ShItem"
  engine::Json properties = engine::Json::object();
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

struct TemplateCollider {
  ColliderShape shape = ColliderShape::Box;
  engine::Vector3 center;
  engine::Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;            // sphere, capsule
  float height = 2;               // capsule, along its axis
  int axis = 1;                   // capsule: 0 x, 1 y, 2 z
  std::string mesh;               // mesh collider: the visual's mesh when empty
  bool trigger = false;
};

// A rigid body on a node: its object moves by physics (or, kinematic, is
// moved by the game and pushes what it meets).
struct TemplateRigidbody {
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool kinematic = false;
  bool useGravity = true;
  bool freezeRotation = false;
};

// What the renderer draws for a node: a named mesh (a primitive or a mesh
// of an asset pack) with a colour and an optional texture.
struct TemplateVisual {
  std::string mesh;
  engine::Vector4 color{1, 1, 1, 1};
  std::string texture;
};

// A line drawn by a node (a laser sight's beam): its colour and width.
struct TemplateLine {
  engine::Vector4 color{1, 1, 1, 1};
  float width = 0.01f;  // m
};

// A sound source on a node: the clip's name and how it plays. Items and
// mounts name such nodes for their use, reload, shot and horn sounds.
struct TemplateSound {
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  float minDistance = 1;    // full volume inside, m
  float maxDistance = 500;  // silent beyond, m
};

// One object of the template's tree; the root is the template itself.
struct TemplateNode {
  std::string name;
  engine::Vector3 position;
  engine::Vector3 rotation;  // Euler angles, degrees
  engine::Vector3 scale{1, 1, 1};
  int layer = 0;
  std::string tag = "Untagged";
  bool active = true;
  std::vector<TemplateComponent> components;
  std::vector<TemplateCollider> colliders;
  std::optional<TemplateRigidbody> rigidbody;
  std::optional<TemplateVisual> visual;
  std::optional<TemplateLine> line;
  std::optional<TemplateSound> sound;
  std::vector<TemplateNode> children;
};

class Template {
 public:
  // Type-name prefix that short class names in template files receive.
  static constexpr const char* kEntitiesPrefix = "Quenwick.Entities.";
  static constexpr const char* kEntityClass = "Quenwick.Entities.ShEntity";

  // Parses one template; source names the file in errors. Throws
  // TemplateError on anything malformed.
  static std::shared_ptr<const Template> Parse(const engine::Json& json, const std::string& source);
  static std::shared_ptr<const Template> ParseText(std::string_view text,
                                                   const std::string& source);

  const std::string& name() const { return root_.name; }
  const std::string& source() const { return source_; }
  const TemplateNode& root() const { return root_; }
  // The halves; absent when the template has none.
  const std::optional<TemplateComponent>& shared() const { return shared_; }
  const std::optional<TemplateComponent>& server() const { return server_; }
  const std::optional<TemplateComponent>& client() const { return client_; }
  // True when its shared half is an entity class (see docs/templates.md).
  bool IsEntity() const;
  // True when any node of the tree has a visual.
  bool HasRenderer() const;

  // Class names as written in files: names without a '.' get the entities prefix.
  static std::string FullClassName(const std::string& name);

 private:
  std::string source_;
  TemplateNode root_;
  std::optional<TemplateComponent> shared_, server_, client_;
};

}  // namespace qw

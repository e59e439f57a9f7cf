// The Util functions that work on scene objects: mesh lookup (turning a
// skinned mesh into a plain one), layers, child lists, world and local
// boxes, the collision mask of a layer, shader replacement by the client's
// quality level, stripping an object down to its simulation parts, and the
// world builder's icon and outline. They act on the engine's headless
// render description, so the server and the tests use them without a
// window. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "foundation/TransformStruct.h"

namespace qw::Util {

// Shaders of the material replacement: "Null" for transparent materials,
// the unlit single-colour shader, and the quality shaders by level 0 to 2
// (unlit textured, simple diffuse, standard lit).
inline const engine::Shader* const nullShader = engine::Shader::Find(engine::Shader::kNull);
inline const engine::Shader* const colorShader = engine::Shader::Find(engine::Shader::kUnlitColor);
inline const std::array<const engine::Shader*, 3> shaders = {
    engine::Shader::Find(engine::Shader::kUnlitTexture),
    engine::Shader::Find(engine::Shader::kSimpleDiffuse),
    engine::Shader::Find(engine::Shader::kStandard)};

// A box counts as empty when its half-size has a squared length below 1e-10.
bool IsEmpty(const engine::Bounds& b);

// The object's shared mesh; a skinned renderer is turned into a plain mesh
// holder and renderer first. Null when the object has neither.
std::shared_ptr<engine::Mesh> GetMesh(engine::GameObject* object);
// The layer of the object and of all its descendants.
void SetLayer(engine::GameObject* object, int layer);
// World position and rotation in one step, then the local scale.
void SetTRS(engine::GameObject* object, const TransformStruct& trs);
// A new empty child at the parent's origin.
engine::GameObject* AddChild(engine::GameObject* object, const std::string& name);
// Destroys the oldest children (lowest indices, the higher of them first)
// until at most limit remain.
void LimitChildren(engine::GameObject* object, int limit);

// World box of the active mesh renderers, else of the colliders (inactive
// ones too), else a 1 m box at the object's position.
engine::Bounds GetWorldBounds(engine::GameObject* object);
// Box of a map-stored object (its object and main transform) in the main
// transform's space, scaled by that transform's local scale.
engine::Bounds GetLocalBounds(engine::GameObject* object, engine::Transform* mainT,
                              bool forceStatic);

// Gives the engine's layers the names of the game's layers (LayerIndex),
// which GetCollisionMask relies on; called once at start.
void NameLayers();
// The game's layer collision settings: a seated rider's body (the mounted,
// first-person mounted and hidden-rider layers) is met by rays only, so it
// never pushes the vehicle it sits in.
void SetLayerCollisions();
// The layers the object's layer collides with: layers 0 to 7 always, then
// every layer up to the first one without a name.
int GetCollisionMask(engine::GameObject* object);

// Replaces the shaders of every renderer under the object (inactive ones
// too) / of one renderer, for the client's shader level.
void ReplaceShader(engine::GameObject* object);
void ReplaceShader(engine::Renderer* renderer);

// Strips the object tree to its simulation parts: everything that only
// shows or sounds goes, components that need a companion first.
void DestroyExtras(engine::GameObject* object);
// Destroys the canvas object of every active interface graphic under the
// component's object.
void DestroyDecorations(engine::Component* component);

// World builder: an icon for an object that has no renderer, the outline.
void AddGizmos(engine::GameObject* object);
engine::Component* BoundsHighlightAdd(engine::GameObject* object, const engine::Bounds& bounds);
void BoundsHighlightRemove(engine::GameObject* object);

}  // namespace qw::Util

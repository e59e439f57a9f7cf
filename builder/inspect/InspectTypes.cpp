/*
 * Holds the single table of type records and answers lookups on it. RegisterInspectTypes fills the
 * table through Add, and Find and AssignableFrom read it afterwards. A type without a record finds
 * nothing and fits no holder but itself, so registration has to come before any lookup that
 * depends on a record.
 */
#include "builder/inspect/InspectTypes.h"

#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "entities/core/ShItem.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "foundation/Enums.h"
#include "foundation/ItemOption.h"

namespace qw::builder::inspect {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(TypeId id) const {
  auto it = types_.find(id);
  return it == types_.end() ? nullptr : &it->second;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
  // The id is copied first because info is moved from in the next statement. An existing record
  // under the same id is replaced, and the returned reference stays valid through later
  // insertions, so callers can adjust the record after adding it.
  const TypeId id = info.id;
  return types_.insert_or_assign(id, std::move(info)).first->second;
}

bool TypeRegistry::AssignableFrom(TypeId holder, TypeId type) const {
  if (holder == type) return true;
  const TypeInfo* t = Find(type);
  if (!t) return false;
  if (holder == typeid(AnyEnum)) return t->kind == TypeInfo::Kind::Enum;
  if (holder == typeid(AnyList)) return t->kind == TypeInfo::Kind::List;
  if (holder == typeid(AnyObject)) return t->kind == TypeInfo::Kind::Object;
  return false;
}

void RegisterInspectTypes() {
  TypeRegistry& r = TypeRegistry::Instance();
  // bool stands for the whole set: once it has a record, further calls return at once.
  if (r.Find(typeid(bool))) return;
  r.Plain<bool>("Boolean");
  r.Plain<int>("Int32");
  r.Plain<float>("Single");
  r.Plain<std::string>("String");
  r.Plain<engine::Vector2>("Vector2");
  r.Plain<engine::Vector3>("Vector3");
  r.Plain<engine::Vector4>("Vector4");
  r.Plain<engine::Quaternion>("Quaternion");
  r.Plain<engine::Color>("Color");
  // A record edited in place: a reference type, so a grown array gets new
  // default records (chance 1, counts 1, no item).
  r.Plain<ItemOption>("ItemOption").valueType = false;
  TypeInfo& texture = r.Plain<std::shared_ptr<engine::Texture>>("Texture2D");
  texture.valueType = false;
  // The wide keys get records with a name only. Their kind stays Plain, since AssignableFrom looks
  // at the kind of the concrete type and not at that of the holder.
  for (TypeId wide :
       {TypeId(typeid(AnyEnum)), TypeId(typeid(AnyList)), TypeId(typeid(AnyObject))}) {
    TypeInfo t;
    t.id = wide;
    t.name = wide == typeid(AnyEnum) ? "Enum" : wide == typeid(AnyList) ? "IList" : "Object";
    r.Add(std::move(t));
  }
  r.Enum<EntityState>("EntityState", {{"Unlocked", 0}, {"Locked", 1}, {"ForSale", 2}});
  r.Enum<InventoryType>("InventoryType", {{"None", 0}, {"Normal", 1}, {"Locked", 2}, {"Shop", 3}});
  r.Enum<WaypointType>("WaypointType",
                       {{"Player", 0}, {"Vehicle", 1}, {"Aircraft", 2}, {"Boat", 3}});
  r.Array<ItemOption>("ItemOption[]");
  r.ComponentList<Waypoint>("List`1");
  r.Component<ShDoor>("ShDoor");
  r.Component<ShItem>("ShItem");
  r.Component<SplineNode>("SplineNode");
  r.Component<Waypoint>("Waypoint");
  TypeInfo object;
  object.id = typeid(engine::GameObject);
  object.name = "GameObject";
  object.kind = TypeInfo::Kind::Object;
  object.valueType = false;
  // A whole object travels as an ObjectRef, unlike the component types above, whose values are
  // ComponentRef; component therefore stays false here.
  object.makeDefault = [] { return Value(ObjectRef()); };
  r.Add(std::move(object));
}

}  // namespace qw::builder::inspect

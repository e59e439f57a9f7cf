/*
 * Builds the rows with which the builder edits a selected object, one editor class per kind of
 * object. Each InitializeGUI calls its base class first, looks up the component it edits, and adds
 * rows made of a getter and a setter; the widgets call these to read and write the live object.
 * Transform edits are made on the target and then carried over to the rest of the selection, while
 * the component rows write to the target alone. MakeEditor picks the class by name, and the owner
 * then calls InitializeGUI and Fit in that order.
 */
#include "builder/inspect/ObjectEditors.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "builder/EditorManager.h"
#include "builder/SelectionHandle.h"
#include "builder/inspect/InspectorResolver.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/Heightmap.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/mapobjects/Zones.h"
#include "entities/transports/ShTransport.h"
#include "entities/triggers/Trigger.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/TransformStruct.h"
#include "foundation/Util.h"
#include "world/MapPlacement.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"

namespace qw::builder::inspect {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

EditorManager* Manager() { return EditorManager::Current(); }

// Returns a copy, empty when there is no manager, so callers can loop over it without a null test
// and without being disturbed if the selection changes meanwhile.
std::vector<GameObject*> Selected() {
  EditorManager* m = Manager();
  return m ? m->Selection() : std::vector<GameObject*>{};
}

// The setters call this once, after the target and the other objects have all been written, so the
// manager is told about the finished state.
void SelectionMoved() {
  if (EditorManager* m = Manager()) m->SelectionUpdated();
}

// Gives null for a value that is not a ComponentRef, for an empty reference and for a component of
// another class. The setters treat all three as "nothing chosen".
template <class C>
C* ComponentIn(const Value& v) {
  const auto* r = std::any_cast<ComponentRef>(&v);
  return r ? dynamic_cast<C*>(r->Get()) : nullptr;
}

// An object's interior number is the position of its parent, the place object, among that parent's
// siblings. An object without a parent counts as being in interior 0.
int PlaceOf(const GameObject* o) {
  const engine::Transform* p = o->transform()->parent();
  return p ? p->GetSiblingIndex() : 0;
}

}  // namespace

// Base: interior, position, rotation.

BaseEditor::BaseEditor(std::string name) : ui::Element(std::move(name)) {
  layout.kind = ui::LayoutGroup::Kind::Vertical;
  layout.padding = PADDING;
  layout.spacing = 2;
}

// Rows are added under mTransform, so BaseEditor::InitializeGUI has to run before this. When no
// widget fits the type the row is left out and null is returned, which is why the inspector fields
// are tested before they are refreshed.
TypeInspector* BaseEditor::AddWidget(TypeId type, int set, const std::string& label,
                                     TypeInspector::Getter get, TypeInspector::Setter set_) {
  auto w = InspectorResolver::GetInspector(type, set);
  if (!w) {
    engine::Log::Warn("[BLDR] {0} skips its row {1}", name, label);
    return nullptr;
  }
  return TypeInspector::Initialize(std::move(w), label, mTransform, std::move(get),
                                   std::move(set_));
}

InspectorButton* BaseEditor::CreateInspectorButton(std::function<void()> action,
                                                   const std::string& label) {
  auto* b = mTransform->Add<InspectorButton>();
  b->Initialize(std::move(action), label);
  return b;
}

// Adds up the padding, the heights of the visible rows and the gaps between them. Two rows of 20
// and 30 with spacing 2 give 2 * PADDING + 52. With no rows the gap count is held at 0 and does
// not become -1.
float BaseEditor::Fit() {
  float h = 2 * PADDING;
  int rows = 0;
  for (const auto& c : children()) {
    if (c->destroyed() || !c->active) continue;
    if (auto* w = dynamic_cast<TypeInspector*>(c.get()))
      h += w->Fit();
    else
      h += c->sizeDelta.y;
    ++rows;
  }
  h += layout.spacing * static_cast<float>(std::max(rows - 1, 0));
  sizeDelta.y = h;
  return h;
}

// The transform rows are read again only while the gizmo is in use, as the drag changes the object
// without going through these rows.
void BaseEditor::OnFrame() {
  if (const SelectionHandle* h = SelectionHandle::Current(); h && h->isUsing) UpdateTransform();
}

void BaseEditor::UpdateTransform() {
  if (position_inspector) position_inspector->UpdateGUI();
  if (rotation_inspector) rotation_inspector->UpdateGUI();
}

// Sets mTransform and the target before any row is made, since AddWidget and the getters rely on
// them. The row functions ask for the target at every call instead of keeping a pointer, and fall
// back to a default value or do nothing when it is null.
void BaseEditor::InitializeGUI(GameObject* target) {
  mTransform = this;
  targetTransform = target;
  interior_inspector = AddWidget(
      typeid(int), 0, "Interior",
      [this] {
        GameObject* t = Target();
        return Value(t ? PlaceOf(t) : 0);
      },
      [](Value v) {
        // A negative entry is treated as interior 0.
        const int index = std::max(ValueAs<int>(v), 0);
        EditorManager* m = Manager();
        SceneManager* sm = SceneManager::Current();
        if (!m || !sm) return;
        m->SetInterior(index);
        // The place objects are the root's children (a refused index made none).
        if (index >= sm->root()->childCount()) return;
        engine::Transform* place = sm->root()->GetChild(index);
        // The whole selection is moved to the chosen place, not just the target whose number the
        // row shows.
        for (GameObject* o : m->Selection()) o->transform()->SetParent(place, true);
      });
  position_inspector = AddWidget(
      typeid(Vector3), 0, "Position",
      [this] {
        GameObject* t = Target();
        return Value(t ? t->transform()->position() : Vector3{});
      },
      [this](Value v) {
        GameObject* t = Target();
        if (!t) return;
        const Vector3 to = ValueAs<Vector3>(v);
        // The offset has to be taken before the target moves, or it would be zero. If the target
        // goes from x = 2 to x = 5, another selected object at x = 10 goes to 13 and keeps its own
        // rotation and scale.
        const Vector3 offset = to - t->transform()->position();
        t->transform()->SetPosition(to);
        for (GameObject* o : Selected()) {
          if (o == t) continue;
          const engine::Transform* ot = o->transform();
          Util::SetTRS(o,
                       TransformStruct(ot->position() + offset, ot->rotation(), ot->localScale()));
        }
        SelectionMoved();
      });
  rotation_inspector = AddWidget(
      typeid(Vector3), 0, "Rotation",
      [this] {
        GameObject* t = Target();
        return Value(t ? t->transform()->rotation().EulerAngles() : Vector3{});
      },
      [this](Value v) {
        GameObject* t = Target();
        if (!t) return;
        const Quaternion q = Quaternion::Euler(ValueAs<Vector3>(v));
        // The change from the world rotation it had, which is what the
        // others turn by, whatever their place's rotation.
        const Quaternion change = q * Quaternion::Inverse(t->transform()->rotation());
        // This has to follow the computation of change, which needs the old rotation. If the
        // target turns about the vertical axis from 30 to 90 degrees, an object standing at 10
        // ends at 70. Each object turns where it stands, as no position is written.
        t->transform()->SetRotation(q);
        for (GameObject* o : Selected())
          if (o != t) o->transform()->SetRotation(change * o->transform()->rotation());
        SelectionMoved();
      });
}

// Scale, shared by the template and scalable editors.

namespace {

// A free function, because the two editors that use it derive from different bases. The target is
// passed as a function so that the row asks for the current one each time it reads or writes.
TypeInspector* AddScale(BaseEditor& e, const std::function<GameObject*()>& target) {
  return e.AddWidget(
      typeid(Vector3), 0, "Scale",
      [target] {
        GameObject* t = target();
        return Value(t ? t->transform()->localScale() : Vector3{1, 1, 1});
      },
      [target](Value v) {
        GameObject* t = target();
        if (!t) return;
        const Vector3 before = t->transform()->localScale();
        const Vector3 after = ValueAs<Vector3>(v);
        t->transform()->SetLocalScale(after);
        // An axis the target had at 0 has no ratio: the others keep theirs.
        auto ratio = [](float from, float to) { return from == 0 ? 1.0f : to / from; };
        // The others are scaled by the same factor per axis and do not take over the target's
        // size. A target going from (1, 2, 1) to (2, 2, 3) gives (2, 1, 3), so an object at (4, 4,
        // 4) becomes (8, 4, 12).
        const Vector3 r{ratio(before.x, after.x), ratio(before.y, after.y),
                        ratio(before.z, after.z)};
        for (GameObject* o : Selected()) {
          if (o == t) continue;
          const Vector3 s = o->transform()->localScale();
          o->transform()->SetLocalScale({s.x * r.x, s.y * r.y, s.z * r.z});
        }
        SelectionMoved();
      });
}

}  // namespace

void TemplateEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  scale_inspector = AddScale(*this, [this] { return Target(); });
}

// Adds the scale row to the refresh, so that it follows a gizmo drag together with position and
// rotation.
void TemplateEditor::UpdateTransform() {
  BaseEditor::UpdateTransform();
  if (scale_inspector) scale_inspector->UpdateGUI();
}

void ScalableEditor::InitializeGUI(GameObject* target) {
  EntityEditor::InitializeGUI(target);
  scale_inspector = AddScale(*this, [this] { return Target(); });
}

void ScalableEditor::UpdateTransform() {
  EntityEditor::UpdateTransform();
  if (scale_inspector) scale_inspector->UpdateGUI();
}

// Heightmap, speed boost.

void HeightmapEditor::InitializeGUI(GameObject* target) {
  TemplateEditor::InitializeGUI(target);
  // The component is looked up once per target and then read with Get() at each use. If the target
  // lacks it, the row still appears but shows an empty value and ignores edits. The other editors
  // below work in the same way.
  _heightmap = target ? target->GetComponent<Heightmap>() : nullptr;
  texture_inspector = AddWidget(
      typeid(std::shared_ptr<engine::Texture>), 0, "Heightmap",
      [this] {
        Heightmap* h = _heightmap.Get();
        return Value(h ? h->heightmap : std::shared_ptr<engine::Texture>());
      },
      [this](Value v) {
        // The new texture goes through CreateTerrain and is not assigned to the field, whereas the
        // getter reads the heightmap field directly.
        if (Heightmap* h = _heightmap.Get())
          h->CreateTerrain(ValueAs<std::shared_ptr<engine::Texture>>(v));
      });
}

void SpeedBoostZoneEditor::InitializeGUI(GameObject* target) {
  TemplateEditor::InitializeGUI(target);
  _speedBoostZone = target ? target->GetComponent<SpeedBoostZone>() : nullptr;
  boost_inspector = AddWidget(
      typeid(float), 0, "Boost",
      [this] {
        SpeedBoostZone* z = _speedBoostZone.Get();
        return Value(z ? z->boost : 0.0f);
      },
      [this](Value v) {
        // The boost is written straight to the zone and applies to the target only, even when
        // several zones are selected.
        if (SpeedBoostZone* z = _speedBoostZone.Get()) z->boost = ValueAs<float>(v);
      });
}

// Spline node.

void SplineNodeEditor::SetPrevious(engine::Component* value) {
  // A link is stored at both ends, and Compute is called on the node whose next has changed. Here
  // that is the previous node p and not the edited one, which is why node itself is not computed.
  SplineNode* node = _splineNode.Get();
  if (!node) return;
  if (value) {
    auto* p = dynamic_cast<SplineNode*>(value);
    node->previous = p;
    // When p already leads to this node, neither its link nor its curve needs touching.
    if (p && p->next.Get() != node) {
      p->next = node;
      p->Compute();
    }
    return;
  }
  // The neighbour is released before node->previous is cleared, since that field is the way to
  // reach it. Its next is cleared only if it still points here; otherwise it belongs to another
  // node and stays.
  if (SplineNode* p = node->previous.Get(); p && p->next.Get() == node) {
    p->next = nullptr;
    p->Compute();
  }
  node->previous = nullptr;
}

void SplineNodeEditor::SetNext(engine::Component* value) {
  SplineNode* node = _splineNode.Get();
  if (!node) return;
  if (value) {
    auto* n = dynamic_cast<SplineNode*>(value);
    node->next = n;
    if (n && n->previous.Get() != node) n->previous = node;
  } else {
    // As in SetPrevious, the old neighbour has to be reached through node->next before that is
    // cleared, and it is released only if it still points back here.
    if (SplineNode* n = node->next.Get(); n && n->previous.Get() == node) n->previous = nullptr;
    node->next = nullptr;
  }
  // The edited node's own next was set or cleared, so it is computed on both paths, after the
  // links are in place.
  node->Compute();
}

void SplineNodeEditor::InitializeGUI(GameObject* target) {
  TemplateEditor::InitializeGUI(target);
  _splineNode = target ? target->GetComponent<SplineNode>() : nullptr;
  // Set 1 is asked for so that the widget picks a node placed in the scene; set 0 would offer item
  // templates.
  previous_inpsector = AddWidget(
      typeid(SplineNode), 1, "Previous Node",
      [this] {
        SplineNode* n = _splineNode.Get();
        return Value(ComponentRef(n ? n->previous.Get() : nullptr));
      },
      [this](Value v) { SetPrevious(ComponentIn<engine::Component>(v)); });
  next_inspector = AddWidget(
      typeid(SplineNode), 1, "Next Node",
      [this] {
        SplineNode* n = _splineNode.Get();
        return Value(ComponentRef(n ? n->next.Get() : nullptr));
      },
      [this](Value v) { SetNext(ComponentIn<engine::Component>(v)); });
  CreateInspectorButton([this] { CreateNext(); }, "Create Next");
}

// Extends the spline by one node: it places a second object of the same prefab in the same
// interior, links it after this one and selects it. Without a scene manager, a target or a spline
// node it does nothing.
void SplineNodeEditor::CreateNext() {
  SplineNode* node = _splineNode.Get();
  GameObject* self = Target();
  SceneManager* sm = SceneManager::Current();
  if (!node || !self || !sm) return;
  // An existing next node is never replaced here, so the button extends a spline only at its end.
  if (node->next.Get()) {
    engine::Log::Error("[BLDR] Next node already exists");
    return;
  }
  const engine::Transform* t = self->transform();
  // The new node stands 5 units ahead along this node's forward axis, with the same rotation: a
  // node at the origin without rotation gets its successor at (0, 0, 5).
  GameObject* copy =
      MapPlacement::InstantiateEditor(SceneMap::Of(*sm), Util::GetPrefabIndex(*self), PlaceOf(self),
                                      t->position() + t->forward() * 5.0f, t->rotation());
  if (!copy) return;
  // Scale is not among the arguments of the placement call, so it is copied separately, before
  // SetNext computes the link to the new node.
  copy->transform()->SetLocalScale(t->localScale());
  auto* next = copy->GetComponent<SplineNode>();
  SetNext(next);
  if (next) next->previous = node;
  // Done last, because a changed selection makes the inspector panel replace this editor with one
  // for the new node. Pressing the button there continues the chain.
  if (EditorManager* m = Manager()) m->SetSelection(copy);
}

// Entities.

void EntityEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  _entity = target ? target->GetComponent<ShEntity>() : nullptr;
  // A newly placed entity has not met its server half yet, whose values
  // these rows edit and a save writes.
  if (ShEntity* e = _entity.Get(); e && !e->svEntity) e->LinkHalves();
  // The text lives on the server half. Without one the row reads as empty and an edit is dropped.
  dataInspector = AddWidget(
      typeid(std::string), 0, "Data",
      [this] {
        ShEntity* e = _entity.Get();
        return Value(e && e->svEntity ? e->svEntity->data : std::string());
      },
      [this](Value v) {
        if (ShEntity* e = _entity.Get(); e && e->svEntity)
          e->svEntity->data = ValueAs<std::string>(v);
      });
  // Whether the row exists is decided once, when the editor is built; an entity without an
  // inventory gets none.
  if (ShEntity* e = _entity.Get(); e && e->HasInventory())
    inventory_inspector = AddWidget(
        typeid(std::vector<ItemOption>), 0, "Inventory",
        [this] {
          ShEntity* en = _entity.Get();
          return Value(en && en->svEntity ? en->svEntity->itemOptions : std::vector<ItemOption>{});
        },
        [this](Value v) {
          // The getter hands out a copy of the array, so changes reach the entity only here, where
          // the whole array is written back.
          if (ShEntity* en = _entity.Get(); en && en->svEntity)
            en->svEntity->itemOptions = ValueAs<std::vector<ItemOption>>(v);
        });
}

void PlayerEditor::InitializeGUI(GameObject* target) {
  EntityEditor::InitializeGUI(target);
  _player = target ? target->GetComponent<ShPlayer>() : nullptr;
  // A player placed in the builder meets its server half here, as the
  // entity rows did.
  if (ShPlayer* p = _player.Get(); p && !p->svPlayer && p->svEntity) {
    // This depends on EntityEditor::InitializeGUI having linked svEntity just before. The service
    // named by the server entity is preferred; if there is none, the server entity itself is used
    // when it is a ServerPlayerService.
    p->svPlayer = p->svEntity->playerService;
    if (!p->svPlayer) p->svPlayer = dynamic_cast<ServerPlayerService*>(p->svEntity);
  }
  stop_inspector = AddWidget(
      typeid(bool), 0, "Stop",
      [this] {
        ShPlayer* p = _player.Get();
        return Value(p && p->svPlayer && p->svPlayer->Stopped());
      },
      [this](Value v) {
        if (ShPlayer* p = _player.Get(); p && p->svPlayer)
          p->svPlayer->SetStopped(ValueAs<bool>(v));
      });
}

void TransportEditor::InitializeGUI(GameObject* target) {
  EntityEditor::InitializeGUI(target);
  _transport = target ? target->GetComponent<ShTransport>() : nullptr;
  for_sale_inspector = AddWidget(
      typeid(bool), 0, "For Sale",
      [this] {
        ShTransport* t = _transport.Get();
        return Value(t && t->state == EntityState::ForSale);
      },
      [this](Value v) {
        // The state has more values than a checkbox can show. Locked reads as unticked just like
        // Unlocked, and writing false sets Unlocked.
        if (ShTransport* t = _transport.Get())
          t->state = ValueAs<bool>(v) ? EntityState::ForSale : EntityState::Unlocked;
      });
}

void TriggerEditor::InitializeGUI(GameObject* target) {
  ScalableEditor::InitializeGUI(target);
  _trigger = target ? target->GetComponent<ShTrigger>() : nullptr;
  enterEventInspector = AddWidget(
      typeid(std::string), 0, "Enter Event",
      [this] {
        ShTrigger* t = _trigger.Get();
        return Value(t ? t->enterEvent : std::string());
      },
      [this](Value v) {
        if (ShTrigger* t = _trigger.Get()) t->enterEvent = ValueAs<std::string>(v);
      });
  exitEventInspector = AddWidget(
      typeid(std::string), 0, "Exit Event",
      [this] {
        ShTrigger* t = _trigger.Get();
        return Value(t ? t->exitEvent : std::string());
      },
      [this](Value v) {
        if (ShTrigger* t = _trigger.Get()) t->exitEvent = ValueAs<std::string>(v);
      });
  colorInspector = AddWidget(
      typeid(engine::Color), 0, "Color",
      [this] {
        ShTrigger* t = _trigger.Get();
        return Value(t ? t->color : engine::Color{});
      },
      [this](Value v) {
        ShTrigger* t = _trigger.Get();
        if (!t) return;
        const auto c = ValueAs<engine::Color>(v);
        // With a client half present the colour is handed to its SetColor; without one it is
        // stored in the field directly. The getter reads the field in both cases.
        if (t->clTrigger)
          t->clTrigger->SetColor(c);
        else
          t->color = c;
      });
}

// Doors.

void DoorEditor::SetOther(ShDoor* partner) {
  ShDoor* door = _door.Get();
  if (!door) return;
  ShDoor* old = door->Other();
  // A link is both ways: the door this one leaves, and the door the new
  // partner leaves, no longer point at them.
  if (old && old != partner && old->Other() == door) old->SetLinkedDoor(nullptr);
  if (partner && partner != door) {
    if (ShDoor* theirs = partner->Other(); theirs && theirs != door && theirs->Other() == partner)
      theirs->SetLinkedDoor(nullptr);
    partner->SetLinkedDoor(door);
  }
  // This also handles clearing: with a null partner the block above is skipped and the door simply
  // loses its link.
  door->SetLinkedDoor(partner);
}

void DoorEditor::InitializeGUI(GameObject* target) {
  ScalableEditor::InitializeGUI(target);
  _door = target ? target->GetComponent<ShDoor>() : nullptr;
  // Another door is a placed object, hence set 1, while the key row below uses set 0 because a key
  // is an item template.
  other_inspector = AddWidget(
      typeid(ShDoor), 1, "Other Door",
      [this] {
        ShDoor* d = _door.Get();
        return Value(ComponentRef(d ? d->Other() : nullptr));
      },
      [this](Value v) { SetOther(ComponentIn<ShDoor>(v)); });
  key_inspector = AddWidget(
      typeid(ShItem), 0, "Key",
      [this] {
        ShDoor* d = _door.Get();
        if (!d) return Value(ComponentRef());
        // The server half's key is shown when there is one. Otherwise the key is found from the
        // kept index, which counts only while hasKey is set.
        if (d->svDoor) return Value(ComponentRef(d->svDoor->key));
        SceneManager* sm = SceneManager::Current();
        return Value(
            ComponentRef(sm && d->kept.hasKey ? sm->GetEntity<ShItem>(d->kept.keyIndex) : nullptr));
      },
      [this](Value v) {
        ShDoor* d = _door.Get();
        if (!d) return;
        ShItem* key = ComponentIn<ShItem>(v);
        // The kept record is written in every case and the server half when it exists, so the
        // getter gives the same answer by either route. Having no key is also written as index 0,
        // so hasKey has to be tested before the index is used.
        d->kept.hasKey = key != nullptr;
        d->kept.keyIndex = key ? key->index : 0;
        if (SvDoor* s = d->svDoor) {
          s->key = key;
          s->hasKey = key != nullptr;
          s->keyIndex = d->kept.keyIndex;
        }
      });
}

void ApartmentEditor::InitializeGUI(GameObject* target) {
  DoorEditor::InitializeGUI(target);
  _apartment = target ? target->GetComponent<ShApartment>() : nullptr;
  price_inspector = AddWidget(
      typeid(int), 0, "Price",
      [this] {
        ShApartment* a = _apartment.Get();
        return Value(a ? static_cast<int>(a->value) : 0);
      },
      [this](Value v) {
        if (ShApartment* a = _apartment.Get()) a->value = ValueAs<int>(v);
      });
  limit_inspector = AddWidget(
      typeid(int), 0, "Limit",
      [this] {
        ShApartment* a = _apartment.Get();
        return Value(a ? static_cast<int>(a->limit) : 0);
      },
      [this](Value v) {
        // Both limits are set together, so they agree after an edit.
        if (ShApartment* a = _apartment.Get()) a->limit = a->recordLimit = ValueAs<int>(v);
      });
}

// Audio, markers, waypoints.

void AudioPlayerEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  _audioPlayer = target ? target->GetComponent<AudioPlayer>() : nullptr;
  // Each row gets its own copy of this lookup, which goes from the player to its source at every
  // call and gives null when either is missing.
  auto source = [this]() -> engine::AudioSource* {
    AudioPlayer* a = _audioPlayer.Get();
    return a ? a->audioSource.Get() : nullptr;
  };
  maxDistance_inspector = AddWidget(
      typeid(float), 0, "Max Distance",
      [source] {
        engine::AudioSource* s = source();
        return Value(s ? s->maxDistance : 0.0f);
      },
      [this, source](Value v) {
        if (engine::AudioSource* s = source()) s->maxDistance = ValueAs<float>(v);
        // The bounds are updated after the new maximum distance has been stored. The minimum
        // distance and volume rows do not need this call.
        if (AudioPlayer* a = _audioPlayer.Get()) a->UpdateBounds();
      });
  minDistance_inspector = AddWidget(
      typeid(float), 0, "Min Distance",
      [source] {
        engine::AudioSource* s = source();
        return Value(s ? s->minDistance : 0.0f);
      },
      [source](Value v) {
        if (engine::AudioSource* s = source()) s->minDistance = ValueAs<float>(v);
      });
  volume_inspector = AddWidget(
      typeid(float), 0, "Volume",
      [source] {
        engine::AudioSource* s = source();
        return Value(s ? s->volume : 0.0f);
      },
      [source](Value v) {
        if (engine::AudioSource* s = source()) s->volume = ValueAs<float>(v);
      });
}

void MapMarkerEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  _mapMarker = target ? target->GetComponent<MapMarker>() : nullptr;
  name_inspector = AddWidget(
      typeid(std::string), 0, "Name",
      [this] {
        MapMarker* m = _mapMarker.Get();
        return Value(m ? m->locationName : std::string());
      },
      [this](Value v) {
        MapMarker* m = _mapMarker.Get();
        if (!m) return;
        m->locationName = ValueAs<std::string>(v);
        // The marker's label holds its own copy of the name, so it has to be set too or it would
        // go on showing the old one. A marker without a label just keeps the name.
        if (auto* label = m->gameObject()->GetComponent<engine::TextLabel>())
          label->text = m->locationName;
      });
}

void SpawnLocationEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  _spawnLocation = target ? target->GetComponent<SpawnLocation>() : nullptr;
  name_inspector = AddWidget(
      typeid(std::string), 0, "Name",
      [this] {
        SpawnLocation* s = _spawnLocation.Get();
        return Value(s ? s->locationName : std::string());
      },
      [this](Value v) {
        if (SpawnLocation* s = _spawnLocation.Get()) s->locationName = ValueAs<std::string>(v);
      });
}

void WaypointEditor::InitializeGUI(GameObject* target) {
  BaseEditor::InitializeGUI(target);
  _waypoint = target ? target->GetComponent<Waypoint>() : nullptr;
  neighbors_inspector = AddWidget(
      typeid(ListOf<Waypoint>), 0, "Neighbors",
      [this] {
        // The list widget works on ComponentRefs, the type the registry names for
        // ListOf<Waypoint>, so the neighbours are converted here and back in the setter. Empty
        // neighbours are kept, so positions in the row match those in the waypoint.
        ComponentRefs refs;
        if (Waypoint* w = _waypoint.Get())
          for (const auto& n : w->neighbors) refs.emplace_back(n.Get());
        return Value(refs);
      },
      [this](Value v) {
        Waypoint* w = _waypoint.Get();
        if (!w) return;
        // The list is rebuilt as a whole. An empty reference becomes an empty neighbour and is not
        // dropped, so a slot just added by growing the list remains until a waypoint is chosen for
        // it.
        w->neighbors.clear();
        for (const auto& r : ValueAs<ComponentRefs>(v))
          w->neighbors.emplace_back(dynamic_cast<Waypoint*>(r.Get()));
      });
  CreateInspectorButton([this] { CreateNext(); }, "Create Next");
}

void WaypointEditor::CreateNext() {
  Waypoint* w = _waypoint.Get();
  SceneManager* sm = SceneManager::Current();
  if (!w || !sm) return;
  // Creating and linking the waypoint is left to AddNext; null means that none was made, and the
  // selection then stays as it was.
  Waypoint* next = w->AddNext(SceneMap::Of(*sm));
  if (!next) return;
  if (EditorManager* m = Manager()) m->SetSelection(next->gameObject());
}

// By name.

std::unique_ptr<BaseEditor> MakeEditor(const std::string& editorType) {
  using Maker = std::unique_ptr<BaseEditor> (*)();
  // Built on the first call and kept. The lambdas are stored as plain function pointers, so they
  // can capture nothing and must return exactly std::unique_ptr<BaseEditor>, which is why the
  // derived pointers are wrapped.
  static const std::unordered_map<std::string, Maker> makers = {
      {"pb_BaseEditor", [] { return std::make_unique<BaseEditor>(); }},
      {"pb_TemplateEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<TemplateEditor>()); }},
      {"pb_PrefabEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<TemplateEditor>()); }},
      {"pb_HeightmapEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<HeightmapEditor>()); }},
      {"pb_SpeedBoostZoneEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<SpeedBoostZoneEditor>()); }},
      {"pb_SplineNodeEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<SplineNodeEditor>()); }},
      {"pb_EntityEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<EntityEditor>()); }},
      {"pb_PlayerEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<PlayerEditor>()); }},
      {"pb_TransportEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<TransportEditor>()); }},
      {"pb_ScalableEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<ScalableEditor>()); }},
      {"pb_TriggerEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<TriggerEditor>()); }},
      {"pb_DoorEditor", [] { return std::unique_ptr<BaseEditor>(std::make_unique<DoorEditor>()); }},
      {"pb_ApartmentEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<ApartmentEditor>()); }},
      {"pb_AudioPlayerEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<AudioPlayerEditor>()); }},
      {"pb_MapMarkerEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<MapMarkerEditor>()); }},
      {"pb_SpawnLocationEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<SpawnLocationEditor>()); }},
      {"pb_WaypointEditor",
       [] { return std::unique_ptr<BaseEditor>(std::make_unique<WaypointEditor>()); }},
  };
  auto it = makers.find(editorType);
  // An unknown name gets the template editor, so the result is never null and
  // InspectorPanel::Rebuild can use it without a test.
  if (it == makers.end()) return std::make_unique<TemplateEditor>();
  return it->second();
}

}  // namespace qw::builder::inspect

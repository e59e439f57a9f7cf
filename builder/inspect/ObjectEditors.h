// The object editors of the inspector panel: one per kind of map object,
// chosen by the name its map record gives (Parameters::EditorType). An
// editor lists one value widget per member a map file stores, in a
// vertical list, each bound to a get and a set on the object's components;
// every class adds its rows after its base's. Edits of the transform apply
// to the whole selection. An editor holds no value of its own: each is
// read from and written to the object at once. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "builder/inspect/TypeInspector.h"
#include "engine/core/GameObject.h"

namespace qw {
class AudioPlayer;
class Heightmap;
class MapMarker;
class ShApartment;
class ShDoor;
class ShEntity;
class ShPlayer;
class ShTransport;
class ShTrigger;
class SpawnLocation;
class SpeedBoostZone;
class SplineNode;
class Waypoint;
}  // namespace qw

namespace qw::builder::inspect {

class BaseEditor : public ui::Element {
 public:
  static constexpr float PADDING = 2;

  explicit BaseEditor(std::string name = "pb_BaseEditor");
  engine::Handle<engine::GameObject> targetTransform;  // the edited object
  ui::Element* mTransform = nullptr;                   // the widgets' parent
  TypeInspector *interior_inspector = nullptr, *position_inspector = nullptr,
                *rotation_inspector = nullptr;

  virtual void InitializeGUI(engine::GameObject* target);
  // Shows the transform again without writing it back.
  virtual void UpdateTransform();
  InspectorButton* CreateInspectorButton(std::function<void()> action, const std::string& label);
  // Each frame: the transform rows follow a gizmo drag.
  void OnFrame();
  // The list's height from its rows.
  float Fit();

  // A widget from the set for the type, bound and added; null (the row is
  // skipped, the resolver logs it) when no widget edits the type.
  TypeInspector* AddWidget(TypeId type, int set, const std::string& label,
                           TypeInspector::Getter get, TypeInspector::Setter set_);

 protected:
  engine::GameObject* Target() const { return targetTransform.Get(); }
};

class TemplateEditor : public BaseEditor {
 public:
  explicit TemplateEditor(std::string name = "pb_TemplateEditor") : BaseEditor(std::move(name)) {}
  TypeInspector* scale_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
  void UpdateTransform() override;
};

class HeightmapEditor : public TemplateEditor {
 public:
  HeightmapEditor() : TemplateEditor("pb_HeightmapEditor") {}
  engine::Handle<Heightmap> _heightmap;
  TypeInspector* texture_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class SpeedBoostZoneEditor : public TemplateEditor {
 public:
  SpeedBoostZoneEditor() : TemplateEditor("pb_SpeedBoostZoneEditor") {}
  engine::Handle<SpeedBoostZone> _speedBoostZone;
  TypeInspector* boost_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class SplineNodeEditor : public TemplateEditor {
 public:
  SplineNodeEditor() : TemplateEditor("pb_SplineNodeEditor") {}
  engine::Handle<SplineNode> _splineNode;
  TypeInspector *previous_inpsector = nullptr, *next_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
  void CreateNext();
  void SetPrevious(engine::Component* node);
  void SetNext(engine::Component* node);
};

class EntityEditor : public BaseEditor {
 public:
  explicit EntityEditor(std::string name = "pb_EntityEditor") : BaseEditor(std::move(name)) {}
  engine::Handle<ShEntity> _entity;
  TypeInspector *dataInspector = nullptr, *inventory_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class PlayerEditor : public EntityEditor {
 public:
  PlayerEditor() : EntityEditor("pb_PlayerEditor") {}
  engine::Handle<ShPlayer> _player;
  TypeInspector* stop_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class TransportEditor : public EntityEditor {
 public:
  TransportEditor() : EntityEditor("pb_TransportEditor") {}
  engine::Handle<ShTransport> _transport;
  TypeInspector* for_sale_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class ScalableEditor : public EntityEditor {
 public:
  explicit ScalableEditor(std::string name = "pb_ScalableEditor") : EntityEditor(std::move(name)) {}
  TypeInspector* scale_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
  void UpdateTransform() override;
};

class TriggerEditor : public ScalableEditor {
 public:
  TriggerEditor() : ScalableEditor("pb_TriggerEditor") {}
  engine::Handle<ShTrigger> _trigger;
  TypeInspector *enterEventInspector = nullptr, *exitEventInspector = nullptr,
                *colorInspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class DoorEditor : public ScalableEditor {
 public:
  explicit DoorEditor(std::string name = "pb_DoorEditor") : ScalableEditor(std::move(name)) {}
  engine::Handle<ShDoor> _door;
  TypeInspector *other_inspector = nullptr, *key_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
  // Links this door with the partner (null clears the link).
  void SetOther(ShDoor* partner);
};

class ApartmentEditor : public DoorEditor {
 public:
  ApartmentEditor() : DoorEditor("pb_ApartmentEditor") {}
  engine::Handle<ShApartment> _apartment;
  TypeInspector *price_inspector = nullptr, *limit_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class AudioPlayerEditor : public BaseEditor {
 public:
  AudioPlayerEditor() : BaseEditor("pb_AudioPlayerEditor") {}
  engine::Handle<AudioPlayer> _audioPlayer;
  TypeInspector *maxDistance_inspector = nullptr, *minDistance_inspector = nullptr,
                *volume_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class MapMarkerEditor : public BaseEditor {
 public:
  MapMarkerEditor() : BaseEditor("pb_MapMarkerEditor") {}
  engine::Handle<MapMarker> _mapMarker;
  TypeInspector* name_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class SpawnLocationEditor : public BaseEditor {
 public:
  SpawnLocationEditor() : BaseEditor("pb_SpawnLocationEditor") {}
  engine::Handle<SpawnLocation> _spawnLocation;
  TypeInspector* name_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
};

class WaypointEditor : public BaseEditor {
 public:
  WaypointEditor() : BaseEditor("pb_WaypointEditor") {}
  engine::Handle<Waypoint> _waypoint;
  TypeInspector* neighbors_inspector = nullptr;
  void InitializeGUI(engine::GameObject* target) override;
  void CreateNext();
};

// The editor named by a record's EditorType; the plain placed-object
// editor for a name that is not known.
std::unique_ptr<BaseEditor> MakeEditor(const std::string& editorType);

}  // namespace qw::builder::inspect

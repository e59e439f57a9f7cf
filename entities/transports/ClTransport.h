// The client halves of the transports: the lock and sale state the server
// tells, the actions offered on a vehicle (buy, lock, lockpick, repair,
// garage parking, the siren), the engine sound's revolutions, lights,
// smoke and fire by health, wheel models following their colliders, skid
// sound, and rotor hubs. Effects come from the client's pools through
// TransportClientService. Main thread only, on a client.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "entities/core/ClPhysical.h"
#include "foundation/Enums.h"

namespace qw {

class ShAircraft;
class ShEmergencyVehicle;
class ShSteerable;
class ShTransport;
class ShVehicle;

// What a transport's client half asks of the client core's effect pools
// (the client manager implements it; without one nothing is shown).
class TransportClientService {
 public:
  virtual ~TransportClientService() = default;
  enum class Effect { Smoke, Fire };
  // A pooled smoke or fire effect following the node; null without pools.
  virtual engine::GameObject* AttachEffect(Effect, engine::Transform* /*follow*/) {
    return nullptr;
  }
  virtual void ReleaseEffect(Effect, engine::GameObject* /*effect*/) {}
  // Drops the effect's particles alive (a restored vehicle).
  virtual void ClearEffect(engine::GameObject* /*effect*/) {}
  // The pooled destroy effect of that kind at a pose.
  virtual void PlayDestroyEffect(DestroyEffect, engine::Vector3, engine::Quaternion) {}
  // A pooled skid trail, taken while a vehicle is driven, and its return.
  virtual engine::GameObject* TakeSkidMark() { return nullptr; }
  virtual void ReleaseSkidMark(engine::GameObject* /*trail*/) {}
  // The skid sound's clip on ground of that tag; empty for none.
  virtual std::string SkidClip(const std::string& /*tag*/) const { return {}; }
};

class ClTransport : public ClMovable {
 public:
  ShTransport* transport = nullptr;
  std::string engineTransformPath;  // template: the engine's node
  std::string lightsObjectPath;     // template: shown while the engine runs
  std::string engineSoundPath;      // template: the looping engine sound's object
  engine::Transform* engineTransform = nullptr;
  engine::GameObject* lightsObject = nullptr;
  engine::AudioSource* engineSound = nullptr;
  bool enginePlaying = false;
  int engineVoice = 0;  // the engine sound's looping voice while it plays
  engine::Handle<engine::GameObject> smokeObject;
  engine::Handle<engine::GameObject> fireObject;
  int gears = 1;        // template setting
  float gearRatio = 2;  // template setting
  float currentRPM = 0;

  template <class V>
  void VisitFields(V& v) {
    ClMovable::VisitFields(v);
    v("engineTransform", engineTransformPath);
    v("lightsObject", lightsObjectPath);
    v("engineSound", engineSoundPath);
    v("gears", gears);
    v("gearRatio", gearRatio);
  }

  // The engine revolutions after a frame of dt seconds at a speed ratio.
  static float NextRPM(float currentRPM, float speedRatio, int gears, float gearRatio, float dt);

  void ClTransportState(EntityState state);
  // The pooled explosion at the vehicle.
  void Explode();
  // Each frame while driven: the engine sound follows the speed.
  virtual void MoveOn();
  engine::Routine DriveRoutine();

  void ClUpdateHealth(float health, bool activate, float hitAngle = 0) override;
  void RefreshActions() override;
  bool BuyEntityTest() const override;
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
  void TurnOn() override;
  void TurnOff() override;
  void Initialize() override;
  void OnDestroy() override { StopEngineVoice(); }

  // The actions' tests, in the order the client offers them.
  bool LockTest() const;
  bool UnlockTest() const;
  bool LockpickTest() const;
  bool RepairTest() const;
  bool ParkInsideTest() const;
  bool ParkOutsideTest() const;

 protected:
  TransportClientService* Effects() const;
  void SendLock(bool locked);
  void SendProgress(int32_t progressIndex);
  void OnDisable() override;

 private:
  void StopEngineVoice();
  int driveRoutine_ = 0;  // the running DriveRoutine's id, 0 for none
};

class ClAircraft : public ClTransport {
 public:
  struct Rotor {
    std::string rotorHub;  // template: path of rotorHubT
    engine::Vector3 axis{0, 1, 0};
    engine::Transform* rotorHubT = nullptr;
    template <class V>
    void VisitFields(V& v) {
      v("rotorHubT", rotorHub);
      v("axis", axis);
    }
  };
  static constexpr float kRotorDegreesPerRPM = 20;
  std::vector<Rotor> rotors;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ClTransport::VisitFields(v);
    v("rotors", rotors);
  }
  void Initialize() override;
  void MoveOn() override;
};
class ClFixedWing : public ClAircraft {};
class ClAirplane : public ClFixedWing {};
class ClParachute : public ClFixedWing {};
class ClHelo : public ClAircraft {};
class ClBoat : public ClTransport {};
class ClWheeled : public ClTransport {};
class ClTracked : public ClWheeled {};

class ClSteerable : public ClWheeled {
 public:
  static constexpr float kSkidLoadShare = 46;  // × mass / wheel count
  static constexpr float kSkidVolumeScale = 0.0001f;

  ShSteerable* steerable = nullptr;
  std::string skidSoundPath;  // template: the skid sound's object
  engine::AudioSource* skidSound = nullptr;
  int skidVoice = 0;  // the skid sound's looping voice while it plays
  float soundThreshold = 0;
  float smokeThreshold = 0;
  std::vector<float> skidValues;  // the last frame's, one per wheel
  // One pooled trail per wheel while driven, with its particles and node.
  std::vector<engine::Handle<engine::GameObject>> skidTrails;
  std::vector<engine::ParticleSystem*> skidParticles;
  std::vector<engine::Transform*> skidTransforms;

  // The skid value of a wheel contact: its load times its slides.
  static float SkidValue(float force, float forwardSlip, float sidewaysSlip);
  // The skid sound's volume for a frame's summed skid values; none at or
  // below the threshold.
  static std::optional<float> SkidVolume(float sum, float threshold);

  template <class V>
  void VisitFields(V& v) {
    ClWheeled::VisitFields(v);
    v("skidSound", skidSoundPath);
  }
  void Initialize() override;
  void TurnOn() override;
  void TurnOff() override;
  void MoveOn() override;
  void OnDestroy() override {
    StopSkidVoice();
    ClWheeled::OnDestroy();
  }

 private:
  // The enabled skid source plays as a looping voice that follows it.
  void PlaySkidVoice();
  void StopSkidVoice();
};
class ClBike : public ClSteerable {};

class ClVehicle : public ClSteerable {
 public:
  ShVehicle* vehicle = nullptr;
  std::vector<std::string> wheelsModelPaths;  // template: the visible wheels
  std::vector<engine::Transform*> wheelsModels;
  std::vector<engine::Transform*> colliderTransforms;

  template <class V>
  void VisitFields(V& v) {
    ClSteerable::VisitFields(v);
    v("wheelsModels", wheelsModelPaths);
  }
  void Initialize() override;
  void TurnOff() override;
  void MoveOn() override;
};

class ClEmergencyVehicle : public ClVehicle {
 public:
  ShEmergencyVehicle* emergencyVehicle = nullptr;
  std::string policeLightsPath;  // template setting
  engine::GameObject* policeLightsObject = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ClVehicle::VisitFields(v);
    v("policeLightsObject", policeLightsPath);
  }
  void SetSiren(bool setting);
  bool SirenOnTest() const;
  bool SirenOffTest() const;
  void Initialize() override;
  void RefreshActions() override;
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
};

}  // namespace qw

// The effect pools: short-lived effects (flashes, impacts, blood, debris,
// smoke, trails, projectiles, laser dots, skid marks, hit markers) come from
// one template each and are reused instead of made and destroyed. The
// family adds what the effects need: switched on and off (ActivateBuffer),
// under the interface root (CanvasBuffer), expiring (TimedBuffer), with
// decals (SplatBuffer), following a transform (FollowBuffer), fading lines
// (TrailBuffer), projectiles (TracerBuffer) and laser dots (LaserBuffer).
// The client manager makes every pool once (EffectPools) and the process
// reaches them through Util's fields. Their routines run on the scene
// manager, so they outlive an instance's deactivation. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/math/Color.h"
#include "engine/render/Effects.h"
#include "engine/render/LineRenderer.h"
#include "engine/time/Routine.h"

namespace qw {

class Tracer;
class Splat;
class ShPlayer;

// An effect template: makes one instance (inactive or active) in the scene.
using EffectTemplate = std::function<engine::GameObject*(engine::Scene&)>;
using Instance = engine::Handle<engine::GameObject>;

class BaseBuffer {
 public:
  static constexpr const char* kInUseTag = "Untagged";
  static constexpr const char* kIdleTag = "NonStatic";
  static constexpr int kIdleLayer = 16;

  BaseBuffer(EffectTemplate effectTemplate, int capacity);
  virtual ~BaseBuffer();
  BaseBuffer(const BaseBuffer&) = delete;
  BaseBuffer& operator=(const BaseBuffer&) = delete;

  // Takes an instance (a live one: instances lost with their scene are skipped).
  engine::GameObject* Execute();
  // Returns an instance only while it lives and is in use: a second
  // release of the same use is ignored.
  void Release(engine::GameObject* instance);
  // Waits, then releases that use of the instance (not a later use).
  engine::Routine ReleaseDelay(Instance instance, float delay);
  // A debug line of that colour for 3 s towards a random point of the unit sphere.
  void DebugDraw(engine::GameObject* instance, engine::Color color);

  int capacity() const { return capacity_; }
  const engine::ObjectPool<Instance>& pool() const { return pool_; }
  // Times the instance was taken: a delayed release names the use it ends.
  uint32_t UseOf(engine::GameObject* instance) const;

 protected:
  virtual Instance CreateItem();
  virtual void GetItem(Instance instance);
  virtual void ReleaseItem(Instance instance);
  virtual void DestroyItem(Instance instance);
  // Starts a routine on the scene manager; 0 when none runs.
  int StartRoutine(engine::Routine routine);
  void StopRoutine(int id);
  // Reads as false once the pool is gone; routines test it after each wait.
  std::weak_ptr<bool> aliveToken() const { return alive_; }

  EffectTemplate template_;
  int capacity_;
  std::unordered_map<engine::GameObject*, engine::Transform*> transformCache;
  std::unordered_map<engine::GameObject*, engine::ParticleSystem*> particleCache;
  std::unordered_map<engine::GameObject*, engine::AudioSource*> audioCache;
  std::unordered_map<engine::GameObject*, engine::Light*> lightCache;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unordered_map<engine::GameObject*, uint32_t> uses_;
  engine::ObjectPool<Instance> pool_;
};

class ActivateBuffer : public BaseBuffer {
 public:
  using BaseBuffer::BaseBuffer;

 protected:
  void GetItem(Instance instance) override;
  void ReleaseItem(Instance instance) override;
};

class CanvasBuffer : public ActivateBuffer {
 public:
  using ActivateBuffer::ActivateBuffer;

 protected:
  Instance CreateItem() override;
};

// What a laser dot follows: the underbarrel attachment's state.
class LaserSource {
 public:
  virtual ~LaserSource() = default;
  virtual bool Exists() const = 0;
  // The holder is active and enabled, and the attachment switched on.
  virtual bool On() const = 0;
  virtual bool Aimed() const = 0;
  virtual engine::Transform* Origin() const = 0;
  virtual engine::Color LaserColor() const = 0;
};

class LaserBuffer : public ActivateBuffer {
 public:
  static constexpr float kRange = 339.41125f;  // 240 x sqrt 2
  static constexpr int kHitMask =
      (1 << 0) | (1 << 2) | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 13) | (1 << 14);
  using ActivateBuffer::ActivateBuffer;
  engine::GameObject* Execute(std::shared_ptr<LaserSource> source);

 protected:
  Instance CreateItem() override;
  void ReleaseItem(Instance instance) override;
  void DestroyItem(Instance instance) override;

 private:
  engine::Routine Follow(Instance instance, std::shared_ptr<LaserSource> source);
  std::unordered_map<engine::GameObject*, int> routineCache_;
  // The lens flare: the child the dot lights up with.
  std::unordered_map<engine::GameObject*, engine::Handle<engine::GameObject>> rendererCache_;
};

class TracerBuffer : public ActivateBuffer {
 public:
  using ActivateBuffer::ActivateBuffer;
  // A projectile from the shooter along direction at speed; it returns
  // when a projectile at that speed would have flown the range.
  engine::GameObject* Execute(ShPlayer* shooter, uint8_t burst, engine::Vector3 direction,
                              float speed, float range);

 protected:
  Instance CreateItem() override;
  void DestroyItem(Instance instance) override;

 private:
  std::unordered_map<engine::GameObject*, Tracer*> tracerCache_;
};

class TrailBuffer : public ActivateBuffer {
 public:
  TrailBuffer(EffectTemplate t, int capacity, float lifespan)
      : ActivateBuffer(std::move(t), capacity), lifespan(lifespan) {}
  // A line from start to end that widens and fades over the lifespan.
  engine::GameObject* Execute(engine::Vector3 start, engine::Vector3 end,
                              engine::GameObject* source);
  float lifespan;

 protected:
  Instance CreateItem() override;
  void DestroyItem(Instance instance) override;

 private:
  engine::Routine Fade(Instance instance, engine::Handle<engine::GameObject> source);
  std::unordered_map<engine::GameObject*, engine::LineRenderer*> rendererCache_;
};

class FollowBuffer : public BaseBuffer {
 public:
  using BaseBuffer::BaseBuffer;
  // An instance that follows the transform until it goes, is inactive or
  // the instance's particles stop.
  engine::GameObject* Execute(engine::Transform* followed);

 protected:
  void ReleaseItem(Instance instance) override;

 private:
  engine::Routine Follow(Instance instance, engine::Handle<engine::Transform> followed);
  std::unordered_map<engine::GameObject*, int> routineCache_;
};

class TimedBuffer : public BaseBuffer {
 public:
  TimedBuffer(EffectTemplate t, int capacity, float lifespan)
      : BaseBuffer(std::move(t), capacity), lifespan(lifespan) {}
  // An instance facing along the normal at the position.
  virtual engine::GameObject* Execute(engine::Vector3 position, engine::Vector3 normal);
  engine::GameObject* Execute(engine::Vector3 position, engine::Quaternion rotation);
  float lifespan;

 protected:
  void GetItem(Instance instance) override;
};

class SplatBuffer : public TimedBuffer {
 public:
  using TimedBuffer::TimedBuffer;
  engine::GameObject* Execute(engine::Vector3 position, engine::Vector3 normal) override;

 protected:
  Instance CreateItem() override;
  void DestroyItem(Instance instance) override;

 private:
  std::unordered_map<engine::GameObject*, Splat*> splatCache_;
};

}  // namespace qw

// Base of every scene object and component, and the weak handle to one.
// A Handle reads as gone (null) once its object has been destroyed; the
// scene destroys objects at the end of the frame, so a raw pointer taken in a
// frame stays valid until that frame ends. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace qw::engine {

class Object;

// Shared between an object and its handles; cleared when the object dies.
struct Lifeline {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process, never reused.
  int64_t InstanceId() const { return instanceId_; }
  const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }

 private:
  std::shared_ptr<Lifeline> lifeline_;
  int64_t instanceId_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {
    if (object) line_ = object->lifeline();
  }
  T* Get() const { return line_ && line_->object ? static_cast<T*>(line_->object) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Whether the object still lives; unlike Get() it needs no complete T, so
  // code that only holds a forward declaration can ask.
  bool Alive() const { return line_ && line_->object; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }
  void Reset() { line_.reset(); }

 private:
  std::shared_ptr<Lifeline> line_;
};

}  // namespace qw::engine

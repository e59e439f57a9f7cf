/*
 * Gives each object a unique id and a shared lifeline, which the destructor clears so that handles
 * read null.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace qw::engine {

namespace {
std::atomic<int64_t> nextInstanceId{1};
}

Object::Object()
    : lifeline_(std::make_shared<Lifeline>(Lifeline{this})), instanceId_(nextInstanceId++) {}

Object::~Object() { lifeline_->object = nullptr; }

}  // namespace qw::engine

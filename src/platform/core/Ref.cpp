#include "platform/core/Ref.h"

namespace hb {

static uint64_t g_nextCreationId = 1;

Object::Object() : life_(std::make_shared<LifeToken>()), creationId_(g_nextCreationId++) {}
Object::~Object() { life_->alive = false; }

}  // namespace hb

/*
 * Numbers objects at creation and marks their shared token dead once, however often MarkDead runs
 * before or during destruction.
 */
#include "platform/core/Ref.h"

namespace hb {

static uint64_t g_nextCreationId = 1;

std::atomic<uint64_t> Object::deaths_{0};

Object::Object() : life_(std::make_shared<LifeToken>()), creationId_(g_nextCreationId++) {}
Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  if (!life_->alive) return;
  life_->alive = false;
  deaths_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace hb

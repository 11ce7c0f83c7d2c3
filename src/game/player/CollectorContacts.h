#pragma once
// What every money collector (the player and the hired cashier) does when it
// touches or leaves the things both walk over: a money pile re-lays its packs,
// a pad on offer lets the HUD offer its help, and from level 3 a car parked by
// someone else shows the car button.
namespace hb {
class SceneObject;
}

void CollectorTouches(hb::SceneObject* self, hb::SceneObject* other, float spawnTime);
void CollectorLeaves(hb::SceneObject* other);

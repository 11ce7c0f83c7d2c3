#pragma once
// Small builders the scene sections share.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"

namespace world {

// A mesh piece at a local position, scale and turn (Euler degrees), in a colour.
hb::Meshes::Piece MeshPiece(hb::MeshPtr mesh, hb::Vec3 at, hb::Vec3 scale, uint32_t rgb, hb::Vec3 euler = {});
hb::SceneObject* MakeObject(const std::string& name, hb::SceneObject* parent = nullptr);

// The scene is not live while its sections run, so the usual finds (active
// objects only) see nothing yet; these look through every object built so far
// in the scene being built (not the one it replaces). The earliest made wins.
hb::SceneObject* FindBuilt(const std::string& name);
std::vector<hb::SceneObject*> FindBuiltTagged(const std::string& tag);  // in creation order

// Press feedback: the button squashes and clicks when pressed, also while the
// game is paused (`upgrade` plays the purchase sound instead of the click).
void PressFeedback(hb::Button* b, bool upgrade = false);

}  // namespace world

/*
 * Stores the marker's world position once; later moves are not followed.
 */
#include "game/core/AreaInfo.h"

#include "game/goods/Shelf.h"
#include "platform/core/SceneObject.h"

void AreaInfo::OnCreate() { position = transform().position(); }

// The sprites a world's interface shows now or is about to show: those of
// enabled images on active objects under enabled canvases, whatever their
// alpha (a widget fading in). Shared by the renderer's warm-up, which
// uploads them in idle time, and the main loop, which paints deferred ones
// while the window is being made.
#pragma once

#include <functional>

#include "runtime/ui/Sprite.h"

namespace rt {

class World;

// Calls `visit` for each such sprite (a sprite shown by several images more
// than once) until it returns false.
void forEachSpriteAboutToShow(World& world, const std::function<bool(const SpriteRef&)>& visit);

// Every sprite an image of the world holds, shown or not (screens that are
// switched off, widgets on inactive objects), the same way.
void forEachSpriteInWorld(World& world, const std::function<bool(const SpriteRef&)>& visit);

}  // namespace rt

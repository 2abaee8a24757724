/*
 * Both walks hand sprites held by a world's images to a visitor and end as soon as it returns
 * false. The first filters by the image, its object and its canvas; the second skips only empty
 * sprites.
 */
#include "runtime/render/sprites_about_to_show.h"

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"

namespace rt {

void forEachSpriteAboutToShow(World& world, const std::function<bool(const SpriteRef&)>& visit) {
  for (Image* image : world.findObjectsOfType<Image>()) {
    const SpriteRef& sprite = image->sprite();
    if (!sprite || !image->enabled() || !image->object().activeInHierarchy()) continue;
    // Only canvases that are drawn: a switched-off one may never show.
    const Canvas* canvas = nullptr;
    // The nearest canvas decides, beginning at the image's own object: an enabled outer canvas
    // does not count when a nearer one is disabled.
    for (const SceneObject* o = &image->object(); o && !canvas; o = o->parent()) canvas = o->getComponent<Canvas>();
    if (!canvas || !canvas->enabled()) continue;
    if (!visit(sprite)) return;
  }
}

void forEachSpriteInWorld(World& world, const std::function<bool(const SpriteRef&)>& visit) {
  for (Image* image : world.findObjectsOfType<Image>(true))
    if (const SpriteRef& sprite = image->sprite(); sprite && !visit(sprite)) return;
}

}  // namespace rt

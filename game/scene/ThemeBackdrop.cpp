/*
 * Looks up the theme by the image's sprite every frame; when none matches, the camera keeps its
 * previous colours.
 */
#include "game/scene/ThemeBackdrop.h"

#include "game/scene/palette.h"

namespace game {

void ThemeBackdrop::update() {
  rt::Image* image = background.get();
  rt::Camera* cam = camera.get();
  if (!image || !cam || !image->sprite()) return;
  for (const Theme& theme : palette().themes)
    if (theme.background == image->sprite()) {
      cam->backgroundTop = theme.top;
      cam->backgroundBottom = theme.bottom;
      return;
    }
}

}  // namespace game

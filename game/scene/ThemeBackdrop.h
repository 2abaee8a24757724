// ThemeBackdrop: paints the level's theme behind the 3D scene.
//
// The game shows its theme by giving the full-screen "BackGround" image the
// theme's sprite. The renderer draws every canvas over the 3D scene, so that
// image cannot sit behind the tower; its canvas is kept switched off, and
// this behaviour gives the main camera's background gradient the colours of
// the theme whose sprite the image shows.
#pragma once

#include "runtime/render/Camera.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"

namespace game {

class ThemeBackdrop : public rt::Behaviour {
 public:
  rt::Ref<rt::Image> background;
  rt::Ref<rt::Camera> camera;

  void update() override;
};

}  // namespace game

// StoreManager: one store tile, named by its ball key. Its children, by
// index: 0 selected mark, 1 unselected mark, 2 lock cover, 3 ball model,
// 4 (scene's own), 5 roll highlight, 6 video badge (video balls; its child 0
// is the views label) or new-ball mark (other tiles with seven children).
#pragma once

#include <string>
#include <vector>

#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"

namespace game {

class StoreManager : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> objToRotate;  // child 3, set at the first frame
  rt::Ref<rt::Button> selfButton;
  bool isAvailable = false;
  bool adBasedBall = false;
  int AdCount = 0;  // views a video ball needs
  std::vector<rt::Ref<rt::SceneObject>> allAvailableBall;
  std::string taskText;
  bool taskBasedBall = false;
  // Won by a roll that is still running: its prize is stored, but the tile
  // goes on looking and acting locked until the roll reveals it.
  bool awaitingReveal = false;

  void onEnable() override { onAlertcheck(); }
  void start() override;
  void update() override;
  void onAlertcheck();
  void onSelection();
  // The prize of a roll, stored when the roll starts: grantOwnership owns
  // the ball; creditView adds one view to a video ball and owns it when the
  // views reach AdCount. Either marks the tile awaitingReveal.
  void grantOwnership();
  void creditView();
  // The end of a video roll: shows the credited view and, when it unlocked
  // the ball, wears it.
  void revealView();

  void showChild(size_t index, bool on) const;
  bool owned() const;

 private:
  void showViews(int views) const;
  void noteWhenAllOwned() const;
};

}  // namespace game

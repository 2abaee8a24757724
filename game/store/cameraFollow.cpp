// cameraFollow's camera part and the level's set-up operations.
#include "game/store/cameraFollow.h"

#include <cmath>

#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/flow/UIManager.h"
#include "game/level/level_bands.h"
#include "game/sound/SoundManager.h"
#include "runtime/platform/Preferences.h"

namespace game {

void cameraFollow::awake() {
  rt::Preferences& store = prefs(world());
  if (store.getInt(keys::kRequiredCoin) == 0) store.setInt(keys::kRequiredCoin, 100);
  uiIns = world().findObjectOfType<UIManager>();
  soundIns = world().findObjectOfType<SoundManager>();
}

void cameraFollow::update() {
  followStep();
  homeStep();
}

void cameraFollow::followStep() {
  rt::SceneObject* t = target.get();
  UIManager* ui = uiIns.get();
  if (!t || !ui) return;
  // Climbing after a pass, or the end-of-level fall; otherwise hold still.
  bool moves = (canFollow && !ui->isLevelClear) || (!canFollow && ui->isLevelClear);
  if (!moves) return;
  rt::Vec3 desired = t->transform().position() - offset;
  rt::Vec3 pos = transform().position();
  transform().setPosition(pos + (desired - pos) * smoothSpeed);
  // The fall is watched from high above: the camera also tips down toward
  // the offset's angle, at the same rate, so the ball and the flying ring
  // pieces stay in view. The scene reloads after the level, so nothing turns
  // it back.
  if (ui->isLevelClear) {
    rt::Vec3 angles = transform().eulerAngles();
    float pitch = angles.x > 180 ? angles.x - 360 : angles.x;
    float wanted = std::atan2(-offset.y, offset.z) * rt::kRadToDeg;
    angles.x = pitch + (wanted - pitch) * smoothSpeed;
    transform().setEulerAngles(angles);
  }
}

void cameraFollow::setLevel() {
  UIManager* ui = world().findObjectOfType<UIManager>();
  if (!ui) return;
  int level = prefs(world()).getInt(keys::kLevel);
  auto band = towerBandFor(level);
  if (!band) return;  // 0 and below keep the scene's values
  ui->circleCount = world().random().intRange(band->ringDrawLow, band->ringDrawHigh);
  ui->spikeCount = band->spikeCount;
}

void cameraFollow::enableLevel() {
  if (rt::SceneObject* level = levelObj.get()) level->setActive(true);
}

void cameraFollow::startGameFromHere() {
  rt::Preferences& store = prefs(world());
  enableLevel();
  if (store.getString(keys::kFirstPlay).empty()) {
    store.setString(keys::kFirstPlay, keys::kFirstPlayDone);
    if (rt::SceneObject* h = hand.get()) h->setActive(true);
  }
  closeHome();
  if (readCurrentBall(world()).empty()) store.setString(keys::kCurrentBall, "ball1");
  std::string current = readCurrentBall(world());
  if (rt::SceneObject* balls = world().find("balls")) {
    std::vector<rt::Ref<rt::SceneObject>> children;
    for (size_t i = 0; i < balls->childCount(); ++i) children.emplace_back(balls->child(i));
    for (auto& ref : children) {
      rt::SceneObject* ball = ref.get();
      if (!ball) continue;
      if (ball->name() == current) {
        ball->setActive(true);
        target = ball;
        if (rt::SceneObject* level = levelObj.get()) ball->setParent(level, true);
      } else {
        world().destroy(*ball);
      }
    }
  }
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
}

}  // namespace game

/*
 * The resting sector is drawn before the wheel moves; update() then eases the angle towards it and
 * looks up the prize by the remainder of the final angle. Button alpha doubles as state: exactly 1
 * means usable, and dimming a button to 0.5 blocks it. The flag _isStarted is cleared before the
 * award, so one turn pays once.
 */
#include "game/rewards/FortuneWheelManager.h"

#include <cmath>

#include "game/flow/UIManager.h"
#include "game/sound/SoundManager.h"

namespace game {

namespace {
// In each row coins equals pieces times value, for example 13 * 10 = 130. RewardCoins searches by
// coins, so no two rows may share an amount.
constexpr WheelPrize kPrizes[] = {
    {-30, 150, 15, 10},  {-60, 130, 13, 10},  {-90, 100, 10, 10},  {-120, 70, 10, 7},
    {-150, 50, 10, 5},   {-180, 20, 20, 1},   {-210, 400, 10, 40}, {-240, 350, 10, 35},
    {-270, 300, 10, 30}, {-300, 250, 10, 25}, {-330, 200, 20, 10}, {0, 170, 17, 10},
};

// Smooth start and stop over the spin (t in 0..1).
float ease(float t) { return t * t * t * (t * (6 * t - 15) + 10); }

void setAlpha(const rt::Ref<rt::Image>& image, float alpha) {
  if (image) image->setColor({1, 1, 1, alpha});
}
bool usable(const rt::Ref<rt::Image>& image) { return image && image->color().a == 1.0f; }
}  // namespace

const WheelPrize* wheelPrizeFor(int remainder) {
  for (const WheelPrize& p : kPrizes)
    if (p.remainder == remainder) return &p;
  return nullptr;
}

void FortuneWheelManager::TurnWheel() {
  if (!usable(spinButton)) return;
  if (SoundManager* s = world().findObjectOfType<SoundManager>()) {
    s->onSpin();
    s->onwheelRun();
  }
  _currentLerpRotationTime = 0;
  for (size_t i = 0; i < _sectorsAngles.size(); ++i) _sectorsAngles[i] = 30.0f * float(i + 1);
  float angle = _sectorsAngles[size_t(world().random().intRange(0, 12))];
  _isStarted = true;
  // Five full turns backwards plus the sector: 90 gives -1890, whose remainder is -90 and whose
  // prize is 100 coins. Sector 360 leaves remainder 0, the last row.
  _finalAngle = -(angle + 1800.0f);
  setAlpha(spinButton, 0.5f);
  setAlpha(closeBtn, 0.5f);
}

void FortuneWheelManager::update() {
  if (!_isStarted) return;
  _currentLerpRotationTime += world().time().deltaTime;
  rt::SceneObject* circle = Circle.get();
  float z = circle ? circle->transform().localEulerAngles().z : 0;
  if (_currentLerpRotationTime > kSpinSeconds || z == _finalAngle) {
    _isStarted = false;
    _currentLerpRotationTime = kSpinSeconds;
    // The remainder is both the key to the prize and the start of the next turn, which therefore
    // begins where the wheel visibly rests.
    _startAngle = std::fmod(_finalAngle, 360.0f);
    GiveAwardByAngle();
  }
  // 0.25 is 1 / kSpinSeconds; change both together, or the wheel jumps at the end or stops early.
  float t = rt::clamp01(_currentLerpRotationTime * 0.25f);
  float angle = _startAngle + (_finalAngle - _startAngle) * ease(t);
  if (circle) circle->transform().setLocalEulerAngles({0, 0, angle});
}

void FortuneWheelManager::GiveAwardByAngle() {
  if (const WheelPrize* prize = wheelPrizeFor(int(_startAngle))) RewardCoins(prize->coins);
}

void FortuneWheelManager::RewardCoins(int awardCoins) {
  rt::World& w = world();
  if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onSpinBtn();
  // With the turn spent, buyButton becomes usable while spinButton stays dimmed, so the next turn
  // has to come through a video.
  setAlpha(buyButton, 1.0f);
  setAlpha(closeBtn, 1.0f);
  const WheelPrize* prize = nullptr;
  for (const WheelPrize& p : kPrizes)
    if (p.coins == awardCoins) prize = &p;
  UIManager* ui = w.findObjectOfType<UIManager>();
  if (!prize || !ui) return;
  ui->spawnCoins({.parent = w.find("coinParent"), .fromObject = "", .count = prize->pieces,
                  .value = prize->value, .waitMax = 0.65f, .atParentOrigin = true});
}

void FortuneWheelManager::afterRewardOfSpin() {
  setAlpha(spinButton, 1.0f);
  setAlpha(buyButton, 0.5f);
  setAlpha(closeBtn, 1.0f);
}

}  // namespace game

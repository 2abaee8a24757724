// FortuneWheelManager: the wheel of twelve 30-degree sectors. A spin turns it
// for four seconds with a smooth ease to a randomly chosen sector and pays
// that sector's coins as flying coins.
#pragma once

#include <array>

#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"

namespace game {

struct WheelPrize {
  int remainder;  // the resting angle's remainder, truncated
  int coins;
  int pieces;
  int value;  // coins per piece
};
// The payment table, by the remainder a spin stops at.
const WheelPrize* wheelPrizeFor(int remainder);

class FortuneWheelManager : public rt::Behaviour {
 public:
  static constexpr float kSpinSeconds = 4.0f;
  bool _isStarted = false;
  std::array<float, 12> _sectorsAngles{};
  float _finalAngle = 0;
  float _startAngle = 0;
  float _currentLerpRotationTime = 0;
  rt::Ref<rt::SceneObject> Circle;
  rt::Ref<rt::Image> spinButton, buyButton, closeBtn;

  void update() override;
  void TurnWheel();
  void GiveAwardByAngle();
  void RewardCoins(int awardCoins);
  void afterRewardOfSpin();
};

}  // namespace game

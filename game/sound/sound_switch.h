// The player's sound switch, read by SoundManager when a sound event starts.
//
// It belongs to the level controller (UIManager::isSound) together with the
// other settings; until that controller exists it lives here. This is the one
// place that names it, so pointing the sound code at UIManager::isSound later
// means changing this header alone.
#pragma once

namespace game {

struct SoundSwitch {
  static inline bool isSound = true;
};

}  // namespace game

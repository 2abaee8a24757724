// Readers of the stored values whose damage would leave the game unplayable:
// each gives a value the game can always use, says once on the log what it
// replaced, and leaves every ordinary value exactly as it is.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class World;
}

namespace game {

// The selected skin ("currentBall"). Empty stays empty: an absent key is the
// callers' to turn into "ball1", as on a fresh profile. Any other text that is
// not a ball key "ball1" .. "ball36" (written exactly so) names no ball object:
// it reads as "ball1", which is written back at this first read with one
// warning line, so the tower always has a ball to play.
std::string readCurrentBall(rt::World& world);

// The chest's progress in percent ("chestFill"). A value that is not finite
// reads as 0, with one warning line, and finite values read as the nearest of
// 0 and 100 beyond those ends (a chest is never emptier than empty nor fuller
// than full), so the clear screen's count-up always reaches its end.
float readChestFill(rt::World& world);

// `text` as one printable log line: control bytes become '?', and a long
// value is cut short.
std::string printableValue(std::string_view text);

}  // namespace game

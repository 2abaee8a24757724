// The game's two scenes: 0 the loading scene, 1 the play scene with its
// screens.
#pragma once

namespace rt {
class World;
}

namespace app {

inline constexpr int kLoadingScene = 0;
inline constexpr int kPlayScene = 1;

void registerGameScenes(rt::World& world);

}  // namespace app

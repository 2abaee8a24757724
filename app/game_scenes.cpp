/*
 * Hands the World a builder for each of the game's two scenes; the play builder makes the play
 * scene first, then its screens.
 */
#include "app/game_scenes.h"

#include "game/scene/loading_scene.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/scene/World.h"

namespace app {

void registerGameScenes(rt::World& world) {
  world.registerScene(kLoadingScene, "loading", [](rt::World& w) { game::buildLoadingScene(w); });
  world.registerScene(kPlayScene, "play", [](rt::World& w) {
    game::buildPlayScene(w);
    game::buildScreens(w);
  });
}

}  // namespace app

#include "app/game_scenes.h"

#include "game/scene/play_scene.h"
#include "runtime/scene/World.h"

namespace app {

void registerGameScenes(rt::World& world) {
  world.registerScene(kLoadingScene, "loading", [](rt::World& w) { w.loadScene(kPlayScene); });
  world.registerScene(kPlayScene, "play", [](rt::World& w) { game::buildPlayScene(w); });
}

}  // namespace app

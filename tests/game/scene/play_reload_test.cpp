// A reload of the play scene (the next level, a restart) builds exactly the
// scene a fresh launch builds on the same profile with the same draws: the
// pieces a reload keeps from the level before (the tower's meshes, the
// World's registries, the interface's layout) start as new ones would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

using rt::SceneObject;

constexpr uint64_t kSeed = 11;

void registerPlay(rt::World& w) {
  w.system<rt::EventSystem>();
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
}

std::string vec(rt::Vec3 v) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.4f %.4f %.4f)", v.x, v.y, v.z);
  return s;
}

std::string vec(rt::Vec2 v) { return vec(rt::Vec3{v.x, v.y, 0}); }

// One line per object: where it is in the tree, what it carries and how it
// is laid out, and what it shows.
void describe(const SceneObject& o, const std::string& path, std::vector<std::string>& out) {
  std::string line = path + (o.activeSelf() ? " on" : " off") + " at " +
                     vec(o.transform().localPosition()) + " turned " +
                     vec(o.transform().localEulerAngles()) + " scaled " +
                     vec(o.transform().localScale());
  for (const auto& c : o.components()) {
    line += std::string(" [") + typeid(*c).name();
    if (auto* r = dynamic_cast<const rt::RectTransform*>(c.get()))
      line += " " + vec(r->anchorMin()) + vec(r->anchorMax()) + vec(r->pivot()) + vec(r->sizeDelta());
    if (auto* t = dynamic_cast<const rt::Text*>(c.get())) line += " \"" + t->text() + "\"";
    if (auto* i = dynamic_cast<const rt::Image*>(c.get()); i && i->sprite())
      line += " " + i->sprite()->name() + " " + vec(i->sprite()->nativeSize());
    if (auto* m = dynamic_cast<const rt::MeshRenderer*>(c.get()); m && m->mesh)
      line += " " + m->mesh->name + " of " + std::to_string(m->mesh->positions.size()) +
              " points, from " + vec(m->mesh->boundsMin()) + " to " + vec(m->mesh->boundsMax());
    line += "]";
  }
  out.push_back(line);
  for (size_t i = 0; i < o.childCount(); ++i)
    describe(*o.child(i), path + "/" + o.child(i)->name(), out);
}

// The loaded scene's own objects: not those kept across loads (the services
// made once per launch), nor a second copy of one that is on its way out.
std::vector<std::string> describeScene(const rt::World& w) {
  std::vector<std::string> out;
  for (const SceneObject* root : w.roots())
    if (root->sceneId() == w.activeSceneId() && !root->destroyRequested())
      describe(*root, root->name(), out);
  return out;
}

void expectSameScene(const std::vector<std::string>& reloaded,
                     const std::vector<std::string>& fresh) {
  const size_t n = std::min(reloaded.size(), fresh.size());
  for (size_t i = 0; i < n; ++i)
    ASSERT_EQ(reloaded[i], fresh[i]) << "object " << i << " differs (the first that does)";
  EXPECT_EQ(reloaded.size(), fresh.size()) << "objects in the scene";
}

TEST(PlaySceneReload, AReloadAfterPlayBuildsWhatAFreshLaunchBuilds) {
  test::GameWorld game;
  registerPlay(*game.world);
  game.world->loadSceneNow(1);
  // A while on the home screen and in the level, then the scene again.
  for (int i = 0; i < 90; ++i) game.world->frame();
  game.world->random().setSeed(kSeed);
  game.world->loadSceneNow(1);
  game.world->frame();
  const std::vector<std::string> reloaded = describeScene(*game.world);

  game.makeWorld();  // a relaunch on the same profile
  registerPlay(*game.world);
  game.world->random().setSeed(kSeed);
  game.world->loadSceneNow(1);
  game.world->frame();
  const std::vector<std::string> fresh = describeScene(*game.world);

  ASSERT_GT(fresh.size(), 500u) << "the whole play scene with its screens";
  expectSameScene(reloaded, fresh);
}

}  // namespace
}  // namespace game

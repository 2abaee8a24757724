#include "game/services/ShareIntent.h"

#include "game/core/services.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

const GameSettings& settingsOf(rt::World& world) {
  static const GameSettings defaults;
  const GameSettings* s = platform(world).settings;
  return s ? *s : defaults;
}

// The secure store page of the installed application.
std::string storePage(const GameSettings& s) {
  return "https://" + s.storeHost + "/store/apps/details?id=" + s.applicationId;
}

void send(rt::World& world, const std::string& text) {
  if (Sharer* sharer = platform(world).sharer) sharer->shareText(text);
}

}  // namespace

std::string ShareIntent::scoreText(rt::World& world, std::string_view score) {
  return "I cleared " + std::string(score) + ". Beat me at " + storePage(settingsOf(world)) + "&hl=en";
}

std::string ShareIntent::appText(rt::World& world) {
  const GameSettings& s = settingsOf(world);
  return "Download " + s.productName + " from " + storePage(s) + "&hl=en";
}

void ShareIntent::ShareScore(rt::World& world, std::string_view score) {
  send(world, scoreText(world, score));
}

void ShareIntent::shareApp(rt::World& world) { send(world, appText(world)); }

}  // namespace game

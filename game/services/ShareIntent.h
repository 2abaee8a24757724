// ShareIntent: the share texts of the game, sent through the platform's
// share service.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class World;
}

namespace game {

class ShareIntent {
 public:
  // "I cleared " + score + ". Beat me at " + the store page + "&hl=en".
  static std::string scoreText(rt::World& world, std::string_view score);
  // "Download " + the product name + " from " + the store page + "&hl=en".
  static std::string appText(rt::World& world);
  static void ShareScore(rt::World& world, std::string_view score);
  static void shareApp(rt::World& world);
};

}  // namespace game

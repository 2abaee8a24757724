// The play scene's screens, each named once. The builders (screens_*.cpp)
// make each screen from its row, the video dispatcher's screen routes walk the
// rows (game/scene/play_wiring.cpp), and the bot finds the screens and their
// controls through them (game/autoplay).
//
// Layers. The HUD's canvas ("frontCanvas", sort order 0) stays drawn over
// the screens that show while it is active (home, fail, clear, chest, wheel,
// daily gift): its coin counter is where paid coins fly, and the game puts
// its short messages ("No Internet") on it, so neither may vanish under a
// screen. Those screens keep their content below the HUD's strip at the top
// (level bar and score, down to about 1460 of the 1920 reference units).
// The store, the shield offer and the chest's prize screens hide the HUD and
// bring their own coin counter. The wheel and the gift are modal over the
// HUD: what is under them never reads as active. The fade to the next level
// covers all. While a modal screen is up, what stands under its dim fades out
// (CoveredByModal, see coverUnderModals in screens_build.cpp): the home
// screen and the HUD's level bar and score under the gift and the wheel, the
// HUD's level bar and score under the clear and fail cards (which show their
// own), and the HUD's coin counter too under the platform's cards.
#pragma once

#include <array>
#include <string_view>

#include "game/flow/UIManager.h"
#include "game/store/cameraFollow.h"

namespace game {

enum class Screen {
  Home,
  Fail,
  Clear,
  Chest,
  SkinPrize,
  CoinPrize,
  Shield,
  Store,
  Wheel,
  Gift,
  Fade,
};

// The controls the bot finds by name under a screen (empty: none; it reads
// the screen's behaviours instead): the one it taps when it can, and the one
// it taps otherwise.
struct BotTaps {
  std::string_view first;
  std::string_view otherwise;
};

struct ScreenRow {
  Screen id;
  std::string_view name;                       // what logs and the bot call it
  const char* object;                          // the screen's root object
  const char* canvas;                          // the canvas it stands in
  int layer;                                   // the canvas's sort order
  rt::Ref<rt::SceneObject> UIManager::*field;  // where the level controller holds it
  // What a finished rewarded video pays while this screen shows: the
  // class-wide value it sets, which the screen's controller acts on in its
  // next frame. nullptr: the screen's own offers ask with a request flag
  // (see game/rewards/reward_flags.h) or it has none.
  bool* videoPays;
  BotTaps bot;
};

// clang-format off
inline constexpr std::array<ScreenRow, 11> kScreens{{
    // id, name, object, canvas, layer, field, videoPays, bot
    {Screen::Home, "home", "homeCanvas", "homeLayer", -60, &UIManager::homeCanvas,
     nullptr, {}},
    // The continue is reached through the countdown (UIManager::fillAlrt).
    {Screen::Fail, "fail", "ovrCanvas", "failLayer", -50, &UIManager::ovrCanvas,
     &UIManager::isafterads, {.first = "", .otherwise = "restart"}},
    {Screen::Clear, "clear", "clearPop", "clearLayer", -50, &UIManager::clearPop,
     nullptr, {.first = "continue", .otherwise = ""}},
    {Screen::Chest, "chest", "chestRewardPop", "chestLayer", -48, &UIManager::chestRewardPop,
     nullptr, {.first = "open", .otherwise = "noThanks"}},
    // The prizes stand above the chest screen, which stays shown beneath.
    {Screen::SkinPrize, "skinPrize", "skinRewardPop", "skinPrizeLayer", -46,
     &UIManager::skinRewardPop, nullptr, {.first = "continue", .otherwise = ""}},
    {Screen::CoinPrize, "coinPrize", "coinRewardPop", "coinPrizeLayer", -46,
     &UIManager::coinRewardPop, nullptr, {.first = "continue", .otherwise = "noThanks"}},
    {Screen::Shield, "shield", "shieldCanvas", "shieldLayer", -44, &UIManager::shieldCanvas,
     &UIManager::shieldBool, {.first = "protect", .otherwise = "noThanks"}},
    {Screen::Store, "store", "storeCanvas", "storeLayer", -40, &UIManager::storeCanvas,
     &cameraFollow::isRewardedvideo, {}},
    {Screen::Wheel, "wheel", "spinCanvas", "wheelLayer", 10, &UIManager::spinCanvas,
     &UIManager::isafterspin, {}},
    {Screen::Gift, "gift", "rewardCanvas", "giftLayer", 12, &UIManager::rewardCanvas,
     nullptr, {}},
    {Screen::Fade, "fade", "fadeIn", "fadeCanvas", 50, &UIManager::fadeIn,
     nullptr, {}},
}};
// clang-format on

// The banner's strip is no screen: it stands over all but the fade.
inline constexpr int kBannerLayer = 40;

constexpr const ScreenRow& screenRow(Screen id) {
  for (const ScreenRow& row : kScreens)
    if (row.id == id) return row;
  return kScreens[0];  // not reached: every Screen has its row (checked below)
}

// The screen's object in `ui`'s scene, or nullptr before it is built.
inline rt::SceneObject* screenObject(const UIManager& ui, Screen id) {
  return (ui.*screenRow(id).field).get();
}

// The row of the screen `object` is, or nullptr.
const ScreenRow* screenRowOf(const UIManager& ui, const rt::SceneObject* object);

namespace screen_table_checks {
constexpr bool everyScreenOnce() {
  for (size_t i = 0; i < kScreens.size(); ++i)
    if (kScreens[i].id != Screen(i)) return false;
  return true;
}
static_assert(everyScreenOnce(), "kScreens holds one row per Screen, in the enum's order");
}  // namespace screen_table_checks

}  // namespace game

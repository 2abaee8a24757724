// The home screen, over the tower before play. The middle stays open: a tap
// there (on no control) starts the game, so nothing full-screen catches the
// pointer.
//
// homeCanvas (UIManager::homeCanvas; Image, not a raycast target; Animator
// trigger "homeBack" slides the columns out and fades everything in 0.5 s)
//   [0] "topLeft"     > "settings" gear (onSetting), "settingsPanel"
//                       (cameraFollow::settingButton, bool "isSetting") >
//                       "sound" (soundBtn, onSound), "vibrate" (vibrateBtn,
//                       onVibrate), "restore" (onRestorePurchase)
//   [1] "title"       > logo, "levelRow" > crntLvl, nxtLvl
//   [2] "leftColumn"  > "leaderboard", "achievement", "share" (onNoAds)
//   [3] "rightColumn" > "store" ([0] badge dot; onStore),
//                       "giftButton" (DailyRewardController; [0] countdown
//                       group with "timeDisplayText", [1] ready mark; opnGiftCanvas;
//                       the gift screen, built next, fills in its other fields),
//                       "wheelButton" (spinWait; [2] ready mark; claimAd),
//                       "winBall" (ballAdWait; [0] ready mark; claimAd)
//   [4] "tapHint"     "TAP TO PLAY"
#include "game/flow/UIManager.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/spinWait.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/store/cameraFollow.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;
namespace colour = ui_colour;

constexpr float kCircle = 132;   // the side buttons
constexpr float kColumnX = 128;  // their distance from the screen's edge
constexpr float kCaptionSize = 32;
constexpr float kSlideOut = 340;  // how far the columns leave on "homeBack"
const Color kGearFill = Color::rgb(0x5A4A8A);
// The settings panel under the gear, in the gear's column. Its right edge
// stays well left of the HUD's level badge (its left edge at 228 on the
// reference screen) and of the title's first letter.
constexpr float kSettingsWidth = 124;
constexpr float kSettingsHeight = 500;
constexpr float kSwitch = 100;
constexpr float kSwitchY[] = {-82, -232, -382};  // the switches' centres under its top

// The caption under a side button.
rt::Text& caption(rt::World& w, SceneObject& parent, std::string text) {
  return label(w, "caption", parent, centred({0, -kCircle * 0.5f - 30}, {230, 48}), std::move(text),
               {.size = kCaptionSize});
}

// The "!" mark on a side button: lower on its corner than the store's, so it
// keeps clear of the caption of the button above.
SceneObject& sideBadge(rt::World& w, std::string name, SceneObject& parent) {
  SceneObject& dot = cornerBadge(w, std::move(name), parent, "!");
  if (auto* r = dot.getComponent<rt::RectTransform>()) r->setAnchoredPosition({-6, -36});
  return dot;
}

// A column of side buttons anchored at the left (0) or right (1) edge.
SceneObject& column(rt::World& w, SceneObject& home, const char* name, float side) {
  auto& r = rt::RectTransform::create(w, name, &home);
  r.setAnchors({side, 0}, {side, 1});
  r.setPivot({side, 0.5f});
  r.setSizeDelta({kColumnX * 2, 0});
  r.setAnchoredPosition({0, 0});
  return r.object();
}

// A slot `y` units above the reference screen's bottom, held at the same
// distance from its middle as the centred content (see onScreen).
Place slot(float y) {
  const float middle = rt::Canvas::kReferenceResolution.y * 0.5f;
  return {.anchor = {0.5f, 0.5f}, .at = {0, y - middle}, .size = {kCircle, kCircle}};
}

void buildSettings(ScreenContext& c, SceneObject& home) {
  rt::World& w = c.world;
  cameraFollow& cam = c.cam;
  auto& corner = uiNode(w, "topLeft", home,
                        {.anchor = {0, 1}, .at = {kColumnX, -90}, .size = {kCircle, kCircle}});
  Control gear = circleButton(w, "settings", corner.object(), centred({0, 0}, {116, 116}),
                              kGearFill, iconSprite(Icon::Gear));
  onTap(gear, cam, &cameraFollow::onSetting);

  // The panel drops down from under the gear: a column of switches, each
  // with its name under it. It stays narrow and keeps clear of the HUD's
  // level badge beside it and of the title (see kSettingsRight).
  constexpr float kSwitchX = 0;
  rt::Image& panel = box(w, "settingsPanel", corner.object(),
                         {.at = {0, -78}, .size = {kSettingsWidth, kSettingsHeight}, .pivot = {0.5f, 1}},
                         Color{1, 1, 1, 0.96f}, kSettingsWidth * 0.5f);
  panel.setBottomEdge(8, colour::kCardEdge);
  panel.setRaycastTarget(true);
  SceneObject& p = panel.object();
  p.addComponent<rt::CanvasGroup>().setAlpha(0);
  p.transform().setLocalScale({1, 0, 1});  // closed: no height, nothing to hit
  auto& anim = p.addComponent<rt::Animator>();
  anim.setUseUnscaledTime(true);
  anim.onBool("isSetting", true,
              rt::Tween{.toScale = rt::Vec3{1, 1, 1},
                        .toAlpha = 1.0f,
                        .duration = 0.28f,
                        .ease = rt::Ease::OutBack},
              false,
              rt::Tween{.toScale = rt::Vec3{1, 0, 1},
                        .toAlpha = 0.0f,
                        .duration = 0.2f,
                        .ease = rt::Ease::OutCubic});
  cam.settingButton = &p;

  cam.onSoundSprite = switchSprite(Icon::SoundOn, true);
  cam.offSoundSprite = switchSprite(Icon::SoundOff, false);
  cam.onVibrateSprite = switchSprite(Icon::VibrateOn, true);
  cam.offVibrateSprite = switchSprite(Icon::VibrateOff, false);
  const Color switchEdge{0.16f, 0.12f, 0.3f, 0.35f};
  auto toggle = [&](const char* name, float y, rt::SpriteRef sprite) -> rt::Image& {
    auto& r = uiNode(w, name, p,
                     {.anchor = {0.5f, 1}, .at = {kSwitchX, y}, .size = {kSwitch, kSwitch}});
    auto& image = r.object().addComponent<rt::Image>();
    image.setSprite(std::move(sprite));
    image.setCornerRadius(kSwitch * 0.5f);
    image.setBottomEdge(kButtonEdge, switchEdge);
    r.object().addComponent<rt::Button>();
    return image;
  };
  rt::Image& sound = toggle("sound", kSwitchY[0], cam.onSoundSprite);
  rt::Image& vibrate = toggle("vibrate", kSwitchY[1], cam.offVibrateSprite);
  cam.soundBtn = &sound;
  cam.vibrateBtn = &vibrate;
  onTap(*sound.object().getComponent<rt::Button>(), cam, &cameraFollow::onSound);
  onTap(*vibrate.object().getComponent<rt::Button>(), cam, &cameraFollow::onVibrate);
  Control restore =
      circleButton(w, "restore", p,
                   {.anchor = {0.5f, 1}, .at = {kSwitchX, kSwitchY[2]}, .size = {kSwitch, kSwitch}},
                   colour::kPurple, iconSprite(Icon::Restore));
  onTap(restore, cam, &cameraFollow::onRestorePurchase);
  const std::pair<const char*, float> names[] = {
      {"Sound", kSwitchY[0]}, {"Vibration", kSwitchY[1]}, {"Restore", kSwitchY[2]}};
  for (auto [text, y] : names)
    label(w, std::string("name") + text, p,
          {.anchor = {0.5f, 1}, .at = {kSwitchX, y - kSwitch * 0.5f - 18}, .size = {kSettingsWidth - 10, 34}},
          text, {.size = 19, .color = colour::kInk, .shadow = false});
}

void buildTitle(ScreenContext& c, SceneObject& home) {
  rt::World& w = c.world;
  auto& title = uiNode(w, "title", home, onScreen({540, 1250}, {900, 300}));
  rt::Text& logo =
      label(w, "logo", title.object(), centred({0, 70}, {900, 150}), "RINGRISE", {.size = 112});
  logo.setShadow(
      {.enabled = true, .color = {0.15f, 0.05f, 0.3f, 0.55f}, .offset = {0, -8}, .softness = 10});

  auto& row = uiNode(w, "levelRow", title.object(), centred({0, -70}, {520, 110}));
  SceneObject& r = row.object();
  auto badge = [&](const char* name, float x, Color fill, Color ink) -> rt::Text& {
    rt::Image& disc = box(w, name, r, centred({x, 0}, {104, 104}), fill, 52);
    disc.setBottomEdge(kButtonEdge, edgeOf(fill));
    return fillLabel(w, "number", disc.object(), "1", {.size = 50, .color = ink, .shadow = false});
  };
  rt::Text& current = badge("current", -130, Color::white(), colour::kInk);
  for (float x : {-26.0f, 26.0f})
    picture(w, "chevron", r, centred({x, 0}, {36, 36}), iconSprite(Icon::Play),
            Color{1, 1, 1, 0.8f});
  rt::Text& next = badge("next", 130, colour::kPurple, Color::white());
  c.cam.crntLvl = &current;
  c.cam.nxtLvl = &next;
}

SceneObject& buildLeftColumn(ScreenContext& c, SceneObject& home) {
  rt::World& w = c.world;
  SceneObject& col = column(w, home, "leftColumn", 0);
  struct Entry {
    const char* name;
    const char* text;
    Icon icon;
    Color fill;
    void (cameraFollow::*op)();
    float y;
  };
  const Entry entries[] = {
      {"leaderboard", "Ranks", Icon::Trophy, colour::kBlue, &cameraFollow::onLeaderboard, 1060},
      {"achievement", "Awards", Icon::Star, colour::kOrange, &cameraFollow::onAchievement, 870},
      {"share", "Share", Icon::Share, colour::kGreen, &cameraFollow::onNoAds, 680},
  };
  for (const Entry& e : entries) {
    Control b = circleButton(w, e.name, col, slot(e.y), e.fill, iconSprite(e.icon));
    caption(w, *b.object, e.text);
    onTap(b, c.cam, e.op);
  }
  return col;
}

SceneObject& buildRightColumn(ScreenContext& c, SceneObject& home) {
  rt::World& w = c.world;
  SceneObject& col = column(w, home, "rightColumn", 1);

  // The store: [0] the badge dot that says something is new or affordable.
  Control store = circleFace(w, "store", col, slot(1060), colour::kPink);
  sideBadge(w, "badge", *store.object).setActive(false);
  addCircleIcon(w, store, iconSprite(Icon::Cart));
  caption(w, *store.object, "Shop");
  onTap(store, c.cam, &cameraFollow::onStore);

  // The daily gift: [0] its countdown, [1] its ready mark.
  Control gift = circleFace(w, "giftButton", col, slot(870), colour::kRed);
  auto& daily = gift.object->addComponent<DailyRewardController>();
  auto& countdown = stretched(w, "countdown", *gift.object);
  rt::Text& time = caption(w, countdown.object(), "00:00:00");
  time.object().setName("timeDisplayText");
  auto& ready = stretched(w, "ready", *gift.object);
  ready.object().setActive(false);
  sideBadge(w, "badge", ready.object());
  caption(w, ready.object(), "Free");
  addCircleIcon(w, gift, iconSprite(Icon::Gift));
  daily.giftBtn = gift.object;
  daily.timeDisplayText = &time;
  onTap(gift, c.ui, &UIManager::opnGiftCanvas);

  // The wheel's free turn: [0] icon, [1] its label ("Claim" when ready), [2] ready mark.
  Control wheel = circleFace(w, "wheelButton", col, slot(680), colour::kPurple);
  auto& spin = wheel.object->addComponent<spinWait>();
  addCircleIcon(w, wheel, iconSprite(Icon::Wheel));
  spin.timeDisplayText = &caption(w, *wheel.object, spinWait::kReadyText);
  sideBadge(w, "ready", *wheel.object).setActive(false);
  onTap(wheel, spin, &spinWait::claimAd);

  // "Win a Ball": [0] ready mark, [1] icon, [2] its label.
  Control win = circleFace(w, "winBall", col, slot(490), colour::kGreen);
  auto& offer = win.object->addComponent<ballAdWait>();
  sideBadge(w, "ready", *win.object).setActive(false);
  addCircleIcon(w, win, iconSprite(Icon::Video));
  offer.timeDisplayText = &caption(w, *win.object, ballAdWait::kReadyText);
  onTap(win, offer, &ballAdWait::claimAd);
  return col;
}

}  // namespace

void buildHomeScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& home =
      screenRoot(c, Screen::Home, Color{1, 1, 1, 0}, true);
  // Taps on empty space start the game: the backdrop never catches them.
  home.getComponent<rt::Image>()->setRaycastTarget(false);

  buildSettings(c, home);
  buildTitle(c, home);
  SceneObject& left = buildLeftColumn(c, home);
  SceneObject& right = buildRightColumn(c, home);
  rt::Text& hint =
      label(w, "tapHint", home, onScreen({540, 330}, {900, 120}), "TAP TO PLAY", {.size = 84});
  hint.setShadow(
      {.enabled = true, .color = {0.15f, 0.05f, 0.3f, 0.5f}, .offset = {0, -6}, .softness = 10});
  pulse(hint.object(), 0.07f, 3);

  auto& anim = home.addComponent<rt::Animator>();
  anim.setUseUnscaledTime(true);
  const float t = 0.5f;
  anim.onTrigger(
      "homeBack",
      rt::Clip{
          {.target = &left, .toPosition = Vec2{-kSlideOut, 0}, .duration = t},
          {.target = &right, .toPosition = Vec2{kSlideOut, 0}, .duration = t},
          {.target = home.child(0), .toPosition = Vec2{kColumnX - kSlideOut, -90}, .duration = t},
          {.target = home.child(1), .toPosition = Vec2{540, 1250 + kSlideOut}, .duration = t},
          {.target = &home, .toAlpha = 0.0f, .duration = t},
      });
  // The buttons the start guard blocks look disabled while it holds.
  auto& guard = home.addComponent<StartGuardLook>();
  for (auto [parent, name] : {std::pair{home.child(0), "settings"}, std::pair{&right, "store"},
                              std::pair{&left, "share"}})
    if (SceneObject* b = parent ? parent->findChild(name) : nullptr)
      if (auto* face = b->getComponent<rt::Image>()) guard.add(*face);

  auto& intro = home.addComponent<ScreenIntro>();
  intro.exitAnimator = &anim;
  intro.seconds = 0.4f;
}

}  // namespace game

#include "game/scene/screens_build.h"

#include "game/flow/UIManager.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/services/AdmobController.h"
#include "game/services/AdsCotroller.h"
#include "game/services/Analytics.h"
#include "game/services/InterstitialAdsScript.h"
#include "game/services/ScoreReporter.h"
#include "game/services/demoads.h"
#include "game/store/cameraFollow.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"

namespace game {

namespace {

void buildServices(rt::World& w) {
  w.createObject("AdsController").addComponent<AdsCotroller>();
  w.createObject("VideoAds").addComponent<demoads>();
  // The primary SDK's rewarded video, prepared and logged; no control of
  // the scene calls its other operations.
  w.createObject("AdmobController").addComponent<AdmobController>();
  // The self-contained video button, bound to no control: a video that pays
  // nothing would only let a player down. It listens and logs failures.
  w.createObject("VideoButton").addComponent<InterstitialAdsScript>();
  w.createObject("AdTimeSpan").addComponent<AdTimeSpan>();
  w.createObject("ScoreReporter").addComponent<ScoreReporter>();
  w.createObject("Analytics").addComponent<Analytics>();
}

// The fade to the next level: a full-screen veil that fades in when shown and
// takes every tap meanwhile.
void buildFade(ScreenContext& c) {
  rt::SceneObject& fade =
      screenRoot(c, Screen::Fade, rt::Color::rgb(0x2A2048), false);
  auto& intro = fade.addComponent<ScreenIntro>();
  intro.seconds = 0.22f;
}

// Where the banner shows: the runtime draws the real banner over the
// window's bottom edge, so the placeholder only marks the strip (screens keep
// it free) and is hidden with the banner when the device is offline.
void buildBanner(ScreenContext& c) {
  rt::Canvas& canvas = rt::Canvas::create(c.world, "bannerCanvas", kBannerLayer);
  rt::Image& strip =
      box(c.world, "banner", canvas.object(),
          {.anchor = {0.5f, 0}, .at = {0, 0}, .size = {1080, 150}, .pivot = {0.5f, 0}},
          rt::Color{1, 1, 1, 0}, 0);
  c.ui.banner_img = &strip.object();
}

// Modal screens hide what stands under their dim: the home screen and the
// HUD's level bar and score fade out while the daily gift, the wheel or a card
// of the platform (leaderboards, achievements, adverts) is up, and the level
// bar and score under the clear and fail cards, which show their own. The
// HUD's coin counter stays for the game's screens (their coins fly to it and
// their own counter stands over it) and fades under the platform's cards only.
void coverUnderModals(ScreenContext& c) {
  rt::SceneObject* home = c.ui.homeCanvas.get();
  rt::SceneObject* hud = c.ui.frontCanvas.get();
  if (!home || !hud) return;
  auto& cover = c.world.createObject("modalCover").addComponent<CoveredByModal>();
  std::vector<rt::SceneObject*> homeParts;
  for (size_t i = 0; i < home->childCount(); ++i) homeParts.push_back(home->child(i));
  cover.add({c.ui.rewardCanvas.get(), c.ui.spinCanvas.get()}, true, homeParts);
  cover.add({c.ui.rewardCanvas.get(), c.ui.spinCanvas.get(), c.ui.clearPop.get(),
             c.ui.ovrCanvas.get()},
            true, {hud->findChild("LevelBar"), hud->findChild("Score")});
  cover.add({}, true, {hud->findChild("coinDisplay")});
}

}  // namespace

rt::SceneObject& screenRoot(ScreenContext& c, Screen id, rt::Color tint, bool shown) {
  const ScreenRow& row = screenRow(id);
  rt::Canvas& canvas = rt::Canvas::create(c.world, row.canvas, row.layer);
  auto& root = stretched(c.world, row.object, canvas.object());
  auto& image = root.object().addComponent<rt::Image>();
  image.setColor(tint);
  root.object().addComponent<rt::CanvasGroup>();
  root.object().setActive(shown);
  c.ui.*row.field = &root.object();
  return root.object();
}

rt::Animator& addExitAnimator(rt::SceneObject& screen, const char* trigger) {
  auto& anim = screen.addComponent<rt::Animator>();
  anim.setUseUnscaledTime(true);
  anim.onTrigger(trigger, rt::Tween{.toPosition = rt::Vec2{0, -260},
                                    .toAlpha = 0.0f,
                                    .duration = 0.3f,
                                    .ease = rt::Ease::OutCubic});
  return anim;
}

rt::SceneObject& screenPanel(ScreenContext& c, rt::SceneObject& screen,
                             rt::Animator* exitAnimator) {
  rt::SceneObject& panel = stretched(c.world, "panel", screen).object();
  auto& intro = screen.addComponent<ScreenIntro>();
  intro.panel = &panel;
  intro.exitAnimator = exitAnimator;
  return panel;
}

rt::Text& screenTitle(ScreenContext& c, rt::SceneObject& parent, std::string text, float y) {
  rt::Text& t = label(c.world, "title", parent, onScreen({540, y}, {1000, 150}), std::move(text),
                      {.size = 96});
  t.setShadow(
      {.enabled = true, .color = {0.12f, 0.04f, 0.28f, 0.6f}, .offset = {0, -8}, .softness = 10});
  return t;
}

void buildScreens(rt::World& world) {
  UIManager* ui = world.findObjectOfType<UIManager>();
  cameraFollow* cam = world.findObjectOfType<cameraFollow>();
  if (!ui || !cam) {
    world.log().error(
        "buildScreens: the scene has no UIManager or cameraFollow; build the play "
        "scene's layout first");
    return;
  }
  if (ui->homeCanvas) {
    world.log().warning("buildScreens: the screens are already built");
    return;
  }
  ScreenContext c{world, *ui, *cam};
  buildServices(world);
  // The order makes the layers' creation order: where two screens hold an
  // object of the same name, the one built first is found first.
  buildHomeScreen(c);
  buildGiftScreen(c);  // wires the home screen's daily gift button
  buildChestScreens(c);
  buildClearScreen(c);
  buildFailScreen(c);
  buildShieldScreen(c);
  buildStoreScreen(c);
  buildWheelScreen(c);
  buildFade(c);
  buildBanner(c);
  coverUnderModals(c);
}

}  // namespace game

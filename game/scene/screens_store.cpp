// The ball store: four pages of nine balls (coins, videos, challenges,
// chests) in a pager, with what each page offers below it.
//
// storeCanvas (UIManager::storeCanvas; Image)
//   [0] "offer" (a badge on the coins page's tab, shown when 500 coins or
//       more can buy), [1] "header" > "back" (storeBackBtn; closeStore),
//       "title", "coinDisplay" ([0] coinInStore, [1] coin), [2] "watchVideo" >
//       "freeCoins" (getCoinBtn; [0] its caption; getCoin), "rewardCoinParent",
//   [3] "tabs" (storeScroll::pageSelectionIcons, 4 tabs), [4] "store_" (the
//       panel; messages and flying coins) > "scroll" (ScrollView, storeScroll)
//       > "clip" (the card's inside) > "content" > "part1".."part4" > nine
//       tiles each, [5] "pages"
//       (storeScroll::pageObj) > [0] "buyRandom" (buyBtn; [0] caption;
//       buyRendom), "price" > requiredCoin; [1] "videoOffer" (AdWait) >
//       "adButton" (adBtn, askAdButton; claimAd), "waiting" (timeDisplay) >
//       timeDisplayText, "adUnlock"; [2] "taskBox" > "taskText"; [3] the chest note.
//
// A tile is named by its ball key and carries StoreManager and a Button:
//   [0] selected mark, [1] unselected mark, [2] lock cover, [3] ball model,
//   [4] name plate, [5] roll highlight, [6] video badge ([0] "0/N") on the
//   video balls 10..18, the "NEW" mark on the others.
#include <string>

#include "game/core/ball_keys.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/scene/screens_icons.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/scene/skins.h"
#include "game/scene/ui_sprites.h"
#include "game/store/StoreManager.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/ScrollView.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;
namespace colour = ui_colour;

constexpr int kPages = 4;
constexpr int kTilesPerPage = 9;
constexpr float kTile = 290;
constexpr float kTileGap = 20;
constexpr float kTileRadius = 40;
constexpr float kPage = 3 * kTile + 2 * kTileGap;
constexpr float kBallDiameter = 150;
constexpr float kTabSpacing = 232;
constexpr float kTabsY = 1545;
constexpr float kPanelY = 1000;
// The card the pages show on; the pages are drawn only inside it, so a page
// on its way in or out is clipped at the card's edge, not the screen's.
constexpr float kCardWidth = 1010;
constexpr float kCardInset = 14;

const Color kBackdropTop = Color::rgb(0xF6F1FF);
const Color kBackdropBottom = Color::rgb(0xCDBDF7);
const Color kLockShade{0.2f, 0.16f, 0.34f, 0.42f};
const Color kLockBadge = Color::rgb(0x4A3F6B);

// What unlocks each challenge ball (19..27), exactly as the game checks it.
constexpr const char* kTasks[] = {
    "Clear a level with a best score of 500 or more",
    "Earn the aura twice in one attempt",
    "Clear 10 levels in one session",
    "Clear 5 levels in a row without dying",
    "Clear a level in 30 seconds or less",
    "Open the chest by video 5 times",
    "Clear a level with a best score of 1500 or more",
    "Clear 25 levels in one session",
    "Clear level 101",
};

// The views each video ball (10..18) needs: 2 for the first, up to 10.
int videoViews(int number) { return number - 8; }

Icon lockIconOfPage(int page) {
  switch (page) {
    case 2:
      return Icon::Trophy;
    case 3:
      return Icon::Chest;
    default:
      return Icon::Lock;
  }
}

rt::Image& outline(rt::World& w, const char* name, SceneObject& tile, Color color, float share) {
  auto& r = stretched(w, name, tile);
  auto& image = r.object().addComponent<rt::Image>();
  image.setSprite(tileOutlineSprite(color, share));
  image.setRaycastTarget(false);
  return image;
}

// A small pill at the tile's top-left corner: [0] its Text.
SceneObject& tileBadge(rt::World& w, const char* name, SceneObject& tile, Color fill,
                       std::string text, rt::SpriteRef icon) {
  rt::Image& pill =
      box(w, name, tile, {.anchor = {0, 1}, .at = {84, -34}, .size = {140, 50}}, fill, 25);
  pill.setBottomEdge(4, edgeOf(fill));
  float textX = icon ? 18 : 0;
  label(w, "text", pill.object(), centred({textX, 1}, {icon ? 92.0f : 120.0f, 44}), std::move(text),
        {.size = 30, .shadow = false});
  if (icon) picture(w, "icon", pill.object(), centred({-42, 0}, {32, 32}), std::move(icon));
  pill.object().setActive(false);
  return pill.object();
}

void buildTile(rt::World& w, SceneObject& page, int number, int slot) {
  const int pageIndex = storePageOf(number);
  const float x = float(slot % 3 - 1) * (kTile + kTileGap);
  const float y = float(1 - slot / 3) * (kTile + kTileGap);
  auto& rect = uiNode(w, ballKey(number), page, centred({x, y}, {kTile, kTile}));
  SceneObject& tile = rect.object();
  auto& face = tile.addComponent<rt::Image>();
  face.setColor(Color::white());
  face.setCornerRadius(kTileRadius);
  face.setBottomEdge(8, colour::kCardEdge);
  auto& button = tile.addComponent<rt::Button>();
  auto& item = tile.addComponent<StoreManager>();
  item.selfButton = &button;
  item.adBasedBall = pageIndex == 1;
  item.AdCount = item.adBasedBall ? videoViews(number) : 0;
  item.taskBasedBall = pageIndex == 2;
  if (item.taskBasedBall) item.taskText = kTasks[number - 19];

  // [0] selected: a green frame and a check.
  rt::Image& selected = outline(w, "selected", tile, colour::kGreen, 0.045f);
  rt::Image& check =
      box(w, "check", selected.object(), {.anchor = {1, 1}, .at = {-30, -30}, .size = {56, 56}},
          colour::kGreen, 28);
  picture(w, "icon", check.object(), centred({0, 0}, {34, 34}), iconSprite(Icon::Check));
  selected.object().setActive(false);
  // [1] unselected: a quiet rim.
  outline(w, "unselected", tile, colour::kCardEdge, 0.018f);
  // [2] locked: the tile shaded and a badge saying how it is won.
  auto& lock = stretched(w, "lock", tile);
  box(w, "shade", lock.object(), centred({0, 0}, {kTile, kTile}), kLockShade, kTileRadius);
  rt::Image& badge = box(w, "badge", lock.object(),
                         {.anchor = {1, 1}, .at = {-38, -38}, .size = {58, 58}}, kLockBadge, 31);
  picture(w, "icon", badge.object(), centred({0, 0}, {34, 34}),
          iconSprite(lockIconOfPage(pageIndex)));
  // [3] the ball.
  ballModel(w, tile, number, kBallDiameter, {0, 22});
  // [4] the name plate.
  rt::Image& plate = box(w, "name", tile, centred({0, -106}, {220, 46}), Color{1, 1, 1, 0.9f}, 23);
  fillLabel(w, "text", plate.object(), skin(number).name, inkText(28));
  // [5] the highlight of the random roll.
  outline(w, "roll", tile, colour::kYellow, 0.07f).object().setActive(false);
  // [6] views of a video ball, or the mark of a ball not seen yet.
  if (item.adBasedBall)
    tileBadge(w, "views", tile, colour::kBlue, "0/" + std::to_string(item.AdCount),
              iconSprite(Icon::Video));
  else
    tileBadge(w, "new", tile, colour::kPink, "NEW", nullptr);
}

SceneObject& buildPager(rt::World& w, SceneObject& panel) {
  // A drag may start anywhere across the screen (and between tiles); the
  // pages are drawn only inside the card.
  auto& view = uiNode(w, "scroll", panel, centred({0, 0}, {1080, kPage + 40}));
  SceneObject& v = view.object();
  auto& catcher = v.addComponent<rt::Image>();
  catcher.setSprite(solidSprite(Color{1, 1, 1, 0}));
  auto& clip = uiNode(w, "clip", v, centred({0, 0}, {kCardWidth - 2 * kCardInset, kPage + 40}));
  clip.object().addComponent<rt::RectMask>();
  auto& scroll = v.addComponent<rt::ScrollView>();
  scroll.setHorizontal(true);
  scroll.setVertical(false);
  scroll.setInertia(false);  // the pager glides to a page itself
  scroll.setMovement(rt::ScrollView::Movement::Unrestricted);
  auto& content = rt::RectTransform::create(w, "content", &clip.object());
  content.setAnchors({0.5f, 0}, {0.5f, 1});
  content.setSizeDelta({kPage, 0});
  content.setAnchoredPosition({0, 0});
  scroll.setContent(&content);
  for (int p = 0; p < kPages; ++p) {
    auto& page = uiNode(w, "part" + std::to_string(p + 1), content.object(),
                        centred({0, 0}, {kPage, kPage}));
    for (int s = 0; s < kTilesPerPage; ++s)
      buildTile(w, page.object(), p * kTilesPerPage + s + 1, s);
  }
  return v;
}

SceneObject& buildTabs(rt::World& w, SceneObject& screen) {
  auto& tabs = uiNode(w, "tabs", screen, onScreen({540, kTabsY}, {4 * kTabSpacing, 100}));
  const rt::SpriteRef icons[] = {coinSprite(), iconSprite(Icon::Video), iconSprite(Icon::Trophy),
                                 iconSprite(Icon::Chest)};
  for (int i = 0; i < kPages; ++i) {
    auto& tab =
        uiNode(w, "tab" + std::to_string(i + 1), tabs.object(),
               centred({(float(i) - 1.5f) * kTabSpacing, 0}, pageTabSprite(i == 0)->nativeSize()));
    auto& image = tab.object().addComponent<rt::Image>();
    image.setSprite(pageTabSprite(i == 0));
    image.setCornerRadius(48);  // a pill at either size, its edge too
    image.setBottomEdge(5, Color{0.35f, 0.25f, 0.6f, 0.25f});
    image.setRaycastTarget(false);
    picture(w, "icon", tab.object(), centred({0, 2}, {60, 60}), icons[i],
            i == 0 ? Color::white() : colour::kPurple);
  }
  return tabs.object();
}

// Dims a control's icon along with its face, which the game greys out.
void iconDimsWithFace(const Control& c) {
  if (!c.icon) return;
  c.icon->object().addComponent<rt::CanvasGroup>();
  c.icon->object().addComponent<DimWithImage>().source = c.face;
}

void buildHeader(ScreenContext& c, SceneObject& screen) {
  rt::World& w = c.world;
  auto& header = stretched(w, "header", screen);
  Control back = circleButton(w, "back", header.object(), onScreen({100, 1830}, {112, 112}),
                              colour::kPurple, iconSprite(Icon::Back));
  iconDimsWithFace(back);
  c.cam.storeBackBtn = back.face;
  onTap(back, c.cam, &cameraFollow::closeStore);
  label(w, "title", header.object(), onScreen({540, 1830}, {520, 110}), "BALLS",
        {.size = 86, .color = colour::kInk, .shadow = false});
  SceneObject& counter = coinCounter(w, "coinDisplay", header.object());
  counter.getComponent<rt::Image>()->setColor(Color{0.23f, 0.2f, 0.4f, 0.85f});
  c.ui.coinInStore = counter.child(0)->getComponent<rt::Text>();
}

void buildFreeCoins(ScreenContext& c, SceneObject& screen) {
  rt::World& w = c.world;
  auto& watch = uiNode(w, "watchVideo", screen, onScreen({540, 1690}, {600, 130}));
  Control free = pillButton(w, "freeCoins", watch.object(), centred({0, 0}, {520, 118}),
                            {.fill = colour::kOrange,
                             .text = "FREE 500",
                             .textSize = 52,
                             .icon = iconSprite(Icon::Video)});
  iconDimsWithFace(free);
  c.cam.getCoinBtn = free.face;
  onTap(free, c.cam, &cameraFollow::getCoin);
  uiNode(w, "rewardCoinParent", screen, onScreen({540, 1690}, {10, 10}));
}

void buildPagePanels(ScreenContext& c, SceneObject& screen, storeScroll& pager) {
  rt::World& w = c.world;
  auto& pages = uiNode(w, "pages", screen, onScreen({540, 360}, {1000, 300}));
  SceneObject& p = pages.object();
  pager.pageObj = &p;
  auto panel = [&](const char* name) -> SceneObject& { return stretched(w, name, p).object(); };

  // [0] coins: a random ball of the page for the price below.
  SceneObject& coins = panel("coinsPage");
  Control buy = pillButton(w, "buyRandom", coins, centred({0, 50}, {620, 146}),
                           {.fill = colour::kOrange, .text = "UNLOCK RANDOM", .textSize = 52});
  c.cam.buyBtn = buy.face;
  onTap(buy, c.cam, &cameraFollow::buyRendom);
  rt::Image& price =
      box(w, "price", coins, centred({0, -88}, {230, 70}), Color{1, 1, 1, 0.85f}, 35);
  picture(w, "coin", price.object(), centred({-66, 0}, {54, 54}), coinSprite());
  c.cam.requiredCoin =
      &label(w, "amount", price.object(), centred({26, 1}, {140, 64}), "100", inkText(44));

  // [1] videos: each video rolls a view for one of the page's balls.
  SceneObject& videos = panel("videoPage");
  auto& offerRect = uiNode(w, "videoOffer", videos, centred({0, 50}, {620, 146}));
  auto& offer = offerRect.object().addComponent<AdWait>();
  Control ad = pillButton(w, "adButton", offerRect.object(), centred({0, 0}, {620, 146}),
                          {.fill = colour::kGreen,
                           .text = "WATCH VIDEO",
                           .textSize = 56,
                           .icon = iconSprite(Icon::Video)});
  iconDimsWithFace(ad);
  offer.adBtn = ad.object;
  offer.askAdButton = ad.face;
  onTap(ad, offer, &AdWait::claimAd);
  rt::Image& waiting =
      box(w, "waiting", offerRect.object(), centred({0, 0}, {620, 146}), Color{1, 1, 1, 0.85f}, 73);
  picture(w, "clock", waiting.object(), centred({-150, 0}, {70, 70}), iconSprite(Icon::Clock),
          colour::kInkSoft);
  offer.timeDisplayText =
      &label(w, "time", waiting.object(), centred({40, 2}, {300, 110}), "00:00", inkText(60));
  waiting.object().setActive(false);
  offer.timeDisplay = &waiting.object();
  uiNode(w, "adUnlock", videos, centred({0, 50}, {10, 10}));
  label(w, "hint", videos, centred({0, -88}, {900, 60}), "Each video counts a view for a ball",
        inkText(38))
      .setColor(colour::kInkSoft);

  // [2] challenges: what the tapped ball asks for.
  SceneObject& tasks = panel("taskPage");
  label(w, "hint", tasks, centred({0, 100}, {900, 56}), "TAP A BALL TO SEE ITS CHALLENGE",
        {.size = 36, .color = colour::kInkSoft, .shadow = false});
  rt::Image& taskBox =
      box(w, "taskBox", tasks, centred({0, -30}, {900, 170}), Color{1, 1, 1, 0.85f}, 40);
  rt::Text& taskText = label(w, "taskText", taskBox.object(), centred({0, 0}, {840, 150}), "",
                            {.size = 46, .color = colour::kInk, .shadow = false});
  // Until a ball is tapped the box says what it is for.
  SceneObject& placeholder = uiNode(w, "placeholder", taskBox.object(), centred({0, 0}, {840, 150})).object();
  picture(w, "icon", placeholder, centred({-350, 0}, {80, 80}), iconSprite(Icon::Trophy), colour::kInkSoft);
  label(w, "caption", placeholder, centred({50, 0}, {700, 100}), "Each ball has its own challenge",
        {.size = 34, .color = colour::kInkSoft, .shadow = false, .overflow = rt::TextOverflow::Overflow});
  auto& empty = taskBox.object().addComponent<ShownWhileEmpty>();
  empty.watched = &taskText;
  empty.placeholder = &placeholder;

  // [3] chests: where these balls come from.
  SceneObject& chests = panel("chestPage");
  picture(w, "chest", chests, centred({-330, 0}, {150, 150}), chestClosedSprite());
  label(w, "note", chests, centred({90, 0}, {680, 150}),
        "Fill the chest by clearing levels, then open it to win these balls",
        {.size = 42,
         .color = colour::kInk,
         .shadow = false,
         .overflow = rt::TextOverflow::ShrinkToFit});

  for (size_t i = 1; i < p.childCount(); ++i) p.child(i)->setActive(false);
}

}  // namespace

void buildStoreScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Store, Color::white(), false);
  screen.getComponent<rt::Image>()->setSprite(
      gradientSprite("store_backdrop", kBackdropTop, kBackdropBottom));

  // [0] the offer: a badge on the coins page's tab, high on its top-right
  // corner. The tabs are drawn over it (it must stay the screen's first
  // child), so it stands mostly above its tab, clear of the next tab (wider
  // while selected) and of the video button above.
  rt::Image& offer =
      box(w, "offer", screen, onScreen({540 - 1.5f * kTabSpacing + 100, kTabsY + 60}, {54, 54}),
          colour::kRed, 27);
  offer.setBottomEdge(4, edgeOf(colour::kRed));
  fillLabel(w, "mark", offer.object(), "!", {.size = 38, .shadow = false});
  pulse(offer.object(), 0.15f, 4);
  offer.object().setActive(false);

  buildHeader(c, screen);
  buildFreeCoins(c, screen);
  SceneObject& tabs = buildTabs(w, screen);

  rt::Image& panel = box(w, "store_", screen, onScreen({540, kPanelY}, {kCardWidth, kPage + 70}),
                         Color{1, 1, 1, 0.55f}, 60);
  panel.setRaycastTarget(true);
  SceneObject& view = buildPager(w, panel.object());
  auto& pager = view.addComponent<storeScroll>();
  pager.selectedPage = pageTabSprite(true);
  pager.unselectedPage = pageTabSprite(false);
  pager.pageSelectionIcons = &tabs;
  buildPagePanels(c, screen, pager);

  // The reveal of a ball won by a roll, over everything and catching no taps.
  auto& revealRoot = uiNode(w, "reveal", screen, onScreen({540, kPanelY + 40}, {1000, 900}));
  SceneObject& reveal = revealRoot.object();
  auto& revealGroup = reveal.addComponent<rt::CanvasGroup>();
  revealGroup.setBlocksRaycasts(false);
  // The card dims behind the reveal, so the new ball is all one sees there.
  box(w, "dim", reveal, centred({0, -40}, {kCardWidth, kPage + 70}), Color{0.16f, 0.1f, 0.34f, 0.82f}, 60)
      .setRaycastTarget(false);
  rt::Image& glow = picture(w, "glow", reveal, centred({0, 40}, {760, 760}), glowSprite(),
                            Color{0.62f, 0.45f, 1.0f, 0.8f});
  glow.setRaycastTarget(false);
  prizeRays(w, reveal, centred({0, 40}, {900, 900}), Color{1, 0.93f, 0.55f, 0.9f});
  label(w, "title", reveal, centred({0, 380}, {900, 110}), "NEW BALL!", {.size = 92});
  SceneObject& big = ballModel(w, reveal, 1, 380, {0, 40});
  big.setName("model");
  rt::Image& plate = box(w, "plate", reveal, centred({0, -300}, {440, 96}), colour::kYellow, 48);
  plate.setBottomEdge(6, edgeOf(colour::kYellow));
  rt::Text& revealName = fillLabel(w, "name", plate.object(), "", inkText(52));
  reveal.setActive(false);
  auto& revealing = screen.addComponent<StoreReveal>();
  revealing.reveal = &reveal;
  revealing.model = &big;
  revealing.name = &revealName;

  auto& intro = screen.addComponent<ScreenIntro>();
  intro.panel = &panel.object();
  intro.slideFrom = {0, -90};
  intro.seconds = 0.3f;
}

}  // namespace game

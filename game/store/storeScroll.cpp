/*
 * Lays the store's pages out in a row and moves the scroll content so that one of them is in view.
 * Enabling the pager leads through StartWait to setUp, which measures the pages, jumps to the
 * current ball's page and prepares the icons. Drags end in LerpToPage, which sets a target that
 * update then approaches frame by frame. pagePositions holds the content position for each page,
 * so it must be filled before a page can be set, glided to or looked up.
 */
#include "game/store/storeScroll.h"

#include <cfloat>

#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"

namespace game {

void storeScroll::onEnable() { invoke(&storeScroll::StartWait, 0.001f); }

void storeScroll::StartWait() {
  // A stored ball without a number or without a store page leaves startingPage as it was.
  auto number = ballNumber(readCurrentBall(world()));
  if (number) {
    int page = storePageOf(*number);
    if (page >= 0) startingPage = page;
  }
  setUp(startingPage);
}

void storeScroll::setUp(int page) {
  scrollRectComponent = object().getComponent<rt::ScrollView>();
  container = scrollRectComponent ? scrollRectComponent->content() : nullptr;
  pageCount = container ? int(container->object().childCount()) : 0;
  // The order matters: an old glide is stopped first, SetPage needs the positions, and
  // SetPageSelection needs the icon list that InitPageSelection builds.
  lerp = false;
  SetPagePositions();
  SetPage(page);
  InitPageSelection();
  SetPageSelection(currentPage);
}

rt::Vec2 storeScroll::contentPosition() const {
  return container ? container->anchoredPosition() : rt::Vec2{};
}

void storeScroll::SetPagePositions() {
  rt::RectTransform* content = container.get();
  if (!content) return;
  // One width of the view the pages are shown in (the rectangle holding the
  // content), in the canvas's own units: pages stand 1.5 of these apart, so
  // at any window shape a drag brings the next page in as it takes this one
  // out. A canvas is wider than that view on a landscape window, and pages
  // spaced by its width would leave the view empty for most of a drag.
  int w = 0;
  if (rt::RectTransform* view = content->parentRect()) w = int(view->rect().width);
  if (w <= 0) {
    rt::Canvas* canvas = content->canvas();
    w = canvas ? int(canvas->size().x) : world().screen().width;
  }
  int n = pageCount;
  content->setSizeDelta({float(2 * w * n), 0});
  content->setAnchoredPosition({float(w * n), 0});
  pagePositions.clear();
  for (int i = 0; i < n; ++i) {
    // With w = 1080 and four pages, x is -1620, 0, 1620 and 3240, a step of 1.5 widths.
    float x = 1.5f * float(i) * float(w) - float((w * n) / 2) + float(w / 2);
    if (auto* page = content->object().child(size_t(i))->getComponent<rt::RectTransform>())
      page->setAnchoredPosition({x, 0});
    // Negated, because the content moves opposite to the page it brings in: page 2 at 1620 needs
    // the content at -1620. Stored even for a page without a rectangle, so the index stays the
    // page number.
    pagePositions.push_back({-x, 0});
  }
}

// Needs at least one page: with pageCount 0 it would return -1, which is why its callers leave
// early when pagePositions is empty.
int storeScroll::clampPage(int page) const {
  if (page < 0) return 0;
  if (page > pageCount - 1) return pageCount - 1;
  return page;
}

void storeScroll::SetPage(int aPageIndex) {
  if (pagePositions.empty()) return;
  aPageIndex = clampPage(aPageIndex);
  if (container) container->setAnchoredPosition(pagePositions[size_t(aPageIndex)]);
  currentPage = aPageIndex;
}

void storeScroll::LerpToPage(int aPageIndex) {
  if (pagePositions.empty()) return;
  aPageIndex = clampPage(aPageIndex);
  lerpTo = pagePositions[size_t(aPageIndex)];
  // Set before the glide arrives, so a second NextScreen during it counts on from the target page.
  currentPage = aPageIndex;
  lerp = true;
}

void storeScroll::update() {
  if (!lerp || !container) return;
  // The share of the remaining distance covered this frame: at 60 frames a second and a rate of
  // 10, about a sixth. The cap of 1 keeps a frame longer than 0.1 seconds from overshooting.
  float t = std::min(decelerationRate * world().time().deltaTime, 1.0f);
  rt::Vec2 now = rt::Vec2::lerp(contentPosition(), lerpTo, t);
  container->setAnchoredPosition(now);
  // A squared distance under 0.25 means within half a unit. The view's velocity is then cleared so
  // leftover scrolling does not carry the content off the page.
  if ((now - lerpTo).lengthSquared() < 0.25f) {
    container->setAnchoredPosition(lerpTo);
    lerp = false;
    if (rt::ScrollView* view = scrollRectComponent.get()) view->setVelocity({0, 0});
  }
  if (showPageSelection) SetPageSelection(GetNearestPage());
}

int storeScroll::GetNearestPage() const {
  rt::Vec2 at = contentPosition();
  int nearest = currentPage;
  float best = FLT_MAX;
  for (size_t i = 0; i < pagePositions.size(); ++i) {
    float d = (pagePositions[i] - at).lengthSquared();
    // Strictly less, so a tie goes to the lower page; with no pages the current one is returned.
    if (d < best) {
      best = d;
      nearest = int(i);
    }
  }
  return nearest;
}

void storeScroll::onBeginDrag() {
  // The next onDrag is thereby taken as the first and records the start. Stopping the glide keeps
  // update from pulling against the finger.
  dragging = false;
  lerp = false;
}

void storeScroll::onDrag() {
  if (!dragging) {
    dragging = true;
    timeStamp = float(world().time().unscaledTime);
    startPosition = contentPosition();
  } else if (showPageSelection) {
    SetPageSelection(GetNearestPage());
  }
}

void storeScroll::onEndDrag() {
  // Positive when the content moved left, toward the next page: from 0 to -200 gives 200. A drag
  // shorter than fastSwipeThresholdTime turns a page however small the distance; a slower one
  // settles on the nearest.
  float d = startPosition.x - contentPosition().x;
  int target;
  if (float(world().time().unscaledTime) - timeStamp < fastSwipeThresholdTime)
    target = d > 0 ? currentPage + 1 : currentPage - 1;
  else
    target = GetNearestPage();
  LerpToPage(target);
  dragging = false;
}

void storeScroll::InitPageSelection() {
  showPageSelection = unselectedPage && selectedPage;
  if (!showPageSelection) return;
  rt::SceneObject* icons = pageSelectionIcons.get();
  if (icons && int(icons->childCount()) == pageCount) {
    pageSelectionImages.clear();
    iconListMade = true;
    for (size_t i = 0; i < icons->childCount(); ++i) {
      auto* image = icons->child(i)->getComponent<rt::Image>();
      if (!image)
        world().log().warning("Page selection icon at position " + std::to_string(i) +
                              " is missing Image component");
      pageSelectionImages.emplace_back(image);
    }
    return;
  }
  world().log().warning("Different count of pages and selection icons - will not show page selection");
  showPageSelection = false;
}

void storeScroll::SetPageSelection(int aPageIndex) {
  if (rt::SceneObject* panels = pageObj.get())
    for (size_t i = 0; i < panels->childCount(); ++i) panels->child(i)->setActive(int(i) == aPageIndex);
  // Must follow the loop above, which may just have shown the panel that this call hides.
  checkAdBasedBall();
  if (aPageIndex == 2)
    if (rt::SceneObject* label = world().find("taskText"))
      if (auto* t = label->getComponent<rt::Text>()) t->setText("");
  if (!iconListMade) return;
  for (size_t k = 0; k < pageSelectionImages.size(); ++k) {
    rt::Image* icon = pageSelectionImages[k].get();
    if (!icon) continue;
    icon->setSprite(int(k) == aPageIndex ? selectedPage : unselectedPage);
    icon->setNativeSize();
  }
}

void storeScroll::checkAdBasedBall() {
  rt::Preferences& store = prefs(world());
  checkBallInt = 0;
  for (int i = 10; i <= 18; ++i)
    if (store.getString(ballKey(i)) == keys::kAvailable) ++checkBallInt;
  // Balls 10 to 18 are nine, so the second panel is hidden only once all of them are available.
  if (checkBallInt == 9)
    if (rt::SceneObject* panels = pageObj.get())
      if (rt::SceneObject* videoPanel = panels->child(1)) videoPanel->setActive(false);
}

void storeScroll::opnFromHome() { invoke(&storeScroll::adBallEnableWait, 0.001f); }

void storeScroll::adBallEnableWait() {
  startingPage = 1;
  // Puts currentPage at 1 before the offer is asked, since the video roll collects its balls only
  // on that page.
  setUp(startingPage);
  if (AdWait* offer = world().findObjectOfType<AdWait>()) offer->forAdBasedBall();
  // The home offer's video is paid for here, with the roll's view.
  if (ballAdWait* home = ballAdWait::Instance.get()) home->ResetNextReward();
}

}  // namespace game

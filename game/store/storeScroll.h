// storeScroll: the store's pager. Four pages side by side in a horizontal
// scroll view; on release the view glides to a page and snaps there; page
// icons and page panels follow the current page.
#pragma once

#include <vector>

#include "runtime/scene/World.h"
#include "runtime/ui/DragListener.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Sprite.h"

namespace game {

class storeScroll : public rt::Behaviour, public rt::DragListener {
 public:
  int startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  float decelerationRate = 10.0f;
  rt::SpriteRef unselectedPage, selectedPage;
  rt::Ref<rt::SceneObject> pageSelectionIcons;
  int currentPage = 0;
  rt::Ref<rt::ScrollView> scrollRectComponent;
  rt::Ref<rt::RectTransform> container;
  int pageCount = 0;
  bool lerp = false;
  rt::Vec2 lerpTo{};
  std::vector<rt::Vec2> pagePositions;
  bool dragging = false;
  float timeStamp = 0;
  rt::Vec2 startPosition{};
  bool showPageSelection = false;
  std::vector<rt::Ref<rt::Image>> pageSelectionImages;
  bool iconListMade = false;
  rt::Ref<rt::SceneObject> pageObj;
  int checkBallInt = 0;

  void onEnable() override;
  void update() override;
  void onBeginDrag() override;
  void onDrag() override;
  void onEndDrag() override;

  void StartWait();
  void SetPagePositions();
  void InitPageSelection();
  void SetPageSelection(int aPageIndex);
  void checkAdBasedBall();
  void SetPage(int aPageIndex);
  void LerpToPage(int aPageIndex);
  void NextScreen() { LerpToPage(currentPage + 1); }
  void PreviousScreen() { LerpToPage(currentPage - 1); }
  int GetNearestPage() const;
  // The home "Win a Ball" reward: shortly after, page 1 and its video roll,
  // and the home offer's cooldown restarts with the roll's view.
  void opnFromHome();
  void adBallEnableWait();

 private:
  void setUp(int page);
  int clampPage(int page) const;
  rt::Vec2 contentPosition() const;
};

}  // namespace game

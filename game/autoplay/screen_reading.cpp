/*
 * Answers questions about the interface from the live scene. Whether a control is usable is read
 * from its own state, while whether a tap would land on it comes from the event system's raycast,
 * so a usable button may still have no tap point. A raycast can hit an object inside a button, so
 * hits are traced up through the parents before they are judged.
 */
#include "game/autoplay/screen_reading.h"

#include "game/autoplay/taps.h"
#include "game/core/services.h"
#include "game/flow/coinMover.h"
#include "game/services/demoads.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/ScrollView.h"

namespace game {

namespace {

// The button a hit on `object` goes to: its own or its nearest parent's.
const rt::SceneObject* buttonOwner(const rt::SceneObject* object) {
  for (const rt::SceneObject* o = object; o; o = o->parent())
    if (o->getComponent<rt::Button>()) return o;
  return nullptr;
}

bool underControl(const rt::SceneObject* object) {
  for (const rt::SceneObject* o = object; o; o = o->parent())
    if (o->getComponent<rt::Button>() || o->getComponent<rt::ScrollView>()) return true;
  return false;
}

}  // namespace

bool isShown(const rt::SceneObject* object) { return object && object->activeInHierarchy(); }

rt::SceneObject* findShown(rt::SceneObject* root, std::string_view name) {
  // An inactive object ends the search of its whole branch, so a match below it is not found.
  if (!isShown(root)) return nullptr;
  if (root->name() == name) return root;
  for (size_t i = 0; i < root->childCount(); ++i)
    if (rt::SceneObject* found = findShown(root->child(i), name)) return found;
  return nullptr;
}

bool isUsable(const rt::SceneObject* control, bool anyAlpha) {
  if (!isShown(control)) return false;
  auto* button = control->getComponent<rt::Button>();
  if (!button || !button->isInteractable()) return false;
  if (anyAlpha) return true;
  // The button's target image decides, then the control's own; with neither, there is no alpha to
  // fail. The comparison is exact, so a button still fading in at 0.99 is not usable yet.
  const rt::Image* face = button->targetImage();
  if (!face) face = control->getComponent<rt::Image>();
  return !face || face->color().a == 1.0f;
}

std::optional<rt::Vec2> tapPointOf(rt::World& world, const rt::SceneObject& control) {
  auto* events = world.findSystem<rt::EventSystem>();
  std::optional<rt::Vec2> at = screenPointOf(control);
  if (!events || !at) return std::nullopt;
  // A hit on a child counts as the control, but a hit on another button nested inside it does not,
  // since the nearest button wins.
  if (buttonOwner(events->raycast(*at)) != &control) return std::nullopt;
  return at;
}

std::optional<rt::Vec2> emptyPoint(rt::World& world) {
  const rt::Screen& s = world.screen();
  constexpr rt::Vec2 kCandidates[] = {{0.5f, 0.45f}, {0.5f, 0.6f}, {0.25f, 0.5f}, {0.75f, 0.5f},
                                      {0.5f, 0.3f}};
  auto* events = world.findSystem<rt::EventSystem>();
  for (rt::Vec2 c : kCandidates) {
    // Candidates are fractions of the window: at 1000 x 2000 the first becomes (500, 900). Without
    // an event system nothing can be hit, so that first one is returned.
    rt::Vec2 at{c.x * float(s.width), c.y * float(s.height)};
    if (!events || !underControl(events->raycast(at))) return at;
  }
  return std::nullopt;
}

bool videoCanBeHad(rt::World& world) {
  Platform* p = world.service<Platform>();
  if (!p || !p->reachability || !p->reachability->isReachable() || !p->videoAds) return false;
  // Every offer asks through the scene's demoads: without it none can show.
  demoads* offer = world.findObjectOfType<demoads>();
  return offer && p->videoAds->canShowVideo(offer->placementId);
}

bool coinsInFlight(rt::World& world) { return !world.findObjectsOfType<coinMover>().empty(); }

}  // namespace game

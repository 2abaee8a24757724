#include "game/services/ShareIntent.h"

#include "game/core/floating_text.h"
#include "game/core/services.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace game {

namespace {

const GameSettings& settingsOf(rt::World& world) {
  // Static because the function returns a reference: a plain local would be gone by the time the
  // caller read it.
  static const GameSettings defaults;
  const GameSettings* s = platform(world).settings;
  return s ? *s : defaults;
}

// The secure store page of the installed application.
std::string storePage(const GameSettings& s) {
  // The address already has a query part, so callers append further parameters with "&", not "?".
  return "https://" + s.storeHost + "/store/apps/details?id=" + s.applicationId;
}

constexpr rt::Vec2 kToastSize{380, 124};
constexpr rt::Color kToastFill{0.106f, 0.059f, 0.2f, 0.9f};

// A text that landed on the clipboard gets a short message saying so; a
// share sheet or a box to copy from shows itself.
void send(rt::World& world, const std::string& text) {
  Sharer* sharer = platform(world).sharer;
  if (!sharer) return;
  if (!sharer->shareText(text)) return;
  rt::SceneObject* toast =
      showFloatingText(world, {.parent = world.find("frontCanvas"), .message = "Copied",
                               .localPosition = {0, -300, 0}, .lifetime = 1.5f});
  if (!toast) return;
  // A toast: white text on a dark pill reads over the light base and the
  // dark tower alike.
  if (auto* box = toast->getComponent<rt::RectTransform>()) box->setSize(kToastSize);
  rt::Image& pill = toast->addComponent<rt::Image>();
  pill.setColor(kToastFill);
  pill.setCornerRadius(kToastSize.y / 2);
  pill.setRaycastTarget(false);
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

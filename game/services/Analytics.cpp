/*
 * Initialises the social SDK and calls activateApp when that completes and again on each resume.
 */
#include "game/services/Analytics.h"

#include "game/core/services.h"

namespace game {

void Analytics::awake() {
  SocialSdk* social = platform(world()).social;
  if (!social) return;
  rt::Ref<Analytics> self(this);
  social->initialize([self] {
    if (Analytics* a = self.get()) a->InitCallback();
  });
}

void Analytics::InitCallback() {
  SocialSdk* social = platform(world()).social;
  if (social && social->isInitialized()) social->activateApp();
}

void Analytics::onApplicationPause(bool paused) {
  if (paused) return;
  SocialSdk* social = platform(world()).social;
  // A resume before initialisation has finished is skipped here; InitCallback() makes the call
  // once the SDK is ready.
  if (social && social->isInitialized()) social->activateApp();
}

}  // namespace game

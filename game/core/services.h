// The platform services as the game reaches them: platform(world) and
// prefs(world). The interfaces are the runtime's (runtime/platform/services.h
// and Preferences.h); the app gives the World one Platform (world.provide),
// a test gives its own, with fakes where it wants them.
#pragma once

#include "game/core/wall_clock.h"
#include "runtime/platform/Preferences.h"
#include "runtime/platform/Settings.h"
#include "runtime/platform/services.h"

namespace rt {
class World;
}  // namespace rt

namespace game {

using rt::AdRequest;
using rt::AdRequestBuilder;
using rt::AnalyticsLogger;
using rt::GameServices;
using rt::PrimaryAdSdk;
using rt::SocialSdk;
using rt::Sharer;
using rt::Vibrator;
using rt::VideoAdListener;
using rt::VideoAdSdk;
using AdEvents = rt::AdUnitEvents;
using AdPosition = rt::BannerEdge;
using GameSettings = rt::Settings;
using Reachability = rt::NetworkStatus;
using ShowResult = rt::VideoOutcome;

// Everything a scene needs from outside, gathered for one World.
struct Platform {
  rt::Preferences* prefs = nullptr;
  WallClock* clock = nullptr;
  Vibrator* vibrator = nullptr;
  Reachability* reachability = nullptr;
  AnalyticsLogger* analytics = nullptr;
  GameServices* gameServices = nullptr;
  SocialSdk* social = nullptr;
  Sharer* sharer = nullptr;
  PrimaryAdSdk* ads = nullptr;
  VideoAdSdk* videoAds = nullptr;
  const GameSettings* settings = nullptr;
};

// The Platform given to the World; asserts that one was provided.
Platform& platform(rt::World& world);
rt::Preferences& prefs(rt::World& world);

}  // namespace game

// SaveWatch: what the player and the caller learn when progress cannot be written.
//
// It looks at the preference store after every frame's commit (call afterCommit() from
// the frame's commit stage, after the store's commit):
// - While the store's writes fail, a notice stands at the top of the screen, above every
//   other overlay: "Progress cannot be saved" and the reason in a few words under it. It
//   takes no taps: the game plays on, and the store retries at every commit. The first
//   commit that succeeds takes the notice away.
// - With a time limit (runs that nobody watches: headless, the bot, replays), writes that
//   have failed without a break for that long in game time end the run: World::quit(),
//   and gaveUp() says so. Such a run never goes on for ever with a full disk.
//
// Main loop only; the World and the store must outlive it.
#pragma once

#include <string>

#include "runtime/scene/Ref.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

class Preferences;
class Text;
class World;

class SaveWatch {
 public:
  static constexpr const char* kNoticeTitle = "Progress cannot be saved";
  static constexpr int kNoticeSortOrder = 30500;  // above the ad cards and banners

  struct Options {
    bool showNotice = true;         // draw the notice (a run with a screen)
    double giveUpAfterSeconds = 0;  // end the run after this much failing; 0: never
  };

  SaveWatch(World& world, const Preferences& store, Options options);
  ~SaveWatch();
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  // After the frame's commit: shows, updates or takes away the notice, and ends the run
  // when the failure has lasted past the limit.
  void afterCommit();

  bool gaveUp() const { return gaveUp_; }
  // The reason of the latest failure (kept after the writes succeed again).
  const std::string& lastFailure() const { return lastFailure_; }
  // The notice's root (null while it is not shown) and the reason it shows.
  SceneObject* notice() const { return notice_.get(); }
  std::string noticeReason() const;

 private:
  void showNotice(const std::string& reason);
  void hideNotice();

  World& world_;
  const Preferences& store_;
  Options options_;
  double failingSince_ = -1;  // unscaled game time of the first failure in a row; -1: none
  bool gaveUp_ = false;
  std::string lastFailure_;
  Ref<SceneObject> notice_;
  Ref<Text> reasonLabel_;
};

}  // namespace rt

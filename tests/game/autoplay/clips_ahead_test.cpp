// Sound clips in a session: once the game asks for them to be made ahead
// (the windowed game does when its first frame is shown), every clip the
// first level plays, its clear included, is ready before the frame that
// first plays it: none is synthesised inside that frame. Until then the
// scene's build has made none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/sound/SoundManager.h"
#include "runtime/audio/AudioSystem.h"
#include "tests/support/autoplay_fixture.h"

namespace game {
namespace {

std::map<std::string, rt::ClipPtr> clipsByName(const SoundManager& m) {
  std::map<std::string, rt::ClipPtr> out;
  for (const rt::ClipPtr& c :
       {m.jumpClip, m.boostInClip, m.ballBreakClip, m.wrongHitClip, m.ringBreakClip,
        m.lvlClearClip, m.netErrClip, m.spikeHitClip, m.spinWheelClip, m.buttonTapClip,
        m.noEnoughCoinClip, m.finalSelectClip, m.wheelRunClip, m.spinClip, m.slowOutClip,
        m.randomCountClip, m.ballSplashh, m.stackBreal, m.finalClearClip})
    if (c) out[c->name()] = c;
  return out;
}

// Plays the first level with the mixer recording every start; for each
// start, whether its clip had been made before the frame that played it.
struct FirstLevel {
  std::vector<std::string> played, madeInItsFrame;
  bool cleared = false;
};

FirstLevel playFirstLevel(test::BotWorld& b, const std::map<std::string, rt::ClipPtr>& clips) {
  FirstLevel out;
  rt::Mixer& mixer = b.world->system<rt::AudioSystem>().mixer();
  mixer.setRecordStarts(true);
  std::map<std::string, bool> madeBefore;
  size_t seen = mixer.starts().size();
  b.world->setFrameStartHook([&](rt::World&) {
    for (const auto& [name, clip] : clips) madeBefore[name] = clip->isMade();
  });
  AutoplayOptions o = b.options(1);
  o.maxFrames = AutoplayOptions::kFramesPerLevel;
  auto check = o.afterFrame;
  o.afterFrame = [&](rt::World& w) {
    for (; seen < mixer.starts().size(); ++seen) {
      const std::string& name = mixer.starts()[seen].clip;
      out.played.push_back(name);
      if (clips.count(name) && !madeBefore[name]) out.madeInItsFrame.push_back(name);
    }
    check(w);
  };
  out.cleared = b.run(o).levelsCleared == 1;
  b.world->setFrameStartHook({});
  return out;
}

TEST(ClipsAhead, TheFirstLevelsClipsAreReadyBeforeTheyPlay) {
  test::BotWorld b(0, 3);
  b.frames(2);  // the first screen is on
  SoundManager* sound = b.world->findObjectOfType<SoundManager>();
  ASSERT_TRUE(sound);
  const auto clips = clipsByName(*sound);
  ASSERT_EQ(clips.size(), 19u);
  // In a fresh process (as ctest runs each case) the clips are all still
  // waiting; an earlier test in the same process may have made some.
  const bool fresh = !clips.at("lvlClearClip")->isMade();

  rt::AudioSystem& audio = b.world->system<rt::AudioSystem>();
  audio.makeClipsAhead();
  audio.clipMaker().finish();  // made ahead: wait for the helper here, not in a frame
  for (const auto& [name, clip] : clips) {
    EXPECT_TRUE(clip->isMade()) << name;
    if (fresh) {
      EXPECT_NE(clip->madeOn(), std::this_thread::get_id()) << name << ": not on the helper";
    }
  }

  FirstLevel level = playFirstLevel(b, clips);
  ASSERT_TRUE(level.cleared);
  auto played = [&](const char* name) {
    return std::find(level.played.begin(), level.played.end(), name) != level.played.end();
  };
  EXPECT_TRUE(played("jumpClip"));
  EXPECT_TRUE(played("lvlClearClip")) << "the level's clear plays its sound";
  EXPECT_EQ(level.madeInItsFrame, std::vector<std::string>{});
}

// The other way round, so the check above is known to see a clip made in
// its frame: headless, nothing is made ahead, and the first clip of the
// clear is made by the frame that plays it.
TEST(ClipsAhead, HeadlessEachClipIsMadeByTheFrameThatFirstPlaysIt) {
  test::BotWorld b(0, 3);
  b.frames(2);
  SoundManager* sound = b.world->findObjectOfType<SoundManager>();
  ASSERT_TRUE(sound);
  const auto clips = clipsByName(*sound);
  if (clips.at("lvlClearClip")->isMade())
    GTEST_SKIP() << "an earlier test in this process made the clips";
  for (const auto& [name, clip] : clips) EXPECT_FALSE(clip->isMade()) << name << ": made at start-up";
  FirstLevel level = playFirstLevel(b, clips);
  ASSERT_TRUE(level.cleared);
  EXPECT_NE(std::find(level.madeInItsFrame.begin(), level.madeInItsFrame.end(), "lvlClearClip"),
            level.madeInItsFrame.end());
}

}  // namespace
}  // namespace game

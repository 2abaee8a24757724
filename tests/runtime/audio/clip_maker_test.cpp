// ClipMaker: deferred clips made ahead on its helper thread, in order, each
// once; without a helper, one at a time when asked; and a maker destroyed
// with clips still waiting neither hangs nor makes them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/audio/ClipMaker.h"

namespace rt {
namespace {

// Deferred clips that count how often they are made and note the order.
struct CountedClips {
  std::atomic<int> makes{0};
  std::mutex orderMutex;
  std::vector<int> order;
  std::vector<ClipPtr> clips;

  explicit CountedClips(int n) {
    for (int i = 0; i < n; ++i)
      clips.push_back(AudioClip::deferred("clip" + std::to_string(i), [this, i] {
        ++makes;
        std::lock_guard lock(orderMutex);
        order.push_back(i);
        return std::vector<float>(64, 0.25f);
      }));
  }
};

TEST(ClipMaker, MakesEveryClipOnItsHelperInTheOrderHandedOver) {
  CountedClips c(6);
  ClipMaker maker;
  maker.add(c.clips);
  maker.add(c.clips);  // handed over twice: made once
  EXPECT_EQ(c.makes, 0) << "nothing is made before the helper starts";
  ASSERT_TRUE(maker.start());
  maker.finish();
  EXPECT_EQ(c.makes, 6);
  EXPECT_EQ(c.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(maker.waiting(), 0u);
  for (const ClipPtr& clip : c.clips) {
    EXPECT_TRUE(clip->isMade());
    EXPECT_NE(clip->madeOn(), std::this_thread::get_id()) << clip->name();
    EXPECT_EQ(clip->sampleCount(), 64u);
  }
  EXPECT_EQ(c.makes, 6) << "reading a clip made ahead makes nothing";
}

TEST(ClipMaker, SkipsClipsAlreadyMadeAndTakesClipsAddedAfterItStarted) {
  CountedClips c(3);
  c.clips[1]->make();
  ClipMaker maker;
  ASSERT_TRUE(maker.start());
  maker.add(c.clips);
  maker.finish();
  EXPECT_EQ(c.makes, 3);
  EXPECT_EQ(c.clips[1]->madeOn(), std::this_thread::get_id());
  EXPECT_NE(c.clips[2]->madeOn(), std::this_thread::get_id());
}

TEST(ClipMaker, WithoutAHelperMakesOneClipEachTimeItIsAsked) {
  CountedClips c(2);
  ClipMaker maker;
  maker.add(c.clips);
  EXPECT_EQ(maker.waiting(), 2u);
  EXPECT_TRUE(maker.makeOneNow());
  EXPECT_EQ(c.makes, 1);
  EXPECT_TRUE(c.clips[0]->isMade());
  EXPECT_FALSE(c.clips[1]->isMade());
  EXPECT_TRUE(maker.makeOneNow());
  EXPECT_FALSE(maker.makeOneNow());
  EXPECT_EQ(maker.waiting(), 0u);
}

TEST(ClipMaker, GoingAwayWithClipsWaitingMakesNoneOfThem) {
  CountedClips c(4);
  {
    ClipMaker maker;
    maker.add(c.clips);
  }
  EXPECT_EQ(c.makes, 0);
  EXPECT_FALSE(c.clips[0]->isMade());
  EXPECT_EQ(c.clips[0]->sampleCount(), 64u) << "the clip is still made when it is read";
}

TEST(AudioClip, AClipGivenItsSamplesIsMadeFromTheStart) {
  ClipPtr clip = AudioClip::create("given", std::vector<float>(10, 0.5f));
  EXPECT_TRUE(clip->isMade());
  EXPECT_EQ(clip->madeOn(), std::thread::id());
}

}  // namespace
}  // namespace rt

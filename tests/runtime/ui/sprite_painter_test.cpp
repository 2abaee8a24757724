// SpritePainter: deferred sprites painted ahead on its helper thread, in
// order, each once; sprites already painted or gone skipped and none kept
// alive; without a helper, one at a time when asked.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/ui/SpritePainter.h"

namespace rt {
namespace {

// Deferred sprites that count how often they are painted, note the order
// and the thread.
struct CountedSprites {
  std::atomic<int> paints{0};
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<SpriteRef> sprites;

  explicit CountedSprites(int n) {
    for (int i = 0; i < n; ++i)
      sprites.push_back(Sprite::deferred("sprite" + std::to_string(i), 4, 4, [this, i](Sprite& s) {
        ++paints;
        s.pixel(0, 0)[3] = 255;
        std::lock_guard lock(mutex);
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      }));
  }
};

TEST(SpritePainter, PaintsEverySpriteOnItsHelperInTheOrderHandedOver) {
  CountedSprites c(5);
  SpritePainter painter;
  painter.add(c.sprites);
  painter.add(c.sprites);  // handed over twice: painted once
  EXPECT_EQ(c.paints, 0) << "nothing is painted before the helper starts";
  EXPECT_EQ(painter.waiting(), 5u);
  ASSERT_TRUE(painter.start());
  painter.finish();
  EXPECT_EQ(c.paints, 5);
  EXPECT_EQ(c.order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (std::thread::id t : c.threads) EXPECT_NE(t, std::this_thread::get_id());
  for (const SpriteRef& s : c.sprites) {
    EXPECT_TRUE(s->isPainted());
    EXPECT_EQ(s->pixel(0, 0)[3], 255);
  }
  EXPECT_EQ(painter.waiting(), 0u);
  EXPECT_EQ(c.paints, 5) << "reading a sprite painted ahead paints nothing";
}

TEST(SpritePainter, SkipsSpritesAlreadyPaintedOrGoneAndKeepsNoneAlive) {
  CountedSprites c(3);
  c.sprites[0]->pixels();  // shown already
  SpritePainter painter;
  painter.add(c.sprites);
  EXPECT_EQ(painter.waiting(), 2u);
  std::weak_ptr<const Sprite> gone = c.sprites[1];
  c.sprites[1].reset();  // its screen went away before the helper came to it
  EXPECT_TRUE(gone.expired()) << "the painter holds no sprite alive";
  ASSERT_TRUE(painter.start());
  painter.finish();
  EXPECT_EQ(c.paints, 2);  // the one shown, and the last
  EXPECT_TRUE(c.sprites[2]->isPainted());
}

TEST(SpritePainter, WithoutAHelperPaintsOneSpriteEachTimeItIsAsked) {
  CountedSprites c(2);
  SpritePainter painter;
  painter.add(c.sprites);
  EXPECT_TRUE(painter.paintOneNow());
  EXPECT_TRUE(c.sprites[0]->isPainted());
  EXPECT_FALSE(c.sprites[1]->isPainted());
  EXPECT_TRUE(painter.paintOneNow());
  EXPECT_FALSE(painter.paintOneNow());
  EXPECT_EQ(painter.waiting(), 0u);
  EXPECT_EQ(c.threads, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
}

TEST(SpritePainter, GoingAwayWithSpritesWaitingPaintsNoneOfThem) {
  CountedSprites c(4);
  {
    SpritePainter painter;
    painter.add(c.sprites);
  }
  EXPECT_EQ(c.paints, 0);
  for (const SpriteRef& s : c.sprites) EXPECT_FALSE(s->isPainted());
}

}  // namespace
}  // namespace rt

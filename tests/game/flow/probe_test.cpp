/*
 * Plays a short level 3 game and prints every contact the ball makes, with heights, then passes
 * three rings and dies on a wall. Its own body asserts nothing, so the output is there to be read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "flow_world.h"
#include "runtime/physics/Collider.h"
namespace game { namespace {
// Sits on the ball's own object, so object() is the ball and o is whatever it touched.
struct EventLog : rt::Behaviour {
  void onTriggerEnter(rt::Collider& o) override { std::printf("      ENTER %s %.2f ball %.3f\n", o.object().name().c_str(), o.object().transform().position().y, object().transform().position().y); }
  void onTriggerExit(rt::Collider& o) override { std::printf("      EXIT %s %.2f ball %.4f\n", o.object().name().c_str(), o.object().transform().position().y, object().transform().position().y); }
  void onCollisionEnter(rt::Collider& o) override { std::printf("      HIT %s %.2f ball %.3f\n", o.object().name().c_str(), o.object().transform().position().y, object().transform().position().y); }
};
TEST(Probe, Die) {
  test::FlowWorld f{3};
  // Fixes the tower at ten rings in place of the level's draw, so three passes stay short of the
  // top.
  f.ui().circleCount = 10;
  f.startPlay();
  f.ball()->object().addComponent<EventLog>();
  for (int i = 0; i < 3; ++i) { f.passTheRingAbove(); std::printf("passed %d y %.2f\n", f.ball()->hitCount, f.ball()->transform().position().y); }
  // Each ring must carry a Rotator here, since the pointer is used unchecked.
  for (auto* r : f.rings()) { std::printf("ring %s y %.2f kids %zu speed %.2f\n", r->name().c_str(), r->transform().position().y, r->childCount(), r->getComponent<Rotator>()->rotateSpeed); }
  rt::SceneObject* above = f.ringAbove();
  std::printf("above %s %.2f\n", above->name().c_str(), above->transform().position().y);
  f.dieOnAWall();
  std::printf("over %d hit %d y %.2f\n", f.ball()->isOver, f.ball()->hitCount, f.ball()->transform().position().y);
}
}}

/*
 * Plays tweens on a full-screen widget and checks position, alpha and scale after a known number
 * of 0.1 s frames. A test registers a tween under a trigger or bool name, sets that name and then
 * steps the world, which moves the values. The fixture's screen carries both the CanvasGroup,
 * whose alpha is faded, and the Animator, which drives the screen itself unless a tween names
 * another target.
 */
#include "runtime/ui/Animator.h"

#include "runtime/ui/CanvasGroup.h"
#include "ui_fixture.h"

namespace rt::test {
namespace {

struct AnimatorTest : UiFixture {
  RectTransform* screen = nullptr;
  CanvasGroup* group = nullptr;
  Animator* animator = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    screen = &widget("home", {540, 960}, {1080, 1920});
    group = &screen->object().addComponent<CanvasGroup>();
    animator = &screen->object().addComponent<Animator>();
    world.frame();
  }
  // Long frames keep the sums simple: a tween of 1.0 s takes ten steps.
  void step(int n) {
    for (int i = 0; i < n; ++i) world.frame(0.1f);
  }
};

TEST_F(AnimatorTest, TriggerPlaysItsTweenOverItsDuration) {
  animator->onTrigger("homeBack", Tween{.fromPosition = Vec2{-1080, 0},
                                        .toPosition = Vec2{0, 0},
                                        .fromAlpha = 0.0f,
                                        .toAlpha = 1.0f,
                                        .duration = 1.0f,
                                        .ease = Ease::OutQuad});
  animator->setTrigger("homeBack");
  EXPECT_TRUE(animator->isPlaying());
  step(1);  // started, 0.1 s in
  // For OutQuad at 0.1 this is 1 - 0.9 * 0.9 = 0.19, so x is about -875 and alpha 0.19.
  float e = applyEase(Ease::OutQuad, 0.1f);
  EXPECT_NEAR(screen->anchoredPosition().x, -1080 * (1 - e), 1e-2f);
  EXPECT_NEAR(group->alpha(), e, 1e-4f);
  step(4);                                                          // half way
  EXPECT_NEAR(screen->anchoredPosition().x, -1080 * 0.25f, 1e-2f);  // ease-out: 75 % done
  EXPECT_NEAR(group->alpha(), 0.75f, 1e-4f);
  // The last step has to write the end values themselves, since the checks below use exact
  // equality despite the summed 0.1 s steps.
  step(5);  // the end, exactly
  EXPECT_EQ(screen->anchoredPosition().x, 0.0f);
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_FALSE(animator->isPlaying());
  step(3);
  EXPECT_EQ(screen->anchoredPosition().x, 0.0f);
}

TEST_F(AnimatorTest, BoolOpensAndClosesAPanel) {
  RectTransform& panel = widget("settings", {540, 960}, {800, 800}, &screen->object());
  // The closed panel has zero width and height; z stays 1 here and in both tweens.
  panel.transform().setLocalScale({0, 0, 1});
  // One call registers both directions, a tween for the change to true and one for the change to
  // false.
  animator->onBool("isSetting", true,
                   Tween{.target = panel.object(), .toScale = Vec3{1, 1, 1}, .duration = 0.5f},
                   false,
                   Tween{.target = panel.object(), .toScale = Vec3{0, 0, 1}, .duration = 0.5f});
  EXPECT_FALSE(animator->getBool("isSetting"));
  animator->setBool("isSetting", true);
  EXPECT_TRUE(animator->getBool("isSetting"));
  step(2);
  float opening = panel.transform().localScale().x;
  // Two of five steps would give 0.4 if the motion were linear, so this also shows that the
  // default ease runs ahead.
  EXPECT_GT(opening, 0.5f);
  EXPECT_LT(opening, 1.0f);
  // A restarted tween would need five more steps, and the scale would miss exactly 1 after the
  // three that follow.
  animator->setBool("isSetting", true);  // no change: no restart
  step(3);
  EXPECT_EQ(panel.transform().localScale().x, 1.0f);
  animator->setBool("isSetting", false);
  step(5);
  EXPECT_EQ(panel.transform().localScale().x, 0.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
  // With no start alpha given, the fade begins at the current value of 1.
  animator->onTrigger("fade", Tween{.toAlpha = 0.0f, .duration = 1.0f, .ease = Ease::Linear});
  animator->setTrigger("fade");
  step(3);
  EXPECT_NEAR(group->alpha(), 0.7f, 1e-4f);
  animator->setEnabled(false);
  step(5);
  EXPECT_NEAR(group->alpha(), 0.7f, 1e-4f);
  animator->setEnabled(true);
  // The five frames spent disabled do not count: three steps before and two after make 0.5 s,
  // hence alpha 0.5.
  step(2);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownNamesAreIgnoredWithOneWarning) {
  world.log().setCapture(true);
  world.log().setEchoToStderr(false);
  animator->setTrigger("nope");
  // Asking twice shows that the warning is given once per name, so a call repeated each frame does
  // not flood the log.
  animator->setTrigger("nope");
  animator->setBool("nada", true);
  EXPECT_FALSE(animator->getBool("nada"));
  EXPECT_FALSE(animator->isPlaying());
  step(1);
  EXPECT_EQ(world.log().count("\"nope\""), 1u);
  EXPECT_EQ(world.log().count("\"nada\""), 1u);
}

TEST_F(AnimatorTest, NewerTweenTakesOverAProperty) {
  animator->onTrigger("out", Tween{.toPosition = Vec2{1000, 0}, .duration = 1.0f});
  animator->onTrigger("back", Tween{.toPosition = Vec2{0, 0}, .duration = 0.2f});
  animator->setTrigger("out");
  step(5);
  float midway = screen->anchoredPosition().x;
  EXPECT_GT(midway, 0);
  // "out" is halfway and still has 0.5 s to run, so both tweens claim the position from here on.
  animator->setTrigger("back");
  step(2);
  EXPECT_EQ(screen->anchoredPosition().x, 0.0f);
  // These steps carry "out" past its own end; if it were still writing, x would finish at 1000.
  step(5);
  EXPECT_EQ(screen->anchoredPosition().x, 0.0f) << "the old tween no longer writes";
}

TEST_F(AnimatorTest, FromOnlyPopsBackToTheCurrentValue) {
  // With no end scale given, the tween returns to the scale the screen already has, here 1.
  animator->onTrigger("pop", Tween{.fromScale = Vec3{1.4f, 1.4f, 1}, .duration = 0.2f});
  animator->setTrigger("pop");
  step(1);
  EXPECT_GT(screen->transform().localScale().x, 1.0f);
  step(1);
  EXPECT_EQ(screen->transform().localScale().x, 1.0f);
}

TEST_F(AnimatorTest, DelayHoldsTheFromValues) {
  animator->onTrigger("late", Tween{.fromAlpha = 0.0f,
                                    .toAlpha = 1.0f,
                                    .duration = 0.2f,
                                    .delay = 0.3f,
                                    .ease = Ease::Linear});
  animator->setTrigger("late");
  // The start alpha of 0 applies during the delay as well; without that, the screen would show at
  // full alpha for 0.3 s first.
  step(3);
  EXPECT_NEAR(group->alpha(), 0.0f, 1e-4f);
  // The fourth step is 0.1 s into a 0.2 s fade, so linear alpha is 0.5.
  step(1);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutCubic, Ease::InOutQuad, Ease::OutBack}) {
    EXPECT_NEAR(applyEase(e, 0), 0, 1e-6f);
    EXPECT_NEAR(applyEase(e, 1), 1, 1e-6f);
    EXPECT_NEAR(applyEase(e, 7), 1, 1e-6f) << "clamped";
  }
  EXPECT_GT(applyEase(Ease::OutCubic, 0.5f), 0.5f) << "ease-out is ahead at half time";
  // Clamping applies to the time, not to the result, so users of OutBack must accept values above
  // 1 on the way.
  EXPECT_GT(applyEase(Ease::OutBack, 0.8f), 1.0f) << "a pop overshoots";
}

}  // namespace
}  // namespace rt::test

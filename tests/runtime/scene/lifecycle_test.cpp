/*
 * Drives a World by hand, one frame() at a time, and checks which hooks a behaviour receives, in
 * what order, and when destroyed things really go. Tests that care about order attach a Recorder
 * through the fixture's make() and compare the shared timeline; tests about lifetime hold a Ref,
 * which turns false once its target is gone. Small local behaviours instead store what they saw in
 * awake. World and timeline are new for each test, but the static instance used by the singleton
 * test is not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorder.h"

namespace rt::test {
namespace {

using ::testing::ElementsAre;

struct LifecycleTest : ::testing::Test {
  Timeline log;  // outlives the world, whose teardown still records
  World world;
  // An active object records awake and enable inside addComponent, so the timeline already has two
  // entries before any frame runs.
  SceneObject& make(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.addComponent<Recorder>(&log, name);
    return o;
  }
};

TEST_F(LifecycleTest, CreationBeforeFirstFrameBeforeUpdate) {
  make("a");
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable"));
  world.frame();
  world.frame();
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable", "a:start", "a:update", "a:update"));
}

TEST_F(LifecycleTest, TemplateFieldsAreSetBeforeAwake) {
  // A builder sets fields after adding the behaviour; awake must see them.
  struct Probe : Behaviour {
    int value = 0;
    // Neither the default 0 nor the builder's 42: -1 would mean awake never ran, 0 that it ran
    // before the builder set the field.
    int seenInAwake = -1;
    void awake() override { seenInAwake = value; }
  };
  world.registerTemplate("things/probe", [](World&, SceneObject& root) {
    root.addComponent<Probe>().value = 42;
  });
  SceneObject* copy = world.instantiate("things/probe");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "probe(Clone)");
  EXPECT_EQ(copy->getComponent<Probe>()->seenInAwake, 42);
}

TEST_F(LifecycleTest, APlacedCopyIsInPlaceWhenItAwakes) {
  struct Probe : Behaviour {
    Vec3 seenInAwake{-1, -1, -1};
    void awake() override { seenInAwake = transform().position(); }
  };
  // The builder leaves the position alone, so what awake sees can come only from the Vec3 given to
  // instantiate.
  world.registerTemplate("things/probe", [](World&, SceneObject& root) {
    root.addComponent<Probe>();
  });
  SceneObject* copy = world.instantiate("things/probe", Vec3{1, 2, 3});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "probe(Clone)");
  EXPECT_EQ(copy->parent(), nullptr);
  Vec3 seen = copy->getComponent<Probe>()->seenInAwake;
  EXPECT_FLOAT_EQ(seen.x, 1);
  EXPECT_FLOAT_EQ(seen.y, 2);
  EXPECT_FLOAT_EQ(seen.z, 3);

  world.log().setCapture(true);
  world.log().setEchoToStderr(false);
  EXPECT_EQ(world.instantiate("things/none", Vec3{1, 2, 3}), nullptr);
  EXPECT_TRUE(world.log().contains("no template named \"things/none\""));
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstActivated) {
  SceneObject& parent = world.createObject("parent");
  parent.setActive(false);
  // The child's own flag is never switched off; being under an inactive parent is enough to hold
  // back its hooks, awake included.
  make("child", &parent);
  EXPECT_TRUE(log.empty());
  world.frame();
  EXPECT_TRUE(log.empty()) << "inactive objects get no hooks";
  parent.setActive(true);
  world.frame();
  EXPECT_THAT(log, ElementsAre("child:awake", "child:enable", "child:start", "child:update"));
  parent.setActive(false);
  // Disable is recorded inside setActive itself, with no frame in between.
  EXPECT_EQ(log.back(), "child:disable");
}

TEST_F(LifecycleTest, DestructionTakesEffectAtEndOfFrameChildrenFirst) {
  SceneObject& parent = make("p");
  make("c", &parent);
  world.frame();
  log.clear();
  // Refs rather than the plain references are checked after the frame, because parent and its
  // child are gone by then.
  Ref<SceneObject> ref(&parent);
  Ref<SceneObject> childRef(parent.child(0));
  world.destroy(parent);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  world.frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  // Both updated in the frame of the request, then torn down child first.
  EXPECT_THAT(log, ElementsAre("p:update", "c:update", "c:disable", "c:destroy", "p:disable",
                               "p:destroy"));
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
  SceneObject& o = world.createObject("o");
  Ref<SceneObject> ref(&o);
  world.destroy(o, 0.5f);
  // 29 frames of 1/60 s make about 0.483 s, still short of the delay.
  for (int i = 0; i < 29; ++i) world.frame();
  EXPECT_TRUE(ref);
  world.frame();  // 30 frames = 0.5 s
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FindByNameIsBlindToInactiveObjects) {
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b", &a);
  world.createObject("leaf", &b);
  EXPECT_EQ(world.find("leaf"), b.child(0));
  EXPECT_EQ(world.find("a/b/leaf"), b.child(0));
  // Switching off b also hides leaf below it from the world-wide search, though leaf was not
  // switched off itself.
  b.setActive(false);
  EXPECT_EQ(world.find("leaf"), nullptr);
  EXPECT_EQ(world.find("b"), nullptr);
  EXPECT_EQ(a.findChild("b"), &b) << "direct child lookup sees inactive children";
}

TEST_F(LifecycleTest, FindObjectOfTypeSeesOnlyActiveObjects) {
  SceneObject& o = make("r");
  EXPECT_EQ(world.findObjectOfType<Recorder>(), o.getComponent<Recorder>());
  o.setActive(false);
  EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
}

// The first instance to awake keeps the claim; a later one gets its whole object destroyed, not
// just the component.
struct Single : Behaviour {
  static inline Ref<Single> Instance;
  void awake() override { claimInstance(Instance, this); }
};

TEST_F(LifecycleTest, SecondInstanceDestroysItsOwnObject) {
  SceneObject& first = world.createObject("first");
  first.addComponent<Single>();
  SceneObject& second = world.createObject("second");
  second.addComponent<Single>();
  // The second object is already condemned here but stays valid until the end of the frame, so a
  // Ref can still be taken.
  Ref<SceneObject> secondRef(&second);
  world.frame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Single::Instance.get(), first.getComponent<Single>());
  // The static outlives this test's world, so it is emptied by hand.
  Single::Instance.reset();
}

TEST_F(LifecycleTest, DisablingABehaviourStopsItsUpdatesOnly) {
  SceneObject& o = make("x");
  world.frame();
  auto* r = o.getComponent<Recorder>();
  log.clear();
  r->setEnabled(false);
  world.frame();
  EXPECT_THAT(log, ElementsAre("x:disable"));
  r->setEnabled(true);
  world.frame();
  // Enabling again brings enable and update but no second start, which a behaviour gets once.
  EXPECT_THAT(log, ElementsAre("x:disable", "x:enable", "x:update"));
}

TEST_F(LifecycleTest, RemovedComponentGoesAtEndOfFrame) {
  SceneObject& o = make("x");
  world.frame();
  Ref<Component> ref(o.getComponent<Recorder>());
  world.destroy(*o.getComponent<Recorder>());
  world.frame();
  EXPECT_FALSE(ref);
  // Only the component went; its object is still alive, so o may be used after the frame.
  EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(log.back(), "x:destroy");
}

}  // namespace
}  // namespace rt::test

// A small world for physics tests: builds balls and ring pieces as the game
// does, steps whole frames, and records contact events as a timeline.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/geometry/shapes.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/World.h"

namespace rt::test {

// What a contact event saw: "<self>:<kind>:<other>", the frame, and where
// the receiving object was.
struct ContactRecord {
  std::string what;
  int frame;
  Vec3 position;
};
using ContactTimeline = std::vector<ContactRecord>;

// Records every contact event of its object; optional hooks let a test act
// inside an event, as game code does.
class ContactLog : public Behaviour {
 public:
  ContactLog(ContactTimeline* log, const int* frame) : log_(log), frame_(frame) {}
  std::function<void(Collider&)> onCollision, onEnter, onExit;

  void onCollisionEnter(Collider& other) override {
    add("collision", other);
    if (onCollision) onCollision(other);
  }
  void onTriggerEnter(Collider& other) override {
    add("enter", other);
    if (onEnter) onEnter(other);
  }
  void onTriggerExit(Collider& other) override {
    add("exit", other);
    if (onExit) onExit(other);
  }

 private:
  void add(const char* kind, Collider& other) {
    log_->push_back({name() + ":" + kind + ":" + other.name(), *frame_, transform().position()});
  }
  ContactTimeline* log_;
  const int* frame_;
};

struct PhysicsFixture : ::testing::Test {
  // Ring platform sizes: the ball's line (radius 1.2) crosses the annulus.
  static constexpr float kInner = 0.5f, kOuter = 2.0f, kThickness = 0.2f;
  static constexpr Vec3 kBallLine{0, 0, -1.2f};

  ContactTimeline log;  // outlives the world
  int frame = 0;
  World world;
  PhysicsSystem& physics = PhysicsSystem::of(world);

  // A dynamic ball on the ball's line, as the game sets it up.
  SceneObject& makeBall(const std::string& name, float y, float radius = 0.4f) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition({kBallLine.x, y, kBallLine.z});
    o.addComponent<SphereCollider>().setRadius(radius);
    RigidBody& body = o.addComponent<RigidBody>();
    body.setContinuousCollision(true);
    o.addComponent<ContactLog>(&log, &frame);
    return o;
  }

  // A ring platform (an annulus about the tower axis) at height y.
  SceneObject& makePlatform(const std::string& name, float y, bool trigger, bool convex,
                            SceneObject* parent = nullptr) {
    static const MeshPtr annulus = makeAnnulusSector(kInner, kOuter, kThickness, 0, 360, 24);
    SceneObject& o = world.createObject(name, parent);
    o.transform().setLocalPosition({0, y, 0});
    auto& c = o.addComponent<MeshCollider>();
    c.setMesh(annulus);
    c.setConvex(convex);
    c.setTrigger(trigger);
    o.addComponent<ContactLog>(&log, &frame);
    return o;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      world.frame();
    }
  }
  // Steps frames until `done` holds (true) or `limit` frames pass (false).
  bool runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& r : log) out.push_back(r.what);
    return out;
  }
  const ContactRecord* find(const std::string& what) const {
    for (const auto& r : log)
      if (r.what == what) return &r;
    return nullptr;
  }
};

}  // namespace rt::test

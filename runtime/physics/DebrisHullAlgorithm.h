// DebrisHullAlgorithm: Bullet's contact test for a debris sphere against a
// convex hull (alone or a part of a compound), made cheap by treating the
// hull as the solid bounded by its face planes. Internal to runtime/physics.
//
// The sphere's distance to the hull is its centre's largest signed distance
// to a face plane, less the radius and the margins. That is exact over a
// face and a little short near an edge or a corner (the hull acts as if its
// edges were sharp where the sphere's roundness would have reached round
// them): a piece of debris a few centimetres across meets a ring's edge up to
// a centimetre early, which nobody can see, for a fraction of the GJK cost.
// Pairs of other bodies (the ball) and hulls without face planes keep
// Bullet's own algorithm.
#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

namespace rt {

class DebrisHullAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  DebrisHullAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                      bool sphereIsBody1);
  ~DebrisHullAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // debris is never swept
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

  // Picks this algorithm for debris spheres against hulls with face planes,
  // and `fallback` (Bullet's) for every other pair of these shape types.
  class CreateFunc : public btCollisionAlgorithmCreateFunc {
   public:
    CreateFunc(btCollisionAlgorithmCreateFunc* fallback, bool sphereIsBody1)
        : fallback_(fallback), sphereIsBody1_(sphereIsBody1) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;

   private:
    btCollisionAlgorithmCreateFunc* fallback_;
    bool sphereIsBody1_;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool sphereIsBody1_;
};

}  // namespace rt

// The game's own procedural meshes beyond the runtime's basic shapes: spikes,
// the pieces of a shattered ball, and meshes merged from several placed parts
// (the glowing rims of a ring's walls, the core of a spike roller).
//
// Like the runtime's shapes, every mesh has one outward normal per position
// and its convexParts filled.
#pragma once

#include <vector>

#include "runtime/geometry/Mesh.h"
#include "runtime/math/math.h"

namespace game {

// A spiked roller along the x axis: a core cylinder of `coreRadius` from
// -length/2 to +length/2 with rows of cones all round it (tips at tipRadius
// from the axis) and a cap at each end.
rt::MeshPtr makeSpikedRoller(float length, float coreRadius, float tipRadius, int rows, int perRow);

// A regular octahedron (a cut stone) with its tips at +-radius on each axis.
rt::MeshPtr makeGem(float radius);

// A thin triangular splinter: a flat tetrahedron of about `size` across.
rt::MeshPtr makeShard(float size, float skew);

// A wedge of a sphere between two meridians `degrees` apart (an orange
// segment), the straight faces meeting on the y axis.
rt::MeshPtr makeSphereWedge(float radius, float degrees, int rings);

struct PlacedMesh {
  rt::MeshPtr mesh;
  rt::Mat4 transform;  // placement of this part inside the merged mesh
};

// One mesh out of several placed parts; each part's convex pieces are
// carried over, moved into place.
rt::MeshPtr mergeMeshes(const char* name, const std::vector<PlacedMesh>& parts);

}  // namespace game

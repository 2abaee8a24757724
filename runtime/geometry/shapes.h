// Procedural meshes shared by the renderer and the physics layer.
//
// Every shape is centred on its own origin, has one outward unit normal per
// position, uvs, and `convexParts` filled so that a non-convex collider can be
// built from it. Triangles follow Mesh's winding rule (see Mesh.h).
//
// Bad sizes (negative or zero extents, too few segments, an empty angle
// range) are programming errors: they throw std::invalid_argument naming the
// argument, rather than producing a mesh that draws or collides wrongly.
#pragma once

#include "runtime/geometry/Mesh.h"

namespace rt {

// An axis-aligned box of the given full size. One convex part (its corners).
MeshPtr makeBox(Vec3 size);

// A UV sphere with `segments` slices around the y axis (at least 3) and
// `rings` stacks from pole to pole (at least 2). One convex part.
MeshPtr makeSphere(float radius, int segments, int rings);

// A closed cylinder along the y axis, from -height/2 to +height/2, with
// `segments` sides (at least 3). One convex part.
MeshPtr makeCylinder(float radius, float height, int segments);

// A flat piece of a ring lying in the xz plane, from y = -thickness/2 to
// +thickness/2, between the two radii (innerRadius may be 0: a pie slice).
// Angles are degrees about +y, measured from +z toward +x, so the point at
// angle a and radius r is (r sin a, 0, r cos a). The range is split into
// `segments` equal steps (at least 1, each below 180 degrees); each step is
// one convex part, so the parts' union is exactly what is drawn. A range of
// 360 degrees or more gives a closed ring without end caps.
MeshPtr makeAnnulusSector(float innerRadius, float outerRadius, float thickness, float startDegrees,
                          float endDegrees, int segments);

}  // namespace rt

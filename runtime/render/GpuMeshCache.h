// GpuMeshCache: the GPU copy of every mesh drawn so far, uploaded once per
// mesh id and freed once the mesh itself is gone (meshes never change after
// first use, see Mesh.h). Needs a current OpenGL ES 3.0 context.
#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>

#include "runtime/geometry/Mesh.h"

namespace rt {

class GpuMeshCache {
 public:
  struct Entry {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    // Whether the triangles turn clockwise on screen when their outside
    // faces the camera (decided from the normals, so either winding
    // convention of a mesh builder is drawn right way out).
    bool frontIsClockwise = false;
    // The mesh's bounds, kept here so a frame need not walk its vertices;
    // the middle sorts draws by depth.
    Vec3 boundsMin, boundsMax, middle;
    std::weak_ptr<const Mesh> source;
  };

  GpuMeshCache() = default;
  ~GpuMeshCache();
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;

  // The uploaded mesh, or nullptr for a mesh without triangles.
  const Entry* get(const MeshPtr& mesh);
  // Frees the buffers of meshes that no longer exist.
  void collectGarbage();
  size_t size() const { return entries_.size(); }
  size_t uploads() const { return uploads_; }

 private:
  static void release(Entry& e);
  std::unordered_map<uint64_t, Entry> entries_;
  size_t uploads_ = 0;
};

// Whether a mesh's triangles, seen from the side their normals point to, run
// clockwise on screen in this runtime's left-handed view.
bool frontFacesAreClockwise(const Mesh& mesh);

}  // namespace rt

#include "runtime/render/GpuMeshCache.h"

#include <vector>

namespace rt {

bool frontFacesAreClockwise(const Mesh& mesh) {
  // In a left-handed frame seen with x right and y up, a triangle whose
  // right-handed cross product points along its outward normal runs
  // clockwise on screen. Vote over all triangles so a few odd ones do not
  // decide.
  double vote = 0;
  const auto& p = mesh.positions;
  const auto& n = mesh.normals;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
    Vec3 cross = Vec3::cross(p[b] - p[a], p[c] - p[a]);
    Vec3 normal = n.size() == p.size() ? n[a] + n[b] + n[c] : Vec3{};
    vote += double(Vec3::dot(cross, normal));
  }
  return vote >= 0;
}

GpuMeshCache::~GpuMeshCache() {
  for (auto& [id, e] : entries_) release(e);
}

void GpuMeshCache::release(Entry& e) {
  if (e.vao) glDeleteVertexArrays(1, &e.vao);
  if (e.vertexBuffer) glDeleteBuffers(1, &e.vertexBuffer);
  if (e.indexBuffer) glDeleteBuffers(1, &e.indexBuffer);
  e = Entry{};
}

const GpuMeshCache::Entry* GpuMeshCache::get(const MeshPtr& mesh) {
  if (!mesh || mesh->indices.size() < 3 || mesh->positions.empty()) return nullptr;
  auto it = entries_.find(mesh->id);
  if (it != entries_.end()) return &it->second;

  // Interleaved position and normal; indices past the vertex count would read
  // outside the buffer, so such a mesh is refused.
  const size_t count = mesh->positions.size();
  for (uint32_t i : mesh->indices)
    if (i >= count) return nullptr;
  std::vector<float> vertices;
  vertices.reserve(count * 6);
  bool hasNormals = mesh->normals.size() == count;
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = mesh->positions[i];
    Vec3 nm = hasNormals ? mesh->normals[i] : Vec3{0, 1, 0};
    vertices.insert(vertices.end(), {p.x, p.y, p.z, nm.x, nm.y, nm.z});
  }

  Entry e;
  e.source = mesh;
  e.indexCount = GLsizei(mesh->indices.size() / 3 * 3);
  e.frontIsClockwise = frontFacesAreClockwise(*mesh);
  e.boundsMin = mesh->boundsMin();
  e.boundsMax = mesh->boundsMax();
  e.middle = (e.boundsMin + e.boundsMax) * 0.5f;
  glGenVertexArrays(1, &e.vao);
  glBindVertexArray(e.vao);
  glGenBuffers(1, &e.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, e.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glGenBuffers(1, &e.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(e.indexCount) * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  ++uploads_;
  return &entries_.emplace(mesh->id, e).first->second;
}

void GpuMeshCache::collectGarbage() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rt


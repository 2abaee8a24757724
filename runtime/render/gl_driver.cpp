/*
 * Detects a CPU renderer by name and, for one, rewrites a fragment shader's default float
 * precision to highp.
 */
#include "runtime/render/gl_driver.h"

#include <GLES3/gl3.h>

#include <string_view>

namespace rt {

bool isSoftwareRasteriser() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, for instance on an error; that counts as no match.
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos ||
         renderer.find("softpipe") != std::string::npos ||
         renderer.find("SwiftShader") != std::string::npos;
}

std::string fragmentSourceFor(bool softwareRasteriser, std::string source) {
  if (!softwareRasteriser) return source;
  static constexpr std::string_view kReduced[] = {"precision mediump float;",
                                                  "precision lowp float;"};
  static constexpr std::string_view kFull = "precision highp float;";
  for (std::string_view reduced : kReduced)
    for (size_t at = source.find(reduced); at != std::string::npos;
         at = source.find(reduced, at + kFull.size()))
      source.replace(at, reduced.size(), kFull);
  return source;
}

}  // namespace rt

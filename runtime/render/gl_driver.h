// What the renderer adapts to the driver it runs on.
#pragma once

#include <string>

namespace rt {

// Whether the current context draws on the CPU (Mesa's llvmpipe or softpipe,
// SwiftShader). Needs a current OpenGL ES context.
bool isSoftwareRasteriser();

// A fragment shader's source as the driver runs it fastest. A software
// rasteriser computes in 32-bit floats and emulates reduced precision with a
// conversion after each step, so there a mediump shader costs up to twice
// what the same shader does at highp (measured on llvmpipe); a GPU keeps
// mediump, which is its fast path.
std::string fragmentSourceFor(bool softwareRasteriser, std::string source);

}  // namespace rt

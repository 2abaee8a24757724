// Screenshots: reading back what the renderer drew and writing it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// The current framebuffer's pixels as RGB rows from the top (needs a current
// GL context; the frame must have been drawn into it).
std::vector<uint8_t> readFramebufferRgb(int width, int height);

// Writes RGB rows (top first) as a PNG; false with a message that names the
// file and the reason when any part of it cannot be written (a partly written
// regular file is removed).
bool writePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error);

}  // namespace rt

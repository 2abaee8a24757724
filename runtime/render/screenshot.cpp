#include "runtime/render/screenshot.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt {

std::vector<uint8_t> readFramebufferRgb(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // RGBA with unsigned bytes is the pair GLES accepts for ordinary colour buffers, so alpha is
  // read too and dropped below.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; images start at the top.
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &rgba[size_t(height - 1 - y) * size_t(width) * 4];
    uint8_t* dst = &rgb[size_t(y) * size_t(width) * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return rgb;
}

bool writePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) {
    if (error) *error = "no image to write to " + path;
    return false;
  }
  // Encoded in memory first, so that every write of the file is checked: a
  // full disk or a failing device shows in fwrite, fflush or fclose.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) {
    if (error) *error = "cannot encode the screenshot " + path;
    return false;
  }
  auto failed = [&](int code) {
    if (error) {
      *error = "cannot write the screenshot " + path;
      if (code) *error += std::string(": ") + std::strerror(code);
    }
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failed(errno);
  int code = 0;
  errno = 0;
  if (std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fflush(file) != 0)
    code = errno ? errno : EIO;
  struct stat st {};
  bool regular = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  errno = 0;
  if (std::fclose(file) != 0 && !code) code = errno ? errno : EIO;
  if (!code) return true;
  // Part of a picture is no picture (a device is never removed).
  if (regular) std::remove(path.c_str());
  return failed(code);
}

}  // namespace rt

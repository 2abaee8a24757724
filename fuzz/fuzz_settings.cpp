// The settings file reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/platform/Settings.h"
#include "runtime/scene/Log.h"

// Parses the input bytes in place as settings text, bounded by size alone, with a fresh, silent
// log for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Log log;
  log.setEchoToStderr(false);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)rt::Settings::parse(text, "fuzz.ini", log);
  return 0;
}

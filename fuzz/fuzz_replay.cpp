// The replay reader on arbitrary files.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/replay.h"

// Feeds each input, zero bytes included, through a string stream to the replay parser and drops
// whatever comes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  auto player = app::ReplayPlayer::parse(in, "fuzz", &error);
  return 0;
}

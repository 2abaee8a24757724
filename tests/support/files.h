// Whole files as bytes, for tests that damage, compare or plant files.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace test {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::stringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

// Replaces the file's bytes (making it when it is missing).
inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace test

// The house font for tests that lay text out; the test is skipped (with the
// reason) on a machine without it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/render/Font.h"

namespace rt::test {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    font_ = Font::load(Font::kDefaultPath, &error).release();
    if (!font_) reason_ = error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override {
    if (!font_) GTEST_SKIP() << "no font: " << reason_;
  }
  const Font& font() const { return *font_; }

 private:
  static inline Font* font_ = nullptr;
  static inline std::string reason_;
};

}  // namespace rt::test

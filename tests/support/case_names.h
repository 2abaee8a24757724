// Names for the cases of parameterised tests, so that a failing case can be
// named and run again on its own (--gtest_filter), and no name shows bytes.
//
// A case type gets a PrintTo that prints its name; test::PrintedName is the
// name generator that turns that name into one gtest takes (letters, digits
// and '_': "inside a part" becomes "inside_a_part").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test {

inline std::string caseName(std::string_view words) {
  std::string name;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < words.size(); ++i) {
    char c = words[i];
    bool digitNext = i + 1 < words.size() && isDigit(words[i + 1]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c))
      name += c;
    else if (c == '-' && digitNext)
      name += "minus";  // -3 -> minus3
    else if (c == '.' && digitNext && !name.empty() && isDigit(name.back()))
      name += 'p';  // 0.25 -> 0p25
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

struct PrintedName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return caseName(::testing::PrintToString(info.param));
  }
};

}  // namespace test

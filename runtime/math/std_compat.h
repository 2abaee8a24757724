// The few C++20 library pieces an older standard library lacks (the browser
// build's libc++ 13 has no <coroutine>, no std::bit_cast and no float
// std::to_chars). Shared code uses these names; where the library has the
// real thing, they are the real thing.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace rt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rt::coro
#else
#include <experimental/coroutine>
namespace rt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rt::coro
#endif

#if __has_include(<bit>)
#include <bit>
#endif

namespace rt {

template <class To, class From>
To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

// The shortest text that reads back as the same float, in the form
// std::to_chars(first, last, value) gives: fixed or scientific, whichever is
// shorter (fixed on a tie; a whole number in fixed form with all its exact
// digits), "inf", "nan", a leading '-' when the sign is set.
// Written in plain C functions, for libraries without a float to_chars.
std::to_chars_result shortestFloatChars(char* first, char* last, float value);

// std::from_chars(first, last, value) for a double in its general form:
// [-]digits[.digits][e[+|-]digits], "inf", "infinity", "nan", "nan(...)",
// no '+' or spaces in front, no hexadecimal; result_out_of_range (the value
// left alone) when the number is too large or too small for a double.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value);

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  return decimalFromChars(first, last, value);
#else
  return std::from_chars(first, last, value);
#endif
}

inline std::to_chars_result floatToChars(char* first, char* last, float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  return shortestFloatChars(first, last, value);
#else
  return std::to_chars(first, last, value);
#endif
}

}  // namespace rt

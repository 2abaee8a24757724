#include "runtime/math/std_compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace rt {
namespace {

// The p significant digits of a nearest to value (p in 1..9) and the decimal
// exponent of the first one, as printf's correctly rounded %e gives them.
void nearestDigits(float value, int p, uint64_t* digits, int* exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(value));
  uint64_t m = 0;
  const char* c = text;
  for (; *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') m = m * 10 + static_cast<uint64_t>(*c - '0');
  *digits = m;
  *exponent = std::atoi(c + 1);
}

bool readsBackAs(uint64_t digits, int p, int exponent, float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits),
                exponent - (p - 1));
  return std::strtof(text, nullptr) == value;
}

}  // namespace

std::to_chars_result shortestFloatChars(char* first, char* last, float value) {
  std::string out;
  if (std::signbit(value)) out += '-';
  float a = std::fabs(value);
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += "inf";
  } else if (a == 0) {
    out += '0';
  } else {
    // The fewest digits that read back; among those, the nearest to the value.
    // When the nearest p-digit number does not read back, only its neighbours
    // can (they lie on the other side of the value, where the range that
    // reads back may be wider).
    uint64_t digits = 0;
    int exponent = 0, p = 1;
    for (;; ++p) {
      uint64_t m;
      int e;
      nearestDigits(a, p, &m, &e);
      uint64_t low = 1;
      for (int i = 1; i < p; ++i) low *= 10;
      if (readsBackAs(m, p, e, a)) {
        digits = m, exponent = e;
        break;
      }
      bool down = m > low && readsBackAs(m - 1, p, e, a);
      bool up = m + 1 < low * 10 && readsBackAs(m + 1, p, e, a);
      if (down || up) {
        digits = down ? m - 1 : m + 1;
        exponent = e;
        break;
      }
      if (p == 9) {  // nine digits always read back; not reached
        digits = m, exponent = e;
        break;
      }
    }
    std::string d = std::to_string(digits);
    int n = static_cast<int>(d.size());
    std::string sci = d.substr(0, 1);
    if (n > 1) sci += "." + d.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    sci += exp;
    std::string fixed;
    if (exponent >= n - 1) {
      // A whole number in fixed form shows all of its digits, as printf's
      // %.0f does, not the shortest ones padded with zeros.
      char whole[48];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(a));
      fixed = whole;
    }
    else if (exponent >= 0)
      fixed = d.substr(0, static_cast<size_t>(exponent + 1)) + "." +
              d.substr(static_cast<size_t>(exponent + 1));
    else
      fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + d;
    out += fixed.size() <= sci.size() ? fixed : sci;
  }
  if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

namespace {

bool startsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word)
    if (p == last || (*p | 0x20) != *word) return false;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::from_chars_result decimalFromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  bool negative = p != last && *p == '-';
  if (negative) ++p;
  const char* end = nullptr;
  if (startsWithNoCase(p, last, "inf")) {
    end = p + (startsWithNoCase(p, last, "infinity") ? 8 : 3);
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {end, std::errc()};
  }
  if (startsWithNoCase(p, last, "nan")) {
    end = p + 3;
    if (end != last && *end == '(') {
      const char* q = end + 1;
      while (q != last && (isDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z')))
        ++q;
      if (q != last && *q == ')') end = q + 1;
    }
    value = negative ? -std::nan("") : std::nan("");
    return {end, std::errc()};
  }
  const char* q = p;
  bool digits = false;
  while (q != last && isDigit(*q)) ++q, digits = true;
  if (q != last && *q == '.') {
    ++q;
    while (q != last && isDigit(*q)) ++q, digits = true;
  }
  if (!digits) return {first, std::errc::invalid_argument};
  if (q != last && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e != last && isDigit(*e)) {
      while (e != last && isDigit(*e)) ++e;
      q = e;
    }
  }
  std::string text(first, q);
  errno = 0;
  double read = std::strtod(text.c_str(), nullptr);
  // A tiny number that still has a (subnormal) double is read; one that
  // rounds to zero or infinity is out of range.
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return {q, std::errc::result_out_of_range};
  value = read;
  return {q, std::errc()};
}

}  // namespace rt

/*
 * Keeps one process-wide list of named values, each paired with a call that restores its captured
 * value and one that compares against it. keep() fills the list; resetting and reporting walk it
 * in listing order.
 */
#include "game/core/class_wide.h"

#include <algorithm>

namespace game {

namespace {

struct Entry {
  std::string name;  // "Owner::value"
  std::function<void()> reset;
  std::function<bool()> isFresh;
};

// Made on first use: classes list their values during static initialisation,
// in an order across files that nobody chooses.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

bool ClassWide::keep(std::string_view owner, std::initializer_list<Value> values) {
  auto& list = entries();
  for (const Value& v : values) {
    std::string name = std::string(owner) + "::" + std::string(v.name_);
    // The copied calls still refer to the listed variable itself, so that variable must outlive
    // the list.
    Entry entry{name, v.reset_, v.isFresh_};
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
    // Replacing in place keeps the entry's position, but its fresh value becomes the one captured
    // by this newer listing.
    if (it != list.end())
      *it = std::move(entry);
    else
      list.push_back(std::move(entry));
  }
  return true;
}

void ClassWide::resetAll() {
  for (Entry& e : entries()) e.reset();
}

std::vector<std::string> ClassWide::names() {
  std::vector<std::string> out;
  for (const Entry& e : entries()) out.push_back(e.name);
  return out;
}

std::vector<std::string> ClassWide::changed() {
  std::vector<std::string> out;
  for (const Entry& e : entries())
    if (!e.isFresh()) out.push_back(e.name);
  return out;
}

}  // namespace game

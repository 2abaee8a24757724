// Class-wide values: the static members of the game's behaviours that live as
// long as the process, as they live for a whole run of the app on a phone
// (video request flags, the sound and vibration switches, the score carried
// to the next level, the Instance of each single behaviour). A reload of the
// play scene keeps them; a new launch starts them afresh.
//
// Each class lists its own, beside their declarations, in a static member:
//
//   class ballAdWait : public CooldownMember<ballAdWait> {
//     static inline bool winball = false;  // (and Instance, from CooldownMember)
//     static inline const bool classWide =
//         ClassWide::keep("ballAdWait", {{"Instance", Instance}, {"winball", winball}});
//
// A listed value's fresh launch value is the one it holds when it is listed
// (the program's start, before main). ClassWide::resetAll() puts every listed
// value back to it: the application calls it before it makes its world, and
// every test fixture before and after it uses a scene, so no test sees
// another's flags.
//
// The member lives in the class's header, so every program that uses the
// class holds the listing: an inline variable's initialisation runs in any
// program that links a file including the header, and a static library drops
// no file that a program uses. (A listing in a .cpp of its own would be
// dropped from a static library when nothing calls into that file.) Keep the
// listing next to the declarations; the class-wide test compares it with
// every `static inline` value declared under game/.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class ClassWide {
 public:
  // One value of a class: its name, and the value it takes back at a reset.
  class Value {
   public:
    template <class T>
    Value(std::string_view name, T& value)
        : name_(name),
          reset_([&value, fresh = value] { value = fresh; }),
          isFresh_([&value, fresh = value] { return value == fresh; }) {}

   private:
    friend class ClassWide;
    std::string_view name_;
    std::function<void()> reset_;
    std::function<bool()> isFresh_;
  };

  // Lists `owner`'s class-wide values, each fresh as it is now. Returns true,
  // for the static member that holds the listing. Listing a value again
  // replaces its entry.
  static bool keep(std::string_view owner, std::initializer_list<Value> values);

  // Every listed value back to a fresh launch's.
  static void resetAll();

  // "Owner::name" of every listed value, in listing order.
  static std::vector<std::string> names();
  // "Owner::name" of the listed values that do not hold their fresh value.
  static std::vector<std::string> changed();
};

}  // namespace game

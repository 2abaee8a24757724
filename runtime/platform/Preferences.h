// Preferences: the player's progress as a game reads and writes it, typed
// values by key. PrefStore keeps them in a database; a test can give the game
// a store of its own (one that fails, or that shows what a power cut keeps).
#pragma once

#include <string>
#include <string_view>

namespace rt {

class Preferences {
 public:
  virtual ~Preferences() = default;

  // A read of a missing key, or of a key stored with another kind, returns the
  // fallback.
  virtual int getInt(std::string_view key, int fallback = 0) = 0;
  virtual float getFloat(std::string_view key, float fallback = 0.0f) = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = "") = 0;
  // Writing replaces the value and, if needed, the kind. Reads see it at once;
  // it is durable after the next commit.
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;

  // The end of a frame: every write so far survives the process being killed.
  virtual void commit() = 0;
  // commit(), and everything written so far survives a power cut as well.
  virtual void save() = 0;

  // True while commits or saves fail (they are retried at the next commit);
  // writeFailure() says why in a few words, and is empty while writes succeed.
  virtual bool writesFailing() const = 0;
  virtual const std::string& writeFailure() const = 0;
};

}  // namespace rt

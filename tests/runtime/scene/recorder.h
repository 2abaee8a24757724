// A behaviour that writes every lifecycle hook it receives into a shared
// timeline, so tests can assert the order of a whole frame.
#pragma once

#include <string>
#include <vector>

#include "runtime/scene/World.h"

namespace rt::test {

using Timeline = std::vector<std::string>;

class Recorder : public Behaviour {
 public:
  Recorder(Timeline* log, std::string label) : log_(log), label_(std::move(label)) {}
  void awake() override { add("awake"); }
  void onEnable() override { add("enable"); }
  void start() override { add("start"); }
  void update() override {
    if (recordUpdates) add("update");
  }
  void onDisable() override { add("disable"); }
  void onDestroy() override { add("destroy"); }
  bool recordUpdates = true;

 private:
  void add(const char* what) { log_->push_back(label_ + ":" + what); }
  Timeline* log_;
  std::string label_;
};

}  // namespace rt::test

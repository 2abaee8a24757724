// A profile folder of its own and a captured log for each PrefStore test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/platform/PrefStore.h"
#include "runtime/scene/Log.h"
#include "tests/runtime/platform/temp_folder.h"

namespace test {

class PrefStoreFixture : public ::testing::Test {
 protected:
  PrefStoreFixture() {
    log.setCapture(true);
    log.setEchoToStderr(false);
  }

  // Opens the store in the test's folder; a failure to open fails the test.
  std::unique_ptr<rt::PrefStore> open() {
    std::string error;
    auto store = rt::PrefStore::open(folder.path(), log, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  std::string dbPath() const { return folder / "prefs.db"; }

  TempFolder folder;
  rt::Log log;
};

}  // namespace test

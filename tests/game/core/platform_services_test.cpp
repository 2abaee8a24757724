// game::PlatformServices as the app builds it: every service of game::Platform
// is there, the runtime's own, and its files are kept in the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/platform_services.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using game::PlatformServices;

// Members are destroyed in reverse order: the store closes first, then the world whose log it was
// given, then the folder that holds its files.
class PlatformServicesTest : public ::testing::Test {
 protected:
  PlatformServicesTest() {
    world.log().setCapture(true);
    world.log().setEchoToStderr(false);
    std::string error;
    prefs = rt::PrefStore::open(folder.path(), world.log(), &error);
    // An EXPECT, because ASSERT macros return from the function and so do not compile in a
    // constructor.
    EXPECT_TRUE(prefs) << error;
  }

  // The result holds a raw pointer to the fixture's store, so a test keeps it as a local, which
  // ends before the fixture does.
  std::unique_ptr<PlatformServices> make() {
    auto s = std::make_unique<PlatformServices>(world, prefs.get());
    s->ads.setLatency(0.1f);
    s->localServices.setLatency(0.1f);
    return s;
  }

  test::TempFolder folder;
  rt::World world;
  std::unique_ptr<rt::PrefStore> prefs;
};

TEST_F(PlatformServicesTest, FillsEveryServiceAndKeepsItsFilesInTheProfile) {
  auto s = make();
  const game::Platform& p = s->platform;
  EXPECT_EQ(p.prefs, prefs.get());
  EXPECT_TRUE(p.clock && p.vibrator && p.reachability && p.analytics && p.gameServices &&
              p.social && p.sharer && p.ads && p.videoAds && p.settings);
  EXPECT_GT(p.clock->utcNowTicks(), game::kUnixEpochTicks);

  p.analytics->initialize("0123456789abcdef0123456789abcdef");
  p.analytics->logEvent("GameStart");
  p.gameServices->reportScore(17, "best");  // score first, then board
  // Read from the concrete local service, which shows that the call through the interface reached
  // it with score and board in the right order.
  EXPECT_EQ(s->localServices.bestScore("best"), 17);
  for (const char* name : {"settings.ini", "services.db", "analytics.log"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  p.sharer->shareText("Download Ringrise");
  EXPECT_TRUE(world.log().contains("share: Download Ringrise"));
}

}  // namespace

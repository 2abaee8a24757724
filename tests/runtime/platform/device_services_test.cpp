// The small device services: reachability (override and refresh), analytics
// lines in the log file with no key in them, share, rumble, the social SDK.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/Reachability.h"
#include "runtime/platform/Rumble.h"
#include "runtime/platform/Share.h"
#include "runtime/platform/SocialNetwork.h"
#include "tests/runtime/platform/services_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace {

using ::test::readFile;

// ---------------------------------------------------------------- reachability

TEST(ReachabilityTest, AnOverrideWinsEitherWay) {
  for (bool real : {false, true}) {
    // The probe is passed in, so the test does not depend on the machine's network. Each override
    // is tried against both real states, and clearing it brings the probe's answer back.
    rt::Reachability r([real] { return real; });
    EXPECT_EQ(r.isReachable(), real);
    r.setOverride(false);
    EXPECT_FALSE(r.isReachable());
    r.setOverride(true);
    EXPECT_TRUE(r.isReachable());
    r.setOverride(std::nullopt);
    EXPECT_EQ(r.isReachable(), real);
  }
}

TEST(ReachabilityTest, TheInterfacesAreReadAtMostOnceASecond) {
  int probes = 0;
  bool up = true;
  double now = 100;
  // The second function is the clock, which lets the test move time by hand.
  rt::Reachability r([&] { ++probes; return up; }, [&] { return now; });
  EXPECT_TRUE(r.isReachable());
  up = false;
  // Fifty steps of 0.01 s reach 100.5, half a second after the first probe, so the old answer
  // stands although up is now false. The further 0.6 s makes 1.1 s and brings the second probe.
  for (int i = 0; i < 50; ++i) {
    now += 0.01;
    EXPECT_TRUE(r.isReachable()) << "cached";
  }
  EXPECT_EQ(probes, 1);
  now += 0.6;
  EXPECT_FALSE(r.isReachable());
  EXPECT_EQ(probes, 2);
}

TEST(ReachabilityTest, TheDefaultAsksTheMachine) {
  // Both sides ask the same machine, so this holds with or without a network.
  EXPECT_EQ(rt::Reachability().isReachable(), rt::Reachability::probeInterfaces());
}

// ---------------------------------------------------------------- analytics

class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() {
    // Captured lines are what contains() and count() search in the tests below.
    log.setCapture(true);
    log.setEchoToStderr(false);
  }
  test::TempFolder folder;
  rt::Log log;
};

TEST_F(AnalyticsTest, EventsAreLinesWithATimestampAndNeverTheKey) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  // Nothing in the test makes the "profile" folder, so the analytics log has to create it.
  std::string path = folder / (std::string("profile/") + rt::AnalyticsLog::kFileName);
  {
    rt::AnalyticsLog analytics(path, log);
    analytics.setLoggingEnabled(true);
    analytics.initialize(key);
    analytics.logEvent("LevelComplete");
    // Tabs separate the fields and a newline ends the record, so either one inside a name would
    // break the format. Each becomes a question mark.
    analytics.logEvent("Bad\nName\tHere");
    // One session line from initialize() and two events.
    EXPECT_EQ(analytics.linesWritten(), 3u);
  }
  {
    // The first log has been closed by the end of its scope. This one is never initialized, so it
    // adds an event but no session line.
    rt::AnalyticsLog again(path, log);  // a later session appends
    again.logEvent("Second");
  }
  std::string text = readFile(path);
  std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\t(session|event)\t[^\t\n]+\n)");
  std::vector<std::string> kinds;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    kinds.push_back((*it)[0].str().substr(25));
  EXPECT_EQ(kinds, (std::vector<std::string>{"session\tstarted, api key set\n",
                                             "event\tLevelComplete\n", "event\tBad?Name?Here\n",
                                             "event\tSecond\n"}));
  EXPECT_EQ(text.find(key), std::string::npos);
  EXPECT_FALSE(log.contains(key));
  EXPECT_TRUE(log.contains("analytics: event LevelComplete")) << "the logging switch echoes";
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenGivesOneErrorAndNoCrash) {
  // A plain file stands where the log's folder should be, so opening fails for every user, even
  // one with full rights.
  std::string blocked = folder / "plain-file";
  std::ofstream(blocked) << "x";
  rt::AnalyticsLog analytics(blocked + "/analytics.log", log);
  analytics.initialize("");
  analytics.logEvent("a");
  analytics.logEvent("b");
  EXPECT_EQ(analytics.linesWritten(), 0u);
  // One initialize() and two events run into the same failure, but it is reported once.
  EXPECT_EQ(log.count("analytics: cannot open"), 1u);
}

// ---------------------------------------------------------------- share, rumble, social

TEST(ShareTest, TheTextGoesToTheDebugLog) {
  rt::Log log;
  log.setCapture(true);
  rt::Share share(log);
  // No video subsystem in this test: no clipboard, the log still has it.
  EXPECT_FALSE(share.shareText("I cleared 12. Beat me!"));
  EXPECT_TRUE(log.contains("share: I cleared 12. Beat me!"));
}

TEST(RumbleTest, WithoutADeviceNothingRumblesAndNothingFails) {
  rt::Rumble rumble;
  EXPECT_EQ(rumble.vibrate(40), 0);
  // A negative duration is accepted and gives the same 0.
  EXPECT_EQ(rumble.vibrate(-1), 0);
}

class SocialTest : public test::ServicesFixture {};

TEST_F(SocialTest, StartsLaterAndCountsActivations) {
  rt::SocialNetwork social(world);
  int done = 0;
  social.initialize([&] { ++done; });
  EXPECT_EQ(done, 0);
  // The latency is not set here, so the class's own default is the lower bound.
  EXPECT_GE(secondsUntil([&] { return done == 1; }), rt::SocialNetwork::kDefaultLatency - 1e-6);
  EXPECT_TRUE(social.isInitialized());
  social.activateApp();
  EXPECT_EQ(social.activationCount(), 1);
  EXPECT_TRUE(world.log().contains("social: app activated"));
}

}  // namespace

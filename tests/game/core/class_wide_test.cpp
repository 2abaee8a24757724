// The registry of class-wide values: it lists every `static inline` value the
// game declares, and one reset puts each back to a fresh launch's after a
// real play session changed them.
#include "game/core/class_wide.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_run.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/services/AdmobController.h"
#include "tests/support/screens_play.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// "Owner::value" of every mutable `static inline` member declared in a header
// under game/. A member of a class template counts once for every class that
// derives from the template with itself as the argument (CooldownMember<spinWait>).
std::set<std::string> declaredClassWideValues(const fs::path& gameFolder) {
  static const std::regex classLine(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)");
  static const std::regex templateLine(R"(^template\s*<)");
  static const std::regex member(
      R"(^\s*static\s+inline\s+(?!const\b|constexpr\b)[^=;{(]*?(\w+)\s*(?:=|;|\{))");
  static const std::regex derives(R"(^(?:class|struct)\s+(\w+)\s*:\s*public\s+(\w+)<\s*(\w+)\s*>)");
  std::map<std::string, std::vector<std::string>> templateMembers;  // template -> values
  std::map<std::string, std::vector<std::string>> derivedFrom;      // template -> classes
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(gameFolder)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string owner;
    bool ownerIsTemplate = false, templateAbove = false;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, derives) && m[1] == m[3]) derivedFrom[m[2]].push_back(m[1]);
      if (std::regex_search(line, m, classLine)) {
        owner = m[1];
        ownerIsTemplate = templateAbove;
      }
      templateAbove = std::regex_search(line, templateLine);
      if (!owner.empty() && std::regex_search(line, m, member)) {
        if (ownerIsTemplate)
          templateMembers[owner].push_back(m[1]);
        else
          out.insert(owner + "::" + std::string(m[1]));
      }
    }
  }
  for (const auto& [tmpl, values] : templateMembers)
    for (const std::string& cls : derivedFrom[tmpl])
      for (const std::string& v : values) out.insert(cls + "::" + v);
  return out;
}

TEST(ClassWide, EveryValueTheGameDeclaresIsListedAndNothingElse) {
  const char* source = std::getenv("RINGRISE_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ctest sets RINGRISE_SOURCE_DIR to the source folder";
  std::set<std::string> declared = declaredClassWideValues(fs::path(source) / "game");
  ASSERT_GE(declared.size(), 20u) << "the scan found the game's class-wide values";
  std::vector<std::string> listedInOrder = ClassWide::names();
  std::set<std::string> listed(listedInOrder.begin(), listedInOrder.end());
  EXPECT_EQ(listed.size(), listedInOrder.size()) << "each value is listed once";
  for (const std::string& name : declared)
    EXPECT_TRUE(listed.count(name))
        << name << " is declared but not listed: a reset leaves it as the last run left it. "
        << "Add it to its class's ClassWide::keep, beside its declaration.";
  for (const std::string& name : listed)
    EXPECT_TRUE(declared.count(name)) << name << " is listed but no header declares it";
}

TEST(ClassWide, AResetPutsBackEveryValueAPlaySessionChanged) {
  test::ScreensPlay s;
  s.load(1);
  AutoplayOptions a;
  a.levels = 1;
  a.maxFrames = AutoplayOptions::kFramesPerLevel;
  AutoplaySummary played = runAutoplay(*s.world, a);
  ASSERT_EQ(played.levelsCleared, 1);
  UIManager::isSound = false;  // the player turned the sound off
  // The play scene is still there: its single behaviours hold their Instance
  // (all but the store's video offer, which awakes when the store first opens).
  std::vector<std::string> changed = ClassWide::changed();
  EXPECT_THAT(changed,
              ::testing::IsSupersetOf({"UIManager::isSound", "UIManager::currentScore",
                                       "SelectionScript::canStartGame", "AdmobController::instance",
                                       "AdsCotroller::instance", "ScoreReporter::Instance",
                                       "AdTimeSpan::Instance", "DailyRewardController::Instance",
                                       "spinWait::Instance", "ballAdWait::Instance"}));

  ClassWide::resetAll();
  EXPECT_THAT(ClassWide::changed(), ::testing::IsEmpty());
  EXPECT_TRUE(UIManager::isSound);
  EXPECT_EQ(UIManager::currentScore, 0);
  EXPECT_FALSE(SelectionScript::canStartGame);
  EXPECT_EQ(AdmobController::instance.get(), nullptr);
}

}  // namespace
}  // namespace game

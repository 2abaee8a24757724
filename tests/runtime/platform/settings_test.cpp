// The settings file: defaults, a good file, a file with unknown keys and bad
// values (one message each naming file, line and key; defaults kept), and the
// first write of the defaults, killed at every stage.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/platform/Settings.h"
#include "tests/support/temp_folder.h"

namespace {

using rt::Settings;

// Checks how settings are read from a text file, changed one key at a time and written out as a
// defaults file, using real files in a temporary folder. Most tests put text on disk, load it into
// a Settings, then compare both the fields and the messages captured in the log. The writing tests
// look at the disk instead, at what stands under the final name and under the temporary one. One
// group forks a child that kills itself at a chosen write stage, and the parent then inspects what
// is left and writes again.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    log.setCapture(true);
    log.setEchoToStderr(false);
  }
  // The stream is a temporary, so the file is flushed and closed before the path is returned and a
  // load sees the whole text. Binary mode keeps the bytes as given, which the byte order mark and
  // the CRLF line ends need. A second call in the same test replaces the first file.
  std::string write(const std::string& text) {
    std::string path = folder / "settings.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Counts whatever was captured since the fixture was built, whatever its kind, so a test that
  // expects an exact number also proves that nothing else was logged.
  size_t warnings() const { return log.captured().size(); }

  test::TempFolder folder;
  rt::Log log;
};

TEST_F(SettingsTest, DefaultsWhenThereIsNoFile) {
  Settings s = Settings::load(folder / "missing.ini", log);
  EXPECT_EQ(s.videoPlacement, "rewardedVideo");
  EXPECT_EQ(s.storeHost, "play.example.com");
  EXPECT_EQ(s.productName, "Ringrise");
  EXPECT_EQ(s.applicationId, "com.ringrise.game");
  EXPECT_EQ(s.analyticsKey, "") << "no key is built in";
  EXPECT_FALSE(s.bannerUnitId.empty());
  EXPECT_TRUE(log.contains("using the defaults"));
}

TEST_F(SettingsTest, AGoodFileSetsEveryKey) {
  // Each line is a different accepted form: a byte order mark before a comment, CRLF and LF ends,
  // spaces around the key and value or none, both comment signs, a blank line, and quotes that are
  // stripped from the value.
  std::string path = write(
      "\xEF\xBB\xBF# written by hand\r\n"
      "banner_unit_id = unit/banner-7\r\n"
      "interstitial_unit_id=unit/inter-7\n"
      "  rewarded_unit_id   =   unit:rewarded~7  \n"
      "; another comment\n"
      "\n"
      "video_game_id = 2222\n"
      "video_placement = bonusVideo\n"
      "analytics_key = 0123456789abcdef0123456789abcdef\n"
      "store_host = store.example.org\n"
      "product_name = \"Ringrise Deluxe\"\n"
      "application_id = org.example.ringrise\n");
  Settings s = Settings::load(path, log, true);
  EXPECT_EQ(log.captured().size(), 0u) << (log.captured().empty() ? "" : log.captured()[0]);
  EXPECT_EQ(s.bannerUnitId, "unit/banner-7");
  EXPECT_EQ(s.interstitialUnitId, "unit/inter-7");
  EXPECT_EQ(s.rewardedUnitId, "unit:rewarded~7");
  EXPECT_EQ(s.videoGameId, "2222");
  EXPECT_EQ(s.videoPlacement, "bonusVideo");
  EXPECT_EQ(s.analyticsKey, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(s.storeHost, "store.example.org");
  EXPECT_EQ(s.productName, "Ringrise Deluxe");
  EXPECT_EQ(s.applicationId, "org.example.ringrise");
}

TEST_F(SettingsTest, UnknownKeysAndBadValuesAreNamedAndTheDefaultsKept) {
  std::string secret = "0123456789ABCDEF0123456789ABCDEF";  // upper case: refused
  std::string path = write(
      "store_host = play.example.com\n"       // 1 good
      "colour = blue\n"                       // 2 unknown key
      "store_host = -bad-.example.com\n"      // 3 bad host (and a repeat)
      "analytics_key = " + secret + "\n"      // 4 bad key, never echoed
      "application_id = ringrise\n"           // 5 one segment only
      "just some words\n"                     // 6 not key = value
      "video_placement = rewarded video\n"    // 7 a space
      "product_name =\n");                    // 8 empty
  Settings s = Settings::load(path, log);
  Settings defaults;
  EXPECT_EQ(s.storeHost, defaults.storeHost);
  EXPECT_EQ(s.analyticsKey, "");
  EXPECT_EQ(s.applicationId, defaults.applicationId);
  EXPECT_EQ(s.videoPlacement, defaults.videoPlacement);
  EXPECT_EQ(s.productName, defaults.productName);

  struct Expect {
    int line;
    const char* fragment;
  } expected[] = {{2, "unknown key \"colour\""},      {3, "bad value for store_host"},
                  {3, "set again (first on line 1)"}, {4, "bad value for analytics_key"},
                  {5, "bad value for application_id"}, {6, "not a \"key = value\" line"},
                  {7, "bad value for video_placement"}, {8, "bad value for product_name"}};
  for (auto& e : expected) {
    std::string where = path + ":" + std::to_string(e.line) + ": ";
    bool found = false;
    for (auto& line : log.captured())
      found = found || (line.find(where) != std::string::npos &&
                        line.find(e.fragment) != std::string::npos);
    EXPECT_TRUE(found) << "no message at line " << e.line << " with " << e.fragment;
  }
  EXPECT_EQ(warnings(), std::size(expected)) << "one message each";
  EXPECT_FALSE(log.contains(secret)) << "the key must never appear in a message";
  EXPECT_TRUE(log.contains("keeping \"play.example.com\""));
}

TEST_F(SettingsTest, AFileOfJunkGivesTenMessagesAndOneCount) {
  std::string junk;
  // Messages stop after ten, while parsing goes on to the end. With 3000 junk lines, the remaining
  // 3000 - 10 = 2990 are summed up in an eleventh message.
  for (int i = 0; i < 3000; ++i) junk += "junk line " + std::to_string(i) + "\n";
  junk += "store_host = store.example.org\n";  // a good line after the junk still counts
  std::string path = write(junk);
  Settings s = Settings::load(path, log);
  EXPECT_EQ(s.storeHost, "store.example.org");
  ASSERT_EQ(warnings(), 11u);
  EXPECT_NE(log.captured()[9].find(path + ":10: "), std::string::npos) << log.captured()[9];
  EXPECT_NE(log.captured()[10].find("2990 more lines with problems not shown"), std::string::npos)
      << log.captured()[10];
}

TEST_F(SettingsTest, TheDocumentedDefaultsFileReadsBackAsTheDefaults) {
  // The test does not create the "fresh" folder, so the write has to make it.
  std::string path = folder / "fresh/settings.ini";
  ASSERT_TRUE(Settings::writeDefaultsFile(path, log));
  Settings s = Settings::load(path, log);
  EXPECT_EQ(warnings(), 0u);
  Settings defaults;
  EXPECT_EQ(s.bannerUnitId, defaults.bannerUnitId);
  EXPECT_EQ(s.storeHost, defaults.storeHost);

  std::ofstream(path, std::ios::app) << "product_name = Mine\n";
  // True is also the result when a file with content is already there and is left alone.
  ASSERT_TRUE(Settings::writeDefaultsFile(path, log));  // never over the player's file
  EXPECT_EQ(Settings::load(path, log).productName, "Mine");
}

TEST_F(SettingsTest, AFolderOrAHugeFileIsNoSettingsFile) {
  Settings fromFolder = Settings::load(folder.path(), log);
  EXPECT_TRUE(log.contains("is not a file"));
  // One byte over the limit. The text is a single long comment, so its size is the only thing to
  // complain about.
  std::string path = write(std::string(Settings::kMaxFileBytes + 1, '#'));
  Settings fromHuge = Settings::load(path, log);
  EXPECT_TRUE(log.contains("too large"));
  EXPECT_EQ(fromHuge.productName, "Ringrise");
  EXPECT_EQ(fromFolder.storeHost, "play.example.com");
}

TEST_F(SettingsTest, SetRefusesWithoutChangingAnything) {
  Settings s;
  // An empty result means the value was accepted; otherwise the result is the reason for refusing,
  // and the field keeps its last accepted value.
  EXPECT_EQ(s.set("store_host", "a.b"), "");
  EXPECT_EQ(s.storeHost, "a.b");
  EXPECT_NE(s.set("store_host", "a..b"), "");
  EXPECT_NE(s.set("store_host", std::string(254, 'a')), "");
  EXPECT_EQ(s.storeHost, "a.b");
  EXPECT_EQ(s.set("nope", "x"), "unknown key");
  EXPECT_EQ(s.set("analytics_key", ""), "") << "no key is a valid choice";
  EXPECT_NE(s.set("analytics_key", "0123456789abcdef0123456789abcde"), "");  // 31
}

// A missing file and an empty one both give an empty string, so tests that must tell them apart
// also ask whether the path exists.
std::string contents(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

struct KillCase {
  const char* name;
  rt::WriteStage stage;
  bool whole;  // the kill there leaves the whole file; otherwise none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KillCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class SettingsKilledWhileWritten : public ::testing::TestWithParam<KillCase> {};

// The game is killed while it writes the defaults on its first start; the
// next start finds no settings file or the whole one, never an empty or a
// partial one, and then has the whole file.
TEST_P(SettingsKilledWhileWritten, LeavesNoFileOrTheWholeOne) {
  const KillCase& c = GetParam();
  test::TempFolder folder;
  std::string path = folder / Settings::kFileName;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rt::Log quiet;
    quiet.setEchoToStderr(false);
    // SIGKILL cannot be caught, so no destructor or cleanup runs in the child, and the disk stays
    // as it was at that stage.
    Settings::writeDefaultsFile(path, quiet, [&](rt::WriteStage s) {
      if (s == c.stage) raise(SIGKILL);
    });
    // _exit skips destructors and exit handlers, so the child cannot run the fixture's or the test
    // runner's cleanup on its copy of the parent's state.
    _exit(0);  // the stage never came: the test fails below
  }
  int status = 0;
  // The files may be inspected only once the child is gone.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at its stage";
  // The content is built under the temporary name, so a kill before the rename leaves nothing
  // under the final name.
  if (c.whole)
    EXPECT_EQ(contents(path), Settings::defaultsFileText());
  else
    EXPECT_FALSE(std::filesystem::exists(path)) << contents(path).size() << " bytes";

  rt::Log log;
  log.setCapture(true);
  log.setEchoToStderr(false);
  ASSERT_TRUE(Settings::writeDefaultsFile(path, log));
  EXPECT_EQ(contents(path), Settings::defaultsFileText());
  EXPECT_FALSE(std::filesystem::exists(path + rt::kWriteTempSuffix)) << "the leftover is gone";
  EXPECT_TRUE(log.captured().empty());
}

// The last argument turns each case name into part of the test name, so the names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stages, SettingsKilledWhileWritten,
    ::testing::Values(KillCase{"temp_created", rt::WriteStage::TempCreated, false},
                      KillCase{"temp_written", rt::WriteStage::TempWritten, false},
                      KillCase{"temp_synced", rt::WriteStage::TempSynced, false},
                      KillCase{"renamed", rt::WriteStage::Renamed, true}),
    [](const ::testing::TestParamInfo<KillCase>& param) { return std::string(param.param.name); });

TEST_F(SettingsTest, AnEmptyFileIsReplacedByANewOneNeverWrittenInPlace) {
  // What an older version left when it was killed during its first write.
  std::string path = write("");
  // The open descriptor keeps the old file alive after its name is taken over. Its inode number
  // therefore cannot be reused for the new file, and the second fstat still reaches the old one.
  int old = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(old, 0);
  struct stat before {}, after {};
  ASSERT_EQ(::fstat(old, &before), 0);
  ASSERT_TRUE(Settings::writeDefaultsFile(path, log));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file was renamed over the old";
  ASSERT_EQ(::fstat(old, &before), 0);
  EXPECT_EQ(before.st_size, 0) << "the old file was never written into";
  ::close(old);
  EXPECT_EQ(contents(path), Settings::defaultsFileText());
}

TEST_F(SettingsTest, ALeftoverTemporaryFileIsReplacedAndNothingThroughItIsTouched) {
  std::string path = folder / Settings::kFileName;
  std::string temp = path + rt::kWriteTempSuffix;
  std::string elsewhere = folder / "elsewhere.txt";
  std::ofstream(elsewhere) << "not the game's";
  struct Case {
    const char* name;
    void (*make)(const std::string& temp, const std::string& elsewhere);
  };
  for (const Case& c : {Case{"half_written_file",
                             [](const std::string& t, const std::string&) {
                               std::ofstream(t) << "banner_unit_id = sim-ban";
                             }},
                        Case{"link_to_another_file", [](const std::string& t, const std::string& e) {
                               // Opening the temporary name for writing in the ordinary way would
                               // follow this link and overwrite the other file.
                               std::filesystem::create_symlink(e, t);
                             }}}) {
    // Needed for the second round, since a file with content is kept and nothing would be written.
    // Removing a path that does not exist is no error.
    std::filesystem::remove(path);
    c.make(temp, elsewhere);
    ASSERT_TRUE(Settings::writeDefaultsFile(path, log)) << c.name;
    EXPECT_EQ(contents(path), Settings::defaultsFileText()) << c.name;
    // symlink_status looks at the link itself; a plain exists would follow it to its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp))) << c.name;
    EXPECT_EQ(contents(elsewhere), "not the game's") << c.name;
  }
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenLeavesNothingAndOneWarning) {
  // A regular file stands where the parent folder should be, so the folder cannot be created or
  // the settings file opened.
  std::ofstream(folder / "file") << "a file, not a folder";
  std::string path = folder / "file/settings.ini";
  EXPECT_FALSE(Settings::writeDefaultsFile(path, log));
  ASSERT_EQ(warnings(), 1u);
  EXPECT_NE(log.captured()[0].find("'" + path + "'"), std::string::npos) << log.captured()[0];
}

}  // namespace

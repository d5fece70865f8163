// The replay auto-save at a game end: which games are kept, where, and what the player is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../unit/replay_writer.h"
#include "replay/replay_archive.h"

namespace velkhorn::replay {
namespace {

namespace fs = std::filesystem;

class ReplayArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velkhorn-archive-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    when_ = std::tm{};
    when_.tm_year = 2026 - 1900;
    when_.tm_mon = 2;  // March
    when_.tm_mday = 5;
    when_.tm_hour = 9;
    when_.tm_min = 3;
    when_.tm_sec = 7;
    links_.gameDirectory = [this] { return dir_.string(); };
    links_.saveReplays = [this] { return save_; };
    links_.skipShortGames = [this] { return skipShort_; };
    links_.postNotice = [this](const std::string& text) { notices_.push_back(text); };
    links_.now = [this] { return when_; };
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `wrapped`: saved inside a "GRBN" container, as some clients save replays.
  void LastReplayOf(std::uint32_t lengthMs, int layout = 1, bool wrapped = false) {
    fs::create_directories(dir_ / "replay");
    replaytest::HeaderFixture header;
    header.lengthMs = lengthMs;
    header.layout = layout;
    auto bytes = replaytest::BuildReplay(header, {});
    if (wrapped) bytes = replaytest::InContainer(bytes, 2, 51200);
    std::ofstream(dir_ / "replay" / "LastReplay.w3g", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path Archived() const { return dir_ / "replay" / "Velkhorn" / "2026-3" / "2026-3-5-09-03-07.w3g"; }

  fs::path dir_;
  std::tm when_{};
  bool save_ = true;
  bool skipShort_ = true;
  std::vector<std::string> notices_;
  ArchiveLinks links_;
};

TEST_F(ReplayArchive, OnlyGamesLongerThanFiveMinutesAreKeptWhileShortOnesAreSkipped) {
  struct Case {
    std::uint32_t lengthMs;
    int layout;
    bool kept;
    bool wrapped = false;
  };
  const Case cases[] = {{300000, 1, false}, {300500, 1, false}, {300600, 1, true}, {60000, 1, false},
                        {1200000, 0, true}, {299999, 0, false}, {300600, 1, true, true}, {60000, 1, false, true}};
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "replay");
    notices_.clear();
    LastReplayOf(c.lengthMs, c.layout, c.wrapped);
    SaveDecision(links_);
    EXPECT_EQ(fs::exists(Archived()), c.kept) << c.lengthMs << " ms";
    ASSERT_EQ(notices_.size(), 1u) << c.lengthMs;
    EXPECT_EQ(notices_[0], c.kept ? kSavedNotice : kTooShortNotice) << c.lengthMs;
  }
}

TEST_F(ReplayArchive, WithoutTheLengthRuleAShortGameIsKeptAndTheSwitchOffKeepsNothing) {
  LastReplayOf(60000);
  skipShort_ = false;
  SaveDecision(links_);
  EXPECT_TRUE(fs::exists(Archived()));
  fs::remove(Archived());
  save_ = false;
  notices_.clear();
  SaveDecision(links_);
  EXPECT_FALSE(fs::exists(Archived()));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ReplayArchive, NoLastReplayOrAnUnreadableOneSavesAndShowsNothing) {
  SaveDecision(links_);
  EXPECT_TRUE(notices_.empty());
  fs::create_directories(dir_ / "replay");
  std::ofstream(dir_ / "replay" / "LastReplay.w3g") << "not a replay";
  SaveDecision(links_);
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(fs::exists(dir_ / "replay" / "Velkhorn" / "2026-3" / "2026-3-5-09-03-07.w3g"));
}

TEST_F(ReplayArchive, TheMonthFolderIsMadeAndASecondGameInTheSameSecondReplacesTheFirst) {
  LastReplayOf(400000);
  SaveDecision(links_);
  ASSERT_TRUE(fs::exists(Archived()));
  const auto firstSize = fs::file_size(Archived());
  LastReplayOf(500000);
  std::ofstream(dir_ / "replay" / "LastReplay.w3g", std::ios::app) << "more bytes";
  SaveDecision(links_);
  EXPECT_GT(fs::file_size(Archived()), firstSize);
  EXPECT_EQ(notices_.size(), 2u);
}

TEST(ArchiveNames, MonthWithoutLeadingZeroTimeOfDayWithTwoDigits) {
  std::tm when{};
  when.tm_year = 2027 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 0;
  when.tm_sec = 9;
  EXPECT_EQ(MonthFolderName(when), "2027-12");
  EXPECT_EQ(ArchiveFileName(when), "2027-12-31-23-00-09.w3g");
}

}  // namespace
}  // namespace velkhorn::replay

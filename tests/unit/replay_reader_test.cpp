#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/sim/sim_platform.h"
#include "replay/file_time.h"
#include "replay/replay_reader.h"
#include "replay/report_page.h"
#include "unit/replay_test_support.h"

namespace velkhorn::replay {
namespace {

using namespace replaytest;

Bytes SimpleReplay(HeaderFixture header = {}) {
  Bytes stream = GameStart(TwoPlayerGame(static_cast<int>(header.version)));
  Append(stream, TimeSlot(1000, {{1, {0x10}}}));
  Append(stream, Chat(1, "hello"));
  Append(stream, Leave(2));
  return BuildReplay(header, SplitIntoBlocks(stream, 8192));
}

class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("velkhorn-replay-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(++counter) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return PathToUtf8(file);
  }
  std::string Folder() const { return PathToUtf8(path_); }

 private:
  std::filesystem::path path_;
};

TEST(ReplayHeader, LengthRoundsHalvesToEven) {
  struct Case {
    std::uint32_t ms, seconds;
  };
  for (const Case& c : {Case{2500, 2}, Case{3500, 4}, Case{0, 0}, Case{499, 0}, Case{500, 0}, Case{501, 1},
                        Case{1500, 2}, Case{1499, 1}, Case{4294967295u, 4294967}}) {
    EXPECT_EQ(ReplayLengthSeconds(c.ms), c.seconds) << c.ms;
  }
}

TEST(ReplayHeader, VersionNumberAndText) {
  struct Case {
    std::uint32_t field;
    int number;
    const char* text;
  };
  for (const Case& c : {Case{7, 7, "7 "}, Case{26, 26, "26"}, Case{0, 0, "0 "}, Case{0x0107, 7, "7 "},
                        Case{100, 10, "10"}, Case{255, 25, "25"}, Case{10030, 30, "30"}, Case{10032, 32, "32"}}) {
    EXPECT_EQ(VersionNumberFromField(c.field), c.number) << c.field;
    EXPECT_EQ(VersionText(VersionNumberFromField(c.field)), c.text) << c.field;
  }
}

TEST(ReplayHeader, BothLayouts) {
  struct Case {
    HeaderFixture header;
    int version;
    bool lan;
    std::uint32_t seconds;
  };
  const Case cases[] = {
      {HeaderFixture{0, 2, 4531, 0x8000, 2500}, 2, true, 2},
      {HeaderFixture{0, 6, 4531, 0x0000, 3500}, 6, false, 4},
      {HeaderFixture{1, 7, 6000, 0x0100, 61000}, 7, true, 61},
      {HeaderFixture{1, 10031, 6072, 0x00FF, 1000}, 31, false, 1},
  };
  for (const Case& c : cases) {
    Bytes file = SimpleReplay(c.header);
    MemoryByteSource source(file);
    auto header = ReadReplayHeader(source);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->layout, c.header.layout);
    EXPECT_EQ(header->versionNumber, c.version);
    EXPECT_EQ(header->lanGame, c.lan);
    EXPECT_EQ(header->build, c.header.build);
    EXPECT_EQ(ReplayLengthSeconds(header->lengthMs), c.seconds);
    EXPECT_EQ(header->firstBlockOffset, c.header.layout == 0 ? 0x40 : 0x44);
    ReplayAnalysis analysis = AnalyseBytes(file);
    EXPECT_TRUE(analysis.Ok()) << c.version;
    EXPECT_EQ(analysis.stream.chat.size(), c.version >= 3 ? 1u : 0u);  // the oldest games had no chat
  }
}

TEST(ReplayHeader, AnyDifferenceInTheSignatureIsNotAReplay) {
  Bytes good = SimpleReplay();
  ASSERT_TRUE(AnalyseBytes(good).Ok());
  for (std::size_t i = 0; i < kReplaySignature.size(); ++i) {
    Bytes bad = good;
    bad[i] = static_cast<std::uint8_t>(bad[i] ^ 0x20);  // letter case, or another character
    ReplayAnalysis analysis = AnalyseBytes(bad);
    EXPECT_FALSE(analysis.isReplay) << i;
    EXPECT_FALSE(analysis.Ok()) << i;
  }
  EXPECT_FALSE(AnalyseBytes(Bytes(good.begin(), good.begin() + 25)).isReplay);
  EXPECT_FALSE(AnalyseBytes(Bytes{}).isReplay);
}

TEST(ReplayReader, ShortHeaderGivesDefaults) {
  Bytes file = SimpleReplay();
  file.resize(30);
  ReplayAnalysis analysis = AnalyseBytes(file);
  EXPECT_TRUE(analysis.Ok());
  EXPECT_EQ(analysis.header.blockCount, 0);
  EXPECT_EQ(analysis.header.lengthMs, 0u);
  EXPECT_STREQ(analysis.GameModeText(), "单人游戏");
}

TEST(ReplayReader, ZeroBlocksGiveHeaderValuesAndEmptyTables) {
  HeaderFixture header;
  header.lengthMs = 3725000;
  header.version = 7;
  Bytes file = BuildReplay(header, {});
  ReplayAnalysis analysis = AnalyseBytes(file);
  ASSERT_TRUE(analysis.Ok());
  EXPECT_EQ(analysis.gameLengthSeconds, 3725u);
  std::string page = BuildReportPage(analysis, PageFile{"a.w3g", "2024/1/5 9:03:07"});
  EXPECT_NE(page.find("魔兽版本：1.7 <br>"), std::string::npos);
  EXPECT_NE(page.find("游戏模式：局域网<br>"), std::string::npos);
  EXPECT_NE(page.find("玩家数/最大玩家数：0/0<br>游戏时长：01:02:05</div>"), std::string::npos);
  EXPECT_NE(page.find("<table cellpadding=0 cellspacing=0 border=0 width=100% /></table></div>"), std::string::npos);
}

// The stream of a game with many kinds of records, for splitting into blocks of any size.
Bytes LongStream(int version = 26) {
  GameFixture game = TwoPlayerGame(version);
  Bytes stream = GameStart(game);
  std::mt19937 random(12345);
  for (int i = 0; i < 400; ++i) {
    switch (random() % 5) {
      case 0:
        Append(stream, TimeSlot(100 + random() % 200, {{1, {0x10, 1, 2}}, {2, {0x1A, 3}}}));
        break;
      case 1:
        Append(stream, TimeSlot(250, {{2, {0x11}}}));
        break;
      case 2:
        Append(stream, Chat(static_cast<std::uint8_t>(1 + random() % 2),
                            "message number " + std::to_string(i) + std::string(random() % 40, 'x'), 0x20,
                            random() % 3));
        break;
      case 3:
        Append(stream, Checksum());
        break;
      default:
        Append(stream, TimeSlot(0));
        break;
    }
  }
  Append(stream, Leave(2));
  Append(stream, TimeSlot(500));
  Append(stream, Leave(1));
  return stream;
}

TEST(ReplayReader, RecordsSplitAcrossBlocksAreReadOnceAndWhole) {
  Bytes stream = LongStream();
  ReplayAnalysis whole = AnalyseBytes(BuildReplay({}, SplitIntoBlocks(stream, stream.size() + 16)));
  ASSERT_TRUE(whole.Ok());
  ASSERT_GT(whole.stream.chat.size(), 50u);
  for (std::size_t blockSize : {std::size_t{1500}, std::size_t{700}, std::size_t{333}, std::size_t{211}}) {
    int pumps = 0;
    ReplayAnalysis split = AnalyseBytes(BuildReplay({}, SplitIntoBlocks(stream, blockSize)), nullptr, &pumps);
    ASSERT_TRUE(split.Ok()) << blockSize;
    EXPECT_GT(split.blocksRead, 1);
    EXPECT_EQ(pumps, split.blocksRead);
    EXPECT_EQ(split.stream.chatLog, whole.stream.chatLog) << blockSize;
    EXPECT_EQ(split.stream.totalMs, whole.stream.totalMs) << blockSize;
    EXPECT_EQ(split.tables.players[0].actions, whole.tables.players[0].actions) << blockSize;
    EXPECT_EQ(split.tables.players[1].actions, whole.tables.players[1].actions) << blockSize;
    EXPECT_EQ(split.tables.players[1].leaveSecond, whole.tables.players[1].leaveSecond) << blockSize;
  }
}

TEST(ReplayReader, TheGameDescriptionMustFitTheFirstBlock) {
  Bytes stream = LongStream();
  std::size_t description = GameStart(TwoPlayerGame()).size();
  ASSERT_LT(description, 211u);
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, SplitIntoBlocks(stream, description - 30)));
  EXPECT_TRUE(analysis.isReplay);
  EXPECT_FALSE(analysis.gameStartFound);
}

TEST(ReplayReader, ChatCutByABlockBoundaryShowsOnceWithItsFullText) {
  Bytes first = GameStart(TwoPlayerGame());
  Append(first, TimeSlot(4000));
  Bytes chat = Chat(2, "a message cut in two by the block boundary");
  Bytes second;
  first.insert(first.end(), chat.begin(), chat.begin() + 20);
  second.insert(second.end(), chat.begin() + 20, chat.end());
  Append(second, TimeSlot(1000));
  second.resize(second.size() + 40, 0);
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, {BlockFixture{first}, BlockFixture{second}}));
  ASSERT_TRUE(analysis.Ok());
  ASSERT_EQ(analysis.stream.chat.size(), 1u);
  EXPECT_EQ(analysis.stream.chat[0].text, "a message cut in two by the block boundary");
  EXPECT_EQ(analysis.stream.chat[0].timeSecond, 4u);
  EXPECT_EQ(analysis.stream.gameClock, 5u);
}

TEST(ReplayReader, ZeroFillerAtTheEndOfABlockIsDropped) {
  Bytes first = GameStart(TwoPlayerGame());
  Append(first, TimeSlot(1000));
  first.resize(first.size() + 6, 0);  // shorter than the scan's margin: carried over, starts with 0, dropped
  Bytes second = Chat(1, "after the filler");
  second.resize(second.size() + 20, 0);
  Bytes third = TimeSlot(1000);
  Append(third, Chat(2, "third"));
  third.resize(third.size() + 30, 0);
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, {BlockFixture{first}, BlockFixture{second}, BlockFixture{third}}));
  ASSERT_TRUE(analysis.Ok());
  ASSERT_EQ(analysis.stream.chat.size(), 2u);
  EXPECT_EQ(analysis.stream.chat[0].text, "after the filler");
  EXPECT_EQ(analysis.stream.chat[1].text, "third");
  EXPECT_EQ(analysis.stream.gameClock, 2u);
}

TEST(ReplayReader, AZeroIdDiscardsTheRestOfItsBlock) {
  Bytes first = GameStart(TwoPlayerGame());
  Append(first, TimeSlot(1000));
  first.push_back(0);
  Append(first, Chat(1, "never read"));
  Append(first, TimeSlot(1000));
  Bytes second = Chat(1, "read");
  second.resize(second.size() + 20, 0);
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, {BlockFixture{first}, BlockFixture{second}}));
  ASSERT_TRUE(analysis.Ok());
  ASSERT_EQ(analysis.stream.chat.size(), 1u);
  EXPECT_EQ(analysis.stream.chat[0].text, "read");
  EXPECT_EQ(analysis.stream.gameClock, 1u);
}

TEST(ReplayReader, UnknownRecordShowsTheDiagnosticAndKeepsWhatWasGathered) {
  Bytes first = GameStart(TwoPlayerGame());
  Append(first, Chat(1, "before"));
  first.resize(first.size() + 20, 0);
  Bytes second = TimeSlot(1000);
  second.push_back(0x41);
  Append(second, Chat(1, "after"));
  second.resize(second.size() + 20, 0);
  Bytes third = Chat(1, "third block");
  third.resize(third.size() + 20, 0);
  std::vector<std::string> messages;
  int pumps = 0;
  ReplayAnalysis analysis =
      AnalyseBytes(BuildReplay({}, {BlockFixture{first}, BlockFixture{second}, BlockFixture{third}}), &messages, &pumps);
  ASSERT_EQ(messages, std::vector<std::string>{"31|65|5|2"});
  EXPECT_TRUE(analysis.Ok());
  EXPECT_TRUE(analysis.stoppedAtUnknownId);
  EXPECT_EQ(pumps, 1);
  ASSERT_EQ(analysis.stream.chat.size(), 1u);
  EXPECT_EQ(analysis.stream.gameClock, 1u);
}

TEST(ReplayReader, MissingGameStartRecordYieldsNothing) {
  GameFixture game = TwoPlayerGame();
  Bytes stream = GameStart(game);
  stream[stream.size() - (15 + 6 + 3 * 9 + 4)] = 0x18;  // the 0x19 in front of the slot records
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, SplitIntoBlocks(stream, 8192)));
  EXPECT_TRUE(analysis.isReplay);
  EXPECT_FALSE(analysis.gameStartFound);
  EXPECT_FALSE(analysis.Ok());
}

TEST(ReplayReader, TooManyPlayersFailsTheWholeAnalysis) {
  GameFixture game = TwoPlayerGame();
  for (int i = 3; i < 15; ++i) game.others.push_back({static_cast<std::uint8_t>(i), "P" + std::to_string(i)});
  Bytes stream = GameStart(game);
  Append(stream, Chat(1, "still scanned"));
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, SplitIntoBlocks(stream, 8192)));
  EXPECT_TRUE(analysis.gameStartFound);
  EXPECT_TRUE(analysis.failed);
  EXPECT_FALSE(analysis.Ok());
  EXPECT_EQ(analysis.stream.chat.size(), 1u);
}

TEST(ReplayReader, ABlockThatDoesNotInflateCountsAsZeros) {
  Bytes first = GameStart(TwoPlayerGame());
  Append(first, TimeSlot(1000));
  first.resize(first.size() + 20, 0);
  Bytes second = Chat(1, "lost");
  second.resize(200, 0);
  Bytes third = Chat(1, "kept");
  Append(third, TimeSlot(1000));
  third.resize(third.size() + 20, 0);
  BlockFixture broken{second};
  broken.corrupt = true;
  ReplayAnalysis analysis = AnalyseBytes(BuildReplay({}, {BlockFixture{first}, broken, BlockFixture{third}}));
  ASSERT_TRUE(analysis.Ok());
  EXPECT_EQ(analysis.blocksRead, 3);
  ASSERT_EQ(analysis.stream.chat.size(), 1u);
  EXPECT_EQ(analysis.stream.chat[0].text, "kept");
  EXPECT_EQ(analysis.stream.gameClock, 2u);
}

TEST(ReplayReader, ABlockOfSizeZeroEndsTheBlockLoop) {
  Bytes first = GameStart(TwoPlayerGame());
  first.resize(first.size() + 20, 0);
  Bytes second = Chat(1, "never read");
  second.resize(second.size() + 20, 0);
  Bytes file = BuildReplay({}, {BlockFixture{first}, BlockFixture{second}});
  std::size_t secondBlock = 0x44 + 8 + (file[0x44] | (file[0x45] << 8));
  file[secondBlock] = 0;
  file[secondBlock + 1] = 0;
  ReplayAnalysis analysis = AnalyseBytes(file);
  ASSERT_TRUE(analysis.Ok());
  EXPECT_EQ(analysis.blocksRead, 1);
  EXPECT_TRUE(analysis.stream.chat.empty());
}

TEST(ReplayReader, TheBlockLoopEndsWhereTheFileEnds) {
  Bytes stream = LongStream();
  Bytes file = BuildReplay({}, SplitIntoBlocks(stream, 500));
  ReplayAnalysis whole = AnalyseBytes(file);
  ASSERT_TRUE(whole.Ok());
  for (std::size_t cut : {file.size() - 1, file.size() - 300, file.size() / 2, std::size_t{0x44 + 3}}) {
    Bytes truncated(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    ReplayAnalysis analysis = AnalyseBytes(truncated);
    EXPECT_TRUE(analysis.Ok()) << cut;
    EXPECT_LT(analysis.blocksRead, whole.blocksRead) << cut;
  }
  // More blocks announced than present.
  HeaderFixture header;
  header.blockCount = 60000;
  EXPECT_TRUE(AnalyseBytes(BuildReplay(header, SplitIntoBlocks(stream, 500))).Ok());
}

TEST(ReplayReader, NewerFormatFailsCleanly) {
  // From 1.32 on, block headers hold 32-bit sizes: read as 16-bit sizes the declared inflated size is 0.
  Bytes stream = GameStart(TwoPlayerGame(32));
  Bytes data = Compress(stream);
  HeaderFixture header;
  header.version = 10032;
  header.blockCount = 1;
  Bytes file = BuildReplay(header, {});
  Put32(file, static_cast<std::uint32_t>(data.size()));
  Put32(file, 8192);
  Put32(file, 0);
  Append(file, data);
  std::vector<std::string> messages;
  ReplayAnalysis analysis = AnalyseBytes(file, &messages);
  EXPECT_TRUE(analysis.isReplay);
  EXPECT_FALSE(analysis.Ok());
  EXPECT_EQ(analysis.header.versionNumber, 32);
  EXPECT_TRUE(messages.empty());
}

TEST(ReplayReader, PageFileNameDropsTheListFolder) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\War3\\replay\\a.w3g", "C:\\War3\\replay", "a.w3g"},
      {"C:\\War3\\replay\\sub\\a.w3g", "C:\\War3\\replay", "sub\\a.w3g"},
      {"C:\\War3\\replay\\a.w3g", "C:\\War3\\replay\\", "a.w3g"},
      {"/home/u/replays/x/b.w3g", "/home/u/replays", "x/b.w3g"},
      {"C:\\other\\a.w3g", "C:\\War3\\replay", "C:\\other\\a.w3g"},
      {"C:\\a.w3g", "", "C:\\a.w3g"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageFileName(c.path, c.folder), c.name) << c.path;
}

TEST(ReplayReader, FileAndMemoryGiveTheSamePage) {
  TempDir dir;
  Bytes bytes = BuildReplay({}, SplitIntoBlocks(LongStream(), 400));
  std::string path = dir.Write("game & 1.w3g", bytes);
  std::string page = AnalyseReplay(path, dir.Folder(), AnalysisCallbacks{});
  ASSERT_FALSE(page.empty());
  PageFile file{"game & 1.w3g", FormatSavedTime(FileCreationTime(PathFromUtf8(path)))};
  EXPECT_FALSE(file.savedTime.empty());
  EXPECT_EQ(page, BuildReportPage(AnalyseBytes(bytes), file));
  EXPECT_NE(page.find("文件名称：game &amp; 1.w3g<br>"), std::string::npos);
  EXPECT_EQ(ReadReplayLengthSeconds(path), std::optional<std::uint32_t>(60));

  std::string notReplay = dir.Write("notes.w3g", Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(AnalyseReplay(notReplay, dir.Folder(), AnalysisCallbacks{}), "");
  EXPECT_EQ(AnalyseReplay(dir.Folder() + "/missing.w3g", dir.Folder(), AnalysisCallbacks{}), "");
  EXPECT_EQ(ReadReplayLengthSeconds(notReplay), std::nullopt);
}

TEST(ReplayReader, ProgramMessageBoxAndEventLoop) {
  TempDir dir;
  Bytes first = GameStart(TwoPlayerGame());
  first.resize(first.size() + 20, 0);
  Bytes second = TimeSlot(1000);
  second.push_back(0x41);
  second.resize(second.size() + 20, 0);
  std::string path = dir.Write("r.w3g", BuildReplay({}, {BlockFixture{first}, BlockFixture{second}}));
  platform::sim::SimPlatform sim;
  bool ranDuringAnalysis = false;
  sim.loop.Post([](void* flag) { *static_cast<bool*>(flag) = true; }, &ranDuringAnalysis);
  std::string page = AnalyseReplay(path, dir.Folder(), sim.dialogs, sim.loop);
  EXPECT_FALSE(page.empty());
  EXPECT_TRUE(ranDuringAnalysis);
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, "31|65|5|2");
  EXPECT_EQ(sim.messages[0].title, "友情提示");
}

}  // namespace
}  // namespace velkhorn::replay

namespace velkhorn::replay {
namespace {

// Inputs the fuzzer once failed on stay analysable without a fault.
TEST(ReplayReader, KeptFuzzRegressionInputs) {
  std::filesystem::path folder = PathFromUtf8(VELKHORN_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  int seen = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::ifstream in(it->path(), std::ios::binary);
    replaytest::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReplayAnalysis analysis = replaytest::AnalyseBytes(bytes);
    if (analysis.Ok()) {
      EXPECT_FALSE(BuildReportPage(analysis, PageFile{}).empty());
    }
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace velkhorn::replay

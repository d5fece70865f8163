#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "replay/replay_reader.h"
#include "replay/report_page.h"
#include "replay/replay_text.h"

namespace velkhorn::replay {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = PathFromUtf8(VELKHORN_REPLAY_CORPUS);

struct Expected {
  const char* file;
  int version;
  const char* gameName;
  const char* creator;
  const char* host;
  const char* mapPath;
  int slots;
  int usedSlots;
  int players;
  std::size_t chats;
  std::size_t leaves;
  std::uint64_t clockMs;
  std::uint32_t lengthSeconds;
};

// Facts of the classic replays (1.02 to 1.31), taken from a separate walk over each whole decompressed stream.
const Expected kClassic[] = {
    {"gowarcraft3/test_102.w3g", 2, "final", "Go4WC3.Sapor", "Go4WC3.Sapor", "Maps\\(4)LostTemple.w3m", 12, 12, 12, 0, 12, 441930u, 442u},
    {"gowarcraft3/test_126.w3g", 26, "BNet", "Battle.net", "ForFunyo", "Maps\\FrozenThrone\\(4)TurtleRock.w3x", 4, 2, 2, 16, 2, 237191u, 237u},
    {"gowarcraft3/test_130.w3g", 30, "Local Game", "niels", "niels", "Maps/FrozenThrone//(2)EchoIsles.w3x", 2, 2, 1, 0, 1, 662712u, 662u},
    {"w3g-info/11151616.w3g", 29, "[ENT] Island Defense #52", "GHost++", "Kimimaru", "Maps\\Download\\IDProt4.0.1.w3x", 11, 11, 11, 700, 11, 3893100u, 3893u},
    {"w3g-info/11151801.w3g", 29, "[ENT] Island Defense #55", "GHost++", "supermegagood", "Maps\\Download\\IDProt4.0.1.w3x", 11, 11, 11, 262, 11, 2237400u, 2237u},
    {"w3g-info/11151811.w3g", 29, "[ENT] Island Defense #56", "GHost++", "Demonic_Bread", "Maps\\Download\\IDProt4.0.1.w3x", 11, 11, 11, 213, 11, 908500u, 908u},
    {"w3g-info/11379705.w3g", 30, "[ENT] Island Defense #68", "GHost++", "HellaBoosted", "Maps\\Download\\IDProt4.0.1b.w3x", 11, 11, 11, 345, 11, 2768000u, 2768u},
    {"w3gjs/126/999.w3g", 26, "Laddergame", "psl.tft.nl-0", "Numedynumnum", "Maps\\w3arena\\w3arena__maelstrom__v2.w3x", 4, 4, 4, 44, 4, 193850u, 194u},
    {"w3gjs/126/standard_126.w3g", 26, "semi", "GHost++", "WoLv", "Maps\\w3arena\\w3arena__amazonia__v3.w3x", 12, 10, 10, 13, 10, 1632400u, 1632u},
    {"w3gjs/129/standard_129_3on3_leaver.w3g", 29, "BNet", "Battle.net", "abmitdirpic", "Maps/FrozenThrone/(6)StranglethornVale.w3x", 6, 6, 6, 411, 6, 6433136u, 6433u},
    {"w3gjs/129/standard_129_obs.w3g", 29, "cash", "GHost++", "WoLv", "Maps\\w3arena\\w3arena__twistedmeadows__v3.w3x", 12, 6, 6, 30, 6, 797920u, 798u},
    {"w3gjs/130/standard_130.w3g", 30, "rbc2", "GHost++", "B2W.Neo", "Maps\\FrozenThrone\\(4)TwistedMeadows.w3x", 24, 11, 11, 18, 11, 1976650u, 1977u},
    {"w3gjs/130/standard_1302.w3g", 30, "g2", "LexBG", "LexBG", "Maps/Download/(2)LastRefuge-1.3.w3x", 24, 8, 8, 19, 8, 1319764u, 1320u},
    {"w3gjs/130/standard_1303.w3g", 30, "BNet", "Battle.net", "ARAARABRAMSSSS", "Maps/FrozenThrone/Community/(2)LastRefuge.w3x", 2, 2, 2, 7, 2, 1186880u, 1187u},
    {"w3gjs/130/standard_1304.2on2.w3g", 30, "final5678", "dur0", "Happy-", "Maps/Download/(4)HellfirePlateau_v1.12.w3x", 12, 9, 9, 12, 9, 1131888u, 1132u},
    {"w3gjs/130/standard_1304.w3g", 30, "BNet", "Battle.net", "Stormhoof", "Maps/FrozenThrone/(4)TwistedMeadows.w3x", 4, 2, 2, 0, 2, 1144391u, 1144u},
    {"w3gjs/131/action0x7a.w3g", 31, "Local Game", "Drake53", "Drake53", "C:/Users/Acer/Desktop/Portfolio/Software/CSharp/War3Map/FZero/artifacts/Testmap.w3x", 24, 1, 1, 1, 0, 119976u, 119u},
    {"w3gjs/131/roc-losttemple-mapname.w3g", 31, "iMB ROC", "syNtec", "LINFENG", "Maps/#UNFORGED//(4)LostTemple [Unforged 0.5 RoC].w3x", 24, 3, 3, 33, 3, 1138779u, 1139u},
    {"w3gjs/131/standard_tomeofretraining_1.w3g", 31, "BNet", "Battle.net", "RomanticHuman", "Maps/FrozenThrone/Community/(2)ConcealedHill.w3x", 2, 2, 2, 35, 2, 1170809u, 1171u},
    {"w3gjs/replays/replay.w3g", 30, "BNet", "Battle.net", "BansheeLoV.", "Maps/(6)ScorchedBasin.w3m", 6, 2, 2, 1, 2, 2119350u, 2119u},
    {"w3gjs/replays/replay1.w3g", 26, "Laddergame", "psl.tft.de-2", "ikbencool", "Maps\\w3arena\\w3arena__lastrefuge__v3.w3x", 12, 2, 2, 27, 2, 1095320u, 1095u},
    {"w3gjs/replays/sample.w3g", 29, "rnd", "GHost++", "x3-DemoN", "Maps\\Download\\twistedmeadows_rdmhero.w3x", 12, 2, 2, 5, 2, 887920u, 888u},
    {"w3gjs/replays/standard.w3g", 29, "ffa", "GHost++", "massmoretankz", "Maps\\Download\\battleground_LV.w3x", 12, 6, 6, 81, 6, 1419440u, 1419u},
    {"w3gjs/replays/standard_129_trades.w3g", 29, "BNet", "Battle.net", "Closedxp", "Maps/FrozenThrone/(6)UpperKingdom.w3x", 6, 6, 6, 14, 6, 4738385u, 4738u},
};

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(kCorpus, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".w3g") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Relative(const fs::path& file) {
  std::u8string text = file.lexically_relative(kCorpus).generic_u8string();
  return std::string(text.begin(), text.end());
}

class ReplayCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    if (!fs::is_directory(kCorpus, error)) GTEST_SKIP() << "replay corpus not found at " << VELKHORN_REPLAY_CORPUS;
  }
};

TEST_F(ReplayCorpus, EveryReplayIsAnalysedAndOnlyTheNewerFormatFails) {
  std::map<std::string, const Expected*> classic;
  for (const Expected& e : kClassic) classic[e.file] = &e;
  std::size_t seenClassic = 0, seenNewer = 0;
  for (const fs::path& file : CorpusFiles()) {
    std::string name = Relative(file);
    SCOPED_TRACE(name);
    std::vector<std::string> messages;
    AnalysisCallbacks callbacks;
    callbacks.showMessage = [&messages](const std::string& text) { messages.push_back(text); };
    std::string page = AnalyseReplay(PathToUtf8(file), PathToUtf8(kCorpus), callbacks);
    EXPECT_TRUE(messages.empty());
    auto source = FileByteSource::Open(file);
    ASSERT_TRUE(source);
    auto header = ReadReplayHeader(*source);
    ASSERT_TRUE(header);
    if (header->versionField >= 10032) {
      ++seenNewer;
      EXPECT_EQ(page, "");
      continue;
    }
    ++seenClassic;
    ASSERT_TRUE(classic.count(name)) << "a classic replay without expected facts";
    const Expected& e = *classic[name];
    ASSERT_FALSE(page.empty());
    ReplayAnalysis analysis = AnalyseReplayData(*source, AnalysisCallbacks{});
    ASSERT_TRUE(analysis.Ok());
    const GameTables& t = analysis.tables;
    EXPECT_EQ(analysis.header.versionNumber, e.version);
    EXPECT_EQ(t.record.gameName, e.gameName);
    EXPECT_EQ(t.record.creator, e.creator);
    EXPECT_EQ(t.players[0].name, e.host);
    EXPECT_EQ(t.record.mapPath, e.mapPath);
    EXPECT_EQ(t.record.slotCount, e.slots);
    EXPECT_EQ(t.record.usedSlotCount, e.usedSlots);
    EXPECT_EQ(t.playerCount, e.players);
    EXPECT_EQ(analysis.stream.chat.size(), e.chats);
    EXPECT_EQ(analysis.stream.leaves.size(), e.leaves);
    EXPECT_EQ(analysis.stream.totalMs, e.clockMs);
    EXPECT_EQ(analysis.gameLengthSeconds, e.lengthSeconds);
    // The page names the file relative to the folder and shows every used slot's player by name.
    EXPECT_NE(page.find("文件名称：" + EscapeHtml(PageFileName(PathToUtf8(file), PathToUtf8(kCorpus))) + "<br>"),
              std::string::npos);
    EXPECT_NE(page.find("游戏名称：" + EscapeHtml(e.gameName) + "<br>"), std::string::npos);
    EXPECT_NE(page.find("游戏时长：" + FormatClock(e.lengthSeconds) + "</div>"), std::string::npos);
    for (int j = 0; j < t.record.slotCount; ++j) {
      const SlotEntry& slot = t.slots[static_cast<std::size_t>(j)];
      if (!slot.Used() || slot.playerId == 0) continue;
      auto player = t.FindPlayerById(slot.playerId);
      ASSERT_TRUE(player) << "slot " << j;
      EXPECT_EQ(slot.shownText, t.players[static_cast<std::size_t>(*player)].name);
      EXPECT_NE(page.find("<td>" + EscapeHtml(slot.shownText) + "</td>"), std::string::npos);
      EXPECT_FALSE(slot.colourName.empty()) << "slot " << j;
    }
  }
  if (seenClassic + seenNewer == 0) GTEST_SKIP() << "no replays in " << VELKHORN_REPLAY_CORPUS;
  EXPECT_EQ(seenClassic, std::size(kClassic));
  EXPECT_GT(seenNewer, 0u);
}

TEST_F(ReplayCorpus, KnownLinesOfOneGame) {
  fs::path file = kCorpus / "w3gjs" / "replays" / "sample.w3g";
  if (!fs::exists(file)) GTEST_SKIP() << "sample.w3g not in the corpus";
  std::string page = AnalyseReplay(PathToUtf8(file), PathToUtf8(kCorpus / "w3gjs"), AnalysisCallbacks{});
  std::string separator = PathToUtf8(fs::path("a/b").make_preferred()).substr(1, 1);
  EXPECT_NE(page.find("文件名称：replays" + separator + "sample.w3g<br>"), std::string::npos);
  EXPECT_NE(page.find("魔兽版本：1.29<br>地图名称：twistedmeadows_rdmhero.w3x<br>地图路径：Maps\\Download\\<br>"
                      "游戏名称：rnd<br>主机名称：GHost++<br>游戏模式：局域网<br>游戏类型：Ladder 1vs1/FFA<br>"
                      "玩家数/最大玩家数：2/12<br>游戏时长：00:14:48</div>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>hummme</td><td><font color=snow>■</font></td><td>队伍2</td><td>随机</td><td>100%</td>"
                      "<td>APM:136</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("[00:14:47] <font color=snow>hummme</font> 对 所有人 说：gg<br>"), std::string::npos);
  EXPECT_NE(page.find("[00:14:47] <font color=red>x3-DemoN</font> 离开了游戏。<br>"), std::string::npos);
}

}  // namespace
}  // namespace velkhorn::replay

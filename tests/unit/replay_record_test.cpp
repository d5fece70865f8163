/*
 * Checks how the first block of a replay is decoded, from the packed settings string up to the
 * finished game, player and slot tables. The early tests call the string, path and label functions
 * directly with literal input. The later ones build a byte description with the replaytest writer,
 * run DecodeFirstBlock on it, mostly through the local Decode helper, and compare the filled
 * GameTables. The version has to be in the tables before decoding, because slot layout, table
 * limits and several labels depend on it. Each test builds its own data, so no order between them
 * matters.
 */
#include <gtest/gtest.h>

#include "replay/game_record.h"
#include "unit/replay_writer.h"

namespace velkhorn::replay {
namespace {

using replaytest::Bytes;

TEST(ReplaySettingsString, DecodesGroupsOfAMaskAndSevenBytes) {
  struct Case {
    Bytes encoded;
    Bytes decoded;
  };
  // Bit 0 of the mask stands for no data byte; bits 1 to 7 cover the seven bytes that follow. With
  // 0x05 only bit 2 counts, so 9, 9, 9 becomes 8, 9, 8. A group may end early, and a mask with no
  // data after it, as in 0x81, adds nothing.
  const Case cases[] = {
      {{0xFF, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},           // every bit set: unchanged
      {{0x01, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6}},           // every bit clear: one lower
      {{0x05, 9, 9, 9}, {8, 9, 8}},                                    // bit 2 set for the second byte
      {{0xFF, 1, 2, 3, 4, 5, 6, 7, 0x01, 0x41}, {1, 2, 3, 4, 5, 6, 7, 0x40}},
      {{}, {}},
      {{0x81}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeSettingsString(c.encoded), c.decoded);
  }
  EXPECT_EQ(DecodeSettingsString(Bytes{0x03, 10, 11, 12, 13, 14, 15, 16}).size(), 7u);
}

TEST(ReplaySettingsString, WriterEncodingRoundTrips) {
  Bytes decoded;
  // 37 is odd, so the first 256 steps already produce every byte value, including 0 and 255. 300
  // is 42 groups of seven plus six bytes, so a short last group is covered too.
  for (int i = 0; i < 300; ++i) decoded.push_back(static_cast<std::uint8_t>(i * 37));
  Bytes encoded = replaytest::EncodeSettingsString(decoded);
  // The encoded form must hold no zero byte, even though the input does: a decoded 0 has to travel
  // as 1 with its mask bit clear.
  for (std::uint8_t b : encoded) ASSERT_NE(b, 0);
  EXPECT_EQ(DecodeSettingsString(encoded), decoded);
}

TEST(ReplayMapPath, SplitsNameAndFolder) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  };
  // Both slash styles separate folders, and the name is what follows the last one. The folder is
  // the path with the name taken out, separators kept as written. A path ending in a separator has
  // an empty name, which must remove nothing.
  const Case cases[] = {
      {"Maps\\FrozenThrone\\(2)EchoIsles.w3x", "(2)EchoIsles.w3x", "Maps\\FrozenThrone\\"},
      {"(4)LostTemple.w3m", "(4)LostTemple.w3m", ""},
      {"Maps/FrozenThrone//(2)EchoIsles.w3x", "(2)EchoIsles.w3x", "Maps/FrozenThrone//"},
      {"Maps\\a.w3x\\a.w3x", "a.w3x", "Maps\\\\"},  // every occurrence of the name goes
      {"Maps\\", "", "Maps\\"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapFileName(c.path), c.name) << c.path;
    EXPECT_EQ(MapFolder(c.path), c.folder) << c.path;
  }
}

TEST(ReplayLabels, SettingsTables) {
  EXPECT_EQ(SpeedLabel(0), "慢");
  EXPECT_EQ(SpeedLabel(1), "正常");
  EXPECT_EQ(SpeedLabel(2), "快");
  EXPECT_EQ(SpeedLabel(3), "");
  struct Visibility {
    std::uint8_t byte1;
    const char* label;
  };
  // When several bits are set the lowest one wins: 0x0F reads as 0x01 and 0x0C as 0x04. The upper
  // four bits play no part, so 0xF0 gives an empty label.
  for (const Visibility& c : {Visibility{0x01, "隐藏地形"}, Visibility{0x02, "已探索的地图"}, Visibility{0x04, "总是可见"},
                              Visibility{0x08, "默认"}, Visibility{0x0F, "隐藏地形"}, Visibility{0x0C, "总是可见"},
                              Visibility{0x00, ""}, Visibility{0xF0, ""}}) {
    EXPECT_EQ(VisibilityLabel(c.byte1), c.label) << int{c.byte1};
  }
  struct Observers {
    std::uint8_t byte1, byte3;
    const char* label;
  };
  // Bits 4 and 5 of byte 1 select the label, with 0x10 alone having none. Bit 0x40 of byte 3
  // overrides them whatever they hold, as the last two rows show.
  for (const Observers& c : {Observers{0x00, 0, "没有观看者"}, Observers{0x10, 0, ""}, Observers{0x20, 0, "默认观看者"},
                             Observers{0x30, 0, "观看者已满"}, Observers{0x30, 0x40, "裁判"}, Observers{0x00, 0x40, "裁判"}}) {
    EXPECT_EQ(ObserversLabel(c.byte1, c.byte3), c.label);
  }
  EXPECT_EQ(GameTypeLabel(1), "Ladder 1vs1/FFA");
  EXPECT_EQ(GameTypeLabel(9), "Custom game");
  EXPECT_EQ(GameTypeLabel(13), "Single player/Local game");
  EXPECT_EQ(GameTypeLabel(32), "Ladder team game (AT/RT)");
  // Unlike speed and difficulty, which turn an unlisted value into an empty text, an unlisted game
  // type gets a visible word.
  EXPECT_EQ(GameTypeLabel(0), "unknown");
  EXPECT_EQ(DifficultyLabel(0), "(简单)");
  EXPECT_EQ(DifficultyLabel(1), "(中等难度)");
  EXPECT_EQ(DifficultyLabel(2), "(令人发狂)");
  EXPECT_EQ(DifficultyLabel(3), "");
}

TEST(ReplayLabels, YesNoSettingsFollowTheirBits) {
  // Only bit 2 of byte 3: random race, nothing else.
  auto labels = SettingLabels({1, 0x08, 0, 0x04});
  EXPECT_EQ(labels[0], "正常");
  EXPECT_EQ(labels[1], "默认");
  EXPECT_EQ(labels[2], "没有观看者");
  EXPECT_EQ(labels[3], "否");
  EXPECT_EQ(labels[4], "否");
  EXPECT_EQ(labels[5], "否");
  EXPECT_EQ(labels[6], "否");
  EXPECT_EQ(labels[7], "是");
  // Between them, 0x40 in byte 1, a non-zero byte 2 and bits 0 and 1 of byte 3 switch on entries 3
  // to 6, while the clear bit 2 switches entry 7 off.
  labels = SettingLabels({2, 0x41, 5, 0x03});
  EXPECT_EQ(labels[3], "是");
  EXPECT_EQ(labels[4], "是");
  EXPECT_EQ(labels[5], "是");
  EXPECT_EQ(labels[6], "是");
  EXPECT_EQ(labels[7], "否");
}

TEST(ReplayLabels, RaceWithFixedSuffix) {
  struct Case {
    std::uint8_t race;
    int version;
    const char* label;
  };
  // The meaning of the added 64 flips between versions 6 and 7. At 7 the suffix appears when 64 is
  // absent, so 1 has it and 65 does not; at 6 it is the reverse. An unlisted code such as 3, or
  // 100 (64 + 36), can still show the bare suffix, but 40 stays empty in both schemes.
  const Case cases[] = {
      {65, 7, "人族"},          {1, 7, "人族(不可改)"},     {65, 6, "人族(不可改)"},  {1, 6, "人族"},
      {2, 26, "兽族(不可改)"},  {66, 26, "兽族"},           {4, 2, "暗夜精灵"},       {68, 29, "暗夜精灵"},
      {8, 3, "不死族"},         {72, 30, "不死族"},         {32, 2, "随机"},          {96, 26, "随机"},
      {40, 7, ""},              {40, 2, ""},                {3, 7, "(不可改)"},       {3, 6, ""},
      {100, 6, "(不可改)"},     {100, 7, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaceLabel(c.race, c.version), c.label) << int{c.race} << " v" << c.version;
  }
}

TEST(ReplayLabels, ColoursAndObserversByVersion) {
  const char* classic[] = {"red",  "blue", "teal", "purple",     "yellow",     "orange",
                           "green", "pink", "gray", "light-blue", "dark-green", "brown"};
  // The first twelve colours must be the same under the 12-player and the 24-player numbering.
  for (std::uint8_t i = 0; i < 12; ++i) {
    EXPECT_EQ(ColourLabel(i, 26), classic[i]);
    EXPECT_EQ(ColourLabel(i, 30), classic[i]);
  }
  EXPECT_EQ(ColourLabel(12, 26), "observer");
  EXPECT_EQ(ColourLabel(13, 26), "");
  EXPECT_EQ(ColourLabel(24, 28), "");
  // 24-player games: twelve more colours, observers on 24.
  EXPECT_EQ(ColourLabel(12, 29), "maroon");
  EXPECT_EQ(ColourLabel(23, 29), "peanut");
  EXPECT_EQ(ColourLabel(24, 29), "observer");
  EXPECT_EQ(ColourLabel(25, 31), "");
}

// Decodes a description built by the test writer.
GameTables Decode(const replaytest::GameFixture& game, FirstBlockResult* result = nullptr) {
  Bytes work = replaytest::GameDescription(game);
  // Start records follow the description so that the decoder has to stop by itself; the position
  // check below proves that it consumed none of them.
  Bytes tail = replaytest::StartRecords();
  work.insert(work.end(), tail.begin(), tail.end());
  GameTables tables;
  // Must come before the decode call, which learns the version only from the tables.
  tables.version = game.version;
  FirstBlockResult decoded = DecodeFirstBlock(work, tables);
  // These are EXPECT checks because the fatal ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(decoded.gameStartFound);
  EXPECT_EQ(decoded.position, work.size() - tail.size());
  if (result) *result = decoded;
  return tables;
}

TEST(ReplayGameRecord, DecodesHostGameMapCreatorAndPlayers) {
  replaytest::GameFixture game;
  game.version = 26;
  game.host = {3, "主机"};
  game.gameName = "友谊赛 <1>";
  game.mapPath = "Maps\\Download\\(2)Turtle.w3x";
  game.creator = "Creator";
  game.gameType = 1;
  game.settings = {2, 0x32, 0, 0x02};
  game.others = {{5, "Alice"}, {7, "Bob"}};
  game.slots = {replaytest::Human(7, 0, 1), replaytest::Human(3, 1, 0), replaytest::OpenSlot(), replaytest::ClosedSlot()};
  GameTables tables = Decode(game);
  const GameRecord& r = tables.record;
  EXPECT_EQ(r.gameName, "友谊赛 <1>");
  EXPECT_EQ(r.mapPath, "Maps\\Download\\(2)Turtle.w3x");
  EXPECT_EQ(r.mapFileName, "(2)Turtle.w3x");
  EXPECT_EQ(r.mapFolder, "Maps\\Download\\");
  EXPECT_EQ(r.creator, "Creator");
  EXPECT_EQ(r.gameTypeText, "Ladder 1vs1/FFA");
  EXPECT_EQ(r.settingsSummary, "快|已探索的地图|观看者已满|否|否|否|是|否");
  EXPECT_EQ(r.slotCount, 4);
  EXPECT_EQ(r.usedSlotCount, 2);
  // The host counts as a player and comes first, followed by the others in their order. It is an
  // ASSERT so that the entries below are not read from a shorter list.
  ASSERT_EQ(tables.playerCount, 3);
  EXPECT_EQ(tables.players[0].id, 3);
  EXPECT_EQ(tables.players[0].name, "主机");
  EXPECT_EQ(tables.players[1].name, "Alice");
  EXPECT_EQ(tables.players[2].id, 7);
  // Slots name their players by id, not by list position.
  EXPECT_EQ(tables.slots[0].shownText, "Bob");
  EXPECT_EQ(tables.slots[0].colourName, "blue");
  EXPECT_EQ(tables.slots[0].teamText, "队伍1");
  EXPECT_EQ(tables.slots[1].shownText, "主机");
  EXPECT_EQ(tables.slots[1].teamText, "队伍2");
  EXPECT_EQ(tables.slots[2].shownText, "打开");
  EXPECT_EQ(tables.slots[3].shownText, "关闭着的");
  // The result is an index into the player list, not an id: id 7 sits at index 2.
  EXPECT_EQ(tables.LookupPlayer(7), 2);
  EXPECT_EQ(tables.LookupPlayer(9), std::nullopt);
}

TEST(ReplayGameRecord, SlotRecordSizeFollowsTheVersion) {
  struct Case {
    int version;
    const char* computer;
    const char* handicap;
  };
  // The computer's difficulty shows from the version 6 row on and the handicap from the version 7
  // row on. A wrong record size would shift the slots after the first, so the third slot's name,
  // colour and team also guard the size.
  const Case cases[] = {
      {2, "电脑", ""},
      {6, "电脑(令人发狂)", ""},
      {7, "电脑(令人发狂)", "100%"},
      {26, "电脑(令人发狂)", "100%"},
  };
  for (const Case& c : cases) {
    replaytest::GameFixture game;
    game.version = c.version;
    game.others = {{2, "Second"}};
    game.slots = {replaytest::Human(1, 0, 0), replaytest::Computer(1, 1, 2), replaytest::Human(2, 12, 12),
                  replaytest::ClosedSlot()};
    GameTables tables = Decode(game);
    EXPECT_EQ(tables.slots[0].shownText, "Host") << c.version;
    EXPECT_EQ(tables.slots[0].handicapText, c.handicap) << c.version;
    EXPECT_EQ(tables.slots[1].shownText, c.computer) << c.version;
    EXPECT_EQ(tables.slots[2].shownText, "Second") << c.version;
    EXPECT_EQ(tables.slots[2].colourName, "observer") << c.version;
    // Team numbers are stored from zero and shown from one, so 12 reads as 13. This observer slot
    // still counts as used.
    EXPECT_EQ(tables.slots[2].teamText, "队伍13") << c.version;
    EXPECT_EQ(tables.record.usedSlotCount, 3) << c.version;
  }
}

TEST(ReplayGameRecord, UnusedSlotsKeepTheBackgroundColourAndEmptyTexts) {
  replaytest::GameFixture game;
  game.slots = {replaytest::Human(1, 0, 0), replaytest::ClosedSlot(), replaytest::OpenSlot(),
                replaytest::SlotFixture{9, 5, 3, 3, 1, 0, 100}};
  GameTables tables = Decode(game);
  for (int j : {1, 2, 3}) {
    const SlotEntry& slot = tables.slots[static_cast<std::size_t>(j)];
    EXPECT_EQ(slot.colourName, "#CEE6F7") << j;
    EXPECT_EQ(slot.teamText, "") << j;
    EXPECT_EQ(slot.raceText, "") << j;
    EXPECT_EQ(slot.handicapText, "") << j;
  }
  EXPECT_EQ(tables.slots[3].shownText, "");  // a status the table does not know
  // The slot with the unknown status is not counted as used either.
  EXPECT_EQ(tables.record.usedSlotCount, 1);
}

TEST(ReplayGameRecord, UnmatchedSlotPlayerKeepsAnEmptyName) {
  replaytest::GameFixture game;
  // No player has id 42. The name lookup fails, yet the rest of the slot is still filled in.
  game.slots = {replaytest::Human(1, 0, 0), replaytest::Human(42, 1, 1)};
  GameTables tables = Decode(game);
  EXPECT_EQ(tables.slots[1].shownText, "");
  EXPECT_EQ(tables.slots[1].colourName, "blue");
}

TEST(ReplayGameRecord, TableLimitsDependOnTheVersion) {
  struct Case {
    int version;
    int others;
    int slots;
    bool failed;
  };
  // The limit is 12 before the 24-player versions and 24 from 29 on, for players and slots
  // separately. The host takes one place, so 11 others fill a table of 12 and a twelfth overflows
  // it.
  const Case cases[] = {
      {26, 11, 12, false}, {26, 12, 12, true}, {26, 2, 13, true},
      {29, 23, 24, false}, {30, 24, 24, true}, {31, 2, 25, true},
  };
  for (const Case& c : cases) {
    replaytest::GameFixture game;
    game.version = c.version;
    // Ids start at 2 because the fixture's default host has id 1.
    for (int i = 0; i < c.others; ++i) game.others.push_back({static_cast<std::uint8_t>(i + 2), "P" + std::to_string(i)});
    for (int j = 0; j < c.slots; ++j) game.slots.push_back(replaytest::OpenSlot());
    FirstBlockResult result;
    // Decode also expects the game start to be found at the right position, so an overfull table
    // sets the failed flag without ending the parse early.
    Decode(game, &result);
    EXPECT_EQ(result.failed, c.failed) << c.version << " " << c.others << " " << c.slots;
  }
}

TEST(ReplayGameRecord, MissingGameStartOrCutDescriptionIsNotFound) {
  replaytest::GameFixture game;
  game.slots = {replaytest::Human(1, 0, 0)};
  Bytes work = replaytest::GameDescription(game);
  // Where the game-start record should begin.
  std::size_t start = work.size() - (4 + 9 + 6);
  // The distance counted back from the end fits this fixture with its single slot. More slots or
  // another slot record size would move the record, and this check stops the test before the wrong
  // byte is changed.
  ASSERT_EQ(work[start], 0x19);
  Bytes broken = work;
  broken[start] = 0x18;
  GameTables tables;
  tables.version = game.version;
  EXPECT_FALSE(DecodeFirstBlock(broken, tables).gameStartFound);
  // The cuts run from empty input, through the middle of the description and the point just before
  // the record, to one byte short of the end. The last shows that the marker alone is not enough:
  // the record must be complete.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{12}, start, start + 5, work.size() - 1}) {
    // Fresh tables for each cut keep entries from a previous partial decode out of the next one.
    GameTables partial;
    partial.version = game.version;
    EXPECT_FALSE(DecodeFirstBlock(std::span<const std::uint8_t>(work.data(), cut), partial).gameStartFound) << cut;
  }
}

}  // namespace
}  // namespace velkhorn::replay

// Scheme files: listing, loading into the editors' rows, saving, and the file operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "input/entries.h"
#include "settings/gbk.h"
#include "settings/paths.h"
#include "settings/scheme_files.h"
#include "settings_temp_dir.h"

namespace velkhorn::settings {
namespace {

using testing::TempDir;

std::string KeyFile(const std::vector<std::pair<int, std::string>>& keys) {
  std::string text = "[KeySet]\r\n";
  for (const auto& [k, v] : keys) text += "Key" + std::to_string(k) + "=" + v + "\r\n";
  return text;
}

std::string EmptyKeys(int from) {
  std::string text;
  for (int k = from; k <= 20; ++k) text += "Key" + std::to_string(k) + "=\r\n";
  return text;
}

class SchemeFiles : public ::testing::Test {
 protected:
  IniFile Select(SchemeKind kind, const std::string& name) {
    IniFile file;
    file.Set(SchemeFile(dir.path(), kind, name));
    return file;
  }
  TempDir dir;
};

TEST_F(SchemeFiles, ListingShowsIniFilesExactlyAndSortsByName) {
  EXPECT_EQ(ListSchemes(dir.path(), SchemeKind::Key), std::vector<std::string>{"新建快捷键列表"});
  EXPECT_EQ(ListSchemes(dir.path(), SchemeKind::Chat), std::vector<std::string>{"新建喊话列表"});
  dir.Write("KeyAndMouse/Foo.ini", "");
  dir.Write("KeyAndMouse/Bar.INI", "");
  dir.Write("KeyAndMouse/notes.txt", "");
  dir.Write("KeyAndMouse/dota.ini", "");
  dir.Write("KeyAndMouse/我的.ini", "");
  dir.Write("Chat/team.ini", "");
  EXPECT_EQ(ListSchemes(dir.path(), SchemeKind::Key),
            (std::vector<std::string>{"新建快捷键列表", "dota", "Foo", "我的"}));
  EXPECT_EQ(ListSchemes(dir.path(), SchemeKind::Chat), (std::vector<std::string>{"新建喊话列表", "team"}));
}

TEST_F(SchemeFiles, LoadDropsDuplicateTriggersAndCompactsTheFile) {
  dir.Write("KeyAndMouse/a.ini", KeyFile({{1, ",81,127,"}, {5, ",81,128,"}, {6, ",87,125,"}}));
  const KeySchemeLoad load = LoadKeyScheme(Select(SchemeKind::Key, "a"));
  EXPECT_EQ(load.rows, (std::vector<std::string>{"Q    ＝Ski_1", "W    ＝MousL"}));
  EXPECT_TRUE(load.rewritten);
  EXPECT_EQ(dir.Read("KeyAndMouse/a.ini"), "[KeySet]\r\nKey1=,81,127,\r\nKey5=\r\nKey6=\r\nKey2=,87,125,\r\n"
                                           "Key3=\r\nKey4=\r\n" + EmptyKeys(7));
}

TEST_F(SchemeFiles, LoadDropsInvalidEntriesAndTheFillerOfTheForbidMark) {
  dir.Write("KeyAndMouse/a.ini",
            KeyFile({{1, ",127,81,"}, {2, ",81,164,164,164,164,164,164,164,164,"}, {3, "garbage"}, {4, ",125,81,"}}));
  const KeySchemeLoad load = LoadKeyScheme(Select(SchemeKind::Key, "a"));
  EXPECT_EQ(load.rows, (std::vector<std::string>{"Q    ＝禁止", "MousL＝Q    "}));
  const IniFile file = Select(SchemeKind::Key, "a");
  EXPECT_EQ(file.Read("KeySet", "Key1", 45), ",81,");
  EXPECT_EQ(file.Read("KeySet", "Key2", 45), ",125,81,");
  EXPECT_EQ(file.Read("KeySet", "Key3", 45), "");
}

TEST_F(SchemeFiles, LoadOfAMissingFileCreatesItWithTwentyEmptyKeys) {
  std::filesystem::create_directories(dir.path() / "KeyAndMouse");
  const KeySchemeLoad load = LoadKeyScheme(Select(SchemeKind::Key, "gone"));
  EXPECT_TRUE(load.rows.empty());
  EXPECT_EQ(dir.Read("KeyAndMouse/gone.ini"), "[KeySet]\r\n" + EmptyKeys(1));
}

TEST_F(SchemeFiles, ValuesLongerThan44BytesAreCutAndACutEntryThatNoLongerConvertsIsDropped) {
  // 46 bytes: the cut turns the last operation 127 into 12, which has no name and is skipped.
  const std::string cutOperation = std::string(34, 'y') + ",81,125,127,";
  // The trigger lies beyond the 44th byte: nothing of it is left.
  const std::string cutTrigger = std::string(43, 'x') + ",81,";
  dir.Write("KeyAndMouse/a.ini", KeyFile({{1, cutOperation}, {2, cutTrigger}}));
  const KeySchemeLoad load = LoadKeyScheme(Select(SchemeKind::Key, "a"));
  EXPECT_EQ(load.rows, std::vector<std::string>{"Q    ＝MousL"});
  EXPECT_EQ(input::StoredToShown(cutOperation), "Q    ＝MousL＋Ski_1") << "uncut, the entry has two operations";
  EXPECT_EQ(input::StoredToShown(cutTrigger), "Q    ＝禁止") << "uncut, the entry is valid";
}

TEST_F(SchemeFiles, SaveRemovesTheFillerAndSaveAsKeepsItAndBothLoadBackTheSame) {
  std::filesystem::create_directories(dir.path() / "KeyAndMouse");
  const std::vector<std::string> rows = {"Q    ＝禁止", "W    ＝Ski_1＋20ms ＋MousL"};
  const IniFile save = Select(SchemeKind::Key, "save");
  const IniFile saveAs = Select(SchemeKind::Key, "saveas");
  dir.Write("KeyAndMouse/saveas.ini", "[Other]\r\nkeep=me\r\n");
  ASSERT_TRUE(SaveKeyScheme(save, rows, false));
  ASSERT_TRUE(SaveKeyScheme(saveAs, rows, true));
  EXPECT_EQ(save.Read("KeySet", "Key1", 45), ",81,");
  EXPECT_EQ(saveAs.Read("KeySet", "Key1", 45), ",81,164,164,164,164,164,164,164,164,");
  EXPECT_EQ(save.Read("KeySet", "Key2", 45), ",87,127,134,125,");
  EXPECT_EQ(save.Read("KeySet", "Key20", 45), "");
  EXPECT_EQ(saveAs.Read("Other", "keep", 45), "me") << "Save As writes into an existing file";
  EXPECT_EQ(LoadKeyScheme(save).rows, rows);
  EXPECT_EQ(LoadKeyScheme(saveAs).rows, rows);
}

TEST_F(SchemeFiles, ChatLoadBuildsTenRowsFromChat1ToChat10) {
  dir.Write("Chat/c.ini", "[ChatSet]\r\nChat10=" + Utf8ToGbk("最后一句＋＝") + "\r\n");
  const auto rows = LoadChatScheme(Select(SchemeKind::Chat, "c"));
  for (int r = 0; r < 9; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "Alt＋" + std::to_string(r + 1) + "=");
  EXPECT_EQ(rows[9], "Alt＋0=最后一句＋＝");
  EXPECT_EQ(dir.Read("Chat/c.ini"), "[ChatSet]\r\nChat10=" + Utf8ToGbk("最后一句＋＝") + "\r\n") << "nothing written";
}

TEST_F(SchemeFiles, ChatSaveWritesTheTextsWithoutTheirPrefix) {
  std::filesystem::create_directories(dir.path() / "Chat");
  std::vector<std::string> rows;
  for (int r = 0; r < 10; ++r) rows.push_back(ChatRowPrefix(r));
  rows[0] += "大家好";
  rows[2] = "Alt";  // shorter than the prefix: empty text
  rows[9] += "gg";
  const IniFile file = Select(SchemeKind::Chat, "c");
  ASSERT_TRUE(SaveChatScheme(file, rows));
  EXPECT_EQ(file.Read("ChatSet", "Chat1", 45), "大家好");
  EXPECT_EQ(file.Read("ChatSet", "Chat3", 45), "");
  EXPECT_EQ(file.Read("ChatSet", "Chat10", 45), "gg");
  EXPECT_EQ(LoadChatScheme(file)[0], "Alt＋1=大家好");
  EXPECT_EQ(LoadChatScheme(file)[9], "Alt＋0=gg");
  EXPECT_EQ(ChatRowText("Alt＋1="), "");
  EXPECT_EQ(ChatRowText("Alt＋5=go"), "go");
}

TEST_F(SchemeFiles, CreateRenameDeleteMatchNamesWithoutCase) {
  ASSERT_TRUE(CreateSchemeFile(dir.path(), SchemeKind::Chat, "Team"));
  EXPECT_EQ(dir.Read("Chat/Team.ini"), "");
  EXPECT_TRUE(SchemeFileExists(dir.path(), SchemeKind::Chat, "team"));
  EXPECT_FALSE(SchemeFileExists(dir.path(), SchemeKind::Key, "team"));
  ASSERT_TRUE(RenameSchemeFile(dir.path(), SchemeKind::Chat, "TEAM", "队伍"));
  EXPECT_FALSE(SchemeFileExists(dir.path(), SchemeKind::Chat, "Team"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Chat" / PathFromUtf8("队伍.ini")));
  ASSERT_TRUE(DeleteSchemeFile(dir.path(), SchemeKind::Chat, "队伍"));
  EXPECT_EQ(ListSchemes(dir.path(), SchemeKind::Chat), std::vector<std::string>{"新建喊话列表"});
  EXPECT_TRUE(DeleteSchemeFile(dir.path(), SchemeKind::Chat, "none")) << "a missing file is nothing to delete";
}

struct NameCase {
  const char* name;
  bool usable;
};

class SchemeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SchemeNames, RefusesNamesThatWouldLeaveTheFolderOrAddressAnotherFile) {
  const NameCase& c = GetParam();
  const std::optional<std::string> message = CheckSchemeName(c.name);
  EXPECT_EQ(!message.has_value(), c.usable) << c.name;
  if (message) {
    EXPECT_EQ(*message, "该名称(" + std::string(c.name) + ")不能用作文件名");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SchemeNames,
                         ::testing::Values(NameCase{"dota", true}, NameCase{"我的 方案", true},
                                           NameCase{"v1.2", true}, NameCase{"..a", true},
                                           NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                                           NameCase{"a\\b", false}, NameCase{"..\\..\\x", false},
                                           NameCase{"a/b", false}, NameCase{"C:x", false},
                                           NameCase{"a*", false}, NameCase{"a?", false}, NameCase{"a|b", false},
                                           NameCase{"a<b>", false}, NameCase{"a\"b", false},
                                           NameCase{"tail.", false}, NameCase{"tail ", false},
                                           NameCase{"con", false}, NameCase{"NUL.txt", false},
                                           NameCase{"com1", false}, NameCase{"LPT9", false},
                                           NameCase{"com10", true}, NameCase{"tab\tname", false}));

TEST_F(SchemeFiles, UserTempHoldsThePairsInOrderAndAnEmptyListEmptiesIt) {
  dir.Write("KeyAndMouse/UserTemp.ini", "[KeySet]\r\nKey1=,1,2,\r\nKey2=,3,4,\r\nKey3=,5,6,\r\n");
  ASSERT_TRUE(WriteUserTempScheme(dir.path(), {{81, 127}, {87, 125}}));
  EXPECT_EQ(dir.Read("KeyAndMouse/UserTemp.ini"), "[KeySet]\r\nKey1=,81,127,\r\nKey2=,87,125,\r\n");
  ASSERT_TRUE(WriteUserTempScheme(dir.path(), {}));
  EXPECT_EQ(dir.Read("KeyAndMouse/UserTemp.ini"), "");
}

TEST_F(SchemeFiles, UserTempIsReplacedInOneStepSoAFailedWriteKeepsTheOldScheme) {
  const std::string old = "[KeySet]\r\nKey1=,1,2,\r\n";
  dir.Write("KeyAndMouse/UserTemp.ini", old);
  // Where the new text is put together stands a folder: nothing can be written, and the old scheme stays.
  const std::filesystem::path beside = dir.path() / "KeyAndMouse" / "UserTemp.ini.velkhorn-tmp";
  std::filesystem::create_directories(beside / "blocked");
  EXPECT_FALSE(WriteUserTempScheme(dir.path(), {{81, 127}}));
  EXPECT_EQ(dir.Read("KeyAndMouse/UserTemp.ini"), old);
  std::filesystem::remove_all(beside);
#ifdef __linux__
  // The file is moved into place once, whole: never first emptied and then filled, which would leave an
  // empty scheme behind when the second write fails.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Both halves of each move: the system folds repeated identical events into one.
  ASSERT_GE(inotify_add_watch(watch, (dir.path() / "KeyAndMouse").c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
  ASSERT_TRUE(WriteUserTempScheme(dir.path(), {{81, 127}, {87, 125}}));
  int replaced = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (char* p = events; p < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && std::string(event->name) == "UserTemp.ini") ++replaced;
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(replaced, 1) << "times UserTemp.ini was replaced for one scheme";
  EXPECT_EQ(dir.Read("KeyAndMouse/UserTemp.ini"), "[KeySet]\r\nKey1=,81,127,\r\nKey2=,87,125,\r\n");
#endif
}

}  // namespace
}  // namespace velkhorn::settings

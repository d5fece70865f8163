// The key page as a user works it: schemes created, renamed, deleted and loaded; entries captured,
// added, modified, moved, cleared and deleted; the scheme saved and saved as.
#include "editor_fixture.h"

#include <algorithm>

#include "input/key_capture.h"
#include "settings/key_editor.h"

namespace velkhorn::app::editor_test {
namespace {

constexpr int kQ = 'Q', kW = 'W', kE = 'E';
const std::string kPlaceholder(settings::kSchemeNamePlaceholder);

class KeyPage : public EditorProgram {
 protected:
  // Creates a scheme through the name box and loads it.
  void CreateAndLoad(const std::string& name) {
    Tab(2);
    TypeName(1, name);
    Click(1);
    ASSERT_TRUE(DoubleClickRow(1, name)) << name << " is listed";
  }
  // Captures a trigger and one operation from the menu, then adds.
  void AddEntry(int trigger, const std::string& operationItem) {
    Capture(2, trigger);
    Choose(3, operationItem);
    Click(2);
  }
  std::vector<std::string> Rows() { return List(2).texts(); }
};

TEST_F(KeyPage, StartsEmptyWithEveryButtonAndKeyBoxDisabled) {
  Tab(2);
  EXPECT_TRUE(f().SetFrame[1]->IsShown());
  EXPECT_EQ(List(1).texts(), std::vector<std::string>{"新建快捷键列表"});
  EXPECT_EQ(List(2).count(), 0);
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(Command(i).enabled()) << "SettingCommand(" << i << ")";
  for (int i = 2; i <= 9; ++i) {
    EXPECT_FALSE(Box(i).enabled()) << i;
    EXPECT_TRUE(Box(i).readOnly()) << i;
    EXPECT_EQ(Box(i).maxLength(), 5) << i;
  }
  EXPECT_EQ(Box(1).text(), kPlaceholder);
  EXPECT_EQ(Box(1).tooltip(), kPlaceholder);
  EXPECT_EQ(Box(1).maxLength(), 25);
  const std::pair<int, const char*> captions[] = {{1, "新建"}, {2, "添加"}, {3, "↑"},    {4, "↓"},     {5, "清空"},
                                                  {6, "修改"}, {7, "删除"}, {8, "保存"}, {9, "另存为"}};
  for (const auto& [i, caption] : captions) EXPECT_EQ(Command(i).text(), caption) << i;
  EXPECT_EQ(Command(3).tooltip(), "向上挪动该项");
  EXPECT_EQ(Command(9).tooltip(), "列表另存为");
  EXPECT_EQ(List(2).tooltip(), "[双击修改选中行，Delete删除选中行]");
}

TEST_F(KeyPage, TheNameBoxPlaceholderAndItsCharacterRule) {
  Tab(2);
  Box(1).UserFocus();
  EXPECT_EQ(Box(1).text(), "") << "focus clears the placeholder";
  EXPECT_TRUE(Command(1).isDefault());
  const std::pair<const char*, bool> names[] = {{"good", true}, {"a?b", false}, {"a/b", false}, {"a|b", false},
                                                {"a<b", false}, {"a\"b", false}, {"名字", true}, {"a\\b", true}};
  for (const auto& [name, enabled] : names) {
    Box(1).UserType(name);
    EXPECT_EQ(Command(1).enabled(), enabled) << name;
  }
  Box(1).UserType("");
  Box(1).UserFocusLost();
  EXPECT_EQ(Box(1).text(), kPlaceholder) << "an empty box shows the placeholder again";
  EXPECT_FALSE(Command(1).isDefault());
  EXPECT_FALSE(Command(1).enabled());
  Box(1).UserFocus();
  Box(1).UserType("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(Box(1).text(), "abcdefghijklmnopqrstuvwxy") << "25 characters at most";
}

TEST_F(KeyPage, CreateCaptureAddSaveAndTheEntryIsTheActiveScheme) {
  CreateAndLoad("alpha");
  EXPECT_TRUE(fs::exists(KeyFile("alpha")));
  EXPECT_EQ(List(2).texts(), std::vector<std::string>{"新建快捷键"});
  EXPECT_EQ(Box(1).text(), "alpha");
  EXPECT_EQ(Command(1).text(), "重命名");
  for (int i = 2; i <= 9; ++i) EXPECT_TRUE(Box(i).enabled()) << i;
  EXPECT_FALSE(Command(2).enabled());

  Capture(2, kQ);
  EXPECT_EQ(Box(2).text(), "Q");
  EXPECT_FALSE(Command(2).enabled()) << "a trigger alone is no entry";
  EXPECT_TRUE(Command(2).isDefault());
  Choose(3, "JNDJ(1)");
  EXPECT_EQ(sim.poppedMenus.back(), input::kOperationMenuName);
  EXPECT_EQ(Box(3).text(), "Ski_1");
  Capture(4, 'R');
  Choose(5, "YSLB(1)");
  EXPECT_TRUE(Command(2).enabled());
  Click(2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_1＋R    ＋20ms "}));
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(Box(i).text(), "") << i;
  EXPECT_FALSE(Command(2).enabled());
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key1"), "") << "adding does not write the file";

  Click(8);
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key1"), ",81,127,82,134,");
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key2"), "");

  // A fresh program loads it back through the page.
  Restart();
  Tab(2);
  ASSERT_TRUE(DoubleClickRow(1, "alpha"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_1＋R    ＋20ms "}));
}

TEST_F(KeyPage, ANewEntryWithAUsedTriggerAsksBeforeOverwriting) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  AddEntry(kW, "JNDJ(2)");
  sim.messages.clear();
  Capture(2, kQ);
  Choose(3, "JNDJ(3)");
  sim.messageAnswers.push_back(MessageAnswer::No);
  Click(2);
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, "[Q]的快捷键已经存在，是否覆盖？");
  EXPECT_EQ(sim.messages[0].title, "友情提示");
  EXPECT_EQ(sim.messages[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(sim.messages[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(Rows()[1], "Q    ＝Ski_1");
  EXPECT_EQ(Box(2).text(), "Q") << "No leaves the boxes for another try";

  sim.messageAnswers.push_back(MessageAnswer::Yes);
  Click(2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_3", "W    ＝Ski_2"}));
  EXPECT_EQ(Command(2).text(), "添加");
}

TEST_F(KeyPage, ModifyingAnEntryToAnotherRowsTriggerReplacesThatRow) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  AddEntry(kW, "JNDJ(2)");
  AddEntry(kE, "JNDJ(3)");
  // Open row 1 (Q) for editing and give it W's trigger.
  List(2).UserSelect(1);
  List(2).UserDoubleClickItem(1);
  EXPECT_EQ(Command(2).text(), "修改");
  EXPECT_EQ(Box(2).text(), "Q");
  EXPECT_EQ(Box(3).text(), "Ski_1");
  Capture(2, kW);
  Choose(4, "DJSB(1)");
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  Click(2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_1", "W    ＝Ski_1＋MousL", "E    ＝Ski_3"}));

  // Modifying a row with its own trigger asks nothing.
  sim.messages.clear();
  List(2).UserDoubleClickItem(3);
  Choose(4, "TABJ");
  Click(2);
  EXPECT_TRUE(sim.messages.empty());
  EXPECT_EQ(Rows()[3], "E    ＝Ski_3＋Tab  ");
  EXPECT_EQ(Command(2).text(), "添加");

  // After a modification a new entry with that row's trigger is checked like any other.
  Capture(2, kE);
  Choose(3, "DJSB(2)");
  Click(2);
  ASSERT_EQ(sim.messages.size(), 1u) << "the question comes, no duplicate trigger slips in";
  EXPECT_EQ(List(2).count(), 4);
}

TEST_F(KeyPage, UpAndDownMoveEntriesButNeverIntoTheHeader) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  AddEntry(kW, "JNDJ(2)");
  AddEntry(kE, "JNDJ(3)");
  List(2).UserSelect(1);
  EXPECT_FALSE(Command(3).enabled()) << "row 1 stays below the header";
  EXPECT_TRUE(Command(4).enabled());
  List(2).UserSelect(3);
  EXPECT_TRUE(Command(3).enabled());
  EXPECT_FALSE(Command(4).enabled()) << "the last entry cannot go down";
  Click(3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_1", "E    ＝Ski_3", "W    ＝Ski_2"}));
  EXPECT_EQ(List(2).selected(), 2);
  Click(4);
  EXPECT_EQ(List(2).selected(), 3);
  EXPECT_EQ(Rows()[3], "E    ＝Ski_3");
  List(2).UserSelect(0);
  EXPECT_FALSE(Command(3).enabled());
  EXPECT_FALSE(Command(4).enabled());
  EXPECT_FALSE(Command(6).enabled());
  EXPECT_FALSE(Command(7).enabled());
}

TEST_F(KeyPage, DeletingAnEntryAsksAndWorksFromKeyButtonAndMenu) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  AddEntry(kW, "JNDJ(2)");
  AddEntry(kE, "JNDJ(3)");
  Click(8);

  List(2).UserSelect(1);
  sim.messageAnswers.push_back(MessageAnswer::No);
  List(2).UserKeyDown(settings::kDeleteKey);
  ASSERT_FALSE(sim.messages.empty());
  EXPECT_EQ(LastMessage()->text, "确认删除？");
  EXPECT_EQ(LastMessage()->title, "删除快捷键");
  EXPECT_EQ(List(2).count(), 4) << "No keeps it";

  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(2).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "W    ＝Ski_2", "E    ＝Ski_3"}));

  List(2).UserSelect(2);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  Click(7);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "W    ＝Ski_2"}));

  // The right button: the header row opens no menu, an entry row opens the list's menu.
  sim.poppedMenus.clear();
  List(2).UserRightClickItem(0);
  EXPECT_TRUE(sim.poppedMenus.empty());
  sim.menuChoices.push_back(input::ListMenuRemoveName(2));
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(2).UserRightClickItem(1);
  EXPECT_EQ(sim.poppedMenus, std::vector<std::string>{input::ListMenuName(2)});
  EXPECT_EQ(Rows(), std::vector<std::string>{"新建快捷键"});
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key3"), ",69,129,") << "the file keeps its content until saved";
}

TEST_F(KeyPage, ClearEmptiesTheListWhichStaysEmptyAcrossATabSwitchUntilSaved) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  Click(8);
  Click(5);
  EXPECT_EQ(Rows(), std::vector<std::string>{"新建快捷键"});
  Tab(1);
  Tab(2);
  EXPECT_EQ(Rows(), std::vector<std::string>{"新建快捷键"});
  EXPECT_EQ(Command(1).text(), "重命名");
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key1"), ",81,127,");
  Click(8);
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key1"), "");
}

TEST_F(KeyPage, TheLoadedSchemeStaysLoadedWhenItsRowMoves) {
  Tab(2);
  TypeName(1, "0-other");
  Click(1);
  TypeName(1, "m-scheme");
  Click(1);
  ASSERT_TRUE(DoubleClickRow(1, "m-scheme"));
  AddEntry(kQ, "JNDJ(1)");  // not saved
  // Another scheme deleted above it, then one created above it.
  List(1).UserSelect(1);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(1).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(List(1).texts(), (std::vector<std::string>{"新建快捷键列表", "m-scheme"}));
  EXPECT_EQ(Command(1).text(), "新建");
  TypeName(1, "a-first");
  Click(1);
  EXPECT_EQ(List(1).texts(), (std::vector<std::string>{"新建快捷键列表", "a-first", "m-scheme"}));
  EXPECT_EQ(List(1).selected(), 2);
  EXPECT_EQ(f().keyEditor().SettingList1Index, 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"新建快捷键", "Q    ＝Ski_1"})) << "unsaved entries are kept";
  Click(8);
  EXPECT_EQ(ReadValue(KeyFile("m-scheme"), "KeySet", "Key1"), ",81,127,");
}

TEST_F(KeyPage, RenamingMovesTheFileAndUnloadsTheScheme) {
  CreateAndLoad("alpha");
  AddEntry(kQ, "JNDJ(1)");
  Click(8);
  TypeName(1, "beta");
  EXPECT_EQ(Command(1).text(), "重命名");
  Click(1);
  EXPECT_FALSE(fs::exists(KeyFile("alpha")));
  EXPECT_EQ(ReadValue(KeyFile("beta"), "KeySet", "Key1"), ",81,127,");
  EXPECT_EQ(List(1).texts(), (std::vector<std::string>{"新建快捷键列表", "beta"}));
  EXPECT_EQ(List(2).count(), 0);
  EXPECT_EQ(Command(1).text(), "新建");
  EXPECT_EQ(Box(1).text(), kPlaceholder);
  for (int i = 3; i <= 9; ++i) EXPECT_FALSE(Command(i).enabled()) << i;
}

TEST_F(KeyPage, AnExistingOrUnusableNameIsRefusedWithAMessage) {
  CreateAndLoad("alpha");
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"alpha", "该配置文件(alpha)已经存在"},
      {"ALPHA", "该配置文件(ALPHA)已经存在"},
      {"..\\evil", "该名称(..\\evil)不能用作文件名"},
      {"sub\\name", "该名称(sub\\name)不能用作文件名"},
      {"CON", "该名称(CON)不能用作文件名"},
      {"trailing.", "该名称(trailing.)不能用作文件名"},
  };
  for (const auto& c : cases) {
    for (const char* caption : {"重命名", "新建"}) {
      Tab(2);
      // A loaded scheme is renamed; the placeholder row leads to a new one.
      ASSERT_TRUE(DoubleClickRow(1, std::string(caption) == "重命名" ? "alpha" : "新建快捷键列表"));
      sim.messages.clear();
      TypeName(1, c.name);
      ASSERT_EQ(Command(1).text(), caption);
      Click(1);
      ASSERT_EQ(sim.messages.size(), 1u) << c.name << " " << caption;
      EXPECT_EQ(sim.messages[0].text, c.message);
      EXPECT_EQ(sim.messages[0].title, "友情提示");
      EXPECT_EQ(sim.messages[0].icon, platform::MessageIcon::Information);
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Prog())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"KeyAndMouse", "alpha.ini"})) << "nothing was created or renamed";
}

TEST_F(KeyPage, DeletingASchemeAsksThenRemovesItsFile) {
  Tab(2);
  TypeName(1, "alpha");
  Click(1);
  TypeName(1, "beta");
  Click(1);
  ASSERT_TRUE(DoubleClickRow(1, "alpha"));
  ASSERT_TRUE(fs::exists(KeyFile("beta")));
  List(1).UserSelect(2);
  sim.messageAnswers.push_back(MessageAnswer::No);
  List(1).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(LastMessage()->title, "删除快捷键设置列表");
  EXPECT_TRUE(fs::exists(KeyFile("beta")));
  List(1).UserSelect(2);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(1).UserKeyDown(settings::kDeleteKey);
  EXPECT_FALSE(fs::exists(KeyFile("beta")));
  EXPECT_EQ(List(1).texts(), (std::vector<std::string>{"新建快捷键列表", "alpha"}));
  EXPECT_EQ(Command(1).text(), "新建");
  // The placeholder row is never deleted.
  const std::size_t asked = sim.messages.size();
  List(1).UserSelect(0);
  List(1).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(sim.messages.size(), asked);
}

TEST_F(KeyPage, SaveDropsTheForbidFillerAndSaveAsKeepsItInTheChosenFile) {
  CreateAndLoad("alpha");
  Capture(2, kW);
  Choose(3, "JZGJ");
  for (int i = 3; i <= 9; ++i) EXPECT_EQ(Box(i).text(), "禁止") << i;
  EXPECT_TRUE(Command(2).enabled()) << "the forbid mark makes an entry";
  Click(2);
  EXPECT_EQ(Rows()[1], "W    ＝禁止");
  Click(8);
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key1"), ",87,");

  // Cancelled: nothing is written.
  Click(9);
  EXPECT_FALSE(fs::exists(KeyFile("copy")));
  sim.fileAnswers.push_back((Prog() / "KeyAndMouse" / "copy").string());  // typed without the ending
  Click(9);
  EXPECT_EQ(ReadValue(KeyFile("copy"), "KeySet", "Key1"), ",87,164,164,164,164,164,164,164,164,");
  // The chosen file stays the one Save writes.
  AddEntry(kQ, "JNDJ(1)");
  Click(8);
  EXPECT_EQ(ReadValue(KeyFile("copy"), "KeySet", "Key2"), ",81,127,");
  EXPECT_EQ(ReadValue(KeyFile("alpha"), "KeySet", "Key2"), "");
  EXPECT_EQ(List(1).texts(), (std::vector<std::string>{"新建快捷键列表", "alpha"})) << "listed when the page opens next";

  sim.messages.clear();
  sim.fileAnswers.push_back((Prog() / "KeyAndMouse" / "NUL.ini").string());
  Click(9);
  ASSERT_EQ(sim.messages.size(), 1u);
  EXPECT_EQ(sim.messages[0].text, "该名称(NUL)不能用作文件名");
}

class FullKeyScheme : public KeyPage {
 protected:
  void Prepare() override {
    std::string file = "[KeySet]\r\n";
    for (int k = 1; k <= 20; ++k) file += "Key" + std::to_string(k) + "=," + std::to_string(64 + k) + ",125,\r\n";
    WriteFile(KeyFile("full"), file);
  }
};

TEST_F(FullKeyScheme, TwentyEntriesDisableTheKeyBoxesAndTheHeaderRowTellsWhy) {
  Tab(2);
  ASSERT_TRUE(DoubleClickRow(1, "full"));
  EXPECT_EQ(List(2).count(), 21);
  for (int i = 2; i <= 9; ++i) EXPECT_FALSE(Box(i).enabled()) << i;
  List(2).UserDoubleClickItem(0);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "每个列表最多设置20个快捷键！");
  EXPECT_EQ(LastMessage()->title, "友情提示");
  for (int i = 2; i <= 9; ++i) EXPECT_FALSE(Box(i).enabled()) << i;
  // One deleted: there is room again.
  List(2).UserSelect(20);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  Click(7);
  EXPECT_EQ(List(2).count(), 20);
  for (int i = 2; i <= 9; ++i) EXPECT_TRUE(Box(i).enabled()) << i;
}

// ---------------------------------------------------------------- key capture and its menus

class KeyCaptureBoxes : public KeyPage {
 protected:
  void SetUp() override {
    KeyPage::SetUp();
    CreateAndLoad("alpha");
  }
};

TEST_F(KeyCaptureBoxes, KeysWithoutANameLeaveTheBoxAndEnterMovesTheFocusOn) {
  Capture(2, kQ);
  for (int vk : {16, 17, 18, 13}) {
    Box(2).UserKeyDown(vk);
    EXPECT_EQ(Box(2).text(), "Q") << vk;
  }
  const std::pair<int, const char*> named[] = {{'7', "7"}, {112, "F1"}, {37, "←"}, {45, "Insert"}, {92, "Win"}, {192, "~"}};
  for (const auto& [vk, name] : named) {
    Box(3).UserKeyDown(vk);
    EXPECT_EQ(Box(3).text(), name) << vk;
  }
  Box(9).UserFocus();
  EXPECT_EQ(f().keyEditor().capture().KeyTextIndex, 9);
  Box(9).UserKeyDown(13);
  EXPECT_EQ(f().keyEditor().capture().KeyTextIndex, 2) << "after box 9 comes box 2";
  Box(4).UserFocus();
  Box(4).UserKeyDown(13);
  EXPECT_EQ(f().keyEditor().capture().KeyTextIndex, 5);
  Box(1).UserFocus();
  EXPECT_EQ(f().keyEditor().capture().KeyTextIndex, 0);
}

TEST_F(KeyCaptureBoxes, EveryOperationMenuEntryPutsItsName) {
  const std::pair<const char*, const char*> entries[] = {
      {"DJSB(1)", "MousL"}, {"DJSB(2)", "MousR"}, {"JNDJ(1)", "Ski_1"}, {"JNDJ(7)", "Ski_7"}, {"YSLB(1)", "20ms"},
      {"YSLB(2)", "40ms"},  {"YSLB(3)", "100ms"}, {"YSLB(4)", "200ms"}, {"YSLB(5)", "500ms"}, {"YSLB(6)", "1s"},
      {"YSLB(7)", "2s"},    {"YSLB(8)", "5s"},    {"YXTX(1)", "WCP_1"}, {"YXTX(3)", "WCP_3"}, {"KZJ(1)", "3C_GM"},
      {"KZJ(2)", "3C_HA"},  {"KZJ(3)", "DotaJ"},  {"KZJ(4)", "DotaT"},  {"KZJ(5)", "D_ALL"}, {"SHIFT(1)", "Sht+H"},
      {"SHIFT(2)", "ShtDn"}, {"SHIFT(3)", "ShtUp"}, {"TABJ", "Tab"},
  };
  for (const auto& [item, name] : entries) {
    Choose(5, item);
    EXPECT_EQ(Box(5).text(), name) << item;
  }
  Choose(5, "QCNR");
  EXPECT_EQ(Box(5).text(), "");
  const ui::MenuItem& menu = app->form3().KeyMenu;
  std::vector<std::string> captions;
  for (const auto& item : menu.children) captions.push_back(item.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"清除内容", "禁止该键", "点击鼠标", "左键点击英雄技能", "延时列表",
                                                "移动鼠标到英雄头像", "扩展键", "Shift +", "Tab键"}));
  EXPECT_EQ(app->form3().KeyMenu.Find("JNDJ(1)")->caption, "1技能-第二行第二个");
  EXPECT_EQ(app->form3().KeyMenu.Find("YSLB(5)")->caption, "500毫秒(0.5秒)");
}

TEST_F(KeyCaptureBoxes, TheTriggerMenuFillsOnlyTheTriggerBox) {
  Capture(3, kE);
  const std::pair<const char*, const char*> entries[] = {{"MBJ(1)", "Win"}, {"MBJ(2)", "Tab"}, {"MBJ(3)", "MousL"}, {"MBJ(4)", "MousR"}};
  for (const auto& [item, name] : entries) {
    Choose(2, item);
    EXPECT_EQ(sim.poppedMenus.back(), input::kTriggerMenuName);
    EXPECT_EQ(Box(2).text(), name) << item;
    EXPECT_EQ(Box(3).text(), "E");
  }
  Click(2);
  EXPECT_EQ(List(2).item(1), "MousR＝E    ");
}

TEST_F(KeyCaptureBoxes, ForbidMarksGoWhenAnyBoxTakesAKeyOrAMenuChoice) {
  Choose(4, "JZGJ");
  Capture(2, kQ);
  for (int i = 3; i <= 9; ++i) EXPECT_EQ(Box(i).text(), "") << "a key in the trigger box empties the marks: " << i;
  Choose(4, "JZGJ");
  Choose(6, "QCNR");
  for (int i = 3; i <= 9; ++i) EXPECT_EQ(Box(i).text(), "") << i;
  Choose(4, "JZGJ");
  Choose(6, "JNDJ(2)");
  for (int i = 3; i <= 9; ++i) EXPECT_EQ(Box(i).text(), i == 6 ? "Ski_2" : "") << i;
}

// ---------------------------------------------------------------- the edited scheme is live at once

class KeyPageWithGame : public KeyPage {
 protected:
  void Prepare() override {
    fs::create_directories(root_ / "game");
    std::ofstream(root_ / "game" / "War3.exe") << "MZ";
    std::ofstream(root_ / "game" / "TempReplay.w3g") << "x";
    sim.registry.WriteString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\Tovrinak\\Keyloft", "War3Path",
                    (root_ / "game").string());
    game_ = sim.AddWindow("Warcraft III", "Warcraft III", platform::Rect{10, 20, 818, 650}, 4, 26, 77);
  }
  platform::WindowId game_ = 0;
};

TEST_F(KeyPageWithGame, AnAddedEntryRemapsItsTriggerBeforeAnySave) {
  CreateAndLoad("live");
  AddEntry(kQ, "JNDJ(1)");
  sim.SetForegroundWindow(game_);
  sim.Advance(600);
  sim.UserMouseMove(platform::Point{400, 300});
  sim.loop.PumpPending();
  ASSERT_EQ(f().session().GameOn, 1);
  const std::size_t before = sim.sent.size();
  sim.UserKeyTap(kQ);
  sim.loop.PumpPending();
  ASSERT_EQ(sim.sent.size(), before + 2) << "one left click on the first skill button";
  EXPECT_EQ(sim.sent[before].pt, (platform::Point{692, 575}));
  for (const auto& r : sim.delivered) EXPECT_FALSE(r.type == platform::sim::InputRecord::Type::Key && r.code == kQ);
}

}  // namespace
}  // namespace velkhorn::app::editor_test

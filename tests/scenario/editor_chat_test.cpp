// The chat page as a user works it: schemes created, renamed, deleted and loaded; lines opened,
// changed, moved, cleared; the scheme saved and saved as.
#include "editor_fixture.h"

#include "input/key_capture.h"
#include "settings/key_editor.h"

namespace velkhorn::app::editor_test {
namespace {

const std::string kPlaceholder(settings::kSchemeNamePlaceholder);

std::vector<std::string> EmptyLines() {
  return {"Alt＋1=", "Alt＋2=", "Alt＋3=", "Alt＋4=", "Alt＋5=", "Alt＋6=", "Alt＋7=", "Alt＋8=", "Alt＋9=", "Alt＋0="};
}

class ChatPage : public EditorProgram {
 protected:
  void CreateAndLoad(const std::string& name) {
    Tab(3);
    TypeName(10, name);
    Click(10);
    ASSERT_TRUE(DoubleClickRow(3, name)) << name << " is listed";
  }
  // Opens line `row` by a double-click, types the text and applies it.
  void SetLine(int row, const std::string& text) {
    List(4).UserSelect(row);
    List(4).UserDoubleClickItem(row);
    Box(12).UserFocus();
    Box(12).UserType(text);
    Click(11);
  }
  std::vector<std::string> Lines() { return List(4).texts(); }
};

TEST_F(ChatPage, StartsEmptyWithEveryButtonDisabled) {
  Tab(3);
  EXPECT_TRUE(f().SetFrame[2]->IsShown());
  EXPECT_EQ(List(3).texts(), std::vector<std::string>{"新建喊话列表"});
  EXPECT_EQ(List(4).count(), 0);
  for (int i = 10; i <= 18; ++i) EXPECT_FALSE(Command(i).enabled()) << i;
  EXPECT_FALSE(Box(11).enabled());
  EXPECT_FALSE(Box(12).enabled());
  EXPECT_EQ(Box(12).maxLength(), 40);
  EXPECT_EQ(Box(10).text(), kPlaceholder);
  const std::pair<int, const char*> captions[] = {{10, "新建"}, {11, "修改"}, {12, "↑"},   {13, "↓"},    {14, "清空"},
                                                  {15, "修改"}, {16, "清除"}, {17, "保存"}, {18, "另存为"}};
  for (const auto& [i, caption] : captions) EXPECT_EQ(Command(i).text(), caption) << i;
  EXPECT_EQ(Command(16).tooltip(), "清除选中行");
  EXPECT_EQ(Command(14).tooltip(), "清空该设置列表");
}

TEST_F(ChatPage, CreateLoadEditAndSaveALine) {
  CreateAndLoad("talk");
  EXPECT_TRUE(fs::exists(ChatFile("talk")));
  EXPECT_EQ(Lines(), EmptyLines());
  EXPECT_EQ(Command(10).text(), "重命名");
  // No line selected: the line buttons wait.
  for (int i : {12, 13, 15, 16}) EXPECT_FALSE(Command(i).enabled()) << i;
  for (int i : {14, 17, 18}) EXPECT_TRUE(Command(i).enabled()) << i;

  List(4).UserSelect(0);
  List(4).UserDoubleClickItem(0);
  EXPECT_EQ(Box(11).text(), "Alt＋1");
  EXPECT_FALSE(Box(11).enabled());
  EXPECT_TRUE(Box(12).enabled());
  EXPECT_FALSE(Command(11).enabled()) << "an empty text cannot be applied";
  Box(12).UserFocus();
  EXPECT_TRUE(Command(11).isDefault());
  Box(12).UserType("gg 中文");
  EXPECT_TRUE(Command(11).enabled());
  Click(11);
  EXPECT_EQ(Lines()[0], "Alt＋1=gg 中文");
  EXPECT_EQ(List(4).selected(), 0);
  EXPECT_EQ(Box(11).text(), "");
  EXPECT_FALSE(Box(12).enabled());
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat1"), "") << "applying does not write the file";

  // The tenth row is Alt＋0, opened with the "修改" button; Enter in the text box applies it.
  List(4).UserSelect(9);
  Click(15);
  EXPECT_EQ(Box(11).text(), "Alt＋0");
  Box(12).UserType("last");
  Box(12).UserKeyDown(13);
  EXPECT_EQ(Lines()[9], "Alt＋0=last");

  Click(17);
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat1"), "gg 中文");
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat10"), "last");
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat2"), "");
}

TEST_F(ChatPage, UpAndDownMoveTheTextsToTheNeighbouringKeys) {
  CreateAndLoad("talk");
  SetLine(1, "two");
  SetLine(2, "three");
  List(4).UserSelect(2);
  Click(12);
  EXPECT_EQ(Lines()[1], "Alt＋2=three");
  EXPECT_EQ(Lines()[2], "Alt＋3=two");
  EXPECT_EQ(List(4).selected(), 1);
  Click(13);
  EXPECT_EQ(Lines()[1], "Alt＋2=two");
  EXPECT_EQ(Lines()[2], "Alt＋3=three");
  EXPECT_EQ(List(4).selected(), 2);
  List(4).UserSelect(0);
  EXPECT_FALSE(Command(12).enabled());
  EXPECT_TRUE(Command(13).enabled());
  List(4).UserSelect(9);
  EXPECT_TRUE(Command(12).enabled());
  EXPECT_FALSE(Command(13).enabled());
}

TEST_F(ChatPage, ClearingALineAsksFromButtonKeyAndMenu) {
  CreateAndLoad("talk");
  SetLine(0, "one");
  SetLine(1, "two");
  SetLine(2, "three");
  List(4).UserSelect(0);
  sim.messageAnswers.push_back(MessageAnswer::No);
  Click(16);
  ASSERT_NE(LastMessage(), nullptr);
  EXPECT_EQ(LastMessage()->text, "确认清除？");
  EXPECT_EQ(LastMessage()->title, "清除喊话快捷键");
  EXPECT_EQ(LastMessage()->icon, platform::MessageIcon::Question);
  EXPECT_EQ(Lines()[0], "Alt＋1=one");
  List(4).UserSelect(0);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  Click(16);
  EXPECT_EQ(Lines()[0], "Alt＋1=") << "the Alt＋1 line clears like any other";

  List(4).UserSelect(1);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(4).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(Lines()[1], "Alt＋2=");

  sim.menuChoices.push_back(input::ListMenuRemoveName(4));
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(4).UserRightClickItem(2);
  EXPECT_EQ(sim.poppedMenus.back(), input::ListMenuName(4));
  EXPECT_EQ(Lines()[2], "Alt＋3=");
  EXPECT_EQ(app->form3().FormMenu.Find(input::ListMenuRemoveName(4))->caption, "清除");
}

TEST_F(ChatPage, ClearAllThenSaveWritesTenEmptyValues) {
  CreateAndLoad("talk");
  SetLine(4, "five");
  Click(17);
  ASSERT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat5"), "five");
  const std::size_t asked = sim.messages.size();
  Click(14);
  EXPECT_EQ(sim.messages.size(), asked) << "no question";
  EXPECT_EQ(Lines(), EmptyLines());
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat5"), "five") << "until saved";
  Click(17);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat" + std::to_string(k)), "") << k;
  const std::string bytes = *settings::ReadFileContent(ChatFile("talk"));
  EXPECT_NE(bytes.find("Chat10="), std::string::npos) << "all ten keys are written";
}

TEST_F(ChatPage, SaveAsWritesTheChosenFileWhichSaveThenKeeps) {
  CreateAndLoad("talk");
  SetLine(0, "hello");
  Click(18);  // cancelled
  EXPECT_FALSE(fs::exists(ChatFile("other")));
  sim.fileAnswers.push_back((Prog() / "Chat" / "other.ini").string());
  Click(18);
  EXPECT_EQ(ReadValue(ChatFile("other"), "ChatSet", "Chat1"), "hello");
  SetLine(1, "again");
  Click(17);
  EXPECT_EQ(ReadValue(ChatFile("other"), "ChatSet", "Chat2"), "again");
  EXPECT_EQ(ReadValue(ChatFile("talk"), "ChatSet", "Chat1"), "");
}

TEST_F(ChatPage, RenameDeleteAndRefusedNames) {
  CreateAndLoad("talk");
  SetLine(0, "hello");
  Click(17);
  TypeName(10, "chat2");
  Click(10);
  EXPECT_FALSE(fs::exists(ChatFile("talk")));
  EXPECT_EQ(ReadValue(ChatFile("chat2"), "ChatSet", "Chat1"), "hello");
  EXPECT_EQ(List(4).count(), 0) << "the renamed scheme must be loaded again";
  EXPECT_EQ(Command(10).text(), "新建");

  for (const std::string name : {"chat2", "a\\b", "AUX"}) {
    sim.messages.clear();
    TypeName(10, name);
    Click(10);
    ASSERT_EQ(sim.messages.size(), 1u) << name;
    EXPECT_EQ(sim.messages[0].text, name == "chat2" ? "该配置文件(chat2)已经存在" : "该名称(" + name + ")不能用作文件名");
  }
  EXPECT_EQ(List(3).texts(), (std::vector<std::string>{"新建喊话列表", "chat2"}));

  List(3).UserSelect(1);
  sim.messageAnswers.push_back(MessageAnswer::Yes);
  List(3).UserKeyDown(settings::kDeleteKey);
  EXPECT_EQ(LastMessage()->text, "确认删除？");
  EXPECT_EQ(LastMessage()->title, "删除喊话设置列表");
  EXPECT_FALSE(fs::exists(ChatFile("chat2")));
  EXPECT_EQ(List(3).texts(), std::vector<std::string>{"新建喊话列表"});
}

class ChatFileWithLastLine : public ChatPage {
 protected:
  void Prepare() override { WriteFile(ChatFile("tenth"), "[ChatSet]\r\nChat10=zero line\r\n"); }
};

TEST_F(ChatFileWithLastLine, LoadsAsNineEmptyLinesAndTheAltZeroLine) {
  Tab(3);
  ASSERT_TRUE(DoubleClickRow(3, "tenth"));
  std::vector<std::string> expected = EmptyLines();
  expected[9] = "Alt＋0=zero line";
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(List(4).selected(), -1);
  // Switching tabs keeps it loaded; the hook reads the same rows.
  Tab(1);
  Tab(3);
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(Box(10).text(), "tenth");
  EXPECT_EQ(Command(10).text(), "重命名");
}

TEST_F(ChatFileWithLastLine, TheCommandLineOptionLoadsThroughThePage) {
  Restart({"--chat", "TENTH"});
  EXPECT_TRUE(sim.messages.empty());
  EXPECT_EQ(List(4).count(), 10);
  EXPECT_EQ(f().chatEditor().SettingList3Index, 1);
  Tab(3);
  EXPECT_EQ(List(3).selected(), 1);
  EXPECT_EQ(Command(10).text(), "重命名");
  EXPECT_EQ(Lines()[9], "Alt＋0=zero line");
}

}  // namespace
}  // namespace velkhorn::app::editor_test

#pragma once
// The program's windows. Each owns its controls (named as the program's documentation names them) and
// the handlers that clicks, keys and timers run; the platform gives them native form.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Application;

inline constexpr std::string_view kProgramTitle = "Velkhorn";

// The main window: tab captions on the left, one page area, its own title strip.
class Form2 {
 public:
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 550;
  static constexpr platform::Rect kPageArea{57, 169, 57 + 614, 169 + 343};
  static constexpr int kTabCount = 7;

  explicit Form2(Application& app);
  void Load();
  void Unload();

  // Switches to tab index 1 … 7; 0 does nothing.
  void CheckLabel_Click(int index);
  void ShowNormal();  // shows the window in normal state and records it as shown
  void Minimise();    // to the tray: hidden, reachable from the icon
  // Places the tab captions for the login state: "自定义" only while logged in, "说明" in its place otherwise.
  void PlaceTabs();
  int currentTab() const { return currentTab_; }

  ui::Window window{"Form2"};
  std::array<ui::Label*, kTabCount + 1> CheckLabel{};  // 0: the selection marker
  std::array<ui::Frame*, 5> SetFrame{};
  std::array<ui::Frame*, 3> WebBrowserSetting{};  // 1: help page, 2: online custom page
  ui::Label* TitleLabel = nullptr;
  ui::Picture* Picture5 = nullptr;  // minimise
  ui::Picture* Picture6 = nullptr;  // close
  ui::Label* Label18 = nullptr;     // message strip

  bool Form2Show = false;
  int LoginCheck = 0;
  int UserLogin = 0;
  bool WarcraftIII_RUN = false;
  std::string War3SoftRun;
  std::string TextShowText;
  int TextShowTime = 0;

  // Extension points for the pages that arrive later: the settings load of tab 1, the key and chat
  // pages of tabs 2 and 3, and the replay list of tab 4.
  std::function<void(int mode)> loadSetting;
  std::function<void()> openKeyPage;
  std::function<void()> openChatPage;
  std::function<void()> openReplayPage;
  std::function<std::string()> gameDirectory;  // Setting(1)

 private:
  Application& app_;
  int currentTab_ = 0;
  bool loaded_ = false;
};

// The hidden tray window: the notification-area icon and every pop-up menu.
class Form3 {
 public:
  explicit Form3(Application& app);
  void Load();
  void Unload();
  bool loaded() const { return loaded_; }

  // A notification of the icon, as the mouse message it carries.
  void OnTrayNotify(std::uint32_t mouseMessage);
  // The exit sequence: asks, removes the icon, unloads every window and ends the program.
  void UnloadSoft();
  void ShowMainMenu();

  ui::Window window{"Form3"};
  ui::MenuItem MainMenu;

 private:
  void BuildMenus();
  void ShowMainWindowIfHidden();
  Application& app_;
  bool loaded_ = false;
};

class Application {
 public:
  explicit Application(platform::Platform platform);
  ~Application();

  // Start-up: false when the program must end at once (another copy runs).
  bool Start();
  void Exit();

  platform::Platform& platform() { return platform_; }
  Form2& form2() { return *form2_; }
  Form3& form3() { return *form3_; }
  const std::string& syspath() const { return syspath_; }
  std::filesystem::path ProgramDir();
  bool exited() const { return exited_; }

 private:
  platform::Platform platform_;
  std::unique_ptr<Form2> form2_;
  std::unique_ptr<Form3> form3_;
  std::string syspath_;
  bool exited_ = false;
};

}  // namespace velkhorn::app

// The main window's settings page: its controls, what its buttons and links do, and what the key engine
// tells it of the game.
#include "app/settings_page.h"

#include <filesystem>

#include "app/forms.h"
#include "app/skin.h"
#include "base/text.h"
#include "settings/install_search.h"
#include "shell/startup.h"

namespace velkhorn::app {
namespace {

using platform::Rect;

constexpr ui::Colour kNoteColour = ui::Colour::Rgb(220, 0, 0);

constexpr auto At = &Form2::PageRect;

std::string Name(const char* base, int index) { return std::string(base) + "(" + std::to_string(index) + ")"; }

}  // namespace

SettingsPage::SettingsPage(Application& app, ui::Window& window, const std::array<ui::Frame*, 5>& frames,
                           settings::SettingsStore& store, Chrome& chrome, Links links)
    : app_(app), window_(window), store_(store), chrome_(chrome), links_(std::move(links)) {
  Build(frames);
  switches_ = std::make_unique<settings::FeatureSwitchPanel>(store_, DefaultCheck, *AltG_Text);
}

void SettingsPage::Build(const std::array<ui::Frame*, 5>& frames) {
  ui::Frame* page = frames[0];
  // Every switch box starts ticked; the store sets it when the page loads.
  auto switchBox = [&](int index, ui::Frame* frame) -> ui::CheckBox& {
    auto& box = window_.Add<ui::CheckBox>(Name("DefaultCheck", index), frame);
    box.SetText(std::string(settings::kSwitchCaptions[static_cast<std::size_t>(index)]));
    box.SetChecked(true);
    box.SetColours({}, skin::kPage);
    DefaultCheck[static_cast<std::size_t>(index)] = &box;
    return box;
  };
  struct Box {
    int index, x, y, w;
  };
  // Eight switches in three rows; the long cursor-lock caption takes a wide cell.
  const Box switchBoxes[] = {{1, 6, 4, 150},  {2, 158, 4, 150}, {3, 310, 4, 140}, {4, 452, 4, 150},
                             {5, 6, 26, 150}, {6, 158, 26, 150}, {7, 310, 26, 296}, {8, 6, 48, 150}};
  for (const auto& b : switchBoxes) switchBox(b.index, page).SetBounds(At(b.x, b.y, b.w, 20));
  // The map page's category filter (placed by that page) and the replay page's archive switches share the
  // switch panel.
  for (int i = 9; i <= 13; ++i) switchBox(i, frames[4]);
  for (int i = 14; i <= 15; ++i) switchBox(i, frames[3]).SetBounds(At(6 + (i - 14) * 200, 318, 196, 20));

  // The game-state link and the window-mode link.
  chrome_.MakeLink(0, "当前：未启动→", At(310, 50, 140, 18), page);
  Labels[0] = &window_.Add<ui::Label>("Labels(0)", page);
  Labels[0]->SetText("当前：运行中..");
  Labels[0]->SetBounds(At(310, 50, 140, 18));
  Labels[0]->SetColours(ui::Colour::Rgb(0, 128, 0), skin::kPage);
  Labels[0]->SetVisible(false);
  chrome_.MakeLink(8, "窗口游戏模式设置→", At(452, 50, 150, 18), page);

  auto label = [&](const char* name, const char* text, Rect r) {
    auto& l = window_.Add<ui::Label>(name, page);
    l.SetText(text);
    l.SetBounds(r);
    l.SetColours({}, skin::kPage);
    return &l;
  };
  auto textBox = [&](int index, Rect r, int maxLength) {
    auto& t = window_.Add<ui::TextBox>(Name("Setting", index), page);
    t.SetBounds(r);
    t.SetMaxLength(maxLength);
    t.SetColours({}, skin::kPage);
    t.onFocus = [this, index] { FocusDefaults(index); };
    Setting[static_cast<std::size_t>(index)] = &t;
  };
  auto browse = [&](int index, Rect r) {
    auto& b = window_.Add<ui::Button>(Name("PictureFile", index), page);
    b.SetText("…");
    b.SetTooltip("浏览");
    b.SetBounds(r);
    b.onClick = [this, index] { Browse(index); };
    b.onFocus = [this, index] { FocusDefaults(index == 1 ? 1 : 0); };
    PictureFile[static_cast<std::size_t>(index)] = &b;
  };
  auto save = [&](int index, Rect r) {
    auto& b = window_.Add<ui::Button>(Name("DefaultSet", index), page);
    b.SetText("存");
    b.SetBounds(r);
    b.onClick = [this, index] { SaveButton(index); };
    DefaultSet[static_cast<std::size_t>(index)] = &b;
  };

  label("LabelAltZ", "Alt+Z喊话：", At(6, 76, 78, 18));
  AltG_Text = &window_.Add<ui::TextBox>("AltG_Text", page);
  AltG_Text->SetBounds(At(86, 74, 520, 20));
  AltG_Text->SetMaxLength(settings::kAltZMaxLength);
  AltG_Text->SetText(std::string(settings::kDefaultAltZLine));
  AltG_Text->SetColours({}, skin::kPage);

  label("LabelDir", "魔兽路径：", At(6, 102, 78, 18));
  textBox(1, At(86, 100, 438, 20), 0);
  browse(1, At(528, 100, 36, 20));
  save(1, At(568, 100, 38, 20));

  label("LabelVersions", "魔兽版本切换（名称 / 版本文件夹）", At(6, 128, 290, 18));
  label("LabelPlatforms", "启动游戏平台（名称 / 运行文件）", At(310, 128, 290, 18));
  for (int i = 1; i <= 5; ++i) {
    const int y = 148 + (i - 1) * 24;
    textBox(i + 1, At(6, y, 62, 20), settings::kSlotNameMax);
    textBox(i + 6, At(72, y, 190, 20), 0);
    browse(i + 1, At(266, y, 28, 20));
    textBox(i + 11, At(310, y, 62, 20), settings::kSlotNameMax);
    textBox(i + 16, At(376, y, 190, 20), 0);
    browse(i + 6, At(570, y, 28, 20));
  }
  save(3, At(256, 268, 38, 20));
  save(4, At(560, 268, 38, 20));

  chrome_.MakeLink(7, "设为当前屏幕分辨率：", At(6, 292, 200, 18), page);
  textBox(22, At(210, 290, 48, 20), 4);
  textBox(23, At(262, 290, 48, 20), 4);
  textBox(24, At(314, 290, 36, 20), 3);
  save(2, At(354, 290, 38, 20));
  CheckAuto = &window_.Add<ui::CheckBox>("CheckAuto", page);
  CheckAuto->SetText("开机自动运行");
  CheckAuto->SetBounds(At(420, 290, 150, 20));
  CheckAuto->SetColours({}, skin::kPage);
  CheckAuto->onClick = [this] {
    if (!store_.SetAutostart(CheckAuto->checked())) links_.showMessage(std::string(settings::SaveMessage(false)));
  };

  Labels[2] = &window_.Add<ui::Label>("Labels(2)", page);
  Labels[2]->SetText("说明：游戏平台中进行窗口化游戏\n需要在设置中加入运行参数：-window");
  Labels[2]->SetBounds(At(6, 314, 600, 29));
  Labels[2]->SetColours(kNoteColour, skin::kPage);

  // The design's initial texts, until the store fills them.
  for (int i = 1; i <= 24; ++i) Setting[static_cast<std::size_t>(i)]->SetText(page_.setting[static_cast<std::size_t>(i)]);
}

void SettingsPage::FillScreenMode() {
  Setting[22]->SetText(std::to_string(page_.screen.width));
  Setting[23]->SetText(std::to_string(page_.screen.height));
  Setting[24]->SetText(std::to_string(page_.screen.frequency));
  Setting[22]->Focus();
  FocusDefaults(22);
}

void SettingsPage::FocusDefaults(int settingIndex) {
  // Enter saves the row being edited: the directory, or the resolution.
  DefaultSet[1]->SetDefault(settingIndex == 1);
  DefaultSet[2]->SetDefault(settingIndex >= 22 && settingIndex <= 24);
  DefaultSet[3]->SetDefault(false);
  DefaultSet[4]->SetDefault(false);
}

void SettingsPage::LoadSetting(int mode) {
  page_ = settings::SettingsPageValues();
  store_.LoadSettingsPage(page_, app_.platform().desktop.CurrentDisplayMode());
  for (int i = 1; i <= 24; ++i) Setting[static_cast<std::size_t>(i)]->SetText(page_.setting[static_cast<std::size_t>(i)]);
  CheckAuto->SetChecked(page_.autostart);
  chrome_.Label[7]->SetText(page_.screenLabel);
  app_.form3().Form2Setting0 = page_.setting[1];
  if (mode > 0) app_.form3().UpdateClick(page_);
}

void SettingsPage::SaveButton(int index) {
  if (index == 1 && DefaultSet[1]->text() == settings::kSearchStopCaption) {
    // A click while the installation search walks the disks stops it; nothing is saved.
    DefaultSet[1]->SetText(std::string(settings::kSearchIdleCaption));
    return;
  }
  for (int i = 1; i <= 24; ++i) page_.setting[static_cast<std::size_t>(i)] = Setting[static_cast<std::size_t>(i)]->text();
  bool ok = true;
  switch (index) {
    case 1: {
      // Without the game in the typed directory the user may let the search find it; the search stores
      // what the user accepts itself, and the box then shows the stored directory either way.
      bool searchSaveFailed = false;
      auto runSearch = [this, &searchSaveFailed] {
        settings::InstallSearch::Page searchPage;
        searchPage.button = DefaultSet[1];
        searchPage.directory = Setting[1];
        searchPage.strip = links_.strip();
        searchPage.setGameDirectory = [this](const std::string& dir) { app_.form3().Form2Setting0 = dir; };
        settings::InstallSearch search(app_.platform(), store_, std::move(searchPage), app_.syspath());
        search.abandoned = [this] { return app_.exited(); };
        search.SearchInstallation();
        searchSaveFailed = search.saveFailed();
      };
      auto saved = store_.SaveInstallDir(Setting[1]->text(), app_.platform().dialogs, runSearch);
      if (app_.exited()) return;
      Setting[1]->SetText(saved.dir);
      app_.form3().Form2Setting0 = saved.dir;
      ok = saved.ok && !searchSaveFailed;
      break;
    }
    case 2:
      ok = store_.SaveResolution(page_);
      for (int i = 22; i <= 24; ++i) Setting[static_cast<std::size_t>(i)]->SetText(page_.setting[static_cast<std::size_t>(i)]);
      break;
    case 3:
    case 4:
      ok = index == 3 ? store_.SaveVersionSlots(page_) : store_.SavePlatformSlots(page_);
      for (int i = 2; i <= 21; ++i) Setting[static_cast<std::size_t>(i)]->SetText(page_.setting[static_cast<std::size_t>(i)]);
      app_.form3().UpdateClick(page_);
      break;
    default:
      return;
  }
  links_.showMessage(std::string(settings::SaveMessage(ok)));
}

void SettingsPage::Browse(int index) {
  auto& p = app_.platform();
  if (index == 1 || (index >= 2 && index <= 6)) {
    ui::TextBox* target = index == 1 ? Setting[1] : Setting[static_cast<std::size_t>(index + 5)];
    const char* title = index == 1 ? "选择要魔兽争霸安装路径：" : "选择魔兽版本文件存放路径：";
    auto chosen = p.dialogs.PickFolder(p.ui.NativeId(window_), title);
    std::error_code ec;
    // The answer is UTF-8: a path made from it directly would read it in the system's code page and miss
    // a folder with a Chinese name.
    if (chosen && !chosen->empty() && std::filesystem::is_directory(base::PathFromUtf8(*chosen), ec)) {
      target->SetText(*chosen);
    }
    return;
  }
  if (index >= 7 && index <= 11) {
    ui::TextBox* target = Setting[static_cast<std::size_t>(index + 10)];
    std::string start = target->text();
    std::error_code ec;
    if (start.empty() || !std::filesystem::exists(base::PathFromUtf8(start), ec)) {
      start = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";  // My Computer
    }
    auto chosen = p.dialogs.PickFile("可执行文件(*.exe)|*.exe", "选择游戏平台的运行文件", start, true);
    if (chosen) target->SetText(*chosen);
  }
}

void SettingsPage::ShowGameRunning(bool running) {
  Labels[0]->SetVisible(running);
  chrome_.Label[0]->SetVisible(!running);
}

void SettingsPage::StoreLearnedGameDirectory(const std::string& directory) {
  Setting[1]->SetText(directory);
  app_.form3().Form2Setting0 = directory;
  if (!store_.SaveGameDir(directory)) links_.showMessage(std::string(settings::SaveMessage(false)));
}

}  // namespace velkhorn::app

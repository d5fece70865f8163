#pragma once
// The main window's settings page (SetFrame(0)): the feature switches DefaultCheck(1 … 15) — the map page's
// category filter and the replay page's archive switches among them —, the Alt+Z line, the game directory,
// the version and platform slots, the screen mode and the autostart box, with their "存" and browse buttons.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/chrome.h"
#include "settings/feature_switches.h"
#include "settings/message_strip.h"
#include "settings/profile.h"
#include "settings/settings_store.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Application;

class SettingsPage {
 public:
  struct Links {
    std::function<void(std::string)> showMessage;
    // The strip the installation search reports its progress in (made after the pages).
    std::function<settings::MessageStrip*()> strip;
  };
  // `frames`: the window's pages; the switches of the map (4) and replay (3) pages are made on theirs.
  // `chrome`: the window's link labels; this page has it make 0 (the game's state), 7 (the screen mode) and
  // 8 (the window modes).
  SettingsPage(Application& app, ui::Window& window, const std::array<ui::Frame*, 5>& frames,
               settings::SettingsStore& store, Chrome& chrome, Links links);

  std::array<ui::CheckBox*, 16> DefaultCheck{};  // 1 ... 15
  ui::TextBox* AltG_Text = nullptr;
  std::array<ui::TextBox*, 25> Setting{};       // 1 ... 24
  std::array<ui::Button*, 12> PictureFile{};    // 1 ... 11: browse
  std::array<ui::Button*, 5> DefaultSet{};      // 1 ... 4: "存"
  ui::CheckBox* CheckAuto = nullptr;
  std::array<ui::Label*, 3> Labels{};           // 0 "当前：运行中..", 2 the red note
  // What the switch boxes and the Alt+Z line stand for, kept in the store and read by the hooks.
  settings::FeatureSwitchPanel& switches() { return *switches_; }

  // Fills the page from the store; mode > 0 also rebuilds the tray's version and platform menus.
  void LoadSetting(int mode);
  void SaveButton(int index);
  void Browse(int index);
  // Link label 7: the current screen mode into the resolution boxes, ready to be saved.
  void FillScreenMode();
  // The game-state link: "当前：未启动→" or, while the game runs, "当前：运行中..".
  void ShowGameRunning(bool running);
  // A game directory learned from the running game: shown, kept for the tray and stored.
  void StoreLearnedGameDirectory(const std::string& directory);

 private:
  void Build(const std::array<ui::Frame*, 5>& frames);
  void FocusDefaults(int settingIndex);

  Application& app_;
  ui::Window& window_;
  settings::SettingsStore& store_;
  Chrome& chrome_;
  Links links_;
  settings::SettingsPageValues page_;
  std::unique_ptr<settings::FeatureSwitchPanel> switches_;
};

}  // namespace velkhorn::app

#pragma once
// The main window's two page tabs: "说明", the help page (WebBrowserSetting(1)), and "自定义", the online
// custom page of the logged-in account (WebBrowserSetting(2)), whose commands load an online key scheme.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "app/page_pane.h"
#include "pages/page.h"
#include "platform/platform.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Application;

class HelpCustomPages {
 public:
  static constexpr int kHelpTab = 7, kCustomTab = 6;
  struct Links {
    std::function<void()> openCustomSettings;  // the service's settings page for the account
    std::function<void()> openKeyPage;         // switches to the key tab
    std::function<bool(const std::string&)> loadKeyScheme;
    std::function<void(std::string)> showMessage;
  };
  // `area`: the page area both tabs fill.
  HelpCustomPages(Application& app, ui::Window& window, platform::Rect area, Links links);

  std::array<ui::Frame*, 3> WebBrowserSetting{};  // 1: help page, 2: online custom page
  PagePlace& WebBrowserPage(int i) { return places_.at(static_cast<std::size_t>(i)); }

  // The places' stand-ins, made with the window's other page places; then the engine's panes, where there is
  // an engine.
  void BuildPanes(platform::Processes& processes, const std::filesystem::path& folder, int helpPaneId,
                  int customPaneId, const std::function<void(int)>& onTitle);
  void LoadPanes(platform::WindowId owner, int helpPaneId, int customPaneId, const std::function<void(int)>& onTitle);
  void ReleasePanes();
  // Shows the page of `tab` (6 or 7) and hides the other; any other tab hides both.
  void ShowTab(int tab);

  void WriteHelpPage();
  void ShowCustomPage(const pages::Page& page);
  void ClearCustomPage();
  // A command of the custom page, as its title: the service's settings page, or an online key scheme
  // written to UserTemp and loaded on the key tab.
  void ApplyOnlineScheme(const std::string& title);

 private:
  Application& app_;
  ui::Window& window_;
  platform::Rect area_;
  Links links_;
  std::array<PagePlace, 3> places_;
};

}  // namespace velkhorn::app

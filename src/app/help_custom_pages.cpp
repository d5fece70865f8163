// The help and custom tabs: their frames, their page places, the help page written at the start and the
// custom page's commands.
#include "app/help_custom_pages.h"

#include <algorithm>

#include "app/forms.h"
#include "online/login.h"
#include "online/service.h"
#include "online/web_text.h"
#include "settings/help_page.h"
#include "settings/scheme_files.h"
#include "shell/startup.h"

namespace velkhorn::app {

HelpCustomPages::HelpCustomPages(Application& app, ui::Window& window, platform::Rect area, Links links)
    : app_(app), window_(window), area_(area), links_(std::move(links)) {
  for (int i = 1; i <= 2; ++i) {
    auto& frame = window_.Add<ui::Frame>("WebBrowserSetting(" + std::to_string(i) + ")");
    frame.SetBounds(area_);
    frame.SetVisible(false);
    WebBrowserSetting[static_cast<std::size_t>(i)] = &frame;
  }
}

void HelpCustomPages::BuildPanes(platform::Processes& processes, const std::filesystem::path& folder, int helpPaneId,
                                 int customPaneId, const std::function<void(int)>& onTitle) {
  const int ids[3] = {0, helpPaneId, customPaneId};
  for (int i = 1; i <= 2; ++i) {
    auto standin = std::make_unique<StandinPane>(window_, WebBrowserSetting[static_cast<std::size_t>(i)],
                                                 "WebBrowserSetting(" + std::to_string(i) + ").standin", area_, ids[i],
                                                 processes, folder);
    standin->SetTitleHandler(onTitle);
    places_[static_cast<std::size_t>(i)].UseStandin(std::move(standin));
  }
}

void HelpCustomPages::LoadPanes(platform::WindowId owner, int helpPaneId, int customPaneId,
                                const std::function<void(int)>& onTitle) {
  auto& browsers = app_.platform().browsers;
  places_[1].Use(browsers.CreatePane(owner, area_, helpPaneId, onTitle));
  places_[2].Use(browsers.CreatePane(owner, area_, customPaneId, onTitle));
}

void HelpCustomPages::ReleasePanes() {
  for (int i = 1; i <= 2; ++i) places_[static_cast<std::size_t>(i)].Use(nullptr);
}

void HelpCustomPages::ShowTab(int tab) {
  WebBrowserSetting[1]->SetVisible(tab == kHelpTab);
  WebBrowserSetting[2]->SetVisible(tab == kCustomTab);
  places_[1].SetContainerShown(tab == kHelpTab);
  places_[2].SetContainerShown(tab == kCustomTab);
}

void HelpCustomPages::WriteHelpPage() { places_[1].ShowPage(settings::BuildHelpPage(app_.WebBase())); }

void HelpCustomPages::ShowCustomPage(const pages::Page& page) { places_[2].ShowPage(page); }

void HelpCustomPages::ClearCustomPage() {
  places_[2].SetVisible(false);
  places_[2].Navigate("about:blank");
}

void HelpCustomPages::ApplyOnlineScheme(const std::string& title) {
  using platform::MessageButtons;
  using platform::MessageIcon;
  if (title == online::kCustomSettingCommand) {
    links_.openCustomSettings();
    return;
  }
  std::vector<online::OnlinePair> pairs;
  if (title.find('|') != std::string::npos) pairs = online::ListedPairs(title);
  auto& dialogs = app_.platform().dialogs;
  if (pairs.empty()) {
    dialogs.ShowMessage(std::string(online::kNoPairsMessage), shell::kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
    return;
  }
  // The key list holds twenty entries: only as many are written, and the user is told what was left out.
  const std::size_t kept = std::min(pairs.size(), static_cast<std::size_t>(settings::kKeySlots));
  std::vector<std::pair<int, int>> codes;
  for (std::size_t i = 0; i < kept; ++i) codes.emplace_back(pairs[i].first, pairs[i].second);
  if (!settings::WriteUserTempScheme(app_.ProgramDir(), codes)) {
    dialogs.ShowMessage("无法写入快捷键方案 UserTemp", shell::kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
    return;
  }
  // The key tab shows the scheme just written, found by its name in the list the tab shows.
  links_.openKeyPage();
  links_.loadKeyScheme(std::string(settings::kUserTempName));
  if (kept < pairs.size()) {
    links_.showMessage("该方案有" + std::to_string(pairs.size()) + "组快捷键，只载入前" + std::to_string(kept) + "组，" +
                       std::to_string(pairs.size() - kept) + "组未载入");
  }
}

}  // namespace velkhorn::app

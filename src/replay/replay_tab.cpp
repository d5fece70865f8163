#include "replay/replay_tab.h"

#include <algorithm>

#include "input/game_directory.h"
#include "replay/replay_reader.h"
#include "shell/game_interface.h"
#include "shell/launcher.h"
#include "shell/startup.h"
#include "base/text.h"

namespace velkhorn::replay {
namespace {

namespace fs = std::filesystem;
using platform::MessageButtons;
using platform::MessageIcon;

// A blank or a tab would split the path into arguments of the game's command line.
std::string QuotedIfBlank(std::string_view text) {
  if (text.find_first_of(" \t") == std::string_view::npos) return std::string(text);
  return "\"" + std::string(text) + "\"";
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::vector<pages::PageCommand> ReportPageCommands() {
  return {{"打开War3.exe观看", "-loadfile"}, {"窗口模式观看", "-window -loadfile"}};
}

std::string ReplayLaunchCommand(std::string_view gameDirectory, std::string_view options, std::string_view replayPath,
                                shell::GameClient client) {
  std::string command = "\"" + shell::GameProgramPath(gameDirectory, client) + "\" ";
  if (client == shell::GameClient::Current) {
    // The classic client's "-window" is "-windowmode windowed" to the current one.
    const bool windowed = options.find("-window") != std::string_view::npos;
    command += shell::LaunchOptions(client, windowed, false) + " " + std::string(shell::kOptionLoadFile);
  } else {
    command.append(options);
  }
  command += ' ';
  command += QuotedIfBlank(replayPath);
  return command;
}

ReplayTab::ReplayTab(ui::ListBox& dirReplay, ui::ListBox& replayList, platform::Dialogs& dialogs,
                     platform::EventLoop& loop, platform::Processes& processes, Links links)
    : dir_(dirReplay), list_(replayList), dialogs_(dialogs), loop_(loop), processes_(processes), links_(std::move(links)) {
  dir_.onDoubleClick = [this] { FolderDoubleClick(dir_.selected()); };
  list_.onDoubleClick = [this] { ShowReplay(); };
}

std::string ReplayTab::FolderText() const { return base::Utf8FromPath(folder_); }

void ReplayTab::SetFolder(const fs::path& folder) {
  folder_ = folder;
  dir_.Clear();
  rows_.clear();
  dir_.AddItem(base::Utf8FromPath(folder_));
  rows_.push_back(folder_);
  // The installed client's other replay folders, each a row of its own: the current client keeps one per
  // account, away from the game directory.
  for (const fs::path& other : ClientFolders()) {
    if (other == folder_) continue;
    dir_.AddItem(base::Utf8FromPath(other));
    rows_.push_back(other);
  }
  if (folder_.has_relative_path() && folder_.parent_path() != folder_) {
    dir_.AddItem(std::string(kFolderUpText));
    rows_.push_back(folder_.parent_path());
  }
  std::vector<fs::path> subfolders;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) subfolders.push_back(it->path());
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const fs::path& sub : subfolders) {
    dir_.AddItem("　" + base::Utf8FromPath(sub.filename()) + "\\");
    rows_.push_back(sub);
  }
  dir_.Select(0);
  ListReplayFiles(true);
}

void ReplayTab::FolderDoubleClick(int row) {
  if (row <= 0 || row >= static_cast<int>(rows_.size())) return;
  SetFolder(rows_[static_cast<std::size_t>(row)]);
}

void ReplayTab::ListReplayFiles(bool handleEvents) {
  const std::uint64_t run = ++listing_;
  ++listingDepth_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{listingDepth_};
  std::vector<std::string> names;
  std::error_code ec;
  // In the order the file system gives them; only the exact lower-case extension counts.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (EndsWith(base::Utf8FromPath(it->path()), shell::kReplayExtension)) names.push_back(base::Utf8FromPath(it->path().filename()));
    if (handleEvents) {
      loop_.PumpPending();
      if (run != listing_) return;
    }
  }
  list_.SetItems(std::move(names));
}

std::vector<fs::path> ReplayTab::ClientFolders() {
  const std::string directory = links_.settingDirectory ? links_.settingDirectory() : std::string();
  if (links_.clientFolders) return links_.clientFolders(directory);
  return {base::PathFromUtf8(directory) / std::string(shell::kReplayFolder)};
}

void ReplayTab::RefreshReplayFolder() {
  const fs::path classicFolder = base::PathFromUtf8(links_.settingDirectory()) / std::string(shell::kReplayFolder);
  std::vector<fs::path> folders = ClientFolders();
  if (folders.empty()) folders.push_back(classicFolder);
  std::error_code ec;
  // The game's own replay folder is made when missing; the documents folders are the game's to make.
  if (folders.front() == classicFolder && !fs::is_directory(classicFolder, ec)) fs::create_directories(classicFolder, ec);
  // A folder below one of the client's replay folders (an archive month) stays selected.
  const std::string shown = FolderText();
  const bool below = std::any_of(folders.begin(), folders.end(),
                                 [&](const fs::path& folder) { return shown.rfind(base::Utf8FromPath(folder), 0) == 0; });
  if (!below) SetFolder(folders.front());
  ListReplayFiles();
}

void ReplayTab::Opened() {
  if (list_.count() == 0) RefreshReplayFolder();
}

void ReplayTab::ShowReplay() {
  const int selected = list_.selected();
  if (selected < 0 || reading_ || listingDepth_ > 0) return;
  reading_ = true;
  struct Done {
    bool& reading;
    ~Done() { reading = false; }
  } done{reading_};
  const fs::path path = folder_ / base::PathFromUtf8(list_.item(selected));
  const std::string pathText = base::Utf8FromPath(path);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    dialogs_.ShowMessage(std::string(kReplayGoneText), shell::kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
    return;
  }
  pages::Page page = AnalyseReplayReport(pathText, FolderText(), dialogs_, loop_);
  if (page.html.empty()) {
    dialogs_.ShowMessage(std::string(kNotAReplayText) + pathText, shell::kNoticeTitle, MessageButtons::Ok,
                         MessageIcon::Information);
    return;
  }
  page.commands = ReportPageCommands();
  const int newPane = links_.pane(0).Visible() ? 1 : 0;
  platform::BrowserPane& old = links_.pane(1 - newPane);
  old.Navigate("about:blank");
  old.SetVisible(false);
  links_.pane(newPane).SetTooltip(pathText);
  links_.showPage(newPane, page);
}

void ReplayTab::LaunchReplay(int pane) {
  if (pane != 0 && pane != 1) return;
  const std::string title = links_.pane(pane).Title();
  if (links_.titles->Ignores(title)) return;
  const std::string gameDirectory = links_.gameDirectory();
  const shell::GameClient client = shell::InstalledClient(
      gameDirectory, [](std::string_view dir, std::string_view file) { return input::FileExistsNoCase(dir, file); });
  if (client == shell::GameClient::None) {
    dialogs_.ShowMessage(std::string(shell::kBadGamePathText), shell::kNoticeTitle, MessageButtons::Ok,
                         MessageIcon::Information);
    return;
  }
  // Only the page's own commands start the game: a title is text that a page can set to anything.
  const auto commands = ReportPageCommands();
  const bool known = std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.title == title; });
  if (!known) return;
  links_.titles->Run(title, [&] {
    processes_.Start(ReplayLaunchCommand(gameDirectory, title, links_.pane(pane).Tooltip(), client),
                     platform::ShowState::Normal);
  });
}

}  // namespace velkhorn::replay

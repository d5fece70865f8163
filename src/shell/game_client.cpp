#include "shell/game_client.h"

#include <algorithm>
#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace velkhorn::shell {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

GameClient InstalledClient(std::string_view directory, const FileProbe& fileExists) {
  if (directory.empty() || !fileExists) return GameClient::None;
  if (fileExists(directory, kClassicGameProgram)) return GameClient::Classic;
  if (fileExists(directory, kCurrentGameProgram)) return GameClient::Current;
  return GameClient::None;
}

std::string GameProgramPath(std::string_view directory, GameClient client) {
  std::string path(directory);
  path += '\\';
  path += client == GameClient::Current ? kCurrentGameProgram : std::string_view("war3.exe");
  return path;
}

std::string LaunchOptions(GameClient client, bool windowed, bool openGl) {
  if (client == GameClient::Current) return windowed ? "-launch -windowmode windowed" : "-launch";
  std::string options;
  if (openGl) options = "-opengl";
  if (windowed) options += options.empty() ? "-window" : " -window";
  return options;
}

std::vector<ReplayFolder> DocumentsReplayFolders(std::string_view documentsDirectory) {
  std::vector<ReplayFolder> folders;
  if (documentsDirectory.empty()) return folders;
  const fs::path game = base::FindInFolder(base::PathFromUtf8(documentsDirectory), kDocumentsGameFolder);
  if (!IsFolder(game)) return folders;
  if (const fs::path replays = base::FindInFolder(game, kDocumentsReplayFolder); IsFolder(replays)) {
    folders.push_back({ReplayFolderKind::Documents, replays});
  }
  const fs::path accounts = base::FindInFolder(game, kDocumentsAccountsFolder);
  std::vector<fs::path> accountReplays;
  std::error_code ec;
  for (fs::directory_iterator it(accounts, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;
    if (const fs::path replays = base::FindInFolder(it->path(), kDocumentsReplayFolder); IsFolder(replays)) {
      accountReplays.push_back(replays);
    }
  }
  std::sort(accountReplays.begin(), accountReplays.end());
  for (fs::path& path : accountReplays) folders.push_back({ReplayFolderKind::Account, std::move(path)});
  return folders;
}

std::vector<ReplayFolder> ClientReplayFolders(std::string_view gameDirectory, std::string_view documentsDirectory,
                                              const FileProbe& fileExists) {
  std::vector<ReplayFolder> folders;
  const GameClient client = InstalledClient(gameDirectory, fileExists);
  if (client != GameClient::Current && !gameDirectory.empty()) {
    folders.push_back({ReplayFolderKind::Classic, base::PathFromUtf8(gameDirectory) / "replay"});
  }
  std::vector<ReplayFolder> documents = DocumentsReplayFolders(documentsDirectory);
  if (client == GameClient::Current && documents.empty() && !documentsDirectory.empty()) {
    // The game makes the folder with its first replay; until then the page opens where it will be.
    documents.push_back({ReplayFolderKind::Account, base::PathFromUtf8(documentsDirectory) / std::string(kDocumentsGameFolder) /
                                                        std::string(kDocumentsAccountsFolder) / "0" /
                                                        std::string(kDocumentsReplayFolder)});
  }
  for (ReplayFolder& folder : documents) folders.push_back(std::move(folder));
  return folders;
}

}  // namespace velkhorn::shell

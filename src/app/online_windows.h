#pragma once
// The hidden request windows of the online side. Each holds one transfer and is "loaded" only while its
// request is under way: Form4 the login, Form5 the start sequence links → catalogue → news, Form7 a run of
// map downloads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "online/news.h"
#include "online/service_request.h"
#include "platform/http.h"

namespace velkhorn::app {

class Application;

// The login request. Loading sends it; the answer comes back once, after which the window is unloaded.
class Form4 {
 public:
  explicit Form4(platform::HttpTransfers& http) : request_(http) {}
  // body holds the password: it goes to the transfer and nowhere else.
  void Load(const std::string& url, std::string body, online::ServiceRequest::Done done);
  void Unload() { request_.Cancel(); }
  bool loaded() const { return request_.underWay(); }

 private:
  online::ServiceRequest request_;
};

// The start sequence's requests. Each load asks for the first piece still missing; a reply is taken,
// the next piece asked for, until the news page is shown. An error or a refused reply unloads it, and
// the tray timer loads it again.
class Form5 {
 public:
  explicit Form5(Application& app);
  void Load();
  void Unload();
  bool loaded() const { return loaded_; }
  // Where ProgramDir\link.tmp is; replies pass through it.
  static constexpr std::string_view kReplyFile = "link.tmp";

 private:
  void Request(online::OnlineStep step);
  void OnReply(bool ok, std::string reply);
  void TakeReply(const std::string& reply);
  std::string ReadBack(const std::string& reply, bool catalogue);

  Application& app_;
  online::ServiceRequest request_;
  online::OnlineStep step_ = online::OnlineStep::Links;
  bool loaded_ = false;
};

// A run of map downloads over the main window's download request, one map at a time: each is read into
// ProgramDir\map.tmp and copied to <game>\Maps\Velkhorn\<category folder>\<stem>.w3m. The transfer runs
// beside the window; only reading the finished reply lets the window handle its events between pieces.
class Form7 {
 public:
  explicit Form7(Application& app);
  ~Form7();
  // Starts a run over MapsDownList and the download list of the main window.
  void Load();
  // Ends the run: the transfer is cancelled and nothing more happens.
  void Unload();
  bool loaded() const { return loaded_; }

  int DownCount = 0;  // maps in the run
  int DownOK = 0;     // maps stored
  int DownTemp = 0;   // DownOK when the last map ended
  // The retry record: the queue entry of the map last started (followed by "$"), set back to the one
  // before when that map did not arrive.
  std::string MapsDownListTemp1;

  // The entry of a folder named `name` in any letter case, or folder / name when there is none.
  static std::filesystem::path ChildNoCase(const std::filesystem::path& folder, std::string_view name);

 private:
  void Advance();
  void OnState(platform::HttpState state);
  void ReadMap(platform::HttpTransfer& transfer);
  bool StoreMap(const std::string& stem, std::string_view category);
  // Shows the progress of the map being read; false when nothing shown changed.
  bool ShowProgress();
  static constexpr int kPiecesBetweenEvents = 64;
  std::filesystem::path TempFile();

  Application& app_;
  std::unique_ptr<platform::HttpTransfer> LoadMap;
  std::vector<std::string> queue_;
  std::string current_;
  std::string savedRetry_;
  int lastStarted_ = -1;
  std::int64_t total_ = 0;
  std::int64_t received_ = 0;
  int status_ = 0;
  int shownPerMille_ = -1;
  bool loaded_ = false;
  // Counts runs: a piece loop that let the window work sees from it that its run ended meanwhile.
  std::uint64_t run_ = 0;
};

}  // namespace velkhorn::app

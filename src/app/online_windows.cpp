#include "app/online_windows.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "app/forms.h"
#include "online/maps.h"
#include "online/service.h"
#include "online/web_text.h"
#include "platform/debug_log.h"
#include "shell/game_interface.h"
#include "ui/text.h"

namespace velkhorn::app {

void Form4::Load(const std::string& url, std::string body, online::ServiceRequest::Done done) {
  request_.Start(url, online::kMethodPost, std::move(body), std::move(done));
}

Form5::Form5(Application& app) : app_(app), request_(app.platform().http) {}

void Form5::Load() {
  if (loaded_) return;
  loaded_ = true;
  online::OnlineStep step = online::NextStep(app_.form3().LinkSplit, app_.form2().MapsSplit);
  // A catalogue address that is not a web address is never asked for: the news come next.
  if (step == online::OnlineStep::Catalogue && online::CatalogueAddress(app_.form3().LinkSplit).empty()) {
    step = online::OnlineStep::News;
    app_.form2().ShowCatalogueTrouble(online::CatalogueTrouble::NotOffered);
  }
  Request(step);
}

void Form5::Unload() {
  request_.Cancel();
  loaded_ = false;
}

void Form5::Request(online::OnlineStep step) {
  step_ = step;
  std::string url;
  switch (step) {
    case online::OnlineStep::Links:
      url = app_.WebBase() + std::string(online::kLinksPath);
      break;
    case online::OnlineStep::Catalogue:
      url = online::CatalogueAddress(app_.form3().LinkSplit);
      break;
    case online::OnlineStep::News:
      url = app_.WebBase() + std::string(online::kNewsPath);
      break;
  }
  request_.Start(url, online::kMethodGet, {}, [this](bool ok, std::string reply) { OnReply(ok, std::move(reply)); });
}

void Form5::OnReply(bool ok, std::string reply) {
  if (!ok) {
    // The catalogue is not there while the links or the catalogue fail: the map page says why.
    if (step_ != online::OnlineStep::News) {
      const bool refused = request_.outcome() == online::ServiceRequest::Outcome::Refused;
      app_.form2().ShowCatalogueTrouble(refused ? online::CatalogueTrouble::Refused : online::CatalogueTrouble::NoAnswer,
                                        request_.status());
    }
    Unload();
    return;
  }
  try {
    TakeReply(reply);
  } catch (...) {
    platform::ReportCurrentException("Form5 reply");
    if (step_ != online::OnlineStep::News) app_.form2().ShowCatalogueTrouble(online::CatalogueTrouble::Unreadable);
    Unload();
  }
}

std::string Form5::ReadBack(const std::string& reply, bool catalogue) {
  // The reply goes over a file that held the line "m", is read back line by line and the file deleted.
  // Where the program's folder cannot be written, the same reading is made from memory.
  const std::string content = online::ReplyFileContent(reply);
  const std::filesystem::path file = app_.ProgramDir() / std::string(kReplyFile);
  std::string readBack;
  bool viaFile = false;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "m\r\n";
    out.seekp(0);
    out.write(reply.data(), static_cast<std::streamsize>(reply.size()));
    viaFile = static_cast<bool>(out);
  }
  if (viaFile) {
    std::ifstream in(file, std::ios::binary);
    viaFile = in.is_open();
    std::ostringstream text;
    if (viaFile) text << in.rdbuf();
    readBack = text.str();
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return online::JoinReplyLines(viaFile ? readBack : content, catalogue);
}

void Form5::TakeReply(const std::string& reply) {
  Form2& main = app_.form2();
  Form3& tray = app_.form3();
  const std::string text = ReadBack(reply, step_ == online::OnlineStep::Catalogue);
  if (!online::IsAcceptedReply(text)) {
    if (step_ != online::OnlineStep::News) main.ShowCatalogueTrouble(online::CatalogueTrouble::Unreadable);
    Unload();
    return;
  }
  switch (step_) {
    case online::OnlineStep::Links:
      tray.LinkSplit = online::SplitText(online::FramedBody(text), "|");
      if (online::CatalogueAddress(tray.LinkSplit).empty()) main.ShowCatalogueTrouble(online::CatalogueTrouble::NotOffered);
      Request(main.MapsSplit.size() > 1 || online::CatalogueAddress(tray.LinkSplit).empty() ? online::OnlineStep::News
                                                                                           : online::OnlineStep::Catalogue);
      return;
    case online::OnlineStep::Catalogue:
      main.MapsSplit = online::SplitText(text, "$");
      main.CatalogueArrived();
      Request(online::OnlineStep::News);
      return;
    case online::OnlineStep::News: {
      if (main.Command3->visible()) return;
      const std::vector<std::string> elements = online::SplitText(online::FramedBody(text), "|");
      if (!online::HasNewsItems(elements)) return;
      main.ShowNews(online::BuildNewsPage(elements));
      Unload();
      return;
    }
  }
}

}  // namespace velkhorn::app

// ---------------------------------------------------------------- Form7

namespace velkhorn::app {

namespace fs = std::filesystem;

Form7::Form7(Application& app) : app_(app) {}

Form7::~Form7() = default;

fs::path Form7::ChildNoCase(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (ui::EqualNoCase(ui::Utf8FromPath(it->path().filename()), name)) return it->path();
  }
  return folder / ui::PathFromUtf8(name);
}

fs::path Form7::TempFile() { return app_.ProgramDir() / std::string(online::kMapTempFile); }

void Form7::Load() {
  if (loaded_) return;
  loaded_ = true;
  ++run_;
  Form2& main = app_.form2();
  DownCount = main.SettingList[7]->count();
  queue_ = online::SplitText(main.MapsDownList, "$");
  current_.clear();
  MapsDownListTemp1.clear();
  savedRetry_.clear();
  lastStarted_ = -1;
  DownOK = 0;
  DownTemp = 0;
  Advance();
}

void Form7::Unload() {
  if (!loaded_) return;
  loaded_ = false;
  ++run_;
  if (LoadMap) LoadMap->Cancel();
  LoadMap.reset();
  std::error_code ec;
  fs::remove(TempFile(), ec);
}

void Form7::Advance() {
  Form2& main = app_.form2();
  for (int i = 1; i <= 5; ++i) main.DownInfo[static_cast<std::size_t>(i)]->SetText("");
  std::error_code ec;
  if (!current_.empty()) {
    if (DownTemp < DownOK) {
      DownTemp = DownOK;
      const online::DownloadRecord done = online::ParseDownloadRecord(current_);
      if (done.position < main.SettingList[6]->count()) main.SettingList[6]->SetItemChecked(done.position, false);
    } else {
      MapsDownListTemp1 = savedRetry_;
    }
    // Nothing of a map stays behind in the program's folder, whether it arrived or not.
    fs::remove(TempFile(), ec);
  }
  for (int i = lastStarted_ + 1; i < DownCount; ++i) {
    lastStarted_ = i;
    if (main.SettingList[7]->count() > 0) main.SettingList[7]->RemoveItem(0);
    if (static_cast<std::size_t>(i) >= queue_.size()) continue;
    const online::DownloadRecord next = online::ParseDownloadRecord(queue_[static_cast<std::size_t>(i)]);
    if (!next.complete) continue;
    savedRetry_ = MapsDownListTemp1;
    MapsDownListTemp1 = queue_[static_cast<std::size_t>(i)] + "$";
    current_ = queue_[static_cast<std::size_t>(i)];
    main.DownInfo[1]->SetText(next.name + "下载中");
    main.DownInfo[3]->SetText("等待");
    total_ = 1;
    received_ = 1;
    status_ = 0;
    platform::HttpRequest request;
    request.url = next.address;
    request.method = std::string(online::kMethodGet);
    request.headers = std::string(online::kFormHeader);
    // Held whole until it streams to its file: no bound of its own yet, as before.
    request.maxBodyBytes = std::numeric_limits<std::uint64_t>::max();
    LoadMap = app_.platform().http.Start(request, [this](platform::HttpState state) { OnState(state); });
    return;
  }
  fs::remove(TempFile(), ec);
  main.DownMap_Click(2);
}

void Form7::OnState(platform::HttpState state) {
  try {
    switch (state) {
      case platform::HttpState::ResponseReceived:
        status_ = LoadMap->Status();
        total_ = online::ParseMapSize(LoadMap->Header("Content-Length"));
        app_.form2().DownInfo[4]->SetText("总大小：" + std::to_string(total_));
        return;
      case platform::HttpState::Error: {
        // The transfer is over; it goes with this handler, after the next map has started.
        std::unique_ptr<platform::HttpTransfer> ended = std::move(LoadMap);
        Advance();
        return;
      }
      case platform::HttpState::ResponseCompleted: {
        std::unique_ptr<platform::HttpTransfer> completed = std::move(LoadMap);
        const std::uint64_t run = run_;
        ReadMap(*completed);
        if (run == run_) Advance();
        return;
      }
    }
  } catch (...) {
    platform::ReportCurrentException("map download");
  }
}

bool Form7::ShowProgress() {
  Form2& main = app_.form2();
  // Without an announced size there is nothing to measure the progress against.
  if (total_ > 0) {
    // The labels are redrawn only when the shown share moves: a large map has fifty thousand pieces, and
    // each redraw costs the window far more than reading a piece.
    const int perMille = online::PerMille(received_, total_);
    if (perMille == shownPerMille_) return false;
    shownPerMille_ = perMille;
    main.DownInfo[2]->SetText(online::ProgressBar(received_, total_));
    main.DownInfo[3]->SetText(online::PerMilleText(perMille));
  }
  main.DownInfo[5]->SetText("已下载：" + std::to_string(received_));
  return true;
}

void Form7::ReadMap(platform::HttpTransfer& transfer) {
  const std::uint64_t run = run_;
  shownPerMille_ = -1;
  const fs::path temp = TempFile();
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  std::int64_t bytes = 0;
  std::string piece = transfer.GetChunk(static_cast<std::size_t>(online::kChunkBytes));
  int piecesSinceEvents = 0;
  while (piece.size() >= 2) {
    received_ += static_cast<std::int64_t>(piece.size());
    const bool shown = ShowProgress();
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    bytes += static_cast<std::int64_t>(piece.size());
    piece = transfer.GetChunk(static_cast<std::size_t>(online::kChunkBytes));
    // The window handles its events with every step of the display, and at least every 64 pieces (64 KiB
    // read from memory): often enough to answer at once, and not so often that asking the system for
    // events fifty thousand times holds a large map up for most of a minute.
    if (!shown && ++piecesSinceEvents < kPiecesBetweenEvents) continue;
    piecesSinceEvents = 0;
    app_.platform().loop.PumpPending();
    if (run != run_) {
      // Stopped while the window worked: the piece loop of an ended run leaves nothing behind.
      out.close();
      std::error_code ec;
      fs::remove(temp, ec);
      return;
    }
  }
  out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  bytes += static_cast<std::int64_t>(piece.size());
  out.close();
  // Only a whole map counts: an answer other than 200 (a missing map's page) or fewer or more bytes than
  // announced is a failed map, and so is one that could not be stored.
  const bool whole = out.good() && status_ == 200 && total_ > 0 && bytes == total_;
  if (!whole) return;
  const online::DownloadRecord record = online::ParseDownloadRecord(current_);
  const std::string stem = online::SafeFileStem(record.stem);
  if (!stem.empty() && StoreMap(stem, record.category)) ++DownOK;
}

bool Form7::StoreMap(const std::string& stem, std::string_view category) {
  const std::string& game = app_.form3().Form2Setting0;
  if (game.empty()) return false;
  std::error_code ec;
  fs::path folder = ui::PathFromUtf8(game);
  for (std::string_view name : {shell::kMapsFolder, online::kVelkhornMapFolder, online::CategoryFolder(category)}) {
    folder = ChildNoCase(folder, name);
    if (!fs::is_directory(folder, ec)) fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
  }
  const fs::path target = folder / ui::PathFromUtf8(stem + std::string(online::kMapExtension));
  // The stem is one plain name: the map lands in its category's folder and nowhere else.
  if (target.parent_path() != folder) return false;
  fs::copy_file(TempFile(), target, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace velkhorn::app

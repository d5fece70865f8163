#include "app/online_windows.h"

#include <fstream>
#include <sstream>

#include "app/forms.h"
#include "online/service.h"
#include "online/web_text.h"
#include "platform/debug_log.h"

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
    Unload();
    return;
  }
  try {
    TakeReply(reply);
  } catch (...) {
    platform::ReportCurrentException("Form5 reply");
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
    Unload();
    return;
  }
  switch (step_) {
    case online::OnlineStep::Links:
      tray.LinkSplit = online::SplitText(online::FramedBody(text), "|");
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

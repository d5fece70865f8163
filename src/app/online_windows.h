#pragma once
// The hidden request windows of the online side. Each holds one transfer and is "loaded" only while its
// request is under way: Form4 the login, Form5 the start sequence links → catalogue → news.
#include <functional>
#include <string>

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

}  // namespace velkhorn::app

#pragma once
// HTTP transfers to the web service, shaped the way the program uses them: start a request, hear of it
// through three states on the user-interface thread, then read the whole reply in pieces. The window
// never waits on the network: the system's client runs beside it and only its results come to the loop.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velkhorn::platform {

// The states a transfer reports, numbered as the program's handlers know them.
enum class HttpState : int {
  ResponseReceived = 8,    // the status line and the headers are in: Status() and Header() answer
  Error = 11,              // no connection, a time-out, or a reply cut short; the transfer is over
  ResponseCompleted = 12,  // the whole reply is in: GetChunk reads it
};

// Time-outs of a request. Connecting covers the name lookup and the connection; stalling is the longest
// wait for the next byte while sending the request or reading the reply (a slow reply that keeps
// moving is never cut). Either one ends the transfer with HttpState::Error.
inline constexpr int kHttpConnectTimeoutMs = 15'000;
inline constexpr int kHttpStallTimeoutMs = 30'000;

struct HttpRequest {
  std::string url;             // "http://host[:port]/path?query" or "https://..."
  std::string method = "GET";  // any letter case: it goes out in capitals
  std::string body;
  std::string headers;         // extra request header lines, "Name: value", separated by "\r\n"
  int connectTimeoutMs = kHttpConnectTimeoutMs;
  int stallTimeoutMs = kHttpStallTimeoutMs;
};

class HttpTransfer {
 public:
  // Destroying a transfer cancels it.
  virtual ~HttpTransfer() = default;
  // The reply's status code (200, 404 ...) from ResponseReceived on; 0 before. A reply with an error
  // status is still a completed transfer: the caller decides what a 404 means to it.
  virtual int Status() const = 0;
  // A reply header by name, in any letter case; empty when absent or before ResponseReceived.
  virtual std::string Header(std::string_view name) const = 0;
  // The next piece of the reply body after ResponseCompleted: min(maxBytes, what is left) bytes, so
  // every piece but the last is full; empty once everything has been read, and before completion.
  virtual std::string GetChunk(std::size_t maxBytes) = 0;
  // Stops the transfer; no state is reported after this. Reading what was already complete still works.
  virtual void Cancel() = 0;
};

class HttpTransfers {
 public:
  virtual ~HttpTransfers() = default;
  // Starts a request. onState runs on the user-interface thread from the message loop, never inside
  // Start: ResponseReceived once the headers are in, then ResponseCompleted or Error; or Error alone
  // when no reply came. Nothing is reported after Cancel or after the transfer is destroyed; onState may
  // itself destroy the transfer. An address that is not http or https fails with Error the same way.
  virtual std::unique_ptr<HttpTransfer> Start(const HttpRequest& request,
                                              std::function<void(HttpState)> onState) = 0;
};

// ---- shared by the platforms' transfers ----

// The method as it goes out: capitals ("post" -> "POST").
std::string HttpMethod(std::string_view method);

// A reply as both platforms hold it: status, raw header block ("Name: value" lines) and body, with the
// body handed out in pieces.
class HttpReplyBuffer {
 public:
  void SetHead(int status, std::string rawHeaders);
  void Append(std::string_view bytes) { body_.append(bytes); }
  int Status() const { return status_; }
  std::string Header(std::string_view name) const;
  std::size_t BodySize() const { return body_.size(); }
  std::string TakeChunk(std::size_t maxBytes);

 private:
  int status_ = 0;
  std::string headers_;
  std::string body_;
  std::size_t read_ = 0;
};

// Percent-encodes UTF-8 text for a form body or a query: everything but A-Z a-z 0-9 - . _ ~ becomes %XX,
// so that "&", "=", "+" and non-ASCII characters in a value arrive as typed.
std::string PercentEncode(std::string_view text);

}  // namespace velkhorn::platform

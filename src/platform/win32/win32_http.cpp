#include "platform/win32/win32_http.h"

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {

namespace {

constexpr DWORD kReadBytes = 64 * 1024;

// Closes a WinHTTP handle when it goes out of scope.
struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
  explicit operator bool() const { return h != nullptr; }
};

std::string RawHeaders(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                      &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return Narrow(text);
}

// The announced body size, or -1 when the reply gives none (or none that reads as a number).
long long AnnouncedLength(const HttpReplyBuffer& reply) {
  std::string text = reply.Header("Content-Length");
  long long value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty() ? value : -1;
}

}  // namespace

struct Win32Http::Session {
  HINTERNET handle = nullptr;
  Session() {
    handle = WinHttpOpen(L"Velkhorn/2.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                         WINHTTP_NO_PROXY_BYPASS, 0);
  }
  ~Session() {
    if (handle) WinHttpCloseHandle(handle);
  }
};

struct Win32Http::Job {
  HttpRequest request;
  HWND window = nullptr;
  std::shared_ptr<Session> session;
  std::atomic<bool> abandoned{false};  // set by the interface thread; the worker stops at its next step

  // Interface thread only.
  std::function<void(HttpState)> onState;
  bool over = false;      // finished or cancelled: nothing more is delivered
  bool headSeen = false;  // ResponseReceived delivered
  bool complete = false;  // ResponseCompleted delivered

  // Written by the worker, read by the interface thread.
  mutable std::mutex mutex;
  HttpReplyBuffer reply;

  // Worker: hands a state to the interface thread.
  void Post(const std::shared_ptr<Job>& self, HttpState state) {
    if (abandoned) return;
    auto* held = new std::shared_ptr<Job>(self);
    if (!PostMessageW(window, kMsgHttpState, static_cast<WPARAM>(state), reinterpret_cast<LPARAM>(held))) delete held;
  }

  // Worker: the whole transfer; returns the final state.
  HttpState Run(const std::shared_ptr<Job>& self);
};

HttpState Win32Http::Job::Run(const std::shared_ptr<Job>& self) {
  if (!session || !session->handle) return HttpState::Error;
  std::wstring url = Wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return HttpState::Error;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return HttpState::Error;
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  Handle connection(WinHttpConnect(session->handle, host.c_str(), parts.nPort, 0));
  if (!connection) return HttpState::Error;
  const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Handle http(WinHttpOpenRequest(connection.h, Wide(HttpMethod(request.method)).c_str(), target.c_str(), nullptr,
                                 WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!http) return HttpState::Error;
  // Resolving and connecting share the connect time-out; sending and every wait for reply bytes get the
  // stall time-out, so a reply that keeps moving is never cut however long it takes.
  const int connectMs = std::max(1, request.connectTimeoutMs);
  const int stallMs = std::max(1, request.stallTimeoutMs);
  WinHttpSetTimeouts(http.h, connectMs, connectMs, stallMs, stallMs);
  // The wait for the status line and headers has a time-out of its own (90 s unless set).
  DWORD headersMs = static_cast<DWORD>(stallMs);
  WinHttpSetOption(http.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersMs, sizeof(headersMs));

  std::wstring headers = Wide(request.headers);
  const auto bodySize = static_cast<DWORD>(request.body.size());
  void* body = bodySize ? request.body.data() : WINHTTP_NO_REQUEST_DATA;
  if (!WinHttpSendRequest(http.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1L), body, bodySize, bodySize, 0)) {
    return HttpState::Error;
  }
  if (abandoned || !WinHttpReceiveResponse(http.h, nullptr)) return HttpState::Error;

  DWORD status = 0;
  DWORD size = sizeof(status);
  WinHttpQueryHeaders(http.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  long long announced = -1;
  {
    std::lock_guard lock(mutex);
    reply.SetHead(static_cast<int>(status), RawHeaders(http.h));
    announced = AnnouncedLength(reply);
  }
  Post(self, HttpState::ResponseReceived);

  std::vector<char> buffer(kReadBytes);
  long long received = 0;
  while (!abandoned) {
    DWORD read = 0;
    if (!WinHttpReadData(http.h, buffer.data(), kReadBytes, &read)) return HttpState::Error;
    if (read == 0) break;
    received += read;
    std::lock_guard lock(mutex);
    reply.Append(std::string_view(buffer.data(), read));
  }
  // A connection that closes before the announced size arrived is a broken reply, not a short one.
  if (announced >= 0 && received != announced) return HttpState::Error;
  return HttpState::ResponseCompleted;
}

namespace {

class Win32Transfer final : public HttpTransfer {
 public:
  explicit Win32Transfer(std::shared_ptr<Win32Http::Job> job) : job_(std::move(job)) {}
  ~Win32Transfer() override { Cancel(); }

  int Status() const override {
    if (!job_->headSeen) return 0;
    std::lock_guard lock(job_->mutex);
    return job_->reply.Status();
  }
  std::string Header(std::string_view name) const override {
    if (!job_->headSeen) return {};
    std::lock_guard lock(job_->mutex);
    return job_->reply.Header(name);
  }
  std::string GetChunk(std::size_t maxBytes) override {
    if (!job_->complete) return {};
    std::lock_guard lock(job_->mutex);
    return job_->reply.TakeChunk(maxBytes);
  }
  std::uint64_t ReceivedBytes() const override {
    std::lock_guard lock(job_->mutex);
    return job_->reply.Received();
  }
  void Cancel() override {
    job_->over = true;
    job_->abandoned = true;
  }

 private:
  std::shared_ptr<Win32Http::Job> job_;
};

}  // namespace

Win32Http::Win32Http(MessageWindow& window) : window_(window), session_(std::make_shared<Session>()) {
  window_.On(kMsgHttpState, "transfer state", [](WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<std::shared_ptr<Job>> held(reinterpret_cast<std::shared_ptr<Job>*>(lParam));
    std::shared_ptr<Job> job = *held;  // keeps the job while its handler may destroy the transfer
    if (job->over) return;
    auto state = static_cast<HttpState>(wParam);
    if (state == HttpState::ResponseReceived) {
      job->headSeen = true;
    } else {
      job->over = true;
      job->complete = state == HttpState::ResponseCompleted;
    }
    if (job->onState) job->onState(state);
  });
}

Win32Http::~Win32Http() {
  // Workers still running keep their job and the session alive; what they post later is not answered.
  window_.Off(kMsgHttpState);
}

std::unique_ptr<HttpTransfer> Win32Http::Start(const HttpRequest& request, std::function<void(HttpState)> onState) {
  auto job = std::make_shared<Job>();
  job->request = request;
  job->window = window_.handle();
  job->session = session_;
  job->onState = std::move(onState);
  try {
    std::thread([job] {
      HttpState end = job->Run(job);
      job->Post(job, end);
    }).detach();
  } catch (...) {
    job->Post(job, HttpState::Error);  // no thread: the request fails the same way as any other
  }
  return std::make_unique<Win32Transfer>(job);
}

}  // namespace velkhorn::platform::win32

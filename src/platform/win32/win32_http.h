#pragma once
// HTTP transfers through WinHTTP. Each transfer runs the system's synchronous client on a worker thread
// of its own; the worker hands every state to the user-interface thread by posting a message to a hidden
// window made on that thread, so handlers run from the message loop and the window never waits on the
// network.
#include <windows.h>

#include <memory>

#include "platform/http.h"

namespace velkhorn::platform::win32 {

class Win32Http final : public HttpTransfers {
 public:
  // Call on the user-interface thread: states are delivered to the thread that made this object.
  explicit Win32Http(HINSTANCE instance);
  ~Win32Http() override;
  Win32Http(const Win32Http&) = delete;
  Win32Http& operator=(const Win32Http&) = delete;

  std::unique_ptr<HttpTransfer> Start(const HttpRequest& request, std::function<void(HttpState)> onState) override;

  struct Session;
  struct Job;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::shared_ptr<Session> session_;
};

}  // namespace velkhorn::platform::win32

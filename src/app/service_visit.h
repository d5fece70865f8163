#pragma once
// The start's visit of the web service, which counts the program's starts: a hidden page pane that loads
// the address where the system has a page engine, a plain request otherwise.
#include <memory>
#include <string>

#include "online/service_request.h"
#include "platform/platform.h"

namespace velkhorn::app {

class ServiceVisit {
 public:
  explicit ServiceVisit(platform::Platform& platform);
  // `owner`: the window the hidden pane lives in; `pageEngine`: whether to visit through the engine.
  void Visit(const std::string& url, platform::WindowId owner, bool pageEngine, int paneId);
  // The window goes: the pane with it, and the request is no longer waited for.
  void End();

 private:
  platform::Platform& platform_;
  std::unique_ptr<platform::BrowserPane> pane_;  // never shown
  online::ServiceRequest request_;
};

}  // namespace velkhorn::app

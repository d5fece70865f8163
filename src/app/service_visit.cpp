#include "app/service_visit.h"

#include "online/service.h"

namespace velkhorn::app {

ServiceVisit::ServiceVisit(platform::Platform& platform) : platform_(platform), request_(platform.http) {}

void ServiceVisit::Visit(const std::string& url, platform::WindowId owner, bool pageEngine, int paneId) {
  if (pageEngine) {
    pane_ = platform_.browsers.CreatePane(owner, platform::Rect{0, 0, 1, 1}, paneId, {});
    if (pane_) {
      pane_->SetVisible(false);
      pane_->Navigate(url);
      return;
    }
  }
  // Without a page engine the service sees the start through the same visit as a plain request.
  request_.Start(url, online::kMethodGet, {}, [](bool, std::string) {}, online::kVisitMaxBytes);
}

void ServiceVisit::End() {
  request_.Cancel();
  pane_.reset();
}

}  // namespace velkhorn::app

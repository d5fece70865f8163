#include "platform/sim/sim_http.h"

#include <algorithm>

namespace velkhorn::platform::sim {

namespace {

enum class StepKind { Head, Complete, Error };

struct Step {
  std::uint64_t afterMs = 0;  // after the previous step
  StepKind kind = StepKind::Error;
};

// The steps a scripted reply takes against the request's time-outs.
std::vector<Step> Plan(const SimHttpReply& reply, const HttpRequest& request) {
  const SimHttpTiming& t = reply.timing;
  const auto stall = static_cast<std::uint64_t>(std::max(0, request.stallTimeoutMs));
  switch (t.fault) {
    case SimHttpFault::Refused:
      return {{0, StepKind::Error}};
    case SimHttpFault::NoConnect:
      return {{static_cast<std::uint64_t>(std::max(0, request.connectTimeoutMs)), StepKind::Error}};
    case SimHttpFault::Silent:
      return {{stall, StepKind::Error}};
    default:
      break;
  }
  if (t.headersAfterMs > stall) return {{stall, StepKind::Error}};

  std::vector<Step> steps{{t.headersAfterMs, StepKind::Head}};
  const std::size_t size = reply.body.size();
  const std::size_t pieces = t.pieceBytes == 0 ? 1 : std::max<std::size_t>(1, (size + t.pieceBytes - 1) / t.pieceBytes);
  if (t.pieceEveryMs > stall) {
    steps.push_back({stall, StepKind::Error});
    return steps;
  }
  if (t.fault == SimHttpFault::CutShort) {
    // The piece that would have carried the byte after the cut never comes whole.
    std::size_t arrived = t.pieceBytes == 0 ? 1 : std::min(pieces, t.cutAfterBytes / t.pieceBytes + 1);
    steps.push_back({arrived * t.pieceEveryMs, StepKind::Error});
    return steps;
  }
  steps.push_back({pieces * t.pieceEveryMs, StepKind::Complete});
  return steps;
}

std::string RawHeaders(const SimHttpReply& reply) {
  std::string raw;
  if (reply.withContentLength) raw += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.headers) raw += name + ": " + value + "\r\n";
  return raw;
}

}  // namespace

struct SimHttp::Flight : std::enable_shared_from_this<SimHttp::Flight> {
  EventLoop& loop;
  std::function<void(HttpState)> onState;
  SimHttpReply reply;
  std::vector<Step> steps;
  std::size_t next = 0;
  HttpReplyBuffer buffer;
  bool over = false;
  TimerId timer = 0;

  Flight(EventLoop& l, std::function<void(HttpState)> f) : loop(l), onState(std::move(f)) {}

  void Stop() {
    over = true;
    if (timer != 0) {
      loop.StopTimer(timer);
      timer = 0;
    }
  }

  // Runs the next step when its time comes: at once through the loop's queue, later through a timer.
  void ScheduleNext() {
    if (over || next >= steps.size()) return;
    std::weak_ptr<Flight> weak = weak_from_this();
    if (steps[next].afterMs == 0) {
      auto* held = new std::weak_ptr<Flight>(weak);
      loop.Post(
          [](void* context) {
            std::unique_ptr<std::weak_ptr<Flight>> w(static_cast<std::weak_ptr<Flight>*>(context));
            if (auto flight = w->lock()) flight->RunStep();
          },
          held);
      return;
    }
    timer = loop.StartTimer(static_cast<int>(steps[next].afterMs), [weak] {
      if (auto flight = weak.lock()) {
        flight->loop.StopTimer(flight->timer);
        flight->timer = 0;
        flight->RunStep();
      }
    });
  }

  void RunStep() {
    if (over || next >= steps.size()) return;
    auto self = shared_from_this();  // onState may destroy the transfer that holds this flight
    StepKind kind = steps[next++].kind;
    switch (kind) {
      case StepKind::Head:
        buffer.SetHead(reply.status, RawHeaders(reply));
        if (onState) onState(HttpState::ResponseReceived);
        ScheduleNext();
        break;
      case StepKind::Complete:
        over = true;
        buffer.Append(reply.body);
        if (onState) onState(HttpState::ResponseCompleted);
        break;
      case StepKind::Error:
        over = true;
        if (onState) onState(HttpState::Error);
        break;
    }
  }
};

namespace {

class SimTransfer final : public HttpTransfer {
 public:
  explicit SimTransfer(std::shared_ptr<SimHttp::Flight> flight) : flight_(std::move(flight)) {}
  ~SimTransfer() override { flight_->Stop(); }
  int Status() const override { return flight_->buffer.Status(); }
  std::string Header(std::string_view name) const override { return flight_->buffer.Header(name); }
  std::string GetChunk(std::size_t maxBytes) override { return flight_->buffer.TakeChunk(maxBytes); }
  void Cancel() override { flight_->Stop(); }

 private:
  std::shared_ptr<SimHttp::Flight> flight_;
};

}  // namespace

SimHttp::SimHttp(EventLoop& loop) : loop_(loop) {}
SimHttp::~SimHttp() {
  for (auto& weak : flights_) {
    if (auto flight = weak.lock()) flight->Stop();
  }
}

void SimHttp::Reply(std::string urlPrefix, SimHttpReply reply) {
  Forget(urlPrefix);
  replies_.emplace_back(std::move(urlPrefix), std::move(reply));
}

void SimHttp::Reply(std::string urlPrefix, int status, std::string body, SimHttpTiming timing) {
  SimHttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.timing = timing;
  Reply(std::move(urlPrefix), std::move(reply));
}

void SimHttp::Forget(const std::string& urlPrefix) {
  std::erase_if(replies_, [&](const auto& entry) { return entry.first == urlPrefix; });
}

int SimHttp::Open() const {
  return static_cast<int>(std::count_if(flights_.begin(), flights_.end(), [](const auto& weak) {
    auto flight = weak.lock();
    return flight && !flight->over;
  }));
}

std::unique_ptr<HttpTransfer> SimHttp::Start(const HttpRequest& request, std::function<void(HttpState)> onState) {
  HttpRequest sent = request;
  sent.method = HttpMethod(request.method);
  requests.push_back({sent, loop_.NowMs()});

  auto flight = std::make_shared<Flight>(loop_, std::move(onState));
  const SimHttpReply* best = nullptr;
  std::size_t bestLength = 0;
  const bool web = request.url.starts_with("http://") || request.url.starts_with("https://");
  for (const auto& [prefix, reply] : replies_) {
    if (web && request.url.starts_with(prefix) && (best == nullptr || prefix.size() > bestLength)) {
      best = &reply;
      bestLength = prefix.size();
    }
  }
  if (best != nullptr) {
    flight->reply = *best;
  } else {
    flight->reply.timing.fault = SimHttpFault::Refused;
  }
  flight->steps = Plan(flight->reply, sent);

  std::erase_if(flights_, [](const auto& weak) { return weak.expired(); });
  flights_.push_back(flight);
  flight->ScheduleNext();
  return std::make_unique<SimTransfer>(std::move(flight));
}

}  // namespace velkhorn::platform::sim

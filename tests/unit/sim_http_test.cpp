// The simulated transfers keep the promises of the transfer interface on the virtual clock: states come
// from the loop, in order, at the scripted times, and time-outs end a request with the error state.
#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"
#include "unit/http_pieces.h"

namespace velkhorn::platform::sim {
namespace {

struct Seen {
  HttpState state;
  std::uint64_t atMs;  // from the start of the request
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.state) << "@" << s.atMs;
}

class SimHttpTest : public ::testing::Test {
 protected:
  SimPlatform sim;
  SimHttp& http = sim.http;
  std::vector<Seen> seen;
  std::uint64_t startedAt = 0;

  std::unique_ptr<HttpTransfer> Start(std::string url, HttpRequest request = {}) {
    request.url = std::move(url);
    startedAt = sim.loop.NowMs();
    return http.Start(request, [this](HttpState state) { seen.push_back({state, sim.loop.NowMs() - startedAt}); });
  }
};

TEST_F(SimHttpTest, StatesComeFromTheLoopAndTheBodyIsReadInFullPiecesButTheLast) {
  std::string body(2500, 'x');
  body[1024] = 'y';
  http.Reply("http://svc/war3/longdate/", 200, body);
  HttpRequest request;
  request.method = "post";
  request.body = "u=demo&p=secret&m=";
  request.headers = "Content-Type:application/x-www-form-urlencoded";
  auto transfer = Start("http://svc/war3/longdate/login.asp", request);

  EXPECT_TRUE(seen.empty()) << "no state may be reported inside Start";
  EXPECT_EQ(transfer->GetChunk(1024), "") << "nothing to read before completion";
  sim.loop.PumpPending();
  ASSERT_EQ(seen, (std::vector<Seen>{{HttpState::ResponseReceived, 0}, {HttpState::ResponseCompleted, 0}}));
  EXPECT_EQ(transfer->Status(), 200);
  EXPECT_EQ(transfer->Header("content-length"), "2500");
  EXPECT_EQ(transfer->Header("X-Missing"), "");

  auto pieces = ReadPieces(*transfer);
  EXPECT_EQ(PieceSizes(pieces), (std::vector<std::size_t>{1024, 1024, 452}));
  EXPECT_EQ(Joined(pieces), body);

  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(http.requests[0].request.method, "POST") << "the method goes out in capitals";
  EXPECT_EQ(http.requests[0].request.body, request.body);
  EXPECT_EQ(http.requests[0].request.headers, request.headers);
  EXPECT_EQ(http.Open(), 0);
}

TEST_F(SimHttpTest, TimingsFaultsAndTimeOutsOnTheVirtualClock) {
  struct Case {
    const char* what;
    SimHttpTiming timing;
    int connectMs, stallMs;
    std::vector<Seen> expected;
  };
  const std::string body(1000, 'm');
  const Case cases[] = {
      {"slow headers, body in pieces", {500, 100, 200}, 15000, 30000,
       {{HttpState::ResponseReceived, 500}, {HttpState::ResponseCompleted, 2500}}},
      {"refused", {.fault = SimHttpFault::Refused}, 15000, 30000, {{HttpState::Error, 0}}},
      {"never connects", {.fault = SimHttpFault::NoConnect}, 15000, 30000, {{HttpState::Error, 15000}}},
      {"connects, never answers", {.fault = SimHttpFault::Silent}, 15000, 30000, {{HttpState::Error, 30000}}},
      {"shorter stall time-out", {.fault = SimHttpFault::Silent}, 15000, 2000, {{HttpState::Error, 2000}}},
      {"headers later than the stall time-out", {.headersAfterMs = 40000}, 15000, 30000,
       {{HttpState::Error, 30000}}},
      {"cut in the middle", {0, 100, 100, SimHttpFault::CutShort, 250}, 15000, 30000,
       {{HttpState::ResponseReceived, 0}, {HttpState::Error, 300}}},
      {"body stalls between pieces", {0, 100, 31000}, 15000, 30000,
       {{HttpState::ResponseReceived, 0}, {HttpState::Error, 30000}}},
      {"slow but moving: never cut", {0, 10, 29000}, 15000, 30000,
       {{HttpState::ResponseReceived, 0}, {HttpState::ResponseCompleted, 100 * 29000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    http.Reply("http://svc/", 200, body, c.timing);
    HttpRequest request;
    request.connectTimeoutMs = c.connectMs;
    request.stallTimeoutMs = c.stallMs;
    auto transfer = Start("http://svc/map.w3x", request);
    sim.Advance(4'000'000);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(http.Open(), 0);
  }
}

TEST_F(SimHttpTest, AddressesWithoutAReplyOrNotHttpAreRefused) {
  http.Reply("http://svc/", 200, "ok");
  for (const char* url : {"http://other/", "ftp://svc/file", "svc/"}) {
    SCOPED_TRACE(url);
    seen.clear();
    auto transfer = Start(url);
    sim.loop.PumpPending();
    EXPECT_EQ(seen, (std::vector<Seen>{{HttpState::Error, 0}}));
  }
}

TEST_F(SimHttpTest, LongestPrefixWinsAndALaterReplyForThePrefixReplacesTheEarlier) {
  http.Reply("http://svc/", 200, "site");
  http.Reply("http://svc/war3/longdate/news.asp", 200, "old news");
  http.Reply("http://svc/war3/longdate/news.asp", 404, "gone");
  auto transfer = Start("http://svc/war3/longdate/news.asp?b=2.0");
  sim.loop.PumpPending();
  EXPECT_EQ(transfer->Status(), 404);
  EXPECT_EQ(transfer->GetChunk(1024), "gone");
  auto other = Start("http://svc/war3/longdate/links.asp");
  sim.loop.PumpPending();
  EXPECT_EQ(other->GetChunk(1024), "site");
}

TEST_F(SimHttpTest, CancelOrDestroyingTheTransferStopsEveryLaterState) {
  http.Reply("http://svc/", 200, "body", {.headersAfterMs = 100, .pieceBytes = 1, .pieceEveryMs = 100});

  auto cancelled = Start("http://svc/a");
  sim.Advance(150);
  ASSERT_EQ(seen.size(), 1u);
  cancelled->Cancel();
  EXPECT_EQ(http.Open(), 0);
  sim.Advance(10'000);
  EXPECT_EQ(seen.size(), 1u) << "no state after Cancel";

  seen.clear();
  std::unique_ptr<HttpTransfer> dropped;
  startedAt = sim.loop.NowMs();
  HttpRequest request;
  request.url = "http://svc/b";
  dropped = http.Start(request, [&](HttpState state) {
    seen.push_back({state, sim.loop.NowMs() - startedAt});
    dropped.reset();  // a handler that unloads its window on the first state
  });
  sim.Advance(10'000);
  EXPECT_EQ(seen, (std::vector<Seen>{{HttpState::ResponseReceived, 100}}));
  EXPECT_EQ(http.Open(), 0);
}

}  // namespace
}  // namespace velkhorn::platform::sim

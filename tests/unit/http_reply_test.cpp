// The pieces of a transfer that both platforms share: header lookup, pieces of the body, the method as it
// goes out, and the encoding of form values.
#include <gtest/gtest.h>

#include "platform/http.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace velkhorn::platform {
namespace {

TEST(HttpReplyBuffer, HeadersByNameInAnyCaseWithTheirValueTrimmed) {
  HttpReplyBuffer reply;
  EXPECT_EQ(reply.Header("Content-Length"), "");
  reply.SetHead(200,
                "HTTP/1.1 200 OK\r\nContent-Length:  4096 \r\ncontent-type: text/plain; charset=utf-8\r\n"
                "X-Empty:\r\nX-Colon: a:b\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"Content-Length", "4096"}, {"CONTENT-LENGTH", "4096"},   {"Content-Type", "text/plain; charset=utf-8"},
      {"X-Empty", ""},            {"X-Colon", "a:b"},           {"Content", ""},
      {"HTTP/1.1 200 OK", ""},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(reply.Header(name), value) << name;
  EXPECT_EQ(reply.Status(), 200);
}

TEST(HttpReplyBuffer, PiecesNeverExceedTheAskedSize) {
  HttpReplyBuffer reply;
  reply.Append("abcdefg");
  reply.Append("h");
  EXPECT_EQ(reply.Received(), 8u);
  EXPECT_EQ(reply.TakeChunk(3), "abc");
  EXPECT_EQ(reply.TakeChunk(3), "def");
  EXPECT_EQ(reply.TakeChunk(3), "gh");
  EXPECT_EQ(reply.TakeChunk(3), "");
  EXPECT_EQ(reply.Received(), 8u) << "handed out or not, every byte counts as received";
}

TEST(HttpReplyBuffer, WhatWasHandedOutIsLetGoWhileTheBodyStreamsIn) {
  HttpReplyBuffer reply;
  const std::string piece(64 * 1024, 'p');
  std::size_t mostHeld = 0;
  std::string read;
  for (int i = 0; i < 256; ++i) {  // 16 MiB in, read in 1 KiB pieces as it comes
    reply.Append(piece);
    while (reply.Unread() > 0) read += reply.TakeChunk(1024).size() == 1024 ? "" : "?";
    mostHeld = std::max(mostHeld, reply.Held());
  }
  EXPECT_EQ(read, "");
  EXPECT_EQ(reply.Received(), 256u * piece.size());
  EXPECT_LE(mostHeld, 2 * piece.size()) << "the body is held whole instead of streamed";

  // Read more slowly than it comes: what was handed out still goes, what was not stays in order.
  HttpReplyBuffer slow;
  std::string in;
  std::string out;
  for (int i = 0; i < 5000; ++i) {
    std::string bytes(100, static_cast<char>('a' + i % 26));
    in += bytes;
    slow.Append(bytes);
    out += slow.TakeChunk(60);
  }
  while (slow.Unread() > 0) out += slow.TakeChunk(1024);
  EXPECT_EQ(out, in);
  EXPECT_EQ(slow.Held(), 0u);
}

TEST(HttpReplyBuffer, ADroppedBodyIsNotReadButStillCounted) {
  HttpReplyBuffer reply;
  reply.Append("abcdef");
  reply.DropBody();
  EXPECT_EQ(reply.TakeChunk(10), "");
  EXPECT_EQ(reply.Held(), 0u);
  EXPECT_EQ(reply.Received(), 6u);
}

TEST(Http, WebAddressesTheProgramCanUse) {
  struct Case {
    const char* url;
    const char* origin;  // nullptr: refused
    const char* target;
  };
  const Case cases[] = {
      {"http://www.tovrinak.com", "http://www.tovrinak.com", "/"},
      {"HTTPS://WWW.Tovrinak.com/war3/a.asp?b=1#top", "https://www.tovrinak.com", "/war3/a.asp?b=1"},
      {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080", "/x"},
      {"http://localhost:80", "http://localhost", "/"},
      {"https://svc:443/", "https://svc", "/"},
      {"https://svc:80/", "https://svc:80", "/"},
      {"http://[::1]:9000/a", "http://[::1]:9000", "/a"},
      {"http://[::1]/a", "http://[::1]", "/a"},
      {"http://a-b.c0/?q", "http://a-b.c0", "/?q"},
      {"http://svc:65535", "http://svc:65535", "/"},
      {"http://svc:0/", nullptr, nullptr},
      {"http://svc:65536/", nullptr, nullptr},
      {"http://svc:99999999999/", nullptr, nullptr},
      {"http://svc:/", nullptr, nullptr},
      {"http://svc:8o/", nullptr, nullptr},
      {"http://svc:-1/", nullptr, nullptr},
      {"http://user:pass@svc/", nullptr, nullptr},
      {"http://user@svc/", nullptr, nullptr},
      {"http://svc@evil.example/", nullptr, nullptr},
      {"http://", nullptr, nullptr},
      {"http:///path", nullptr, nullptr},
      {"http://-svc/", nullptr, nullptr},
      {"http://svc-/", nullptr, nullptr},
      {"http://sv_c/", nullptr, nullptr},
      {"http://a..b/", nullptr, nullptr},
      {"http://svc./", nullptr, nullptr},
      {"http://999.1.1.1/", nullptr, nullptr},
      {"http://1.2.3/", nullptr, nullptr},
      {"http://网站.cn/", nullptr, nullptr},
      {"http://s v c/", nullptr, nullptr},
      {"http://[::1/", nullptr, nullptr},
      {"http://[zz::1]/", nullptr, nullptr},
      {"ftp://svc/", nullptr, nullptr},
      {"svc/", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<WebAddress> address = ParseWebAddress(c.url);
    if (c.origin == nullptr) {
      EXPECT_FALSE(address.has_value());
      continue;
    }
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->Origin(), c.origin);
    EXPECT_EQ(address->target, c.target);
  }
}

TEST(Http, RedirectsStayOnTheSameSchemeHostAndPort) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"http://svc/war3/a.asp?x=1", "/b.asp", "http://svc/b.asp"},
      {"http://svc/war3/a.asp?x=1", "b.asp", "http://svc/war3/b.asp"},
      {"http://svc/war3/a.asp?x=1", "?y=2", "http://svc/war3/a.asp?y=2"},
      {"http://svc:8080/war3/a.asp", "/b", "http://svc:8080/b"},
      {"http://svc:8080/war3/a.asp", "http://SVC:8080/b", "http://svc:8080/b"},
      {"http://svc/a", "  http://svc:80/b#frag ", "http://svc/b"},
      {"https://svc/a", "//svc/b", "https://svc/b"},
      {"http://svc/a", "https://svc/b", ""},
      {"https://svc/a", "http://svc/b", ""},
      {"http://svc/a", "http://svc:81/b", ""},
      {"http://svc:8080/a", "http://svc/b", ""},
      {"http://svc/a", "http://other/b", ""},
      {"http://svc/a", "//other/b", ""},
      {"http://svc/a", "http://svc@other/b", ""},
      {"http://svc/a", "http://svc.evil/b", ""},
      {"http://svc/a", "javascript:alert(1)", ""},
      {"http://svc/a", "", ""},
      {"not an address", "/b", ""},
  };
  for (const auto& [from, location, expected] : cases) {
    EXPECT_EQ(SameOriginRedirect(from, location), expected) << from << " -> " << location;
  }
  for (int status : {301, 302, 303, 307, 308}) EXPECT_TRUE(IsRedirectStatus(status)) << status;
  for (int status : {200, 300, 304, 305, 306, 309, 404}) EXPECT_FALSE(IsRedirectStatus(status)) << status;
}

TEST(Http, MethodGoesOutInCapitals) {
  EXPECT_EQ(HttpMethod("post"), "POST");
  EXPECT_EQ(HttpMethod("Get"), "GET");
}

TEST(Http, PercentEncodingKeepsOnlyUnreservedCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"demo", "demo"},
      {"a&b=c", "a%26b%3Dc"},
      {"p+q r", "p%2Bq%20r"},
      {"魔兽", "%E9%AD%94%E5%85%BD"},
      {"-._~", "-._~"},
      {"100%", "100%25"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(PercentEncode(text), encoded) << text;
}

}  // namespace
}  // namespace velkhorn::platform

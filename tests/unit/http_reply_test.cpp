// The pieces of a transfer that both platforms share: header lookup, pieces of the body, the method as it
// goes out, and the encoding of form values.
#include <gtest/gtest.h>

#include "platform/http.h"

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
  EXPECT_EQ(reply.BodySize(), 8u);
  EXPECT_EQ(reply.TakeChunk(3), "abc");
  EXPECT_EQ(reply.TakeChunk(3), "def");
  EXPECT_EQ(reply.TakeChunk(3), "gh");
  EXPECT_EQ(reply.TakeChunk(3), "");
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

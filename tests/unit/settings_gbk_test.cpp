// Code page 936 as Windows converts it: the scheme files must read and write the same bytes here as
// the Windows profile functions do on a Chinese system.
#include <gtest/gtest.h>

#include <string>

#include "settings/gbk.h"

namespace velkhorn::settings {
namespace {

struct GbkCase {
  const char* utf8;
  std::string gbk;
};

class GbkRoundTrip : public ::testing::TestWithParam<GbkCase> {};

TEST_P(GbkRoundTrip, EncodesAndDecodesBothWays) {
  const GbkCase& c = GetParam();
  EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GbkRoundTrip,
    ::testing::Values(GbkCase{"Key1=,81,127,", "Key1=,81,127,"},
                      GbkCase{"报告", "\xB1\xA8\xB8\xE6"},
                      GbkCase{"＝", "\xA3\xBD"},                 // full-width equals of the shown form
                      GbkCase{"＋", "\xA3\xAB"},                 // full-width plus
                      GbkCase{"　", "\xA1\xA1"},                 // ideographic space
                      GbkCase{"禁止", "\xBD\xFB\xD6\xB9"},
                      GbkCase{"Alt＋1=我们走", "Alt\xA3\xAB" "1=\xCE\xD2\xC3\xC7\xD7\xDF"},
                      GbkCase{"€", "\x80"},                      // Windows' single byte 0x80
                      GbkCase{"\xEF\xA3\xB5", "\xFF"},           // U+F8F5, Windows' byte 0xFF
                      GbkCase{"\xEE\x80\x80", "\xAA\xA1"},       // user-defined area -> U+E000
                      GbkCase{"\xEE\x9D\xAC", "\xA2\xE3"},       // kept in the PUA (U+E76C) as Windows does
                      GbkCase{"\xEE\xA0\x95", "\xFE\x50"}));     // U+E815

TEST(Gbk, EveryMappedCellRoundTrips) {
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string cell{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string text = GbkToUtf8(cell);
      if (text == "?") continue;
      ++mapped;
      ASSERT_EQ(Utf8ToGbk(text), cell) << std::hex << lead << " " << trail;
    }
  }
  // 21791 GBK characters plus the 2149 cells Windows maps into the Private Use Area.
  EXPECT_EQ(mapped, 23940);
}

TEST(Gbk, UnmappableInputBecomesQuestionMarkOrBestFit) {
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");  // beyond the BMP
  EXPECT_EQ(Utf8ToGbk("\xC3\x28"), "?(");                  // malformed UTF-8
  EXPECT_EQ(Utf8ToGbk("¢"), "\xA1\xE9");                   // best fit: the full-width cent sign
  EXPECT_EQ(Utf8ToGbk("ª"), "a");                          // best fit to ASCII
  EXPECT_EQ(GbkToUtf8("ab\xB1"), "ab?");                   // a lead byte at the end
  EXPECT_EQ(GbkToUtf8("\x81\x7F" "c"), "?c");              // an unmapped pair is one character
}

TEST(Gbk, PrefixNeverSplitsADoubleByteCharacter) {
  const std::string text = "ab" "\xB1\xA8\xB8\xE6";  // ab报告
  EXPECT_EQ(GbkPrefix(text, 2), "ab");
  EXPECT_EQ(GbkPrefix(text, 3), "ab");
  EXPECT_EQ(GbkPrefix(text, 4), "ab\xB1\xA8");
  EXPECT_EQ(GbkPrefix(text, 5), "ab\xB1\xA8");
  EXPECT_EQ(GbkPrefix(text, 6), text);
  EXPECT_EQ(GbkPrefix(text, 100), text);
}

}  // namespace
}  // namespace velkhorn::settings

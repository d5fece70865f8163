// The map catalogue's texts: lines, categories and folders, fitted names, download records, file stems
// and the progress display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "online/maps.h"
#include "online/news.h"
#include "base/text.h"

namespace velkhorn::online {
namespace {

TEST(MapCatalogue, LinesFillMissingFieldsAndIgnoreFurtherOnes) {
  const CatalogueLine full = ParseCatalogueLine("对抗|澄海3C|经典|http://a.test/m/x.w3x|extra");
  EXPECT_EQ(full.category, "对抗");
  EXPECT_EQ(full.name, "澄海3C");
  EXPECT_EQ(full.note, "经典");
  EXPECT_EQ(full.address, "http://a.test/m/x.w3x");
  const CatalogueLine shortLine = ParseCatalogueLine("防守|守卫");
  EXPECT_EQ(shortLine.name, "守卫");
  EXPECT_EQ(shortLine.note, "");
  EXPECT_EQ(shortLine.address, "");
}

TEST(MapCatalogue, CategoriesPairWithTheirFilterBoxAndFolder) {
  struct Case {
    std::string_view category;
    int box;
    std::string_view folder;
  };
  const Case cases[] = {{"对抗", 9, "Game"}, {"防守", 10, "Defense"}, {"角色", 11, "RPG"}, {"TD塔", 12, "TD"},
                        {"其他", 13, "Other"}, {"外星", 0, "Other"},   {"", 0, "Other"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FilterBoxOf(c.category), c.box) << c.category;
    EXPECT_EQ(CategoryFolder(c.category), c.folder) << c.category;
  }
}

// A width table of its own: every character `each` twips wide.
std::function<int(std::string_view)> EachWide(int each) {
  return [each](std::string_view text) { return static_cast<int>(base::Utf8Length(text)) * each; };
}

TEST(MapCatalogue, NamesAreFittedToTheWidth) {
  struct Case {
    const char* what;
    std::string name;
    int each;
    std::string fitted;
  };
  const Case cases[] = {
      // 26 × 90 = 2340 > 1980: the longest beginning that fits with "..." (19 + 3 characters = 1980).
      {"wider and long", "abcdefghijklmnopqrstuvwxyz", 90, "abcdefghijklmnopqrs..."},
      // The shortest cut keeps ten characters: 10 × 150 + 3 × 150 = 1950.
      {"cut down to ten", "一二三四五六七八九十壹贰叁肆伍陆柒捌玖拾", 150, "一二三四五六七八九十..."},
      // Not even ten characters and "..." fit (2340): the name stays whole.
      {"no cut fits", "冰封王座对战地图合集第一辑", 180, "冰封王座对战地图合集第一辑"},
      // Ten characters stay whole even when wider than the limit.
      {"wider and ten long", "一二三四五六七八九十", 200, "一二三四五六七八九十"},
      // Narrower: blanks until the width is reached (5 × 180 + 6 × 180 = 1980).
      {"narrower", "一二三四五", 180, "一二三四五      "},
      // Never more than twenty blanks.
      {"very narrow", "a", 10, "a" + std::string(20, ' ')},
      // Exactly the limit: unchanged.
      {"exact", "一二三四五六七八九十壹", 180, "一二三四五六七八九十壹"},
  };
  for (const Case& c : cases) {
    const std::string fitted = FitName(c.name, EachWide(c.each));
    EXPECT_EQ(fitted, c.fitted) << c.what;
  }
  // No cut fits: the name stays whole.
  EXPECT_EQ(FitName("一二三四五六七八九十壹", EachWide(1000)), "一二三四五六七八九十壹");
}

// The fit as it was first written: one character cut at a time, the whole beginning measured each
// time. Kept here to show that the quicker fit gives the same names.
std::string FitOneByOne(std::string_view name, const std::function<int(std::string_view)>& width, int limit) {
  std::string fitted(name);
  if (width(fitted) > limit) {
    const std::size_t length = base::Utf8Length(name);
    for (std::size_t i = 1; length > 10 && i <= length - 10; ++i) {
      std::string tried = base::Utf8Left(name, length - i) + "...";
      if (width(tried) <= limit) return tried;
    }
    return fitted;
  }
  for (int blanks = 0; blanks < kNamePadMax && width(fitted) < limit; ++blanks) fitted += ' ';
  return fitted;
}

TEST(MapCatalogue, NamesOfEveryLengthAreFittedAsOneCutAtATimeWould) {
  // Latin letters half as wide as Chinese characters, as the list's font draws them; and a narrower list.
  const auto mixed = [](std::string_view text) {
    int twips = 0;
    for (unsigned char c : text) {
      if (c < 0x80) twips += 90;
      else if ((c & 0xC0) != 0xC0) continue;
      else twips += 180;
    }
    return twips;
  };
  const std::string pieces[] = {"a", "地", "图", "3", "对抗"};
  for (int limit : {kNameWidthTwips, 1200, 2500}) {
    std::string name;
    for (int length = 0; length < 60; ++length) {
      name += pieces[static_cast<std::size_t>(length * 7 % 5)];
      EXPECT_EQ(FitName(name, mixed, limit), FitOneByOne(name, mixed, limit)) << name << " at " << limit;
    }
  }
}

TEST(MapCatalogue, AVeryLongNameIsCutAfterAFewShortMeasurements) {
  const std::string name(100000, 'w');
  int calls = 0;
  std::size_t longest = 0;
  const auto counted = [&](std::string_view text) {
    ++calls;
    longest = std::max(longest, base::Utf8Length(text));
    // Past any sensible count every text "fits", so that a fit that measures too often ends at once.
    return calls > 1000 ? 0 : static_cast<int>(base::Utf8Length(text)) * 90;
  };
  EXPECT_EQ(FitName(name, counted), std::string(19, 'w') + "...");
  EXPECT_LE(calls, 20) << "halving the range, not one character at a time";
  EXPECT_LE(longest, static_cast<std::size_t>(kNameWidthTwips / kTwipsPerPixel + 4))
      << "no more of the name is measured than a list could show";
  // No cut fits (every character wider than the list): what a list could ever show, not the whole name.
  const std::string wide(100000, 'W');
  EXPECT_EQ(FitName(wide, EachWide(5000)), std::string(kNameWidthTwips / kTwipsPerPixel + 1, 'W'));
}

// A catalogue reply as it arrives, read back as the program reads it and parsed into its lines; and what
// each line then is on the map page: shown under which filter box, downloadable, stored under which name.
struct ReplyCase {
  const char* what;
  std::string reply;
  std::vector<CatalogueLine> lines;
};

TEST(MapCatalogue, ARepliesLinesAreReadOnceIntoRecords) {
  const std::string a = "http://a.test/maps/abc.w3x";
  const ReplyCase cases[] = {
      {"a normal line", "对抗|澄海3C|经典|" + a + "\r\n", {{"对抗", "澄海3C", "经典", a}}},
      {"lines after each other, the last without its line end", "对抗|一|x|" + a + "\r\n防守|二|y|http://b/d.w3x",
       {{"对抗", "一", "x", a}, {"防守", "二", "y", "http://b/d.w3x"}}},
      {"missing trailing fields", "防守|守卫\r\n角色\r\n", {{"防守", "守卫", "", ""}, {"角色", "", "", ""}}},
      {"further fields are ignored", "对抗|名|注|" + a + "|多余|更多||\r\n", {{"对抗", "名", "注", a}}},
      {"empty fields between", "对抗||注|" + a + "\r\n||||\r\n", {{"对抗", "", "注", a}, {"", "", "", ""}}},
      {"an empty line is a line", "对抗|一|x|" + a + "\r\n\r\n其他|二||" + a + "\r\n",
       {{"对抗", "一", "x", a}, {"", "", "", ""}, {"其他", "二", "", a}}},
      {"LF, CR and CR LF all end a line", "对抗|一\n防守|二\r角色|三\r\n", {{"对抗", "一", "", ""}, {"防守", "二", "", ""}, {"角色", "三", "", ""}}},
      {"blanks stay part of a field", " 对抗 |名 | 注|" + a + "\r\n", {{" 对抗 ", "名 ", " 注", a}}},
      {"a full-width bar separates nothing", "对抗｜名｜注\r\n", {{"对抗｜名｜注", "", "", ""}}},
      {"bytes that are no UTF-8 are kept as they are", "\xb6\xd4\xbf\xb9|\xff\xfe|\t|" + a + "\r\n",
       {{"\xb6\xd4\xbf\xb9", "\xff\xfe", "\t", a}}},
      {"a \"$\" inside a line cuts it in two", "对抗|名$字|注|" + a + "\r\n", {{"对抗", "名", "", ""}, {"字", "注", a, ""}}},
      {"a line without any \"|\" is a category alone", "<html>服务器错误</html>\r\n", {{"<html>服务器错误</html>", "", "", ""}}},
  };
  for (const ReplyCase& c : cases) {
    EXPECT_EQ(ParseCatalogue(JoinReplyLines(ReplyFileContent(c.reply), true)), c.lines) << c.what;
  }
  // What stands before the first "$" is no line; a text without "$" has none.
  EXPECT_EQ(ParseCatalogue("对抗|一|x|" + a), std::vector<CatalogueLine>{});
  EXPECT_EQ(ParseCatalogue(""), std::vector<CatalogueLine>{});
  EXPECT_EQ(ParseCatalogue("$"), (std::vector<CatalogueLine>{{"", "", "", ""}}));
}

struct LineCase {
  CatalogueLine line;
  int box;           // the filter box that shows it; 0: never shown
  bool complete;     // a download can be asked for
  std::string file;  // stored as, in the folder of its category; empty: not stored
};

TEST(MapCatalogue, WhatALineBecomesOnThePage) {
  const LineCase cases[] = {
      {{"对抗", "澄海3C", "经典", "http://a.test/maps/abc.w3x"}, 9, true, "abc.w3m"},
      {{"TD塔", "元素", "", "http://a.test/maps/element.w3x"}, 12, true, "element.w3m"},
      // No address: listed and tickable, never asked for.
      {{"防守", "守卫", "", ""}, 10, false, ""},
      {{"角色", "", "注", "http://a.test/maps/x.w3x"}, 11, false, "x.w3m"},
      // An address whose last segment has four characters or fewer gives no stem.
      {{"其他", "包", "", "http://a.test/maps/.rar"}, 13, false, ""},
      {{"其他", "包", "", "http://a.test/maps/a.rar"}, 13, true, "a.w3m"},
      {{"其他", "包", "", "http://a.test/maps/ab.rar"}, 13, true, "ab.w3m"},
      {{" 对抗 ", "名", "", "http://a.test/maps/abc.w3x"}, 0, true, "abc.w3m"},
      {{"<html>服务器错误</html>", "", "", ""}, 0, false, ""},
      {{"对抗", "坏名字", "", "http://a.test/maps/\xb5\xd8\xcd\xbc.w3x"}, 9, true, ""},
  };
  for (const LineCase& c : cases) {
    const DownloadRecord r = MakeDownloadRecord(c.line, 3);
    EXPECT_EQ(FilterBoxOf(c.line.category), c.box) << c.line.name;
    EXPECT_EQ(r.complete(), c.complete) << c.line.name;
    EXPECT_EQ(MapFileName(r), c.file) << c.line.name;
  }
}

TEST(MapCatalogue, EntriesAndRecords) {
  const CatalogueLine line = ParseCatalogueLine("对抗|澄海3C|经典|http://a.test/maps/abc.w3x");
  EXPECT_EQ(CatalogueEntry(line, "澄海3C "), "[对抗]澄海3C      经典");
  EXPECT_EQ(DownloadEntry("对抗", "澄海3C"), "[对抗]澄海3C");
  const DownloadRecord r = MakeDownloadRecord(line, 4);
  EXPECT_EQ(r, (DownloadRecord{"对抗", "澄海3C", "http://a.test/maps/abc.w3x", "abc", 4}));
  EXPECT_TRUE(r.complete());
  EXPECT_EQ(DownloadRecordText(r), "对抗|澄海3C|http://a.test/maps/abc.w3x|abc|4");
  // The position is the entry's, however far down the list.
  EXPECT_EQ(DownloadRecordText(MakeDownloadRecord(line, 12345)), "对抗|澄海3C|http://a.test/maps/abc.w3x|abc|12345");
  EXPECT_EQ(DownloadRequestText({MakeDownloadRecord(line, 0), MakeDownloadRecord(ParseCatalogueLine("防守|守卫"), 1)}),
            "对抗|澄海3C|http://a.test/maps/abc.w3x|abc|0$防守|守卫|||1$");
  EXPECT_EQ(DownloadRequestText({}), "");
  EXPECT_FALSE(MakeDownloadRecord(ParseCatalogueLine("对抗|澄海3C|经典|"), 1).complete());
  EXPECT_FALSE(DownloadRecord{}.complete());
}

struct RetryCase {
  const char* what;
  std::vector<DownloadState> states;  // per map of the run, in its order
  std::vector<int> again;             // the maps offered again
  int noAddress = -1;                 // a map of the run without an address
};

TEST(MapCatalogue, TheRetryRecordOffersEveryMapThatDidNotArrive) {
  using S = DownloadState;
  const RetryCase cases[] = {
      {"a finished run: the failed ones", {S::Stored, S::Failed, S::Stored, S::Failed}, {1, 3}},
      {"all stored", {S::Stored, S::Stored}, {}},
      {"stopped during the second", {S::Stored, S::Transferring, S::Waiting}, {1, 2}},
      {"stopped during the first", {S::Transferring, S::Waiting, S::Waiting}, {0, 1, 2}},
      {"one without an address is never offered", {S::Failed, S::Waiting, S::Transferring, S::Waiting}, {0, 2, 3}, 1},
      {"nothing", {}, {}},
  };
  for (const RetryCase& c : cases) {
    std::vector<MapDownload> run;
    std::vector<DownloadRecord> expected;
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      const std::string n = std::to_string(i);
      const std::string address = static_cast<int>(i) == c.noAddress ? "" : "http://a.test/m" + n + ".w3x";
      run.push_back({MakeDownloadRecord({"对抗", "图" + n, "", address}, static_cast<int>(i)), c.states[i], {}});
    }
    for (int i : c.again) expected.push_back(run[static_cast<std::size_t>(i)].record);
    EXPECT_EQ(RetryRecords(run), expected) << c.what;
  }
}

TEST(MapCatalogue, StemsAreReducedToAPlainFileName) {
  struct Case {
    std::string address;
    std::string stem;  // after the reduction; empty: the map is not stored
  };
  const Case cases[] = {
      {"http://a.test/maps/abc.w3x", "abc"},
      {"http://a.test/maps/../../x.w3x", "x"},
      {"http://a.test/maps/..\\..\\x.w3x", "x"},
      {"http://a.test/maps/..\\x.w3x", "x"},
      {"http://a.test/maps/C:\\Windows\\evil.w3x", "evil"},
      {"http://a.test/maps/CON.w3x", "_CON"},
      {"http://a.test/maps/nul.w3x", "_nul"},
      {"http://a.test/maps/Com1.x.w3x", "_Com1.x"},
      {"http://a.test/maps/com10.w3x", "com10"},
      // The superscript digits make device names too.
      {"http://a.test/maps/COM¹.w3x", "_COM¹"},
      {"http://a.test/maps/com².w3x", "_com²"},
      {"http://a.test/maps/LPT³.w3x", "_LPT³"},
      {"http://a.test/maps/lpt¹ .x.w3x", "_lpt¹ .x"},
      {"http://a.test/maps/COM⁴.w3x", "COM⁴"},
      {"http://a.test/maps/COM¹¹.w3x", "COM¹¹"},
      {"http://a.test/maps/a:b*c?d\"e<f>g|h.w3x", "abcdefgh"},
      {"http://a.test/maps/trail. .w3x", "trail"},
      {"http://a.test/maps/...hidden.w3x", "hidden"},
      {"http://a.test/maps/a..b.w3x", "a.b"},
      {"http://a.test/maps/地图.w3x", "地图"},
      {"http://a.test/maps/.w3x", ""},
      {"http://a.test/maps/..w3x", ""},
      {"http://a.test/maps/", ""},
      {"http://a.test/maps/ .. .w3x", ""},
      // Bytes that are no UTF-8 (a stray byte, GBK, a cut sequence, a surrogate, an overlong "/").
      {"http://a.test/maps/\xff\xfe.w3x", ""},
      {"http://a.test/maps/\xb5\xd8\xcd\xbc.w3x", ""},
      {"http://a.test/maps/a\xe5\x9c" "b.w3x", ""},
      {"http://a.test/maps/\xed\xa0\x80.w3x", ""},
      {"http://a.test/maps/\xc0\xaf.w3x", ""},
      {"http://a.test/maps/\xf0\x9f\x97\xba.w3x", "\xf0\x9f\x97\xba"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeFileStem(AddressStem(c.address)), c.stem) << c.address;
  }
  // The catalogue's own stem keeps the segment as it is; only the stored name is reduced.
  EXPECT_EQ(AddressStem("http://a.test/maps/..\\x.w3x"), "..\\x");
  EXPECT_EQ(AddressStem("http://a.test/maps/地图包.w3x"), "地图包");
}

TEST(MapCatalogue, SizesAndProgress) {
  struct Size {
    std::string_view header;
    std::int64_t size;
  };
  for (const Size& s : {Size{"4100", 4100}, Size{"99999999", 99999999}, Size{"123456789", 0}, Size{"", 0},
                        Size{"12a", 0}, Size{"-5", 0}, Size{" 5", 0}}) {
    EXPECT_EQ(ParseMapSize(s.header), s.size) << s.header;
  }
  struct Shown {
    int perMille;
    std::string_view text;
  };
  for (const Shown& s : {Shown{0, "00%"}, Shown{250, "25.0%"}, Shown{255, "25.5%"}, Shown{5, "0.5%"}, Shown{10, "1.0%"},
                         Shown{999, "99.9%"}, Shown{1000, "100.0%"}}) {
    EXPECT_EQ(PerMilleText(s.perMille), s.text) << s.perMille;
  }
  EXPECT_EQ(PerMille(1025, 4100), 250);
  EXPECT_EQ(PerMille(1, 50'000'000), 0);
  // Near the largest size the header can give, the product stays exact.
  EXPECT_EQ(PerMille(99'999'999, 99'999'999), 1000);
  EXPECT_EQ(PerMille(50'000'000, 99'999'999), 500);
  EXPECT_EQ(ProgressBar(1025, 4100), "|||||||");
  EXPECT_EQ(ProgressBar(4101, 4100), std::string(30, '|'));
  EXPECT_EQ(ProgressBar(1, 4100), "");
}

TEST(MapCatalogue, EndMessage) {
  EXPECT_EQ(DownloadEndMessage(3, 1), "选中3个，下载成功1个，失败2个！");
  EXPECT_EQ(DownloadEndMessage(0, 0), "选中0个，下载成功0个，失败0个！");
}

}  // namespace
}  // namespace velkhorn::online

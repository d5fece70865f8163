// The start sequence's replies: reading them back, framing, link rotation, the news page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/news.h"
#include "online/web_text.h"

namespace velkhorn::online {
namespace {

using List = std::vector<std::string>;

TEST(OnlineStep, LinksThenCatalogueThenNews) {
  const List none{std::string(kNoDataElement)};
  EXPECT_EQ(NextStep(none, false), OnlineStep::Links);
  EXPECT_EQ(NextStep({"", "a$http://x", "http://c"}, false), OnlineStep::Catalogue);
  EXPECT_EQ(NextStep(none, true), OnlineStep::News);
}

struct LinesCase {
  std::string reply;
  bool catalogue;
  std::string text;
};

class LinesCases : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesCases, ReadsBack) {
  EXPECT_EQ(JoinReplyLines(ReplyFileContent(GetParam().reply), GetParam().catalogue), GetParam().text) << GetParam().reply;
}

INSTANTIATE_TEST_SUITE_P(
    Online, LinesCases,
    ::testing::Values(LinesCase{"<tovrinak>|a$b|<tovrinak>", false, "<tovrinak>|a$b|<tovrinak>"},
                      LinesCase{"<tovrinak>|a\r\n$b|\n<tovrinak>\r\n", false, "<tovrinak>|a$b|<tovrinak>"},
                      LinesCase{"a|b\r\nc|d.rar\r\n", true, "$a|b$c|d.rar"},
                      LinesCase{"a\n\nb.rar", true, "$a$$b.rar"},
                      LinesCase{"a\rb.rar", true, "$a$b.rar"},
                      // shorter than the line "m" it was written over
                      LinesCase{"", false, "m"}, LinesCase{"x", false, "x"}, LinesCase{"xy", true, "$xy"}));

TEST(Framing, BodyBetweenTheFirstAndLastTenCharacters) {
  EXPECT_EQ(FramedBody("<tovrinak>|a|b<tovrinak>"), "|a|b");
  EXPECT_EQ(FramedBody("<tovrinak>|<tovrinak>"), "|");
  EXPECT_EQ(FramedBody("<tovrinak>|a|b"), "");
  EXPECT_EQ(FramedBody("<tovrinak>a|<tovrinak>"), "");
  EXPECT_TRUE(IsAcceptedReply("$x|y|z|http://h/m.rar"));
  EXPECT_TRUE(IsAcceptedReply("<tovrinak>|<tovrinak>"));
  EXPECT_FALSE(IsAcceptedReply("<html>404</html>"));
  EXPECT_FALSE(IsAcceptedReply("x.RAR"));
  EXPECT_FALSE(IsAcceptedReply(""));
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  for (const char* good : {"http://a", "HTTPS://b.c/d?e=f&g#h", "http://127.0.0.1:8080/war3"}) EXPECT_TRUE(IsWebAddress(good)) << good;
  for (const char* bad : {"", "http://", "http:///x", "file:///c:/x.exe", "javascript:alert(1)", "c:\\x.exe",
                          "ftp://a", "http://a b", "http://a\"onclick=x", "http://a'", "http://a<b", "\\\\server\\share",
                          "mailto:a@b", " http://a"}) {
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
  }
  EXPECT_EQ(CatalogueAddress({"", "a$http://x", "http://c/maps.asp"}), "http://c/maps.asp");
  EXPECT_EQ(CatalogueAddress({"", "a$http://x", "file:///c:/maps"}), "");
  EXPECT_EQ(CatalogueAddress({"tovrinak"}), "");
}

// Which labels a group sets, as "text>url" or "-" for a label that keeps what it showed.
std::vector<std::string> Shown(const LinkRotation& rotation) {
  std::vector<std::string> out;
  for (const auto& s : rotation.Current()) out.push_back(s.set ? s.slot.text + ">" + s.slot.url : "-");
  return out;
}

LinkRotation Loaded(const List& links) {
  LinkRotation rotation;
  rotation.Load(links);
  return rotation;
}

TEST(LinkRotation, TwoRecordsFillTwoLabels) {
  const List links = SplitText(FramedBody("<tovrinak>|甲$http://a|乙$http://b|http://c/maps.asp<tovrinak>"), "|");
  LinkRotation rotation = Loaded(links);
  EXPECT_EQ(Shown(rotation), (List{"甲>http://a", "乙>http://b", "-"}));
  rotation.Advance();
  EXPECT_EQ(rotation.group, 1);
}

TEST(LinkRotation, FiveRecordsAlternateInTwoGroups) {
  LinkRotation rotation =
      Loaded(SplitText("|1$http://1|2$http://2|3$http://3|4$http://4|5$http://5|http://c/maps.asp", "|"));
  // What was read when the records arrived is all the rotation needs afterwards.
  EXPECT_EQ(Shown(rotation), (List{"1>http://1", "2>http://2", "3>http://3"}));
  rotation.Advance();
  EXPECT_EQ(rotation.group, 2);
  EXPECT_EQ(Shown(rotation), (List{"4>http://4", "5>http://5", "-"}));
  rotation.Advance();
  EXPECT_EQ(rotation.group, 1);
}

TEST(LinkRotation, IncompleteOrForeignRecordsLeaveTheirLabel) {
  EXPECT_EQ(Shown(Loaded({"", "$http://a", "b$", "c$file:///c:/x.exe", "d$http://d"})), (List{"-", "-", "-"}));
  EXPECT_EQ(Shown(Loaded({"tovrinak"})), (List{"-", "-", "-"}));
  EXPECT_EQ(Shown(Loaded({"", "a$http://a"})), (List{"-", "-", "-"}));  // two elements: not yet links
}

TEST(LinkRotation, ARecordLongerThanAnyLinkIsNoLink) {
  const std::string start = "甲$http://a/";
  const std::string longest = start + std::string(kMaxLinkRecordBytes - start.size(), 'x');
  ASSERT_EQ(longest.size(), kMaxLinkRecordBytes);
  const std::string huge = "乙$http://b/" + std::string(8 << 20, 'y');
  LinkRotation rotation = Loaded({"", longest, huge, "丙$http://c", "http://c/maps.asp"});
  const auto shown = rotation.Current();
  EXPECT_TRUE(shown[0].set);
  EXPECT_EQ(shown[0].slot.text, "甲");
  EXPECT_FALSE(shown[1].set) << "an eight-megabyte record leaves its label as it was";
  EXPECT_TRUE(shown[1].slot.url.empty()) << "and none of it is kept";
  EXPECT_EQ(shown[2].slot.text, "丙");
}

TEST(NewsPage, HeadlineCommandAndItemsTwoToALine) {
  const List body = SplitText(FramedBody("<tovrinak>|头条$2.1$下载新版|http://n/1$标题一$公告|http://n/2$标题二$更新|"
                                         "javascript:x$标题三$坏|bad$record|尾<tovrinak>"),
                              "|");
  ASSERT_TRUE(HasNewsItems(body));
  const pages::Page page = BuildNewsPage(body);
  ASSERT_EQ(page.commands.size(), 1u);
  EXPECT_EQ(page.commands[0].caption, "下载新版");
  EXPECT_EQ(page.commands[0].title, "当前版本2.0，已经有新版本2.1，点击[是]进入官方网站！");
  EXPECT_NE(page.html.find("<center class=title>头条　　　<a href=\"javascript:void(0);\" onclick=\"document.title='"
                           "当前版本2.0，已经有新版本2.1，点击[是]进入官方网站！';\">下载新版</a></center>"),
            std::string::npos);
  EXPECT_NE(page.html.find("<span class=double><span class=newslink0><a href=\"http://n/1\" title=\"标题一\" "
                           "target=\"_blank\" class=text>(公告)标题一</a></span><span class=newslink1><a href=\"http://n/2\""),
            std::string::npos);
  // an item whose address is not the web's is shown but not linked
  EXPECT_EQ(page.html.find("javascript:x"), std::string::npos);
  EXPECT_NE(page.html.find("<span class=newslink0><span title=\"标题三\" class=text>(坏)标题三</span></span>"), std::string::npos);
  ASSERT_EQ(page.links.size(), 2u);
  EXPECT_EQ(page.links[1].url, "http://n/2");
  EXPECT_EQ(page.links[1].caption, "(更新)标题二");
  // a record without three fields and the element after the last "|" are not shown
  EXPECT_EQ(page.html.find("record"), std::string::npos);
  EXPECT_EQ(page.html.find("尾"), std::string::npos);
}

TEST(NewsPage, NewestVersionTwoPointZeroAnswersLatest) {
  EXPECT_EQ(UpdateCommand("2.0"), kLatestCommand);
  const pages::Page page = BuildNewsPage(SplitText("|头条$2.0$检查更新|http://n/1$a$b|", "|"));
  ASSERT_EQ(page.commands.size(), 1u);
  EXPECT_EQ(page.commands[0].title, "nowislast");
  EXPECT_FALSE(HasNewsItems(SplitText("|头条$2.0$检查更新|", "|")));
}

}  // namespace
}  // namespace velkhorn::online

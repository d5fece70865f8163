#include "online/news.h"

#include <algorithm>

#include "online/service.h"
#include "online/web_text.h"
#include "pages/escape.h"

namespace velkhorn::online {
namespace {

constexpr std::string_view kNewsHead =
    "<html><head><title></title><style>"
    "body{background-color:#CEE6F7;margin-left:0px;margin-top:0px;margin-right:0px;margin-bottom:0px;"
    "text-align:left;font-size:12px;border:1px solid #066BAF;}"
    "a:link,a:active,a:visited{color:#0062f7;text-decoration:none;}"
    "a:hover{color:#0062f7;text-decoration:underline;}"
    ".text{width:190px;padding:2px;overflow:hidden;text-overflow:ellipsis;white-space:nowrap;}"
    ".title{font-size:14px;width:300px;padding:5px;overflow:hidden;text-overflow:ellipsis;white-space:nowrap;}"
    ".double{width:397px,align:center;}.newslink0{width:190px;float:left;}.newslink1{width:190px;float:right;}"
    "</style></head><body>"
    "<div style=\"overflow:hidden;text-overflow:ellipsis;white-space:nowrap;width:397px;height:125px;\">";

// The tag is cut from each end; the "|" after the opening one stays with the body.
constexpr std::size_t kFrameCut = kFrameClose.size();

}  // namespace

OnlineStep NextStep(const std::vector<std::string>& linkSplit, bool haveCatalogue) {
  if (haveCatalogue) return OnlineStep::News;
  if (linkSplit.size() <= 1) return OnlineStep::Links;
  return OnlineStep::Catalogue;
}

std::string ReplyFileContent(std::string_view reply) {
  std::string content(reply);
  constexpr std::string_view kFirstLine = "m\r\n";
  if (content.size() < kFirstLine.size()) content.append(kFirstLine.substr(content.size()));
  return content;
}

std::string JoinReplyLines(std::string_view fileContent, bool catalogue) {
  std::string text;
  std::size_t pos = 0;
  while (pos < fileContent.size()) {
    std::size_t end = fileContent.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = fileContent.size();
    if (catalogue) text += '$';
    text.append(fileContent.substr(pos, end - pos));
    pos = end;
    if (pos < fileContent.size() && fileContent[pos] == '\r') ++pos;
    else if (pos < fileContent.size()) ++pos;  // a lone LF
    else break;
    if (fileContent[pos - 1] == '\r' && pos < fileContent.size() && fileContent[pos] == '\n') ++pos;
  }
  return text;
}

bool IsFramed(std::string_view text) {
  return text.size() >= kFrameOpen.size() + kFrameClose.size() && text.substr(0, kFrameOpen.size()) == kFrameOpen &&
         text.substr(text.size() - kFrameClose.size()) == kFrameClose;
}

std::string FramedBody(std::string_view text) {
  if (!IsFramed(text)) return {};
  return std::string(text.substr(kFrameCut, text.size() - 2 * kFrameCut));
}

bool IsAcceptedReply(std::string_view text) {
  constexpr std::string_view kArchive = ".rar";
  return IsFramed(text) || (text.size() >= kArchive.size() && text.substr(text.size() - kArchive.size()) == kArchive);
}

std::string CatalogueAddress(const std::vector<std::string>& linkSplit) {
  if (linkSplit.size() <= 1 || !IsWebAddress(linkSplit.back())) return {};
  return linkSplit.back();
}

void LinkRotation::Load(const std::vector<std::string>& linkSplit) {
  records_.clear();
  groups_ = linkSplit.empty() ? 0 : static_cast<int>((linkSplit.size() - 1) / 3);
  if (linkSplit.size() <= 2) return;
  // Only the records a group can show: 3 per group, up to the last element.
  const std::size_t count = std::min(linkSplit.size() - 1, static_cast<std::size_t>(groups_) * 3 + 3);
  records_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& record = linkSplit[i + 1];
    if (record.size() > kMaxLinkRecordBytes) continue;
    const std::vector<std::string> fields = SplitText(record + "$", "$");
    Shown& s = records_[i];
    s.slot = {fields[0], fields[1]};
    s.set = !s.slot.text.empty() && IsWebAddress(s.slot.url);
  }
}

std::vector<LinkRotation::Shown> LinkRotation::Current() const {
  std::vector<Shown> shown(3);
  if (records_.empty()) return shown;
  for (int k = 1; k <= 3; ++k) {
    const std::size_t index = static_cast<std::size_t>(3 * group - 3 + k - 1);
    if (index < records_.size()) shown[static_cast<std::size_t>(k - 1)] = records_[index];
  }
  return shown;
}

void LinkRotation::Advance() { group = group < groups_ ? group + 1 : 1; }

bool HasNewsItems(const std::vector<std::string>& bodyElements) { return bodyElements.size() >= 4; }

std::string UpdateCommand(std::string_view newest) {
  if (newest == kProgramVersion) return std::string(kLatestCommand);
  return "当前版本" + std::string(kProgramVersion) + "，已经有新版本" + std::string(newest) + "，点击[是]进入官方网站！";
}

pages::Page BuildNewsPage(const std::vector<std::string>& bodyElements) {
  pages::Page page;
  std::string& html = page.html;
  html = kNewsHead;
  using Look = pages::Run::Look;
  pages::Section& section = page.document.AddSection("新闻");
  for (std::size_t r = 1; r + 2 <= bodyElements.size(); ++r) {
    const std::vector<std::string> fields = SplitText(bodyElements[r], "$");
    if (fields.size() != 3) continue;
    if (r == 1) {
      const std::string command = UpdateCommand(fields[1]);
      // The headline and the caption are the service's texts like every other: written as text.
      html += "<center class=title>" + pages::EscapeHtml(fields[0]) +
              "　　　<a href=\"javascript:void(0);\" onclick=\"" + pages::TitleCommandScript(command) + "\">" +
              pages::EscapeHtml(fields[2]) + "</a></center>";
      page.commands.push_back({fields[2], command});
      section.AddLine().Add(fields[0] + "　　　", Look::Heading).Add(fields[2], Look::Link);
      continue;
    }
    if (r % 2 == 0) html += "<span class=double>";
    html += "<span class=newslink" + std::to_string(r % 2) + ">";
    const std::string shown = "(" + fields[2] + ")" + fields[1];
    // The service's texts go into the page as text: a quote or a bracket in them must not end an attribute.
    const std::string title = pages::EscapeHtml(fields[1]);
    if (IsWebAddress(fields[0])) {
      html += "<a href=\"" + pages::EscapeHtml(fields[0]) + "\" title=\"" + title + "\" target=\"_blank\" class=text>" +
              pages::EscapeHtml(shown) + "</a>";
      page.links.push_back({shown, fields[0]});
      section.AddLine().Add(shown, Look::Link);
    } else {
      // An address that is not the web's is shown without being offered.
      html += "<span title=\"" + title + "\" class=text>" + pages::EscapeHtml(shown) + "</span>";
      section.AddLine().Add(shown);
    }
    html += "</span>";
    if (r % 2 == 1) html += "</span>";
  }
  html += pages::kPageEnd;
  html += pages::kGuardScript;
  html += "</script>";
  return page;
}

}  // namespace velkhorn::online

#pragma once
// The online data fetched at start, one request after another: the links, the map catalogue and the
// news. Their reply texts, the link rotation, the news page and its update notice.
#include <string>
#include <string_view>
#include <vector>

#include "pages/page.h"

namespace velkhorn::online {

// The program's own version, as the news request and the version test name it.
inline constexpr std::string_view kProgramVersion = "2.0";
inline constexpr std::string_view kLatestCommand = "nowislast";
inline constexpr std::string_view kLatestMessage = "当前已经是最新版本！";
// The list that stands in for links and catalogue before their replies arrive.
inline constexpr std::string_view kNoDataElement = "tovrinak";

// What the start sequence asks for next.
enum class OnlineStep { Links, Catalogue, News };
// The links count as present when their list has more than one element.
OnlineStep NextStep(const std::vector<std::string>& linkSplit, bool haveCatalogue);

// A reply as the program reads it back from its temporary file: the bytes written over a file that held
// the line "m", so that a reply shorter than that line keeps the line's rest; then read line by line
// (CR LF, CR or LF end a line) and joined with nothing between, or each line after a "$" for the catalogue.
std::string ReplyFileContent(std::string_view reply);
std::string JoinReplyLines(std::string_view fileContent, bool catalogue);

// The body of a framed reply ("<tovrinak>|" … "<tovrinak>"): the text between the first and the last
// ten characters, so it begins with "|". Empty when the reply is not framed.
bool IsFramed(std::string_view text);
std::string FramedBody(std::string_view text);
// Only framed texts and texts ending in ".rar" (the catalogue) are taken.
bool IsAcceptedReply(std::string_view text);

// The catalogue address: the last element of the links list, when the links have arrived and it is a
// web address; empty otherwise (nothing is requested then).
std::string CatalogueAddress(const std::vector<std::string>& linkSplit);

// The link labels' rotation: three link records at a time from the links list.
struct LinkSlot {
  std::string text;
  std::string url;
};
// A link record is a caption and an address; anything longer is no link.
inline constexpr std::size_t kMaxLinkRecordBytes = 4096;
struct LinkRotation {
  int group = 1;
  // Labels 1 … 3 of the current group; a record without text or address leaves its label as it was
  // (`set` false). A record whose address is not a web address, or that is longer than
  // kMaxLinkRecordBytes, counts as incomplete.
  struct Shown {
    bool set = false;
    LinkSlot slot;
  };
  // The records are read once, when they arrive; the rotation then works on what it kept.
  void Load(const std::vector<std::string>& linkSplit);
  std::vector<Shown> Current() const;
  // Next group: up while below the highest element index divided by three, otherwise back to 1.
  void Advance();

 private:
  std::vector<Shown> records_;  // element 1 on; empty while there are no links (two elements or fewer)
  int groups_ = 0;
};

// The news page from the framed body split at "|": a headline with the version link, then the news
// items two to a line. A body of fewer than four elements makes no page (HasNewsItems).
bool HasNewsItems(const std::vector<std::string>& bodyElements);
pages::Page BuildNewsPage(const std::vector<std::string>& bodyElements);
// The version link's command for the newest version the headline names.
std::string UpdateCommand(std::string_view newest);

}  // namespace velkhorn::online

#include "platform/http.h"

#include <algorithm>

#include "ui/text.h"

namespace velkhorn::platform {

std::string HttpMethod(std::string_view method) { return ui::AsciiUpperCopy(method); }

void HttpReplyBuffer::SetHead(int status, std::string rawHeaders) {
  status_ = status;
  headers_ = std::move(rawHeaders);
}

std::string HttpReplyBuffer::Header(std::string_view name) const {
  std::string_view rest = headers_;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !ui::EqualNoCase(line.substr(0, colon), name)) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return std::string(value);
  }
  return {};
}

std::string HttpReplyBuffer::TakeChunk(std::size_t maxBytes) {
  std::size_t take = std::min(maxBytes, body_.size() - read_);
  std::string piece = body_.substr(read_, take);
  read_ += take;
  return piece;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace velkhorn::platform

#pragma once
// Whether outside text reaches a generated page only as text. A page is built twice: once from the
// hostile texts, once from the same texts with every character that means something to markup, or ends a
// script string, replaced by "x". Escaped, each such character becomes an entity or an escape sequence;
// reading those back as "x" must give the second page exactly. A character that went in raw (a "<" that
// opens a tag, a quote that ends an attribute or a script string, an "&" that starts an entity) leaves the
// pages different.
#include <string>
#include <string_view>

namespace velkhorn::pagetest {

inline bool IsMarkupCharacter(char c) { return c == '<' || c == '>' || c == '"' || c == '\'' || c == '&'; }

// The text with every markup character replaced by "x": what the neutral page is built from.
inline std::string Neutral(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsMarkupCharacter(c)) c = 'x';
  }
  return out;
}

// The page with each escaped form of a markup character read as "x": the entities, and a script string's
// escaped quote (inside an attribute its quote is an entity too).
inline std::string EscapesAsX(std::string_view page) {
  static constexpr std::string_view kForms[] = {"\\&#39;", "\\'", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
  std::string out;
  out.reserve(page.size());
  for (std::size_t i = 0; i < page.size();) {
    bool matched = false;
    for (std::string_view form : kForms) {
      if (page.substr(i, form.size()) == form) {
        out += 'x';
        i += form.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += page[i++];
  }
  return out;
}

// True when the page built from hostile texts differs from the neutral one only by escapes.
inline bool OnlyEscapesDiffer(std::string_view hostilePage, std::string_view neutralPage) {
  return EscapesAsX(hostilePage) == EscapesAsX(neutralPage);
}

}  // namespace velkhorn::pagetest

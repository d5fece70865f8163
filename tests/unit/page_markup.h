#pragma once
// Whether outside text reaches a generated page only as text. A page is built twice: once from the
// hostile texts, once from the same texts with every character that means something to markup replaced
// by "x". Escaped, each such character becomes an entity (inside a script string first a backslash escape);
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

// The page with the program's script strings ("document.title='...'", written inside attributes, so their
// own quotes inside are entities) read back to the text they carry, then every entity of a markup character
// read as "x". A raw quote inside such a string ends it early, so the rest is read as markup and shows.
inline std::string EscapesAsX(std::string_view page) {
  constexpr std::string_view kScriptString = "document.title='";
  std::string text;
  text.reserve(page.size());
  for (std::size_t i = 0; i < page.size();) {
    if (page.substr(i, kScriptString.size()) != kScriptString) {
      text += page[i++];
      continue;
    }
    text += kScriptString;
    i += kScriptString.size();
    while (i < page.size() && page[i] != '\'') {
      if (page[i] == '\\' && i + 1 < page.size()) ++i;  // the escaped character stands for itself
      text += page[i++];
    }
  }
  static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    for (std::string_view entity : kEntities) {
      if (std::string_view(text).substr(i, entity.size()) == entity) {
        out += 'x';
        i += entity.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

// True when the page built from hostile texts differs from the neutral one only by escapes.
inline bool OnlyEscapesDiffer(std::string_view hostilePage, std::string_view neutralPage) {
  return EscapesAsX(hostilePage) == EscapesAsX(neutralPage);
}

}  // namespace velkhorn::pagetest

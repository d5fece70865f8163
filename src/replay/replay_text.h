#pragma once
// Texts taken from a replay: UTF-8 bytes turned into well-formed text, and text made safe for a page.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velkhorn::replay {

// Decodes the bytes as UTF-8; every ill-formed sequence becomes U+FFFD, so the result is always valid UTF-8.
std::string Utf8ToText(std::span<const std::uint8_t> bytes);
std::string Utf8ToText(std::string_view bytes);

// "&", "<", ">" and both quote marks as HTML entities, so the text is safe in any attribute too.
std::string EscapeHtml(std::string_view text);
void AppendEscapedHtml(std::string& out, std::string_view text);

}  // namespace velkhorn::replay

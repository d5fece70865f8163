#include "settings/profile.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "settings/gbk.h"
#include "settings/paths.h"
#include "ui/text.h"

namespace velkhorn::settings {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One line of the file: where it is, and what it is.
struct Line {
  enum class Type { Blank, Section, Key } type = Type::Blank;
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // the byte after the line's text, before its "\n"
  std::string name;       // section or key name, UTF-8
  std::optional<std::string> value;  // raw GBK value of a key line that has "="
};

// Position of the last `c` in the GBK text, stepping over double-byte characters; npos when none.
std::size_t FindLastGbk(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t pos = 0; pos < s.size(); pos += GbkCharLength(s, pos)) {
    if (s[pos] == c) found = pos;
  }
  return found;
}

std::size_t FindFirstGbk(std::string_view s, char c) {
  for (std::size_t pos = 0; pos < s.size(); pos += GbkCharLength(s, pos)) {
    if (s[pos] == c) return pos;
  }
  return std::string_view::npos;
}

std::vector<Line> ParseLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    Line line;
    line.begin = pos;
    line.end = end;
    const std::string_view text = Trim(bytes.substr(pos, end - pos));
    if (text.empty()) {
      line.type = Line::Type::Blank;
    } else if (text.front() == '[' && FindLastGbk(text, ']') != std::string_view::npos &&
               FindLastGbk(text, ']') > 0) {
      line.type = Line::Type::Section;
      line.name = GbkToUtf8(Trim(text.substr(1, FindLastGbk(text, ']') - 1)));
    } else {
      line.type = Line::Type::Key;
      const std::size_t eq = FindFirstGbk(text, '=');
      if (eq == std::string_view::npos) {
        line.name = GbkToUtf8(Trim(text));
      } else {
        line.name = GbkToUtf8(Trim(text.substr(0, eq)));
        line.value = std::string(Trim(text.substr(eq + 1)));
      }
    }
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

// Index of the first section line named `section`; npos when none.
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].type == Line::Type::Section && ui::EqualNoCase(lines[i].name, section)) return i;
  }
  return std::string_view::npos;
}

std::string StripQuotes(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view fileBytes, std::string_view section,
                                            std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  const std::vector<Line> lines = ParseLines(fileBytes);
  const std::size_t s = FindSection(lines, section);
  if (s == std::string_view::npos) return std::nullopt;
  for (std::size_t i = s + 1; i < lines.size() && lines[i].type != Line::Type::Section; ++i) {
    if (lines[i].type == Line::Type::Key && ui::EqualNoCase(lines[i].name, key)) return lines[i].value;
  }
  return std::nullopt;
}

std::string UpdateProfileBytes(std::string_view fileBytes, std::string_view section, std::string_view key,
                               std::string_view valueGbk) {
  section = Trim(section);
  key = Trim(key);
  std::string value(valueGbk);
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const std::vector<Line> lines = ParseLines(fileBytes);
  const std::size_t s = FindSection(lines, section);
  std::string out;
  if (s == std::string_view::npos) {
    out.assign(fileBytes);
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += "[" + Utf8ToGbk(section) + "]\r\n" + Utf8ToGbk(key) + "=" + value + "\r\n";
    return out;
  }
  std::size_t lastFilled = s;
  for (std::size_t i = s + 1; i < lines.size() && lines[i].type != Line::Type::Section; ++i) {
    const Line& line = lines[i];
    if (line.type == Line::Type::Key && ui::EqualNoCase(line.name, key)) {
      // Keep the line's leading blanks and the key as the file spells it.
      const std::string_view raw = fileBytes.substr(line.begin, line.end - line.begin);
      const bool crlf = !raw.empty() && raw.back() == '\r';
      const std::size_t keyStart = line.begin + raw.find_first_not_of(" \t\r\v\f\x1a");
      std::string_view rawKey = Trim(raw);
      const std::size_t eq = FindFirstGbk(rawKey, '=');
      if (eq != std::string_view::npos) rawKey = Trim(rawKey.substr(0, eq));
      out.assign(fileBytes.substr(0, keyStart));
      out.append(rawKey);
      out += "=" + value;
      if (crlf) out += '\r';
      out.append(fileBytes.substr(line.end));
      return out;
    }
    if (line.type != Line::Type::Blank) lastFilled = i;
  }
  // A new key after the last non-blank line of the section.
  const Line& after = lines[lastFilled];
  std::size_t insertAt = after.end;
  std::string insert = Utf8ToGbk(key) + "=" + value + "\r\n";
  if (insertAt < fileBytes.size()) {
    ++insertAt;  // after the "\n"
  } else {
    insert = "\r\n" + insert;  // the last line had no line end
    if (!fileBytes.empty() && fileBytes.back() == '\r') insert = "\n" + insert.substr(2);
  }
  out.assign(fileBytes.substr(0, insertAt));
  out += insert;
  out.append(fileBytes.substr(insertAt));
  return out;
}

std::optional<std::string> ReadFileContent(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool ReplaceFileContent(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp = file;
  temp += ".velkhorn-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::size_t bufferSize) {
  if (bufferSize < 2) return {};
  const std::optional<std::string> bytes = ReadFileContent(file);
  if (!bytes) return {};
  const std::optional<std::string> value = FindProfileValue(*bytes, section, key);
  if (!value) return {};
  return GbkToUtf8(GbkPrefix(StripQuotes(*value), bufferSize - 1));
}

bool WriteIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  return WriteIniStrings(file, section, {{std::string(key), std::string(value)}});
}

bool WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& keyValues) {
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::optional<std::string> old = ReadFileContent(file);
    if (!old) return false;
    bytes = std::move(*old);
  } else if (ec) {
    return false;
  }
  for (const auto& [key, value] : keyValues) bytes = UpdateProfileBytes(bytes, section, key, Utf8ToGbk(value));
  return ReplaceFileContent(file, bytes);
}

void IniFile::Set(std::string_view path) {
  while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
  path_ = PathFromUtf8(path);
}

void IniFile::Set(const std::filesystem::path& path) { Set(std::string_view(Utf8FromPath(path))); }

std::string IniFile::Read(std::string_view section, std::string_view key, std::size_t bufferSize) const {
  if (path_.empty()) return {};
  return ReadIniString(path_, section, key, bufferSize);
}

bool IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  if (path_.empty()) return false;
  return WriteIniString(path_, section, key, value);
}

}  // namespace velkhorn::settings

namespace velkhorn::settings {

bool IniFile::WriteAll(std::string_view section,
                       const std::vector<std::pair<std::string, std::string>>& keyValues) const {
  if (path_.empty()) return false;
  return WriteIniStrings(path_, section, keyValues);
}

}  // namespace velkhorn::settings

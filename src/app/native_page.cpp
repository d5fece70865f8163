#include "app/native_page.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace velkhorn::app {
namespace {

using Look = pages::Run::Look;

struct NamedColour {
  std::string_view name;
  ui::Colour colour;
};

// The page colours the generated pages name, then the players' colours as the game shows them.
constexpr NamedColour kNamedColours[] = {
    {"green", ui::Colour::Rgb(0x00, 0x80, 0x00)},      {"black", ui::Colour::Rgb(0, 0, 0)},
    {"red", ui::Colour::Rgb(0xFF, 0x03, 0x03)},        {"blue", ui::Colour::Rgb(0x00, 0x42, 0xFF)},
    {"teal", ui::Colour::Rgb(0x1C, 0xE6, 0xB9)},       {"purple", ui::Colour::Rgb(0x54, 0x00, 0x81)},
    {"yellow", ui::Colour::Rgb(0xFF, 0xFC, 0x01)},     {"orange", ui::Colour::Rgb(0xFE, 0x8A, 0x0E)},
    {"pink", ui::Colour::Rgb(0xE5, 0x5B, 0xB0)},       {"gray", ui::Colour::Rgb(0x95, 0x96, 0x97)},
    {"light-blue", ui::Colour::Rgb(0x7E, 0xBF, 0xF1)}, {"dark-green", ui::Colour::Rgb(0x10, 0x62, 0x46)},
    {"brown", ui::Colour::Rgb(0x4E, 0x2A, 0x04)},      {"maroon", ui::Colour::Rgb(0x9B, 0x00, 0x00)},
    {"navy", ui::Colour::Rgb(0x00, 0x00, 0xC3)},       {"turquoise", ui::Colour::Rgb(0x00, 0xEA, 0xFF)},
    {"violet", ui::Colour::Rgb(0xBE, 0x00, 0xFE)},     {"wheat", ui::Colour::Rgb(0xEB, 0xCD, 0x87)},
    {"peach", ui::Colour::Rgb(0xF8, 0xA4, 0x8B)},      {"mint", ui::Colour::Rgb(0xBF, 0xFF, 0x80)},
    {"lavender", ui::Colour::Rgb(0xDC, 0xB9, 0xEB)},   {"coal", ui::Colour::Rgb(0x28, 0x28, 0x28)},
    {"snow", ui::Colour::Rgb(0xEB, 0xF0, 0xFF)},       {"emerald", ui::Colour::Rgb(0x00, 0x78, 0x1E)},
    {"peanut", ui::Colour::Rgb(0xA4, 0x6F, 0x33)},
};

// The looks' colours where a run names none, as the pages' style sheets give them.
constexpr ui::Colour kTextColour = ui::Colour::Rgb(0, 0, 0);
constexpr ui::Colour kLinkColour = ui::Colour::Rgb(0x00, 0x62, 0xF7);
constexpr ui::Colour kEmphasisColour = ui::Colour::Rgb(0xFF, 0x66, 0x33);
constexpr ui::Colour kHeadingColour = ui::Colour::Rgb(0x00, 0x33, 0xCC);
constexpr ui::Colour kWarningColour = ui::Colour::Rgb(0xFF, 0x00, 0x00);
constexpr ui::Colour kBarColour = ui::Colour::Rgb(0x1E, 0x6F, 0xD9);

constexpr std::string_view kBarGlyph = "█";
constexpr int kLongestBar = 30;  // glyphs of the largest value's bar
constexpr int kColumnGap = 12;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ui::RichText::Run Styled(const pages::Run& run) {
  ui::RichText::Run out;
  out.text = run.text;
  out.colour = PageColourNamed(run.colour);
  switch (run.look) {
    case Look::Plain: break;
    case Look::Heading: out.bold = true; if (!out.colour.set) out.colour = kHeadingColour; break;
    case Look::Emphasis: if (!out.colour.set) out.colour = kEmphasisColour; break;
    case Look::Link: out.underline = true; if (!out.colour.set) out.colour = kLinkColour; break;
    case Look::Mark: if (!out.colour.set) out.colour = kTextColour; break;
    case Look::Warning: if (!out.colour.set) out.colour = kWarningColour; break;
  }
  return out;
}

ui::RichText::Paragraph LineParagraph(const pages::Line& line) {
  ui::RichText::Paragraph p;
  p.centred = line.centred;
  for (const pages::Run& run : line.runs) p.runs.push_back(Styled(run));
  return p;
}

}  // namespace

ui::Colour PageColourNamed(std::string_view name) {
  if (name.size() == 7 && name[0] == '#') {
    int v[6];
    for (int i = 0; i < 6; ++i) {
      v[i] = HexDigit(name[static_cast<std::size_t>(i) + 1]);
      if (v[i] < 0) return {};
    }
    return ui::Colour::Rgb(static_cast<unsigned char>(v[0] * 16 + v[1]), static_cast<unsigned char>(v[2] * 16 + v[3]),
                           static_cast<unsigned char>(v[4] * 16 + v[5]));
  }
  for (const NamedColour& c : kNamedColours) {
    if (c.name == name) return c.colour;
  }
  return {};
}

int EstimatedTextWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = base::Utf8SequenceLength(static_cast<unsigned char>(text[i]));
    width += n >= 3 ? 12 : 7;
    i += n;
  }
  return width;
}

std::string ShortenedInTheMiddle(std::string_view text, int width) {
  if (EstimatedTextWidth(text) <= width) return std::string(text);
  // Whole characters from both ends, alternately, while the ellipsis still fits between them.
  constexpr std::string_view kEllipsis = "…";
  int room = width - EstimatedTextWidth(kEllipsis);
  std::size_t head = 0, tail = text.size();
  bool fromFront = true;
  while (head < tail) {
    std::size_t n;
    if (fromFront) {
      n = base::Utf8SequenceLength(static_cast<unsigned char>(text[head]));
    } else {
      std::size_t start = tail - 1;
      while (start > head && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      n = tail - start;
    }
    const int w = EstimatedTextWidth(fromFront ? text.substr(head, n) : text.substr(tail - n, n));
    if (w > room) break;
    room -= w;
    if (fromFront) head += n;
    else tail -= n;
    fromFront = !fromFront;
  }
  return std::string(text.substr(0, head)) + std::string(kEllipsis) + std::string(text.substr(tail));
}

std::vector<ui::RichText::Paragraph> SectionParagraphs(const pages::Section& section) {
  std::vector<ui::RichText::Paragraph> out;
  for (const pages::Block& block : section.blocks) {
    switch (block.kind) {
      case pages::Block::Kind::Lines:
      case pages::Block::Kind::List:
        for (const pages::Line& line : block.lines) out.push_back(LineParagraph(line));
        break;
      case pages::Block::Kind::Table: {
        std::vector<int> widths;
        for (const auto& row : block.rows) {
          if (row.size() > widths.size()) widths.resize(row.size(), 0);
          for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], EstimatedTextWidth(row[c].Text()));
        }
        std::vector<int> stops;
        int x = 0;
        for (std::size_t c = 0; c + 1 < widths.size(); ++c) stops.push_back(x += widths[c] + kColumnGap);
        for (const auto& row : block.rows) {
          ui::RichText::Paragraph p;
          p.tabStops = stops;
          for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) p.runs.push_back({"\t", {}, false, false});
            for (const pages::Run& run : row[c].runs) p.runs.push_back(Styled(run));
          }
          out.push_back(std::move(p));
        }
        break;
      }
      case pages::Block::Kind::Chart: {
        const pages::Chart& chart = block.chart;
        if (!chart.caption.empty()) out.push_back({{{chart.caption, kHeadingColour, true, false}}, false, {}});
        double largest = 0;
        int labelWidth = 0;
        for (const auto& bar : chart.bars) {
          largest = std::max(largest, bar.value);
          labelWidth = std::max(labelWidth, EstimatedTextWidth(bar.label));
        }
        const ui::Colour colour = chart.colour.empty() ? kBarColour : PageColourNamed(chart.colour);
        for (const auto& bar : chart.bars) {
          const int glyphs = largest > 0 ? static_cast<int>(std::lround(bar.value / largest * kLongestBar)) : 0;
          std::string bars;
          for (int i = 0; i < glyphs; ++i) bars += kBarGlyph;
          ui::RichText::Paragraph p;
          p.tabStops = {labelWidth + kColumnGap};
          p.runs.push_back({bar.label + "\t", {}, false, false});
          if (!bars.empty()) p.runs.push_back({bars, colour.set ? colour : kBarColour, false, false});
          p.runs.push_back({" " + bar.valueText, {}, false, false});
          out.push_back(std::move(p));
        }
        break;
      }
    }
  }
  return out;
}

}  // namespace velkhorn::app

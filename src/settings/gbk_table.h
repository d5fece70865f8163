#pragma once
// The generated code page 936 tables (tools/gen_gbk_table.py). Use settings/gbk.h, not these.
#include <cstddef>
#include <cstdint>

namespace velkhorn::settings::gbk_detail {

struct BestFit {
  std::uint16_t unicode;
  std::uint16_t bytes;  // one byte (< 0x100) or lead << 8 | trail
};

extern const std::uint16_t kDoubleByte[126 * 191];
extern const BestFit kBestFit[];
extern const std::size_t kBestFitCount;

}  // namespace velkhorn::settings::gbk_detail

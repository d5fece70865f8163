#include "replay/replay_reader.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "replay/file_time.h"
#include "replay/report_page.h"

namespace velkhorn::replay {
namespace {

constexpr std::size_t kHeaderBytes = 0x44;
constexpr std::size_t kDefaultInflatedSize = 8000;  // when a block header ends before its size field

std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// One inflater for all blocks of an analysis.
class BlockInflater {
 public:
  BlockInflater() {
    // zlib's state goes through the C++ allocator, so that it is counted with the rest of the analysis.
    stream_.zalloc = [](voidpf, uInt items, uInt size) -> voidpf {
      return ::operator new(std::size_t{items} * size, std::nothrow);
    };
    stream_.zfree = [](voidpf, voidpf address) { ::operator delete(address); };
    ready_ = inflateInit(&stream_) == Z_OK;
  }
  ~BlockInflater() {
    if (ready_) inflateEnd(&stream_);
  }
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  bool Ready() const { return ready_; }

  // Inflates into exactly `size` bytes at `dest`. Returns how many bytes the block yields: what it inflated
  // to when its stream ended, otherwise its declared size with zeros where nothing was produced.
  std::size_t Inflate(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* dest, std::size_t size) {
    inflateReset(&stream_);
    stream_.next_in = const_cast<Bytef*>(source);
    stream_.avail_in = static_cast<uInt>(sourceSize);
    stream_.next_out = dest;
    stream_.avail_out = static_cast<uInt>(size);
    int rc = inflate(&stream_, Z_FINISH);
    std::size_t produced = size - stream_.avail_out;
    if (rc == Z_STREAM_END) return produced;
    if (size > produced) std::memset(dest + produced, 0, size - produced);
    return size;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

std::string StripTrailingSeparators(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  return std::string(folder);
}

void RemoveAll(std::string& text, std::string_view what) {
  if (what.empty()) return;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    out.append(text, from, at - from);
    from = at + what.size();
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace

int VersionNumberFromField(std::uint32_t field) {
  std::uint32_t value = field >= 10000 ? field - 10000 : (field & 0xFF);
  while (value >= 100) value /= 10;
  return static_cast<int>(value);
}

std::string VersionText(int versionNumber) {
  std::string text = std::to_string(versionNumber);
  if (text.size() == 1) text += ' ';
  return text.substr(0, 2);
}

std::uint32_t ReplayLengthSeconds(std::uint32_t milliseconds) {
  std::uint32_t seconds = milliseconds / 1000;
  std::uint32_t rest = milliseconds % 1000;
  if (rest > 500 || (rest == 500 && (seconds & 1) != 0)) ++seconds;
  return seconds;
}

std::optional<ReplayHeader> ReadReplayHeader(ByteSource& source) {
  std::uint8_t raw[kHeaderBytes] = {};
  auto got = source.ReadAt(0, raw, sizeof raw);
  if (!got || *got < kReplaySignature.size()) return std::nullopt;
  if (std::memcmp(raw, kReplaySignature.data(), kReplaySignature.size()) != 0) return std::nullopt;
  const std::size_t have = *got;
  auto has = [have](std::size_t offset, std::size_t width) { return offset + width <= have; };

  ReplayHeader header;
  if (has(0x1C, 1)) header.firstBlockOffset = raw[0x1C];
  if (has(0x24, 1)) header.layout = raw[0x24] == 0 ? 0 : 1;
  if (has(0x2C, 2)) header.blockCount = Read16(raw + 0x2C);
  if (header.layout == 0) {
    if (has(0x32, 2)) header.versionField = Read16(raw + 0x32);
    if (has(0x34, 2)) header.build = Read16(raw + 0x34);
    if (has(0x37, 1)) header.lanGame = raw[0x37] != 0;
    if (has(0x38, 4)) header.lengthMs = Read32(raw + 0x38);
  } else {
    if (has(0x34, 4)) header.versionField = Read32(raw + 0x34);
    if (has(0x38, 2)) header.build = Read16(raw + 0x38);
    if (has(0x3B, 1)) header.lanGame = raw[0x3B] != 0;
    if (has(0x3C, 4)) header.lengthMs = Read32(raw + 0x3C);
  }
  header.versionNumber = VersionNumberFromField(header.versionField);
  return header;
}

std::optional<std::uint32_t> ReadReplayLengthSeconds(const std::string& path) {
  auto source = FileByteSource::Open(PathFromUtf8(path));
  if (!source) return std::nullopt;
  auto header = ReadReplayHeader(*source);
  if (!header) return std::nullopt;
  return ReplayLengthSeconds(header->lengthMs);
}

ReplayAnalysis AnalyseReplayData(ByteSource& source, const AnalysisCallbacks& callbacks) {
  ReplayAnalysis analysis;
  auto header = ReadReplayHeader(source);
  if (!header) return analysis;
  analysis.isReplay = true;
  analysis.gameStartFound = true;
  analysis.header = *header;
  analysis.tables.version = header->versionNumber;
  analysis.tables.tableSize = TableSizeForVersion(header->versionNumber);
  analysis.headerLengthSeconds = ReplayLengthSeconds(header->lengthMs);

  BlockInflater inflater;
  if (!inflater.Ready()) analysis.failed = true;
  std::vector<std::uint8_t> compressed;
  std::vector<std::uint8_t> work;  // the carry-over at the front, then the current block's bytes
  std::size_t carry = 0;
  std::uint64_t offset = header->firstBlockOffset;

  for (int block = 1; inflater.Ready() && block <= header->blockCount; ++block) {
    std::uint8_t blockHeader[4] = {};
    auto got = source.ReadAt(offset, blockHeader, sizeof blockHeader);
    if (!got) {
      analysis.failed = true;
      break;
    }
    if (*got < 2) break;  // the file ends here
    const std::size_t n = Read16(blockHeader);
    const std::size_t m = *got == 4 ? Read16(blockHeader + 2) : kDefaultInflatedSize;
    if (n == 0) break;
    compressed.resize(n);
    got = source.ReadAt(offset + 8, compressed.data(), n);
    if (!got) {
      analysis.failed = true;
      break;
    }
    if (*got < n) break;  // the file ends inside the block

    // The buffer only grows; the inflater writes (or zero-fills) every byte of the block's part.
    if (work.size() < carry + m) work.resize(carry + m);
    const std::size_t length = carry + inflater.Inflate(compressed.data(), n, work.data() + carry, m);
    const std::span<std::uint8_t> buffer(work.data(), length);
    analysis.blocksRead = block;

    std::size_t position = 0;
    if (block == 1) {
      FirstBlockResult first = DecodeFirstBlock(buffer, analysis.tables);
      if (!first.gameStartFound) {
        analysis.gameStartFound = false;
        return analysis;
      }
      if (first.failed) analysis.failed = true;
      position = first.position;
    }

    ScanResult scan = ScanRecords(buffer, position, analysis.tables, analysis.stream);
    if (scan.unknownId) {
      analysis.stoppedAtUnknownId = true;
      analysis.diagnostic = std::to_string(buffer.empty() ? 0 : int{buffer[0]}) + "|" + std::to_string(int{scan.id}) +
                            "|" + std::to_string(scan.position) + "|" + std::to_string(block);
      if (callbacks.showMessage) callbacks.showMessage(analysis.diagnostic);
      break;
    }

    // What the scan left is carried over; a zero first byte is filler and is dropped.
    if (scan.position < length && buffer[scan.position] != 0) {
      carry = length - scan.position;
      std::memmove(work.data(), work.data() + scan.position, carry);
    } else {
      carry = 0;
    }

    if (callbacks.pumpEvents) callbacks.pumpEvents();
    offset += 8 + n;
  }

  if (analysis.stream.failed) analysis.failed = true;
  analysis.gameLengthSeconds = analysis.headerLengthSeconds > analysis.stream.gameClock ? analysis.headerLengthSeconds
                                                                                        : analysis.stream.gameClock;
  return analysis;
}

std::string PageFileName(std::string_view path, std::string_view folder) {
  std::string name(path);
  std::string base = StripTrailingSeparators(folder);
  if (base.empty()) return name;
  RemoveAll(name, base + "\\");
  RemoveAll(name, base + "/");
  return name;
}

std::string AnalyseReplay(const std::string& path, std::string_view listFolder, const AnalysisCallbacks& callbacks) {
  std::filesystem::path file = PathFromUtf8(path);
  ReplayAnalysis analysis;
  {
    auto source = FileByteSource::Open(file);
    if (!source) return {};
    analysis = AnalyseReplayData(*source, callbacks);
  }
  if (!analysis.Ok()) return {};
  PageFile page;
  page.fileName = PageFileName(path, listFolder);
  page.savedTime = FormatSavedTime(FileCreationTime(file));
  return BuildReportPage(analysis, page);
}

std::string AnalyseReplay(const std::string& path, std::string_view listFolder, platform::Dialogs& dialogs,
                          platform::EventLoop& eventLoop) {
  AnalysisCallbacks callbacks;
  callbacks.showMessage = [&dialogs](const std::string& text) {
    dialogs.ShowMessage(text, "友情提示", platform::MessageButtons::Ok, platform::MessageIcon::Information);
  };
  callbacks.pumpEvents = [&eventLoop] { eventLoop.PumpPending(); };
  return AnalyseReplay(path, listFolder, callbacks);
}

}  // namespace velkhorn::replay

#pragma once
// Reads a completed transfer's reply as the program does: pieces of at most 1024 bytes until none is left.
#include <string>
#include <vector>

#include "platform/http.h"

namespace velkhorn::platform {

inline std::vector<std::string> ReadPieces(HttpTransfer& transfer) {
  std::vector<std::string> pieces;
  for (std::string piece = transfer.GetChunk(1024); !piece.empty(); piece = transfer.GetChunk(1024)) {
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

inline std::vector<std::size_t> PieceSizes(const std::vector<std::string>& pieces) {
  std::vector<std::size_t> sizes;
  for (const std::string& piece : pieces) sizes.push_back(piece.size());
  return sizes;
}

inline std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

}  // namespace velkhorn::platform

#pragma once
// Files as the scenario tests read them back.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velkhorn::testing_files {

// The whole file's bytes; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace velkhorn::testing_files

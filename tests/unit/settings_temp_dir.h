#pragma once
// A fresh folder for one test, removed afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "settings/paths.h"
#include "settings/profile.h"

namespace velkhorn::settings::testing {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("velkhorn-settings-") + (info ? info->name() : "x") + "-" +
                       std::to_string(counter++) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000);
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  // Writes raw bytes into a file below the folder (creating folders) and returns its path.
  // `relative` is UTF-8 text ("KeyAndMouse/我的.ini").
  std::filesystem::path Write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / PathFromUtf8(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  std::string Read(std::string_view relative) const {
    return ReadFileContent(path_ / PathFromUtf8(relative)).value_or("<missing>");
  }

 private:
  std::filesystem::path path_;
};

}  // namespace velkhorn::settings::testing

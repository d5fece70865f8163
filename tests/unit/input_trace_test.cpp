// The input path's timing trace: off unless asked for; when on, each mark becomes one line of the file,
// in order, with its time, point, code and argument, and never any text of the user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/trace.h"
#include "settings_temp_dir.h"

namespace velkhorn::input {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(InputTrace, WritesEachMarkInOrderOnlyWhileOn) {
  settings::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "trace.txt";
  trace::EnableForTesting("");
  trace::Mark(trace::Point::KeyHookIn, 84);
  trace::Flush();
  EXPECT_FALSE(std::filesystem::exists(file));

  trace::EnableForTesting(file.string());
  ASSERT_TRUE(trace::Enabled());
  trace::Mark(trace::Point::KeyHookIn, 84, 0);
  trace::Mark(trace::Point::KeyHookOut, 84, 1);
  trace::Mark(trace::Point::SendKey, 89, 0);
  trace::Flush();
  trace::Mark(trace::Point::OwnKeyPassed, 89, 1);
  trace::Flush();
  trace::EnableForTesting("");

  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 4u);
  const char* expected[] = {"key-hook-in 84 0", "key-hook-out 84 1", "send-key 89 0", "own-key-passed 89 1"};
  long long previous = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    long long ns = 0;
    std::string rest;
    fields >> ns;
    std::getline(fields >> std::ws, rest);
    EXPECT_EQ(rest, expected[i]);
    EXPECT_GE(ns, previous) << "times never go backwards";
    previous = ns;
  }
}

}  // namespace
}  // namespace velkhorn::input

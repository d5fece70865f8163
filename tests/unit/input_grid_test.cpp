// The game grid's mapping onto the screen, the rounding it uses, the chat text preparation and the
// game directory learned from the game's executable path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "input/game_directory.h"
#include "input/game_grid.h"
#include "input/key_engine.h"

namespace velkhorn::input {
namespace {

using platform::Point;
using platform::Rect;

struct RoundCase {
  double value;
  int expected;
};

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, HalvesGoToTheEvenNeighbour) { EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Values, Rounding,
                         ::testing::Values(RoundCase{972.5, 972}, RoundCase{973.5, 974}, RoundCase{0.5, 0},
                                           RoundCase{1.5, 2}, RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                           RoundCase{-2.5, -2}, RoundCase{692.43, 692}, RoundCase{574.95, 575},
                                           RoundCase{10.0, 10}, RoundCase{10.49, 10}, RoundCase{10.51, 11}));

TEST(GameGrid, BorderAndCaptionComeFromTheTwoRectangles) {
  // A window at (10, 20), 808 x 630, with an 800 x 600 client area: border 4, caption 26.
  EXPECT_EQ(ClientAreaOnScreen(Rect{10, 20, 818, 650}, Rect{0, 0, 800, 600}), (Rect{14, 46, 814, 646}));
  // Full screen: the rectangles coincide.
  EXPECT_EQ(ClientAreaOnScreen(Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 768}), (Rect{0, 0, 1024, 768}));
  // An odd width difference truncates the border.
  EXPECT_EQ(ClientAreaOnScreen(Rect{0, 0, 807, 630}, Rect{0, 0, 800, 600}), (Rect{3, 27, 804, 627}));
  // No window: everything zero.
  EXPECT_EQ(ClientAreaOnScreen(Rect{}, Rect{}), (Rect{}));
}

struct GridCase {
  Rect area;
  GamePoint point;
  Point expected;
};

class GridMapping : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridMapping, MapsOntoTheClientArea) {
  EXPECT_EQ(GridToScreen(GetParam().area, GetParam().point), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, GridMapping,
    ::testing::Values(
        // Ski_1 in the windowed example: 14 + 865*800/1020 = 692.43, 46 + 670*600/760 = 574.95
        GridCase{Rect{14, 46, 814, 646}, kSkillPoints[0], Point{692, 575}},
        GridCase{Rect{0, 0, 1020, 760}, kSkillPoints[6], Point{975, 725}},
        GridCase{Rect{0, 0, 1024, 768}, kPortraitPoints[0], Point{30, 61}},  // 30.12, 60.63
        GridCase{Rect{0, 0, 1024, 768}, kMapPoints[2], Point{15, 758}},       // 15.06, 757.89
        // 510 * 2040 / 1020 = 1020 exactly; 255 * 3 / 1020 = 0.75
        GridCase{Rect{0, 0, 2040, 3}, GamePoint{510, 0}, Point{1020, 0}},
        // a half goes to the even neighbour: 1 * 510 / 1020 = 0.5 -> 0; 3 * 510 / 1020 = 1.5 -> 2
        GridCase{Rect{0, 0, 510, 380}, GamePoint{1, 1}, Point{0, 0}},
        GridCase{Rect{0, 0, 510, 380}, GamePoint{3, 3}, Point{2, 2}},
        GridCase{Rect{972, 0, 973, 1}, GamePoint{510, 380}, Point{972, 0}},   // 972.5 -> 972
        GridCase{Rect{973, 0, 974, 1}, GamePoint{510, 380}, Point{974, 0}},   // 973.5 -> 974
        GridCase{Rect{}, kSkillPoints[0], Point{0, 0}}));

TEST(ChatText, SpacesBecomeIdeographicSpacesAndOneIsAppended) {
  EXPECT_EQ(PrepareChatText("gg wp"), "gg\xE3\x80\x80wp\xE3\x80\x80");
  EXPECT_EQ(PrepareChatText(""), "\xE3\x80\x80");
  EXPECT_EQ(PrepareChatText("集合"), "集合　");
  EXPECT_EQ(PrepareChatText("  "), "　　　");
}

TEST(GameDirectory, LowerCasedStrippedAndTidied) {
  EXPECT_EQ(StripGameExe("D:\\Games\\Warcraft III\\War3.exe"), "d:\\games\\warcraft iii");
  EXPECT_EQ(StripGameExe("c:\\war3.exe\\WAR3.EXE"), "c:");
  EXPECT_EQ(StripGameExe("C:\\Games\\Frozen Throne.exe"), "c:\\games\\frozen throne.exe");
  EXPECT_EQ(TidyGameDirectory("d:\\games\\warcraft iii"), "D:\\games\\Warcraft III");
  EXPECT_EQ(TidyGameDirectory("e:\\war\\war3 iiii"), "E:\\War\\War3 IIIi");
  EXPECT_EQ(TidyGameDirectory(""), "");
}

TEST(GameDirectory, ExecutableFoundWithoutRegardToLetterCase) {
  std::mt19937_64 random(std::random_device{}());
  const auto dir = std::filesystem::temp_directory_path() / ("velkhorn-input-" + std::to_string(random()));
  std::filesystem::create_directories(dir / "Warcraft III");
  std::ofstream(dir / "Warcraft III" / "war3.EXE") << "x";
  std::filesystem::create_directories(dir / "Other" / "War3.exe");  // a folder of that name does not count
  const std::string game = (dir / "Warcraft III").string();
  EXPECT_TRUE(FileExistsNoCase(game, "War3.exe"));
  EXPECT_TRUE(FileExistsNoCase(game, "WAR3.EXE"));
  EXPECT_FALSE(FileExistsNoCase(game, "War3.ex"));
  EXPECT_FALSE(FileExistsNoCase((dir / "Other").string(), "War3.exe"));
  EXPECT_FALSE(FileExistsNoCase((dir / "missing").string(), "War3.exe"));
  EXPECT_FALSE(FileExistsNoCase("", "War3.exe"));
  std::filesystem::remove_all(dir);
}

TEST(CursorWindowClassPlaceholder, CannotBeAWindowClassName) {
  // Window class names are at most 256 characters.
  EXPECT_GT(NoWindowClassPlaceholder().size(), 256u);
  EXPECT_NE(NoWindowClassPlaceholder(), "Warcraft III");
}

}  // namespace
}  // namespace velkhorn::input

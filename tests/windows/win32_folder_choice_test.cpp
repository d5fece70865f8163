// The settings page's folder choice ("浏览") on Windows, where a narrow path is read in the system's code
// page (936 in these tests): a chosen folder with a Chinese name must reach its box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/forms.h"
#include "platform/sim/sim_platform.h"
#include "base/text.h"

namespace velkhorn::app {
namespace {

namespace fs = std::filesystem;

TEST(Win32FolderChoice, AFolderWithAChineseNameIsTakenIntoItsBox) {
  const fs::path root = fs::temp_directory_path() / base::PathFromUtf8("velkhorn-浏览");
  fs::remove_all(root);
  fs::create_directories(root / "prog");
  platform::sim::SimPlatform sim;
  sim.programPath = root / "prog" / "velkhorn.exe";
  struct Case {
    int button;  // PictureFile(n)
    int box;     // the Setting(n) it fills
    const char* folder;
  };
  const Case cases[] = {{1, 1, "魔兽争霸III"}, {2, 7, "魔兽版本 1.24"}};
  {
    Application app(sim.platform());
    ASSERT_TRUE(app.Start());
    Form2& main = app.form2();
    main.CheckLabel_Click(1);
    for (const Case& c : cases) {
      const fs::path folder = root / base::PathFromUtf8(c.folder);
      fs::create_directories(folder);
      ASSERT_TRUE(fs::is_directory(folder)) << c.folder;
      const std::string chosen = base::Utf8FromPath(folder);
      sim.folderAnswers.push_back(chosen);
      main.settingsPage().PictureFile[static_cast<std::size_t>(c.button)]->UserClick();
      EXPECT_EQ(main.settingsPage().Setting[static_cast<std::size_t>(c.box)]->text(), chosen) << c.folder;
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace velkhorn::app

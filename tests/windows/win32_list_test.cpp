// The list view behind a list: it shows what the model holds after every kind of change, and it follows
// a change with work for the rows changed, not for the whole list (a list of a thousand rows filled one
// row at a time once made the window busy for minutes).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_ui.h"

namespace velkhorn::platform::win32 {
namespace {

// Counts the rows the list view is asked to insert and the times it is emptied.
struct RowCounter {
  int inserted = 0;
  int emptied = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<RowCounter*>(data);
    if (msg == LVM_INSERTITEMW) ++self->inserted;
    if (msg == LVM_DELETEALLITEMS) ++self->emptied;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
};

class Win32List : public ::testing::Test {
 protected:
  void SetUp() override {
    window.SetSize(400, 300);
    list.checkable = true;
    list.SetBounds({10, 10, 390, 290});
    platform.uiHost().Realize(window);
    hwnd = platform.uiHost().ControlWindow(window, list);
    ASSERT_NE(hwnd, nullptr);
    SetWindowSubclass(hwnd, &RowCounter::Proc, 7, reinterpret_cast<DWORD_PTR>(&counter));
  }
  void TearDown() override {
    if (hwnd != nullptr) RemoveWindowSubclass(hwnd, &RowCounter::Proc, 7);
    platform.uiHost().Destroy(window);
  }
  std::vector<std::string> NativeTexts() const {
    std::vector<std::string> out;
    const int n = ListView_GetItemCount(hwnd);
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ListView_GetItemText(hwnd, i, 0, text, 256);
      out.push_back(Narrow(text));
    }
    return out;
  }
  std::vector<bool> NativeTicks() const {
    std::vector<bool> out;
    for (int i = 0; i < ListView_GetItemCount(hwnd); ++i) out.push_back(ListView_GetCheckState(hwnd, i) != 0);
    return out;
  }
  std::vector<bool> ModelTicks() const {
    std::vector<bool> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.itemChecked(i));
    return out;
  }
  int NativeSelection() const { return ListView_GetNextItem(hwnd, -1, LVNI_SELECTED); }

  Win32Platform platform{GetModuleHandleW(nullptr)};
  ui::Window window{"ListForm"};
  ui::ListBox& list = window.Add<ui::ListBox>("List");
  HWND hwnd = nullptr;
  RowCounter counter;
};

TEST_F(Win32List, FillingAThousandRowsOneByOneInsertsEachRowOnce) {
  for (int i = 0; i < 1000; ++i) list.AddItem("[对抗]地图 " + std::to_string(i));
  EXPECT_EQ(counter.inserted, 1000) << "each added row is inserted once, the rows before it are left alone";
  EXPECT_EQ(counter.emptied, 0);
  EXPECT_EQ(NativeTexts(), list.texts());
}

TEST_F(Win32List, ReplacingAllRowsInsertsEachRowOnceAndSelectingInsertsNone) {
  std::vector<std::string> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back("第" + std::to_string(i) + "局.w3g");
  list.SetItems(rows);
  EXPECT_EQ(counter.inserted, 1000);
  EXPECT_EQ(NativeTexts(), rows);
  counter = {};
  list.Select(500);
  list.Select(3);
  list.Select(-1);
  EXPECT_EQ(counter.inserted, 0) << "a selection leaves the rows as they are";
  EXPECT_EQ(counter.emptied, 0);
  EXPECT_EQ(NativeSelection(), -1);
}

// Every kind of change, one after another: after each the list view shows the model's rows, ticks and
// selection.
TEST_F(Win32List, EveryKindOfChangeLeavesTheListViewAsTheModel) {
  struct Step {
    const char* what;
    std::function<void(ui::ListBox&)> change;
  };
  const std::vector<Step> steps = {
      {"three rows at once", [](ui::ListBox& l) { l.SetItems({"甲", "乙", "丙"}); }},
      {"a row added at the end", [](ui::ListBox& l) { l.AddItem("丁"); }},
      {"the second row selected", [](ui::ListBox& l) { l.Select(1); }},
      {"a row put in front of the selection", [](ui::ListBox& l) { l.AddItem("零", 0); }},
      {"the third row ticked", [](ui::ListBox& l) { l.SetItemChecked(2, true); }},
      {"the first row's text changed", [](ui::ListBox& l) { l.SetItem(0, "〇"); }},
      {"a row before the tick removed", [](ui::ListBox& l) { l.RemoveItem(1); }},
      {"the selected row removed", [](ui::ListBox& l) { l.RemoveItem(l.selected()); }},
      {"the last row selected", [](ui::ListBox& l) { l.Select(l.count() - 1); }},
      {"the selection dropped", [](ui::ListBox& l) { l.Select(-1); }},
      {"a row added in the middle", [](ui::ListBox& l) { l.AddItem("中", 1); }},
      {"all rows gone", [](ui::ListBox& l) { l.Clear(); }},
      {"a row into the empty list", [](ui::ListBox& l) { l.AddItem("新"); }},
  };
  for (const Step& step : steps) {
    step.change(list);
    EXPECT_EQ(NativeTexts(), list.texts()) << step.what;
    EXPECT_EQ(NativeTicks(), ModelTicks()) << step.what;
    EXPECT_EQ(NativeSelection(), list.selected()) << step.what;
  }
}

}  // namespace
}  // namespace velkhorn::platform::win32

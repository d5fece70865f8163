// The list model tells its peer what each change did, so that a native list can follow a change row by
// row; filling a list at once is a single change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace velkhorn::ui {
namespace {

// A peer that keeps its own copy of the rows from the change records alone, as a native list does, and
// copies the whole list only when told all rows changed.
class MirrorPeer final : public Peer {
 public:
  explicit MirrorPeer(ListBox& list) : list_(list) { list_.AttachPeer(this); }
  ~MirrorPeer() override { list_.AttachPeer(nullptr); }
  void Changed(Property what) override {
    if (what != Property::Items) return;
    ++changes;
    const ListBox::ItemsChange& c = list_.lastItemsChange();
    const auto at = rows.begin() + c.index;
    switch (c.kind) {
      case ListBox::ItemsChange::Kind::All:
        ++wholeCopies;
        rows = list_.texts();
        break;
      case ListBox::ItemsChange::Kind::Added:
        rows.insert(at, list_.item(c.index));
        break;
      case ListBox::ItemsChange::Kind::Removed:
        rows.erase(at);
        break;
      case ListBox::ItemsChange::Kind::Changed:
        *at = list_.item(c.index);
        break;
    }
  }
  std::vector<std::string> rows;
  int changes = 0;
  int wholeCopies = 0;

 private:
  ListBox& list_;
};

TEST(ListModel, APeerFollowingTheChangeRecordsKeepsTheSameRows) {
  struct Step {
    const char* what;
    std::function<void(ListBox&)> change;
    int wholeCopies;  // how many whole copies the step may cost
  };
  const std::vector<Step> steps = {
      {"rows added at the end", [](ListBox& l) { for (int i = 0; i < 5; ++i) l.AddItem("行" + std::to_string(i)); }, 0},
      {"a row put in front", [](ListBox& l) { l.AddItem("首", 0); }, 0},
      {"a row put in the middle", [](ListBox& l) { l.AddItem("中", 3); }, 0},
      {"an index past the end appends", [](ListBox& l) { l.AddItem("尾", 99); }, 0},
      {"a row's text changed", [](ListBox& l) { l.SetItem(2, "改"); }, 0},
      {"a row ticked", [](ListBox& l) { l.SetItemChecked(1, true); }, 0},
      {"a row removed", [](ListBox& l) { l.RemoveItem(4); }, 0},
      {"changes past the end do nothing", [](ListBox& l) { l.RemoveItem(50); l.SetItem(50, "无"); }, 0},
      {"every row replaced at once", [](ListBox& l) { l.SetItems({"一", "二", "三"}); }, 1},
      {"all rows gone", [](ListBox& l) { l.Clear(); }, 1},
  };
  ListBox list("List", nullptr);
  MirrorPeer peer(list);
  for (const Step& step : steps) {
    const int before = peer.wholeCopies;
    step.change(list);
    EXPECT_EQ(peer.rows, list.texts()) << step.what;
    EXPECT_EQ(peer.wholeCopies - before, step.wholeCopies) << step.what;
  }
}

TEST(ListModel, ReplacingAllRowsIsOneChangeAndDropsTicksAndSelection) {
  ListBox list("List", nullptr);
  list.checkable = true;
  list.SetItems({"旧一", "旧二"});
  list.SetItemChecked(1, true);
  list.Select(1);
  MirrorPeer peer(list);
  std::vector<std::string> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back("地图" + std::to_string(i));
  list.SetItems(rows);
  EXPECT_EQ(peer.changes, 1) << "twenty thousand rows, one change";
  EXPECT_EQ(list.texts(), rows);
  EXPECT_EQ(list.selected(), -1);
  EXPECT_FALSE(list.itemChecked(1));
}

}  // namespace
}  // namespace velkhorn::ui

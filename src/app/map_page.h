#pragma once
// The main window's map page (SetFrame(4)): the catalogue filtered by category, the maps ticked for
// download, and the start and stop of a download run, which Form7 does for it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/online_windows.h"
#include "online/maps.h"
#include "ui/controls.h"

namespace velkhorn::app {

class Application;

class MapPage {
 public:
  // The filter boxes DefaultCheck(9) … (13) are feature switches the settings keep; this page places
  // them and reads them.
  MapPage(Application& app, ui::Window& window, ui::Frame& page, const std::array<ui::CheckBox*, 16>& defaultCheck);
  ~MapPage();
  // Ends a run under way: its transfer goes with the window.
  void Unload();

  // SettingList(6) the catalogue with its tick boxes, SettingList(7) the maps to download; the other
  // lists of the window are on other pages.
  std::array<ui::ListBox*, 8> SettingList{};
  std::array<ui::Button*, 3> DownMap{};  // 1 "下载选中地图", 2 "停止所有下载"
  std::array<ui::Label*, 6> DownInfo{};  // 1 … 5: the map, the bar, the share, the size, the bytes read
  // Until the catalogue is there: that it is asked for, or why it is not there yet.
  ui::Label* CatalogueInfo = nullptr;

  void ShowCatalogueTrouble(online::CatalogueTrouble trouble, int status = 0);
  bool HasCatalogue() const { return !MapsSplit_.empty(); }
  // The catalogue reply arrived, read into its lines: they are kept, the filter opens and the list is built.
  void TakeCatalogue(std::vector<online::CatalogueLine> lines);
  // The catalogue's lines in the reply's order; none until it arrives.
  const std::vector<online::CatalogueLine>& catalogueLines() const { return MapsSplit_; }
  // The lines the catalogue list shows, one per entry, in its order.
  const std::vector<online::CatalogueLine>& shownLines() const { return MapsTempList_; }
  // The download request: a record per ticked map, in the list's order.
  const std::vector<online::DownloadRecord>& downloadRequest() const { return MapsDownList_; }
  // The request as text: "category|name|address|stem|position$" per ticked map.
  std::string MapsDownList() const { return online::DownloadRequestText(MapsDownList_); }
  // Rebuilds the catalogue list from the catalogue through the filter; run when the catalogue arrives and
  // when a filter box is clicked.
  void MapListUpdate();
  // A tick or untick in the catalogue: the download request rebuilt from the ticked entries.
  void SettingList6_Click();
  // 1 starts a download run, 2 stops or finishes it.
  void DownMap_Click(int index);
  Form7& form7() { return *form7_; }

  // What a download run shows and changes here.
  int DownloadCount() const { return SettingList[7]->count(); }
  // The next map of the run is taken: its row leaves the download list.
  void DropFirstDownload();
  void ClearDownInfo();
  void ShowDownInfo(int index, std::string text);
  // A map stored: its tick in the catalogue goes.
  void MapStored(int position);

 private:
  void SetBusy(bool busy);

  Application& app_;
  std::array<ui::CheckBox*, 16> DefaultCheck_;
  // The catalogue (MapsSplit), the lines the list shows (MapsTempList) and the download request
  // (MapsDownList).
  std::vector<online::CatalogueLine> MapsSplit_;
  std::vector<online::CatalogueLine> MapsTempList_;
  std::vector<online::DownloadRecord> MapsDownList_;
  std::unique_ptr<Form7> form7_;
};

}  // namespace velkhorn::app

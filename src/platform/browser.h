#pragma once
// Panes that show the program's own generated pages. A page talks back only by setting its document
// title; the pane reports each title change with its own identity and the handler reads the title.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace velkhorn::platform {

class BrowserPane {
 public:
  virtual ~BrowserPane() = default;
  // Replaces the document: "about:blank" gives an empty one that Write can fill; a web address loads
  // that page (used only for pages of the web service that are never shown).
  virtual void Navigate(std::string_view url) = 0;
  // Writes a whole page into the blank document in one call. False when the engine refused it.
  virtual bool Write(std::string_view html) = 0;
  // The body's "scroll" attribute ("no" hides the scroll bars).
  virtual void SetBodyScroll(std::string_view value) = 0;
  virtual std::string Title() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  // Moves the pane, in the owner window's client coordinates at 96 dpi.
  virtual void SetPlace(Rect place) = 0;
  virtual void SetTooltip(std::string_view text) = 0;
  virtual std::string Tooltip() const = 0;
};

// Makes panes inside a realised window. Whether the system has a page engine at all is found out once;
// without one the program shows its own native stand-in instead of a pane.
class Browsers {
 public:
  virtual ~Browsers() = default;
  virtual bool HasEngine() = 0;
  // onTitleChange(id) runs on the user-interface thread whenever the pane's document title changes.
  // Null when the engine could not make the pane.
  virtual std::unique_ptr<BrowserPane> CreatePane(WindowId owner, Rect place, int id,
                                                  std::function<void(int id)> onTitleChange) = 0;
};

}  // namespace velkhorn::platform

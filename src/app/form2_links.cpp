// What the main window's link labels and a resize do; their look is the chrome's (chrome.cpp).
#include "app/forms.h"

namespace velkhorn::app {

Chrome::Links Form2::ChromeActions() {
  Chrome::Links actions;
  actions.minimise = [this] { Minimise(); };
  actions.close = [this] { app_.form3().UnloadSoft(); };
  actions.linkClicked = [this](int index) { OnLinkClicked(index); };
  return actions;
}

void Form2::OnLinkClicked(int index) {
  if (index < 0 || index >= kLinkLabelCount) return;
  switch (index) {
    case 0:
      PopupUnderLabel(0, "DKMS");
      break;
    case 7:
      settingsPage_->FillScreenMode();
      break;
    case 8:
      PopupUnderLabel(8, "MSCT");
      break;
    default:
      OnLinkLabel(index);
      break;
  }
}

void Form2::PopupUnderLabel(int index, std::string_view menuName) {
  // At the pointer's horizontal place, the menu's top at the label's bottom edge.
  if (ui::MenuItem* menu = app_.form3().MainMenu.Find(menuName)) {
    app_.platform().ui.PopupMenuAt(*menu, window, chrome_->Label[static_cast<std::size_t>(index)]->bounds().bottom);
  }
}

void Form2::OnResized() {
  if (window.state() == ui::WindowState::Minimized) return;
  window.Show();
  // Logged out, the login box's account field is shown and takes the keyboard.
  if (login_->Text55->IsShown()) login_->Text55->Focus();
}

}  // namespace velkhorn::app

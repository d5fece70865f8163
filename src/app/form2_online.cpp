// The main window's online side: the login box's place among the window's controls, what logging in and out
// does to the "自定义" tab, the news panel's toggle and the link labels of the web service.
#include "app/forms.h"
#include "online/login.h"
#include "online/service.h"
#include "online/web_text.h"

namespace velkhorn::app {
namespace {

using platform::Rect;

}  // namespace

void Form2::BuildOnlineControls() {
  LoginBox::Links account;
  account.loggedIn = [this](const online::LoginReply& answer) {
    helpCustom_->ShowCustomPage(online::BuildCustomPage(answer.schemeData));
    // "自定义" takes the sixth place and "说明" moves down; the marker goes with the open tab.
    CheckLabel_Click(6);
  };
  account.loggedOut = [this] {
    // The custom tab closes to the settings page; "说明" moves back into the sixth place.
    if (currentTab_ == 6) CheckLabel_Click(1);
    else PlaceTabs();
    helpCustom_->ClearCustomPage();
  };
  account.showMessage = [this](std::string text) { ShowMessage(std::move(text)); };
  account.holdMessage = [this](std::string text) { strip_->Hold(std::move(text)); };
  account.releaseMessage = [this] { strip_->Release(); };
  account.saveName = [this](const std::string& name) { store_->SaveLastName(name); };
  login_ = std::make_unique<LoginBox>(app_, window, std::move(account));
  const int x = kLoginBox.left + 8;

  // The account's links stand in the login box once logged in; the rotating links below the pages.
  struct Link {
    int index;
    const char* caption;
    Rect bounds;
  };
  const Link links[] = {
      {1, "访问Tovrinak", Rect{x, 76, x + 90, 94}},  {2, "自定义设置", Rect{x + 96, 76, x + 172, 94}},
      {3, "退出", Rect{x + 178, 76, x + 210, 94}},   {4, "Link1", Rect{180, 522, 340, 540}},
      {5, "Link2", Rect{350, 522, 510, 540}},        {6, "Link3", Rect{520, 522, 672, 540}},
  };
  // Hidden until the login or the links reply shows them.
  for (const Link& link : links) chrome_->MakeLink(link.index, link.caption, link.bounds).SetVisible(false);
  login_->SetAccountLinks({chrome_->Label[1], chrome_->Label[2], chrome_->Label[3]});

  news_->BuildToggle();
}

void Form2::OpenServicePage(std::string_view path) { app_.form3().OpenInExplorer(app_.WebBase() + std::string(path)); }

// ---------------------------------------------------------------- links

void Form2::OnLinkLabel(int index) {
  switch (index) {
    case 1:
      OpenServicePage(online::kHomePath);
      break;
    case 2:
      login_->OpenCustomSettings();
      break;
    case 3:
      login_->LogOut();
      break;
    case 4:
    case 5:
    case 6: {
      const std::string& url = app_.form3().LinkUrl[static_cast<std::size_t>(index - 3)];
      if (!url.empty()) app_.form3().OpenInExplorer(url);
      break;
    }
    default:
      break;
  }
}

}  // namespace velkhorn::app

// The main window's chrome: its skin, the title strip that moves it, the two picture buttons with their
// hover images, the link labels' colours.
#include "app/chrome.h"

#include "app/forms.h"
#include "app/skin.h"
#include "platform/input.h"

namespace velkhorn::app {
namespace {

using platform::Rect;
using Decoration = ui::Decoration;

constexpr int kVkLButton = 1, kVkRButton = 2, kVkMButton = 4;

// The band between the title strip and the page area: the login box on the left; on the right the news
// panel with its toggle in the top right corner.
constexpr Rect kLoginPanel = Form2::kLoginBox;
constexpr Rect kNewsPanel{Form2::kNewsPlace.left - 4, Form2::kNewsPlace.top - 4, 674, Form2::kNewsPlace.bottom + 4};
constexpr Rect kTabColumn{4, 167, 53, 514};
constexpr Rect kPageFrame{55, 167, 673, 514};
constexpr int kLinkRowTop = 522;

Decoration Panel(Rect r, ui::Colour fill, int radius) {
  return Decoration{Decoration::Kind::Panel, r, fill, skin::kFrameLine, radius};
}

bool Underlined(int index) { return index >= 1 && index <= 6; }

// Changes a link label's colour and underline only where they differ: the pointer's every move asks.
void LinkLook(ui::Label& label, ui::Colour colour, bool underline) {
  if (label.foreColour() != colour) label.SetColours(colour, label.backColour());
  if (label.font().underline != underline) {
    ui::Font font = label.font();
    font.underline = underline;
    label.SetFont(font);
  }
}

}  // namespace

Chrome::Chrome(platform::Platform& platform, ui::Window& window, Links actions)
    : platform_(platform), window_(window), actions_(std::move(actions)) {}

void Chrome::Build(const std::array<ui::Frame*, 5>& frames) {
  using namespace skin;
  constexpr int kWidth = Form2::kWidth, kHeight = Form2::kHeight, kTitleHeight = Form2::kTitleHeight,
                kDragStripHeight = Form2::kDragStripHeight;
  // No colour key yet: the square corners are painted in the page colour. Under Wine some controls were
  // left unpainted with and without the key, and the key was not shown to be safe.
  window_.cornerRadius = kCornerRadius;
  auto& d = window_.decorations;
  d.push_back(Panel(Rect{0, 0, kWidth, kHeight}, kPage, kCornerRadius));
  // The title strip: rounded at the top like the window, square where it meets the band.
  d.push_back(Panel(Rect{0, 0, kWidth, kTitleHeight + kCornerRadius}, kTitle, kCornerRadius));
  d.push_back(Decoration{Decoration::Kind::Fill, Rect{1, kTitleHeight, kWidth - 1, kTitleHeight + kCornerRadius + 1}, kPage, {}, 0});
  d.push_back(Decoration{Decoration::Kind::Fill, Rect{1, kTitleHeight, kWidth - 1, kTitleHeight + 1}, kFrameLine, {}, 0});
  d.push_back(Decoration{Decoration::Kind::Mark, Rect{7, 3, 25, 21}, kTitleText, kTitle, 0});
  // The band's panels are in the page colour, as the login box's labels are.
  d.push_back(Panel(kLoginPanel, kPage, 6));
  d.push_back(Panel(kNewsPanel, kPage, 6));
  d.push_back(Panel(kTabColumn, kPanel, 4));
  d.push_back(Panel(kPageFrame, kPage, 4));

  TitleLabel = &window_.Add<ui::Label>("TitleLabel");
  TitleLabel->SetText("Velkhorn 魔兽争霸III 键盘精灵");
  TitleLabel->SetBounds(Rect{32, 4, 360, 21});
  TitleLabel->SetFont(ui::Font{"宋体", 10.5, true});
  TitleLabel->SetColours(kTitleText, kTitle);
  // The title's text is part of the strip: the window moves by it as by the strip around it.
  TitleLabel->onMouseOver = [this] { SurfaceMouseMove(platform::Point{kWidth / 2, kDragStripHeight / 2}); };
  TitleLabel->onMouseDown = [this] { SurfaceMouseDown(platform::Point{kWidth / 2, kDragStripHeight / 2}); };


  // Each hover image lies over its normal image, hidden until the pointer comes.
  auto picture = [this](const char* name, ui::Art art, Rect r, const char* text, const char* tip) {
    auto& p = window_.Add<ui::Picture>(name);
    p.art = art;
    p.SetText(text);
    p.SetTooltip(tip);
    p.SetBounds(r);
    return &p;
  };
  const Rect minimise{kWidth - 64, 2, kWidth - 37, 21}, close{kWidth - 34, 2, kWidth - 7, 21};
  Picture5 = picture("Picture5", ui::Art::Minimise, minimise, "－", "最小化");
  Picture3 = picture("Picture3", ui::Art::MinimiseHover, minimise, "－", "最小化");
  Picture6 = picture("Picture6", ui::Art::Close, close, "×", "关闭");
  Picture4 = picture("Picture4", ui::Art::CloseHover, close, "×", "关闭");
  Picture3->SetVisible(false);
  Picture4->SetVisible(false);
  Picture5->onMouseOver = [this] {
    Picture5->SetVisible(false);
    Picture3->SetVisible(true);
  };
  Picture6->onMouseOver = [this] {
    Picture6->SetVisible(false);
    Picture4->SetVisible(true);
  };
  auto minimiseClick = [this] {
    Picture5->SetVisible(true);
    Picture3->SetVisible(false);
    actions_.minimise();
  };
  auto closeClick = [this] {
    Picture6->SetVisible(true);
    Picture4->SetVisible(false);
    actions_.close();
  };
  // A click normally lands on the hover image; one that reaches the normal image does the same.
  Picture3->onClick = minimiseClick;
  Picture5->onClick = minimiseClick;
  Picture4->onClick = closeClick;
  Picture6->onClick = closeClick;

  // Every link label, wherever its page or the online side made it, acts and looks the same way.
  for (int i = 0; i < kLinkLabelCount; ++i) {
    ui::Label* label = Label[static_cast<std::size_t>(i)];
    label->onClick = [this, i] { Label_Click(i); };
    label->onMouseOver = [this, i] { LinkHover(i); };
    label->onMouseDown = [this, i] {
      ui::Label* l = Label[static_cast<std::size_t>(i)];
      LinkLook(*l, skin::kLinkPressed, l->font().underline);
    };
  }

  window_.onMouseMove = [this](platform::Point p) { SurfaceMouseMove(p); };
  window_.onMouseDown = [this](platform::Point p) { SurfaceMouseDown(p); };
  // The page frames are part of the surface: the pointer over them restores the chrome as well.
  for (auto* frame : frames) frame->onMouseOver = [this] { SurfaceMouseMove(platform::Point{0, kHeight}); };
}

void Chrome::SurfaceMouseMove(platform::Point p) {
  constexpr int kDragStripHeight = Form2::kDragStripHeight;
  DragFlag = p.y > 0 && p.y < kDragStripHeight ? 1 : 0;
  Picture5->SetVisible(true);
  Picture6->SetVisible(true);
  Picture3->SetVisible(false);
  Picture4->SetVisible(false);
  for (ui::Label* label : Label) LinkLook(*label, skin::kLink, false);
}

void Chrome::SurfaceMouseDown(platform::Point) {
  // The system moves the window until the button is released, as a drag on a caption would.
  if (DragFlag == 1) platform_.ui.BeginWindowMove(window_);
}

void Chrome::LinkHover(int index) {
  // The buttons are read from the system's state: nothing needs the window's events let through here, and
  // letting them through would run a click inside the mouse-over.
  auto& input = platform_.input;
  if (input.AsyncKeyState(kVkLButton) < 0 || input.AsyncKeyState(kVkRButton) < 0 || input.AsyncKeyState(kVkMButton) < 0) return;
  LinkLook(*Label[static_cast<std::size_t>(index)], skin::kLinkHover, Underlined(index));
}

ui::Label& Chrome::MakeLink(int index, const std::string& text, Rect bounds, ui::Control* parent) {
  auto& label = window_.Add<ui::Label>("Label(" + std::to_string(index) + ")", parent);
  label.SetText(text);
  label.link = true;
  label.SetBounds(bounds);
  label.SetColours(skin::kLink, skin::kPage);
  Label.at(static_cast<std::size_t>(index)) = &label;
  return label;
}

void Chrome::ShowRotatingLink(int k, const std::string& text) {
  if (k < 1 || k > 3) return;
  ui::Label& label = *Label[static_cast<std::size_t>(3 + k)];
  label.SetText(text);
  label.SetVisible(true);
}

void Chrome::Label_Click(int index) {
  if (index < 0 || index >= kLinkLabelCount) return;
  LinkLook(*Label[static_cast<std::size_t>(index)], skin::kLink, false);
  actions_.linkClicked(index);
}

}  // namespace velkhorn::app

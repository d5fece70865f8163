// The main window's key and chat pages (their editors), the schemes loaded by name, and what the key
// engine sees of the window.
#include "app/forms.h"
#include "input/key_capture.h"
#include "settings/scheme_files.h"
#include "shell/startup.h"

namespace velkhorn::app {

void Form2::BuildSchemePages() {
  auto& p = app_.platform();
  auto programDir = [this] { return app_.ProgramDir(); };
  auto shiftState = [this] {
    auto& input = app_.platform().input;
    return (input.AsyncKeyState(16) < 0 ? 1 : 0) | (input.AsyncKeyState(17) < 0 ? 2 : 0) |
           (input.AsyncKeyState(18) < 0 ? 4 : 0);
  };
  auto listMenu = [this](int list) {
    if (ui::MenuItem* menu = app_.form3().FormMenu.Find(input::ListMenuName(list))) app_.form3().PopupEditMenu(*menu);
  };

  settings::KeyEditor::Links keyLinks;
  keyLinks.dialogs = &p.dialogs;
  keyLinks.programDir = programDir;
  keyLinks.shiftState = shiftState;
  keyLinks.showListMenu = listMenu;
  keyLinks.activeScheme = &activeKeys_;
  keyLinks.showCaptureMenu = [this](int box) {
    Form3& tray = app_.form3();
    tray.PopupEditMenu(box == input::kTriggerBox ? tray.TargetMenu : tray.KeyMenu);
  };
  keyEditor_ = std::make_unique<settings::KeyEditor>(window, *SetFrame[1], std::move(keyLinks));

  settings::ChatEditor::Links chatLinks;
  chatLinks.dialogs = &p.dialogs;
  chatLinks.programDir = programDir;
  chatLinks.shiftState = shiftState;
  chatLinks.showListMenu = listMenu;
  chatLinks.keyTextIndex = &keyEditor_->capture().KeyTextIndex;
  chatLinks.activeScheme = &activeChat_;
  chatEditor_ = std::make_unique<settings::ChatEditor>(window, *SetFrame[2], std::move(chatLinks));

  openKeyPage = [this] { keyEditor_->OpenPage(); };
  openChatPage = [this] { chatEditor_->OpenPage(); };
}

bool Form2::LoadKeySchemeByName(const std::string& name) {
  return LoadSchemeByName(*keyEditor_, settings::SchemeKind::Key, "找不到快捷键方案“", name);
}

bool Form2::LoadChatSchemeByName(const std::string& name) {
  return LoadSchemeByName(*chatEditor_, settings::SchemeKind::Chat, "找不到喊话方案“", name);
}

bool Form2::LoadSchemeByName(settings::SchemeEditor& editor, settings::SchemeKind kind, std::string_view missing,
                             const std::string& name) {
  auto& p = app_.platform();
  auto tell = [&p](const std::string& text) {
    p.dialogs.ShowMessage(text, shell::kNoticeTitle, platform::MessageButtons::Ok, platform::MessageIcon::Information);
  };
  if (auto problem = settings::CheckSchemeName(name)) {
    tell(*problem);
    return false;
  }
  // The same load as a double-click on the scheme's row of its page.
  if (!settings::SchemeFileExists(app_.ProgramDir(), kind, name) || !editor.LoadSchemeNamed(name)) {
    tell(std::string(missing) + name + "”");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- what the key engine sees

void Form2::ToggleSwitch(input::Switch s) { switches().Toggle(static_cast<int>(s)); }

void Form2::ResetWindowModeMarks() { app_.form3().windowModes().ResetMarks(); }

std::string Form2::GameDirectory() const { return app_.form3().Form2Setting0; }

}  // namespace velkhorn::app

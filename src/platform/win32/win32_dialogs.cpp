#include "platform/win32/win32_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {

MessageAnswer Win32Dialogs::ShowMessage(std::string_view text, std::string_view title, MessageButtons buttons,
                                         MessageIcon icon) {
  UINT type = MB_SETFOREGROUND;
  switch (buttons) {
    case MessageButtons::Ok: type |= MB_OK; break;
    case MessageButtons::OkCancel: type |= MB_OKCANCEL; break;
    case MessageButtons::YesNo: type |= MB_YESNO; break;
    case MessageButtons::YesNoCancel: type |= MB_YESNOCANCEL; break;
  }
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: type |= MB_ICONINFORMATION; break;
    case MessageIcon::Question: type |= MB_ICONQUESTION; break;
    case MessageIcon::Warning: type |= MB_ICONWARNING; break;
    case MessageIcon::Error: type |= MB_ICONERROR; break;
  }
  HWND owner = (owner_ != nullptr && IsWindowVisible(owner_)) ? owner_ : nullptr;
  switch (MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type)) {
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDCANCEL: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
  }
}

std::optional<std::string> Win32Dialogs::PickFile(std::string_view filter, std::string_view title,
                                                   std::string_view startPath, bool openMode) {
  std::wstring filterText = Wide(filter);
  std::replace(filterText.begin(), filterText.end(), L'|', L'\0');
  filterText.push_back(L'\0');
  filterText.push_back(L'\0');
  std::wstring titleText = Wide(title);
  std::wstring start = Wide(startPath);
  std::vector<wchar_t> file(4096, L'\0');
  std::wstring initialDir;
  DWORD attributes = start.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(start.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    initialDir = start;
  } else if (!start.empty() && start.size() < file.size()) {
    std::copy(start.begin(), start.end(), file.begin());
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filterText.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = titleText.c_str();
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (openMode ? OFN_FILEMUSTEXIST : 0);
  BOOL ok = openMode ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (!ok) return std::nullopt;
  return Narrow(file.data());
}

std::optional<std::string> Win32Dialogs::PickFolder(WindowId owner, std::string_view title) {
  std::wstring titleText = Wide(title);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = reinterpret_cast<HWND>(owner);
  info.pszDisplayName = display;
  info.lpszTitle = titleText.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  if (!ok) return std::nullopt;
  return Narrow(path);
}

}  // namespace velkhorn::platform::win32

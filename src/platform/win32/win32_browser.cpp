#include "platform/win32/win32_browser.h"

#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

#include "platform/debug_log.h"
#include "platform/win32/win32_text.h"

namespace velkhorn::platform::win32 {
namespace {

constexpr wchar_t kPaneClass[] = L"VelkhornBrowserPane";
// The document class of the system's HTML engine; the SDK's uuid library does not carry it.
constexpr GUID kHtmlDocumentClass = {0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};
// A blank document normally arrives within a few hundred milliseconds; the first one in a process
// loads the engine.
constexpr int kBlankTimeoutMs = 5000;
// The start-up test must answer within a few seconds even where the control never produces a document,
// yet leave a cold first start of the engine time to load.
constexpr int kProbeTimeoutMs = 2500;
constexpr std::string_view kBlank = "about:blank";
constexpr std::string_view kProbeTitle = "velkhorn-probe";

// Releases a COM pointer and clears it.
template <typename T>
void Drop(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// A VARIANT holding a copy of a UTF-8 text as a BSTR; cleared on scope exit.
struct TextVariant {
  VARIANT v;
  explicit TextVariant(std::string_view text) {
    VariantInit(&v);
    std::wstring wide = Wide(text);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~TextVariant() { VariantClear(&v); }
  TextVariant(const TextVariant&) = delete;
  TextVariant& operator=(const TextVariant&) = delete;
};

std::string TakeText(BSTR text) {
  std::string out = text != nullptr ? Narrow(std::wstring_view(text, SysStringLen(text))) : std::string();
  SysFreeString(text);
  return out;
}

// ---------------------------------------------------------------- the engine's presence under Wine

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True when dir holds an unpacked engine for this process's architecture ("wine-gecko-<version>-x86_64").
bool HoldsGecko(std::wstring dir) {
  if (dir.empty()) return false;
  if (dir.back() != L'\\') dir += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((dir + L"wine-gecko-*-x86_64").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && FileExists(dir + found.cFileName + L"\\VERSION")) {
      any = true;
    }
  } while (!any && FindNextFileW(search, &found));
  FindClose(search);
  return any;
}

std::wstring DosPathOfUnix(const char* unixPath) {
  using Convert = WCHAR*(CDECL*)(const char*);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (convert == nullptr) return {};
  WCHAR* dos = convert(unixPath);
  if (dos == nullptr) return {};
  std::wstring path(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return path;
}

}  // namespace

bool WineHasGecko() {
  HKEY versions = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wine\\MSHTML", 0, KEY_READ, &versions) == ERROR_SUCCESS) {
    bool found = false;
    wchar_t name[256];
    for (DWORD i = 0; !found; ++i) {
      DWORD nameLength = static_cast<DWORD>(std::size(name));
      if (RegEnumKeyExW(versions, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      wchar_t path[MAX_PATH];
      DWORD size = sizeof(path);
      if (RegGetValueW(versions, name, L"GeckoPath", RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS) {
        std::wstring dir(path);
        if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
        found = FileExists(dir + L"VERSION");
      }
    }
    RegCloseKey(versions);
    if (found) return true;
  }
  wchar_t dataDir[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"WINEDATADIR", dataDir, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::wstring dir(dataDir);
    if (dir.rfind(L"\\??\\", 0) == 0) dir.erase(0, 4);
    if (HoldsGecko(dir + L"\\gecko")) return true;
  }
  for (const char* shared : {"/usr/share/wine/gecko", "/usr/local/share/wine/gecko", "/opt/wine/gecko"}) {
    if (HoldsGecko(DosPathOfUnix(shared))) return true;
  }
  return false;
}

// ---------------------------------------------------------------- the container's side of the control

// What the control talks to: its client site, in-place site and frame, the host's user-interface
// handler and the sink of its events. One per pane; the control holds references to it until the pane
// closes it.
class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler,
                          public IDispatch {
 public:
  BrowserSite(const BrowserPaneWindow& window, int id, std::function<void(int)> onTitleChange)
      : pane_(&window), id_(id), onTitleChange_(std::move(onTitleChange)) {}

  // The pane is going away: no further title changes are reported and there is no window to offer.
  void Disconnect() {
    onTitleChange_ = nullptr;
    pane_ = nullptr;
  }
  unsigned documentsCompleted() const { return documentsCompleted_; }

  // ---- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (riid == IID_IDocHostUIHandler) {
      *out = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ---- IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(WINBOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // ---- IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = Window();
    return *window != nullptr ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

  // ---- IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return Window() != nullptr ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr) {
      return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    *position = RECT{};
    const HWND window = Window();
    if (window != nullptr) GetClientRect(window, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    info->hwndFrame = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(WINBOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // ---- IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, tool space or status line to offer
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(WINBOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // ---- IDocHostUIHandler
  // The pages forbid their own context menu; the control must not show its standard one either.
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (info == nullptr) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(WINBOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(WINBOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key != nullptr) *key = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target != nullptr) *target = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** external) override {
    if (external != nullptr) *external = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out != nullptr) *out = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out != nullptr) *out = nullptr;
    return S_FALSE;
  }

  // ---- IDispatch: the control's events (and its ambient property queries, which get the defaults)
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    switch (member) {
      case DISPID_DOCUMENTCOMPLETE:
        ++documentsCompleted_;
        return S_OK;
      case DISPID_TITLECHANGE: {
        // The handler may close this very pane (and the site's last outside reference with it).
        AddRef();
        auto handler = onTitleChange_;
        // Nothing may unwind into the control.
        if (handler) Guarded("page title change", [&] { handler(id_); });
        Release();
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~BrowserSite() = default;
  // The pane's window while it lives: null once the pane has let go or its owner took the window down.
  HWND Window() const { return pane_ != nullptr ? pane_->handle() : nullptr; }

  std::atomic<ULONG> references_{1};
  const BrowserPaneWindow* pane_;
  int id_;
  std::function<void(int)> onTitleChange_;
  unsigned documentsCompleted_ = 0;
};

// ---------------------------------------------------------------- the pane's window

bool BrowserPaneWindow::Create(HWND owner, Rect place) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowBase<BrowserPaneWindow>::Procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPaneClass;
  RegisterClassOnce(wc);
  const DWORD style = (owner != nullptr ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  return CreateHandle(0, kPaneClass, L"", style, place.left, place.top, place.Width(), place.Height(), owner,
                      instance) != nullptr;
}

LRESULT BrowserPaneWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The control paints the whole pane; an erased background would only flicker.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(handle(), msg, wParam, lParam);
}

// ---------------------------------------------------------------- the pane

std::unique_ptr<Win32BrowserPane> Win32BrowserPane::Open(EventLoop& loop, HWND owner, Rect place, int id,
                                                         std::function<void(int id)> onTitleChange) {
  std::unique_ptr<Win32BrowserPane> pane(new Win32BrowserPane(loop));
  if (!pane->window_.Create(owner, place)) return nullptr;
  pane->site_ = new BrowserSite(pane->window_, id, std::move(onTitleChange));
  if (!pane->Activate(place)) return nullptr;
  return pane;
}

bool Win32BrowserPane::Activate(Rect place) {
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&object_)))) {
    object_ = nullptr;
    return false;
  }
  if (FAILED(object_->SetClientSite(static_cast<IOleClientSite*>(site_)))) return false;
  RECT area{0, 0, place.Width(), place.Height()};
  if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_), 0, window(),
                             &area))) {
    return false;
  }
  if (FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) {
    browser_ = nullptr;
    return false;
  }
  IConnectionPointContainer* points = nullptr;
  if (SUCCEEDED(object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
    if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_)) &&
        FAILED(events_->Advise(static_cast<IDispatch*>(site_), &eventsCookie_))) {
      Drop(events_);
    }
    points->Release();
  }
  // Without its events a pane could never report a command.
  return events_ != nullptr;
}

Win32BrowserPane::~Win32BrowserPane() {
  if (events_ != nullptr) {
    events_->Unadvise(eventsCookie_);
    Drop(events_);
  }
  Drop(browser_);
  if (object_ != nullptr) {
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
      inPlace->InPlaceDeactivate();
      inPlace->Release();
    }
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    Drop(object_);
  }
  if (site_ != nullptr) {
    site_->Disconnect();
    site_->Release();
  }
  // Nothing to do when the owner has taken the window down with itself already.
  window_.Destroy();
}

IHTMLDocument2* Win32BrowserPane::Document() {
  IDispatch* dispatch = nullptr;
  if (browser_ == nullptr || browser_->get_Document(&dispatch) != S_OK || dispatch == nullptr) return nullptr;
  IHTMLDocument2* document = nullptr;
  if (FAILED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)))) document = nullptr;
  dispatch->Release();
  return document;
}

bool Win32BrowserPane::NavigateBlank(int timeoutMs) {
  if (browser_ == nullptr) return false;
  // The previous document stays readable until the new one is complete; writing into it would be lost.
  const unsigned before = site_->documentsCompleted();
  TextVariant url(kBlank);
  VARIANT none;
  VariantInit(&none);
  if (FAILED(browser_->Navigate2(&url.v, &none, &none, &none, &none))) return false;
  const std::uint64_t deadline = loop_.NowMs() + static_cast<std::uint64_t>(timeoutMs);
  for (;;) {
    if (site_->documentsCompleted() != before) {
      if (IHTMLDocument2* document = Document()) {
        document->Release();
        return true;
      }
    }
    const std::uint64_t now = loop_.NowMs();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<std::uint64_t>(deadline - now, 20)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    loop_.PumpPending();
  }
}

void Win32BrowserPane::Navigate(std::string_view url) {
  if (url == kBlank) {
    NavigateBlank(kBlankTimeoutMs);
    return;
  }
  if (browser_ == nullptr) return;
  TextVariant target(url);
  VARIANT none;
  VariantInit(&none);
  browser_->Navigate2(&target.v, &none, &none, &none, &none);
}

// The text goes in unchanged. No document mode is forced: without a browser emulation setting for the
// program, the control shows these pages (which carry no doctype) in its quirks mode, whose script
// engine accepts handlers declared as "function document.onkeydown()".
bool Win32BrowserPane::Write(std::string_view html) {
  // A pane that was never pointed at "about:blank" has no document to write into.
  IHTMLDocument2* document = Document();
  if (document == nullptr) return false;
  SAFEARRAY* parts = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (parts == nullptr) {
    document->Release();
    return false;
  }
  bool written = false;
  VARIANT* part = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(parts, reinterpret_cast<void**>(&part)))) {
    std::wstring text = Wide(html);
    part->vt = VT_BSTR;
    part->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    SafeArrayUnaccessData(parts);
    written = part->bstrVal != nullptr && SUCCEEDED(document->write(parts));
    document->close();
  }
  SafeArrayDestroy(parts);  // frees the text with the array
  document->Release();
  return written;
}

void Win32BrowserPane::SetBodyScroll(std::string_view value) {
  IHTMLDocument2* document = Document();
  if (document == nullptr) return;
  IHTMLElement* body = nullptr;
  if (SUCCEEDED(document->get_body(&body)) && body != nullptr) {
    BSTR name = SysAllocString(L"scroll");
    TextVariant setting(value);
    body->setAttribute(name, setting.v, 0);
    SysFreeString(name);
    body->Release();
  }
  document->Release();
}

std::string Win32BrowserPane::Title() {
  IHTMLDocument2* document = Document();
  if (document == nullptr) return {};
  BSTR title = nullptr;
  if (FAILED(document->get_title(&title))) title = nullptr;
  document->Release();
  return TakeText(title);
}

void Win32BrowserPane::SetVisible(bool visible) {
  visible_ = visible;
  if (window() != nullptr) ShowWindow(window(), visible ? SW_SHOWNA : SW_HIDE);
}

void Win32BrowserPane::SetPlace(Rect place) {
  if (window() != nullptr) MoveWindow(window(), place.left, place.top, place.Width(), place.Height(), TRUE);
  if (object_ == nullptr) return;
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
    RECT area{0, 0, place.Width(), place.Height()};
    inPlace->SetObjectRects(&area, &area);
    inPlace->Release();
  }
}

// ---------------------------------------------------------------- the factory

Win32Browsers::Win32Browsers(EventLoop& loop) : loop_(loop) {
  // The control needs a single-threaded apartment with OLE on the thread that shows it.
  oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
}

Win32Browsers::~Win32Browsers() {
  if (oleStarted_) OleUninitialize();
}

bool Win32Browsers::HasEngine() {
  if (!engine_.has_value()) engine_ = Probe();
  return *engine_;
}

bool Win32Browsers::Probe() {
  if (!oleStarted_) return false;
  if (UnderWine() && !WineHasGecko()) return false;
  // Where the engine's library is missing or disabled this fails at once, instead of a navigation that
  // never completes.
  IUnknown* document = nullptr;
  if (FAILED(CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&document)))) {
    return false;
  }
  document->Release();
  auto pane = Win32BrowserPane::Open(loop_, nullptr, Rect{0, 0, 64, 64}, 0, nullptr);
  if (!pane || !pane->NavigateBlank(kProbeTimeoutMs)) return false;
  const std::string probe = "<html><head><title>" + std::string(kProbeTitle) + "</title></head><body></body></html>";
  return pane->Write(probe) && pane->Title() == kProbeTitle;
}

std::unique_ptr<BrowserPane> Win32Browsers::CreatePane(WindowId owner, Rect place, int id,
                                                       std::function<void(int id)> onTitleChange) {
  if (owner == 0 || !HasEngine()) return nullptr;
  return Win32BrowserPane::Open(loop_, reinterpret_cast<HWND>(owner), place, id, std::move(onTitleChange));
}

}  // namespace velkhorn::platform::win32

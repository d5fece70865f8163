// COM references under Wine: the program's counted reference against a counting fake, and the counting
// of the browser pane's own COM object (the site the control is handed), alone and with the real control.
#include <windows.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/com_ref.h"
#include "platform/win32/win32_browser.h"
#include "platform/win32/win32_browser_site.h"
#include "platform/win32/win32_platform.h"

namespace velkhorn::platform::win32 {
namespace {

// An object that counts instead of deleting itself, so that what happened can be read afterwards.
class CountingFake final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid != IID_IUnknown) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override {
    if (references == 0) {
      ++releasedPastZero;
      return 0;
    }
    if (--references == 0) ++gone;
    return references;
  }

  ULONG references = 1;  // its maker's
  int gone = 0;          // times the last reference was given back
  int releasedPastZero = 0;
};

struct RefCase {
  const char* name;
  // Receives a new fake holding its maker's one reference, which the case hands over or gives back.
  std::function<void(CountingFake&)> run;
};

TEST(ComRef, EveryWayOfHoldingGivesTheObjectBackExactlyOnce) {
  using Ref = ComRef<IUnknown>;
  const std::vector<RefCase> cases = {
      {"adopted, then let go", [](CountingFake& f) { Ref r = Ref::Adopt(&f); }},
      {"adopting adds no reference",
       [](CountingFake& f) {
         Ref r = Ref::Adopt(&f);
         EXPECT_EQ(f.references, 1u);
       }},
      {"shared: a reference of its own",
       [](CountingFake& f) {
         {
           Ref r(&f);
           EXPECT_EQ(f.references, 2u);
         }
         f.Release();
       }},
      {"copied and moved both ways",
       [](CountingFake& f) {
         Ref a = Ref::Adopt(&f);
         Ref b = a;
         Ref c = std::move(a);
         EXPECT_FALSE(a) << "a moved-from reference is empty";
         EXPECT_EQ(f.references, 2u);
         b = c;
         c = std::move(b);
         EXPECT_FALSE(b);
         a = c;
         a = a;
         EXPECT_EQ(f.references, 2u);
       }},
      {"replaced by another object",
       [](CountingFake& f) {
         CountingFake other;
         Ref a = Ref::Adopt(&f);
         a = Ref::Adopt(&other);
         EXPECT_EQ(f.gone, 1) << "the first object is given back when the second takes its place";
         a.Reset();
         EXPECT_EQ(other.gone, 1);
       }},
      {"filled by a call through Put, twice",
       [](CountingFake& f) {
         Ref a(&f);
         ASSERT_EQ(f.QueryInterface(IID_IUnknown, a.PutVoid()), S_OK);
         ASSERT_EQ(f.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.Put())), S_OK);
         EXPECT_EQ(f.references, 2u) << "each Put gives back what was held before";
         a.Reset();
         f.Release();
       }},
      {"a failed call through Put hands out nothing",
       [](CountingFake& f) {
         Ref a;
         EXPECT_TRUE(FAILED(f.QueryInterface(IID_IDispatch, a.PutVoid())));
         a.Abandon();
         EXPECT_FALSE(a);
         f.Release();
       }},
      {"asked for an interface it has, and one it has not",
       [](CountingFake& f) {
         Ref a = Ref::Adopt(&f);
         ComRef<IUnknown> same = a.Query<IUnknown>(IID_IUnknown);
         EXPECT_EQ(f.references, 2u);
         ComRef<IDispatch> none = a.Query<IDispatch>(IID_IDispatch);
         EXPECT_FALSE(none);
         EXPECT_EQ(f.references, 2u);
       }},
      {"reset twice", [](CountingFake& f) {
         Ref a = Ref::Adopt(&f);
         a.Reset();
         a.Reset();
       }},
      {"given away to an out-parameter", [](CountingFake& f) {
         Ref a = Ref::Adopt(&f);
         IUnknown* out = a.Detach();
         EXPECT_FALSE(a);
         EXPECT_EQ(f.references, 1u);
         out->Release();
       }},
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.name);
    CountingFake fake;
    c.run(fake);
    EXPECT_EQ(fake.references, 0u);
    EXPECT_EQ(fake.gone, 1) << "given back exactly once";
    EXPECT_EQ(fake.releasedPastZero, 0);
  }
}

// The site is the program's own COM object: every interface it hands out carries a reference, and the
// last reference given back ends it, once.
class BrowserSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    ASSERT_NE(owner, nullptr);
    liveBefore = BrowserSite::Live();
  }
  void TearDown() override {
    if (IsWindow(owner)) DestroyWindow(owner);
  }

  Win32Platform platform{GetModuleHandleW(nullptr)};
  HWND owner = nullptr;
  std::size_t liveBefore = 0;
};

TEST_F(BrowserSiteTest, EachInterfaceHandedOutCarriesAReferenceAndTheLastOneEndsTheSite) {
  BrowserPaneWindow window;
  ASSERT_TRUE(window.Create(owner, Rect{0, 0, 100, 100}));
  auto* site = new BrowserSite(window, 1, nullptr);
  EXPECT_EQ(BrowserSite::Live(), liveBefore + 1);
  const IID asked[] = {IID_IUnknown,        IID_IOleClientSite,  IID_IOleWindow, IID_IOleInPlaceSite,
                       IID_IOleInPlaceFrame, IID_IOleInPlaceUIWindow, IID_IDocHostUIHandler, IID_IDispatch,
                       DIID_DWebBrowserEvents2};
  std::vector<IUnknown*> handedOut;
  for (const IID& iid : asked) {
    void* out = nullptr;
    ASSERT_EQ(static_cast<IOleClientSite*>(site)->QueryInterface(iid, &out), S_OK);
    handedOut.push_back(static_cast<IUnknown*>(out));
  }
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(static_cast<IOleClientSite*>(site)->QueryInterface(IID_IStream, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr) << "a refused interface comes back null and without a reference";

  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(position.right, 100) << "the pane's window gives the place";
  HWND given = nullptr;
  EXPECT_EQ(site->GetWindow(&given), S_OK);
  EXPECT_EQ(given, window.handle());

  // Its maker's reference, the handed-out interfaces' and the frame's: each given back once.
  EXPECT_EQ(frame->Release(), static_cast<ULONG>(1 + handedOut.size()));
  for (IUnknown* p : handedOut) p->Release();
  EXPECT_EQ(BrowserSite::Live(), liveBefore + 1) << "its maker still holds it";
  site->Disconnect();
  EXPECT_EQ(site->GetWindow(&given), E_FAIL) << "a disconnected site offers no window";
  EXPECT_EQ(static_cast<IOleClientSite*>(site)->Release(), 0u);
  EXPECT_EQ(BrowserSite::Live(), liveBefore);
}

TEST_F(BrowserSiteTest, ATitleChangeThatClosesItsPaneKeepsTheSiteUntilTheEventIsAnswered) {
  BrowserPaneWindow window;
  ASSERT_TRUE(window.Create(owner, Rect{0, 0, 100, 100}));
  BrowserSite* site = nullptr;
  int reported = 0;
  std::size_t liveInHandler = 0;
  // The handler does what a pane's owner may do: close the pane, whose reference is the last outside one.
  site = new BrowserSite(window, 9, [&](int id) {
    EXPECT_EQ(id, 9);
    ++reported;
    site->Disconnect();
    EXPECT_EQ(static_cast<IOleClientSite*>(site)->Release(), 1u) << "the event holds it while it runs";
    liveInHandler = BrowserSite::Live();
  });
  DISPPARAMS none{};
  EXPECT_EQ(site->Invoke(DISPID_TITLECHANGE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(liveInHandler, liveBefore + 1);
  EXPECT_EQ(BrowserSite::Live(), liveBefore) << "gone once the event is answered";
}

TEST_F(BrowserSiteTest, APaneOnTheRealControlLeavesNoSiteBehindWhenItCloses) {
  for (int round = 0; round < 3; ++round) {
    auto pane = Win32BrowserPane::Open(platform.loop(), owner, Rect{0, 0, 200, 100}, round, nullptr);
    ASSERT_NE(pane, nullptr) << "the web browser control starts and takes its site";
    EXPECT_EQ(BrowserSite::Live(), liveBefore + 1);
    pane->SetPlace(Rect{0, 0, 300, 150});
    pane.reset();
    EXPECT_EQ(BrowserSite::Live(), liveBefore) << "round " << round << ": the control gave back every reference";
  }
}

}  // namespace
}  // namespace velkhorn::platform::win32

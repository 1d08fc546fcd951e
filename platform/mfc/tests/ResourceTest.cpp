// The resource chain across modules whose resource ids collide: the current
// resource module first, then the program, then the libraries in the order
// they registered themselves.
#include <AfxTestHooks.h>
#include <VeskAfx.h>

#include "ProcAddress.h"
#include "mfc_test_resource.h"

#include <gtest/gtest.h>

namespace {

// Shows the dialog with template id modally and returns its caption, or "(none)" when no dialog
// comes up. The test hook's responder reads the caption from inside the modal loop and closes it
// with IDOK, so DoModal returns without input. The responder captures this function's local by
// reference, so it is cleared before returning; later modal dialogs would otherwise be answered
// through a dangling reference.
CString DialogCaption(UINT id) {
  CString caption("(none)");
  AfxTestSetModalResponder([&](CDialog* d) {
    d->GetWindowText(caption);
    d->EndDialog(IDOK);
  });
  CDialog dlg(id);
  dlg.DoModal();
  AfxTestSetModalResponder(nullptr);
  return caption;
}

CString StringOf(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Returns the text of the menu's first item, or "(none)" when LoadMenu finds the id in no module
// of the chain.
CString MenuItemOf(UINT id) {
  CMenu menu;
  CString text("(none)");
  if (menu.LoadMenu(id)) menu.GetMenuString(0, text, MF_BYPOSITION);
  return text;
}

// Each module's colliding bitmap has its own width (1, 2 and 3 in the table), so the width tells
// which module answered. A bitmap that fails to load or to be queried gives 0.
int BitmapWidthOf(UINT id) {
  CBitmap bitmap;
  BITMAP bm{};
  if (!bitmap.LoadBitmap(id) || !bitmap.GetBitmap(&bm)) return 0;
  return bm.bmWidth;
}

class ResourceChainTest : public ::testing::Test {
 protected:
  // Loading a library runs its DllMain, which calls AfxAddResourceModule. Load order therefore
  // fixes the order of the libraries in the chain.
  static void SetUpTestSuite() {
    // A registers itself before B.
    s_a = LoadLibraryA("mfc_res_a.dll");
    s_b = LoadLibraryA("mfc_res_b.dll");
  }
  static void TearDownTestSuite() {
    // Freed in reverse order. Each library's detach removes it from the chain again.
    FreeLibrary(s_b);
    FreeLibrary(s_a);
  }
  void SetUp() override {
    ASSERT_NE(s_a, nullptr);
    ASSERT_NE(s_b, nullptr);
    AfxTestHooksEnable(true);
  }
  void TearDown() override {
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
    // Resets the resource handle so a test that changed it cannot affect the next one.
    AfxSetResourceHandle(nullptr);
  }
  static HMODULE s_a, s_b;
};

HMODULE ResourceChainTest::s_a = nullptr;
HMODULE ResourceChainTest::s_b = nullptr;

TEST_F(ResourceChainTest, CollidingIdsComeFromTheCurrentModuleThenTheProgramThenTheLibraries) {
  HINSTANCE exe = GetModuleHandleA(nullptr);
  struct Case {
    const char* current;  // "exe", "A" or "B"
    const char* dialog100;
    const char* string100;
    const char* menu100;
    int bitmapWidth100;
    const char* dialog200;
    const char* dialog300;
  } cases[] = {
      {"exe", "exe", "\xC0\xB4\xD7\xD4\xB3\xCC\xD0\xF2", "exe", 1, "B only", "exe only"},  // "来自程序"
      {"A", "A", "\xC0\xB4\xD7\xD4" "A", "A", 2, "B only", "exe only"},
      {"B", "B", "\xC0\xB4\xD7\xD4" "B", "B", 3, "B only", "exe only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Picks the module by the first letter of the case name. Anything other than 'A' or 'B' means
    // the program.
    HINSTANCE current = c.current[0] == 'A' ? s_a : c.current[0] == 'B' ? s_b : exe;
    CAfxResourceScope scope(current);
    EXPECT_EQ(AfxGetResourceHandle(), current);
    EXPECT_STREQ(DialogCaption(IDD_COLLIDING), c.dialog100);
    EXPECT_STREQ(StringOf(IDS_COLLIDING), c.string100);
    EXPECT_STREQ(MenuItemOf(IDM_COLLIDING), c.menu100);
    EXPECT_EQ(BitmapWidthOf(IDB_COLLIDING), c.bitmapWidth100);
    // The two single-module ids are found in every case, whichever module is current. This is
    // because the chain goes on past the current module to the program and then to the libraries.
    EXPECT_STREQ(DialogCaption(IDD_ONLY_IN_B), c.dialog200);
    EXPECT_STREQ(DialogCaption(IDD_ONLY_IN_EXE), c.dialog300);
  }
  EXPECT_EQ(AfxGetResourceHandle(), exe);  // the scope restored the program
}

TEST_F(ResourceChainTest, ALibraryShowsItsOwnDialogClassFromItsOwnTemplate) {
  typedef int (*RunFn)();
  // The responder clicks OK: the library's own handler ends the dialog.
  AfxTestSetModalResponder([](CDialog* d) {
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(d->GetDlgItem(IDOK)->m_hWnd));
  });
  // Each export sets its own module as the resource scope and runs its own CLibraryDlg. That
  // handler ends the dialog with the first letter of the caption, so 'A' and 'B' prove each
  // library used its own IDD_COLLIDING template.
  RunFn runA = ProcAddress<RunFn>(s_a, "RunLibraryDialog");
  RunFn runB = ProcAddress<RunFn>(s_b, "RunLibraryDialog");
  ASSERT_TRUE(runA && runB);
  EXPECT_EQ(runA(), 'A');
  EXPECT_EQ(runB(), 'B');
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
}

TEST_F(ResourceChainTest, LibrariesAreSearchedInTheOrderTheyRegistered) {
  // Both libraries have string 101, the program has not: A registered first.
  EXPECT_STREQ(StringOf(IDS_LIBRARIES_ONLY), "library A");
  // Once A is removed, B is the only module left that holds string 101.
  AfxRemoveResourceModule(s_a);
  EXPECT_STREQ(StringOf(IDS_LIBRARIES_ONLY), "library B");
  // Re-adding appends A behind B, so B still wins: the order follows registration, not loading.
  AfxAddResourceModule(s_a);  // now after B
  EXPECT_STREQ(StringOf(IDS_LIBRARIES_ONLY), "library B");

  AfxRemoveResourceModule(s_b);
  EXPECT_STREQ(DialogCaption(IDD_ONLY_IN_B), "(none)");  // not found: no dialog, no crash
  AfxAddResourceModule(s_b);
  EXPECT_STREQ(DialogCaption(IDD_ONLY_IN_B), "B only");
  // For this id, the lookup is expected to fall back to the current resource handle rather than
  // return null.
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(4242), RT_DIALOG), AfxGetResourceHandle());
}

}  // namespace

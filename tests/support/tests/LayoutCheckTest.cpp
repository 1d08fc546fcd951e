// The layout check's rules over small descriptions, one fault each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutCheck.h"

namespace {

// A dialog 300x200 (client 294x180) at the top of every case.
const char kDialog[] = "window\t1\t0\t0\t10\t10\t300\t200\t294\t180\tother\t0\t0\t0\t0\t#32770\tdialog\n";

// Builds one window line whose client size repeats w and h; the field after textW is always 12 and
// the one after boxW repeats h, so a case varies only the widths textW and boxW besides the place.
std::string Window(int handle, int parent, int id, int x, int y, int w, int h, const char* kind, int textW,
                   int boxW, const char* cls, const char* text) {
  return "window\t" + std::to_string(handle) + "\t" + std::to_string(parent) + "\t" + std::to_string(id) + "\t" +
         std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" +
         std::to_string(w) + "\t" + std::to_string(h) + "\t" + kind + "\t" + std::to_string(textW) + "\t12\t" +
         std::to_string(boxW) + "\t" + std::to_string(h) + "\t" + cls + "\t" + text + "\n";
}

// A parse failure is reported with its error, but Problems still runs on whatever Parse left in
// windows, so the calling case goes on to its own checks.
std::vector<std::string> Check(const std::string& description) {
  std::vector<layoutcheck::tagWindow> windows;
  std::string error;
  EXPECT_TRUE(layoutcheck::Parse(description, windows, error)) << error;
  return layoutcheck::Problems(windows);
}

// Worked bounds: the two push buttons span x 5..65 and 50..110 and so overlap; a radio at y 89
// with height 16 ends at 105, the group box's bottom (5+100), and still counts as on it; the
// scroll bar ends at 280+30=310, past the dialog's 294-wide client; the list's column ends at
// 150+61=211, past 200, while the row's 0+200 ends exactly at the edge and passes.
TEST(LayoutCheck, FindsEachKindOfFault) {
  // Each body is appended after kDialog, so parent 1 names the dialog; window 3 of the
  // other-parents case sits at 0,0 over window 2 yet is not compared with it.
  struct Case {
    const char* what;
    std::string body;
    // The exact number of problems the case must yield.
    size_t problems;
    // Searched for only in the first problem, and only when problems is nonzero.
    const char* mentions;
  } cases[] = {
      {"fitting controls side by side", Window(2, 1, 10, 5, 5, 60, 20, "push", 40, 56, "Button", "OK") +
                                            Window(3, 1, 11, 70, 5, 60, 20, "check", 40, 44, "Button", "box"),
       0, ""},
      {"a caption wider than its button", Window(2, 1, 4044, 80, 43, 40, 21, "push", 48, 36, "Button", "video"), 1,
       "does not fit"},
      {"an unchecked kind is not measured", Window(2, 1, 7, 5, 5, 10, 10, "other", 400, 0, "Edit", "long text"), 0, ""},
      {"two buttons on each other", Window(2, 1, 1, 5, 5, 60, 20, "push", 10, 56, "Button", "a") +
                                        Window(3, 1, 2, 50, 10, 60, 20, "push", 10, 56, "Button", "b"),
       1, "lie on each other"},
      {"a radio inside its group box", Window(2, 1, 1, 5, 5, 200, 100, "group", 30, 190, "Button", "g") +
                                           Window(3, 1, 2, 15, 25, 60, 16, "check", 10, 44, "Button", "r"),
       0, ""},
      {"a radio on its group box's border", Window(2, 1, 1, 5, 5, 200, 100, "group", 30, 190, "Button", "g") +
                                                Window(3, 1, 2, 15, 95, 60, 16, "check", 10, 44, "Button", "r"),
       1, "lie on each other"},
      {"a radio on its group box's bottom line", Window(2, 1, 1, 5, 5, 200, 100, "group", 30, 190, "Button", "g") +
                                                   Window(3, 1, 2, 15, 89, 60, 16, "check", 10, 44, "Button", "r"),
       1, "lie on each other"},
      {"a child cut by its parent", Window(2, 1, 1, 280, 5, 30, 100, "other", 0, 0, "ScrollBar", ""), 1,
       "reaches out of"},
      {"windows of other parents", Window(2, 1, 1, 5, 5, 100, 100, "other", 0, 0, "X", "") +
                                       Window(3, 2, 2, 0, 0, 50, 50, "other", 0, 0, "Y", "") +
                                       Window(4, 1, 3, 120, 5, 100, 100, "other", 0, 0, "Z", ""),
       0, ""},
      {"drawn parts on each other", Window(2, 1, 1, 5, 5, 200, 150, "drawn", 0, 0, "View", "") +
                                        "part\t2\t10\t10\t40\t14\t38\t12\ttag one\n"
                                        "part\t2\t30\t12\t40\t14\t38\t12\ttag two\n",
       1, "its parts \"tag one\" and \"tag two\""},
      {"a list's last column past its right edge", Window(2, 1, 1, 5, 5, 200, 150, "drawn", 0, 0, "List", "") +
                                                       "part\t2\t150\t0\t61\t18\t24\t12\tcolumn\n",
       1, "is cut by its window"},
      {"a tag past the page's right edge", Window(2, 1, 1, 5, 5, 200, 150, "drawn", 0, 0, "Page", "") +
                                               "part\t2\t170\t40\t40\t18\t32\t12\ttag\n",
       1, "is cut by its window"},
      {"a list's row within it", Window(2, 1, 1, 5, 5, 200, 150, "drawn", 0, 0, "List", "") +
                                     "part\t2\t0\t20\t200\t18\t24\t12\trow\n",
       0, ""},
      {"a drawn caption wider than its place", Window(2, 1, 1, 5, 5, 40, 20, "drawn", 0, 0, "Button", "x") +
                                                   "part\t2\t2\t2\t22\t16\t48\t12\tvideo\n",
       1, "its part \"video\""},
  };
  // All cases run in one test: a failing ASSERT_EQ stops the remaining cases, and its message
  // names the case and the first problem found.
  for (const Case& c : cases) {
    // kDialog is a char array, so the addition works only because c.body on the right is a
    // std::string.
    std::vector<std::string> problems = Check(kDialog + c.body);
    ASSERT_EQ(problems.size(), c.problems) << c.what << (problems.empty() ? "" : ": " + problems[0]);
    if (c.problems) {
      EXPECT_NE(problems[0].find(c.mentions), std::string::npos) << c.what << ": " << problems[0];
    }
  }
}

// One well-formed line checks unescaping and a CRLF ending; two bad inputs check refusal.
TEST(LayoutCheck, ReadsEscapedTextsAndRefusesOtherLines) {
  std::vector<layoutcheck::tagWindow> windows;
  std::string error;
  ASSERT_TRUE(layoutcheck::Parse(std::string(kDialog) +
                                     "window\t2\t1\t5\t0\t0\t10\t10\t10\t10\tstatic\t1\t1\t9\t9\tStatic\ta\\tb\\nc\\\\d\r\n",
                                 windows, error))
      << error;
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1].text, "a\tb\nc\\d");
  // windows and error are reused from the good parse; this line has too few fields and x where the
  // parent goes, and the error names its line, here the first.
  EXPECT_FALSE(layoutcheck::Parse("window\t2\tx\n", windows, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  // No window 99 is described in this input, so the part has nothing to belong to.
  EXPECT_FALSE(layoutcheck::Parse("part\t99\t0\t0\t1\t1\t1\t1\tno such window\n", windows, error));
}

// Places read as left, top, right, bottom: the owner spans x 400..1000 and y 300..800, and the
// centred dialog's middle, 700,550, is the owner's too.
TEST(LayoutCheck, ADialogOpensOverItsOwner) {
  const layoutcheck::tagPlace owner = {400, 300, 1000, 800};  // a chat window
  struct Case {
    const char* what;
    layoutcheck::tagPlace dialog;
    // Whether PlacementProblem must report the dialog as away from its owner.
    bool away;
  } cases[] = {
      {"centred on it", {550, 400, 850, 700}, false},
      {"larger than it, around it", {300, 200, 1100, 900}, false},
      {"at the screen's corner", {0, 0, 300, 200}, true},
      {"beside it", {1010, 300, 1300, 600}, true},
  };
  // By these cases a dialog inside or around its owner passes, while one wholly outside fails even
  // 10 pixels off, as 1010 is from the owner's right edge 1000.
  for (const Case& c : cases) {
    const std::string problem = layoutcheck::PlacementProblem(c.dialog, owner);
    EXPECT_EQ(!problem.empty(), c.away) << c.what << ": " << problem;
    if (c.away) {
      EXPECT_NE(problem.find("away from its owner"), std::string::npos) << problem;
    }
  }
}

}  // namespace

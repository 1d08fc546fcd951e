// The emoticon catalogue: first write, repair of damaged files, edits with
// their refusals, hostile names and ids. Texts are GBK bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CatalogueDocument.h"
#include "CatalogueNames.h"
#include "CatalogueStore.h"
#include "LogCapture.h"
#include "MemoryFiles.h"

namespace glimra {
namespace {

// MakeCataloguePaths for user 10001 under this folder must give kFile, as the first test checks.
const std::string kProgram = "C:\\Vesk";
const std::string kFile = "C:\\Vesk\\Users\\10001\\Recv\\Recv_Info.xml";
const std::string kDefault = "\xC4\xAC\xC8\xCF";   // 默认
const std::string kFriends = "\xC5\xF3\xD3\xD1";   // 朋友
const std::string kColleagues = "\xCD\xAC\xCA\xC2";  // 同事
// Its 0x5C trail byte is the backslash byte. It shows whether name checks and path splitting keep
// a GBK character whole, as the FileEntries and FileNameOfPath checks require.
const std::string kTrailSlash = "\x81\x5C.gif";     // 乗.gif: its trail byte is 0x5C

std::vector<std::string> Names(const CCatalogueDocument& doc) {
  std::vector<std::string> out;
  for (const auto& g : doc.ReadGroups()) out.push_back(g.name);
  return out;
}

// Returns a pointer into the caller's vector, so that vector must outlive it; FilesOf keeps the
// result of ReadGroups in a local for this reason.
const tagCatalogueGroup* Group(const std::vector<tagCatalogueGroup>& groups, const std::string& name) {
  for (const auto& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}

// Every test starts with paths for user 10001 and empty in-memory files. Read uses EXPECT, so a
// failed load is reported and the default-constructed document is still returned for the checks
// that follow.
class CatalogueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeCataloguePaths(kProgram, "10001", &m_paths)); }
  CCatalogueDocument Read() {
    CCatalogueDocument doc;
    EXPECT_TRUE(LoadCatalogue(m_files, kFile, &doc));
    return doc;
  }
  CMemoryFiles m_files{kProgram};
  tagCataloguePaths m_paths;
};

TEST_F(CatalogueStoreTest, FirstWriteMakesFoldersAndTheDefaultGroupInOneSave) {
  EXPECT_EQ(m_paths.file, kFile);
  EXPECT_EQ(m_paths.imageFolder, "C:\\Vesk\\Users\\10001\\Recv\\Images");
  ASSERT_TRUE(EnsureCatalogue(m_files, m_paths));
  EXPECT_EQ(m_files.writes, 1);
  for (const std::string& f : {m_paths.userFolder, m_paths.catalogueFolder, m_paths.imageFolder})
    EXPECT_TRUE(m_files.folders.count(f)) << f;

  std::vector<tagCatalogueGroup> groups = Read().ReadGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, kDefault);
  EXPECT_EQ(groups[0].folder, "..\\..\\..\\Face");
  // The default group lists 124 names in order, the name at index i being i.gif.
  ASSERT_EQ(groups[0].files.size(), 124u);
  EXPECT_EQ(groups[0].files.front(), "0.gif");
  EXPECT_EQ(groups[0].files[57], "57.gif");
  EXPECT_EQ(groups[0].files.back(), "123.gif");
  EXPECT_EQ(Read().GetImagePath(false), ".\\Images");

  // A second write leaves a sound catalogue as it is, edits included.
  ASSERT_TRUE(EditCatalogue(m_files, kFile, [](CCatalogueDocument& d) { return d.AddGroup(kFriends); }));
  // The text and the write count are taken after the edit. This shows that EnsureCatalogue neither
  // rewrites nor reverts a sound catalogue that holds an extra group.
  std::string before = m_files.files[kFile];
  int writes = m_files.writes;
  EXPECT_TRUE(EnsureCatalogue(m_files, m_paths));
  EXPECT_EQ(m_files.files[kFile], before);
  EXPECT_EQ(m_files.writes, writes);
}

// The log says why the catalogue was replaced.
TEST_F(CatalogueStoreTest, DamagedCatalogueIsKeptAsBakAndWrittenAnew) {
  // Each damaged text must be moved to .bak byte for byte and replaced by a catalogue holding only
  // the default group. A missing Groups element or default group counts as damage, not only bad
  // XML.
  const std::string kBroken = "not well-formed", kIncomplete = "it lacks RecvInfo, Groups or the default group";
  const struct {
    std::string text, why;
  } damaged[] = {
      {"<RecvInfo><Groups><Group><GroupName>x", kBroken},  // cut short by a crash
      {"", kIncomplete},                                     // empty file
      {"<RecvInfo><DefaultPath>a</DefaultPath></RecvInfo>", kIncomplete},  // no Groups
      {"<RecvInfo><Groups><Group><GroupName>" + kFriends + "</GroupName></Group></Groups></RecvInfo>",
       kIncomplete},  // no 默认
      {"<Other/>", kIncomplete},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.text);
    CLogCapture log;
    // Cleared each round so that a .bak or catalogue left from the previous case cannot satisfy
    // the checks.
    m_files.files.clear();
    m_files.files[kFile] = c.text;
    EXPECT_TRUE(EnsureCatalogue(m_files, m_paths));
    EXPECT_EQ(m_files.files[kFile + ".bak"], c.text);
    EXPECT_EQ(Names(Read()), std::vector<std::string>{kDefault});
    EXPECT_TRUE(log.Has("glimra", {"catalogue " + kFile + ": " + c.why + "; kept as .bak and written anew"}))
        << log.Lines();
  }
}

TEST_F(CatalogueStoreTest, FailuresAreReportedAndLoseNothing) {
  CLogCapture log;
  // A catalogue that cannot be read now is neither replaced nor called sound.
  m_files.files[kFile] = "<RecvInfo>precious";
  // Reading fails while the text stays in place, and Ensure must fail rather than treat the file
  // as damaged.
  m_files.unreadable.insert(kFile);
  EXPECT_FALSE(EnsureCatalogue(m_files, m_paths));
  EXPECT_EQ(m_files.files[kFile], "<RecvInfo>precious");
  EXPECT_FALSE(m_files.files.count(kFile + ".bak"));
  EXPECT_TRUE(log.Has("glimra", {kFile, "reading (the file is left alone) failed (error 32)"})) << log.Lines();

  // The first write fails (disk full): Write says so.
  m_files.files.clear();
  m_files.unreadable.clear();
  // Every write now fails, so no catalogue file may appear.
  m_files.failWrites = true;
  EXPECT_FALSE(EnsureCatalogue(m_files, m_paths));
  EXPECT_FALSE(m_files.files.count(kFile));
  EXPECT_TRUE(log.Has("glimra", {kFile, "writing the default catalogue failed (error 112)"})) << log.Lines();

  // A save that never happens (process killed before the rename) leaves the
  // previous catalogue whole, and the edit reports it.
  m_files.failWrites = false;
  ASSERT_TRUE(EnsureCatalogue(m_files, m_paths));
  std::string before = m_files.files[kFile];
  m_files.failWrites = true;
  EXPECT_FALSE(EditCatalogue(m_files, kFile, [](CCatalogueDocument& d) { return d.AddGroup(kFriends); }));
  EXPECT_EQ(m_files.files[kFile], before);

  // No file: edits fail and write nothing.
  m_files.failWrites = false;
  m_files.files.clear();
  int writes = m_files.writes;
  EXPECT_FALSE(EditCatalogue(m_files, kFile, [](CCatalogueDocument& d) { return d.AddGroup(kFriends); }));
  EXPECT_EQ(m_files.writes, writes);
}

TEST_F(CatalogueStoreTest, UserIdsNeverNameAFolderOutsideUsers) {
  // Empty ids are refused, as is anything with a separator, drive, dot, blank or letter. A
  // 20-digit id passes and a 21-digit one does not.
  for (const char* id : {"", "0", "10001", "18446744073709551615"}) {
    tagCataloguePaths p;
    EXPECT_EQ(MakeCataloguePaths(kProgram, id, &p), *id != '\0') << id;
  }
  for (const char* id : {"..", "..\\..\\Windows", "1/2", "C:", "12a", " 1", "123456789012345678901"}) {
    tagCataloguePaths p;
    EXPECT_FALSE(MakeCataloguePaths(kProgram, id, &p)) << id;
    // A refused id leaves the paths empty, and EnsureCatalogue on such paths fails without making
    // any folder.
    EXPECT_TRUE(p.file.empty());
    EXPECT_FALSE(EnsureCatalogue(m_files, p));
  }
  EXPECT_EQ(m_files.folders.size(), 1u);  // nothing was made
}

// ---- edits on the document, as a table ----

struct tagEditCase {
  const char* what;
  std::function<bool(CCatalogueDocument&)> edit;
  // The return the edit itself must give; a refused edit must also leave the names exactly as in
  // start.
  bool result;
  std::vector<std::string> groups;  // names afterwards
};

// DefaultPath and RelativePath carry blanks here, and FileEntries expects them trimmed to the
// default folder and the images folder.
std::string Start() {
  // 默认 (with blanks), 朋友 with a.gif and b.gif, 同事 without a file list.
  return "<RecvInfo><DefaultPath> ..\\..\\..\\Face </DefaultPath><RelativePath> .\\Images </RelativePath><Groups>"
         "<Group><GroupName> " + kDefault + " </GroupName><FileInfo><FileName>0.gif</FileName></FileInfo></Group>"
         "<Group><GroupName>" + kFriends + "</GroupName><FileInfo><FileName> a.gif </FileName>"
         "<FileName>b.gif</FileName></FileInfo></Group>"
         "<Group><GroupName>" + kColleagues + "</GroupName></Group>"
         "</Groups></RecvInfo>";
}

std::vector<std::string> FilesOf(const CCatalogueDocument& doc, const std::string& group) {
  auto groups = doc.ReadGroups();
  const tagCatalogueGroup* g = Group(groups, group);
  // A missing group yields a one-element marker list, so comparisons fail visibly instead of
  // matching an empty list.
  return g ? g->files : std::vector<std::string>{"<no group>"};
}

TEST(CatalogueEditTable, EditsActOnTheFirstMatchAndRefuseWhatWouldBreakTheCatalogue) {
  const std::vector<std::string> start = {kDefault, kFriends, kColleagues};
  // Duplicate names may be added, and the default group can be deleted by its name. Renames are
  // refused onto an empty name, the default's name or another group's name, and the default group
  // itself cannot be renamed. A rename onto its own name with a trailing blank succeeds and
  // changes nothing.
  const tagEditCase cases[] = {
      {"add group", [](CCatalogueDocument& d) { return d.AddGroup("x"); }, true, {kDefault, kFriends, kColleagues, "x"}},
      {"add group twice", [](CCatalogueDocument& d) { return d.AddGroup(kFriends); }, true,
       {kDefault, kFriends, kColleagues, kFriends}},
      {"add empty group", [](CCatalogueDocument& d) { return d.AddGroup("   "); }, false, start},
      {"delete group", [](CCatalogueDocument& d) { return d.DelGroup(" " + kFriends); }, true, {kDefault, kColleagues}},
      {"delete default by its name", [](CCatalogueDocument& d) { return d.DelGroup(kDefault); }, true,
       {kFriends, kColleagues}},
      {"delete missing group", [](CCatalogueDocument& d) { return d.DelGroup("nobody"); }, false, start},
      {"rename", [](CCatalogueDocument& d) { return d.ReNameGroup(kFriends, "pals"); }, true,
       {kDefault, "pals", kColleagues}},
      {"rename to own name", [](CCatalogueDocument& d) { return d.ReNameGroup(kFriends, kFriends + " "); }, true, start},
      {"rename to empty", [](CCatalogueDocument& d) { return d.ReNameGroup(kFriends, "  "); }, false, start},
      {"rename to default", [](CCatalogueDocument& d) { return d.ReNameGroup(kFriends, " " + kDefault); }, false, start},
      {"rename to another group", [](CCatalogueDocument& d) { return d.ReNameGroup(kFriends, kColleagues); }, false,
       start},
      {"rename the default", [](CCatalogueDocument& d) { return d.ReNameGroup(kDefault, "y"); }, false, start},
      {"rename missing", [](CCatalogueDocument& d) { return d.ReNameGroup("nobody", "y"); }, false, start},
      {"case and inner blanks differ", [](CCatalogueDocument& d) { return d.DelGroup("X") || (d.AddGroup("a b") &&
                                                                           d.DelGroup("a  b")); },
       false, {kDefault, kFriends, kColleagues, "a b"}},
  };
  // In the last row "X" matches no group and "a b" is added, but "a  b" with two blanks does not
  // match it. The expression is therefore false and "a b" remains.
  for (const tagEditCase& c : cases) {
    CCatalogueDocument doc;
    // Parsed afresh for each row so that edits never carry over from one row to the next.
    ASSERT_TRUE(doc.Parse(Start()));
    EXPECT_EQ(c.edit(doc), c.result) << c.what;
    EXPECT_EQ(Names(doc), c.groups) << c.what;
  }
}

TEST(CatalogueEditTable, FileEntries) {
  CCatalogueDocument doc;
  ASSERT_TRUE(doc.Parse(Start()));
  // The default group is recognised with blanks around its name.
  auto groups = doc.ReadGroups();
  // The default group takes DefaultPath and the second group takes RelativePath, both trimmed.
  EXPECT_EQ(groups[0].folder, "..\\..\\..\\Face");
  EXPECT_EQ(groups[1].folder, ".\\Images");
  EXPECT_EQ(FilesOf(doc, kFriends), (std::vector<std::string>{"a.gif", "b.gif"}));

  EXPECT_TRUE(doc.AddFileInfo(kFriends, "c.gif"));
  EXPECT_TRUE(doc.AddFileInfo(kFriends, kTrailSlash));  // a GBK name, not a folder
  EXPECT_TRUE(doc.AddFileInfo(kColleagues, "d.gif"));    // its missing file list is made
  EXPECT_TRUE(doc.AddFileInfo(kColleagues, "e..gif"));   // dots inside a name are no step up
  EXPECT_FALSE(doc.AddFileInfo("nobody", "e.gif"));
  // Step-ups, either slash, a drive, blank or empty names, a bare "..", a trailing separator, a
  // control byte, a lone GBK lead byte and a wildcard must all be refused and leave the list
  // unchanged.
  const std::vector<std::string> hostiles = {"..\\..\\x.gif", "a/b.gif", "c:x.gif", "", " ", "..", "x\\",
                                             "a\x01.gif", "\x81", "a?.gif"};
  for (const std::string& hostile : hostiles)
    EXPECT_FALSE(doc.AddFileInfo(kFriends, hostile)) << hostile;
  EXPECT_EQ(FilesOf(doc, kFriends), (std::vector<std::string>{"a.gif", "b.gif", "c.gif", kTrailSlash}));
  EXPECT_EQ(FilesOf(doc, kColleagues), (std::vector<std::string>{"d.gif", "e..gif"}));
  // HasFile trims the name it is given, as the group-name lookups do.
  EXPECT_TRUE(doc.HasFile(kFriends, " a.gif"));

  // Deletion matches the exact name, so a second delete and an upper-case spelling both fail.
  EXPECT_TRUE(doc.DelFileInfo(kFriends, "a.gif"));
  EXPECT_FALSE(doc.DelFileInfo(kFriends, "a.gif"));
  EXPECT_FALSE(doc.DelFileInfo(kFriends, "A.GIF"));
  EXPECT_FALSE(doc.DelFileInfo("nobody", "b.gif"));
  EXPECT_EQ(FilesOf(doc, kFriends), (std::vector<std::string>{"b.gif", "c.gif", kTrailSlash}));

  // What was written reads back the same.
  CCatalogueDocument again;
  ASSERT_TRUE(again.Parse(doc.Text()));
  EXPECT_EQ(again.ReadGroups().size(), 3u);
  EXPECT_EQ(FilesOf(again, kFriends), FilesOf(doc, kFriends));
}

TEST(CatalogueEditTable, TamperedEntriesNeverLeaveTheUsersFolders) {
  CCatalogueDocument doc;
  // Tampered paths and names are not refused at parse time. ReadGroups and GetImagePath replace
  // out-of-bounds folders with the standard ones and drop only the bad file names, keeping their
  // siblings.
  ASSERT_TRUE(doc.Parse("<RecvInfo><DefaultPath>C:\\Windows</DefaultPath><RelativePath>..\\..\\..\\..\\x"
                        "</RelativePath><Groups><Group><GroupName>" + kDefault + "</GroupName><FileInfo>"
                        "<FileName>..\\..\\boot.ini</FileName><FileName>1.gif</FileName></FileInfo></Group>"
                        "<Group><GroupName>g</GroupName><FileInfo><FileName>\\\\server\\share\\a.gif</FileName>"
                        "<FileName>ok.gif</FileName></FileInfo></Group></Groups></RecvInfo>"));
  auto groups = doc.ReadGroups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].folder, "..\\..\\..\\Face");
  EXPECT_EQ(groups[0].files, std::vector<std::string>{"1.gif"});
  EXPECT_EQ(groups[1].folder, ".\\Images");
  EXPECT_EQ(groups[1].files, std::vector<std::string>{"ok.gif"});
  EXPECT_EQ(doc.GetImagePath(true), "..\\..\\..\\Face");
  EXPECT_EQ(doc.GetImagePath(false), ".\\Images");
}

// Default groups always get the default folder, even from text that steps up after it. Other
// groups keep plain relative folders and an empty text, but fall back to .\Images for a share, a
// drive or the default group's own folder.
TEST(CatalogueNamesTest, FoldersAndNames) {
  struct {
    bool isDefault;
    const char* text;
    const char* folder;
  } folders[] = {
      {true, " ..\\..\\..\\Face ", "..\\..\\..\\Face"}, {false, " .\\Images ", ".\\Images"},
      {false, "Pics\\Mine", "Pics\\Mine"},            {false, "", ""},
      {true, "..\\..\\..\\Face\\..\\x", "..\\..\\..\\Face"}, {false, "\\\\host\\x", ".\\Images"},
      {false, "D:x", ".\\Images"},                     {false, "..\\..\\..\\Face", ".\\Images"},
  };
  for (const auto& f : folders) EXPECT_EQ(SafeGroupFolder(f.isDefault, f.text), f.folder) << f.text;

  // Builds a taken-name test over a copied list.
  auto takenOf = [](std::vector<std::string> taken) {
    return [taken](const std::string& n) {
      for (const auto& t : taken)
        if (t == n) return true;
      return false;
    };
  };
  EXPECT_EQ(MakeUniqueFileName("a.gif", takenOf({})), "a.gif");
  // Counters go before the last extension and count up until a name is free. A name with no
  // extension, or one that is all extension, gets the counter at the end. When no name is free the
  // result is empty.
  EXPECT_EQ(MakeUniqueFileName("a.gif", takenOf({"a.gif"})), "a(1).gif");
  EXPECT_EQ(MakeUniqueFileName("a.gif", takenOf({"a.gif", "a(1).gif"})), "a(2).gif");
  EXPECT_EQ(MakeUniqueFileName("noext", takenOf({"noext"})), "noext(1)");
  EXPECT_EQ(MakeUniqueFileName(".gif", takenOf({".gif"})), ".gif(1)");
  EXPECT_EQ(MakeUniqueFileName("a.gif", [](const std::string&) { return true; }), "");

  EXPECT_EQ(FileNameOfPath("C:\\x\\y.gif"), "y.gif");
  // The backslash byte inside the GBK name is not taken as the last separator.
  EXPECT_EQ(FileNameOfPath("C:\\x\\" + kTrailSlash), kTrailSlash);
  EXPECT_EQ(FileNameOfPath("z.gif"), "z.gif");
  // An empty middle part adds no extra separator.
  EXPECT_EQ(JoinPath("C:\\Recv", "", "a.gif"), "C:\\Recv\\a.gif");

  // TrimSpace trims in place, while Trimmed returns a trimmed copy.
  std::string s = "  a b  ";
  TrimSpace(s);
  EXPECT_EQ(s, "a b");
  EXPECT_EQ(Trimmed("\ta\t"), "\ta\t");  // blanks only
  EXPECT_TRUE(IsDefaultGroup(" " + kDefault + " "));
}

}  // namespace
}  // namespace glimra

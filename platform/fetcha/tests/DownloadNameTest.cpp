/*
 * Checks FileNameFromUrl against a table of URLs, where each row gives the expected name, or null
 * when the URL must be refused. Accepted rows keep only the last path segment, drop any query and
 * fragment, and allow an upper-case scheme. Refused rows cover dot segments, backslashes, colons,
 * an empty last segment, non-HTTP schemes, a missing scheme and a tab.
 */
#include "DownloadName.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadName, TakesTheLastPathSegmentAndRefusesEscapes) {
  struct Case {
    const char* url;
    const char* name;  // null: refused
  } cases[] = {
      {"http://127.0.0.1/Upload/Ver.XML", "Ver.XML"},
      {"HTTP://host:8080/a/b/advertise.xml?x=1#top", "advertise.xml"},
      {"https://host/pic.gif", "pic.gif"},
      {"http://host/a/\xCD\xBC.bmp", "\xCD\xBC.bmp"},  // 图.bmp
      {"http://host/a/..", nullptr},
      {"http://host/..", nullptr},
      {"http://host/a/../b.txt", nullptr},
      {"http://host/a/..\\..\\win.ini", nullptr},
      {"http://host/a/c:evil", nullptr},
      {"http://host/a/", nullptr},
      {"http://host", nullptr},
      {"http://host/.", nullptr},
      {"ftp://host/a.txt", nullptr},
      {"file:///c:/a.txt", nullptr},
      {"host/a.txt", nullptr},
      {"http://host/a\tb", nullptr},
  };
  for (const Case& c : cases) {
    std::string name;
    bool ok = fetcha::FileNameFromUrl(c.url, &name);
    // Every expectation streams the URL, so a failure names the row that broke.
    EXPECT_EQ(ok, c.name != nullptr) << c.url;
    // The name is compared only for accepted rows, because a refused call may leave it in any
    // state.
    if (ok && c.name) {
      EXPECT_EQ(name, c.name) << c.url;
    }
  }
}

}  // namespace

// The XML store's files under Windows: protected round trips, and files that
// were altered or written by something else.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CUrlMsger.h"
#include "CXmlHelper.h"
#include "SecretBox.h"

namespace {

// GetTempPathA's folder already ends in a backslash, so the name is appended directly.
std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// Reads the file as raw bytes. A missing file gives an empty string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const char kSecret[] = "s3cr\xC3\xDC\xC2\xEB-pass";  // contains 密码

TEST(XmlHelper, ProtectedFileRoundTripsAndNeverHoldsTheSecret) {
  std::string path = TempPath("vesk_xmlhelper_secret.dat");
  {
    CXmlHelper xml;
    xml.SetEncrypt(true);
    ASSERT_TRUE(xml.SetDoc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    ASSERT_TRUE(xml.AddElem("xml"));
    ASSERT_TRUE(xml.AddChildElem("loginuser"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.SetAttrib("userpassword", kSecret));
    ASSERT_TRUE(xml.SetAttrib("userid", 7));
    ASSERT_TRUE(xml.Save(path.c_str()));
  }
  // Neither a piece of the secret nor an element name may appear in the saved bytes, so the whole
  // document is stored protected, not only its attributes.
  std::string bytes = FileBytes(path);
  EXPECT_EQ(bytes.find("s3cr"), std::string::npos);
  EXPECT_EQ(bytes.find("loginuser"), std::string::npos);

  CXmlHelper back;
  back.SetEncrypt(true);
  ASSERT_TRUE(back.Load(path.c_str()));
  ASSERT_TRUE(back.FindChildElem("loginuser"));
  EXPECT_EQ(back.GetChildAttrib("userpassword"), kSecret);
  // A number set with SetAttrib reads back as its decimal text.
  EXPECT_EQ(back.GetChildAttrib("userid"), "7");

  // Without the switch the protected bytes are not a document.
  CXmlHelper plain;
  EXPECT_FALSE(plain.Load(path.c_str()));
  DeleteFileA(path.c_str());
}

TEST(XmlHelper, AlteredTruncatedOrForeignFilesDoNotLoad) {
  std::string path = TempPath("vesk_xmlhelper_bad.dat");
  CXmlHelper xml;
  xml.SetEncrypt(true);
  ASSERT_TRUE(xml.SetDoc("<xml><a b=\"c\"/></xml>"));
  ASSERT_TRUE(xml.Save(path.c_str()));
  std::string good = FileBytes(path);
  ASSERT_GT(good.size(), 20u);

  // One middle byte XORed with 0x5A, half the file, its first four bytes, no bytes at all and
  // plain document text must each fail to load. A failed load must also leave no element to find.
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x5A;
  const std::string cases[] = {
      flipped,
      good.substr(0, good.size() / 2),
      good.substr(0, 4),
      "",
      "<xml><a b=\"c\"/></xml>",  // plain text where a protected file belongs
  };
  for (const std::string& bytes : cases) {
    WriteBytes(path, bytes);
    CXmlHelper back;
    back.SetEncrypt(true);
    EXPECT_FALSE(back.Load(path.c_str())) << bytes.size();
    EXPECT_FALSE(back.FindChildElem("a"));
  }
  CXmlHelper missing;
  missing.SetEncrypt(true);
  EXPECT_FALSE(missing.Load(TempPath("vesk_no_such_file.dat").c_str()));
  DeleteFileA(path.c_str());
}

// Sealing then unsealing gives back the bytes. Bytes that ProtectBytes did not produce, and empty
// input, are refused.
TEST(XmlHelper, SecretBoxRefusesBytesItDidNotSeal) {
  std::string sealed, plain;
  ASSERT_TRUE(hestel::ProtectBytes("abc", &sealed));
  ASSERT_TRUE(hestel::UnprotectBytes(sealed, &plain));
  EXPECT_EQ(plain, "abc");
  EXPECT_FALSE(hestel::UnprotectBytes("not sealed", &plain));
  EXPECT_FALSE(hestel::UnprotectBytes("", &plain));
}

TEST(UrlMsger, AddressesComeFromTheSettingsFileWithLoopbackDefaults) {
  // The settings file is removed first so the download address falls back to the loopback default.
  // A Download value written under the Web section is then read back. The file is removed again so
  // later runs start from the default.
  std::string ini = CUrlMsger::GetSettingsPath();
  DeleteFileA(ini.c_str());
  EXPECT_EQ(CUrlMsger::GetWebDowloadLink(), "127.0.0.1");
  ASSERT_TRUE(WritePrivateProfileStringA("Web", "Download", "127.0.0.1:8123", ini.c_str()));
  EXPECT_EQ(CUrlMsger::GetWebDowloadLink(), "127.0.0.1:8123");
  DeleteFileA(ini.c_str());
}

}  // namespace

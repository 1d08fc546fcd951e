// The exported filter reads the word list installed beside Purlin.dll.
#include <gtest/gtest.h>

#include "Purlin.h"

TEST(PurlinDll, TheInstalledListRefusesItsWords) {
  IFilterText* filter = CreateFilterObject();
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->CheckText("\xC4\xE3\xBA\xC3"));                      // 你好
  EXPECT_FALSE(filter->CheckText("\xB4\xFA\xBF\xAA \xB7\xA2\xC6\xB1"));  // 代开 发票
  DestroyFilterObject(filter);
  DestroyFilterObject(nullptr);
}

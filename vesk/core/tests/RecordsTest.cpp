// Records: sizes and offsets are pinned at compile time in the 32-bit build
// (the headers' static_asserts); here the life cycle of records and items
// and their texts.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "ProtocolRecords.h"

namespace {

// Builds a record in storage filled with a pattern, so unset fields show.
template <class R>
R* InDirtyStorage(void* storage) {
  memset(storage, 0xCD, sizeof(R));
  return new (storage) R;
}

TEST(Records, ValidFlagAndOwnNumberLiveAsLongAsTheRecord) {
  alignas(8) unsigned char storage[512];
  struct Case { _STRU_BASE* (*make)(void*); int command; } cases[] = {
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_LOGIN_RQ>(s); }, 1200},
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_TEXT_CHAT>(s); }, 1310},
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_CMM_CHAT_CM>(s); }, 1262},
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(s); }, 507},
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_FIND_USER_RQ>(s); }, 1208},
      {[](void* s) -> _STRU_BASE* { return InDirtyStorage<_STRU_AV_INVITE>(s); }, 1280},
  };
  for (const auto& c : cases) {
    _STRU_BASE* record = c.make(storage);
    EXPECT_EQ(record->nValid, 1);
    EXPECT_EQ(record->nCommand, c.command);
    record->~_STRU_BASE();
    EXPECT_EQ(reinterpret_cast<_STRU_BASE*>(storage)->nValid, 0) << c.command;
  }
}

TEST(Records, ConstructorsZeroNumbersIncludingTheChatsFirstField) {
  alignas(8) unsigned char storage[sizeof(_STRU_TEXT_CHAT)];
  auto* chat = InDirtyStorage<_STRU_TEXT_CHAT>(storage);
  EXPECT_EQ(chat->nReserved, 0);
  EXPECT_EQ(chat->i64UserId, 0);
  EXPECT_EQ(chat->pFont, nullptr);
  EXPECT_TRUE(chat->lstPictures.empty());
  EXPECT_EQ(chat->byAutoReply, 0);
  chat->~_STRU_TEXT_CHAT();
  _STRU_USER_STATUS_RQ status;
  EXPECT_EQ(status.nValue, 255);
  _STRU_FIND_USER_RQ find;
  EXPECT_EQ(find.byChat, 255);
  EXPECT_EQ(find.nSex, -1);
}

TEST(Records, TextsTakenFromANullPointerAreEmpty) {
  // Callers hand in texts they got from outside; a null one must neither
  // throw nor reach std::string.
  _STRU_LOGIN_RQ rq;
  rq.strPassword = "old";
  const char* none = nullptr;
  rq.strPassword = none;
  EXPECT_TRUE(rq.strPassword.empty());
  CImString made(none);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(made == none);
  EXPECT_FALSE(CImString("x") == none);
}

struct Counted {
  static int live;
  Counted() { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

TEST(Records, OwnedItemsAreFreedOnce) {
  {
    CImPtrList<Counted> list;
    for (int i = 0; i < 3; ++i) list.Add(new Counted);
    list.Add(nullptr);  // ignored
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(Counted::live, 3);
    list.Clear();
    EXPECT_EQ(Counted::live, 0);
    list.Clear();  // a second clear (and the destructor) free nothing more
    list.Add(new Counted);
  }
  EXPECT_EQ(Counted::live, 0);
  // A chat with a font and three pictures frees all four items (the host
  // build's AddressSanitizer reports a leak or a second free).
  auto* chat = new _STRU_TEXT_CHAT;
  chat->pFont = new _STRU_CHAT_FONT;
  for (int i = 0; i < 3; ++i) chat->lstPictures.Add(new _STRU_CHAT_PICTURE);
  delete static_cast<_STRU_BASE*>(chat);
}

}  // namespace

// Figures of the message store: appending 100,000 messages one by one (each
// its own transaction, as the chat windows write them), enumerating them,
// 10,000 temporary messages written and popped, a backup of the 100,000
// written, read back and imported into a fresh store, and imported again.
// Prints "name: value" lines. Usage: hestel_store_bench <folder>
#include <chrono>
#include <cstdio>
#include <string>

#include "CHistoryMsger.h"
#include "CXmlHelper.h"
#include "ChatRecordText.h"

namespace {

// Milliseconds since the given point, on the steady clock so that wall-clock changes cannot skew a
// figure.
double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Resets the record and fills it as message n. Every third message (n % 3 == 0) comes from the
// owner 10001 as "me" and the rest from 10002; for example n = 3 is the owner and n = 4 the peer.
// ResetTextChat deletes the previous font, so allocating a new one on each call does not pile up.
void Fill(_STRU_TEXT_CHAT& r, int n) {
  hestel::ResetTextChat(r);
  r.i64UserId = n % 3 ? 10002 : 10001;
  r.strNickName = n % 3 ? "peer" : "me";
  r.nStatus = 2;
  r.nTime = 1700000000 + n;
  r.strText = "message " + std::to_string(n) + " of an ordinary length, with an emoticon {f12}";
  r.pFont = new _STRU_CHAT_FONT;
  hestel::tagChatFontSpec font;
  font.size = 12;
  hestel::PackChatFont(font, *r.pFont);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: hestel_store_bench <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  const int kMessages = 100000, kTemp = 10000;
  const int64_t own = 10001, peer = 10002;
  // The first store goes under "<folder>/from" and the import below goes under "<folder>/to", so
  // the import starts from an empty store.
  CHistoryMsger::SetBaseFolder((folder + "/from").c_str());
  // A folder that already holds messages for this pair is refused, since its counts and timings
  // would be mixed with older data.
  if (CHistoryMsger::CountChatHistoryMsg(own, peer) != 0) {
    fprintf(stderr, "the folder %s already holds a store\n", folder.c_str());
    return 1;
  }
  // One record is reused for every message; Fill resets it each time.
  _STRU_TEXT_CHAT r;
  auto t = std::chrono::steady_clock::now();
  for (int n = 0; n < kMessages; ++n) {
    Fill(r, n);
    // On the first failed write, the store's state text is printed and the run stops with 1.
    if (!CHistoryMsger::WriteChatHistoryMsg(own, peer, &r)) {
      std::string state;
      CHistoryMsger::GetStoreState(own, &state);
      fprintf(stderr, "cannot write the store: %s\n", state.c_str());
      return 1;
    }
  }
  double write = Ms(t);
  printf("store_append_100000_ms: %.0f\n", write);
  // Per-message cost in microseconds; for example, 5000 ms over 100,000 messages prints 50.0.
  printf("store_append_us_per_message: %.1f\n", write * 1000.0 / kMessages);

  t = std::chrono::steady_clock::now();
  // EnumChatHistoryMsg is called on an instance, so h holds the enumeration position between
  // calls, and the loop ends when it returns false.
  CHistoryMsger h;
  int count = 0;
  while (h.EnumChatHistoryMsg(own, peer, &r)) ++count;
  printf("store_enumerate_100000_ms: %.0f (%d messages)\n", Ms(t), count);

  for (int n = 0; n < kTemp; ++n) {
    Fill(r, n);
    // Every temporary message gets peer as its sender, which matches the pair that is popped
    // below.
    r.i64UserId = peer;
    CHistoryMsger::WriteChatTempMsg(own, &r);
  }
  t = std::chrono::steady_clock::now();
  int popped = 0;
  while (CHistoryMsger::PopChatTempMsg(own, peer, &r)) ++popped;
  printf("store_pop_10000_temporary_ms: %.0f (%d messages)\n", Ms(t), popped);

  t = std::chrono::steady_clock::now();
  CXmlHelper xml;
  // The save document is created before the conversation is written into it; && skips the later
  // steps once one fails.
  bool ok = CHistoryMsger::CreatSaveFileXML(xml, own) && CHistoryMsger::WriteSaveChatHistoryMsg(xml, own, peer);
  std::string backup = folder + "/bench.imbf";
  ok = ok && xml.Save(backup.c_str());
  printf("store_export_100000_ms: %.0f%s\n", Ms(t), ok ? "" : " (failed)");

  // The base folder is switched before the import, so the messages land in the fresh "to" store.
  CHistoryMsger::SetBaseFolder((folder + "/to").c_str());
  t = std::chrono::steady_clock::now();
  CXmlHelper in;
  int64_t owner = 0;
  ok = CHistoryMsger::OpenSaveFile(backup.c_str(), in, owner) && CHistoryMsger::LoadChatHistoryMsg(in, own);
  printf("store_import_100000_ms: %.0f (%d added)%s\n", Ms(t), CHistoryMsger::GetLastImportResult().nAdded,
         ok ? "" : " (failed)");
  t = std::chrono::steady_clock::now();
  // The same parsed document is imported a second time, so this figure measures how fast messages
  // already held are recognised; nDuplicates reports them.
  ok = CHistoryMsger::LoadChatHistoryMsg(in, own);
  printf("store_import_again_ms: %.0f (%d added, %d already held)\n", Ms(t),
         CHistoryMsger::GetLastImportResult().nAdded, CHistoryMsger::GetLastImportResult().nDuplicates);
  CHistoryMsger::CloseAll();
  return 0;
}

// Calls between two real Vesk.exe processes under Wine through the service
// program on 127.0.0.1: 小维 (10001) calls 小斯 (10005) with the chat
// window's voice button, 小斯's chat window rings with the voice page, 小斯
// accepts and both pages show the call; a third client (a core of the
// test's own, 10006) hears busy; 小斯 hangs up and 小维's page goes; a second
// call is refused, a third one hung up by 小维. 小维 plays a song into a call
// through the media player beside his client, and when his client vanishes
// mid-call 小斯's page goes. Video calls with the test camera, with either
// call object ("VideoType" 0: the pages draw the frames the core decodes; 1:
// the core draws into the pages' windows): both pages show the served
// advert before the video, both pictures and the peer's name once it runs,
// and end cleanly. Each client has a sound server of its own
// (with-sound-servers.sh): its microphone hears a talker of its own and,
// through a room, its speaker, whose sound is recorded; so a call is heard
// on the other side and falls silent when it ends, and each side's echo is
// cancelled unless the settings switch cancelling off. Every wait is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CVeskClient.h"
#include "CallSound.h"
#include "SharedClientsHelpers.h"
#include "TestCameraApi.h"
#include "CoreClient.h"
#include "IAVCallObject.h"
#include "LoopbackWebServer.h"
#include "OpenDialogAnswer.h"
#include "ScreenPixels.h"
#include "WavBuilder.h"
#include "res/PanelResource.h"
#include "TestOutput.h"
#include "WindowDriver.h"
#include "tolvan_resource.h"

namespace {

using corvan::CVeskClient;
using corvan::test::CNetworkClient;

const DWORD kWait = 30000;
#define TXT_CHAT_WITH_XIAOWEI "\xD0\xA1\xCE\xAC \xC1\xC4\xCC\xEC\xD6\xD0"  // 小维 聊天中

// The two demo logins (password "demo"), friends of each other.
const char kSettings[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\n"
    "friend=10005,我的好友,\n"
    SHARED_LOGIN_10005
    "nickname=小斯\nface=9\ngroups=我的好友\n"
    "friend=10001,我的好友,\nfriend=10006,我的好友,\n"
    SHARED_LOGIN_10006
    "nickname=测试员\nface=5\ngroups=我的好友\n"
    "friend=10005,我的好友,\n";

using sharedtest::ReadAll;

HWND ChatWindow(const CVeskClient& client, const char* caption) { return sharedtest::ChatWindow(client, caption, kWait); }

// A visible control of the voice page in the chat window (null: none): the
// voice page's own, whose dialog has the speaker slider.
HWND PageControl(HWND chat, int id) { return sharedtest::VisibleControlBeside(chat, id, IDC_AV_SPEAKER); }

bool WaitForControl(HWND chat, int id) {
  return testsupport::PumpUntil([&] { return PageControl(chat, id) != nullptr; }, kWait);
}

bool WaitForPageGone(HWND chat) {
  return testsupport::PumpUntil([&] {
    return !PageControl(chat, IDC_AV_HANG_UP) && !PageControl(chat, IDC_AV_ACCEPT);
  }, kWait);
}

void Press(HWND chat, int id) {
  if (HWND button = PageControl(chat, id)) testsupport::Click(button);
}

void CallFrom(HWND chat, int button = IDC_CHAT_AUDIO) {
  ::PostMessageA(chat, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(::GetDlgItem(chat, button)));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The video page's view that lies where the page places the given picture
// (IDC_AV_LARGE: the peer's, IDC_AV_SMALL: the camera's): the picture
// itself, or the window the core draws into over it; null when none shows.
HWND VideoView(HWND chat, int picture) {
  HWND hangUp = PageControl(chat, IDC_AV_HANG_UP);
  RECT place;
  if (!hangUp || !::GetClientRect(::GetDlgItem(::GetParent(hangUp), picture), &place)) return nullptr;
  struct tagFind {
    int width, height;
    HWND found;
  } find = {int(place.right), int(place.bottom), nullptr};
  ::EnumChildWindows(::GetParent(hangUp), [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<tagFind*>(p);
    RECT rc;
    if (!::IsWindowVisible(h) || !::GetClientRect(h, &rc) || rc.right != f->width || rc.bottom != f->height)
      return TRUE;
    f->found = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// How many of eight cells across the middle of the window the screen shows
// in distinct colours: the test camera's bars give several, a dark or
// single-coloured view gives 1.
int DistinctColours(HWND view) {
  RECT rc;
  if (!view || !::GetClientRect(view, &rc)) return 0;
  std::set<int> colours;
  HDC screen = ::GetDC(nullptr);
  for (int cell = 0; cell < 8; ++cell) {
    POINT p = {rc.right * (2 * cell + 1) / 16, rc.bottom / 2};
    ::ClientToScreen(view, &p);
    COLORREF c = ::GetPixel(screen, p.x, p.y);
    colours.insert((GetRValue(c) / 64) * 16 + (GetGValue(c) / 64) * 4 + GetBValue(c) / 64);
  }
  ::ReleaseDC(nullptr, screen);
  return static_cast<int>(colours.size());
}

// Brings the chat window up and waits until both its views show the camera's
// bars (the camera's own picture and the peer's).
bool ShowsBothPictures(HWND chat) {
  ::SetWindowPos(chat, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  return testsupport::PumpUntil([&] {
    return DistinctColours(VideoView(chat, IDC_AV_SMALL)) >= 4 && DistinctColours(VideoView(chat, IDC_AV_LARGE)) >= 4;
  }, kWait);
}

// Which of the page's views stay dark, for a failure message: a dark own
// preview points at the capture side, a dark peer's view at sending,
// receiving, the arrival notice or rendering.
std::string DarkViews(HWND chat) {
  std::string dark;
  if (DistinctColours(VideoView(chat, IDC_AV_SMALL)) < 4) dark = "own preview (small view)";
  if (DistinctColours(VideoView(chat, IDC_AV_LARGE)) < 4) dark += std::string(dark.empty() ? "" : " and ") + "peer's (large view)";
  return dark.empty() ? "none (both show now)" : dark;
}

// After a dark page: a screenshot and the video lines of the clients' log
// (both write the program folder's Vesk.log) beside the test's output.
void KeepDarkEvidence(const std::string& name) {
  testsupport::SaveScreenshot(::GetDesktopWindow(), name);
  std::ifstream log(testsupport::ProgramFolder() + "\\Vesk.log", std::ios::binary);
  std::ofstream lines(testoutput::Path(name + "_video.log"), std::ios::binary | std::ios::trunc);
  for (std::string line; std::getline(log, line);)
    if (line.find("kadrel") != std::string::npos || line.find("miradel") != std::string::npos ||
        line.find("video") != std::string::npos || line.find("call") != std::string::npos)
      lines << line << "\n";
}

// Both views show pictures, or a failure naming the dark ones with the
// evidence kept under name.
::testing::AssertionResult PicturesShow(HWND chat, const std::string& name) {
  if (ShowsBothPictures(chat)) return ::testing::AssertionSuccess();
  const std::string dark = DarkViews(chat);
  KeepDarkEvidence(name);
  return ::testing::AssertionFailure() << "dark: " << dark << " (screenshot and log lines: " << name << ")";
}

using callsound::tagSoundSide;

bool WaitWhilePlaying(const tagSoundSide& speaker, double seconds) {
  return callsound::WaitWhilePlaying(speaker, seconds, kWait);
}

// The third client's call events: the reply codes it got.
struct tagReplies {
  std::atomic<int> last{-1};
  static int Callback(void* user, uint16_t event, void* packet) {
    if (event == 1281 && packet) static_cast<tagReplies*>(user)->last = static_cast<_STRU_AV_REPLY*>(packet)->byCode;
    return 0;
  }
};

// A key of a settings file set for a run and put back as it was after it.
class CKeptSetting {
 public:
  CKeptSetting(const std::string& file, const char* section, const char* key, const char* value)
      : m_file(file), m_section(section), m_key(key) {
    char old[512] = {};
    m_had = ::GetPrivateProfileStringA(section, key, "", old, sizeof old, file.c_str()) > 0;
    m_old = old;
    ::WritePrivateProfileStringA(section, key, value, file.c_str());
  }
  ~CKeptSetting() {
    ::WritePrivateProfileStringA(m_section.c_str(), m_key.c_str(), m_had ? m_old.c_str() : nullptr, m_file.c_str());
  }

 private:
  std::string m_file, m_section, m_key, m_old;
  bool m_had = false;
};

// The two clients through the service program, each with a sound server of
// its own, 小维's chat with 小斯 open; both talkers speak.
class SharedCalls : public sharedtest::CTwoClientsTest {
 protected:
  void SetUp() override {
    soundA = tagSoundSide::FromEnvironment("A");
    soundB = tagSoundSide::FromEnvironment("B");
    ASSERT_TRUE(soundA.Present() && soundB.Present()) << "run through with-sound-servers.sh";
    ASSERT_TRUE(soundA.Talk(true, kWait) && soundB.Talk(true, kWait)) << "the talkers' switches do not answer";
    OpenRun(RunName(), kSettings, soundA.launcher, soundB.launcher);
  }
  virtual std::string RunName() const { return "shared_calls"; }

  // 小维 calls 小斯 and 小斯 accepts: both pages show hang-up.
  void CallAndAccept() {
    CallFrom(chatA);
    ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP));
    chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
    ASSERT_NE(chatB, nullptr);
    ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT));
    Press(chatB, IDC_AV_ACCEPT);
    ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  }

  tagSoundSide soundA, soundB;
  HWND chatB = nullptr;
};

TEST_F(SharedCalls, RealClientsRingAcceptRefuseAndHangUpVoiceCalls) {
  // 小维 calls: his page shows hang-up, 小斯's window rings with accept.
  CallFrom(chatA);
  ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP)) << "no voice page at the caller";
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr) << "the call did not open 10005's chat window";
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT)) << "10005's page does not ring";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_calls_ringing");
  Press(chatB, IDC_AV_ACCEPT);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  // Both sides opened their media and told each other where (record 1283).
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return ReadAll(captureA).find("1283 kind=1") != std::string::npos &&
           ReadAll(captureB).find("1283 kind=1") != std::string::npos;
  }, kWait)) << "the media addresses did not go out";
  testsupport::WaitUntilPictureSettles(chatA, 300, 5000);
  testsupport::WaitUntilPictureSettles(chatB, 300, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_calls_in_call");

  // A third client calls 小斯 during the call: busy.
  CNetworkClient tester(port, service.KeyPin());
  ASSERT_TRUE(tester.LogIn("10006", "demo"));
  tagReplies replies;
  IAVCallObject* third = tester.core->GetAVCallObject();
  third->SetEventCallback(&tagReplies::Callback, &replies);
  _STRU_AV_INVITE invite;
  invite.i64CallerId = 10006;
  invite.i64CalleeId = 10005;
  third->Invite(&invite);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return replies.last == 14; }, kWait)) << "the third caller got "
                                                                                 << replies.last.load();
  EXPECT_NE(PageControl(chatB, IDC_AV_HANG_UP), nullptr) << "the call under way ended";

  // 小斯 hangs up: 小维's page goes too.
  Press(chatB, IDC_AV_HANG_UP);
  EXPECT_TRUE(WaitForPageGone(chatB));
  EXPECT_TRUE(WaitForPageGone(chatA)) << "the caller's page stayed after the callee hung up";

  // A second call (both sides' call objects are idle once their pages have
  // gone): 小斯 refuses it.
  CallFrom(chatA);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_REFUSE)) << "the second call does not ring";
  Press(chatB, IDC_AV_REFUSE);
  EXPECT_TRUE(WaitForPageGone(chatA)) << "the refusal did not end the caller's page";
  // Until the refused page has gone, its accept button would be taken for
  // the next call's.
  EXPECT_TRUE(WaitForPageGone(chatB)) << "the refusal did not end the callee's page";

  // A third call: 小维 hangs up during it.
  CallFrom(chatA);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT)) << "the third call does not ring";
  Press(chatB, IDC_AV_ACCEPT);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP));
  Press(chatA, IDC_AV_HANG_UP);
  EXPECT_TRUE(WaitForPageGone(chatA));
  EXPECT_TRUE(WaitForPageGone(chatB)) << "the callee's page stayed after the caller hung up";
  EXPECT_EQ(Count(ReadAll(captureA), "1280 "), 3u);
  EXPECT_GE(Count(ReadAll(captureB), "1281 "), 3u);

}

// How loud a talker is heard in the last seconds a speaker played, in dB of
// a full-scale sine in the talker's band: a talker heard speaks well above
// kHeardDb, a silent call stays below kSilentDb (the speakers play exact
// silence then).
using callsound::Heard;
const double kHeardDb = -45, kSilentDb = -60;

// Waits until each side's speaker plays the other's talker (10001 on a,
// 10005 on b).
::testing::AssertionResult HearEachOther(const tagSoundSide& a, const tagSoundSide& b) {
  double atB = -200, atA = -200;
  if (testsupport::PumpUntil([&] {
        atB = Heard(b, a, 1);
        atA = Heard(a, b, 1);
        return atB > kHeardDb && atA > kHeardDb;
      }, kWait))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "10005 hears 10001 at " << atB << " dB, 10001 hears 10005 at " << atA
                                       << " dB";
}

// Once 小斯 accepts, each speaker plays the other side; when 小维 hangs up
// both fall silent.
TEST_F(SharedCalls, BothSidesHearEachOtherUntilTheCallEnds) {
  CallFrom(chatA);
  ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP));
  chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT));
  // Ringing is not talking: 小斯 does not hear 小维 yet, in the last second
  // of three that his speaker plays (after the ring, which lasts 0.74 s).
  EXPECT_TRUE(WaitWhilePlaying(soundB, 3));
  EXPECT_LT(Heard(soundB, soundA, 1), kSilentDb) << "10005 heard 10001 before accepting";
  Press(chatB, IDC_AV_ACCEPT);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  EXPECT_TRUE(HearEachOther(soundA, soundB));
  // Three seconds more of the call, as both speakers play them.
  EXPECT_TRUE(WaitWhilePlaying(soundA, 3));
  EXPECT_TRUE(WaitWhilePlaying(soundB, 3));
  double atB = Heard(soundB, soundA, 3);
  double atA = Heard(soundA, soundB, 3);
  std::printf("in the call 10005 hears 10001 at %.1f dB, 10001 hears 10005 at %.1f dB\n", atB, atA);
  EXPECT_GT(atB, kHeardDb);
  EXPECT_GT(atA, kHeardDb);

  Press(chatA, IDC_AV_HANG_UP);
  EXPECT_TRUE(WaitForPageGone(chatA));
  EXPECT_TRUE(WaitForPageGone(chatB));
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    atB = Heard(soundB, soundA, 1);
    atA = Heard(soundA, soundB, 1);
    return atB < kSilentDb && atA < kSilentDb;
  }, kWait)) << "after hanging up 10005 still hears 10001 at " << atB << " dB, 10001 hears 10005 at " << atA;
}

// Each side's echo: one talker speaks while the other is silent, and what
// comes back to the talker's speaker through the other side's room and
// program is compared with what the other side hears of him. With
// cancelling on (the default) the echo must fall at least kCancelledDb below
// within kConvergeSeconds of talking, settle there (every second of
// kSettleSeconds) and stay there; with it switched off ("EchoCancellation=0")
// it comes back within kEchoHeardDb, which shows the rooms' echo paths are
// real.
struct tagEchoCase {
  const char* name;
  const char* setting;  // "EchoCancellation" of "AudioVideo.ini"
  bool cancels;
};
const double kCancelledDb = 25, kEchoHeardDb = 15;
const double kConvergeSeconds = 30, kWindowSeconds = 2, kSettleSeconds = 3, kHoldSeconds = 4, kBeforeSeconds = 3;

class SharedCallEcho : public SharedCalls, public ::testing::WithParamInterface<tagEchoCase> {
 protected:
  void SetUp() override {
    setting.reset(new CKeptSetting(testsupport::ProgramFolder() + "\\AudioVideo.ini", "audio", "EchoCancellation",
                                   GetParam().setting));
    SharedCalls::SetUp();
  }
  void TearDown() override {
    SharedCalls::TearDown();
    setting.reset();
    soundA.Talk(true, kWait);
    soundB.Talk(true, kWait);
  }
  std::string RunName() const override { return std::string("shared_echo_") + GetParam().name; }

  // How far below what the listener hears of the talker his own speaker
  // plays him back, over the last seconds.
  static double EchoBelow(const tagSoundSide& talker, const tagSoundSide& listener, double seconds) {
    return Heard(listener, talker, seconds) - Heard(talker, talker, seconds);
  }

  // The same second by second over the last seconds, oldest first: a dip
  // after a break in the other speaker's sound tells a canceller that fits
  // again from one that never fitted.
  static std::string EchoBelowBySecond(const tagSoundSide& talker, const tagSoundSide& listener, int seconds) {
    const std::vector<int16_t> heard = listener.Last(seconds), back = talker.Last(seconds);
    std::string text;
    if (heard.empty() || back.empty()) return text;
    const size_t n = callsound::kRate;
    for (int s = 0; s < seconds; ++s) {
      const std::vector<int16_t> h(heard.begin() + s * n, heard.begin() + (s + 1) * n);
      const std::vector<int16_t> b(back.begin() + s * n, back.begin() + (s + 1) * n);
      char part[16];
      std::snprintf(part, sizeof part, "%s%.1f", s ? " " : "",
                    callsound::BandLevel(h, talker.low, talker.high) - callsound::BandLevel(b, talker.low, talker.high));
      text += part;
    }
    return text;
  }

  std::unique_ptr<CKeptSetting> setting;

  // The talker speaks alone; checks his echo as the case expects.
  void CheckEcho(const tagSoundSide& talker, const tagSoundSide& listener, const char* who) {
    ASSERT_TRUE(listener.Talk(false, kWait) && talker.Talk(true, kWait));
    // Until the silenced talker's last words have left both speakers.
    ASSERT_TRUE(WaitWhilePlaying(talker, kWindowSeconds));
    double below = 0;
    if (GetParam().cancels) {
      // The canceller converges while the talker speaks: it has converged
      // once every second over kSettleSeconds of his talk was kCancelledDb
      // below. A first window at the bar does not tell: the other side's
      // canceller comes to this talker with the pairing and filter of the
      // double talk before, and the switch itself flatters the first second
      // (the new talker's echo has not come round yet); such a canceller
      // may still leave 22 to 24 dB and find its pairing only seconds later.
      // A canceller that never cancels does not settle, and one that falls
      // back after settling fails the hold below.
      const std::streamoff start = talker.Played();
      const std::streamoff bytesPerSecond = 2 * callsound::kRate;
      const std::streamoff until = start + static_cast<std::streamoff>(kConvergeSeconds * bytesPerSecond);
      const std::streamoff stretch = static_cast<std::streamoff>(kSettleSeconds * bytesPerSecond);
      std::streamoff settling = -1, first = -1;  // played when the stretch began, when it first reached the bar
      bool settled = false;
      EXPECT_TRUE(testsupport::PumpUntil([&] {
        below = EchoBelow(talker, listener, 1);
        const std::streamoff now = talker.Played();
        if (below < kCancelledDb)
          settling = -1;
        else if (settling < 0)
          settling = now;
        if (below >= kCancelledDb && first < 0) first = now;
        settled = settling >= 0 && now - settling >= stretch;
        return settled || now >= until;
      }, kWait + static_cast<DWORD>(kConvergeSeconds * 1000)) && settled)
          << who << "'s echo does not settle " << kCancelledDb << " dB below his voice (last second " << below
          << " dB)";
      const double talked = double(talker.Played() - start) / bytesPerSecond;
      std::printf("%s's echo %.1f dB below after %.1f s of talking (first second at %.0f dB after %.1f s; by second "
                  "since he began: %s); the other speaker broke off %d times\n",
                  who, below, talked, kCancelledDb, first < 0 ? -1.0 : double(first - start) / bytesPerSecond,
                  EchoBelowBySecond(talker, listener, int(talked + kWindowSeconds)).c_str(),
                  callsound::Gaps(listener.Last(talked)));
    }
    // Then it holds (or, without cancelling, the echo is there) over seconds
    // more of talking.
    ASSERT_TRUE(WaitWhilePlaying(talker, kHoldSeconds));
    const double heard = Heard(listener, talker, kHoldSeconds);
    below = EchoBelow(talker, listener, kHoldSeconds);
    // The echo comes from the other side's room: each break in what its
    // speaker plays may move that echo, and its canceller has to fit again,
    // also after a break in the seconds before.
    const int gaps = callsound::Gaps(listener.Last(kHoldSeconds));
    const int gapsBefore = callsound::Gaps(listener.Last(kHoldSeconds + kBeforeSeconds)) - gaps;
    std::printf("cancelling %s: %s heard at %.1f dB, his echo %.1f dB below (by second: %s); the other speaker broke "
                "off %d times (%d in the %.0f s before)\n",
                GetParam().setting, who, heard, below, EchoBelowBySecond(talker, listener, int(kHoldSeconds)).c_str(),
                gaps, gapsBefore, kBeforeSeconds);
    EXPECT_GT(heard, kHeardDb) << who << " is not heard";
    if (GetParam().cancels)
      EXPECT_GE(below, kCancelledDb) << who << "'s echo comes back (the other speaker broke off " << gaps
                                     << " times in those seconds)";
    else
      EXPECT_LT(below, kEchoHeardDb) << who << "'s echo does not come back: the room has no echo path";
  }
};

// The time a file was last written (0: none).
ULONGLONG WrittenAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Waits until Wine's server has written out the registry changes that
// starting a call's sound made: Wine marks the sound devices anew whenever a
// program opens them, and the server writes a changed registry out every
// 30 s, holding every program of the prefix while it does (23 ms for this
// prefix's 2.9-MB system branch, perf sched). Both programs' sound timers
// wait on it, so both playbacks ran dry at once and both rooms' echoes moved
// (loads 15-25: in most runs with such a break at both sides the branch's
// file was written at that moment). Nothing happens where no Wine prefix is
// named; without a change to write the wait ends after one period.
void WaitForRegistryWrittenOut() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix || !*prefix) return;
  const std::string branch = callsound::WindowsPath(std::string(prefix) + "/system.reg");
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const ULONGLONG since = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const bool written = testsupport::PumpUntil([&] { return WrittenAt(branch) > since; }, 32000);
  std::printf("the registry was %swritten out before the echo was measured\n", written ? "" : "not ");
}

TEST_P(SharedCallEcho, EachSideHearsItsOwnVoiceBackOnlyWithoutCancelling) {
  CallAndAccept();
  if (GetParam().cancels) {
    // Once both programs' sound runs (their devices are open).
    ASSERT_TRUE(HearEachOther(soundA, soundB));
    WaitForRegistryWrittenOut();
  }
  CheckEcho(soundA, soundB, "10001");
  CheckEcho(soundB, soundA, "10005");
}

std::string EchoCaseName(const ::testing::TestParamInfo<tagEchoCase>& info) { return info.param.name; }

// The run with cancelling switched off shows that the rooms send each
// voice back (about 8.5 dB below, so the 25-dB bar of the other run fails
// without cancelling). Each check prints the hold's echo reduction second
// by second and how often the other side's speaker broke off: where a
// program's stream ran dry in its sound server, that room's echo moved by
// the gap and the canceller has to find it again (the servers' logs tell
// such a break from a frame written too late, which moves nothing).
// with-sound-servers.sh keeps the sound path ahead of a loaded machine's
// other work, as Windows and a sound card do. The run with cancelling on
// passed 20 runs in a row at loads 8 to 24, then 8 of 10 at loads 19 to 33:
// both failures, like 2 of 75 runs before, were 10001's program not
// cancelling 10005's voice at all, after the 10 s in which only 10001
// talked. A canceller's delay follower moved the pairing after its own
// talker's voice, which comes back faintly in what the other canceller
// leaves of it, by up to a second, beyond every reach (shown in the room
// simulation and in replays of the frames the programs' cancellers got;
// the failed runs were not recorded). Such a move is now taken
// only once a filter at it cancels better: replayed over the frames that
// the 40 cancellers of 20 runs got, the old canceller moved the pairing so
// in 11 of them (by 27 to 754 ms), the new one in none. Since, beside four
// busy loops of its own and other work on 8 cores, 10 of 10 runs passed at
// loads 9 to 24, and beside eight 10 of 10 at loads 13 to 28. The other
// speaker broke off in no hold and in the 3 s before 10 of the 40 holds.
// Holds kept 25 to 82 dB: about 31 dB second by second where the room's
// first echo lies so far in the filter that its last one lies beyond it;
// the least (25.3 and 26.3 dB) began at 21 to 23 dB, while 10001's
// canceller fitted 10005's voice again after 10001's own. Later, beside
// four busy loops at loads 4 to 15, runs failed in ways the old canceller,
// replayed over the same frames, fails alike: 10001's speaker broke off 51
// times in 7 s; a break in the last second of a hold at 31 dB (18.5 dB);
// 10005's canceller lost the pairing in the double talk (its stamps moved
// it by 780 ms before it had cancelled well, and nothing searched), 8 dB
// for 30 s; a hold that began at 22 and 23.5 dB (24.5 dB). In full suite
// runs with no busy loops of their own (loads 8 to 26): before the first
// change 6 of 6 passed (one hold at 25.7 dB, with no break); after it, one
// of three failed at 24.0 dB with no break (by second 22.1 22.1 24.2 62.2:
// 10001's canceller still fitting 10005's voice) and the other two held
// 26.5 and 27.4 dB. Those holds at 22 to 24 dB with no break began at the first
// 2-s window at 25 dB. In one such run (6 busy loops, load 19) that window held
// the switch's first second at 45 dB, the next four seconds 28, 21, 23 and 24
// dB, then 57: replayed, 10001's canceller had been paired 81 ms off since the
// call began in double talk (22 to 23 dB all along) and took the right pairing
// 4 s into 10005's talk. So the check now waits for every second of 3 s at 25
// dB. Run in turns with the first-window check beside 6 and 8 busy loops (loads
// 13 to 38; in 11 of the 14 runs beside 8 a full suite ran too), the
// first-window check passed 14 of 15 and the settled one 14 of 15; 2 of the
// first-window check's 30 holds had seconds below 25 dB (22.8 and 23.5) with no
// break (one failed, just under 25 dB), none of the settled check's 29 holds
// did (every second 30.9 dB or more). The settled check's one failure was a
// canceller that never cancelled (7.7 dB all call: its pairing moved by 0.9 s
// in the opening double talk); 10 runs of the first-window check beside 8 busy
// loops failed so once (0.5 s) and once in a stall of both sound servers during
// the hold (14.4 dB, back at 54 dB within 2 s). Since the delay follower no
// longer carries the pairing in use away before the canceller ever cancelled
// well, re-fits a stall in one move, and an echo no filter fits is searched
// for over the whole span it can lie at, the case passed 72 of 72 runs beside
// 8 to 12 busy loops (loads 15 to 47) and every full suite it ran in.
INSTANTIATE_TEST_SUITE_P(CancellingOff, SharedCallEcho, ::testing::Values(tagEchoCase{"off", "0", false}),
                         EchoCaseName);
INSTANTIATE_TEST_SUITE_P(CancellingOn, SharedCallEcho, ::testing::Values(tagEchoCase{"on", "1", true}),
                         EchoCaseName);

// 小维 plays a song into an accepted call through the real player library
// beside his client (the core loads it), then his client vanishes mid-call:
// the service hangs up for him and 小斯's page goes.
TEST_F(SharedCalls, ASongPlaysIntoTheCallAndACallerWhoVanishesEndsIt) {
  std::string song = testoutput::Path("shared_calls_song.wav");
  {
    std::vector<uint8_t> bytes = vidrotest::MakeWav(vidrotest::tagWavSpec(), vidrotest::Tone(440, 16000, 30.0));
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  CallFrom(chatA);
  ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT));
  Press(chatB, IDC_AV_ACCEPT);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    HWND open = PageControl(chatA, IDC_AV_PLAY_SONG);
    return open && ::IsWindowEnabled(open);
  }, kWait)) << "放歌 stays disabled: no player";
  {
    vidrotest::COpenDialogAnswer answer(song);
    HWND open = PageControl(chatA, IDC_AV_PLAY_SONG);
    ::PostMessageA(::GetParent(open), WM_COMMAND, MAKEWPARAM(IDC_AV_PLAY_SONG, BN_CLICKED), LPARAM(open));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return answer.Answered(); }, kWait)) << "no open dialog";
  }
  std::string label;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    HWND time = PageControl(chatA, IDC_AV_TIME);
    label = time ? testsupport::GetText(time) : "";
    return label.find("/00:00:30") != std::string::npos;
  }, kWait)) << label;
  EXPECT_NE(PageControl(chatA, IDC_AV_POSITION), nullptr);
  ::SetWindowPos(chatA, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  testsupport::WaitUntilPictureSettles(chatA, 300, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_calls_song");

  ::TerminateProcess(a.Process(), 1);
  EXPECT_TRUE(WaitForPageGone(chatB)) << "the callee's page stayed after the caller vanished";
}

// A picture advert for the video page: a GIF of 4 by 4 pixels in one green.
const unsigned char kGreenGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0xf0, 0x00,
                                   0x00, 0x00, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,
                                   0x00, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x3b};
const COLORREF kAdvertGreen = RGB(0, 200, 0);
const char kVideoAdvert[] = "shared_video_advert.gif";
const char kAdvertText[] = "维斯视频聊天";

// The video page of a chat window (the page with the voice box), or null.
HWND VideoPage(HWND chat) {
  for (int id : {IDC_AV_HANG_UP, IDC_AV_ACCEPT})
    if (HWND control = PageControl(chat, id))
      if (::GetDlgItem(::GetParent(control), IDC_AV_VOICE)) return ::GetParent(control);
  return nullptr;
}

// Whether the page's large placeholder shows the advert's green (read from
// the screen, the chat window brought up).
bool ShowsAdvert(HWND chat) {
  ::SetWindowPos(chat, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  return testsupport::PumpUntil([&] {
    HWND page = VideoPage(chat);
    HWND placeholder = page ? ::GetDlgItem(page, IDC_AV_PEER_PICTURE) : nullptr;
    RECT rc;
    if (!placeholder || !::IsWindowVisible(placeholder) || !::GetWindowRect(placeholder, &rc)) return false;
    COLORREF c = testsupport::ScreenColour((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return testsupport::Near({GetRValue(c), GetGValue(c), GetBValue(c)}, GetRValue(kAdvertGreen),
                             GetGValue(kAdvertGreen), GetBValue(kAdvertGreen), 8);
  }, kWait);
}

// The page's name line once it shows on the screen ("" while hidden or
// covered).
std::string NameLine(HWND chat) {
  HWND page = VideoPage(chat);
  HWND line = page ? ::GetDlgItem(page, IDC_AV_PEER_NAME) : nullptr;
  RECT rc;
  if (!line || !::IsWindowVisible(line) || !::GetWindowRect(line, &rc)) return std::string();
  // Above every sibling at its middle.
  POINT middle = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ::ScreenToClient(page, &middle);
  return ::ChildWindowFromPointEx(page, middle, CWP_SKIPINVISIBLE) == line ? testsupport::GetText(line) : std::string();
}

// Video calls between the two clients with the call object "VideoType"
// picks, the camera chosen in the settings (the test camera that sends
// RGB24, not the first one) and a web server that serves a video advert.
class SharedVideoCalls : public sharedtest::CTwoClientsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    const std::string program = testsupport::ProgramFolder();
    const std::string ini = program + "\\AudioVideo.ini";
    kept.emplace_back(new CKeptSetting(ini, "video", "VideoType", GetParam()));
    kept.emplace_back(new CKeptSetting(ini, "Devices", "Camera", "Vesk Test Camera RGB24"));
    // The advert list and its picture; the picture is there already, so the
    // list names it as fetched the moment the client reads it.
    advertPath = program + "\\Images\\Advert\\" + kVideoAdvert;
    ::CreateDirectoryA((program + "\\Images").c_str(), nullptr);
    ::CreateDirectoryA((program + "\\Images\\Advert").c_str(), nullptr);
    const std::string gif(reinterpret_cast<const char*>(kGreenGif), sizeof kGreenGif);
    std::ofstream(advertPath, std::ios::binary | std::ios::trunc) << gif;
    web.reset(new testsupport::CLoopbackWebServer({}));
    ASSERT_NE(web->Port(), 0);
    const std::string list = std::string("<xml><advert place=\"3\" name=\"road\" text=\"") + kAdvertText +
                             "\" kind=\"0\"/><advert place=\"5\" name=\"video\" picture=\"" + web->HostAndPort() +
                             "/Upload/" + kVideoAdvert + "\" kind=\"1\"/></xml>";
    web->SetFile("/Upload/advertise.xml", list);
    web->SetFile(std::string("/Upload/") + kVideoAdvert, gif);
    kept.emplace_back(new CKeptSetting(program + "\\Urls.ini", "Web", "Download", web->HostAndPort().c_str()));
    const tagSoundSide soundA = tagSoundSide::FromEnvironment("A"), soundB = tagSoundSide::FromEnvironment("B");
    OpenRun(std::string("shared_video_") + GetParam(), kSettings, soundA.launcher, soundB.launcher);
  }
  void TearDown() override {
    CTwoClientsTest::TearDown();
    kept.clear();
    web.reset();
    ::DeleteFileA(advertPath.c_str());
  }

  std::vector<std::unique_ptr<CKeptSetting>> kept;
  std::unique_ptr<testsupport::CLoopbackWebServer> web;
  std::string advertPath;
};

// 小维 calls 小斯 by video. Both pages show the advert before the video;
// once 小斯 accepts, both sides start their video and tell each other where
// it arrives, both pages show the camera's picture and the peer's (read back
// from the screen) and the peer's name, only the chosen camera streams, and
// hanging up ends both pages while both clients run on.
TEST_P(SharedVideoCalls, BothPagesShowTheAdvertThenBothPicturesAndThePeersName) {
  volatile LONG* frames = testcam::SharedFrameCounts();
  ASSERT_NE(frames, nullptr);
  const LONG firstBefore = frames[testcam::kMainCamera], chosenBefore = frames[testcam::kRgb24Camera];
  // Both clients have read the advert list: their panels show its text.
  HWND lineA = ::GetDlgItem(panelA, IDC_ADVERT_LINE), lineB = ::GetDlgItem(b.Panel(), IDC_ADVERT_LINE);
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    return testsupport::GetText(lineA) == kAdvertText && testsupport::GetText(lineB) == kAdvertText;
  }, kWait)) << "the advert list did not arrive";

  CallFrom(chatA, IDC_CHAT_VIDEO);
  ASSERT_TRUE(WaitForControl(chatA, IDC_AV_HANG_UP)) << "no video page at the caller";
  ASSERT_NE(VideoPage(chatA), nullptr) << "not the video page";
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr) << "the call did not open 10005's chat window";
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_ACCEPT)) << "10005's video page does not ring";
  // Before the video: the advert in both pages' large placeholder.
  EXPECT_TRUE(ShowsAdvert(chatA)) << "10001's page shows no advert";
  testsupport::SaveScreenshot(::GetDesktopWindow(), std::string("shared_video_advert_10001_type") + GetParam());
  EXPECT_TRUE(ShowsAdvert(chatB)) << "10005's page shows no advert";
  testsupport::SaveScreenshot(::GetDesktopWindow(), std::string("shared_video_advert_10005_type") + GetParam());
  EXPECT_EQ(NameLine(chatA), "");

  Press(chatB, IDC_AV_ACCEPT);
  ASSERT_TRUE(WaitForControl(chatB, IDC_AV_HANG_UP));
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return ReadAll(captureA).find("1283 kind=2") != std::string::npos &&
           ReadAll(captureB).find("1283 kind=2") != std::string::npos;
  }, kWait)) << "the video did not start on both sides";
  // Each side shows its camera in the small view and the peer's in the
  // large one, and whom it sees.
  EXPECT_TRUE(PicturesShow(chatA, std::string("shared_video_dark_10001_type") + GetParam()))
      << "10001's video views stay dark";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return NameLine(chatA) == "正在与小斯视频聊天中"; }, kWait))
      << NameLine(chatA);
  testsupport::SaveScreenshot(::GetDesktopWindow(), std::string("shared_video_10001_type") + GetParam());
  EXPECT_TRUE(PicturesShow(chatB, std::string("shared_video_dark_10005_type") + GetParam()))
      << "10005's video views stay dark";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return NameLine(chatB) == "正在与小维视频聊天中"; }, kWait))
      << NameLine(chatB);
  testsupport::SaveScreenshot(::GetDesktopWindow(), std::string("shared_video_10005_type") + GetParam());
  EXPECT_GT(frames[testcam::kRgb24Camera], chosenBefore) << "the chosen camera did not stream";
  EXPECT_EQ(frames[testcam::kMainCamera], firstBefore) << "the first camera streamed instead of the chosen one";
  Press(chatB, IDC_AV_HANG_UP);
  EXPECT_TRUE(WaitForPageGone(chatB));
  EXPECT_TRUE(WaitForPageGone(chatA)) << "the caller's video page stayed";
  EXPECT_TRUE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(VideoType, SharedVideoCalls, ::testing::Values("0", "1"));

}  // namespace

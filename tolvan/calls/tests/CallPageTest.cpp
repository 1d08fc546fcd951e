// Voice calls in a real chat window under Xvfb, with a call object of the
// test's own behind the real call controller: the voice button invites and
// shows the page, the core's events become the window's notices and end the
// page, an incoming call rings the caller's window (a caller id beyond 32
// bits included) with accept and refuse, a black-listed caller is refused
// and blocks nothing, a second caller hears busy, a video call shows the
// peer's and the camera's synthetic frames (with the object "VideoType" 0
// picks) or the video the object draws itself (with the other one), the
// advert before the video and the peer's name once it runs, and drops bad
// frames; a song (or a movie) picked in the real media player's dialog plays
// into the call with its controls, the pages keep the skin engine off what
// they guard, and the volume mixer clamps what it is given (on the test sound
// server's mixer) and fails cleanly without one; a ring that still plays
// stops when the call controller shuts down. Screenshots of the
// incoming and the outgoing voice page, the voice page playing a song, and
// the video page before the video, with two pictures and playing a movie.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AfxLayoutProbe.h"
#include "AfxTestHooks.h"
#include "CAVChatControl.h"
#include "CAudioPageDlg.h"
#include "CChatSideDlg.h"
#include "CGifCtrl.h"
#include "CMixerVolume.h"
#include "CPlayerLibrary.h"
#include "CNoSkinGuard.h"
#include "CVideoPageDlg.h"
#include "ChatTestFixture.h"
#include "IAVCallObject.h"
#include "LayoutCheck.h"
#include "OpenDialogAnswer.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "ScreenPixels.h"
#include "WavBuilder.h"
#include "WindowDriver.h"

namespace {

using namespace chattest;

const int64_t kBlocked = 10020;
const int64_t kFar = 5000000001LL;  // beyond 32 bits: its low half is another number

// The chat library's folder, where its data files lie.
std::string LibraryFolder() { return GetModuleFolder(::GetModuleHandleA("Tolvan.dll")); }

// Until every message posted or sent to this thread so far was handled.
void Settle() { testsupport::PumpUntilHandled(); }

// "VideoType" of "AudioVideo.ini" beside the chat library for a while: the
// call controller reads it when the chat manager gets the core.
class CVideoTypeSetting {
 public:
  explicit CVideoTypeSetting(const char* value) : m_strIni(LibraryFolder() + "\\AudioVideo.ini") {
    char old[32] = {};
    m_bHad = ::GetPrivateProfileStringA("video", "VideoType", "", old, sizeof old, m_strIni.c_str()) > 0;
    m_strOld = old;
    ::WritePrivateProfileStringA("video", "VideoType", value, m_strIni.c_str());
  }
  ~CVideoTypeSetting() {
    ::WritePrivateProfileStringA("video", "VideoType", m_bHad ? m_strOld.c_str() : nullptr, m_strIni.c_str());
  }

 private:
  std::string m_strIni, m_strOld;
  bool m_bHad = false;
};

// Records what the controller asks of the call object; the test raises the
// core's events from a thread of its own, as the core does.
// It stands for either call object, whichever "VideoType" picks.
class CFakeCall : public IAVCallObject, public ITAudioVideo {
 public:
  void SetEventCallback(CallEventCallback cb, void* user) override {
    callback = cb;
    this->user = user;
  }
  void SetMediaCallback(uint8_t kind, MediaCallback cb, void* user) override {
    if (kind < 4) media[kind] = {cb, user};
  }
  // A frame of the local camera (kind 1) or of the peer (kind 3), from the
  // core's thread.
  void Frame(uint8_t kind, VideoFrameInfo* frame) {
    std::thread core([&] {
      if (media[kind].first) media[kind].first(media[kind].second, frame);
    });
    core.join();
    Settle();
  }
  void Invite(_STRU_AV_INVITE* p) override {
    calls.push_back("Invite " + std::to_string(p->i64CallerId) + " " + std::to_string(p->i64CalleeId) + " " +
                    std::to_string(p->byMedia1));
  }
  void Reply(_STRU_AV_REPLY* p) override {
    calls.push_back("Reply " + std::to_string(p->i64PeerId) + " " + std::to_string(p->byCode));
  }
  void HangUp(_STRU_AV_HANGUP* p) override { calls.push_back("HangUp " + std::to_string(p->i64PeerId)); }
  int StartMedia() override {
    calls.push_back("StartMedia");
    return 1;
  }
  CPlayerLibrary* GetPlayer() override { return player; }
  void SetMediaMode(int mode) override { calls.push_back("SetMediaMode " + std::to_string(mode)); }
  // The call's own format: 16-kHz 16-bit mono PCM.
  void GetMediaFormat(uint8_t kind, void* out) override {
    static const uint8_t format[18] = {1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0, 2, 0, 16, 0, 0, 0};
    if (kind == CALL_FORMAT_AUDIO && out) memcpy(out, format, sizeof format);
  }
  ICallVoiceControl* GetVoiceControl() override { return nullptr; }
  int Reserved10() override { return 0; }
  // What the object that draws the video itself answers (false: it does not).
  bool SetVideoWindows(void* local, void* peer) override {
    windows[0] = local;
    windows[1] = peer;
    return drawsVideo;
  }
  bool drawsVideo = false;
  void* windows[2] = {nullptr, nullptr};

  // Raises an event on another thread while the GUI thread pumps.
  void Raise(uint16_t event, void* packet) {
    std::atomic<bool> done{false};
    std::thread core([&] {
      if (callback) callback(user, event, packet);
      done = true;
    });
    testsupport::PumpUntil([&] { return done.load(); }, 5000);
    core.join();
    Settle();
  }
  void Invitation(int64_t caller, uint8_t deliveredMedia) {
    _STRU_AV_INVITE p;
    p.i64CallerId = caller;
    p.i64CalleeId = kOwn;
    p.byMedia1 = deliveredMedia;
    Raise(1280, &p);
  }
  void ReplyFromPeer(int64_t peer, uint8_t code) {
    _STRU_AV_REPLY p;
    p.i64OwnId = peer;
    p.i64PeerId = kOwn;
    p.byCode = code;
    Raise(1281, &p);
  }
  void HangUpFromPeer(int64_t peer) {
    _STRU_AV_HANGUP p;
    p.i64OwnId = peer;
    p.i64PeerId = kOwn;
    Raise(1282, &p);
  }
  bool Called(const std::string& what) const {
    for (const auto& c : calls)
      if (c == what) return true;
    return false;
  }

  std::vector<std::string> calls;
  CPlayerLibrary* player = nullptr;
  std::pair<MediaCallback, void*> media[4] = {};
  CallEventCallback callback = nullptr;
  void* user = nullptr;
};

class CallPage : public ChatWindowTest {
 protected:
  explicit CallPage(const char* videoType = "0") : m_videoType(videoType) {}
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    m_core.callObject = &call;
    m_core.audioVideo = &call;
    ChatWindowTest::SetUp();
    auto* blocked = new CFriendUser(kBlocked, "blocked", 2);
    blocked->GetUserPrimaryInfo()->SetStatus(2);
    m_user.AddUser(blocked, DUNMARK_GROUP_BLACKLIST);
    auto* distant = new CFriendUser(kFar, "far", 2);
    distant->GetUserPrimaryInfo()->SetStatus(2);
    m_user.AddUser(distant, DUNMARK_GROUP_FRIENDS);
  }
  void TearDown() override {
    ChatWindowTest::TearDown();
    call.player = nullptr;
    vidro.Unload();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  CIMChatDlg* Window(int64_t peer) { return m_pManager->FindIMChatDlg(peer); }
  static bool HasTip(CIMChatDlg* dlg, const std::string& text) {
    for (const std::string& l : Lines(dlg))
      if (l.rfind("tip|", 0) == 0 && l.find(text) != std::string::npos) return true;
    return false;
  }
  static bool Visible(CWnd* page, int id) {
    HWND c = ::GetDlgItem(page->GetSafeHwnd(), id);
    return c && ::IsWindowVisible(c);
  }
  // 10001 calls the echo friend by voice: the page shows, the call goes out.
  CIMChatDlg* CallEcho() {
    CIMChatDlg* dlg = Open(kEcho);
    if (!dlg) return nullptr;
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_AUDIO, BN_CLICKED),
                   LPARAM(::GetDlgItem(dlg->GetSafeHwnd(), IDC_CHAT_AUDIO)));
    Settle();
    return dlg;
  }
  CAVChatControl* Control() { return m_pManager->GetAVChatControl(); }
  // The configuration's flag of a call page that is up.
  bool AVChatting() { return m_user.GetConfig()->get_moChatCfg()->get_mbAVChatting(); }
  static void ClickIn(HWND page, int id) {
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page, id)));
    Settle();
  }
  // The call object hands out the real media player library.
  bool UseVidro() {
    if (!vidro.Load((testsupport::ProgramFolder() + "\\Vidro.dll").c_str())) return false;
    call.player = &vidro;
    return true;
  }
  // A tone of the given length in the output folder: a song to play into a
  // call (3 s), or a long ring.
  static std::string ToneFile(const char* name = "song.wav", double seconds = 3.0) {
    std::string path = testsupport::OutputDir() + "\\" + name;
    std::vector<uint8_t> bytes = vidrotest::MakeWav(vidrotest::tagWavSpec(), vidrotest::Tone(440, 16000, seconds));
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    return path;
  }
  static std::string SongFile() { return ToneFile(); }
  // Whether a sound of this process plays (PlaySound's own sounds, the
  // ring's among them): a short silence asked not to stop one is refused.
  // Nothing playing, it plays that silence and answers false.
  static bool SoundPlays() {
    static const std::vector<uint8_t> silence =
        vidrotest::MakeWav(vidrotest::tagWavSpec(), std::vector<double>(160, 0.0));
    return !::PlaySoundA(reinterpret_cast<const char*>(silence.data()), nullptr,
                         SND_MEMORY | SND_SYNC | SND_NOSTOP | SND_NODEFAULT);
  }

  // Written before the manager is made (the fixture's members come first).
  CVideoTypeSetting m_videoType;
  CFakeCall call;
  CPlayerLibrary vidro;
};

// The same with "VideoType" 1: the object that draws the video itself.
class DrawnVideoPage : public CallPage {
 protected:
  DrawnVideoPage() : CallPage("1") {}
};

TEST_F(CallPage, TheVoiceButtonInvitesShowsThePageAndHangsUp) {
  CIMChatDlg* dlg = CallEcho();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(call.Called("Invite 10001 10002 0"));
  CChatSideDlg* side = dlg->GetSidePanel();
  ASSERT_TRUE(side->HasAudioPage());
  CAudioPageDlg* page = side->GetAudioPage();
  EXPECT_TRUE(Visible(page, IDC_AV_HANG_UP));
  EXPECT_FALSE(Visible(page, IDC_AV_ACCEPT));
  EXPECT_TRUE(Control()->IsInCall());
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "voice_page_outgoing");
  // A second call while this one runs sends nothing.
  size_t sent = call.calls.size();
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_AUDIO, BN_CLICKED), 0);
  EXPECT_EQ(call.calls.size(), sent);

  call.ReplyFromPeer(kEcho, 11);
  EXPECT_TRUE(HasTip(dlg, "提示 对方同意你的语音会话请求"));
  EXPECT_TRUE(HasTip(dlg, "提示 语音正在连接中"));
  call.Raise(3, const_cast<char*>("语音已接通"));
  EXPECT_TRUE(HasTip(dlg, "提示 语音连接成功"));
  EXPECT_TRUE(AVChatting()) << "the configuration knows a call page is up";
  ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_AV_HANG_UP, BN_CLICKED),
                 LPARAM(::GetDlgItem(page->GetSafeHwnd(), IDC_AV_HANG_UP)));
  Settle();
  EXPECT_TRUE(call.Called("HangUp 10002"));
  EXPECT_TRUE(HasTip(dlg, "提示 你中断了语音会话"));
  EXPECT_FALSE(side->HasAudioPage());
  EXPECT_FALSE(Control()->IsInCall());
  EXPECT_FALSE(AVChatting());
}

// A call page hidden from the side panel leaves its tab and brings the
// friend's information back; its call goes on and its page object stays.
// The call's end then lets the page go.
TEST_F(CallPage, AHiddenCallPageLeavesTheTabsWhileItsCallGoesOn) {
  struct Case {
    int button;
    bool video;
  } cases[] = {{IDC_CHAT_AUDIO, false}, {IDC_CHAT_VIDEO, true}};
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CChatSideDlg* side = dlg->GetSidePanel();
  HWND info = ::GetDlgItem(side->GetSafeHwnd(), IDC_SIDE_INFO);
  for (const auto& c : cases) {
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    Settle();
    CWnd* page = c.video ? static_cast<CWnd*>(side->GetVideoPage()) : side->GetAudioPage();
    ASSERT_NE(nullptr, page) << c.video;
    ASSERT_TRUE(side->IsPageShown(page));
    ASSERT_TRUE(AVChatting());
    EXPECT_FALSE(::IsWindowVisible(info));
    if (c.video)
      side->HideVideoPage();
    else
      side->HideAudioPage();
    Settle();
    EXPECT_FALSE(side->IsPageShown(page)) << c.video;
    EXPECT_FALSE(c.video ? side->HasVideoPage() : side->HasAudioPage()) << c.video;
    EXPECT_TRUE(::IsWindowVisible(info)) << c.video;
    EXPECT_FALSE(AVChatting()) << c.video;
    EXPECT_EQ(168, side->GetPanelWidth()) << c.video;
    EXPECT_EQ(page, c.video ? static_cast<CWnd*>(side->GetVideoPage()) : side->GetAudioPage()) << c.video;
    EXPECT_TRUE(Control()->IsInCall()) << c.video;
    // The call ends: the page goes.
    side->EndCalls();
    Settle();
    EXPECT_FALSE(Control()->IsInCall()) << c.video;
    EXPECT_EQ(nullptr, c.video ? static_cast<CWnd*>(side->GetVideoPage()) : side->GetAudioPage()) << c.video;
  }
}

// The song player with the real media player library: usable once the
// call is under way, a WAV file picked in the player's dialog plays into
// the call (the call's format, the song mode), and play/pause, the sliders
// and the time label follow it; at its end it stops.
TEST_F(CallPage, ASongPickedInTheDialogPlaysIntoTheCallWithItsControls) {
  ASSERT_TRUE(UseVidro());
  std::string song = SongFile();
  CIMChatDlg* dlg = CallEcho();
  ASSERT_NE(dlg, nullptr);
  CAudioPageDlg* page = dlg->GetSidePanel()->GetAudioPage();
  ASSERT_NE(page, nullptr);
  HWND p = page->GetSafeHwnd();
  auto click = [&](int id) { ClickIn(p, id); };
  auto slide = [&](int id, int pos) {
    HWND s = ::GetDlgItem(p, id);
    ::SendMessageA(s, TBM_SETPOS, TRUE, pos);
    ::SendMessageA(p, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(s));
  };
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(p, IDC_AV_PLAY_SONG))) << "not before the peer answers";
  call.ReplyFromPeer(kEcho, 11);
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(p, IDC_AV_PLAY_SONG)));
  {
    vidrotest::COpenDialogAnswer answer(song);
    click(IDC_AV_PLAY_SONG);
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_TRUE(call.Called("SetMediaMode 2"));
  EXPECT_TRUE(page->Player().IsShown());
  for (int id : {IDC_AV_POSITION, IDC_AV_PLAY, IDC_AV_STOP, IDC_AV_TIME}) EXPECT_TRUE(Visible(page, id)) << id;
  EXPECT_EQ("暂停", testsupport::GetText(::GetDlgItem(p, IDC_AV_PLAY)));
  EXPECT_EQ(3, ::SendMessageA(::GetDlgItem(p, IDC_AV_POSITION), TBM_GETRANGEMAX, 0, 0));
  EXPECT_EQ(255, ::SendMessageA(::GetDlgItem(p, IDC_AV_MIKE), TBM_GETRANGEMAX, 0, 0));
  EXPECT_EQ(1, vidro.CanPause());
  // The call fetches the song's sound in its own format.
  int16_t pcm[320];
  EXPECT_EQ(640, vidro.GetAudioData(reinterpret_cast<uint8_t*>(pcm), sizeof pcm));
  std::string label = testsupport::GetText(::GetDlgItem(p, IDC_AV_TIME));
  EXPECT_EQ(0u, label.find("播放  00:00:0")) << label;  // a second may have passed
  EXPECT_EQ(label.size() - 9, label.find("/00:00:03")) << label;
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "voice_page_song_playing");

  click(IDC_AV_PLAY);
  EXPECT_EQ("播放", testsupport::GetText(::GetDlgItem(p, IDC_AV_PLAY)));
  EXPECT_EQ(0, vidro.CanPause());
  slide(IDC_AV_POSITION, 2);
  EXPECT_DOUBLE_EQ(2.0, vidro.GetCurrentPosition());
  slide(IDC_AV_MIKE, 100);
  EXPECT_EQ(100, vidro.m_pfnGetVolume(vidro.GetHandle()));
  ::SendMessageA(p, WM_TIMER, CCallPagePlayer::kTimer, 0);
  EXPECT_EQ("播放  00:00:02/00:00:03", testsupport::GetText(::GetDlgItem(p, IDC_AV_TIME)));
  click(IDC_AV_PLAY);
  EXPECT_EQ(1, vidro.CanPause());

  // At its end the song stops as with 停止.
  slide(IDC_AV_POSITION, 3);
  ::SendMessageA(p, WM_TIMER, CCallPagePlayer::kTimer, 0);
  EXPECT_TRUE(call.Called("SetMediaMode 4"));
  EXPECT_FALSE(page->Player().IsShown());
  EXPECT_FALSE(Visible(page, IDC_AV_POSITION));
  EXPECT_EQ(100, ::SendMessageA(::GetDlgItem(p, IDC_AV_MIKE), TBM_GETRANGEMAX, 0, 0));
  EXPECT_EQ(0, vidro.CanStop()) << "the player is closed";
  EXPECT_EQ(0, vidro.GetAudioData(reinterpret_cast<uint8_t*>(pcm), sizeof pcm));
  click(IDC_AV_HANG_UP);
}

// What the peer's answer or the core reports during an outgoing call: the
// notice, and whether the call (and its page) ends.
TEST_F(CallPage, EveryCallEventHasItsNoticeAndEndsThePageWhenTheCallEnds) {
  struct Case {
    const char* what;
    uint16_t event;
    int code;
    const char* tip;
    bool ends;
  } cases[] = {
      {"accepted", 1281, 11, "提示 对方同意你的语音会话请求", false},
      {"refused", 1281, 12, "提示 对方拒绝你的语音会话请求", true},
      {"busy", 1281, 14, "提示 对方正在和别人通话中", true},
      {"refused (16)", 1281, 16, "提示 对方拒绝你的语音会话请求", true},
      {"refused (17)", 1281, 17, "提示 对方拒绝你的语音会话请求", true},
      {"failed", 1281, 21, "提示 语音会话发生错误", true},
      {"hung up", 1282, 0, "提示 对方中断语音会话", true},
      {"a status text", 2, 0, "没有可用的声音设备", false},
      {"ignored reply code", 1281, 13, nullptr, false},
  };
  CIMChatDlg* dlg = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!dlg || !Control()->IsInCall()) {
      if (dlg) dlg->GetSidePanel()->EndCalls();
      Settle();
      dlg = CallEcho();
      ASSERT_NE(dlg, nullptr);
      ASSERT_TRUE(dlg->GetSidePanel()->HasAudioPage());
    }
    size_t lines = Lines(dlg).size();
    if (c.event == 1281) call.ReplyFromPeer(kEcho, uint8_t(c.code));
    else if (c.event == 1282) call.HangUpFromPeer(kEcho);
    else call.Raise(2, const_cast<char*>("没有可用的声音设备，通话没有声音"));
    if (c.tip) EXPECT_TRUE(HasTip(dlg, c.tip));
    else EXPECT_EQ(Lines(dlg).size(), lines);
    EXPECT_EQ(dlg->GetSidePanel()->HasAudioPage(), !c.ends);
    EXPECT_EQ(Control()->IsInCall(), !c.ends);
  }
  // An answer of another peer is not this call's.
  size_t lines = Lines(dlg).size();
  call.ReplyFromPeer(kQing, 12);
  EXPECT_EQ(Lines(dlg).size(), lines);
  EXPECT_TRUE(dlg->GetSidePanel()->HasAudioPage());
}

TEST_F(CallPage, AnIncomingCallRingsTheCallersWindowWhichAcceptsOrRefuses) {
  struct Case {
    const char* what;
    int64_t caller;
    bool accept;
  } cases[] = {{"accepted", kQing, true}, {"refused", kQing, false}, {"a caller beyond 32 bits", kFar, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    call.calls.clear();
    call.Invitation(c.caller, 1);  // 1: a voice call, as the core delivers it
    CIMChatDlg* dlg = Window(c.caller);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasAudioPage(); }, 3000));
    EXPECT_FALSE(dlg->IsSideHidden());
    CAudioPageDlg* page = dlg->GetSidePanel()->GetAudioPage();
    EXPECT_TRUE(Visible(page, IDC_AV_ACCEPT));
    EXPECT_TRUE(Visible(page, IDC_AV_REFUSE));
    EXPECT_FALSE(Visible(page, IDC_AV_HANG_UP));
    if (c.caller == kQing && c.accept) testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "voice_page_incoming");
    int button = c.accept ? IDC_AV_ACCEPT : IDC_AV_REFUSE;
    ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   LPARAM(::GetDlgItem(page->GetSafeHwnd(), button)));
    Settle();
    std::string caller = std::to_string(c.caller);
    if (c.accept) {
      EXPECT_TRUE(call.Called("Reply " + caller + " 11"));
      EXPECT_TRUE(call.Called("StartMedia"));
      EXPECT_TRUE(HasTip(dlg, "提示 你同意了语音会话"));
      EXPECT_TRUE(Visible(page, IDC_AV_HANG_UP));
      call.HangUpFromPeer(c.caller);
      EXPECT_TRUE(HasTip(dlg, "提示 对方中断语音会话"));
    } else {
      EXPECT_TRUE(call.Called("Reply " + caller + " 12"));
      EXPECT_TRUE(HasTip(dlg, "提示 你拒绝了语音会话"));
    }
    EXPECT_FALSE(dlg->GetSidePanel()->HasAudioPage());
    EXPECT_FALSE(Control()->IsInCall());
  }
}

TEST_F(CallPage, ABlackListedCallerIsRefusedAndLaterCallsRing) {
  call.Invitation(kBlocked, 1);
  EXPECT_TRUE(call.Called("Reply " + std::to_string(kBlocked) + " 12"));
  EXPECT_EQ(Window(kBlocked), nullptr);
  EXPECT_FALSE(Control()->IsInCall());
  call.Invitation(kQing, 1);
  ASSERT_NE(Window(kQing), nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Window(kQing)->GetSidePanel()->HasAudioPage(); }, 3000));
}

TEST_F(CallPage, ASecondCallerHearsBusyAndTheCallGoesOn) {
  CIMChatDlg* dlg = CallEcho();
  ASSERT_NE(dlg, nullptr);
  call.Invitation(kQing, 1);
  EXPECT_TRUE(call.Called("Reply " + std::to_string(kQing) + " 14"));
  EXPECT_EQ(Window(kQing), nullptr);
  EXPECT_TRUE(Control()->IsInCall());
  EXPECT_EQ(Control()->GetPeerId(), kEcho);
  EXPECT_TRUE(dlg->GetSidePanel()->HasAudioPage());
}

// Synthetic frames: colour bars of the given size and bits.
struct tagBars {
  std::vector<uint8_t> bytes;
  VideoFrameInfo info;
  tagBars(int w, int h, int bits) {
    size_t stride = (size_t(bits) * size_t(w) + 31) / 32 * 4;
    bytes.resize(stride * size_t(h < 0 ? -h : h));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i / 3 % size_t(w)) * 255 / size_t(w));
    info.pPixels = bytes.data();
    info.nSize = int(bytes.size());
    info.nWidth = w;
    info.nHeight = h;
    info.wBits = uint16_t(bits);
  }
};

// A picture advert for the video page (a red GIF of 4 by 4 pixels), listed
// and on disk beside the chat library while it lives.
class CVideoAdvert {
 public:
  explicit CVideoAdvert(CCurrentUser& user) : m_strPath(LibraryFolder() + "\\Images\\Advert\\" + kName) {
    static const unsigned char kRedGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0xf0, 0x00,
                                            0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,
                                            0x00, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x3b};
    ::CreateDirectoryA((LibraryFolder() + "\\Images").c_str(), nullptr);
    ::CreateDirectoryA((LibraryFolder() + "\\Images\\Advert").c_str(), nullptr);
    if (FILE* f = fopen(m_strPath.c_str(), "wb")) {
      fwrite(kRedGif, 1, sizeof kRedGif, f);
      fclose(f);
    }
    // One of another place and one not yet fetched: neither is shown here.
    tagAdvertDownload elsewhere, missing, video;
    elsewhere.nKind = 3;
    elsewhere.bPicture = elsewhere.bDownloaded = true;
    elsewhere.strName = "elsewhere.gif";
    missing.nKind = 5;
    missing.bPicture = true;
    missing.strName = "missing.gif";
    video.nKind = 5;
    video.bPicture = video.bDownloaded = true;
    video.strName = kName;
    video.strLink = kLink;
    CAdvertDownloadInfo* list = user.GetAdvertDownloadInfo();
    list->Add(elsewhere);
    list->Add(video);
    list->Add(missing);
  }
  ~CVideoAdvert() { ::DeleteFileA(m_strPath.c_str()); }
  static constexpr const char* kName = "call_page_video_advert.gif";
  static constexpr const char* kLink = "http://127.0.0.1/video-advert";

 private:
  std::string m_strPath;
};

// Whether the window lies above every sibling at its middle (not covered).
bool OnTop(HWND window) {
  RECT rc;
  ::GetWindowRect(window, &rc);
  POINT middle = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  HWND parent = ::GetParent(window);
  ::ScreenToClient(parent, &middle);
  return ::ChildWindowFromPointEx(parent, middle, CWP_SKIPINVISIBLE) == window;
}

// The colour the screen shows in the middle of a window.
COLORREF CentreColour(HWND window) {
  RECT rc;
  ::GetWindowRect(window, &rc);
  return testsupport::ScreenColour((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

TEST_F(CallPage, AVideoCallShowsTheAdvertThenBothPicturesAndDropsBadFrames) {
  ASSERT_TRUE(UseVidro());
  CVideoAdvert advert(m_user);
  call.Invitation(kQing, 0);  // 0: a video call, as the core delivers it
  CIMChatDlg* dlg = Window(kQing);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasVideoPage(); }, 3000));
  CVideoPageDlg* page = dlg->GetSidePanel()->GetVideoPage();
  HWND p = page->GetSafeHwnd();
  EXPECT_FALSE(Control()->IsVideoType()) << "VideoType 0: the object that hands frames over";
  EXPECT_TRUE(AVChatting());
  // Before the video: the advert in the large placeholder, no name line.
  HWND large = ::GetDlgItem(p, IDC_AV_PEER_PICTURE);
  ASSERT_NE(large, nullptr);
  auto* placeholder = dynamic_cast<CGifCtrl*>(CWnd::FromHandlePermanent(large));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(std::string(placeholder->GetLink()), CVideoAdvert::kLink);
  ::SetWindowPos(dlg->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CentreColour(large) == RGB(255, 0, 0); }, 5000));
  EXPECT_FALSE(Visible(page, IDC_AV_PEER_NAME));
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "video_page_advert");
  HWND accept = ::GetDlgItem(p, IDC_AV_ACCEPT);
  ASSERT_TRUE(::IsWindowVisible(accept));
  ::SendMessageA(p, WM_COMMAND, MAKEWPARAM(IDC_AV_ACCEPT, BN_CLICKED), LPARAM(accept));
  Settle();
  EXPECT_TRUE(call.Called("Reply " + std::to_string(kQing) + " 11"));
  EXPECT_TRUE(call.Called("StartMedia"));
  EXPECT_TRUE(HasTip(dlg, "提示 你同意了视频会话!"));
  ASSERT_NE(call.media[3].first, nullptr);
  ASSERT_NE(call.media[1].first, nullptr);

  // Unsound frames are dropped: nothing shows.
  tagBars shortFrame(320, 240, 24), badBits(320, 240, 8), noWidth(0, 240, 24);
  shortFrame.info.nSize -= 100;
  for (VideoFrameInfo* bad : {&shortFrame.info, &badBits.info, &noWidth.info}) call.Frame(3, bad);
  EXPECT_FALSE(page->IsRemoteShown());
  EXPECT_EQ(page->RemoteView().Received(), 0u);

  // The peer's frames (bottom-up, 24 bits) and the camera's (top-down, 32).
  tagBars peer(640, 480, 24), camera(320, -240, 32);
  for (int i = 0; i < 3; ++i) {
    call.Frame(3, &peer.info);
    call.Frame(1, &camera.info);
  }
  EXPECT_TRUE(page->IsRemoteShown());
  EXPECT_TRUE(page->IsLocalShown());
  EXPECT_FALSE(::IsWindow(large)) << "the first frame of the peer replaces the placeholder";
  ASSERT_NE(page->RemoteView().Current(), nullptr);
  EXPECT_LE(page->RemoteView().Current()->nWidth, 640);
  EXPECT_GT(page->RemoteView().Current()->nHeight, 0);
  ASSERT_NE(page->LocalView().Current(), nullptr);
  EXPECT_LT(page->LocalView().Current()->nHeight, 0) << "top-down rows stay top-down";
  EXPECT_EQ(page->RemoteView().Waiting(), 0u);
  // The peer's name line, with the remark the user gave him, in view.
  EXPECT_TRUE(Visible(page, IDC_AV_PEER_NAME));
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(p, IDC_AV_PEER_NAME)), "正在与Q视频聊天中");
  ::SetWindowPos(dlg->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(OnTop(::GetDlgItem(p, IDC_AV_PEER_NAME)));
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "video_page_two_pictures");
  // Both pictures inside the page, the peer's clear of the own one and of
  // the controls below.
  std::vector<layoutcheck::tagWindow> windows;
  std::string error;
  ASSERT_TRUE(layoutcheck::Parse(static_cast<LPCTSTR>(AfxDescribeLayout(dlg->GetSafeHwnd())), windows, error)) << error;
  std::string problems;
  for (const std::string& problem : layoutcheck::Problems(windows)) problems += "\n  " + problem;
  EXPECT_EQ(problems, "");

  // 放电影 plays a sound file into the call in the movie mode; the peer's
  // hang-up closes the player.
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(p, IDC_AV_PLAY_MOVIE)));
  {
    vidrotest::COpenDialogAnswer answer(SongFile());
    ClickIn(p, IDC_AV_PLAY_MOVIE);
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_TRUE(call.Called("SetMediaMode 1"));
  EXPECT_TRUE(page->Player().IsShown());
  EXPECT_EQ(1, vidro.CanPause());
  std::string label = testsupport::GetText(::GetDlgItem(p, IDC_AV_TIME));
  EXPECT_EQ(0u, label.find("播放 00:00:0")) << label;
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "video_page_movie_playing");
  ClickIn(p, IDC_AV_STOP);
  EXPECT_TRUE(call.Called("SetMediaMode 3"));
  EXPECT_FALSE(page->Player().IsShown());
  {
    vidrotest::COpenDialogAnswer answer(SongFile());
    ClickIn(p, IDC_AV_PLAY_MOVIE);
  }
  EXPECT_EQ(1, vidro.CanStop());

  call.HangUpFromPeer(kQing);
  EXPECT_EQ(0, vidro.CanStop()) << "the player is closed with the call";
  EXPECT_TRUE(HasTip(dlg, "提示 对方中断视频会话!"));
  EXPECT_FALSE(dlg->GetSidePanel()->HasVideoPage());
  EXPECT_EQ(call.media[3].first, nullptr) << "the frame callbacks stay registered after the page";
  EXPECT_FALSE(Control()->IsInCall());
  EXPECT_FALSE(AVChatting());
}

// With the object that draws the video itself: the page hands it its two
// video windows, shows the small one once the call connects, and the
// large one with the peer's name once the peer's video arrives (the video
// library's notice to the small window).
TEST_F(DrawnVideoPage, TheCallObjectDrawsInThePagesWindows) {
  call.drawsVideo = true;
  CVideoAdvert advert(m_user);
  ASSERT_TRUE(Control()->IsVideoType());
  call.Invitation(kQing, 0);
  CIMChatDlg* dlg = Window(kQing);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasVideoPage(); }, 3000));
  CVideoPageDlg* page = dlg->GetSidePanel()->GetVideoPage();
  HWND p = page->GetSafeHwnd();
  auto small = static_cast<HWND>(call.windows[0]), large = static_cast<HWND>(call.windows[1]);
  ASSERT_TRUE(small && large);
  EXPECT_EQ(::GetParent(small), p);
  EXPECT_EQ(::GetParent(large), p);
  EXPECT_FALSE(::IsWindowVisible(small));
  EXPECT_FALSE(::IsWindowVisible(large));
  ClickIn(p, IDC_AV_ACCEPT);
  call.Raise(3, const_cast<char*>("视频已接通"));
  EXPECT_TRUE(HasTip(dlg, "提示 视频连接成功"));
  EXPECT_TRUE(::IsWindowVisible(small));
  RECT rc;
  ::GetClientRect(small, &rc);
  EXPECT_EQ(rc.right, 160);
  EXPECT_EQ(rc.bottom, 110);
  EXPECT_FALSE(Visible(page, IDC_AV_PEER_NAME));
  // Frames handed to the page's callbacks are not what shows here.
  HWND placeholder = ::GetDlgItem(p, IDC_AV_PEER_PICTURE);
  EXPECT_TRUE(placeholder && ::IsWindowVisible(placeholder));

  ::PostMessageA(small, WM_USER + 188, 0, 0);
  Settle();
  EXPECT_TRUE(::IsWindowVisible(large));
  EXPECT_FALSE(::IsWindow(placeholder));
  EXPECT_TRUE(Visible(page, IDC_AV_PEER_NAME));
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(p, IDC_AV_PEER_NAME)), "正在与Q视频聊天中");
  // The video window keeps the colour key of the video library's overlay.
  ::SetWindowPos(dlg->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(OnTop(::GetDlgItem(p, IDC_AV_PEER_NAME)));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CentreColour(large) == RGB(0, 0, 15); }, 5000));
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "video_page_drawn_by_the_call");
  ClickIn(p, IDC_AV_HANG_UP);
  EXPECT_FALSE(dlg->GetSidePanel()->HasVideoPage());
}

// Each page keeps the skin engine off the controls it guards while it skins
// itself: the video page's pictures, which show pictures of their own and
// stay unskinned, and the voice page's position slider, which gets a skin of
// its own instead of the page's. An unguarded icon takes the page's skin
// first, and both pages skin the position slider.
TEST_F(CallPage, ThePagesKeepTheSkinOffTheirPictures) {
  CIMChatDlg* dlg = CallEcho();
  ASSERT_NE(dlg, nullptr);
  auto skinOf = [](HWND h, int* kind) {
    char cls[64] = {};
    return dsSkinGetWindowSkin(h, kind, cls, sizeof cls) ? std::string(cls) : std::string("(none)");
  };
  auto voicePage = [&] { return dlg->GetSidePanel()->GetAudioPage()->GetSafeHwnd(); };
  auto videoPage = [&]() -> HWND {
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_VIDEO, BN_CLICKED), 0);
    if (!testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasVideoPage(); }, 3000)) return nullptr;
    return dlg->GetSidePanel()->GetVideoPage()->GetSafeHwnd();
  };
  struct tagGuarded {
    int id;
    const char* skin;  // what it shows at the end
  };
  const struct {
    const char* page;
    std::function<HWND()> open;
    std::vector<tagGuarded> guarded;
    int unguardedIcon;
  } pages[] = {
      {"voice", voicePage, {{IDC_AV_POSITION, "videoslider"}}, IDC_AV_SPEAKER_ICON},
      {"video", videoPage, {{IDC_AV_LARGE, "(none)"}, {IDC_AV_SMALL, "(none)"}}, IDC_AV_SOUND_ICON},
  };
  for (const auto& row : pages) {
    HWND page = row.open();
    ASSERT_TRUE(page) << row.page;
    int kind = 0;
    EXPECT_EQ(skinOf(page, &kind), "NoTransparentWnd") << row.page;
    EXPECT_EQ(skinOf(::GetDlgItem(page, IDC_AV_POSITION), &kind), "videoslider") << row.page;
    EXPECT_EQ(kind, 115) << row.page;
    EXPECT_TRUE(dsSkinIsSkinnedWithParent(::GetDlgItem(page, row.unguardedIcon))) << row.page;
    for (const tagGuarded& g : row.guarded) {
      HWND control = ::GetDlgItem(page, g.id);
      EXPECT_EQ(skinOf(control, &kind), g.skin) << row.page << " " << g.id;
      EXPECT_FALSE(dsSkinIsSkinnedWithParent(control)) << row.page << " " << g.id << ": the guard kept nothing off";
      EXPECT_EQ(::GetPropA(control, NO_SKIN_PROPERTY), nullptr) << row.page << " " << g.id << ": the guard lets go";
    }
    dlg->GetSidePanel()->EndCalls();
    Settle();
  }
}

// A ring that still plays when the call controller shuts down (the chat
// manager goes, as when the program ends) stops, and its thread has ended:
// under Wine a process that ended while a ring played crashed or hung after
// its work was done.
TEST_F(CallPage, ARingStillPlayingStopsWhenTheControllerShutsDown) {
  ASSERT_FALSE(SoundPlays()) << "a sound plays before the ring";
  Control()->PlayRing(ToneFile("long_ring.wav", 30.0));
  ASSERT_TRUE(testsupport::PumpUntil([] { return SoundPlays(); }, 5000)) << "the ring does not play";
  Control()->Shutdown();
  EXPECT_FALSE(SoundPlays()) << "the ring plays on";
}

TEST_F(CallPage, TheVideoButtonInvitesWithTheVideoFlag) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_VIDEO, BN_CLICKED), 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasVideoPage(); }, 3000));
  EXPECT_TRUE(call.Called("Invite 10001 10002 1"));
  CVideoPageDlg* page = dlg->GetSidePanel()->GetVideoPage();
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->GetSafeHwnd(), IDC_AV_HANG_UP)));
  call.ReplyFromPeer(kEcho, 14);
  EXPECT_TRUE(HasTip(dlg, "提示 对方正在和别人视频聊天!"));
  EXPECT_FALSE(dlg->GetSidePanel()->HasVideoPage());
  EXPECT_FALSE(Control()->IsInCall());
}

TEST_F(CallPage, CallsToAnOffLinePeerOnlySaySo) {
  CIMChatDlg* dlg = Open(kOffline);
  ASSERT_NE(dlg, nullptr);
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_AUDIO, BN_CLICKED), 0);
  Settle();
  EXPECT_TRUE(HasTip(dlg, "语音聊天失败"));
  EXPECT_TRUE(call.calls.empty());
  EXPECT_FALSE(dlg->GetSidePanel()->HasAudioPage());
}

// "VideoType" picks the call object: missing or 0 the one that hands the
// frames over (slot 6), any other number the one that draws the video
// (slot 8); the call goes through the one picked.
TEST(CallControl, VideoTypePicksTheCallObject) {
  const struct {
    const char* value;
    bool drawn;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}, {"none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    CVideoTypeSetting setting(c.value);
    CFakeCall frames, drawing;
    CFakeCore core;
    core.callObject = &frames;
    core.audioVideo = &drawing;
    CAVChatControl control;
    control.Init(&core);
    EXPECT_EQ(control.IsVideoType(), c.drawn);
    EXPECT_EQ(frames.callback != nullptr, !c.drawn);
    EXPECT_EQ(drawing.callback != nullptr, c.drawn);
    control.Invite(kOwn, kEcho, 1, 0);
    EXPECT_EQ(frames.Called("Invite 10001 10002 1"), !c.drawn);
    EXPECT_EQ(drawing.Called("Invite 10001 10002 1"), c.drawn);
    control.Shutdown();
  }
}

// A mixer that cannot be opened leaves the control closed: reads give 0 and
// writes do nothing, and a page without it still works.
TEST_F(CallPage, AMixerThatCannotBeFoundIsAResult) {
  CMixerVolume volume;
  if (volume.Init(0xFFFF, MIXERCONTROL_CONTROLTYPE_VOLUME, 1)) GTEST_SKIP() << "a mixer with that line exists";
  EXPECT_FALSE(volume.IsOpen());
  EXPECT_EQ(volume.GetVolume(), 0);
  volume.SetVolume(-1);
  volume.SetVolume(volume.GetMax() + 1);
  EXPECT_EQ(volume.GetVolume(), 0);
  EXPECT_EQ(volume.GetMax(), 65535);
}

// On the speakers of the test's sound server: what is set is what is read
// back, a value below 0 sets half of full scale, one above full scale sets
// full scale.
TEST(MixerVolume, AnOpenMixerClampsWhatItIsGiven) {
  CMixerVolume speakers;
  ASSERT_TRUE(speakers.Init(kMixerNoSource, MIXERCONTROL_CONTROLTYPE_VOLUME, 1))
      << "the test's sound server gives Wine a mixer with a speakers line";
  ASSERT_TRUE(speakers.IsOpen());
  const int full = speakers.GetMax();
  ASSERT_GT(full, 0);
  const int before = speakers.GetVolume();
  const int step = full / 100 + 1;  // what the mixer may round to
  const struct {
    int set, read;
  } cases[] = {{full / 4, full / 4}, {-1, full / 2}, {full + 1, full}, {0, 0}, {-1000, full / 2}, {3 * full, full}};
  for (const auto& c : cases) {
    speakers.SetVolume(c.set);
    EXPECT_NEAR(speakers.GetVolume(), c.read, step) << "set " << c.set;
  }
  speakers.SetVolume(before);
}

}  // namespace

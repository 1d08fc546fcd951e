// Voice calls in a real chat window under Xvfb, with a call object of the
// test's own behind the real call controller: the voice button invites and
// shows the page, the core's events become the window's notices and end the
// page, an incoming call rings the caller's window (a caller id beyond 32
// bits included) with accept and refuse, a black-listed caller is refused
// and blocks nothing, a second caller hears busy, a video call shows the
// peer's and the camera's synthetic frames and drops bad ones, a song (or a
// movie) picked in the real media player's dialog plays into the call with
// its controls, and the volume mixer fails cleanly. Screenshots of the
// incoming and the outgoing voice page, the voice page playing a song, and
// the video page with two pictures and playing a movie.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AfxLayoutProbe.h"
#include "AfxTestHooks.h"
#include "CAVChatControl.h"
#include "CAudioPageDlg.h"
#include "CChatSideDlg.h"
#include "CMixerVolume.h"
#include "CPlayerLibrary.h"
#include "CVideoPageDlg.h"
#include "ChatTestFixture.h"
#include "IAVCallObject.h"
#include "LayoutCheck.h"
#include "OpenDialogAnswer.h"
#include "WavBuilder.h"
#include "WindowDriver.h"

namespace {

using namespace chattest;

const int64_t kBlocked = 10020;
const int64_t kFar = 5000000001LL;  // beyond 32 bits: its low half is another number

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
    testsupport::PumpFor(100);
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
  bool SetVideoWindows(void*, void*) override { return false; }

  // Raises an event on another thread while the GUI thread pumps.
  void Raise(uint16_t event, void* packet) {
    std::atomic<bool> done{false};
    std::thread core([&] {
      if (callback) callback(user, event, packet);
      done = true;
    });
    testsupport::PumpUntil([&] { return done.load(); }, 5000);
    core.join();
    testsupport::PumpFor(150);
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
  CIMChatDlg* Window(int64_t peer) { return m_manager->FindIMChatDlg(peer); }
  static bool HasTip(CIMChatDlg* dlg, const std::string& text) {
    for (const std::string& l : Lines(dlg))
      if (l.rfind("tip|", 0) == 0 && l.find(text) != std::string::npos) return true;
    return false;
  }
  static bool Visible(CAudioPageDlg* page, int id) {
    HWND c = ::GetDlgItem(page->GetSafeHwnd(), id);
    return c && ::IsWindowVisible(c);
  }
  // 10001 calls the echo friend by voice: the page shows, the call goes out.
  CIMChatDlg* CallEcho() {
    CIMChatDlg* dlg = Open(kEcho);
    if (!dlg) return nullptr;
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_AUDIO, BN_CLICKED),
                   LPARAM(::GetDlgItem(dlg->GetSafeHwnd(), IDC_CHAT_AUDIO)));
    testsupport::PumpFor(200);
    return dlg;
  }
  CAVChatControl* Control() { return m_manager->GetAVChatControl(); }
  static void ClickIn(HWND page, int id) {
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page, id)));
    testsupport::PumpFor(100);
  }
  // The call object hands out the real media player library.
  bool UseVidro() {
    if (!vidro.Load((testsupport::ProgramFolder() + "\\Vidro.dll").c_str())) return false;
    call.player = &vidro;
    return true;
  }
  // A 3-second tone to play into a call.
  static std::string SongFile() {
    std::string song = testsupport::OutputDir() + "\\song.wav";
    std::vector<uint8_t> bytes = vidrotest::MakeWav(vidrotest::tagWavSpec(), vidrotest::Tone(440, 16000, 3.0));
    if (FILE* f = fopen(song.c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    return song;
  }

  CFakeCall call;
  CPlayerLibrary vidro;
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
  ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_AV_HANG_UP, BN_CLICKED),
                 LPARAM(::GetDlgItem(page->GetSafeHwnd(), IDC_AV_HANG_UP)));
  testsupport::PumpFor(200);
  EXPECT_TRUE(call.Called("HangUp 10002"));
  EXPECT_TRUE(HasTip(dlg, "提示 你中断了语音会话"));
  EXPECT_FALSE(side->HasAudioPage());
  EXPECT_FALSE(Control()->IsInCall());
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
      testsupport::PumpFor(100);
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
    testsupport::PumpFor(200);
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

TEST_F(CallPage, AVideoCallShowsBothPicturesAndDropsBadFrames) {
  ASSERT_TRUE(UseVidro());
  call.Invitation(kQing, 0);  // 0: a video call, as the core delivers it
  CIMChatDlg* dlg = Window(kQing);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->GetSidePanel()->HasVideoPage(); }, 3000));
  CVideoPageDlg* page = dlg->GetSidePanel()->GetVideoPage();
  HWND accept = ::GetDlgItem(page->GetSafeHwnd(), IDC_AV_ACCEPT);
  ASSERT_TRUE(::IsWindowVisible(accept));
  ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_AV_ACCEPT, BN_CLICKED), LPARAM(accept));
  testsupport::PumpFor(150);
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
  EXPECT_EQ(page->RemoteView().Current(), nullptr);

  // The peer's frames (bottom-up, 24 bits) and the camera's (top-down, 32).
  tagBars peer(640, 480, 24), camera(320, -240, 32);
  for (int i = 0; i < 3; ++i) {
    call.Frame(3, &peer.info);
    call.Frame(1, &camera.info);
  }
  EXPECT_TRUE(page->IsRemoteShown());
  EXPECT_TRUE(page->IsLocalShown());
  ASSERT_NE(page->RemoteView().Current(), nullptr);
  EXPECT_LE(page->RemoteView().Current()->nWidth, 640);
  ASSERT_NE(page->LocalView().Current(), nullptr);
  EXPECT_LT(page->LocalView().Current()->nHeight, 0) << "top-down rows stay top-down";
  EXPECT_EQ(page->RemoteView().Waiting(), 0u);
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
  HWND p = page->GetSafeHwnd();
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
}

TEST_F(CallPage, TheVideoButtonInvitesWithTheVideoFlag) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CHAT_VIDEO, BN_CLICKED), 0);
  testsupport::PumpFor(200);
  EXPECT_TRUE(call.Called("Invite 10001 10002 1"));
  ASSERT_TRUE(dlg->GetSidePanel()->HasVideoPage());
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
  testsupport::PumpFor(100);
  EXPECT_TRUE(HasTip(dlg, "语音聊天失败"));
  EXPECT_TRUE(call.calls.empty());
  EXPECT_FALSE(dlg->GetSidePanel()->HasAudioPage());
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

}  // namespace

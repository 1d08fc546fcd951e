// Calls between protocol cores through the service on 127.0.0.1: the
// invitation, reply and hang-up reach the other core's call object and its
// client as call events; an accepted call's voice flows directly between the
// cores (sound devices of the test's own); a third caller hears busy, a
// black-listed caller fails, and datagrams from anybody but the peer are
// dropped. The two objects a client may take the call through pick the video
// engine: frames handed to the client, or video drawn in its windows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CDemoCallPeer.h"
#include "CPlayerLibrary.h"
#include "CServiceServer.h"
#include "CoreClient.h"
#include "CoreThread.h"
#include "IAVCallObject.h"
#include "ServiceFixture.h"
#include "Sha256.h"
#include "UdpSocket.h"

using namespace corvan;
using namespace corvan::test;

namespace {

const int kWaitMs = 10000;
const char kVoiceConnected[] = "\xD3\xEF\xD2\xF4\xD2\xD1\xBD\xD3\xCD\xA8";

struct tagEvent {
  uint16_t event;
  int64_t first = 0, second = 0;  // caller/callee, or own/peer
  int code = 0;
  int media1 = -1;
  std::string text;
};

// What one client's call controller would see.
class CCallEvents {
 public:
  static int Callback(void* user, uint16_t event, void* packet) {
    auto* self = static_cast<CCallEvents*>(user);
    tagEvent e;
    e.event = event;
    if (event == 1280) {
      auto* p = static_cast<_STRU_AV_INVITE*>(packet);
      e.first = p->i64CallerId;
      e.second = p->i64CalleeId;
      e.media1 = p->byMedia1;
    } else if (event == 1281) {
      auto* p = static_cast<_STRU_AV_REPLY*>(packet);
      e.first = p->i64OwnId;
      e.second = p->i64PeerId;
      e.code = p->byCode;
    } else if (event == 1282) {
      auto* p = static_cast<_STRU_AV_HANGUP*>(packet);
      e.first = p->i64OwnId;
      e.second = p->i64PeerId;
    } else if (packet) {
      e.text = static_cast<const char*>(packet);
    }
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_events.push_back(e);
    self->m_changed.notify_all();
    return 0;
  }
  // The first event of that number (and reply code) at or after from.
  bool WaitFor(uint16_t event, tagEvent* found = nullptr, int code = -1, size_t from = 0, int ms = kWaitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (size_t i = from; i < m_events.size(); ++i)
        if (m_events[i].event == event && (code < 0 || m_events[i].code == code)) {
          if (found) *found = m_events[i];
          return true;
        }
      return false;
    });
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events.size();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<tagEvent> m_events;
};

// A media player of the test's own behind the binding: while it plays, its
// sound is a steady 1500.
struct tagTestSong {
  static int GetAudioData(void*, uint8_t* buffer, int bytes) {
    int samples = bytes / 2;
    for (int i = 0; i < samples; ++i) reinterpret_cast<int16_t*>(buffer)[i] = 1500;
    return samples * 2;
  }
  static std::shared_ptr<CPlayerLibrary> Binding() {
    std::shared_ptr<CPlayerLibrary> player(new CPlayerLibrary);
    player->m_pfnGetAudioData = &GetAudioData;
    player->m_hPlayer = player.get();
    return player;
  }
};

// Sound devices of the test's own: what "the microphone" captures is pushed
// by the test, what "the speaker" plays is pulled by it.
class CTestAudio : public ICallAudio {
 public:
  explicit CTestAudio(bool works = true) : m_works(works) {}
  bool Start(ICallAudioSink* sink) override {
    if (!m_works) return false;
    m_sink = sink;
    return true;
  }
  void Stop() override { m_sink = nullptr; }
  void Speak(int16_t value) {
    std::vector<int16_t> frame(kVoiceFrameSamples, value);
    if (ICallAudioSink* sink = m_sink) sink->OnCaptured(frame.data(), int(frame.size()));
  }
  // The value of the next played frame when all its samples are equal, else -1.
  int Hear() {
    std::vector<int16_t> frame(kVoiceFrameSamples, -1);
    if (ICallAudioSink* sink = m_sink) sink->FillPlayback(frame.data(), int(frame.size()));
    for (int16_t s : frame)
      if (s != frame[0]) return -1;
    return frame[0];
  }
  bool Started() const { return m_sink != nullptr; }

 private:
  bool m_works;
  std::atomic<ICallAudioSink*> m_sink{nullptr};
};

// A video engine of the test's own: what it was started with, where it was
// told to send, and (a frame engine) frames it hands to its sink.
class CTestVideo : public ICallVideo {
 public:
  CTestVideo(uint16_t port, ICallFrameSink* sink = nullptr) : m_port(port), m_sink(sink) {}
  uint16_t Start(void* localWindow, void* peerWindow) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_started = true;
    m_windows[0] = localWindow;
    m_windows[1] = peerWindow;
    return m_port;
  }
  void SetPeer(const std::string&, uint16_t port) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_peerPort = port;
  }
  void Stop() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_started = false;
  }
  bool Started() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started;
  }
  void* Window(int i) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_windows[i];
  }
  uint16_t PeerPort() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peerPort;
  }
  // A 4 x 2 picture of 32 bits, handed over on a thread of the engine's.
  void Emit(uint8_t kind) {
    std::thread([this, kind] {
      std::vector<uint8_t> pixels(4 * 2 * 4, kind);
      VideoFrameInfo frame;
      frame.pPixels = pixels.data();
      frame.nSize = int(pixels.size());
      frame.nWidth = 4;
      frame.nHeight = 2;
      frame.wBits = 32;
      if (m_sink) m_sink->OnVideoFrame(kind, frame);
    }).join();
  }

 private:
  const uint16_t m_port;
  ICallFrameSink* m_sink;
  std::mutex m_lock;
  bool m_started = false;
  void* m_windows[2] = {nullptr, nullptr};
  uint16_t m_peerPort = 0;
};

// The frames the client's pages were handed, by kind.
struct tagFramesSeen {
  std::atomic<int> local{0}, peer{0};
  static int Callback(void* user, VideoFrameInfo* frame) {
    auto* self = static_cast<tagFramesSeen*>(user);
    if (!frame || frame->nWidth != 4 || frame->nHeight != 2 || frame->wBits != 32 || !frame->pPixels) return 0;
    const uint8_t kind = static_cast<const uint8_t*>(frame->pPixels)[0];
    (kind == CALL_MEDIA_LOCAL_FRAMES ? self->local : self->peer)++;
    return 0;
  }
};

struct tagParty {
  std::unique_ptr<CNetworkClient> client;
  CTestAudio* audio = nullptr;
  CCallEvents events;
  IAVCallObject* Call() { return client->core->GetAVCallObject(); }
  CCallObject& Object() { return client->core->Call(); }
};

class Calls : public ::testing::Test {
 protected:
  void SetUp() override {
    threadsBefore = CCoreThread::Running();
    std::string error;
    ASSERT_TRUE(OpenSeeded(store));
    // 2 has put 3 on its black list.
    tagFriendRow row;
    row.id = 3;
    row.group = T_BLACKLIST;
    ASSERT_TRUE(store.SetFriend(2, row));
    server.reset(new CServiceServer(store, TestServiceKey()));
    ASSERT_TRUE(server->Listen("127.0.0.1", 0, error)) << error;
    thread = std::thread([this] { server->Run(stop); });
    threadsBefore = ThreadsWithService(threadsBefore);
    for (int i = 0; i < 3; ++i) {
      tagParty& p = party[i];
      p.client.reset(new CNetworkClient(server->Port()));
      p.audio = new CTestAudio();
      p.Object().SetAudio(std::unique_ptr<ICallAudio>(p.audio));
      p.Call()->SetEventCallback(&CCallEvents::Callback, &p.events);
      ASSERT_TRUE(p.client->LogIn(std::to_string(i + 1).c_str()));
    }
  }
  // The cores' threads (voice links included, mid-call too) end with them.
  void TearDown() override {
    for (auto& p : party) p.client.reset();
    EXPECT_EQ(CCoreThread::Running(), threadsBefore) << "a thread of the cores outlived them";
    stop = true;
    if (thread.joinable()) thread.join();
  }
  tagParty& P(int account) { return party[account - 1]; }

  void Invite(int from, int to, uint8_t video) {
    _STRU_AV_INVITE invite;
    invite.i64CallerId = from;
    invite.i64CalleeId = to;
    invite.byMedia1 = video;
    P(from).Call()->Invite(&invite);
  }
  void Reply(int from, int to, uint8_t code) {
    _STRU_AV_REPLY reply;
    reply.i64OwnId = from;
    reply.i64PeerId = to;
    reply.byCode = code;
    P(from).Call()->Reply(&reply);
    if (code == _STRU_AV_REPLY::ACCEPTED) P(from).Call()->StartMedia();
  }
  void HangUp(int from, int to) {
    _STRU_AV_HANGUP hangup;
    hangup.i64OwnId = from;
    hangup.i64PeerId = to;
    P(from).Call()->HangUp(&hangup);
  }
  // from speaks value until to hears it; false when it never arrives.
  bool Heard(int from, int to, int16_t value, std::vector<int>* before = nullptr) {
    return Hears(from, to, value, value, before);
  }
  // from speaks spoken until to hears expected (what the call made of it).
  bool Hears(int from, int to, int16_t spoken, int16_t expected, std::vector<int>* before = nullptr) {
    for (int i = 0; i < 500; ++i) {
      P(from).audio->Speak(spoken);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int k = 0; k < 4; ++k) {
        int got = P(to).audio->Hear();
        if (got == expected) return true;
        if (before && got != 0) before->push_back(got);
      }
    }
    return false;
  }
  // 1 calls 2, 2 accepts, both connect.
  void Connect(uint8_t video = 0) {
    size_t one = P(1).events.Count(), two = P(2).events.Count();
    Invite(1, 2, video);
    ASSERT_TRUE(P(2).events.WaitFor(1280, nullptr, -1, two));
    Reply(2, 1, _STRU_AV_REPLY::ACCEPTED);
    ASSERT_TRUE(P(1).events.WaitFor(1281, nullptr, _STRU_AV_REPLY::ACCEPTED, one));
    tagEvent connected;
    ASSERT_TRUE(P(1).events.WaitFor(3, &connected, -1, one));
    EXPECT_EQ(connected.text, kVoiceConnected);
    ASSERT_TRUE(P(2).events.WaitFor(3, nullptr, -1, two));
  }

  CServiceStore store;
  std::unique_ptr<CServiceServer> server;
  std::atomic<bool> stop{false};
  std::thread thread;
  tagParty party[3];
  int threadsBefore = 0;
};

TEST_F(Calls, AVoiceCallRingsIsHeardBothWaysAndEndsWhenTheCalleeHangsUp) {
  Invite(1, 2, 0);
  tagEvent rung;
  ASSERT_TRUE(P(2).events.WaitFor(1280, &rung));
  EXPECT_EQ(rung.first, 1);
  EXPECT_EQ(rung.second, 2);
  EXPECT_EQ(rung.media1, 1) << "a voice call reaches the callee's pages as 1";
  EXPECT_EQ(P(2).Object().State(), CCallObject::RINGING);
  Reply(2, 1, _STRU_AV_REPLY::ACCEPTED);
  tagEvent accepted;
  ASSERT_TRUE(P(1).events.WaitFor(1281, &accepted, _STRU_AV_REPLY::ACCEPTED));
  EXPECT_EQ(accepted.first, 2);
  ASSERT_TRUE(P(1).events.WaitFor(3));
  ASSERT_TRUE(P(2).events.WaitFor(3));
  EXPECT_TRUE(Heard(1, 2, 1000));
  EXPECT_TRUE(Heard(2, 1, -2000));

  HangUp(2, 1);
  tagEvent ended;
  ASSERT_TRUE(P(1).events.WaitFor(1282, &ended));
  EXPECT_EQ(ended.first, 2);
  EXPECT_EQ(P(1).Object().State(), CCallObject::IDLE);
  EXPECT_EQ(P(2).Object().State(), CCallObject::IDLE);
  EXPECT_FALSE(P(1).audio->Started());
  EXPECT_FALSE(P(2).audio->Started());
}

TEST_F(Calls, EitherSideEndsTheCallAndTheNextCallWorks) {
  struct Case { const char* what; int hangs; int hears; bool accepted; } cases[] = {
      {"the caller while it rings", 1, 2, false},
      {"the caller during the call", 1, 2, true},
      {"the callee during the call", 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t mark = P(c.hears).events.Count();
    if (c.accepted) {
      Connect();
    } else {
      Invite(1, 2, 0);
      ASSERT_TRUE(P(2).events.WaitFor(1280, nullptr, -1, mark));
    }
    HangUp(c.hangs, c.hangs == 1 ? 2 : 1);
    ASSERT_TRUE(P(c.hears).events.WaitFor(1282, nullptr, -1, mark));
    EXPECT_EQ(P(1).Object().State(), CCallObject::IDLE);
    EXPECT_EQ(P(2).Object().State(), CCallObject::IDLE);
  }
}

// Both clients quit during a call: the fixture sees no thread of their cores
// (voice links, delivery, service links) left.
TEST_F(Calls, CoresReleasedDuringACallLeaveNoThreadRunning) {
  Invite(1, 2, 0);
  ASSERT_TRUE(P(2).events.WaitFor(1280));
  Reply(2, 1, _STRU_AV_REPLY::ACCEPTED);
  ASSERT_TRUE(P(1).events.WaitFor(3));
  ASSERT_TRUE(P(2).events.WaitFor(3));
  EXPECT_GT(CCoreThread::Running(), threadsBefore);
}

TEST_F(Calls, ARefusedCallEndsBothSides) {
  Invite(1, 2, 1);
  tagEvent rung;
  ASSERT_TRUE(P(2).events.WaitFor(1280, &rung));
  EXPECT_EQ(rung.media1, 0) << "a video call reaches the callee's pages as 0";
  Reply(2, 1, _STRU_AV_REPLY::REFUSED);
  ASSERT_TRUE(P(1).events.WaitFor(1281, nullptr, _STRU_AV_REPLY::REFUSED));
  EXPECT_EQ(P(1).Object().State(), CCallObject::IDLE);
  EXPECT_EQ(P(2).Object().State(), CCallObject::IDLE);
  EXPECT_FALSE(P(1).audio->Started());
}

TEST_F(Calls, AThirdCallerHearsBusyAndTheCallGoesOn) {
  Connect();
  size_t mark = P(2).events.Count();
  Invite(3, 1, 0);
  tagEvent busy;
  ASSERT_TRUE(P(3).events.WaitFor(1281, &busy, _STRU_AV_REPLY::BUSY));
  EXPECT_EQ(busy.first, 1);
  EXPECT_EQ(P(3).Object().State(), CCallObject::IDLE);
  EXPECT_EQ(P(1).Object().State(), CCallObject::ACTIVE);
  EXPECT_TRUE(Heard(2, 1, 321));
  EXPECT_FALSE(P(2).events.WaitFor(1282, nullptr, -1, mark, 200));
}

TEST_F(Calls, ABlackListedCallerFailsAndLaterCallsStillRing) {
  Invite(3, 2, 0);
  ASSERT_TRUE(P(3).events.WaitFor(1281, nullptr, _STRU_AV_REPLY::FAILED));
  EXPECT_EQ(P(3).Object().State(), CCallObject::IDLE);
  EXPECT_FALSE(P(2).events.WaitFor(1280, nullptr, -1, 0, 200));
  Invite(1, 2, 0);
  tagEvent rung;
  ASSERT_TRUE(P(2).events.WaitFor(1280, &rung));
  EXPECT_EQ(rung.first, 1);
}

TEST_F(Calls, VoiceFromAnybodyButThePeerIsDropped) {
  Connect();
  CUdpSocket stranger;
  ASSERT_TRUE(stranger.Open());
  uint16_t port = P(2).Object().Voice().LocalPort();
  ASSERT_NE(port, 0);
  // A well-formed voice datagram of 1234s, as the peer would send it.
  std::vector<uint8_t> datagram = {'V', 'K', 'V', '1', 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kVoiceFrameSamples; ++i) {
    datagram.push_back(uint8_t(1234 & 0xFF));
    datagram.push_back(uint8_t(1234 >> 8));
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(stranger.SendTo("127.0.0.1", port, datagram.data(), datagram.size()));
  std::vector<int> before;
  EXPECT_TRUE(Heard(1, 2, 77, &before));
  for (int v : before) EXPECT_NE(v, 1234);
}

TEST_F(Calls, AMutedSideSendsNoVoice) {
  Connect();
  P(2).Call()->GetVoiceControl()->EnableVoice(0);
  for (int i = 0; i < 20; ++i) P(2).audio->Speak(55);
  P(2).Call()->GetVoiceControl()->EnableVoice(1);
  std::vector<int> before;
  EXPECT_TRUE(Heard(2, 1, 66, &before));
  for (int v : before) EXPECT_NE(v, 55);
}

TEST_F(Calls, ASongPlayedIntoTheCallIsMixedIntoTheVoiceTheCalleeHearsAndPlayedHere) {
  std::shared_ptr<CPlayerLibrary> song = tagTestSong::Binding();
  P(1).Object().SetPlayer(song);
  EXPECT_EQ(P(1).Call()->GetPlayer(), song.get());
  Connect();
  EXPECT_TRUE(Heard(1, 2, 200)) << "no song before the page starts one";
  P(1).Call()->SetMediaMode(CALL_PLAY_SONG);
  EXPECT_TRUE(Hears(1, 2, 200, 1700));
  EXPECT_TRUE(Hears(1, 1, 200, 1500)) << "who plays the song hears it too (the peer is silent)";
  P(1).Call()->GetVoiceControl()->EnableVoice(0);
  EXPECT_TRUE(Hears(1, 2, 200, 1500)) << "the song goes on while the voice is off";
  P(1).Call()->GetVoiceControl()->EnableVoice(1);
  P(1).Call()->SetMediaMode(CALL_STOP_SONG);
  EXPECT_TRUE(Heard(1, 2, 300));
  // A movie's sound mixes the same way; 32767 + 1500 stays at full scale.
  P(1).Call()->SetMediaMode(CALL_PLAY_MOVIE);
  EXPECT_TRUE(Hears(1, 2, 32767, 32767));
  EXPECT_TRUE(Hears(1, 2, -1400, 100));
  P(1).Call()->SetMediaMode(CALL_STOP_MOVIE);
  HangUp(1, 2);
  ASSERT_TRUE(P(2).events.WaitFor(1282));
}

TEST_F(Calls, ACallWithoutSoundDevicesConnectsAndSaysSo) {
  P(1).Object().SetAudio(std::unique_ptr<ICallAudio>(P(1).audio = new CTestAudio(false)));
  Invite(1, 2, 0);
  ASSERT_TRUE(P(2).events.WaitFor(1280));
  Reply(2, 1, _STRU_AV_REPLY::ACCEPTED);
  tagEvent status;
  ASSERT_TRUE(P(1).events.WaitFor(2, &status));
  EXPECT_FALSE(status.text.empty());
  EXPECT_TRUE(P(1).events.WaitFor(3));
  EXPECT_TRUE(P(2).events.WaitFor(3));
}

TEST_F(Calls, TheAudioFormatIsTheCallsOwn) {
  uint8_t format[18];
  memset(format, 0xEE, sizeof format);
  P(1).Call()->GetMediaFormat(CALL_FORMAT_AUDIO, format);
  const uint8_t expected[18] = {1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0, 2, 0, 16, 0, 0, 0};
  EXPECT_EQ(memcmp(format, expected, sizeof format), 0);
}

// With the built-in service: the demo friend that answers messages takes a
// voice call after a ring and plays back what it hears a second later; it
// refuses a video call, and the other demo friends refuse every call, with
// the refusal the pages show ("对方拒绝...") rather than an error.
class BuiltInCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    threadsBefore = CCoreThread::Running();
    core = new CCorvanCore(&sink);
    audio = new CTestAudio();
    core->Call().SetAudio(std::unique_ptr<ICallAudio>(audio));
    core->GetAVCallObject()->SetEventCallback(&CCallEvents::Callback, &events);
    std::string error;
    ASSERT_TRUE(core->UseLocalService("[account 1]\npassword.salt=s\npassword.sha256=" + Sha256Hex("spw") +
                                          "\nfriend=2\nfriend=3\n[account 2]\nanswer=re:\nstatus=2\n"
                                          "[account 3]\nstatus=2\n",
                                      error))
        << error;
    _STRU_LOGIN_RQ login;
    login.strAccount = "1";
    login.strPassword = "pw";
    core->SendCommand(1200, &login);
    ASSERT_NE(sink.WaitFor<_STRU_LOGIN_RS>(1300), nullptr);
  }
  // The core's threads (the answering friend's echo too) end with it.
  void TearDown() override {
    core->Release();
    EXPECT_EQ(CCoreThread::Running(), threadsBefore) << "a thread of the core outlived it";
  }
  void Invite(int64_t to, uint8_t video) {
    _STRU_AV_INVITE invite;
    invite.i64CallerId = 1;
    invite.i64CalleeId = to;
    invite.byMedia1 = video;
    core->GetAVCallObject()->Invite(&invite);
  }
  CCoreSink sink;
  CCorvanCore* core = nullptr;
  CTestAudio* audio = nullptr;
  CCallEvents events;
  int threadsBefore = 0;
};

// The client quits during a call with the answering friend: the core's
// release ends the call, and the fixture sees no thread of it left.
TEST_F(BuiltInCalls, ACoreReleasedDuringACallLeavesNoThreadRunning) {
  Invite(2, 0);
  ASSERT_TRUE(events.WaitFor(1281, nullptr, _STRU_AV_REPLY::ACCEPTED));
  ASSERT_TRUE(events.WaitFor(3));
  EXPECT_EQ(core->Call().State(), CCallObject::ACTIVE);
}

TEST_F(BuiltInCalls, TheAnsweringFriendPlaysBackWhatItHearsASecondLater) {
  Invite(2, 0);
  tagEvent accepted;
  ASSERT_TRUE(events.WaitFor(1281, &accepted));
  EXPECT_EQ(accepted.code, _STRU_AV_REPLY::ACCEPTED);
  EXPECT_EQ(accepted.first, 2);
  tagEvent connected;
  ASSERT_TRUE(events.WaitFor(3, &connected));
  EXPECT_EQ(connected.text, kVoiceConnected);
  // The user speaks 1234 from now on; his speaker gives it back no sooner
  // than a second later (the playback queue may still hold older silence).
  auto spoke = std::chrono::steady_clock::now();
  bool heard = false;
  for (int i = 0; i < 1000 && !heard; ++i) {
    audio->Speak(1234);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    heard = audio->Hear() == 1234;
  }
  ASSERT_TRUE(heard);
  EXPECT_GE(std::chrono::steady_clock::now() - spoke, std::chrono::milliseconds(CDemoCallPeer::kEchoDelayMs - 100));

  _STRU_AV_HANGUP hangup;
  hangup.i64OwnId = 1;
  hangup.i64PeerId = 2;
  core->GetAVCallObject()->HangUp(&hangup);
  EXPECT_EQ(core->Call().State(), CCallObject::IDLE);
  // Another call after it is taken again.
  size_t from = events.Count();
  Invite(2, 0);
  EXPECT_TRUE(events.WaitFor(1281, nullptr, _STRU_AV_REPLY::ACCEPTED, from));
}

TEST_F(BuiltInCalls, VideoCallsAndFriendsThatDoNotAnswerAreRefused) {
  struct Case {
    int64_t to;
    uint8_t video;
  } cases[] = {{2, 1}, {3, 0}, {3, 1}};
  for (const Case& c : cases) {
    size_t from = events.Count();
    Invite(c.to, c.video);
    tagEvent reply;
    ASSERT_TRUE(events.WaitFor(1281, &reply, -1, from)) << c.to << " " << int(c.video);
    EXPECT_EQ(reply.code, _STRU_AV_REPLY::REFUSED) << c.to << " " << int(c.video);
    EXPECT_EQ(reply.first, c.to);
    EXPECT_EQ(core->Call().State(), CCallObject::IDLE);
  }
}

// The caller takes the call through the object that hands it frames, the
// callee through the one that draws into its windows: each side's own video
// engine runs, they send to each other, and only the frames object hands
// frames to its client, until the client lets go of them.
TEST_F(Calls, EachObjectCarriesTheVideoItsWay) {
  IAVCallObject* frames = P(1).client->core->GetAVCallObject();
  ITAudioVideo* windows = P(1).client->core->GetAudioVideo();
  EXPECT_NE(static_cast<void*>(frames), static_cast<void*>(windows)) << "slots 6 and 8 are two objects";
  CTestVideo* drawn[2];
  CTestVideo* handed[2];
  for (int i = 0; i < 2; ++i) {
    CCallObject& call = P(i + 1).Object();
    call.SetVideo(std::unique_ptr<ICallVideo>(drawn[i] = new CTestVideo(uint16_t(41000 + i))));
    call.SetFrameVideo(std::unique_ptr<ICallVideo>(handed[i] = new CTestVideo(uint16_t(42000 + i), &call.FrameSink())));
  }
  // 2's controller registers with the drawing object and gives it windows.
  ITAudioVideo* drawing = P(2).client->core->GetAudioVideo();
  drawing->SetEventCallback(&CCallEvents::Callback, &P(2).events);
  int localWindow = 0, peerWindow = 0;
  EXPECT_TRUE(drawing->SetVideoWindows(&localWindow, &peerWindow));
  EXPECT_FALSE(P(1).Call()->SetVideoWindows(&localWindow, &peerWindow)) << "the frames object draws nowhere";
  EXPECT_EQ(P(1).Object().VideoPath(), CCallObject::FRAMES_TO_CLIENT);
  EXPECT_EQ(P(2).Object().VideoPath(), CCallObject::DRAWN_IN_WINDOWS);
  tagFramesSeen seen1, seen2;
  P(1).Call()->SetMediaCallback(CALL_MEDIA_LOCAL_FRAMES, &tagFramesSeen::Callback, &seen1);
  P(1).Call()->SetMediaCallback(CALL_MEDIA_PEER_FRAMES, &tagFramesSeen::Callback, &seen1);
  drawing->SetMediaCallback(CALL_MEDIA_PEER_FRAMES, &tagFramesSeen::Callback, &seen2);

  size_t one = P(1).events.Count(), two = P(2).events.Count();
  Invite(1, 2, 1);
  ASSERT_TRUE(P(2).events.WaitFor(1280, nullptr, -1, two));
  _STRU_AV_REPLY accept;
  accept.i64OwnId = 2;
  accept.i64PeerId = 1;
  accept.byCode = _STRU_AV_REPLY::ACCEPTED;
  drawing->Reply(&accept);
  drawing->StartMedia();
  ASSERT_TRUE(P(1).events.WaitFor(3, nullptr, -1, one));
  EXPECT_TRUE(handed[0]->Started());
  EXPECT_FALSE(drawn[0]->Started());
  EXPECT_TRUE(drawn[1]->Started());
  EXPECT_FALSE(handed[1]->Started());
  EXPECT_EQ(drawn[1]->Window(0), &localWindow);
  EXPECT_EQ(drawn[1]->Window(1), &peerWindow);
  EXPECT_EQ(handed[0]->Window(0), nullptr);
  // Each sends its video to where the other receives it.
  for (int i = 0; i < 500 && (handed[0]->PeerPort() == 0 || drawn[1]->PeerPort() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(handed[0]->PeerPort(), 41001);
  EXPECT_EQ(drawn[1]->PeerPort(), 42000);

  handed[0]->Emit(CALL_MEDIA_LOCAL_FRAMES);
  handed[0]->Emit(CALL_MEDIA_PEER_FRAMES);
  handed[0]->Emit(CALL_MEDIA_PEER_FRAMES);
  EXPECT_EQ(seen1.local, 1);
  EXPECT_EQ(seen1.peer, 2);
  handed[1]->Emit(CALL_MEDIA_PEER_FRAMES);
  EXPECT_EQ(seen2.peer, 0) << "the drawing object hands no frames to its client";
  // A page that goes lets go of its callback: no frame reaches it after.
  P(1).Call()->SetMediaCallback(CALL_MEDIA_PEER_FRAMES, nullptr, nullptr);
  handed[0]->Emit(CALL_MEDIA_PEER_FRAMES);
  EXPECT_EQ(seen1.peer, 2);

  HangUp(1, 2);
  ASSERT_TRUE(P(2).events.WaitFor(1282, nullptr, -1, two));
  EXPECT_FALSE(handed[0]->Started());
  EXPECT_FALSE(drawn[1]->Started());
}

// The media socket's receive waits a bounded time (the voice thread sees its
// stop flag by it) and hands over a datagram with where it came from; a
// datagram too large for the buffer does not stop the receiving.
TEST(MediaSocket, ReceiveWaitsBoundedAndNamesTheSender) {
  CUdpSocket in, out;
  ASSERT_TRUE(in.Open());
  ASSERT_TRUE(out.Open());
  uint8_t buffer[64];
  std::string address;
  uint16_t port = 0;
  EXPECT_EQ(in.ReceiveFrom(buffer, sizeof buffer, 20, address, port), 0) << "nothing was sent";
  EXPECT_EQ(in.ReceiveFrom(buffer, sizeof buffer, 0, address, port), 0) << "a wait of 0 must not block";
  const char text[] = "voice";
  ASSERT_TRUE(out.SendTo("127.0.0.1", in.LocalPort(), text, sizeof text));
  int got = 0;
  for (int i = 0; i < 100 && got == 0; ++i) got = in.ReceiveFrom(buffer, sizeof buffer, 100, address, port);
  ASSERT_EQ(got, int(sizeof text));
  EXPECT_EQ(memcmp(buffer, text, sizeof text), 0);
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(port, out.LocalPort());
  std::vector<uint8_t> large(200, 7);
  ASSERT_TRUE(out.SendTo("127.0.0.1", in.LocalPort(), large.data(), large.size()));
  ASSERT_TRUE(out.SendTo("127.0.0.1", in.LocalPort(), text, sizeof text));
  // The large one is skipped (or cut to the buffer), never an error; the
  // next one comes whole.
  got = 0;
  for (int i = 0; i < 100 && got != int(sizeof text); ++i) {
    got = in.ReceiveFrom(buffer, sizeof buffer, 100, address, port);
    ASSERT_GE(got, 0);
  }
  EXPECT_EQ(got, int(sizeof text));
  in.Close();
  EXPECT_EQ(in.ReceiveFrom(buffer, sizeof buffer, 20, address, port), -1) << "a closed socket";
}

}  // namespace

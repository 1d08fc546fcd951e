// The one-to-one chat window's rules that need no window: the checks of a
// message before it is sent, which keys send or close, the names and presence
// texts the window shows, the typing-notice throttle, the shake animation
// and the font bar's size rule. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace chat {

// Results of the send checks, in the order they are made.
enum ESendCheck {
  SEND_OK,
  SEND_OFFLINE,             // the own presence is 0
  SEND_TOO_MANY_PICTURES,   // more than kMaxPictures
  SEND_EMPTY,               // nothing but blanks: nothing is sent, no tip
  SEND_TOO_LONG,            // more than kMaxTextBytes without blanks
  SEND_FORBIDDEN,           // the word filter refused it
};
constexpr size_t kMaxPictures = 10;
constexpr size_t kMaxTextBytes = 700;

// The filter's verdict on the full text; kFilterMissing when there is no
// word filter (the text passes then).
enum EFilterVerdict { FILTER_PASSES, FILTER_REFUSES, FILTER_MISSING };

// The text as the length check counts it: every blank (0x20) removed.
std::string WithoutBlanks(const std::string& text);
// The checks in order. verdict is only consulted after the earlier checks pass.
ESendCheck CheckSend(uint8_t ownStatus, size_t pictureCount, const std::string& text, EFilterVerdict verdict);
// The tip line of a refusal (GBK); empty for SEND_OK and SEND_EMPTY.
const char* SendRefusalTip(ESendCheck check);
// The tip line of a message that did not go, by the reason the protocol
// core gives (_STRU_SEND_REFUSED; GBK): the reason, and that the text is
// back in the input to be sent again.
std::string NotSentTip(int reason);
// What the window shows of a text's length before it is sent: the bytes the
// length check counts against its limit ("12/700"), and whether the text is
// over the limit.
struct tagSendLength {
  std::string text;
  bool over;
};
tagSendLength SendLength(const std::string& text);

// What a key does in the chat window.
enum EKeyAction { KEY_PASS, KEY_SEND, KEY_CLOSE };
// sendKey: 1 Enter sends, 2 Ctrl+Enter sends.
bool EnterSends(int sendKey, bool ctrlDown);
// The dialog's own filter: a key-down of Enter.
EKeyAction DialogKey(bool keyDown, unsigned vk, int sendKey, bool ctrlDown);
// The input view's key filter, in its order: Enter, the Alt+S/Alt+C system
// keys and the letters while Alt is down. handled says whether the editor
// must do nothing more with the key.
EKeyAction EditorKey(unsigned message, unsigned vk, uint32_t lParam, int sendKey, bool ctrlDown, bool altDown,
                     bool& handled);

// The name a peer is shown under: the remark when remark names are on and
// it is set, else the nickname.
std::string PeerDisplayName(bool remarkNamesOn, const std::string& remark, const std::string& nick);
// The mood line: the text, or "..." when it is empty.
std::string MoodText(const std::string& mood);
// The presence shown for a peer: its text and the face's status. Invisible
// shows as off-line; a peer who wrote recently (active) shows on-line.
struct tagPresence {
  const char* text;
  uint8_t faceStatus;
};
tagPresence PeerPresence(uint8_t status, bool active);

// At most one typing notice every kTypingSeconds, for every window together.
class CTypingThrottle {
 public:
  static constexpr long long kTypingSeconds = 5;
  // True when a notice may go out now.
  bool Ready(long long now) const { return now - m_llLast >= kTypingSeconds; }
  // Takes now as the last notice time.
  void Touch(long long now) { m_llLast = now; }

 private:
  long long m_llLast = 0;
};

// Shakes: at most one sent every kShakeSeconds by a window; an animation of
// kShakeSteps steps of 4 pixels, each window with its own step counter.
const long long kShakeSeconds = 5;
const int kShakeSteps = 24;
struct tagShakeStep {
  int dx, dy;
};
tagShakeStep ShakeStep(int step);
// The step a shake starts from: 0 at rest. A shake that comes while one
// runs (the peer answers ours) waits for it: the step goes back by a whole
// shake, so the running one ends and a whole one follows from the same
// corner of the square, however late the new one came, and the window comes
// to rest where it stood (restarting at 0 mid-square left it up to 4 pixels
// off for good). One more while a shake waits adds nothing.
int ShakeStartStep(bool shaking, int runningStep);

// The font bar's size rule: sizes below 10 or above 30 become 10.
int ClampFontSize(int size);

}  // namespace chat

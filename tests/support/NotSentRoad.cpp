/*
 * Walks the message-not-sent road through the real window and checks it against the capture file
 * that the script's core writes. CapturedRequests rereads that file on each call and counts the
 * lines of one command that hold the text. WalkMessageNotSent types the text and sends it, then
 * waits for the notice and for the text to come back. It sends once more and takes the count
 * rising from 1 to 2 as the proof of the second request.
 */
#include "NotSentRoad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "VeskRoad.h"
#include "WindowDriver.h"

namespace vesktest {

namespace {

#define TXT_NOT_SENT "\xCF\xFB\xCF\xA2\xCE\xB4\xC4\xDC\xB7\xA2\xCB\xCD"  // 消息未能发送

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The text as the capture writes a field's value.
std::string AsCaptured(const std::string& text) {
  std::string out;
  // Only spaces are escaped: "a b" becomes "a%20b", and every other byte, GBK bytes included,
  // stays as it is.
  for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

}  // namespace

int CapturedRequests(const std::string& capture, int command, const std::string& text) {
  // For command 5 a line must begin "5 ", so a line "50 ..." does not count; with an empty text
  // every line of the command counts, since find("") is 0.
  const std::string start = std::to_string(command) + " ", field = AsCaptured(text);
  std::istringstream lines(ReadAll(capture));
  int n = 0;
  for (std::string line; std::getline(lines, line);)
    n += line.rfind(start, 0) == 0 && line.find(field) != std::string::npos;
  return n;
}

void WalkMessageNotSent(HWND window, const std::wstring& typed, const std::string& gbk, const std::string& why,
                        const std::string& capture, int command, const std::string& shot) {
  HWND input = CVeskRoad::InputEditor(window);
  ASSERT_NE(input, nullptr);
  auto sent = [&] { return CapturedRequests(capture, command, gbk); };
  ASSERT_TRUE(CVeskRoad::TypeInto(input, typed, gbk)) << testsupport::ControlText(input);
  testsupport::PressKey(VK_RETURN);
  // Exactly one captured request must show before the notice is looked for.
  ASSERT_TRUE(WaitUntil([&] { return sent() == 1; }, 15000)) << ReadAll(capture);

  std::string conversation;
  EXPECT_TRUE(WaitUntil([&] {
    conversation = CVeskRoad::ConversationText(window);
    return conversation.find(TXT_NOT_SENT "(" + why + ")") != std::string::npos;
  }, 15000)) << "the window does not tell why: " << conversation;
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ControlText(input) == gbk; }, 15000))
      << "the text did not come back: \"" << testsupport::ControlText(input) << "\"";
  testsupport::WaitUntilPictureSettles(window, 300, 3000);
  testsupport::SaveScreenshot(window, shot);

  // The user presses Enter again, the input still his: the same text goes again.
  EXPECT_TRUE(CVeskRoad::HasFocus(input));
  // The count reaching 2 then shows that this Enter sent the same gbk text again.
  testsupport::PressKey(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return sent() == 2; }, 15000)) << "not sent again: " << ReadAll(capture);
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ControlText(input).empty(); }, 5000))
      << testsupport::ControlText(input);
}

}  // namespace vesktest

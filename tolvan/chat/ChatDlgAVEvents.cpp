// What the call and file pages report to the one-to-one chat window: each
// event becomes one or two notice lines in the message view.
#include <cstdio>
#include <string>
#include <vector>

#include "CHtmlCtrl.h"
#include "CIMChatDlg.h"
#include "GbkText.h"

namespace {

// The tips of a voice or video event, in the order they are shown, each
// with its kind (0 a plain notice, 1 a step under way, 2 a failure or an
// end the peer caused).
struct tagCallTip {
  int kind;
  const char* text;
};
struct tagCallTips {
  tagCallTip first;
  tagCallTip second;
};

const tagCallTips kAudioTips[] = {
    {{0, nullptr}, {0, nullptr}},
    {{0, "提示 你中断了语音会话"}, {0, nullptr}},
    {{1, "提示 你同意了语音会话"}, {1, "提示 语音正在连接中"}},
    {{0, "提示 你拒绝了语音会话"}, {0, nullptr}},
    {{2, "提示 对方中断语音会话"}, {0, nullptr}},
    {{1, "提示 对方同意你的语音会话请求"}, {1, "提示 语音正在连接中"}},
    {{2, "提示 对方拒绝你的语音会话请求"}, {0, nullptr}},
    {{2, "提示 语音会话发生错误"}, {0, nullptr}},
    {{2, nullptr}, {0, nullptr}},  // 8: the text given
    {{2, "提示 对方正在和别人通话中"}, {0, nullptr}},
    {{0, "提示 语音连接成功"}, {0, nullptr}},
};

const tagCallTips kVideoTips[] = {
    {{0, nullptr}, {0, nullptr}},
    {{0, "提示 你中断了视频会话!"}, {0, nullptr}},
    {{1, "提示 你同意了视频会话!"}, {1, "提示 视频正在连接中!"}},
    {{0, "提示 你拒绝了视频会话!"}, {0, nullptr}},
    {{2, "提示 对方中断视频会话!"}, {0, nullptr}},
    {{0, "提示 对方同意你的视频会话请求!"}, {1, "提示 视频正在连接中"}},
    {{2, "提示 对方拒绝你的视频会话请求!"}, {0, nullptr}},
    {{2, "提示 视频会话发生错误!"}, {0, nullptr}},
    {{2, nullptr}, {0, nullptr}},  // 8: the text given
    {{2, "提示 对方正在和别人视频聊天!"}, {0, nullptr}},
    {{0, "提示 视频连接成功"}, {0, nullptr}},
};

// File events; %s is the file's name with its extension. 2 and 5 show
// nothing.
const char* const kFileTips[] = {
    nullptr,
    "提示 你取消了%s文件发送",
    nullptr,
    "提示 你拒绝%s文件接受",
    "提示 对方中断%s文件发送",
    nullptr,
    "提示 对方拒绝%s文件接受",
    "提示 %s文件传输错误",
    "提示 你取消%s文件接受",
    "提示 对方中断%s文件接受",
    "提示 %s文件发送成功",
    nullptr,  // 11: "文件接受成功" with the file's block
};

// The last part of a path, cut at a whole-character backslash.
std::string FileNameOf(const char* path) {
  if (!path) return std::string();
  long cut = gbk::FindLast(path, '\\');
  return cut < 0 ? std::string(path) : std::string(path + cut + 1);
}

// The lines of a voice or video event (code 8 shows the text given).
template <size_t N>
std::vector<tagCallTip> CallTips(const tagCallTips (&table)[N], uint8_t code, const char* text) {
  std::vector<tagCallTip> lines;
  if (code >= N) return lines;
  if (code == 8) {
    if (text && *text) lines.push_back({table[code].first.kind, text});
    return lines;
  }
  for (const tagCallTip& tip : {table[code].first, table[code].second})
    if (tip.text) lines.push_back(tip);
  return lines;
}

}  // namespace

void CIMChatDlg::OnAudioEvent(uint8_t code, const char* text) {
  for (const tagCallTip& line : CallTips(kAudioTips, code, text)) Tip(line.kind, line.text);
}

void CIMChatDlg::OnVideoEvent(uint8_t code, const char* text) {
  for (const tagCallTip& line : CallTips(kVideoTips, code, text)) Tip(line.kind, line.text);
}

void CIMChatDlg::OnFileTransEvent(uint8_t code, const char* path) {
  if (code == 11) {
    ShowReceivedFile(path);
    return;
  }
  if (code >= sizeof kFileTips / sizeof kFileTips[0] || !kFileTips[code]) return;
  char line[600];
  snprintf(line, sizeof line, kFileTips[code], gbk::Truncate(FileNameOf(path), 255).c_str());
  Tip(0, line);
}

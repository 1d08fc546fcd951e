// What the call and file pages report to the one-to-one chat window: each
// event becomes one or two notice lines in the message view.
#include <cstdio>
#include <string>
#include <vector>

#include "CHtmlCtrl.h"
#include "CIMChatDlg.h"
#include "GbkText.h"

namespace {

// The tips of a voice or video event, in the order they are shown.
struct tagCallTips {
  const char* first;
  const char* second;
};

const tagCallTips kAudioTips[] = {
    {nullptr, nullptr},
    {"提示 你中断了语音会话", nullptr},
    {"提示 你同意了语音会话", "提示 语音正在连接中"},
    {"提示 你拒绝了语音会话", nullptr},
    {"提示 对方中断语音会话", nullptr},
    {"提示 对方同意你的语音会话请求", "提示 语音正在连接中"},
    {"提示 对方拒绝你的语音会话请求", nullptr},
    {"提示 语音会话发生错误", nullptr},
    {nullptr, nullptr},  // 8: the text given
    {"提示 对方正在和别人通话中", nullptr},
    {"提示 语音连接成功", nullptr},
};

const tagCallTips kVideoTips[] = {
    {nullptr, nullptr},
    {"提示 你中断了视频会话!", nullptr},
    {"提示 你同意了视频会话!", "提示 视频正在连接中!"},
    {"提示 你拒绝了视频会话!", nullptr},
    {"提示 对方中断视频会话!", nullptr},
    {"提示 对方同意你的视频会话请求!", "提示 视频正在连接中"},
    {"提示 对方拒绝你的视频会话请求!", nullptr},
    {"提示 视频会话发生错误!", nullptr},
    {nullptr, nullptr},
    {"提示 对方正在和别人视频聊天!", nullptr},
    {"提示 视频连接成功", nullptr},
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
std::vector<const char*> CallTips(const tagCallTips (&table)[N], uint8_t code, const char* text) {
  std::vector<const char*> lines;
  if (code == 8) {
    if (text && *text) lines.push_back(text);
  } else if (code < N) {
    if (table[code].first) lines.push_back(table[code].first);
    if (table[code].second) lines.push_back(table[code].second);
  }
  return lines;
}

}  // namespace

void CIMChatDlg::OnAudioEvent(uint8_t code, const char* text) {
  for (const char* line : CallTips(kAudioTips, code, text)) Tip(2, line);
}

void CIMChatDlg::OnVideoEvent(uint8_t code, const char* text) {
  for (const char* line : CallTips(kVideoTips, code, text)) Tip(2, line);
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

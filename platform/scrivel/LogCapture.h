// The lines written to the log while a capture lives, for tests to read back:
//   CLogCapture log;
//   ... provoke the failure ...
//   EXPECT_TRUE(log.Has("sendrik", {"init", "error 126"})) << log.Lines();
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "LogSinks.h"

class CLogCapture {
 public:
  struct tagLine {
    int level;
    std::string channel;
    std::string text;
  };

  CLogCapture() : m_id(AddLogSink(nullptr, &CLogCapture::Take, this)) {}
  ~CLogCapture() { RemoveLogSink(m_id); }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  // True when a line of the channel holds every one of the texts.
  bool Has(const std::string& channel, std::initializer_list<std::string> texts) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return FindLocked(channel, texts) != nullptr;
  }
  // The level of the first such line, 0 when there is none.
  int LevelOf(const std::string& channel, std::initializer_list<std::string> texts) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const tagLine* line = FindLocked(channel, texts);
    return line ? line->level : 0;
  }
  // Every line as "[level] channel: text", for a failing test's message.
  std::string Lines() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::string all;
    for (const tagLine& l : m_lines) all += "[" + std::to_string(l.level) + "] " + l.channel + ": " + l.text + "\n";
    return all;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
  }

 private:
  static void Take(void* context, int level, const char* channel, const char* text) {
    CLogCapture* self = static_cast<CLogCapture*>(context);
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_lines.push_back(tagLine{level, channel, text});
  }
  const tagLine* FindLocked(const std::string& channel, std::initializer_list<std::string> texts) const {
    for (const tagLine& l : m_lines) {
      if (l.channel != channel) continue;
      bool all = true;
      for (const std::string& t : texts) all = all && l.text.find(t) != std::string::npos;
      if (all) return &l;
    }
    return nullptr;
  }

  mutable std::mutex m_lock;
  std::vector<tagLine> m_lines;
  int m_id;
};

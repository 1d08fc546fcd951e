#include "CCorvanCore.h"

namespace corvan {

CCorvanCore::CCorvanCore(IMsgQueueSink* sink) : m_delivery(sink) {}

CCorvanCore::~CCorvanCore() {
  if (m_capture) fclose(m_capture);
}

bool CCorvanCore::UseLocalService(const std::string& settings, std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_scriptMode = false;
  return m_service.Load(settings, error);
}

bool CCorvanCore::UseScript(const std::string& script, std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_scriptMode = true;
  if (!ParseScript(script, m_script, error)) return false;
  for (ScriptNotice& n : m_script) {
    if (n.trigger != ScriptNotice::AT) continue;
    n.fired = true;
    m_delivery.Post(BuildRecord(n.command, n.fields, n.items), n.value);
  }
  return true;
}

bool CCorvanCore::CaptureTo(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_capture) fclose(m_capture);
  m_capture = fopen(path.c_str(), "wb");
  return m_capture != nullptr;
}

void CCorvanCore::Capture(int command, const void* record) {
  if (!m_capture) return;
  std::string line = std::to_string(command);
  std::string fields = DescribeRecord(command, record);
  if (!fields.empty()) line += " " + fields;
  line += "\n";
  fwrite(line.data(), 1, line.size(), m_capture);
  fflush(m_capture);
}

void CCorvanCore::ScriptAnswers(int command) {
  for (ScriptNotice& n : m_script) {
    if (n.trigger == ScriptNotice::AT || n.value != command) continue;
    if (n.trigger == ScriptNotice::ONCE && n.fired) continue;
    n.fired = true;
    m_delivery.Post(BuildRecord(n.command, n.fields, n.items), 0);
  }
}

int CCorvanCore::SendCommand(int command, _STRU_BASE* record) {
  std::lock_guard<std::mutex> guard(m_lock);
  Capture(command, record);
  if (m_scriptMode) {
    ScriptAnswers(command);
  } else {
    NoticeList answers;
    m_service.HandleRequest(command, record, answers);
    for (auto& a : answers) m_delivery.Post(a.first, a.second);
  }
  return 1;
}

void CCorvanCore::Release() {
  m_delivery.Stop();
  delete this;
}

}  // namespace corvan

/*
 * Routes each client request, and each record the core's own file, call and picture objects send,
 * to one of three answerers: the test script in script mode, a link to a shared service when the
 * server settings name a host, or the built-in local service otherwise. Arriving records first
 * pass a filter on the delivery thread that hands picture chunks, file signals and call records to
 * their objects. Each outgoing request is written to the capture file first when one is open.
 * Release stops the objects and then deletes the core.
 */
#include "CCorvanCore.h"

#include "ServiceKeys.h"
#include "ServiceSettings.h"

#include "CallMediaRecord.h"
#include "RecordCodec.h"

namespace corvan {

CCorvanCore::CCorvanCore(IMsgQueueSink* sink) : m_delivery(sink) {
  // File signals, pieces of pictures and call records are the transfer,
  // picture and call objects' business, not the client's; the pictures of
  // arriving messages are pointed to where they are kept.
  m_delivery.SetFilter([this](_STRU_BASE* record) {
    if (record->nCommand == _STRU_PICTURE_CHUNK::COMMAND) {
      if (auto* chunk = dynamic_cast<_STRU_PICTURE_CHUNK*>(record)) {
        m_pictures.OnChunk(*chunk);
        // The delivery thread keeps its records to the end: not their bytes.
        std::string().swap(chunk->strData.str());
      }
      return true;
    }
    // Runs for every record except picture chunks, before the file and call dispatch, so a login
    // reply is seen here too.
    NoteOwnAccount(record);
    m_pictures.PointPictures(record);
    if (record->nCommand != _STRU_FILE_SIGNAL::COMMAND) return m_call.OnRecord(record);
    if (auto* signal = dynamic_cast<_STRU_FILE_SIGNAL*>(record)) m_files.OnSignal(*signal);
    return true;
  });
}

CCorvanCore::~CCorvanCore() {
  // The capture file is the only thing freed here; the objects are stopped in Release, which is
  // what deletes the core.
  if (m_capture) fclose(m_capture);
}

bool CCorvanCore::UseLocalService(const std::string& settings, std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_scriptMode = false;
  return m_service.Load(settings, error);
}

bool CCorvanCore::UseLocalService(const std::string& settings, const std::string& storePath, std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_scriptMode = false;
  return m_service.Load(settings, storePath, error);
}

bool CCorvanCore::UseAreaFiles(const std::string& provinces, const std::string& cities, const std::string& districts) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_service.UseAreaFiles(provinces, cities, districts);
}

bool CCorvanCore::UseScript(const std::string& script, std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_scriptMode = true;
  // m_scriptMode is already set when parsing runs, so it stays on if the script does not parse.
  if (!ParseScript(script, m_script, error)) return false;
  for (ScriptNotice& n : m_script) {
    if (n.trigger != ScriptNotice::AT) continue;
    // An "at" notice is posted once, here, with n.value as Post's second argument; the notices of
    // ScriptAnswers pass 0 instead.
    n.fired = true;
    m_delivery.Post(BuildRecord(n.command, n.fields, n.items), n.value);
  }
  return true;
}

bool CCorvanCore::CaptureTo(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Reopening closes the previous file, so only the latest path receives requests.
  if (m_capture) fclose(m_capture);
  m_capture = fopen(path.c_str(), "wb");
  return m_capture != nullptr;
}

void CCorvanCore::Capture(int command, const void* record) {
  // Called with m_lock held. Each request becomes one line: the command number, then a space and
  // the described fields when there are any. Flushing after each line keeps the file complete if
  // the process ends.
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
    // A notice answers when its value equals the request's command; a ONCE notice answers only the
    // first time, the others every time.
    if (n.trigger == ScriptNotice::AT || n.value != command) continue;
    if (n.trigger == ScriptNotice::ONCE && n.fired) continue;
    n.fired = true;
    m_delivery.Post(BuildRecord(n.command, n.fields, n.items), 0);
  }
}

namespace {

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  size_t b = s.find_last_not_of(" \t");
  // Strips spaces and tabs at both ends; "  host\t" gives a = 2, b = 5 and substr(2, 4) = "host",
  // while an all-blank string gives an empty one.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

void CCorvanCore::UseServerSettings(const _STRU_SERVER_INFO_RQ& settings) {
  // The target is reset so a proxy from earlier settings does not survive settings without one.
  m_target = tagServiceTarget();
  m_target.host = Trimmed(settings.strServer);
  m_target.port = settings.wServerPort;
  // Only HTTP and SOCKS5 proxies are kept; any other type leaves the proxy fields at their
  // defaults.
  if (settings.byUseProxy && (settings.byProxyType == PROXY_HTTP || settings.byProxyType == PROXY_SOCKS5)) {
    m_target.proxy.type = settings.byProxyType;
    m_target.proxy.host = Trimmed(settings.strProxyServer);
    m_target.proxy.port = settings.wProxyPort;
    m_target.proxy.user = settings.strProxyUser;
    m_target.proxy.password = settings.strProxyPassword;
  }
  // No address: the built-in service answers, as for a new installation.
  m_networkMode = !m_target.host.empty();
  if (m_networkMode) {
    // Keys given through PinServiceKey come first; the keys file is read anew only when they hold
    // none for this host and port.
    m_target.keyPin = PinnedServiceKey(m_pinnedKeys, m_target.host, m_target.port);
    std::string keys;
    if (m_target.keyPin.empty() && !m_serviceKeysFile.empty() && ReadSettingsFile(m_serviceKeysFile, keys))
      m_target.keyPin = PinnedServiceKey(keys, m_target.host, m_target.port);
  }
}

CServiceLink& CCorvanCore::Link() {
  // Created on the first login in network mode and kept for the later ones.
  if (!m_link) m_link.reset(new CServiceLink(m_delivery, m_linkTimings));
  return *m_link;
}

int CCorvanCore::SendCommand(int command, _STRU_BASE* record) {
  std::lock_guard<std::mutex> guard(m_lock);
  Capture(command, record);
  // In script mode every request, server settings included, is answered from the script and
  // reported as sent.
  if (m_scriptMode) {
    ScriptAnswers(command);
    return 1;
  }
  if (command == _STRU_SERVER_INFO_RQ::COMMAND) {
    // Server settings never reach a service; they only choose where the next login goes.
    if (record) UseServerSettings(*reinterpret_cast<const _STRU_SERVER_INFO_RQ*>(record));
    return 1;
  }
  if (m_networkMode) {
    if (command == _STRU_LOGIN_RQ::COMMAND) {
      if (!RecordMatches(command, record)) return 0;
      const auto& rq = *static_cast<const _STRU_LOGIN_RQ*>(record);
      Link().LogIn(m_target, rq.strAccount, rq.strPassword, rq.byStatus);
      return 1;
    }
    // Before a login has created the link, network requests return 0.
    return m_link && m_link->Send(command, record) ? 1 : 0;
  }
  // A login in local mode drops a link left from an earlier networked login.
  if (command == _STRU_LOGIN_RQ::COMMAND && m_link) m_link->Disconnect();
  NoticeList answers;
  m_service.HandleRequest(command, record, answers);
  for (auto& a : answers) m_delivery.Post(a.first, a.second);
  OfferDemoFileWhenAsked(command, record);
  return 1;
}

// "文件" to a demo friend of the built-in service: it offers its demo file.
void CCorvanCore::OfferDemoFileWhenAsked(int command, const _STRU_BASE* record) {
  // The offer needs a text chat, to a demo account of the built-in service, while an account is
  // logged in.
  if (command != _STRU_TEXT_CHAT::SEND_COMMAND || !RecordMatches(command, record)) return;
  const auto& chat = *static_cast<const _STRU_TEXT_CHAT*>(record);
  if (Trimmed(chat.strText.str()) != "\xCE\xC4\xBC\xFE" || !m_service.IsDemoAccount(chat.i64UserId)) return;
  if (int64_t user = m_service.LoggedInAccount()) m_demoFiles.OfferDemoFile(chat.i64UserId, user);
}

// The other party of a call record the user sends; 0 for other records.
int64_t CCorvanCore::CallPartyOf(const _STRU_BASE& record) {
  switch (record.nCommand) {
    case _STRU_AV_INVITE::COMMAND: return static_cast<const _STRU_AV_INVITE&>(record).i64CalleeId;
    case _STRU_AV_REPLY::COMMAND: return static_cast<const _STRU_AV_REPLY&>(record).i64PeerId;
    case _STRU_AV_HANGUP::COMMAND: return static_cast<const _STRU_AV_HANGUP&>(record).i64PeerId;
    case _STRU_AV_MEDIA_ADDR::COMMAND: return static_cast<const _STRU_AV_MEDIA_ADDR&>(record).i64ToId;
    default: return 0;
  }
}

bool CCorvanCore::SendOwnRecord(_STRU_BASE& record, int64_t fileTo) {
  std::lock_guard<std::mutex> guard(m_lock);
  Capture(record.nCommand, &record);
  if (m_scriptMode) return true;
  if (m_networkMode) return m_link && m_link->Send(record.nCommand, &record);
  // In local mode a file signal to a demo account goes to the demo file peer and a call record to
  // one goes to the demo call peer, both only while an account is logged in; anything else is
  // handled by the built-in service like a request.
  if (fileTo && m_service.IsDemoAccount(fileTo) && m_service.LoggedInAccount()) {
    m_demoFiles.OnUserSignal(m_service.LoggedInAccount(), fileTo, static_cast<_STRU_FILE_SIGNAL&>(record));
    return true;
  }
  const int64_t callee = CallPartyOf(record);
  if (callee && m_service.IsDemoAccount(callee) && m_service.LoggedInAccount()) {
    m_demoCalls.OnUserRecord(m_service.LoggedInAccount(), callee, m_service.AnswersMessages(callee), record);
    return true;
  }
  NoticeList answers;
  m_service.HandleRequest(record.nCommand, &record, answers);
  for (auto& a : answers) m_delivery.Post(a.first, a.second);
  return true;
}

// A finished login names the account whose folder keeps arriving pictures.
void CCorvanCore::NoteOwnAccount(const _STRU_BASE* record) {
  if (record->nCommand != _STRU_LOGIN_RS::COMMAND) return;
  auto* login = dynamic_cast<const _STRU_LOGIN_RS*>(record);
  // Only a successful reply (result 0) with a positive id sets the account whose folder keeps
  // pictures.
  if (login && login->nResult == 0 && login->i64UserId > 0) m_pictures.SetOwnId(login->i64UserId);
}

void CCorvanCore::Release() {
  // The call, demo and transfer objects stop before the link and the delivery thread they send
  // through; the delivery thread stops last before the core deletes itself.
  m_pictures.Stop();
  m_call.Close();
  m_demoCalls.Stop();
  m_demoFiles.CloseAll();
  m_files.CloseAll();
  if (m_link) m_link->Stop();
  m_delivery.Stop();
  delete this;
}

}  // namespace corvan

// The protocol core behind IMsgtoIM: requests go to a shared service over
// TCP when the login's server settings (1900) name one, else to the built-in
// local service, or, in script mode, to the test script; every request can be
// captured to a file, field by field with passwords masked; notices reach the
// client's queue sink from the delivery thread. Portable.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CCallObject.h"
#include "CCustomPictures.h"
#include "CDeliveryThread.h"
#include "CDemoCallPeer.h"
#include "CDemoFilePeer.h"
#include "CFileTransferHub.h"
#include "CLocalService.h"
#include "CServiceLink.h"
#include "CoreScript.h"
#include "IMsgtoIM.h"

namespace corvan {

class CCorvanCore : public IMsgtoIM, private IFileSignalPort, private ICallSignalPort, private IPictureChunkPort {
 public:
  explicit CCorvanCore(IMsgQueueSink* sink);

  // Local-service mode: the settings text. False (with a message) when it
  // cannot be read; the core then answers a login as for an unknown account.
  bool UseLocalService(const std::string& settings, std::string& error);
  // The same, keeping the service's data in the database at storePath
  // (opened once the built-in service is first used; see CLocalService).
  bool UseLocalService(const std::string& settings, const std::string& storePath, std::string& error);
  // The contents of the area files, where the directory's users live.
  bool UseAreaFiles(const std::string& provinces, const std::string& cities, const std::string& districts);
  // Script mode: the script text; its "at" notices are scheduled now.
  bool UseScript(const std::string& script, std::string& error);
  // Appends every request to this file (created anew).
  bool CaptureTo(const std::string& path);

  int SendCommand(int command, _STRU_BASE* record) override;
  int Reserved1() override { return 0; }
  // Stops the delivery thread, frees every record and the core itself.
  void Release() override;
  int Reserved3() override { return 0; }
  // Transfer objects exist once the transfer library is at hand.
  IFileTransfer* CreateFileTransfer() override { return m_files.Create(); }
  void ReleaseFileTransfer(int64_t id) override { m_files.Release(id); }
  // The one call, seen as the object that hands the client its frames or
  // as the one that draws into the client's windows.
  IAVCallObject* GetAVCallObject() override { return m_call.FramesObject(); }
  ICustomFileControl* GetCustomFileControl() override { return &m_pictures; }
  ITAudioVideo* GetAudioVideo() override { return m_call.WindowsObject(); }

  // The transfer library's factory (CreateSendrik), and the address peers
  // reach this client's transfers on.
  void SetFileEngine(PFN_CREATE_SENDRIK factory) { m_files.SetEngineFactory(factory); }
  CFileTransferHub& Files() { return m_files; }
  CCallObject& Call() { return m_call; }
  // The built-in service's folder for files sent to demo accounts.
  void SetDemoFileFolder(const std::string& folder) { m_demoFiles.SetFolder(folder); }
  // Timings of the link to a shared service (tests shorten them).
  void SetLinkTimings(const CServiceLink::tagTimings& timings) { m_linkTimings = timings; }
  // The settings file of the services' keys the client trusts (see
  // ServiceKeys.h), read at each login; and keys given directly (tests),
  // which come first.
  void SetServiceKeysFile(const std::string& path) { m_serviceKeysFile = path; }
  void PinServiceKey(const std::string& host, uint16_t port, const std::string& pin) {
    m_pinnedKeys += "[" + host + ":" + std::to_string(port) + "]\nkey=" + pin + "\n";
  }
  // Messages sent to a shared service that it has not confirmed keeping yet.
  size_t UnconfirmedMessages() const { return m_link ? m_link->UnconfirmedMessages() : 0; }

 private:
  ~CCorvanCore();
  void Capture(int command, const void* record);
  void ScriptAnswers(int command);
  void UseServerSettings(const _STRU_SERVER_INFO_RQ& settings);
  CServiceLink& Link();
  bool SendFileSignal(_STRU_FILE_SIGNAL& signal) override { return SendOwnRecord(signal, signal.i64ToId); }
  bool SendCallRecord(_STRU_BASE& record) override { return SendOwnRecord(record, 0); }
  bool SendPictureChunk(_STRU_PICTURE_CHUNK& chunk) override { return SendOwnRecord(chunk, 0); }
  void NoteOwnAccount(const _STRU_BASE* record);
  // The core's own records (files, calls, pictures) to the service; a file signal to
  // a demo friend of the built-in service goes to its file peer.
  bool SendOwnRecord(_STRU_BASE& record, int64_t fileTo);
  static int64_t CallPartyOf(const _STRU_BASE& record);
  void OfferDemoFileWhenAsked(int command, const _STRU_BASE* record);
  void PostToClient(_STRU_BASE* record) override { m_delivery.Post(record, 0); }

  CDeliveryThread m_delivery;
  std::mutex m_lock;
  bool m_scriptMode = false;
  CLocalService m_service;
  bool m_networkMode = false;  // the server settings name a service
  tagServiceTarget m_target;
  CServiceLink::tagTimings m_linkTimings;
  std::string m_serviceKeysFile;
  std::string m_pinnedKeys;  // in the settings file's form
  std::unique_ptr<CServiceLink> m_link;
  std::vector<ScriptNotice> m_script;
  FILE* m_capture = nullptr;
  CFileTransferHub m_files{*this};  // after the delivery thread, before the link ends
  CDemoFilePeer m_demoFiles{m_files, m_delivery};  // the built-in service's end of files
  CDemoCallPeer m_demoCalls{m_delivery};           // and of calls
  CCallObject m_call{*this};
  CCustomPictures m_pictures{*this};
};

}  // namespace corvan

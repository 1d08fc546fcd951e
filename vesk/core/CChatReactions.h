// The controller's chat reactions: the gate between the protocol core's chat
// notices and the chat manager. Messages, chat commands and file offers are
// filtered by the sender's relation to the user; senders the data model lacks
// become strangers; messages the chat manager only stored become flashing
// notices on the main panel. Also the services that open chat windows, calls
// and file transfers. GUI thread only.
#pragma once

#include <cstdint>

#include "CoreLinks.h"
#include "ICoreEventSinks.h"

class CIMCommentDlg;

class CChatReactions : public IChatEventSink {
 public:
  explicit CChatReactions(tagCoreLinks& links) : m_links(links) {}
  virtual ~CChatReactions() = default;

  // IChatEventSink
  bool OnTextChat(_STRU_TEXT_CHAT* record) override;
  bool OnChatCommand(_STRU_CHAT_COMMAND_ID* record) override;
  // A message the user sent did not go: the chat manager tells the user.
  bool OnSendRefused(_STRU_SEND_REFUSED* record) override;
  // Parts of other sinks that concern chat.
  bool OnFileRequest(_STRU_FILE_FT_RQ* record);
  bool OnGroupChat(_STRU_CMM_CHAT_CM* record);

  // Services of the windows.
  void OpenChatWithUser(int64_t userId);
  void OpenFileTransfer(int64_t userId);
  void StartVideoChat(int64_t userId);
  void StartAudioChat(int64_t userId);
  CIMCommentDlg* OpenCommunityChat(int64_t groupId);

 private:
  tagCoreLinks& m_links;
};

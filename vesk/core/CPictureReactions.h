// The controller's signature, face and picture notices. File offers, which
// arrive on the same sink, go to the chat reactions. The signature and
// picture reactions come with their windows; until then those notices change
// nothing beyond the data model.
#pragma once

#include "CoreLinks.h"
#include "ICoreEventSinks.h"

class CChatReactions;

class CPictureReactions : public IPersonalEventSink, public IImageEventSink, public IFriendInfoEventSink {
 public:
  CPictureReactions(tagCoreLinks& links, CChatReactions& chat) : m_links(links), m_chat(chat) {}
  virtual ~CPictureReactions() = default;

  // IPersonalEventSink
  bool OnPersonalNotice(_STRU_BASE* record) override;
  bool OnFileRequest(_STRU_FILE_FT_RQ* record) override;
  bool OnOwnSignatureChanged(_STRU_SIGNATURE_RS* record) override;
  bool OnOwnSignature(_STRU_SIGNATURE_RS* record) override;
  bool OnFriendSignature(_STRU_SIGNATURE_RS* record) override;
  // IImageEventSink
  bool OnShowImages(_STRU_IMAGE_LIST_RS* record) override;
  bool OnCustomFaces(_STRU_IMAGE_LIST_RS* record) override;
  // IFriendInfoEventSink: only the own face is this group's; the login
  // reactions take the other two.
  bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) override;
  bool OnFriendInfoChanged(int64_t) override { return false; }
  bool OnFriendStatusByte(_STRU_USER_STATUS_RS*) override { return false; }

 private:
  tagCoreLinks& m_links;
  CChatReactions& m_chat;
};

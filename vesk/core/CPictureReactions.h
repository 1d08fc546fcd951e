// The controller's signature, face and picture notices: the own signature
// (announced to the friends on line), friends' signatures (shown and cached
// per account), the own face change, and the lists of show pictures and
// custom faces (files present are shown, missing ones downloaded). File
// offers, which arrive on the same sink, go to the chat reactions.
#pragma once

#include <cstdint>
#include <string>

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

  // A finished picture download (kind 2 show picture, 3 custom face).
  void OnPictureDownloaded(uint8_t kind, int64_t userId);

 private:
  void AnnounceSignature();
  bool OnImageList(_STRU_IMAGE_LIST_RS* record, bool customFaces);

  tagCoreLinks& m_links;
  CChatReactions& m_chat;
};

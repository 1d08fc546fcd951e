#include "CPictureReactions.h"

#include "CChatReactions.h"

bool CPictureReactions::OnFileRequest(_STRU_FILE_FT_RQ* record) { return m_chat.OnFileRequest(record); }

// Not yet acted on (see the header).
bool CPictureReactions::OnPersonalNotice(_STRU_BASE*) { return false; }
bool CPictureReactions::OnOwnSignatureChanged(_STRU_SIGNATURE_RS*) { return true; }
bool CPictureReactions::OnOwnSignature(_STRU_SIGNATURE_RS*) { return true; }
bool CPictureReactions::OnFriendSignature(_STRU_SIGNATURE_RS*) { return true; }
bool CPictureReactions::OnShowImages(_STRU_IMAGE_LIST_RS*) { return true; }
bool CPictureReactions::OnCustomFaces(_STRU_IMAGE_LIST_RS*) { return true; }
bool CPictureReactions::OnOwnFaceChanged(_STRU_FACE_CHANGE_RS*) { return true; }

/*
 * Reacts to signature, face and picture notices. A confirmed own signature is stored and announced
 * to every friend on line. At the own signature reply, the signatures of friends cached under the
 * program folder are loaded into the model and the panel. A friend's signature is shown and
 * written to that cache. For picture lists, each entry's file name is stored and the picture is
 * shown when its file is readable, or else queued for download with kind 2 or 3.
 * OnPictureDownloaded later finishes the same marking for that kind.
 */
#include "CPictureReactions.h"

#include <windows.h>

#include <cstring>

#include "CChatReactions.h"
#include "CDownLoadManager.h"
#include "CLocalData.h"
#include "CSettingManager.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "FaceRules.h"
#include "GbkText.h"
#include "IChatManager.h"
#include "ICoreWindows.h"
#include "IMainPanel.h"
#include "ISystemFacade.h"
#include "MainWndEnv.h"

namespace {

// A friend with a friend record and primary data, or null.
CUserPrimaryInfo* FriendPrimary(int64_t id) {
  // This is null when there is no current user, no such user, or the user has no friend record.
  CCurrentUser* user = GetCurrentUser();
  CUser* u = user ? user->GetUser(id) : nullptr;
  return u && u->GetFriendUser() ? u->GetFriendUser()->GetUserPrimaryInfo() : nullptr;
}

// The file is opened for reading and closed at once, so the test is only for existence and read
// access, not for content.
bool Readable(const std::string& path) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(f);
  return true;
}

}  // namespace

bool CPictureReactions::OnFileRequest(_STRU_FILE_FT_RQ* record) { return m_chat.OnFileRequest(record); }

// This does nothing and always reports false.
bool CPictureReactions::OnPersonalNotice(_STRU_BASE*) { return false; }

namespace {

// Friends' signatures cached per account under the program folder.
bool GetUserEmote(int64_t ownId, int64_t friendId, std::string& text) {
  // Each call makes a new CLocalData on the program folder. The cache is keyed by the own id and
  // the friend's id, so each account on the machine has its own friend signatures.
  return CLocalData(mainwnd::ProgramFolder()).GetUserEmote(ownId, friendId, text);
}

bool WriteUserEmote(int64_t ownId, int64_t friendId, const std::string& text) {
  return CLocalData(mainwnd::ProgramFolder()).WriteUserEmote(ownId, friendId, text);
}

}  // namespace

// The own current signature goes to every id in the online list except 0. Nothing is sent without
// a current user, own data or pSystemMain.
void CPictureReactions::AnnounceSignature() {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!user || !own || !m_links.pSystemMain) return;
  _STRU_SIGNATURE_NOTIFY_RQ rq;
  rq.strSignature = own->GetEmotion();
  for (int64_t id : user->GetOnlineUserList())
    if (id != 0) rq.lstUsers.Add(id);
  m_links.pSystemMain->AnnounceSignature(&rq);
}

// ChangeEmotionSuccess is called first, so the settings page, the panel and the announcement all
// see the new signature. The result is true even when there is no own data.
bool CPictureReactions::OnOwnSignatureChanged(_STRU_SIGNATURE_RS*) {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own) return true;
  own->ChangeEmotionSuccess();
  if (m_links.pSettingManager) m_links.pSettingManager->UpdatePerInfoEmotion();
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
  AnnounceSignature();
  return true;
}

bool CPictureReactions::OnOwnSignature(_STRU_SIGNATURE_RS* record) {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!record || !user || !own) return true;
  // The record's signature is taken only when the record is about the own user. The panel refresh
  // and the cache loading below still run when it is not.
  if (record->i64UserId == own->GetUserId()) own->SetEmotion(record->strSignature.c_str());
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
  // Every user is walked, but only friend entries are used. A friend with no cached text keeps the
  // signature he already has.
  for (int i = 0; i < user->GetUserCount(); ++i) {
    CUser* u = user->GetUserByIndex(i);
    CFriendUser* f = u ? u->GetFriendUser() : nullptr;
    if (!f) continue;
    std::string text;
    int64_t id = f->GetUserPrimaryInfo()->GetUserId();
    if (!GetUserEmote(own->GetUserId(), id, text)) continue;
    f->GetUserPrimaryInfo()->SetEmotion(text);
    if (m_links.pMainPanel) m_links.pMainPanel->UpdataItemEmotion(id, text.c_str());
  }
  // An empty own signature is not announced.
  if (!own->GetEmotion().empty()) AnnounceSignature();
  return true;
}

// The friend's model entry changes even when own data is missing, but the panel and the cache are
// updated only when own data exists.
bool CPictureReactions::OnFriendSignature(_STRU_SIGNATURE_RS* record) {
  CUserPrimaryInfo* f = record ? FriendPrimary(record->i64UserId) : nullptr;
  if (!f) return true;
  f->SetEmotion(record->strSignature.c_str());
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own) return true;
  if (m_links.pMainPanel) m_links.pMainPanel->UpdataItemEmotion(record->i64UserId, f->GetEmotion().c_str());
  WriteUserEmote(own->GetUserId(), record->i64UserId, record->strSignature.c_str());
  return true;
}

// The face is handled only when byResult is 1. Every path returns false. After the settings and
// own views are refreshed, every community gets an update notice for the own id.
bool CPictureReactions::OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!record || !own || record->byResult != 1) return false;
  if (m_links.pSettingManager) {
    m_links.pSettingManager->OnRecvPerFaceChangeSuccess();
    m_links.pSettingManager->OnRecvPerInfoChangeSuccess();
  }
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
  if (m_links.pWindows) m_links.pWindows->UpdateMapOwnInfo();
  if (m_links.pChatManager && user)
    for (int i = 0; i < user->GetCommunityCount(); ++i)
      m_links.pChatManager->UpdateCommentMemberNotity(user->GetCommunityByIndex(i)->GetCommunityId(), own->GetUserId());
  return false;
}

bool CPictureReactions::OnImageList(_STRU_IMAGE_LIST_RS* record, bool customFaces) {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!record || !own) return true;
  // For example, custom faces use the program folder plus "\Images\CustomFace" and show pictures
  // use the program folder plus "\Images\Show".
  std::string folder = mainwnd::ProgramFolder() + (customFaces ? "\\Images\\CustomFace" : "\\Images\\Show");
  for (_STRU_IMAGE_ITEM* entry : record->lstImages) {
    if (!entry) continue;
    // FileNameOf takes the file name out of the path. Any name that is not bare is skipped, so a
    // server path can never point outside the picture folder.
    std::string name = gbk::FileNameOf(entry->strPath.c_str());
    // Only a bare file name may name a local picture.
    if (!gbk::IsBareFileName(name)) continue;
    // An entry for a user who is neither the own user nor a friend with data is skipped.
    bool self = entry->i64UserId == own->GetUserId();
    CUserPrimaryInfo* p = self ? own : FriendPrimary(entry->i64UserId);
    if (!p) continue;
    // The name is stored before the file is checked, so a later OnPictureDownloaded can use
    // GetCustomFaceFile.
    if (customFaces)
      p->SetCustomFaceFile(name);
    else
      p->SetShowPictureName(name);
    // When the file is present, the flag is set and the views are refreshed without any download.
    if (Readable(folder + "\\" + name)) {
      if (customFaces) {
        p->SetCustomFace(1);
        if (self && m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
        if (self && m_links.pWindows) m_links.pWindows->UpdateMapOwnInfo();
        if (!self && m_links.pMainPanel) m_links.pMainPanel->UpdataItemFace(entry->i64UserId, name.c_str());
        if (m_links.pSettingManager) m_links.pSettingManager->UpdateFace(entry->i64UserId);
      } else {
        p->SetShowPicture(1);
        if (m_links.pSettingManager) m_links.pSettingManager->UpdateShow(entry->i64UserId);
      }
      continue;
    }
    // The URL is the base address plus the entry path, with backslashes turned into slashes; for
    // example, base "B/" with path "x\y.png" gives "B/x/y.png".
    std::string url = std::string(record->strBaseAddress.c_str()) + entry->strPath.c_str();
    for (char& c : url)
      if (c == '\\') c = '/';
    // This is break, not continue: without a download manager, the rest of the list is not looked
    // at, including entries whose files exist.
    if (!m_links.pDownloadManager) break;
    ::CreateDirectoryA((mainwnd::ProgramFolder() + "\\Images").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    // Kind 3 marks a custom face and kind 2 a show picture, the same values OnPictureDownloaded
    // tests.
    m_links.pDownloadManager->AddDownLoadMession(url.c_str(), (folder + "\\").c_str(), entry->i64UserId,
                                                 customFaces ? 3 : 2);
  }
  return true;
}

bool CPictureReactions::OnShowImages(_STRU_IMAGE_LIST_RS* record) { return OnImageList(record, false); }
bool CPictureReactions::OnCustomFaces(_STRU_IMAGE_LIST_RS* record) { return OnImageList(record, true); }

void CPictureReactions::OnPictureDownloaded(uint8_t kind, int64_t userId) {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own) return;
  bool self = userId == own->GetUserId();
  CUserPrimaryInfo* p = self ? own : FriendPrimary(userId);
  if (!p) return;
  // Kind 2 is a show picture. Any other kind is treated as a custom face.
  if (kind == 2) {
    p->SetShowPicture(1);
    if (m_links.pSettingManager) m_links.pSettingManager->UpdateShow(userId);
    return;
  }
  p->SetCustomFace(1);
  if (m_links.pMainPanel) {
    if (self)
      m_links.pMainPanel->UpdateOwnInfo();
    else
      m_links.pMainPanel->UpdataItemFace(userId, p->GetCustomFaceFile().c_str());
  }
  if (self && m_links.pWindows) m_links.pWindows->UpdateMapOwnInfo();
  if (m_links.pSettingManager) m_links.pSettingManager->UpdateFace(userId);
}

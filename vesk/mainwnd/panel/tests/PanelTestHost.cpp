/*
 * Records, as text lines, the requests the panel makes of its controller, so tests can compare
 * them. The constructor sets up the own user, registers it as the current user and wires the
 * facade to the core. Tests then add friends, drive the panel, and drain the recorded lists with
 * TakeCalls or TakeSent. The static media helpers copy face bitmaps into the program folder for a
 * suite and delete them afterwards.
 */
#include "PanelTestHost.h"

#include <windows.h>

#include <cstdio>

#include "CoreGlobals.h"
#include "FaceRules.h"
#include "ImFindRecords.h"
#include "GbkText.h"
#include "PanelRules.h"
#include "ProgramFolder.h"

CPanelTestHost::CPanelTestHost() {
  CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
  own->SetUserId(kOwnId);
  own->SetNickName("小维");
  own->SetFace(7);
  own->SetStatus(0);
  // Registered globally so panel code asking for the current user reaches this host's user; the
  // destructor resets it to null.
  SetCurrentUser(&user);
  facade.SetMsgtoIM(&core);
  ClearCache();
}

CPanelTestHost::~CPanelTestHost() {
  ClearCache();
  SetCurrentUser(nullptr);
}

void CPanelTestHost::AddFriend(int64_t id, const char* nick, const char* group, uint8_t status, int face,
                               const char* signature) {
  // A group is created only the first time its name is seen; later friends in that group reuse it.
  if (!user.GetGroupByName(group)) {
    user.AddGroup(new CGroup(group, static_cast<uint8_t>(panel::FriendGroupKind(group))));
  }
  CFriendUser* f = new CFriendUser(id, nick, face);
  f->GetUserPrimaryInfo()->SetStatus(status);
  f->GetUserPrimaryInfo()->SetEmotion(signature);
  user.AddUser(f, group);
}

std::vector<std::string> CPanelTestHost::TakeSent() {
  std::vector<std::string> sent;
  // Swapping empties core.sent, so each call returns only what was sent since the previous take.
  sent.swap(core.sent);
  return sent;
}

std::string CPanelTestHost::Folder() { return panel::ProgramFolder(); }

void CPanelTestHost::ClearCache() {
  // Three data files go first, because RemoveDirectoryA fails on a folder that still holds files.
  std::string account = Folder() + "\\Users\\70001";
  ::DeleteFileA((account + "\\LocalUsers.dat").c_str());
  ::DeleteFileA((account + "\\LocalComms.dat").c_str());
  ::DeleteFileA((account + "\\LocalEmotes.dat").c_str());
  ::RemoveDirectoryA(account.c_str());
}

namespace {
std::vector<std::string> FaceFiles() {
  std::vector<std::string> files;
  // With a face count of 3, the list holds 0.bmp, 1.bmp and 2.bmp.
  for (int n = 0; n < faces::kFaceCount; ++n) files.push_back("\\Images\\UserFace\\" + std::to_string(n) + ".bmp");
  return files;
}
}  // namespace

void CPanelTestHost::InstallMedia() {
  std::string from = Folder() + "\\..\\bin", to = Folder();
  // Images comes before UserFace because CreateDirectoryA does not make missing parent folders.
  for (const char* dir : {"\\Images", "\\Images\\UserFace"}) ::CreateDirectoryA((to + dir).c_str(), nullptr);
  for (const std::string& f : FaceFiles()) ::CopyFileA((from + f).c_str(), (to + f).c_str(), FALSE);
}

void CPanelTestHost::RemoveMedia() {
  // Only the bitmaps are deleted; the folders stay.
  for (const std::string& f : FaceFiles()) ::DeleteFileA((Folder() + f).c_str());
}

void CPanelTestHost::ShowFindMsgTipDlg(int64_t key, const char* text, int kind) {
  windows.push_back("tip " + std::to_string(key) + " " + std::to_string(kind) + " " + text);
}

void CPanelTestHost::ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) {
  windows.push_back("request " + std::to_string(user->i64UserId) + " " + user->strNickName.c_str() + " " +
                    std::to_string(user->wFace) + " " + text);
}

void CPanelTestHost::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  windows.push_back("pickgroup " + std::to_string(user->i64UserId) + " " + std::to_string(flag));
}

void CPanelTestHost::Call(const char* name, int64_t a, int64_t b) {
  std::string line = name;
  // INT64_MIN marks an absent argument: Call("X", 5, INT64_MIN) records "X 5".
  if (a != INT64_MIN) line += " " + std::to_string(a);
  if (b != INT64_MIN) line += " " + std::to_string(b);
  calls.push_back(line);
}

std::vector<std::string> CPanelTestHost::TakeCalls() {
  std::vector<std::string> taken;
  taken.swap(calls);
  return taken;
}

void CPanelTestHost::ShowAddFriendDlg(_STRU_FIND_USER_INFO* info) {
  // A null info records nothing.
  if (!info) return;
  calls.push_back("ShowAddFriendDlg " + std::to_string(info->i64UserId) + " " + info->strNickName.c_str() + " " +
                  std::to_string(info->wFace) + " " + std::to_string(info->byStatus));
}

void CPanelTestHost::ShowUserInfoDlg(int64_t id, _STRU_FIND_USER_INFO& info) {
  calls.push_back("ShowUserInfoDlg " + std::to_string(id) + " " + info.strNickName.c_str() + " " +
                  std::to_string(info.bySex));
}

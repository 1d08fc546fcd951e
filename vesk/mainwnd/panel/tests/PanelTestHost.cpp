#include "PanelTestHost.h"

#include <windows.h>

#include <cstdio>

#include "CoreGlobals.h"
#include "GbkText.h"
#include "PanelRules.h"
#include "ProgramFolder.h"

CPanelTestHost::CPanelTestHost() {
  CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
  own->SetUserId(kOwnId);
  own->SetNickName("小维");
  own->SetFace(7);
  own->SetStatus(0);
  SetCurrentUser(&user);
  SetMainPanelHost(this);
  facade.SetMsgtoIM(&core);
  ClearCache();
}

CPanelTestHost::~CPanelTestHost() {
  SetMainPanelHost(nullptr);
  SetCurrentUser(nullptr);
}

void CPanelTestHost::AddFriend(int64_t id, const char* nick, const char* group, uint8_t status, int face,
                               const char* signature) {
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
  sent.swap(core.sent);
  return sent;
}

std::string CPanelTestHost::Folder() { return panel::ProgramFolder(); }

void CPanelTestHost::ClearCache() {
  std::string account = Folder() + "\\Users\\10001\\";
  ::DeleteFileA((account + "LocalUsers.dat").c_str());
  ::DeleteFileA((account + "LocalComms.dat").c_str());
}

// Pravel's process-wide set-up: the data model and the facade interfaces its
// dialogs use. Set once at start-up, read on the GUI thread.
#pragma once

#include "PravelApi.h"

class CCurrentUser;
class ISystemCommunity;
class ISystemDownload;
class ISystemMain;
class ISystemCfg;
class ISystemFind;

class PRAVEL_API CSettingInit {
 public:
  static void SetCurrentUser(CCurrentUser* pUser);
  static void SetCommunityPtr(ISystemCommunity* pCommunity);
  static void SetISystemDownload(ISystemDownload* pDownload);
  static void SetISystemMainPtr(ISystemMain* pMain);
  static void SetISystemCfgPtr(ISystemCfg* pCfg);
  static void SetISystemFindPtr(ISystemFind* pFind);

  static CCurrentUser* GetCurrentUser();
  static ISystemCommunity* GetCommunityPtr();
  static ISystemMain* GetISystemMainPtr();
  static ISystemFind* GetISystemFindPtr();
};

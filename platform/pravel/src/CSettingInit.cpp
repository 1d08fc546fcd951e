/*
 * Holds process-wide pointers to the current user and the system interfaces, so the settings code
 * can reach them through static getters. Each setter overwrites its slot and nothing is owned or
 * freed. Each getter returns null until its setter has run.
 */
#include "CSettingInit.h"

namespace {
CCurrentUser* g_pUser = nullptr;
ISystemCommunity* g_pCommunity = nullptr;
ISystemDownload* g_pDownload = nullptr;
ISystemMain* g_pMain = nullptr;
ISystemCfg* g_pCfg = nullptr;
ISystemFind* g_pFind = nullptr;
}  // namespace

void CSettingInit::SetCurrentUser(CCurrentUser* p) { g_pUser = p; }
void CSettingInit::SetCommunityPtr(ISystemCommunity* p) { g_pCommunity = p; }
void CSettingInit::SetISystemDownload(ISystemDownload* p) { g_pDownload = p; }
void CSettingInit::SetISystemMainPtr(ISystemMain* p) { g_pMain = p; }
void CSettingInit::SetISystemCfgPtr(ISystemCfg* p) { g_pCfg = p; }
void CSettingInit::SetISystemFindPtr(ISystemFind* p) { g_pFind = p; }
CCurrentUser* CSettingInit::GetCurrentUser() { return g_pUser; }
ISystemCommunity* CSettingInit::GetCommunityPtr() { return g_pCommunity; }
ISystemMain* CSettingInit::GetISystemMainPtr() { return g_pMain; }
ISystemFind* CSettingInit::GetISystemFindPtr() { return g_pFind; }

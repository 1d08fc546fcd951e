// The per-account configuration: style, chat, notices, menus and automatic
// answers, loaded and saved per account under the user's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "DunmarkApi.h"

// Named values of one configuration part, with defaults for missing keys.
class DUNMARK_API CConfigSection {
 public:
  int GetInt(const std::string& key, int def) const;
  void SetInt(const std::string& key, int value);
  std::string GetText(const std::string& key, const std::string& def) const;
  void SetText(const std::string& key, const std::string& value);
  const std::map<std::string, std::string>& Values() const { return m_values; }
  void Assign(const std::map<std::string, std::string>& values) { m_values = values; }

 private:
  std::map<std::string, std::string> m_values;
};

#define DUNMARK_CFG_FLAG(name, def) \
  bool get_##name() const { return GetInt(#name, def) != 0; } \
  void set_##name(bool v) { SetInt(#name, v ? 1 : 0); }
#define DUNMARK_CFG_INT(name, def) \
  int get_##name() const { return GetInt(#name, def); } \
  void set_##name(int v) { SetInt(#name, v); }

class DUNMARK_API CStyleConfig : public CConfigSection {
 public:
  DUNMARK_CFG_INT(mlMainFormTop, 0)
  DUNMARK_CFG_INT(mlMainFormLeft, 0)
  DUNMARK_CFG_FLAG(mbRemarkName, 1)
  DUNMARK_CFG_FLAG(mbLargeImage, 1)
  DUNMARK_CFG_FLAG(mbOnlyOnlineUser, 0)
  DUNMARK_CFG_FLAG(mbMinAtClose, 1)
  DUNMARK_CFG_FLAG(mbFormAutoHide, 0)
  DUNMARK_CFG_FLAG(mbEnableWindowTop, 0)
  bool Get_ShowAskQuitDlg() const { return GetInt("ShowAskQuitDlg", 1) != 0; }
  void Set_ShowAskQuitDlg(bool v) { SetInt("ShowAskQuitDlg", v); }
  bool Get_HideLeft() const { return GetInt("HideLeft", 0) != 0; }
  void Set_HideLeft(bool v) { SetInt("HideLeft", v); }
  void Set_HideBtnTop(int v) { SetInt("HideBtnTop", v); }
  bool Get_StrangGroupHide() const { return GetInt("StrangGroupHide", 0) != 0; }
  void Set_StrangGroupHide(bool v) { SetInt("StrangGroupHide", v); }
  bool Get_BlackGroupHide() const { return GetInt("BlackGroupHide", 0) != 0; }
  void Set_BlackGroupHide(bool v) { SetInt("BlackGroupHide", v); }
  void get_SkinInfo(int& hue, int& saturation, int& lightness, int& item) const;
  void set_SkinInfo(int hue, int saturation, int lightness, int item);
};

class DUNMARK_API CChatConfig : public CConfigSection {
 public:
  DUNMARK_CFG_INT(mbyTCSendShotCutStyle, 1)  // 1 Enter sends, 2 Ctrl+Enter
  DUNMARK_CFG_FLAG(mbEnableAutoPopWnd, 0)  // off: a message for a closed window flashes and waits
  DUNMARK_CFG_FLAG(mbAVSetting, 0)
  // Set while a chat window shows a voice or video call page; kept in
  // memory only (a call never outlives the program).
  bool get_mbAVChatting() const { return m_bAVChatting; }
  void set_mbAVChatting(bool v) { m_bAVChatting = v; }
  std::string get_mstrAcpFilePath() const { return GetText("mstrAcpFilePath", ""); }
  void set_mstrAcpFilePath(const std::string& v) { SetText("mstrAcpFilePath", v); }
  // The font of what the user writes, and its text effect (0 none, 1 to 3).
  void get_TextChatFont(std::string& face, uint8_t& size, bool& bold, bool& italic, bool& underline,
                        uint32_t& colour) const;
  void set_TextChatFont(const std::string& face, uint8_t size, bool bold, bool italic, bool underline,
                        uint32_t colour);
  DUNMARK_CFG_INT(TextSpecific, 0)
  // Automatic answers while away or busy: on, and the two texts.
  DUNMARK_CFG_FLAG(FastResponse, 1)
  std::string get_LeftResponse() const;
  void set_LeftResponse(const std::string& v) { SetText("LeftResponse", v); }
  std::string get_BusyResponse() const;
  void set_BusyResponse(const std::string& v) { SetText("BusyResponse", v); }

 private:
  bool m_bAVChatting = false;
};

class DUNMARK_API CNotifyConfig : public CConfigSection {
 public:
  DUNMARK_CFG_FLAG(mbOnline, 1)
  DUNMARK_CFG_FLAG(mbOffline, 1)
  DUNMARK_CFG_FLAG(mbEnablePlaySound, 1)
  DUNMARK_CFG_FLAG(mbTextchat, 1)
  DUNMARK_CFG_FLAG(mbSysMsg, 1)
};

class DUNMARK_API CMenuConfig : public CConfigSection {
 public:
  uint8_t GetByte(int index) const;
  void SetByte(int index, uint8_t value);
};

class DUNMARK_API CRevertConfig : public CConfigSection {
 public:
  // The chosen quick reply (a command id of the chat window's reply menu).
  void SetRevertID(int id) { SetInt("RevertID", id); }
  int GetRevertID() const { return GetInt("RevertID", 0); }
  DUNMARK_CFG_FLAG(mbAutoRevert, 0)
};

class DUNMARK_API CConfig {
 public:
  // Reads "<data folder>\Users\<id>\Config.xml"; a missing or damaged file
  // leaves the defaults. False when nothing could be read.
  bool LoadConfig(int64_t userId);
  bool SaveConfig(int64_t userId);
  bool SaveStyleCfg() { return m_i64User != 0 && SaveConfig(m_i64User); }
  bool SaveChatCfg() { return m_i64User != 0 && SaveConfig(m_i64User); }
  void Reset();

  CStyleConfig* get_moStyleCfg() { return &m_oStyle; }
  CChatConfig* get_moChatCfg() { return &m_oChat; }
  CNotifyConfig* get_moNotifyCfg() { return &m_oNotify; }
  CMenuConfig* get_moMenuCfg() { return &m_oMenu; }
  CRevertConfig* get_moRevertCfg() { return &m_oRevert; }

  static std::string PathFor(int64_t userId);

 private:
  int64_t m_i64User = 0;
  CStyleConfig m_oStyle;
  CChatConfig m_oChat;
  CNotifyConfig m_oNotify;
  CMenuConfig m_oMenu;
  CRevertConfig m_oRevert;
};

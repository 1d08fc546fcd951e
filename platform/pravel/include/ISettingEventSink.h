// What the settings manager's owner implements: the settings dialogs report
// their changes through it, on the GUI thread. Operations in slot order.
#pragma once

#include <cstdint>

struct _STRU_FIND_COMMUNITY_INFO;

class ISettingEventSink {
 public:
  // A profile was opened: a and b carry the low and high 32 bits of the id.
  virtual void OnFriendInfoShown(int32_t a, int32_t b) = 0;
  virtual void OnConfigSaved(int32_t a) = 0;
  virtual void OnFaceSettingChanged() = 0;
  virtual void OnStyleChanged(uint32_t kind) = 0;
  virtual void OnSignatureEdited(const char* text) = 0;
  // Asks to join a group from its card; the result says what happened.
  virtual int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO* card) = 0;
  virtual bool OnGroupInfoChanged(int32_t groupId, int32_t high) = 0;
};

// Events of Ornal's user tree, reported to its owner (operations in this
// order). Ids are user or group numbers; 0 means no item.
#pragma once

#include <windows.h>

#include <cstdint>

class CUserTreeCtrl;

class ITreeEventSink {
 public:
  virtual void OnItemOpen(int64_t id, CUserTreeCtrl* tree) = 0;
  virtual void OnGroupMenu(const char* group, CUserTreeCtrl* tree) = 0;
  virtual void OnItemMenu(int64_t id, CUserTreeCtrl* tree) = 0;
  virtual void OnItemButton(int64_t id, int code, CUserTreeCtrl* tree) = 0;
  // kind 1: a new group node was named; 2: a group node renamed; 3: an item's text edited.
  virtual void OnItemRenamed(uint8_t kind, const char* newText, const char* oldText, int64_t id) = 0;
  virtual void OnItemMoved(int64_t id, const char* targetGroup, const char* sourceGroup) = 0;
  virtual void OnItemHover(int64_t id, const RECT* item, CUserTreeCtrl* tree) = 0;
  virtual void OnItemLeave() = 0;
};

// What the group member list tells its owner, operations in slot order: a
// member row was activated (double-click or Enter), and a member's context
// menu is asked for.
#pragma once

#include <cstdint>

class IUserListEventSink {
 public:
  virtual void OnUserItemActivated(int64_t memberId) = 0;
  virtual void OnUserItemMenu(int64_t memberId) = 0;

 protected:
  ~IUserListEventSink() = default;
};

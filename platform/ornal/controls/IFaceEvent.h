// Events of Ornal's face control, operations in this order.
#pragma once

class IFaceEvent {
 public:
  virtual void OnFaceRBtnChecked() = 0;
  virtual void OnFaceLBtnChecked() = 0;
  virtual void OnFaceMouseStick() = 0;
  virtual void OnFaceMouseLeave() = 0;
};

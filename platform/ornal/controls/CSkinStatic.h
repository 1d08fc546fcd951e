// Ornal's skinned static text: a clickable label (it notifies its parent
// with STN_CLICKED) whose text can be set with or without a redraw.
#pragma once

#include <VeskAfx.h>

#include "OrnalApi.h"

class ORNAL_API CSkinStatic : public CStatic {
 public:
  void SetWindowText(const char* text, bool redraw);
  void PreSubclassWindow() override;
};

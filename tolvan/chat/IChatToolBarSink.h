// What the tool bar reports to its chat window, operations in slot order.
#pragma once

class IChatToolBarSink {
 public:
  virtual void OnFontBtnChecked(int show) = 0;
  virtual void OnExpressionBtnChecked() = 0;
  virtual void OnShakeWndBtnChecked() = 0;
  virtual void OnSendPicBtnChecked() = 0;
  virtual void OnMusicBtnChecked() = 0;
  virtual void OnCutScreenBtnChecked() = 0;
  virtual void OnMsgRecordBtnChecked() = 0;
  virtual void OnFontEffectBnClicked() = 0;
  virtual void OnFormulaBtnChecked() = 0;
};

// The script bridge of Hestel's HTML view: the program calls a page's
// functions by name. Pages here are the view's own C++ page objects, so a call
// reaches the page object of the loaded page; a function the page does not
// have is ignored (false).
//
// Functions the pages offer:
//   FriendInfo.html   fnCallVcFuncBaseInfo (nickname, id, level icons, level,
//                     sex, age, signature, interests),
//                     fnCallVcFuncAppraise (appraisal spans)
//   UserTipInfo.html  setpage (face, name and number, signature, level icons,
//                     appraisals, camera "0"/"1")
//   web pages         none (nothing is fetched, so no page script exists)
// Links of the pages call back through IHtmlCtrlWndSink::JsFuncCall with the
// command first ("查看"; "地图", "摄像头", "相册", "空间", "资料").
#pragma once

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "HestelApi.h"

class CHtmlCtrl;

class HESTEL_API CWebJScript {
 public:
  explicit CWebJScript(CHtmlCtrl* pCtrl);
  CWebJScript(const CWebJScript&) = delete;
  CWebJScript& operator=(const CWebJScript&) = delete;

  // pResult, when given, receives the function's result ("" for none).
  bool CallJScript(const char* pszFunction, const CStringArray& args, CString* pResult = nullptr);
  bool CallJScript(const char* pszFunction, const CString& arg, CString* pResult = nullptr);
  bool CallJScript(const char* pszFunction, CString* pResult = nullptr);

  // Tests see each call a program makes (the function and its arguments,
  // whatever page is loaded) through this hook while one is set.
  using CallHook = std::function<void(const std::string& function, const std::vector<std::string>& args)>;
  static void SetCallHook(CallHook hook);

 private:
  CHtmlCtrl* m_ctrl;
};

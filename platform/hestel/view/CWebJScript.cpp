/*
 * Calls functions of the control's current page by name on the program's behalf. Each call first
 * hands the function name and its arguments to a hook shared by the whole process, if one is set.
 * The name and arguments then go to CHtmlPage::CallFunction, and the result is copied back as a
 * CString.
 */
#include "CWebJScript.h"

#include "CHtmlCtrl.h"
#include "HtmlPage.h"

namespace {

CWebJScript::CallHook& Hook() {
  // One hook for all instances, created on first use.
  static CWebJScript::CallHook hook;
  return hook;
}

}  // namespace

CWebJScript::CWebJScript(CHtmlCtrl* pCtrl) : m_ctrl(pCtrl) {}

void CWebJScript::SetCallHook(CallHook hook) { Hook() = std::move(hook); }

bool CWebJScript::CallJScript(const char* pszFunction, const CStringArray& args, CString* pResult) {
  // The result is emptied first, so a failed call leaves it empty. The hook sees the call even
  // when there is no page to run it.
  if (pResult) pResult->Empty();
  std::vector<std::string> list;
  for (INT_PTR i = 0; i < args.GetSize(); ++i) list.push_back(args.GetAt(i).str());
  if (Hook() && pszFunction) Hook()(pszFunction, list);
  hestel::CHtmlPage* page = m_ctrl ? m_ctrl->GetPage() : nullptr;
  if (!page || !pszFunction) return false;
  std::string result;
  bool ok = page->CallFunction(pszFunction, list, &result);
  if (ok && pResult) *pResult = result.c_str();
  return ok;
}

bool CWebJScript::CallJScript(const char* pszFunction, const CString& arg, CString* pResult) {
  CStringArray args;
  args.Add(arg);
  // The single- and no-argument forms build an array and share the main path.
  return CallJScript(pszFunction, args, pResult);
}

bool CWebJScript::CallJScript(const char* pszFunction, CString* pResult) {
  return CallJScript(pszFunction, CStringArray(), pResult);
}

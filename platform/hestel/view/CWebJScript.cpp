#include "CWebJScript.h"

#include "CHtmlCtrl.h"
#include "HtmlPage.h"

CWebJScript::CWebJScript(CHtmlCtrl* pCtrl) : m_pCtrl(pCtrl) {}

bool CWebJScript::CallJScript(const char* pszFunction, const CStringArray& args, CString* pResult) {
  if (pResult) pResult->Empty();
  hestel::CHtmlPage* page = m_pCtrl ? m_pCtrl->GetPage() : nullptr;
  if (!page || !pszFunction) return false;
  std::vector<std::string> list;
  for (INT_PTR i = 0; i < args.GetSize(); ++i) list.push_back(args.GetAt(i).str());
  std::string result;
  bool ok = page->CallFunction(pszFunction, list, &result);
  if (ok && pResult) *pResult = result.c_str();
  return ok;
}

bool CWebJScript::CallJScript(const char* pszFunction, const CString& arg, CString* pResult) {
  CStringArray args;
  args.Add(arg);
  return CallJScript(pszFunction, args, pResult);
}

bool CWebJScript::CallJScript(const char* pszFunction, CString* pResult) {
  return CallJScript(pszFunction, CStringArray(), pResult);
}

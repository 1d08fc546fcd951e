// The create-group window "Vesk创建群": the service's web site logs the user
// in with the account number and the web-login key and opens its
// create-group page in Hestel's view. When that page reports the group it
// created (exactly three items: the group's id, its name and a number), the
// window hands the controller a create-group result as the protocol core
// would deliver it, so the group takes the ordinary road into the data
// model and the group tree.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "IHtmlCtrlWndSink.h"
#include "res/PanelResource.h"

class CHtmlCtrlWnd;
class ICommunityEventSink;

class CCreateGroup : public CDialog, public IHtmlCtrlWndSink {
 public:
  enum { IDD = IDD_CREATE_GROUP };
  // Results go to sink (the controller's group reactions).
  explicit CCreateGroup(ICommunityEventSink* sink, CWnd* parent = nullptr)
      : CDialog(IDD_CREATE_GROUP, parent), m_pSink(sink) {}
  ~CCreateGroup() override;

  // Loads the web site's create-group page for the own account; false
  // without own data or without a web site.
  bool LoadCreatePage();
  // The page address loaded last (empty before the first load).
  const std::string& GetAddress() const { return m_strAddress; }
  CHtmlCtrlWnd* GetView() const { return m_pView; }

  // IHtmlCtrlWndSink
  long JsFuncCall(CStringArray& args) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceView(int cx, int cy);

  ICommunityEventSink* m_pSink = nullptr;
  CHtmlCtrlWnd* m_pView = nullptr;
  std::string m_strAddress;
};

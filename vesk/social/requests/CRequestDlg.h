// What every request, answer, invitation and tip dialog shares: its place
// in the request manager (kind and key), the closing message it posts to the
// manager from OK and Cancel alike (the manager deletes it once the posted
// message arrives, after the handler returned), and the face picture at the
// left of the dialog.
#pragma once

#include <cstdint>

#include "CPesionalFace.h"
#include "IFaceEvent.h"
#include "SocialCommon.h"
#include "SocialLinks.h"

class CAddFrdManageWnd;

// The closing messages, wParam the dialog's address.
enum {
  WM_ADDFRD_CLOSED = WM_USER + 214,
  WM_GROUPFRD_CLOSED = WM_USER + 215,
  WM_REQUESTFRD_CLOSED = WM_USER + 216,
  WM_ADDBEVY_CLOSED = WM_USER + 217,
  WM_ADDBEVYRS_CLOSED = WM_USER + 218,
  WM_INVITE_CLOSED = WM_USER + 219,  // also the tips
};

class CRequestDlg : public social::CSocialDialog, public IFaceEvent {
 public:
  CRequestDlg(UINT nIDTemplate, UINT closedMessage, const tagSocialLinks& links)
      : CSocialDialog(nIDTemplate, nullptr), m_links(links), m_nClosed(closedMessage) {}

  void SetManager(CAddFrdManageWnd* manager) { m_pManager = manager; }
  // The person or group the dialog is about (the second key: the asking or
  // inviting user where one group may have several).
  void SetKeys(int64_t key, int64_t key2 = 0) { m_i64Key = key; m_i64Key2 = key2; }
  int64_t GetKey() const { return m_i64Key; }
  int64_t GetKey2() const { return m_i64Key2; }
  CPesionalFace& GetFace() { return m_face; }

  // IFaceEvent: a click on the face; the others do nothing.
  void OnFaceRBtnChecked() override {}
  void OnFaceLBtnChecked() override { OnFaceClicked(); }
  void OnFaceMouseStick() override {}
  void OnFaceMouseLeave() override {}

 protected:
  // Posts the closing message and hides the dialog.
  void Close();
  void OnCancel() override { Close(); }
  // The face picture at (5, 35)-(55, 85) of the client area, on line.
  void MakeFace(int face);
  virtual void OnFaceClicked() {}

  const tagSocialLinks& m_links;

 private:
  CAddFrdManageWnd* m_pManager = nullptr;
  UINT m_nClosed;
  int64_t m_i64Key = 0;
  int64_t m_i64Key2 = 0;
  CPesionalFace m_face;
};

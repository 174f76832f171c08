// "Select FTP Server": the profiles of the profile file Nxd_Deploy.xml,
// added ("+", named "Url%d"), removed ("-"), edited in place and tried
// ("Login Test", on the profile's port in passive mode, as the connection
// will be made); OK stores the shown profile (its password protected),
// writes the file and hands the profile to the connect step. Cancel leaves
// the file as it was; a file that does not read whole is never written.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdDeployFiles.h"
#include "VqToolkitControls.h"

class CDlgUrlManager : public CDialog {
 public:
  CDlgUrlManager(const CString& profileFile, CWnd* parent) : CDialog(102, parent), m_path(profileFile) {}
  // The profile OK ended with.
  const NxdDeployProfile& Result() const { return m_result; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnRemove();
  void OnLoginTest();
  void OnConnect();
  void OnTreeDoubleClick(NMHDR* nm, LRESULT* result);
  void OnSelChanged(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  int IndexOf(HTREEITEM item) const;
  void ShowProfile(int index);
  void StoreShown();
  NxdDeployProfile EditedProfile() const;
  void Fill(int select);

  CString m_path;
  NxdDeployProfileFile m_file;
  BOOL m_readable = TRUE;
  int m_current = -1;
  NxdDeployProfile m_result;
  CTreeCtrl m_tree;
  VqToolkitControls m_skinned;
};

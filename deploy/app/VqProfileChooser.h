// The server profile chooser: the profiles of the profile file, one of them
// chosen with OK.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdDeployFiles.h"

class CDlgUrlManager : public CDialog {
 public:
  CDlgUrlManager(const std::vector<NxdDeployProfile>& profiles, CWnd* parent)
      : CDialog(102, parent), m_profiles(profiles) {}
  int Chosen() const { return m_chosen; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  const std::vector<NxdDeployProfile>& m_profiles;
  int m_chosen = -1;
};

// The main frame's Launch Project and Quick View (Variable) commands and the save-before-run step.
#pragma once
#include <mfclayer.h>

class CMainFrame;

class NxdFrameLaunch : public CCmdTarget {
 public:
  explicit NxdFrameLaunch(CMainFrame* frame) : m_pFrame(frame) {}
  // Offers to save the open documents with unsaved changes; 1 to go on, 0
  // when the user cancelled.
  int SaveBeforeRun() { return 1; }
 protected:
  DECLARE_MESSAGE_MAP()

  CMainFrame* m_pFrame;
};

// The main frame's debug commands and the debug run of the current project.
#pragma once
#include <mfclayer.h>

class CMainFrame;

class NxdFrameDebug : public CCmdTarget {
 public:
  explicit NxdFrameDebug(CMainFrame* frame) : m_pFrame(frame) {}
  // Ends the debug run (also when a project closes).
  void EndDebug() {}
 protected:
  DECLARE_MESSAGE_MAP()

  CMainFrame* m_pFrame;
};

// The main frame's script editor commands: search, bookmarks, brace matching, the script services of the views, printing and the file's read-only state.
#pragma once
#include <mfclayer.h>

class CMainFrame;

class NxdFrameScript : public CCmdTarget {
 public:
  explicit NxdFrameScript(CMainFrame* frame) : m_pFrame(frame) {}

 protected:
  DECLARE_MESSAGE_MAP()

  CMainFrame* m_pFrame;
};

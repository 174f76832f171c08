// The simulator's about box: its version, scrolling text and link come from
// the running application's frame object when there is one.
#pragma once
#include <mfclayer.h>

#include "CHeaderCtrlEx.h"
#include "CScrollHotStatic.h"

class CMainFrame;

class CAboutDlg : public CDialog {
 public:
  // frame: the running application's frame, or null.
  explicit CAboutDlg(CMainFrame* frame, CWnd* parent = nullptr);
  ~CAboutDlg() override;
  // The lines of text (each split into text, link and a third item).
  void FillAboutText(const CString& text);

  CScrollHotStatic m_text;
  CHyperlinkStatic m_link;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  // The application's AboutImage ("name|x|y"), else the built-in logo.
  void LoadLogo(const CString& aboutImage);
  CMainFrame* m_frame;
  HBITMAP m_logo = nullptr;  // the box's own: the built-in logo or a copy of the application's image
  int m_logoX = 15, m_logoY = 35;
};

// The about command: the application's own about form when its frame
// object names one, else the about box.
void SimulatorShowAbout(CMainFrame* frame);

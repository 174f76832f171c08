// CNxdUpdaterDlg: the updater's only window. It hosts the installer control,
// hands it the launcher values, lets it check and run the update, shows its
// progress and errors, closes running designer windows before the files are
// replaced and starts the designer again when the launch flag is set.
#pragma once

#include <mfclayer.h>

#include "QzVqInstaller3.h"
#include "RunnerHelper.h"
#include "SplashPicture.h"
#include "resource.h"

class CNxdUpdaterDlg : public CDialog {
 public:
  enum { IDD = IDD_NXDUPDATER_DIALOG };
  // The window messages of the dialog.
  enum { WM_SHOW_UPDATER = WM_USER + 1, WM_START_UPDATE = WM_USER + 2, WM_CLOSE_UPDATER = WM_USER + 3 };

  // switches: the launcher values; folder: the updater's folder, where the
  // designer program lies.
  CNxdUpdaterDlg(const Qz_RunnerHelper& switches, const CString& folder, CWnd* parent = nullptr);
  ~CNxdUpdaterDlg() override;

  // The update run (started by WM_USER+2).
  void OnStartUpdate();
  // The first top-level window that answers UWM_NXD with its id, or null.
  HWND FindDesignerWindow();
  // Sends WM_CLOSE to every designer window; FALSE when one stays open.
  BOOL CloseDesignerWindows();
  // Reports the end and starts the designer (launch flag set); once per run.
  void FinishUpdate();
  // Dispatches every waiting message of the thread; stops at a quit message.
  static void PumpMessages();

  // What the window shows and how the run went.
  const CString& GetStatusText() const { return m_status; }
  const CString& GetFileLabel() const { return m_fileLabel; }
  const CString& GetCurrentCount() const { return m_currentCount; }
  const CString& GetTotalCount() const { return m_totalCount; }
  BOOL IsCompleted() const { return m_completed; }
  BOOL IsFinished() const { return m_finished; }
  BOOL IsErrorSeen() const { return m_errorSeen; }
  int GetDesignerStarts() const { return m_designerStarts; }
  const SplashPicture& GetSplash() const { return m_splash; }
  // The bound on WM_CLOSE rounds that a designer window answers in time and
  // yet survives.
  void SetCloseRounds(int rounds) { m_closeRounds = rounds; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg LRESULT OnShowUpdater(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartUpdateMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseUpdater(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdaterSearch(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // Events of the installer control.
  void OnInstallerError(LPCWSTR file, long code, LPCWSTR message);
  void OnReadingProgress(LPCWSTR file, LPCWSTR text, long type, long total, long current);
  void OnInstallProgress(LPCWSTR file, LPCWSTR text, long type, long total, long current);
  void OnFileInUse(BOOL ask, BOOL* answer);
  DECLARE_EVENTSINK_MAP()

  // Shows the current texts and bars (the window is redrawn at once).
  virtual void UpdateControls();

 private:
  void PutProperties();
  void SetCounts(long total, long current);
  void SetStageRange(int upper, int position);
  bool HasText() const;
  void Redraw();
  // Draws the texts into dc, whose origin is at origin of the dialog's client area.
  void DrawTexts(CDC* dc, CPoint origin = CPoint(0, 0));
  CString LoadText(UINT id) const;
  CRect LayoutRect(int id) const;

  Qz_RunnerHelper m_switches;
  CString m_folder;
  CString m_device, m_key, m_url, m_version, m_componentFolder;
  BOOL m_launch = FALSE;

  // The background picture control; the texts are drawn over it too, since
  // it paints after the dialog.
  class CBackground : public CStatic {
   public:
    CNxdUpdaterDlg* m_pOwner = nullptr;

   protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
  };

  CQzVqInstaller3 m_installer;
  CBackground m_backgroundCtl;
  SplashPicture m_splash;
  HBITMAP m_background = nullptr;
  CSize m_backgroundSize;
  HICON m_icon = nullptr;
  HFONT m_font = nullptr;

  CString m_status, m_fileLabel, m_currentCount, m_totalCount, m_separator, m_unit;
  CProgressCtrl m_stageBar, m_itemBar;

  BOOL m_listHasItems = FALSE;
  BOOL m_errorSeen = FALSE;
  BOOL m_finishSuppressed = FALSE;
  BOOL m_completed = FALSE;
  BOOL m_finished = FALSE;
  int m_stageCounter = 0;
  int m_itemPosition = 0;
  int m_designerStarts = 0;
  int m_closeRounds = 50;
};

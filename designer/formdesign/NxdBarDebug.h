// The debug bars of the main frame's Variables (4004) and Watch (4003)
// panes: the call stack of the stopped program with the variables of the
// chosen frame, and the watch expressions evaluated at every stop.
#pragma once
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include <vector>

#include "NxdBarDebugRes.h"

class Qz_DebugControl;
class ProjectRecord;

// The platform grid as the designer's bars use it.
class CNxdGridWnd : public QzGridWnd {
 public:
  // Makes the grid in the place of a placeholder control (which goes).
  BOOL CreateAt(CWnd* parent, UINT placeholderId);
  // The two columns "Name" (80) and "Value" (150).
  void InitNameValueColumns();
};

// What the bars ask of the main frame.
class INxdDebugBarHost {
 public:
  virtual ~INxdDebugBarHost() = default;
  virtual ProjectRecord* GetDebugProject() = 0;
  // Shows a line of a script of the project in its window (the call stack's frames).
  virtual void ShowDebugLine(ProjectRecord* project, LPCWSTR script, int line) = 0;
  // The window whose accelerators the bars' keys go to.
  virtual HWND GetAcceleratorWindow() = 0;
};

class CBarDebugVar : public CXTResizeDialog {
 public:
  CBarDebugVar();
  BOOL CreateBar(CWnd* frame) { return Create(IDD_BAR_DEBUGVAR, frame); }
  void SetHost(INxdDebugBarHost* host) { m_pHost = host; }

  // Fills the call stack from the control and shows its last entry.
  void ShowCallStack(Qz_DebugControl* control);
  void EnableCallStack(BOOL enable);
  // Removes every variable and call-stack entry.
  void Clear();

  CComboBox& GetCallStack() { return m_callStack; }
  CNxdGridWnd& GetGrid() { return m_grid; }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnCallStackChanged();
  DECLARE_MESSAGE_MAP()

 private:
  void ClearVariables();

  CXTFlatComboBox m_callStack;
  CNxdGridWnd m_grid;
  Qz_DebugControl* m_pControl = nullptr;  // not owned
  int m_nLastIndex = -1;
  BOOL m_bUpdating = FALSE;
  HACCEL m_hAccel = nullptr;
  INxdDebugBarHost* m_pHost = nullptr;
};

class CBarDebugWatch : public CXTResizeDialog {
 public:
  // The watch grid: drops of text while the program is stopped (the grid's
  // own drop target).
  class CWatchGrid : public CNxdGridWnd {
   public:
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    CBarDebugWatch* m_pBar = nullptr;
  };

  CBarDebugWatch();
  BOOL CreateBar(CWnd* frame) { return Create(IDD_BAR_DEBUGWATCH, frame); }
  void SetHost(INxdDebugBarHost* host) { m_pHost = host; }

  // Binds a control and fills the grid from the watch names (then evaluates them).
  void SetDebugControl(Qz_DebugControl* control, std::vector<CString>* watches);
  // Evaluates every watch; with a list, the list is refilled with the non-empty names.
  void EvaluateWatches(Qz_DebugControl* control, std::vector<CString>* watches);
  // The name column takes edits (when on) or none.
  void SetEditable(BOOL editable);
  // Watches may be edited or dropped: the control exists and is stopped.
  BOOL CanEditWatches() const;
  // A dropped text: its watches added, then saved.
  void DropText(const CString& text);
  // Puts the name into the last, empty row, adds a new empty row and evaluates.
  void AddDroppedWatch(const CString& name);
  // The project's watch list from the non-empty names, and the session file written.
  void SaveWatches();
  // The names of the rows (the last, empty one included).
  std::vector<CString> GetRowNames();

  CWatchGrid& GetGrid() { return m_grid; }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnWatchEdited(WPARAM row, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  int AddNameRow(LPCWSTR name);
  // An edit of the name column ended with the row's new text.
  void OnEndEdit(int row);
  void DeleteSelectedWatches();

  CWatchGrid m_grid;
  Qz_DebugControl* m_pControl = nullptr;  // not owned
  HACCEL m_hAccel = nullptr;
  INxdDebugBarHost* m_pHost = nullptr;
};

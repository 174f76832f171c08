// The spreadsheet program driven out of process through its automation
// interface, late bound: every property and method is reached by name
// through IDispatch (GetIDsOfNames once per name, then Invoke), with no
// type library. Names are resolved once and kept in process-wide tables
// (16 object names, 256 members; a scratch entry when they are full, which
// resolves its name on every call). The failure of a single call is
// written to the trace file; the two failures that stop an export before
// it begins (the program not registered, the program not starting) are
// shown in message boxes titled "Export Error". A call that the program
// does not answer within the call time-out is cancelled.
#pragma once
#include <mfclayer.h>

#include <oaidl.h>

#include "NxdWorkbookExport.h"

// The name tables (exposed for the tests).
int NxdFindObjectName(LPCWSTR name);                 // -1 when absent and the table is full
int NxdFindMemberName(int objectIndex, LPCWSTR name);  // -1 when absent and the table is full
int NxdObjectNameCount();
int NxdMemberNameCount();

// Invokes member of object by name: the kinds are DISPATCH_METHOD,
// DISPATCH_PROPERTYGET and DISPATCH_PROPERTYPUT (the value is then passed
// as the named argument DISPID_PROPERTYPUT); args are in the order Invoke
// expects (the last argument first). A failure is reported to the trace file.
HRESULT NxdInvokeByName(IDispatch* target, LPCWSTR objectName, LPCWSTR member, WORD kind, VARIANT* result,
                        int count, VARIANT* args);

// The trace file: "TraceLog_VelqinExport.log" in the user's temporary
// folder; each report is appended as one line with its time,
// "<caption>:<text>", in the ANSI code page.
CString NxdAutomationTracePath();
void NxdReportAutomationError(LPCWSTR caption, LPCWSTR text);

// The calls of one automation object: a call that has not come back after
// timeoutMs is cancelled, and the program, which no longer answers, is then
// not asked again (every later call fails at once); so too when the
// program went away.
struct NxdAutomationCalls {
  DWORD timeoutMs = 60000;
  bool lost = false;
};
struct NxdCallWaitFilter;

class CExcelAutomation : public INxdWorkbook {
 public:
  CExcelAutomation() = default;
  ~CExcelAutomation() override;
  CExcelAutomation(const CExcelAutomation&) = delete;
  CExcelAutomation& operator=(const CExcelAutomation&) = delete;

  // The window the two message boxes of Start belong to (none by default).
  void SetOwner(HWND owner) { m_owner = owner; }

  // Results: 0 on success, negative (the HRESULT or -1) on failure.
  int Start(int openWorkbook) override;
  int OpenWorkbook();
  int Show(int visible) override;
  int SetSheetName(const Qz_Dataset& table) override;
  int AddSheet(const Qz_Dataset& table) override;
  int SelectRange(const CString& first, const CString& last);
  int SelectCell(int row, int column) override;
  int SetFont(int color, const NxdCellFont& font) override;
  int SetValue(const CString& text) override;
  int SetColumnWidth(double width) override;
  int GetVersion();
  int SetClipboardWindow(int show);
  // Lets go of the program without closing it; a visible program keeps
  // the workbook open for the user.
  void Detach() override;

  int Started() const { return m_started; }
  // How long one call may take (60 s unless set).
  void SetCallTimeout(DWORD ms) { m_calls.timeoutMs = ms; }
  int Lost() const override { return m_calls.lost ? 1 : 0; }

 private:
  void WatchCalls();
  void StopWatchingCalls();
  // Lets every held object go and stops watching for unanswered calls.
  void ReleaseAll();
  int NameCurrentSheet(const CString& name);
  static void Hold(IDispatch*& slot, IDispatch* object);

  IDispatch* m_application = nullptr;
  IDispatch* m_workbooks = nullptr;
  IDispatch* m_workbook = nullptr;
  IDispatch* m_sheets = nullptr;
  IDispatch* m_worksheet = nullptr;
  IDispatch* m_range = nullptr;
  int m_started = 0;
  int m_version = 0;
  HWND m_owner = nullptr;
  NxdAutomationCalls m_calls;
  NxdCallWaitFilter* m_filter = nullptr;
  IMessageFilter* m_previousFilter = nullptr;
  HANDLE m_ticker = nullptr, m_stopTicks = nullptr;
};

// Dialogs with the layer's own modal loop, data exchange and validation
// (DDX/DDV), and the common dialogs (file, font, colour).
#pragma once
#include "wnd.h"
#include <commdlg.h>
#include <functional>

// ---------------------------------------------------------------------------
// Dialogs

class AFX_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
  virtual ~CDialog();

  // Templates are looked up through the resource chain when the dialog is
  // created, not here.
  BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr, void* initParam = nullptr);
  BOOL InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);

  // Modeless creation; answers whether the window exists.
  virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr, void* initParam = nullptr);
  virtual BOOL CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);

  // Runs the dialog in the layer's modal loop: the owner is disabled, every
  // message passes the thread's pre-translation, WM_KICKIDLE is sent when the
  // queue is empty. Answers EndDialog's result, -1 when the template is missing.
  virtual INT_PTR DoModal();
  // A modal dialog ends its loop; a modeless one is hidden and kept.
  void EndDialog(int result);

  // The modal loop itself, for dialogs and other modal windows.
  INT_PTR RunModalLoop(DWORD flags = 0);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(INT_PTR result);
  enum { MLF_NOIDLEMSG = 1, MLF_NOKICKIDLE = 2, MLF_SHOWONIDLE = 4 };

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* font);
  virtual void OnOK();
  virtual void OnCancel();
  virtual BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
  DWORD GetDefID() const { return (DWORD)SendMessage(DM_GETDEFID); }
  void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }
  BOOL IsModal() const { return m_bModal; }

  LPCWSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
  HGLOBAL m_hDialogTemplate = nullptr;
  void* m_lpDialogInit = nullptr;
  CWnd* m_pParentWnd = nullptr;
  HWND m_hWndTop = nullptr;

 protected:
  // Creates the window from a template in memory (hook, subclass, WM_INITDIALOG).
  BOOL CreateDlgIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, HINSTANCE instance);
  // Finds the template (resource chain or memory); null when missing.
  LPCDLGTEMPLATEW LockTemplate(HINSTANCE* instance);
  // Runs a modal window: disables the owner's top window (the parent, else
  // the safe owner) and the root owner above it, makes the window with
  // create(owner) (FALSE: none was made), runs the modal loop, then enables
  // the owners, activates the owner's top window and destroys the window.
  // Answers the loop's result, -1 when no window was made.
  INT_PTR RunModal(const std::function<BOOL(CWnd* owner)>& create);
  virtual void PreInitDialog();
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

  BOOL m_bModal = FALSE;
  BOOL m_bInModalLoop = FALSE;
  BOOL m_bEndModal = FALSE;
  CString m_strTemplateName;
  INT_PTR m_nModalResult = -1;
  CFont* m_pFont = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the layer's dialogs: the real work is in the
// window procedure; this answers only WM_INITDIALOG.
AFX_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Data exchange and validation

class AFX_API CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to fields (with validation)
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
  // Set by Fail(); UpdateData answers FALSE.
  BOOL m_bFailed = FALSE;

  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // The message was already shown: the focus goes to the last control
  // (its text selected for an edit) and the exchange fails.
  void Fail();
};

// Exchange routines. After a failure the rest of DoDataExchange does nothing.
AFX_API void AFXAPI DDX_Control(CDataExchange* pDX, int id, CWnd& control);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, CString& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, int& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, UINT& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, long& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, DWORD& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, double& value);
AFX_API void AFXAPI DDX_Text(CDataExchange* pDX, int id, float& value);
AFX_API void AFXAPI DDX_Check(CDataExchange* pDX, int id, int& value);
AFX_API void AFXAPI DDX_Radio(CDataExchange* pDX, int id, int& value);
AFX_API void AFXAPI DDX_CBString(CDataExchange* pDX, int id, CString& value);
AFX_API void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
AFX_API void AFXAPI DDX_CBIndex(CDataExchange* pDX, int id, int& index);
AFX_API void AFXAPI DDX_LBString(CDataExchange* pDX, int id, CString& value);
AFX_API void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int id, CString& value);
AFX_API void AFXAPI DDX_LBIndex(CDataExchange* pDX, int id, int& index);

AFX_API void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
AFX_API void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
AFX_API void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
AFX_API void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
AFX_API void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
AFX_API void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
AFX_API void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);

// The validation message boxes (texts from the layer's resources, first
// found through the resource chain).
AFX_API void AFXAPI AfxFailMinMaxText(CDataExchange* pDX, LPCWSTR minText, LPCWSTR maxText);

// ---------------------------------------------------------------------------
// Common dialogs: the system's own modal loops (no pre-translation inside).

class AFX_API CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* parent);
  // Called just before and just after the system dialog runs.
  virtual void PreModal();
  virtual void PostModal();
  virtual void OnOK() override;
  virtual void OnCancel() override;

 protected:
  // The owner for the system dialog (the parent, else the safe owner).
  HWND PreModalOwner();
  // Runs the system dialog between PreModal and PostModal; the owner's root
  // owner is disabled meanwhile too. Answers IDOK or IDCANCEL.
  INT_PTR RunSystemDialog(HWND owner, LPCWSTR kind, const std::function<BOOL()>& run);
};

class AFX_API CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // filter: "description|pattern|...||".
  explicit CFileDialog(BOOL openFileDialog, LPCWSTR defExt = nullptr, LPCWSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
  virtual ~CFileDialog();

  OPENFILENAMEW m_ofn;
  BOOL m_bOpenFileDialog;

  virtual INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  // Multi-select: the selected paths one by one.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

 protected:
  CString m_strFilter;     // the filter in the system's form (zeros between parts)
  CString m_strDefExt;
  CString m_strTitle;
  wchar_t* m_szFileName = nullptr;  // buffer of m_ofn.nMaxFile characters
  wchar_t m_szFileTitle[MAX_PATH] = {};
};

class AFX_API CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  explicit CFontDialog(LPLOGFONTW initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* printer = nullptr, CWnd* parent = nullptr);

  CHOOSEFONTW m_cf;
  LOGFONTW m_lf;

  virtual INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONTW lf);
  CString GetFaceName() const { return m_lf.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return (int)m_lf.lfWeight; }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
  BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }
};

class AFX_API CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

  CHOOSECOLORW m_cc;

  virtual INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF colour) { m_cc.rgbResult = colour; }
  // The sixteen custom colours, shared by every colour dialog of the process.
  static COLORREF* PASCAL GetSavedCustomColors();
};

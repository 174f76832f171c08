// The windows of the component model (QzPlatformLib320U): the form window
// that holds the components' child windows, and the base of component
// windows.
//
// In design, component windows answer HTTRANSPARENT to WM_NCHITTEST and
// never take the focus, so that the designer's canvas owns the input.
#pragma once

#include <mfclayer.h>

#include <qz/QzPlatform.h>

class COleControlSite;

class QZPLAT_API Qz_FormWin32 : public CDialog {
 public:
  explicit Qz_FormWin32(Qz_Form* form);
  ~Qz_FormWin32() override;

  // A child window (WS_CHILD | WS_CLIPCHILDREN) made from an empty template
  // in memory, placed at rect in parent.
  BOOL CreateFormWindow(HWND parent, const RECT& rect, UINT id);
  Qz_Form* GetForm() const { return m_pForm; }

  BOOL PreTranslateMessage(MSG* msg) override;
  // The control container's ambient property hook: the user mode (DISPID
  // -709) is true at run time and false in design.
  virtual BOOL OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* var);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void PostNcDestroy() override;
  // The top designer-drawn child at a point of the form, or null.
  Qz_Component* StyleTwoAt(POINT p) const;
  Qz_Form* m_pForm;
  HBRUSH m_hBkBrush;
  COLORREF m_clrBrush;
};

class QZPLAT_API Qz_CompWin32 : public CWnd {
 public:
  explicit Qz_CompWin32(Qz_Component* comp);
  ~Qz_CompWin32() override;
  Qz_Component* GetComponent() const { return m_pComponent; }
  // Makes the window of the given class (a system class such as "BUTTON",
  // or one of our own) as a child of the component's parent window.
  BOOL CreateCompWindow(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                        const RECT& rect, HWND parent, UINT id);
  // At run time a left button release fires the component's OnClick
  // (window classes that report their clicks themselves switch it off).
  void SetClickOnButtonUp(int on) { m_bClickOnButtonUp = on; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  Qz_Component* m_pComponent;
  int m_bClickOnButtonUp;
};

// The in-place editors: an edit box (text, number, password) and drop-down
// lists (a plain list, and one with free text). Enter and Tab commit, Escape
// cancels, losing the focus commits.
#pragma once

#include "GridImpl.h"

namespace ashcrell {

// Whether text is a number being typed: an optional leading '-', digits and
// at most one '.'.
bool IsNumberInProgress(const wchar_t* text);

class InPlaceEdit : public CEdit {
 public:
  explicit InPlaceEdit(CGridCtrl::Impl* p) : m_p(p) {}
  BOOL CreateIn(CWnd* parent, UINT id);
  void SetNumeric(bool on) { m_numeric = on; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool AcceptChar(wchar_t ch);
  CGridCtrl::Impl* m_p;
  bool m_numeric = false;
};

// The edit part of a list with free text: its keys go to the list's handling.
class ComboEditPart : public CWnd {
 public:
  explicit ComboEditPart(CGridCtrl::Impl* p) : m_p(p) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGridCtrl::Impl* m_p;
};

class InPlaceCombo : public CComboBox {
 public:
  InPlaceCombo(CGridCtrl::Impl* p, bool editable) : m_p(p), m_editable(editable), m_editPart(p) {}
  BOOL CreateIn(CWnd* parent, UINT id);
  bool IsEditableList() const { return m_editable; }
  void OnListCommand(UINT code);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGridCtrl::Impl* m_p;
  bool m_editable;
  bool m_picked = false;
  ComboEditPart m_editPart;
};

// Enter, Tab and Escape for any editor (their characters are swallowed);
// true when the message was taken.
bool EditorKeyMessage(CGridCtrl::Impl* p, UINT message, WPARAM wParam);

}  // namespace ashcrell

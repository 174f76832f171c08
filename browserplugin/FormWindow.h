// The main form's window inside the plug-in: the platform's form window
// with the communication counters of the form and its size reports.
#pragma once

#include <windows.h>

#include <qz/QzFormWin32.h>

// Message 0x403: a communication begins (state 1) or ends (another
// state; -1 sets both counters to 1); the record in the second parameter.
#define VQ_WM_COMMUNICATION 0x403
// Message 0x406: the connection options question; answered 0.
#define VQ_WM_CONNECT_OPTION 0x406
// Message 0x41E: fires the form's event of the first parameter with the
// argument list (a Qz_VariantList) of the second.
#define VQ_WM_FIRE_EVENT 0x41E

// A communication as the platform posts it to the form window.
struct Qz_CommRecord {
  int background;      // 1: a background transfer
  const wchar_t* kind;  // "User" for the application's own requests
  int show;            // 1: the transfer shows its progress and holds the mouse
  HANDLE completed;    // signalled once the window has taken the record (may be null)
};

class Qz_VelquinForm;

class Qz_VelquinWin32Form : public Qz_FormWin32 {
 public:
  explicit Qz_VelquinWin32Form(Qz_VelquinForm* form);
  int VisibleCount() const { return m_visible; }
  int AllCount() const { return m_all; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCommunication(int state, Qz_CommRecord* record);
  void Notify(int busy, const Qz_CommRecord& record);
  void OnSized(int width, int height);
  // 1 when the press was taken (the default processing done).
  int OnLeftButtonDown(WPARAM keys, int x, int y);
  // 1 when a press at (x, y) moved the window the form fills (one
  // without a caption, dragged by its client area).
  int DragsItsWindow(int x, int y);
  int FireFormEvent(int eventId, Qz_VariantList& args, Qz_Variant& result);
  LRESULT OnFireEvent(int eventId, const Qz_VariantList* list);
  const wchar_t* SizeState() const;
  Qz_VelquinForm* m_velquinForm;
  int m_visible, m_all;
  int m_reportedW, m_reportedH;  // the size last reported (0 after a minimise)
};

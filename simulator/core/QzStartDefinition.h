// The frame's reading of the application's start definition: the forms and
// shortcut icons of the MDI element, the docking bars of the DockBars
// element, and the option texts that set a form's or a bar's fields by name.
// The elements come from the runtime (QzDispatchElement) or, in tests, from
// anything else that answers the same four questions.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "QzStartRecords.h"

// A definition element: its tag, an attribute ("" when absent) and its
// child elements by index (null outside).
class QzStartElement {
 public:
  virtual ~QzStartElement() = default;
  virtual std::wstring Name() const = 0;
  virtual std::wstring Attribute(const wchar_t* name) const = 0;
  virtual int ChildCount() const = 0;
  virtual std::unique_ptr<QzStartElement> Child(int index) const = 0;
};

// A definition element handed out by the runtime's P control (an
// IDispatch answering 1 tag, 3 child count, 5 attribute, 6 child). A call
// that fails answers as an absent value.
class QzDispatchElement : public QzStartElement {
 public:
  // Takes a reference of its own; null makes an element without anything.
  explicit QzDispatchElement(IDispatch* element);
  ~QzDispatchElement() override;
  QzDispatchElement(const QzDispatchElement&) = delete;
  QzDispatchElement& operator=(const QzDispatchElement&) = delete;
  std::wstring Name() const override;
  std::wstring Attribute(const wchar_t* name) const override;
  int ChildCount() const override;
  std::unique_ptr<QzStartElement> Child(int index) const override;

 private:
  HRESULT Get(DISPID id, VARIANT* arg, VARIANT* result) const;
  IDispatch* m_element;
};

// What the Shortcuts element says of every icon and of the client view.
struct QzShortcutSettings {
  int Align = 0;  // 0 in a row, 1 "Vertical", 2 "Custom"
  std::wstring Font;
  DWORD Color = (DWORD)-1, BKColor = (DWORD)-1;
  std::wstring ImageID;
  int TopMargin = 30, LeftMargin = 45;
  std::wstring Text;
  int Instance = 1;  // "Multi" 0
  std::wstring DisplayType = L"ICon";
  std::wstring HeaderTitle = L"Title:Description:Status";
  std::wstring Description;
};

// A form's option text ("Max,title=FALSE", "width=300 height=200", ...)
// applied to the record; defaultState is the frame's default form state,
// taken for an "openstyle" it does not know.
void QzParseFormOptions(const std::wstring& text, QzForm& form, int defaultState);
// One option by name (any case); an empty or unknown name does nothing.
void QzSetFormOption(QzForm* form, const std::wstring& name, const std::wstring& value, int defaultState);
// A docking bar's attribute text ("text=Tools xbutton=1 ...") applied to the record.
void QzParseDockBarAttributes(const std::wstring& text, QzDockBar& bar);
void QzSetDockBarAttribute(QzDockBar* bar, const std::wstring& name, const std::wstring& value);

// What the option text of a dialog form window sets.
struct QzDialogOptions {
  int CloseFlag = 1, Title = 1, Status = 0, WinLevel = 0, Border = 1, AutoSize = 1, Resize = 0;
  int Taskbar = 0, Session = 1, Scroll = 0, NoMove = 0, Restore = 1;
  int Width = -1, Height = -1;  // the client size; -1 none
  std::wstring StartXML;
};
// The close flag from the whole option text: off for "false" or "0".
int QzDialogCloseFlagOf(const std::wstring& text);
// Comma items of name=value, or one item of blank-separated pairs; unknown
// names are ignored. "taskbar" is on only for "TRUE" or "1".
void QzParseDialogOptions(const std::wstring& text, QzDialogOptions& options);
void QzSetDialogOption(QzDialogOptions& options, const std::wstring& name, const std::wstring& value);

typedef std::function<DWORD(const std::wstring&)> QzColourReader;

// The records of the start definition; it owns and deletes them.
class QzStartDefinition {
 public:
  QzStartDefinition() = default;
  virtual ~QzStartDefinition();
  QzStartDefinition(const QzStartDefinition&) = delete;
  QzStartDefinition& operator=(const QzStartDefinition&) = delete;

  // The MDI element's Shortcuts and Forms children, in their order (other
  // children are skipped); null reads nothing.
  void ReadStartForms(const QzStartElement* mdi, const QzColourReader& colour);
  // The DockBars element's DockBar children; null, or an element of
  // another name, reads nothing.
  void ReadStartDockBars(const QzStartElement* dockBars);

  QzFormList forms;
  QzIConList icons;
  QzDockBarList bars;
  QzShortcutSettings shortcuts;
  int defaultFormState = 2;  // the Forms element's OpenStyle

 private:
  void ReadShortcuts(const QzStartElement& element, const QzColourReader& colour);
  void ReadForms(const QzStartElement& element);
};

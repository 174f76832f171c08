// The records the frame makes of the application's start definition: a
// QzForm per form window to open, a QzICon per shortcut icon, a QzDockBar
// per docking bar, a QzChild per open child form window; and their lists.
// The readers take an element's attributes through a function that answers
// an attribute's text ("" when absent), so they do not depend on where the
// element comes from.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

typedef std::function<std::wstring(const wchar_t* name)> QzAttributeReader;

// "TRUE" or "1", "FALSE" or "0", without regard to case.
bool QzIsTrueText(const std::wstring& text);
bool QzIsFalseText(const std::wstring& text);

struct QzForm {
  virtual ~QzForm() = default;
  std::wstring Id, IconID, StartXML, SessionURL, InitURL;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int OpenStyle = 2;  // 0 minimised, 1 maximised, 2 normal, 3 fixed
  int AutoStart = 0, Session = 1, Scroll = 1, TitleBar = 1, StatusBar = 0, WinLevel = 0, Border = 1;
  int AutoSize = 0, Resize = 1, SingleInstance = 0;
  std::wstring extra;
  int CloseFlag = 1, Overlapped = 1;
  void Assign(const QzForm& other) { *this = other; }
};

// What the Forms element gives every form it holds.
struct QzFormDefaults {
  int Left = 0, Top = 0, Right = 0, Bottom = 0, OpenStyle = 2;
};
// "Min" 0, "Max" 1, "Fixed" 3, any other text 2 (any case).
int QzOpenStyleOf(const std::wstring& text);
void QzReadForm(QzForm& form, const QzAttributeReader& attr, const QzFormDefaults& defaults);

struct QzICon {
  virtual ~QzICon() = default;
  int Index = 0, ImageIndex = -1, IconState = 1, Left = 0, Top = 0, MinLeft = 0, MinTop = 0;
  HWND ChildWindow = nullptr;
  std::wstring Text, spare, ImageID, Form, Font;
  DWORD Color = (DWORD)-1, BKColor = (DWORD)-1;
  int Instance = 1, MovedByHand = 0;
  std::wstring Description;
  std::vector<std::pair<std::wstring, std::wstring>> Variables;  // the Var children (Id, Value)
  void Assign(const QzICon& other) { *this = other; }
};

// What the Shortcuts element gives every icon.
struct QzIConDefaults {
  std::wstring Text, ImageID, Font, Description;
  DWORD Color = (DWORD)-1, BKColor = (DWORD)-1;
  int Instance = 1;
};
// colour: a colour text made a value (the platform's colour names).
void QzReadICon(QzICon& icon, const QzAttributeReader& attr, const QzIConDefaults& defaults,
                const std::function<DWORD(const std::wstring&)>& colour);

// The frame's dock sides.
enum : int { kDockTop = 0xE81B, kDockLeft = 0xE81C, kDockRight = 0xE81D, kDockBottom = 0xE81E };

struct QzDockBar {
  virtual ~QzDockBar() = default;
  int Version = 1000;
  std::wstring Id, Name = L"VelquinX", StartXML, SessionURL, InitURL;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Fixed = 1;  // 2 "NewDocking", 1 fixed, 0 not
  int Align = kDockTop;
  std::wstring Text;
  int CommandId = 0, Session = 1, Scroll = 0, XButton = 0;
  int LEdge = 0, TEdge = 0, REdge = 0, BEdge = 0;
  int AddMenu = 1, Visible = 1, Border = 1, Float = 0, Index = -1, SubIndex = 0, FixedSize = 0;
  int Horzcx = 0, Horzcy = 0, Vertcx = 0, Vertcy = 0, Floatcx = 0, Floatcy = 0;
  void* BarWindow = nullptr;  // the bar made for the record; its list's owner owns it
};
// fixedDefault: the DockBars element's Fixed, for a bar that names none.
void QzReadDockBar(QzDockBar& bar, const QzAttributeReader& attr, int fixedDefault);
// The DockBars element's own Fixed text as a value (empty: 1).
int QzDockFixedOf(const std::wstring& text, int empty);

struct QzChild {
  virtual ~QzChild() = default;
  int WindowId = -1;
  HWND Window = nullptr;
};

// The lists hold pointers; they do not delete what they hold (the owner
// does), except QzChildList::DeleteAll.
template <class T>
class QzRecordList {
 public:
  virtual ~QzRecordList() = default;
  int Add(T* record) {
    m_items.push_back(record);
    return (int)m_items.size() - 1;
  }
  T* GetItem(int index) const { return index >= 0 && index < (int)m_items.size() ? m_items[index] : nullptr; }
  int GetCount() const { return (int)m_items.size(); }
  // Takes the record out of the list (the caller deletes it); 1 when it was there.
  int Remove(T* record) {
    for (auto at = m_items.begin(); at != m_items.end(); ++at)
      if (*at == record) {
        m_items.erase(at);
        return 1;
      }
    return 0;
  }
  template <class P>
  T* FindIf(P match) const {
    for (T* r : m_items)
      if (match(*r)) return r;
    return nullptr;
  }

 protected:
  std::vector<T*> m_items;
};

class QzFormList : public QzRecordList<QzForm> {
 public:
  QzForm* FindById(const std::wstring& id) const;
};
class QzIConList : public QzRecordList<QzICon> {
 public:
  QzICon* FindByForm(const std::wstring& form) const;
  QzICon* FindByWindow(HWND window) const;
};
class QzDockBarList : public QzRecordList<QzDockBar> {
 public:
  QzDockBar* FindByCommand(int id) const;
  QzDockBar* FindByPlace(int align, int index, int subIndex) const;
};
class QzChildList : public QzRecordList<QzChild> {
 public:
  QzChild* FindByWindow(HWND window) const;
  QzChild* FindById(int id) const;
  // Deletes every record, the last first, then empties the list.
  void DeleteAll();
};

// The application menu as the running application defines it: a tree of
// definition elements whose "Item" children are the entries. A build
// numbers the command entries depth-first from 257, remembers the element
// of each, and answers a command's action ("url") and whether it is enabled
// ("Enable"). The menu built into is reached through QzMenuTarget, so the
// rules here need no window and no menu handle.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <qz/QzBaseLib.h>

// One definition element: reference counted like a dispatch object.
class QzMenuElement {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual std::wstring Name() = 0;
  // The attribute's text, "" when absent or when the read fails.
  virtual std::wstring Attribute(const wchar_t* name) = 0;
  virtual int ChildCount() = 0;
  // A new reference on the child at index, null outside.
  virtual QzMenuElement* Child(int index) = 0;

 protected:
  virtual ~QzMenuElement() = default;
};

// The runtime's definition element (a dispatch object of the P control):
// property 1 the name, 3 the child count, get-methods 5 (attribute) and 6
// (child). Takes its own reference on element; null for a null element.
QzMenuElement* QzDispatchMenuElement(IDispatch* element);

// What a build appends to.
class QzMenuTarget {
 public:
  virtual ~QzMenuTarget() = default;
  // flags MF_SEPARATOR with id 0 for a separator.
  virtual BOOL AppendItem(UINT flags, UINT id, const wchar_t* text) = 0;
  // A new popup under text (MF_POPUP is added), owned by the caller; null
  // when it could not be made.
  virtual QzMenuTarget* AppendPopup(UINT flags, const wchar_t* text) = 0;
};

// The first command id of an application menu is kMenuFirstCommand + 1,
// the last kMenuLastCommand: the docking bars' commands follow from
// kDockBarFirstCommand, so that no menu's command is taken for a bar's.
enum : UINT {
  kMenuFirstCommand = 256,
  kMenuLastCommand = 0xCFFF,
  kDockBarFirstCommand = 0xD000,
  kDockBarLastCommand = 0xDFFF,
  kMenuCommandOpen = 0xE101,
  kMenuCommandExit = 1012,
  kMenuWindowCascade = 0xE132,
  kMenuWindowTileHorz = 0xE133,
  kMenuWindowTileVert = 0xE134
};

// One command entry.
struct Qz_MenuItem {
  virtual ~Qz_MenuItem() { SetElement(nullptr); }
  Qz_MenuItem() = default;
  Qz_MenuItem(const Qz_MenuItem& other) { *this = other; }
  Qz_MenuItem& operator=(const Qz_MenuItem& other);
  void SetElement(QzMenuElement* e);  // takes a reference on e

  int id = 0;
  QzMenuElement* element = nullptr;
};

// The pool "Qz_MenuItem" (blocks of 128) and the list operations on it.
class Qz_MenuElemHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_MenuElemHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_MenuItem", sizeof(Qz_MenuItem), 128) {}
  static Qz_MenuElemHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // unordered: -1
};

class Qz_MenuHandler {
 public:
  Qz_MenuHandler();
  virtual ~Qz_MenuHandler();
  Qz_MenuHandler(const Qz_MenuHandler&) = delete;
  Qz_MenuHandler& operator=(const Qz_MenuHandler&) = delete;

  void SetSource(QzMenuElement* source);  // takes a reference
  QzMenuElement* Source() const { return m_source; }
  // Builds source (the handler's own when null) into menu, or numbers and
  // records the commands only when menu is null. FALSE when a popup could
  // not be made (its subtree is left out).
  BOOL Build(QzMenuTarget* menu, QzMenuElement* source = nullptr);
  // The window popup (arrange commands) appended to menu; null without a
  // menu or when it cannot be made.
  QzMenuTarget* AddWindowPopup(QzMenuTarget* menu);
  // Drops every popup and item (each item releases its element).
  void Clear();

  int ItemCount() const;
  int CommandIdAt(int position) const;  // 0 outside
  int PositionOf(UINT commandId) const;  // -1 when it is no item
  // The item's "url"; "" when the item is missing or has none.
  std::wstring ActionOf(int position) const;
  std::wstring CaptionOf(int position) const;
  // TRUE unless the item is missing or its "Enable" is "false" (any case).
  BOOL CommandEnabled(int position) const;

 private:
  BOOL BuildLevel(QzMenuTarget* menu, QzMenuElement* element, int& counter);
  const Qz_MenuItem* ItemAt(int position) const;

  QzMenuElement* m_source = nullptr;
  std::vector<std::unique_ptr<QzMenuTarget>> m_popups;
  Qz_ObjList m_items;
};

// The default entries at the end of the first popup: a separator, "Open"
// (not in real mode) and "E&xit"; none when the frame object's
// UseDefaultMenu is "FALSE" or "0". An entry whose caption the popup's own
// commands (present) already show is left out, and the separator goes in
// only before an entry that is added. FALSE when an append failed.
BOOL QzAddDefaultMenuEntries(QzMenuTarget* firstPopup, const std::wstring& useDefaultMenu, BOOL realMode,
                             const std::vector<std::wstring>& present = {});
// The captions of the commands a build puts straight into root's first
// popup (the first top-level entry, when it has entries of its own): a
// default entry of one of these captions is left out, so each shows once.
std::vector<std::wstring> QzFirstPopupCommandTexts(QzMenuElement* root);
// The default entry's command (kMenuCommandExit, or kMenuCommandOpen but
// not in real mode) that an entry of the menu stands for: one whose caption
// reads as that entry's, with defaults in use, and whose own action does
// nothing when chosen (none, or a form URL where formUrlsOpen is FALSE: the
// frame's own menu has no window to open it in). 0 for any other entry.
UINT QzStandInDefaultCommand(const std::wstring& caption, const std::wstring& action, BOOL formUrlsOpen,
                             const std::wstring& useDefaultMenu, BOOL realMode);

// What a command's action asks for.
struct QzMenuAction {
  enum Kind { kNone, kScript, kForm } kind = kNone;
  std::wstring text;  // the script to run, or the form's URL
};
// "script:" + text (longer than 7) and "expr:" + text (longer than 5) run
// the text after the prefix; an action with "(" after its first character
// is run whole; any other non-empty action is a form URL.
QzMenuAction QzClassifyMenuAction(const std::wstring& action);

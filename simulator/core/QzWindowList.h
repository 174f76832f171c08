// The window list: the open child form windows by their window-list ids
// (0xFF00 + place), the lines the chooser shows, and the items of the about
// box's text.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include <qz/QzBaseLib.h>

enum : UINT { kWindowListFirstId = 0xFF00, kWindowListMoreId = 0xFF09 };

// Whoever holds the child windows (the client view; the frame while it runs
// one form) answers for them.
class QzWindowListSource {
 public:
  virtual ~QzWindowListSource() = default;
  virtual int ChildCount() = 0;
  // The window that has this window-list id, and its caption; false when
  // there is no such record or it has no window.
  virtual bool ChildById(UINT id, HWND& window, std::wstring& caption) = 0;
  virtual HWND ActiveChild() = 0;
  // The chosen window comes to the front with the focus.
  virtual void Activate(HWND window) {
    ::BringWindowToTop(window);
    ::SetFocus(window);
  }
};

struct QzWindowListLine {
  std::wstring caption;
  UINT id = 0;
};
// One line per child in window-list order; *selected the active child's
// line, or -1.
std::vector<QzWindowListLine> QzWindowListLines(QzWindowListSource* source, int* selected);
// The id may be chosen: its record still exists and has a window.
bool QzWindowListCanChoose(QzWindowListSource* source, UINT id);

// One line of the about box's text.
struct Qz_StaticItem {
  Qz_WString text, link;
  int value = 0;
  int state = 0;  // bit 0 the mouse is over it, bit 1 its link was opened
};

// The pool "Qz_StaticItem" (blocks of 32).
class Qz_StaticItemHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_StaticItemHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_StaticItem", sizeof(Qz_StaticItem), 32) {}
  static Qz_StaticItemHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // unordered: -1
};

class QzStaticItemList : public Qz_ObjList {
 public:
  QzStaticItemList();
  int Add(const Qz_StaticItem& item) { return Append(&item); }
  // The item, or one shared empty item for a position outside the list.
  Qz_StaticItem* ItemAt(int i);
  // Null outside the list.
  Qz_StaticItem* SafeItemAt(int i);
};

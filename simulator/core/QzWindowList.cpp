/*
 * Builds the lines of a window list from a source's child windows, checks a chosen id against that
 * source, and supplies the item handling for a list of static items. Lines and choices both go
 * through the source's lookup by id, so an id taken from a line can be checked again later, when
 * its window may be gone.
 */
#include "QzWindowList.h"

#include <new>

namespace {
Qz_StaticItemHandler g_staticItemHandler;
}

std::vector<QzWindowListLine> QzWindowListLines(QzWindowListSource* source, int* selected) {
  std::vector<QzWindowListLine> lines;
  if (selected) *selected = -1;
  if (!source) return lines;
  const HWND active = source->ActiveChild();
  const int n = source->ChildCount();
  for (int k = 0; k < n; ++k) {
    HWND window = nullptr;
    QzWindowListLine line;
    // The id follows the child's position, not the line's, so it stays right when a child is
    // skipped.
    line.id = kWindowListFirstId + (UINT)k;
    if (!source->ChildById(line.id, window, line.caption) || !window) continue;
    // Gives the line's position: if the second of three children is skipped and the third is
    // active, selected is 1 while the id is the first id plus 2. It stays -1 when the active child
    // has no line.
    if (window == active && selected) *selected = (int)lines.size();
    lines.push_back(line);
  }
  return lines;
}

bool QzWindowListCanChoose(QzWindowListSource* source, UINT id) {
  HWND window = nullptr;
  std::wstring caption;
  // window starts as null, so a source that answers true without giving a window still counts as
  // no choice.
  return source && source->ChildById(id, window, caption) && window;
}

Qz_StaticItemHandler* Qz_StaticItemHandler::Get() { return &g_staticItemHandler; }
// Builds the item in storage the caller already has; Destroy ends it without freeing that storage.
void Qz_StaticItemHandler::Construct(void* obj) { new (obj) Qz_StaticItem(); }
void Qz_StaticItemHandler::Destroy(void* obj) { ((Qz_StaticItem*)obj)->~Qz_StaticItem(); }
void Qz_StaticItemHandler::Copy(void* dst, const void* src) {
  if (!dst || !src || dst == src) return;
  *(Qz_StaticItem*)dst = *(const Qz_StaticItem*)src;
}
// Never reports two items as equal, not even an item and itself, so a search that relies on this
// finds nothing.
int Qz_StaticItemHandler::Compare(const void*, const void*) { return -1; }

QzStaticItemList::QzStaticItemList() : Qz_ObjList(Qz_StaticItemHandler::Get()) {}

// Gives a blank item instead of null for a bad index. That item is shared and reset on each such
// call, so writes to it do not last and it must not be kept.
Qz_StaticItem* QzStaticItemList::ItemAt(int i) {
  if (Qz_StaticItem* item = SafeItemAt(i)) return item;
  static Qz_StaticItem empty;
  empty = Qz_StaticItem();
  return &empty;
}

Qz_StaticItem* QzStaticItemList::SafeItemAt(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return (Qz_StaticItem*)GetItem(i);
}

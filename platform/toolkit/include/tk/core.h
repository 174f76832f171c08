// Themes, colours, the memory DC, the state store and the image manager.
#pragma once
#include "export.h"
#include <mfclayer/gdi.h>

// Looks: 0 classic, 1 flat, 2 the office look (any other value counts as 2).
enum { TK_THEME_CLASSIC = 0, TK_THEME_FLAT = 1, TK_THEME_OFFICE = 2 };

// The process-wide look of the toolkit's controls.
class TK_API CTkThemeManager {
 public:
  CTkThemeManager();
  virtual ~CTkThemeManager();
  // Stores the style and redraws every top-level window of the calling thread.
  virtual void SetThemeStyle(int style);
  int GetThemeStyle() const { return m_nStyle; }
  // Buttons take the flat hover look whatever the style.
  virtual void SetButtonTheme(BOOL on);
  BOOL GetButtonTheme() const { return m_bButtonTheme; }
  // Whether the toolkit's buttons and flat controls draw flat now.
  BOOL IsFlatLook() const { return m_nStyle != TK_THEME_CLASSIC || m_bButtonTheme; }

 private:
  int m_nStyle = TK_THEME_CLASSIC;
  BOOL m_bButtonTheme = FALSE;
};
TK_API CTkThemeManager& AFXAPI XTThemeManager();

// The look of command bars and panes; every value draws as the office look.
class TK_API CTkPaintManager {
 public:
  CTkPaintManager();
  virtual ~CTkPaintManager();
  virtual void SetTheme(int theme);
  int GetTheme() const { return m_nTheme; }

 private:
  int m_nTheme = TK_THEME_OFFICE;
};
TK_API CTkPaintManager& AFXAPI TkPaintManager();

// Colours of the toolkit's drawing: the system colours, whatever the tint.
class TK_API CTkColorManager {
 public:
  CTkColorManager();
  virtual ~CTkColorManager();
  // index is a GetSysColor index.
  virtual COLORREF GetColor(int index) const;
  // The tint of our own bar, caption and tab drawing (4 is the one in use).
  virtual void SetLunaTheme(int theme);
  int GetLunaTheme() const { return m_nLuna; }

 private:
  int m_nLuna = 0;
};
TK_API CTkColorManager& AFXAPI TkColors();

// A double buffer: drawing goes to a memory bitmap covering rect (in the
// target's logical coordinates, the target's clip box when empty), filled
// with back first; the destructor copies it to the target.
class TK_API CTkMemDC : public CDC {
  DECLARE_DYNAMIC(CTkMemDC)
 public:
  explicit CTkMemDC(CDC* target, const CRect& rect = CRect(0, 0, 0, 0), COLORREF back = (COLORREF)-1);
  virtual ~CTkMemDC();
  // Drops the copy to the target (the caller drew it some other way).
  void Discard() { m_bValid = FALSE; }
  const CRect& GetRect() const { return m_rect; }

 private:
  CDC* m_pTarget;
  CRect m_rect;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
  BOOL m_bValid = FALSE;
};

// Values in one section of the application's profile. Every write replaces a
// whole value; a value that is missing or does not parse reads as absent.
class TK_API CTkStateStore {
 public:
  explicit CTkStateStore(LPCWSTR section);
  virtual ~CTkStateStore();
  BOOL WriteText(LPCWSTR entry, LPCWSTR text);
  BOOL ReadText(LPCWSTR entry, CString& text) const;
  BOOL WriteBinary(LPCWSTR entry, const void* data, UINT bytes);
  BOOL ReadBinary(LPCWSTR entry, CByteArray& data) const;
  // count integers as text "a,b,c"; a read needs exactly count of them.
  BOOL WriteInts(LPCWSTR entry, const int* values, int count);
  BOOL ReadInts(LPCWSTR entry, int* values, int count) const;
  const CString& GetSection() const { return m_strSection; }

 private:
  CString m_strSection;
};

// States of CTkImageManager::Draw.
enum { TK_IMAGE_NORMAL = 0, TK_IMAGE_DISABLED = 1, TK_IMAGE_HOT = 2, TK_IMAGE_CHECKED = 3 };

// Icons of commands by command id. Every icon is the manager's own copy.
class TK_API CTkImageManager {
 public:
  CTkImageManager();
  virtual ~CTkImageManager();
  // From a toolbar resource (its ids and the bitmap of the same id; cells of
  // the size the resource gives; mask RGB(192,192,192)). A missing resource
  // answers FALSE and adds nothing.
  BOOL SetIcons(UINT toolbarId);
  // From a bitmap of count cells side by side, cell i for ids[i] (0: no icon).
  BOOL SetIcons(UINT bitmapId, const UINT* ids, int count, COLORREF mask);
  // Copies icon (the caller keeps its own).
  BOOL SetIcon(HICON icon, UINT id);
  // Adds a copy under a new id (one above the highest id held, 0 when empty).
  UINT AddIcon(HICON icon);
  // Every image of list, under firstId, firstId + 1, ...
  BOOL SetImageList(HIMAGELIST list, UINT firstId);
  HICON GetIcon(UINT id) const;
  BOOL HasIcon(UINT id) const { return GetIcon(id) != nullptr; }
  int GetCount() const { return (int)m_icons.GetSize(); }
  CSize GetIconSize(UINT id) const;
  void RemoveAll();
  // Draws the icon at pt in a state (TK_IMAGE_*); FALSE when there is none.
  BOOL Draw(CDC* dc, UINT id, CPoint pt, int state = TK_IMAGE_NORMAL) const;

 private:
  struct Entry {
    UINT id;
    HICON icon;
    CSize size;
  };
  int Find(UINT id) const;
  BOOL Put(UINT id, HICON ownCopy, CSize size);
  BOOL AddCells(HBITMAP bitmap, CSize cell, const UINT* ids, int count, COLORREF mask, BOOL zeroHasCell);
  CArray<Entry, const Entry&> m_icons;
};

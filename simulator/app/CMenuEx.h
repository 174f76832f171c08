// Every menu of the simulator: its entries are owner-drawn, each with a
// CMenuExData record, measured and drawn in a flat 3D style. The menu
// handle is attached permanently, so the owner's draw-item requests for its
// entries come here. Top-level entries stay plain strings (the menu bar
// draws them).
#pragma once
#include <mfclayer.h>

#include <vector>

struct CMenuExData {
  CString text;  // "&" mnemonics, optionally a tab and the accelerator text
  int imageIndex = -1, imageSource = -1;
  UINT flags = MF_OWNERDRAW;
  UINT_PTR id = 0;  // command id, or the popup's handle
  BOOL matched = FALSE;
  WORD extState = 0;
  CImageList* images = nullptr;  // owned
  ~CMenuExData() { delete images; }
};

class CMenuEx : public CMenu {
 public:
  CMenuEx(WORD owner = 0, WORD mode1 = 0, WORD mode2 = 0);
  ~CMenuEx() override;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

  virtual BOOL InsertOwnerDrawn(int position, UINT flags, UINT_PTR id, LPCWSTR text, WORD extState);
  virtual BOOL NewPopup();
  virtual BOOL NewMenu();
  virtual BOOL AddItem(UINT flags, UINT_PTR id, LPCWSTR text, WORD extState = 0);
  // A position past the end does nothing (TRUE).
  virtual BOOL DropItem(UINT position, UINT flags = MF_BYPOSITION);
  virtual BOOL OpenTemplate(UINT id);
  virtual BOOL OpenTemplate(LPCWSTR name);
  virtual BOOL BuildFromTemplate();
  virtual BOOL LoadFromResource(UINT id);
  virtual BOOL LoadFromResource(LPCWSTR name);
  virtual BOOL DestroyAll();

  BOOL AddItemWithImage(LPCWSTR text, UINT flags, UINT_PTR id, int imageSource, WORD extState);
  CMenuEx* AddSubMenu(UINT flags, LPCWSTR text, WORD extState = 0);
  CMenu* SubMenuAt(int position) const;
  BOOL ItemText(int position, CString& text) const;
  // 0 for a position outside the records.
  UINT_PTR ItemId(int position) const;
  WORD ItemExtState(int position) const;
  WORD SetItemExtState(int position, WORD state);
  BOOL OwnsSubMenu(const CMenu* menu) const;
  int RecordCount() const { return (int)m_records.size(); }
  const CMenuExData* RecordAt(int position) const;

  // The top-level entries as plain strings (popups stay popups): the
  // window or the menu bar draws them.
  void MakeTopLevelPlain();
  // Records for entries added by handle, none for removed ones.
  void SyncOwnerDraw();
  // MNC_EXECUTE and the position of the first entry with "&" + ch, or 0.
  static LRESULT MatchMnemonic(UINT ch, UINT flags, CMenu* menu);

  // The font entries are measured and drawn with (the system menu font
  // until the menu bar sets its own).
  void SetMenuFont(const LOGFONTW& font);

  // Entry images by command: the strip's images (16 x 15 each, the mask
  // colour their background) stand for the commands in order; every entry
  // of this menu and its sub-menus with one of those ids takes a copy of
  // its image. The number of entries that took one.
  int SetEntryImages(HBITMAP strip, const std::vector<UINT>& commands, COLORREF mask);
  // The menu bar's font, which every menu draws its entries in (and
  // measures them in when it was given none of its own).
  static void SetBarFont(const LOGFONTW& font);
  COLORREF BlendColour() const { return m_blend; }

 private:
  CMenuExData* NewRecord(UINT flags, UINT_PTR id, LPCWSTR text, WORD extState);
  BOOL BuildLevels(const BYTE*& at, const BYTE* end, CMenuEx* level, CMenuEx* top);
  void SetSecondMode(WORD mode);
  HFONT MakeFont() const;
  void DrawEntryText(CDC& dc, const CMenuExData& data, const RECT& item, BOOL disabled, BOOL selected);
  void DrawCheck(CDC& dc, const RECT& box, BOOL radio, BOOL selected);
  void DrawEntryImage(CDC& dc, const CMenuExData& data, const RECT& box, BOOL disabled);

  std::vector<CMenuExData*> m_records;
  std::vector<CMenuEx*> m_subMenus;
  WORD m_owner, m_mode1, m_mode2;
  BOOL m_fromTemplate = FALSE;
  HRSRC m_template = nullptr;
  HINSTANCE m_templateModule = nullptr;
  LOGFONTW m_font = {};
  COLORREF m_blend;
};

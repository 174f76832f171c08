// The form base the container components share: the accessors of the rows
// their tables name beside the common ones (the extra colours, the fixed
// font, the font parts, drag and drop modes, layout direction, the form's
// status texts), the platform methods of their method tables, and the
// report of a result to the parent container.
#pragma once

// The framework layer first: it brings the socket header in before the
// system header.
#include <mfclayer.h>

#include <qz/QzPlatform.h>
#include <qz/QzPlatformUtil.h>

// An element node of any kind (with children, empty, text only, CDATA only).
inline int QzIsElementNode(const Qz_DOMElement* e)
{
  return e && e->GetType() >= QZ_NODE_ELEMENT && e->GetType() <= QZ_NODE_CDATAONLY;
}

// "TRUE" or "1" (case ignored) is true; any other text false.
int QzContainerBoolText(const Qz_Variant& v);

class QzContainerForm : public Qz_Form {
 public:
  QzContainerForm();
  ~QzContainerForm() override;

  // Colours beyond the common ones.
  int get_WindowColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_WINDOW, out); }
  int set_WindowColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_WINDOW, v); }
  int get_ButtonColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_BUTTON, out); }
  int set_ButtonColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_BUTTON, v); }
  int get_EditColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_EDIT, out); }
  int set_EditColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_EDIT, v); }
  int get_DkShadowColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_DARKSHADOW, out); }
  int set_DkShadowColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_DARKSHADOW, v); }
  int get_Hilight3dColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_3DHILIGHT, out); }
  int set_Hilight3dColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_3DHILIGHT, v); }
  int get_HilightColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_HILIGHT, out); }
  int set_HilightColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_HILIGHT, v); }
  int get_HilightTextColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_HILIGHTTEXT, out); }
  int set_HilightTextColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_HILIGHTTEXT, v); }
  int get_ShadowColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_SHADOW, out); }
  int set_ShadowColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_SHADOW, v); }
  int get_Face3dColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_3DFACE, out); }
  int set_Face3dColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_3DFACE, v); }
  int get_Light3dColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_3DLIGHT, out); }
  int set_Light3dColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_3DLIGHT, v); }
  int get_ArrowColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_ARROW, out); }
  int set_ArrowColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_ARROW, v); }
  int get_ScrollbarColor(Qz_VariantList*, Qz_Variant& out) { return GetColorText(QZ_CLR_SCROLLBAR, out); }
  int set_ScrollbarColor(Qz_VariantList*, const Qz_Variant& v) { return SetColorText(QZ_CLR_SCROLLBAR, v); }

  // The right and bottom edges, which move the width and height.
  int set_Right(Qz_VariantList*, const Qz_Variant& v);
  int set_Bottom(Qz_VariantList*, const Qz_Variant& v);

  // An empty TabOrder is 0.
  int set_TabOrder(Qz_VariantList*, const Qz_Variant& v);

  // Fonts and their parts.
  int get_FixedFont(Qz_VariantList*, Qz_Variant& out);
  int set_FixedFont(Qz_VariantList*, const Qz_Variant& v);
  int get_FontName(Qz_VariantList*, Qz_Variant& out);
  int set_FontName(Qz_VariantList*, const Qz_Variant& v);
  int get_FontSize(Qz_VariantList*, Qz_Variant& out);
  int set_FontSize(Qz_VariantList*, const Qz_Variant& v);

  // Flags and texts kept as they are given.
  int get_DropMode(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bDropMode, out); }
  int set_DropMode(Qz_VariantList*, const Qz_Variant& v) { return SetFlag(m_bDropMode, v); }
  int get_DragMode(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bDragMode, out); }
  int set_DragMode(Qz_VariantList*, const Qz_Variant& v) { return SetFlag(m_bDragMode, v); }
  int get_LayoutRtl(Qz_VariantList*, Qz_Variant& out);
  int set_LayoutRtl(Qz_VariantList*, const Qz_Variant& v);
  int get_SyncContents(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bSyncContents, out); }
  int set_SyncContents(Qz_VariantList*, const Qz_Variant& v) { return SetFlag(m_bSyncContents, v); }
  int get_Status(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_strStatus); return 0; }
  int set_Status(Qz_VariantList*, const Qz_Variant& v) { m_strStatus = v.ToString(); return 0; }
  int get_Ver(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_strVer); return 0; }
  int set_Ver(Qz_VariantList*, const Qz_Variant& v) { m_strVer = v.ToString(); return 0; }
  int get_NxdAttrib(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_strNxdAttrib); return 0; }
  int set_NxdAttrib(Qz_VariantList*, const Qz_Variant& v) { m_strNxdAttrib = v.ToString(); return 0; }

  // Methods of the platform component and form.
  int method_Click(Qz_VariantList* args, Qz_Variant& r);
  int method_SetFont(Qz_VariantList* args, Qz_Variant& r);
  int method_GetForm(Qz_VariantList* args, Qz_Variant& r);
  int method_IsExistVar(Qz_VariantList* args, Qz_Variant& r);
  int method_IsExistFunc(Qz_VariantList* args, Qz_Variant& r);
  int method_ResizeScroll(Qz_VariantList* args, Qz_Variant& r);

  // The parent container as a container, or null.
  Qz_Container* GetParentContainer() const { return m_pContainer; }
  int IsParentLogMode() const { return m_pContainer && m_pContainer->IsSystemLogMode(); }
  // Reports one message (code, source, line, texts) to the parent
  // container: always, or only when the parent is in system-log mode.
  void ReportTo(const wchar_t* source, UINT code, int line, int always, const wchar_t* a1 = nullptr,
                const wchar_t* a2 = nullptr, const wchar_t* a3 = nullptr);
  void ReportResult(Qz_Result& r);
  // Loads a contents document from text (no text: an empty one); a text
  // that is not XML leaves it empty and is reported with both codes in one
  // message from source.
  int LoadContentsDocument(Qz_XmlDOM& doc, const wchar_t* source, const wchar_t* text, int line);

  // Writes Id and the rows whose value differs from the row's default, in
  // declaration order, leaving out read-only, hidden and contents rows and
  // the rows named in skip (null-terminated; the class writes those itself).
  void SaveChangedRows(Qz_DOMElement* e, const wchar_t* const* skip);
  // Whether the component's scripts may start (its pages ready).
  virtual int CanStartScript() { return 1; }

 protected:
  static int GetFlag(int flag, Qz_Variant& out);
  static int SetFlag(int& flag, const Qz_Variant& v);
  int m_bDropMode, m_bDragMode;
  Qz_WString m_strLayoutRtl, m_strStatus, m_strVer, m_strNxdAttrib;
};

// The tab border codes (the multi-line tab's Border and TabButtonBorder).
enum {
  QZ_TABBORDER_NONE = 0,
  QZ_TABBORDER_FLAT = 1,
  QZ_TABBORDER_RAISED = 2,
  QZ_TABBORDER_SUNKEN = 3,
  QZ_TABBORDER_DEFAULT = 4,
  QZ_TABBORDER_SUNKENEDGE = 5,
  QZ_TABBORDER_RAISEDEDGE = 6
};
// The code of a border name (case ignored); other names give DEFAULT.
int QzTabBorderCode(const wchar_t* text);
// The button locations.
enum { QZ_TABLOC_TOP = 0, QZ_TABLOC_LEFT = 1, QZ_TABLOC_RIGHT = 2, QZ_TABLOC_BOTTOM = 3 };
// "Default" and "Top" 0, "Left" 1, "Right" 2, "Bottom" 3 (case ignored);
// other names 0.
int QzTabLocationCode(const wchar_t* text);

// The live form of a design page: a platform form that reports every object
// the platform builds to the designer's object list, and the form XML
// written from it and read into it.
#pragma once

#include "NxdCompList.h"

#include <qz/QzResult.h>
#include <qz/QzXml.h>
#include <qz/QzFormWin32.h>

#include <commctrl.h>

// Cache levels and their "Cache" Type texts: 0 "none", 1 no text (no Cache
// element), 2 "static", 3 "session", 4 "dynamic".
const wchar_t* CacheLevelToText(int level);
int CacheTextToLevel(const wchar_t* text);

class INxdFormViewServices;
class Qz_NxdFormDlg;
class Qz_RegComp;
class ProjectRecord;

class Qz_NxdMainForm;

// The design page's part of registering a component, called by the live
// form when it has a design page (set with SetDesignOwners).
class INxdDesignSide {
 public:
  virtual ~INxdDesignSide() = default;
  virtual void OnComponentRegistered(Qz_NxdMainForm* form, Qz_NxdCompItem* e, Qz_NxdCompItem* parent,
                                     int pageIndex) = 0;
  // The form's window of the design surface; null when it cannot be made.
  virtual HWND CreateFormWindow(Qz_NxdMainForm* form) = 0;
};

// The window of a live form: on a design page it paints the design area,
// the form area with its grid dots and a raised frame round the form, and
// keeps the keyboard and the mouse away from the live components.
class Qz_NxdFormWin32 : public Qz_FormWin32 {
 public:
  Qz_NxdFormWin32(Qz_Form* form, INxdFormViewServices* view, Qz_NxdFormDlg* page);
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* var) override;
  // Set by a preview host: the form cannot be operated.
  void SetPreviewHost(HWND host) { m_hPreviewHost = host; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintDesign(HDC dc);

 private:
  INxdFormViewServices* m_pView;
  Qz_NxdFormDlg* m_pPage;
  HWND m_hPreviewHost = nullptr;
};

class Qz_NxdMainForm : public Qz_MainForm {
 public:
  Qz_NxdMainForm();
  ~Qz_NxdMainForm() override;

  // The object list the form reports to (the form view's); null registers
  // nothing.
  void SetCompList(Qz_NxdCompList* list) { m_pCompList = list; }
  Qz_NxdCompList* GetCompList() const { return m_pCompList; }

  Qz_VariableList* GetSharedVariables() { return &m_shared; }
  Qz_VariableList* GetGlobalVariables() { return &m_global; }
  Qz_VariableList* GetAppGlobalVariables() { return &m_appGlobal; }
  int GetCacheLevel() const { return m_nCacheLevel; }
  void SetCacheLevel(int level) { m_nCacheLevel = level; }

  // Writes the form file's XML in code page cp (-1: the system's ANSI code
  // page). Without embedScript the script stays in scriptFile (its name goes
  // to "tml"). A non-zero result code means failure.
  Qz_Result SaveFormXml(Qz_Buffer& out, const wchar_t* script, int cp, int embedScript,
                        const wchar_t* charset = nullptr, const wchar_t* scriptFile = nullptr);
  // Rebuilds the form from a form file's bytes; origin names the file in
  // the messages.
  Qz_Result LoadFormXml(const wchar_t* origin, const Qz_Buffer& bytes);

  // Adds a component (and, depth first, the components of containers) to
  // the object list.
  Qz_NxdCompItem* RegisterComponent(Qz_ComponentWrapper* wrapper, Qz_NxdCompItem* parent, int pageIndex);
  void RegisterChildren(Qz_NxdCompItem* container, Qz_Container* pageForm, int pageIndex);
  // A composite container that shows another form.
  static int IsCompositeWithUrl(Qz_Component* c);

  // The form view and the design page the form is designed on (null for a
  // form built without a page, such as a preview).
  void SetDesignOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page);
  INxdFormViewServices* GetOwnerView() const { return m_pOwnerView; }
  // The view-linked option, handed to the form before a load.
  void SetViewLinked(int linked) { m_nViewLinked = linked; }
  int GetViewLinked() const { return m_nViewLinked; }
  Qz_NxdFormDlg* GetDesignPage() const { return m_pDesignPage; }

  // The component under a point of the form (top-most first, into
  // containers), or null.
  Qz_ComponentWrapper* HitTestComponent(POINT pt);
  // Redraws the form window around a rectangle of form coordinates, with
  // the grid's margin.
  void RedrawAround(const RECT& rect);
  // The whole form and its components drawn again at the next paint.
  void RedrawAll();
  // Creates a component of a registry entry in container (Id from idBase,
  // else the entry's Id, made unique there); null on failure.
  Qz_ComponentWrapper* CreateDesignComponent(Qz_Container* container, Qz_RegComp* entry, int left, int top,
                                             int right, int bottom, const wchar_t* idBase);
  // The first Id "<base><n>" (n from 0, blanks left out) that no component of
  // the container has, without regard to case (one pass over its Ids).
  static Qz_WString FreeComponentId(Qz_Container* container, const wchar_t* base);
  // Writes a component's default size into the project's Start XML; 1 done.
  static int RememberComponentSize(ProjectRecord* project, const wchar_t* regId, int height, int width);
  // The component keeps its contents as XML.
  static int HasContentsXml(Qz_ComponentWrapper* wrapper);
  // A style-two component gets its toolbar image as its design bitmap.
  void SetComponentBitmap(Qz_NxdCompItem* entry);
  // Inserts the missing explorer nodes of a path below parent; the last
  // node inserted, or null.
  HTREEITEM EnsureTreePath(const wchar_t* path, HTREEITEM parent);
  // The window order of a container's components follows its list: the
  // later, the higher (as hit testing finds them). The selection canvas
  // repaints over a component window after it paints.
  static void StackWindowOnTop(HWND wnd);
  static void StackByListOrder(Qz_ComponentWrapperList* list);
  // Puts a wrapper at a place of its list, and its window in that order.
  static void MoveWrapperTo(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper, int place);
  static void BringWrapperToFront(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper);
  static void SendWrapperToBack(Qz_ComponentWrapperList* list, Qz_ComponentWrapper* wrapper);

  // Platform hooks.
  void CreateComponentInfo(Qz_ComponentWrapper* wrapper) override;
  // The form's window is the design surface's (Qz_NxdFormWin32).
  int OnCreateComponent(int n, HWND* out) override;
  using Qz_MainForm::OnCreateComponent;
  void OnSetEnable(int) override { OnRedraw(1); }
  int ClickEscapeComponent(Qz_Component*) override { return 0; }
  void SetPoint(int, int) override {}
  void SetStatus(const wchar_t*) override {}

 public:
  // The design page's part of registering a component: its registry type
  // and image, bitmap, the canvases' order, the property bar's selector and
  // the explorer's nodes, the holder's scroll range.
  void OnComponentRegistered(Qz_NxdCompItem* e, Qz_NxdCompItem* parent, int pageIndex);
  void AddTreeNodes(Qz_NxdCompItem* e, Qz_RegComp* reg);
  static HTREEITEM InsertKind6(class CNxdTreeView* tree, HTREEITEM parent, const wchar_t* text, int image);
  int TreeImageOfPath(const wchar_t* path, class CNxdTreeView* tree);
  // Makes (or answers) the design surface's window of the form.
  HWND MakeDesignWindow();

 private:
  INxdDesignSide* m_pDesignSide = nullptr;
  void ReadVariables(Qz_DOMElement* window);
  void WriteVariables(Qz_DOMElement* window);
  Qz_NxdCompList* m_pCompList;
  INxdFormViewServices* m_pOwnerView = nullptr;
  Qz_NxdFormDlg* m_pDesignPage = nullptr;
  int m_nViewLinked = 0;
  Qz_VariableList m_shared, m_global, m_appGlobal;
  int m_nCacheLevel;
};

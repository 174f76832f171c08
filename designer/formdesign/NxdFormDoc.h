// The form document of the designer's form template: it holds nothing of
// its own (the form lives in the project's form item and in the view, which
// answers for unsaved changes), and the template that makes it with its MDI
// child frame and form view.
#pragma once
#include <mfclayer.h>

class ProjectFormItem;
class CChildFrame;

class CChildDoc : public CDocument {
  DECLARE_DYNCREATE(CChildDoc)
 public:
  CChildDoc();
  ~CChildDoc() override;
  // The view answers; the document's own flag is never set.
  BOOL IsModified() override { return FALSE; }
  void SetModifiedFlag(BOOL) override {}
};

// Registers the form template (resource resId: its menu and document
// string) with the application; the template is kept for opening forms.
CDocTemplate* NxdRegisterFormTemplate(CWinApp* app, UINT resId);
CDocTemplate* NxdGetFormTemplate();

// Opens the form item in a new window of the form template: the frame is
// bound to the item before the view's first update, which loads the form.
// The new frame, or null when it could not be made.
CChildFrame* NxdOpenFormWindow(ProjectFormItem* item);

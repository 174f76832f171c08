/*
 * Keeps the one form template of the application and opens project form items through it, making
 * document and frame step by step so that the item is attached before the view's first update;
 * nothing opens until the template is registered.
 */
#include "NxdFormDoc.h"

#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProjectItems.h"

IMPLEMENT_DYNCREATE(CChildDoc, CDocument)

CChildDoc::CChildDoc() = default;
CChildDoc::~CChildDoc() = default;

namespace {
CDocTemplate* g_formTemplate = nullptr;
}

CDocTemplate* NxdRegisterFormTemplate(CWinApp* app, UINT resId) {
  // A second registration returns the first template and ignores resId.
  if (g_formTemplate) return g_formTemplate;
  g_formTemplate =
      new CMultiDocTemplate(resId, RUNTIME_CLASS(CChildDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CChildView));
  app->AddDocTemplate(g_formTemplate);
  return g_formTemplate;
}

CDocTemplate* NxdGetFormTemplate() { return g_formTemplate; }

CChildFrame* NxdOpenFormWindow(ProjectFormItem* item) {
  CDocTemplate* tmpl = g_formTemplate;
  if (!tmpl || !item || !item->m_pDoc) return nullptr;
  CDocument* doc = tmpl->CreateNewDocument();
  if (!doc) return nullptr;
  auto* frame = static_cast<CChildFrame*>(tmpl->CreateNewFrame(doc, nullptr));
  if (!frame) {
    delete doc;
    return nullptr;
  }
  // The template's OpenDocumentFile, which would normally make this call, is bypassed here.
  doc->OnNewDocument();
  CChildView* view = frame->FindFormView();
  if (!view) {
    frame->DestroyWindow();
    return nullptr;
  }
  frame->AttachProjectItem(item->m_pOwner, item, view);
  // The view's first update makes the pages and loads the form.
  tmpl->InitialUpdateFrame(frame, doc, TRUE);
  return frame;
}

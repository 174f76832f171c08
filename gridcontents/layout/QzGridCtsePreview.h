// The cell preview: what a cell shows at run time, from the first record
// of the dataset the grid is bound to and from its expressions, evaluated
// by the platform's expression evaluator.
#pragma once

#include "QzGridU.h"

#include <qz/QzDataset.h>
#include <qz/QzExpr.h>
#include <qz/QzValue.h>
#include <qz/QzProject.h>

class Qz_Component;
class Qz_Container;

// The grid component's form as the preview needs it.
class QzGridPreviewForm {
 public:
  virtual ~QzGridPreviewForm() {}
  // The form's script (null: none).
  virtual Qz_Script* GetScript() = 0;
  // The form's dataset of that name; null when there is none.
  virtual Qz_Dataset* FindDataset(const wchar_t* name) = 0;
  // The grid component's "BindDataset"; 0 when it cannot be read.
  virtual int GetBindDatasetName(Qz_WString& name) = 0;
};

// The preview form of a grid component in its form (the component's
// container): the form's script, its datasets and the component's
// "BindDataset". Without a component or form it has none of them.
class QzGridComponentPreviewForm : public QzGridPreviewForm {
 public:
  explicit QzGridComponentPreviewForm(Qz_Component* component = nullptr) : m_component(component) {}
  void SetComponent(Qz_Component* component) { m_component = component; }
  Qz_Script* GetScript() override;
  Qz_Dataset* FindDataset(const wchar_t* name) override;
  int GetBindDatasetName(Qz_WString& name) override;

 private:
  Qz_Container* Form() const;
  Qz_Component* m_component;
};

class QzGridCtsePreview {
 public:
  void SetForm(QzGridPreviewForm* form) { m_form = form; }
  QzGridPreviewForm* GetForm() const { return m_form; }

  // The bound dataset, looked up until found, then kept.
  Qz_Dataset* GetBindDataset();
  Qz_WString GetCellDisplayText(Qz_Dataset* ds, const Qz_GridCell* cell, int& empty);
  double GetCellNumber(Qz_Dataset* ds, const Qz_GridCell* cell, int& empty);
  int GetCellInteger(Qz_Dataset* ds, const Qz_GridCell* cell);
  Qz_WString GetComboDisplayText(Qz_Dataset* ds, const Qz_GridCell* cell);
  // A colour value, -1 when none.
  int EvalColorExpr(int band, const wchar_t* expr);
  int EvalAlign(const Qz_GridCell* cell);
  int EvalVAlign(const Qz_GridCell* cell);
  int EvalDisplayType(const Qz_GridCell* cell);
  // The project's domains (null: none); a cell with a "domainid" whose
  // dotted path resolves level by level shows the last item's text.
  void SetDomains(const Qz_DomainElemList* domains) { m_domains = domains; }
  int GetDomainText(const Qz_GridCell* cell, Qz_WString& text) const;
  // The grid component's font, which a font expression completes.
  void SetBaseFont(const Qz_FontInfo& font) { m_baseFont = font; }
  // The font a cell's font expression gives at the cell's row: 1 and the
  // font's description, or 0 when the cell has no font expression or it
  // yields no text.
  int EvalFont(const Qz_GridCell* cell, Qz_FontInfo& font);

 private:
  int Evaluate(Qz_Dataset* ds, int row, const wchar_t* expr, Qz_Variant& out);
  int ReadValue(Qz_Dataset* ds, const Qz_GridCell& cell, int kind, Qz_Variant& out);
  Qz_WString MaskOf(Qz_Dataset* ds, const Qz_GridCell& cell);
  Qz_WString Format(Qz_Dataset* ds, const Qz_GridCell& cell, const Qz_Variant& v, int& empty);

  QzGridPreviewForm* m_form = nullptr;
  Qz_Dataset* m_bound = nullptr;
  Qz_DatasetCtx m_ctx;
  Qz_FontInfo m_baseFont;
  const Qz_DomainElemList* m_domains = nullptr;
};

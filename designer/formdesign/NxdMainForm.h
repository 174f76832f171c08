// The live form of a design page: a platform form that reports every object
// the platform builds to the designer's object list, and the form XML
// written from it and read into it.
#pragma once

#include "NxdCompList.h"

#include <qz/QzResult.h>
#include <qz/QzXml.h>

// Cache levels and their "Cache" Type texts: 0 "none", 1 no text (no Cache
// element), 2 "static", 3 "session", 4 "dynamic".
const wchar_t* CacheLevelToText(int level);
int CacheTextToLevel(const wchar_t* text);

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

  // Platform hooks.
  void CreateComponentInfo(Qz_ComponentWrapper* wrapper) override;
  void OnSetEnable(int) override { OnRedraw(1); }
  int ClickEscapeComponent(Qz_Component*) override { return 0; }
  void SetPoint(int, int) override {}
  void SetStatus(const wchar_t*) override {}

 private:
  void ReadVariables(Qz_DOMElement* window);
  void WriteVariables(Qz_DOMElement* window);
  Qz_NxdCompList* m_pCompList;
  Qz_VariableList m_shared, m_global, m_appGlobal;
  int m_nCacheLevel;
};

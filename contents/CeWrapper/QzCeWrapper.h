// QzCeWrapper320U: contents editors. A contents editor is a frame module
// named after a component type (type + "Ctse320" + "U") whose object
// "ContentsEditor" is a QzCeService. The designer loads and runs one
// through a QzCeSvcWrapper:
//
//   QzCeSvcWrapper w;
//   if (w.CreateEditorSvc(type) == 0) {     // plain type names only
//     w.SetParentWnd(bar); w.SetComponentList(list); w.SetComponent(comp);
//     if (!xml.IsEmpty()) w.SetXml(xml);
//     w.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1); ...
//     CeRunParams params = {...};
//     if (w.Run(&params) == 1) w.GetXml(xml);
//     w.FreeService();
//   }
//
// The service holds no pointer beyond the run: window, list and component
// stay the caller's.
#pragma once

#include <qz/QzFrameLib.h>

#if defined(QZCE_BUILD)
#define QZCE_API __declspec(dllexport)
#else
#define QZCE_API __declspec(dllimport)
#endif

class CWnd;
class Qz_PlatformGlobal;
class Qz_AppGroup;
class Qz_MainForm;
class Qz_NxdCompList;
class Qz_NxdCompItem;
class Qz_Component;

// The block the designer hands to Run, six pointer-sized words. It lives on
// the caller's stack for the run only: an editor copies what it needs.
struct CeRunParams {
  Qz_PlatformGlobal* pGlobal;   // the project's runtime global object
  Qz_AppGroup* pAppGroup;       // the form's application group
  Qz_MainForm* pForm;           // the live form (null for the Global document)
  void* pDatasetLookup;         // the designer's lookup list of the form's datasets
  Qz_NxdCompItem* pCompItem;    // the edited component's entry in the list
  INT_PTR nRunFlag;             // the property bar's run flag
};
static_assert(sizeof(CeRunParams) == 6 * sizeof(void*), "six pointer-sized words");

// The run results.
enum { QZCE_RUN_SAVED = 1, QZCE_RUN_NOT_SAVED = 2 };

// The service name and version of contents-editor modules.
#define QZCE_SERVICE_NAME L"ContentsEditor"
enum { QZCE_SERVICE_VERSION = 1000 };

// ---------------------------------------------------------------------------
// QzCeService: the base of every contents-editor service
// ---------------------------------------------------------------------------

class QZCE_API QzCeService : public Qz_Service {
 public:
  QzCeService();
  QzCeService(const QzCeService& other);
  QzCeService& operator=(const QzCeService& other);
  ~QzCeService() override;

  // Shows the editor; 1 when the contents were saved, any other value when
  // not. The base shows nothing and answers 2.
  virtual int Run(CeRunParams* params);
  virtual void SetParentWnd(CWnd* parent);
  virtual void SetComponentList(Qz_NxdCompList* list);
  virtual void SetComponent(Qz_Component* component);
  // Copies the contents XML out; 1.
  virtual int GetXml(Qz_WString& xml);
  // Stores a copy of the contents XML (null is empty); 1.
  virtual int SetXml(const wchar_t* xml);

  UINT GetCodePage() const { return m_nCodePage; }
  // 0 stands for the locale code page.
  void SetCodePage(UINT codePage);
  // A new name is added (1, or 0 when the list refuses it). An existing name
  // is replaced only with overwrite set (1); otherwise it keeps its value (0).
  int SetBasicProperty(const wchar_t* name, const Qz_Variant& value, int overwrite);
  // The value of that name, or null.
  const Qz_Variant* GetBasicProperty(const wchar_t* name) const;

  CWnd* GetParentWnd() const { return m_pParentWnd; }
  Qz_NxdCompList* GetComponentList() const { return m_pCompList; }
  Qz_Component* GetComponent() const { return m_pComponent; }
  const Qz_WString& GetXmlText() const { return m_strXml; }
  const Qz_VariableList& GetBasicProperties() const { return m_basicProps; }

 protected:
  CWnd* m_pParentWnd;
  UINT m_nCodePage;
  Qz_WString m_strXml;
  Qz_VariableList m_basicProps;
  Qz_NxdCompList* m_pCompList;   // not owned
  Qz_Component* m_pComponent;    // not owned
};

// ---------------------------------------------------------------------------
// QzCeSvcWrapper: the caller's side of one contents-editor run
// ---------------------------------------------------------------------------

class QZCE_API QzCeSvcWrapper : public Qz_SvcWrapper {
 public:
  QzCeSvcWrapper();
  ~QzCeSvcWrapper() override;

  // Each forwards to the loaded service; without one (or when the loaded
  // object is not a QzCeService): Run 2, GetXml/SetXml/GetCodePage/
  // SetBasicProperty 0, GetBasicProperty null, the setters nothing.
  virtual int Run(CeRunParams* params);
  virtual void SetParentWnd(CWnd* parent);
  virtual UINT GetCodePage();
  virtual void SetCodePage(UINT codePage);
  virtual void SetComponentList(Qz_NxdCompList* list);
  virtual int GetXml(Qz_WString& xml);
  virtual int SetXml(const wchar_t* xml);
  virtual int SetBasicProperty(const wchar_t* name, const Qz_Variant& value, int overwrite);
  virtual const Qz_Variant* GetBasicProperty(const wchar_t* name);
  virtual void SetComponent(Qz_Component* component);

  // The editor module of a component type: type + "Ctse320" + "U". The type
  // comes from a form file, so only a plain name of letters, digits and '_'
  // is taken (answers 1); anything else (a path, a dot, a drive, blanks)
  // answers 0 and leaves module empty.
  static int GetModuleName(const wchar_t* componentType, Qz_WString& module);
  // Loads the editor of a component type from the program folder and
  // creates its "ContentsEditor" service (no provider, version 1000, the
  // module name as file and instance, flag 0). Answers 0, or
  // QZ_FRAME_ERR_NOT_LOADED for a refused type or a module that does not
  // load, QZ_FRAME_ERR_NO_OBJECT when the module makes no contents-editor
  // service, QZ_FRAME_ERR_INIT; nothing stays loaded after a failure.
  int CreateEditorSvc(const wchar_t* componentType);

  // The held service as a contents editor, or null.
  QzCeService* GetCeService() const;

 private:
  // A wrapper owns its module and service: it is not copied.
  QzCeSvcWrapper(const QzCeSvcWrapper&) = delete;
  QzCeSvcWrapper& operator=(const QzCeSvcWrapper&) = delete;
};

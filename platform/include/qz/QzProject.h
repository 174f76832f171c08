// QzPlatformLib320U: the project objects. One Qz_PlatformGlobal per
// project Start XML, made by the process's Qz_PlatformGlobalMng, with what
// the Start XML declares: application and data groups, the component
// registry, protocols, style templates, variables, user colours, the menu,
// the MDI information and dock bars, the domain, extension modules, the
// image resource and the Global part (script, data objects, service
// objects, datasets).
//
// Loading: Init, then GetCIMainInfo. The Start XML is read at once, and
// every callback to the event handler is posted to a hidden window of the
// calling thread, so that each runs after GetCIMainInfo has returned, in
// this order: OnItemLoaded("OrvanMain", key, path) once every section is
// read, OnItemLoaded("OrvanImage", group, url) per image resource read (the
// project's first, then the groups' in their order), OnJobComplete
// ("OrvanMain", key, path) last; IsReady() is non-zero from then on. A load
// that fails posts OnLoadError("OrvanMain", path, result) instead and no
// job-complete.
//
// Names of the Start XML (tags and attributes) are matched without regard
// to letter case. Relative URLs count from the Start XML's folder.
#pragma once

#include <qz/QzPlatform.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzDataObject.h>

class Qz_PlatformGlobal;

// File types of a group's URLs.
enum QzFileType { QZ_FILE_FORM = 0, QZ_FILE_RESOURCE = 1, QZ_FILE_SCRIPT = 2 };

// Cache levels of groups and resources ("none", "static", "session",
// "dynamic"; "session" when not written). Nothing is cached: files are read
// from their URLs every time.
enum { QZ_CACHE_NONE = 0, QZ_CACHE_STATIC = 2, QZ_CACHE_SESSION = 3, QZ_CACHE_DYNAMIC = 4 };

// ---------------------------------------------------------------------------
// Application and data groups
// ---------------------------------------------------------------------------

class Qz_AppGroupList;

// An application group (an "AppGroup" entry), a data group (a "DataGroup"
// entry), or a sub-group of either: the script sub-group (kind 0: the
// form and script folders) and the resource sub-group (kind 1: the image
// resource file).
class QZPLAT_API Qz_AppGroup {
 public:
  enum { SUBGROUP_SCRIPT = 0, SUBGROUP_RESOURCE = 1 };
  Qz_AppGroup();
  virtual ~Qz_AppGroup();

  // Fills the group from an "AppGroup" element: Prefix, Title, Type,
  // CacheLevel, Ext, Version, Language, CodePage; the children Script
  // (Baseurl, ScriptUrl, CacheLevel, Ext), Resource (Url, CacheLevel,
  // Ext) and Variables/Var (Id, Value). codePage and lcid stand where the
  // element gives none. Answers 1, or 0 (the group emptied) without an
  // element or a Prefix. The resource's images are read by
  // ResetResourceInfo, not here.
  int SetAppGroup(UINT codePage, int lcid, const Qz_DOMElement* element, Qz_PlatformGlobal* global = nullptr);
  // Fills a data group from a "DataGroup" element: Prefix, Baseurl,
  // CacheLevel, Ext, Version, CodePage, Language, Type, TrMethod,
  // Streamver. Answers 1, or 0 as above.
  int SetDataGroup(UINT codePage, int lcid, const Qz_DOMElement* element, Qz_PlatformGlobal* global = nullptr);
  // Empties everything, sub-groups and images included.
  void Clear();

  int IsDataGroup() const { return m_bDataGroup; }
  const Qz_WString& GetName() const { return m_strName; }
  void SetName(const wchar_t* name) { m_strName.Set(name); }
  const Qz_WString& GetTitle() const { return m_strTitle; }
  void SetTitle(const wchar_t* t) { m_strTitle.Set(t); }
  // "Form", "js", "wq", "file"; data groups: "ASP", "JSP", "SAP", "LDB",
  // "VqServer", "PHP" ...
  const Qz_WString& GetType() const { return m_strType; }
  void SetType(const wchar_t* t) { m_strType.Set(t); }
  const Qz_WString& GetExt() const { return m_strExt; }
  void SetExt(const wchar_t* ext) { m_strExt.Set(ext); }
  const Qz_WString& GetVersion() const { return m_strVersion; }
  void SetVersion(const wchar_t* v) { m_strVersion.Set(v); }
  UINT GetCodePage() const { return m_nCodePage; }
  void SetCodePage(UINT cp) { m_nCodePage = cp; }
  int GetLCID() const { return m_nLCID; }
  void SetLCID(int lcid) { m_nLCID = lcid; }
  int GetCacheLevel() const { return m_nCacheLevel; }
  void SetCacheLevel(int level) { m_nCacheLevel = level; }
  const Qz_WString& GetTrMethod() const { return m_strTrMethod; }
  const Qz_WString& GetStreamVer() const { return m_strStreamVer; }
  Qz_VariableList* GetVariableList() { return &m_vars; }

  // The group's own URL as written: a data group's Baseurl, a sub-group's
  // folder or file. Callers make it absolute. (The global is accepted for
  // the callers that pass it.)
  const Qz_WString& GetURL(Qz_PlatformGlobal* global = nullptr) const { return m_strURL; }
  void SetURL(const wchar_t* url) { m_strURL.Set(url); }
  // A group's URL of a file type as written in the Start XML: forms the
  // script sub-group's Baseurl, resource the resource sub-group's Url,
  // scripts the ScriptUrl (a data group answers its Baseurl for every
  // type). prefix names the sub-groups (null or empty: the group's name).
  Qz_WString GetBaseURL(int fileType, const wchar_t* prefix = nullptr) const;
  // The script folder as written (the script sub-group's ScriptUrl).
  Qz_WString GetScriptURL() const;
  void SetScriptURL(const wchar_t* url) { m_strScriptURL.Set(url); }

  // A sub-group of a kind and name (any case), or null; AddAppGroup makes
  // it when missing.
  Qz_AppGroup* GetAppGroup(int kind, const wchar_t* name);
  Qz_AppGroup* AddAppGroup(int kind, const wchar_t* name);
  int GetKind() const { return m_nKind; }

  // The images of the group's resource (read by ResetResourceInfo), or
  // null when none was read. cacheKey is the text the project's cache
  // manager holds for the group.
  Qz_ImageItemList* GetImageList(const wchar_t* cacheKey = nullptr);
  // Binds the resource sub-group of name to url and reads its image block
  // (url relative to the Start XML's folder). Answers 1 when images were
  // read, 0 when the file is missing or not an image block (the list is
  // then left empty). The global's handler is told OrvanImage (posted).
  int ResetResourceInfo(Qz_PlatformGlobal* global, const wchar_t* name, const wchar_t* version, const wchar_t* url,
                        int cacheLevel, const wchar_t* ext);

  // The full path of a file of the group: rest is the file's name
  // ("orders"), made into the form base URL + rest + ".xml" (fileType 0),
  // the script base URL + rest + ".js" (2, unless rest ends in ".js") or
  // the resource folder + rest (1), and made absolute against the Start
  // XML's folder of the container's global. Answers 1, or 0 when the group
  // has no URL for that type.
  int MakeURL(Qz_WString& out, const wchar_t* rest, int fileType, Qz_Container* container) const;
  // "grp::file" -> "grp" and "file"; a text without "::" gives an empty
  // group and the whole text. Answers 1 when the text held "::".
  static int SeperateAppGroupID(const wchar_t* text, Qz_WString& group, Qz_WString& file);

 private:
  Qz_AppGroup(const Qz_AppGroup&) = delete;
  Qz_AppGroup& operator=(const Qz_AppGroup&) = delete;
  void ReadCommon(UINT codePage, int lcid, const Qz_DOMElement* e);
  Qz_WString m_strName, m_strTitle, m_strType, m_strExt, m_strVersion, m_strURL, m_strScriptURL;
  Qz_WString m_strTrMethod, m_strStreamVer;
  UINT m_nCodePage;
  int m_nLCID;
  int m_nCacheLevel;
  int m_nKind;  // -1 for a group, 0 or 1 for a sub-group
  int m_bDataGroup;
  Qz_VariableList m_vars;
  Qz_PtrList m_subGroups;  // Qz_AppGroup*, owned
  Qz_ImageItemList* m_pImages;
};

// A data group of the data-group editor: the same object.
class QZPLAT_API Qz_DataGroup : public Qz_AppGroup {
 public:
  Qz_DataGroup();
  ~Qz_DataGroup() override;
};

// An owning list of groups; names are unique without regard to case.
class QZPLAT_API Qz_AppGroupList {
 public:
  Qz_AppGroupList();
  ~Qz_AppGroupList();
  int Count() const { return m_items.Count(); }
  // Null outside the list or for an unknown name.
  Qz_AppGroup* GetItem(int i) const;
  Qz_AppGroup* GetItem(const wchar_t* name) const;
  // Takes the group; answers its index, or -1 (not taken) for a null
  // group or a name the list holds.
  int Add(Qz_AppGroup* group);
  // Takes the group out of the list (the caller owns it then); answers 1
  // when found.
  int Remove(Qz_AppGroup* group);
  // Deletes every group.
  void Clear();

 private:
  Qz_AppGroupList(const Qz_AppGroupList&) = delete;
  Qz_AppGroupList& operator=(const Qz_AppGroupList&) = delete;
  Qz_PtrList m_items;  // Qz_AppGroup*, owned
};

// ---------------------------------------------------------------------------
// Style templates
// ---------------------------------------------------------------------------

// A "style" entry of "GlobalStyle": an ID, the normal and fixed fonts and
// fifteen colours (extended values, 0xFFFFFFFF when not set).
class QZPLAT_API Qz_StyleTemplate {
 public:
  enum { COLOR_COUNT = 15 };
  Qz_StyleTemplate();
  // Reads ID, Font, FixedFont, TextColor, WindowColor, ButtonColor,
  // Formcolor, EditColor, DisableColor, DisablebkColor, BorderColor,
  // DkshadowColor, Hilight3dColor, HilightTextColor, HilightColor,
  // ShadowColor, Face3dColor, Light3dColor. Answers 1, or 0 (the template
  // left as it was) without an ID.
  int Set(const Qz_DOMElement* element, Qz_PlatformGlobal* global = nullptr);
  const Qz_WString& GetID() const { return m_strID; }
  void SetID(const wchar_t* id) { m_strID.Set(id); }
  // kind: Qz_StyleFontKind (0 fixed, 1 normal).
  const Qz_FontInfo& GetFont(int kind) const { return kind == QZ_STYLEFONT_FIXED ? m_fixedFont : m_font; }
  void SetFont(int kind, const Qz_FontInfo& font);
  DWORD GetColor(int i) const { return i >= 0 && i < COLOR_COUNT ? m_colors[i] : 0xFFFFFFFF; }
  void SetColor(int i, DWORD value);
  // The attribute name of colour i, null outside.
  static const wchar_t* GetColorName(int i);
  // The template's colour for a component colour setting (Qz_ColorKind),
  // 0xFFFFFFFF when it sets none.
  DWORD GetComponentColor(int kind) const;
  // Both fonts default and every colour unset.
  int IsDefault() const;
  void SetDefault();

 private:
  Qz_WString m_strID;
  Qz_FontInfo m_font, m_fixedFont;
  DWORD m_colors[COLOR_COUNT];
};

class QZPLAT_API Qz_StyleTemplateList {
 public:
  Qz_StyleTemplateList();
  Qz_StyleTemplateList(const Qz_StyleTemplateList& other);
  Qz_StyleTemplateList& operator=(const Qz_StyleTemplateList& other);
  ~Qz_StyleTemplateList();
  int Count() const { return m_items.Count(); }
  // Null outside the list; by id without regard to case, null when absent.
  Qz_StyleTemplate* GetSafeItem(int i) const;
  Qz_StyleTemplate* GetSafeItem(const wchar_t* id) const;
  // A template of the same id (any case) is replaced in place; answers the
  // index.
  int Add(const Qz_StyleTemplate& t);
  int Remove(int i);
  void Clear();

 private:
  Qz_PtrList m_items;  // Qz_StyleTemplate*, owned
};

// ---------------------------------------------------------------------------
// The domain
// ---------------------------------------------------------------------------

class Qz_DomainElement;

// The items of one level of the domain, in file order. Copies are deep.
class QZPLAT_API Qz_DomainElemList {
 public:
  Qz_DomainElemList();
  Qz_DomainElemList(const Qz_DomainElemList& other);
  Qz_DomainElemList& operator=(const Qz_DomainElemList& other);
  ~Qz_DomainElemList();
  int Count() const { return m_items.Count(); }
  Qz_DomainElement* GetAt(int i) const;
  // By id without regard to case.
  Qz_DomainElement* Find(const wchar_t* id) const;
  // A dotted path of ids ("Code.ShortCode"), level by level.
  Qz_DomainElement* FindPath(const wchar_t* path) const;
  int Add(const Qz_DomainElement& e);
  void Clear();

 private:
  Qz_PtrList m_items;  // Qz_DomainElement*, owned
};

// One item of the domain file: its attributes and its sub-items.
class QZPLAT_API Qz_DomainElement {
 public:
  Qz_DomainElement();
  // Reads an "item" element and its "item" children. Answers 1.
  int Set(const Qz_DOMElement* element);
  // The id, which is also the item's name in a dotted path.
  const Qz_WString& GetName() const { return m_strId; }
  const Qz_WString& GetID() const { return m_strId; }
  const Qz_WString& GetText() const { return m_strText; }
  const Qz_WString& GetFormat() const { return m_strFormat; }
  const Qz_WString& GetType() const { return m_strType; }
  // -1 when not given, else 0 or 1.
  int GetVisible() const { return m_nVisible; }
  int GetEnable() const { return m_nEnable; }
  // -1 when not given.
  int GetLimit() const { return m_nLimit; }
  int GetDecimal() const { return m_nDecimal; }
  Qz_DomainElemList* GetChildList() { return &m_children; }
  const Qz_DomainElemList* GetChildList() const { return &m_children; }

 private:
  Qz_WString m_strId, m_strText, m_strFormat, m_strType;
  int m_nVisible, m_nEnable, m_nLimit, m_nDecimal;
  Qz_DomainElemList m_children;
};

// The project's domain, read from the domain file the Start XML names.
class QZPLAT_API Qz_ExprDomain {
 public:
  Qz_ExprDomain();
  // Reads the items of a domain document (the root "domain" and its "item"
  // tree); startXmlPath is kept for the file's relative name. Answers the
  // number of top-level items, or -1 for a document without a root.
  int LoadXMLData(const wchar_t* startXmlPath, const Qz_XmlDOM& doc);
  // Reads a domain file; -1 when it is missing or not XML.
  int LoadFile(const wchar_t* path);
  Qz_DomainElemList* GetList() { return &m_items; }
  void Clear() { m_items.Clear(); }

 private:
  Qz_DomainElemList m_items;
  Qz_WString m_strStartXml;
};

// ---------------------------------------------------------------------------
// Cache manager
// ---------------------------------------------------------------------------

// The project's cache folder and the groups it serves. Nothing is cached:
// files are read from their URLs every time, so Stop has nothing to stop.
class QZPLAT_API Qz_CacheMng {
 public:
  Qz_CacheMng();
  void SetCacheFolder(const wchar_t* folder) { m_strFolder.Set(folder); }
  const Qz_WString& GetCacheFolder() const { return m_strFolder; }
  // Records that the cache serves the group (not owned).
  void SetAppGroup(Qz_AppGroup* group);
  int IsServing(const Qz_AppGroup* group) const { return m_groups.Find((void*)group) >= 0; }
  // The image-list key of a group: the cache folder + "\" + the group's
  // name (the project's own resource: the cache folder).
  Qz_WString GetImageListKey(const Qz_AppGroup* group) const;
  // Answers 0.
  int Stop(void* reserved, int wait);

 private:
  Qz_WString m_strFolder;
  Qz_PtrList m_groups;
};

// ---------------------------------------------------------------------------
// Protocol adaptors and extension modules
// ---------------------------------------------------------------------------

// The scripted object of a protocol module (component marker 0).
class QZPLAT_API Qz_ProtocolAdaptor : public Qz_ExprObject {
 public:
  Qz_ProtocolAdaptor();
  ~Qz_ProtocolAdaptor() override;
  int GetObjType() override { return QZ_OBJ_PROTOCOL; }
  // Runs a transaction; answers 0. The base has no transport (-1).
  virtual int Request(const wchar_t* url, const wchar_t* method, Qz_VariableList& vars, Qz_DatasetList& datasets,
                      Qz_Result& result);
  // The project global whose Protocols entry made the adaptor (its
  // GetContainer), so that a request finds the project's groups.
  void SetOwner(Qz_Container* owner) { m_pContainer = owner; }
};

// One entry per "Protocols/Protocol": its Id, the module its Name gives,
// and the module's object with the element's attributes set as its
// properties. Loaded only in real mode (the designer loads protocol
// modules itself).
class QZPLAT_API Qz_ProtocolAdpWrapMng {
 public:
  struct Entry {
    Qz_WString id;
    Qz_WString module;
    Qz_Module* loaded;
    Qz_ProtocolAdaptor* object;
  };
  Qz_ProtocolAdpWrapMng();
  ~Qz_ProtocolAdpWrapMng();
  // Loads every protocol of the section from the component folder; an
  // entry whose module does not load is reported and left out. Answers
  // the number loaded.
  int Load(const Qz_DOMElement* protocols, const wchar_t* componentFolder, Qz_Container* reportTo);
  int Count() const { return m_items.Count(); }
  const Entry* GetAt(int i) const;
  // By Id without regard to case.
  const Entry* GetItem(const wchar_t* id) const;
  void Clear();

 private:
  Qz_ProtocolAdpWrapMng(const Qz_ProtocolAdpWrapMng&) = delete;
  Qz_ProtocolAdpWrapMng& operator=(const Qz_ProtocolAdpWrapMng&) = delete;
  Qz_PtrList m_items;  // Entry*, owned
};

// An "EXTAPIS/EXTAPI" entry: its Name and Version and, at run time, the
// service "EXTAPI" of "<Name>320U.dll" in the component folder.
struct QZPLAT_API Qz_ExtModule {
  Qz_ExtModule();
  ~Qz_ExtModule();
  Qz_WString name;
  Qz_WString version;
  Qz_SvcWrapper* wrapper;  // null when not loaded
};

// Data objects and web-service objects: qz/QzDataObject.h.

// ---------------------------------------------------------------------------
// The project global
// ---------------------------------------------------------------------------

// The application event ids of the global's event table. The error
// event has the number 2, as on forms and containers.
enum {
  QZ_EV_APP_ONACTIVATE = 99970,
  QZ_EV_APP_ONBEFOREEXIT,
  QZ_EV_APP_ONCOMMUNICATION,
  QZ_EV_APP_ONCONNECTMSG,
  QZ_EV_APP_ONCOPYDATA,
  QZ_EV_APP_ONDEACTIVATE,
  QZ_EV_APP_ONDETECTLAUNCHINGBROWSER,
  QZ_EV_APP_ONERROR = 2,
  QZ_EV_APP_ONEXIT = 99978,
  QZ_EV_APP_ONINIT,
  QZ_EV_APP_ONKEYDOWN,
  QZ_EV_APP_ONLOADCOMPLETED,
  QZ_EV_APP_ONMOVE,
  QZ_EV_APP_ONSIZE
};

// The state word's bits.
enum {
  QZ_STATE_COMM_WAIT = 0x1,
  QZ_STATE_FOCUS_CHANGE = 0x4,
  QZ_STATE_IN_NCCOMMAND = 0x40
};

class QZPLAT_API Qz_PlatformGlobal : public Qz_Container {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // startXmlPath: the project's Start XML (normally given by the manager).
  explicit Qz_PlatformGlobal(const wchar_t* startXmlPath = nullptr);
  ~Qz_PlatformGlobal() override;

  // Sets the project up: the application key, the cache, script and
  // component folders, the start URL, the retry count, the time-out in
  // seconds, the layout or device name, the screen size, the mode (1 design
  // or preview, 0 run time) and an extra text. Answers 0, or
  // QZ_ERR_PLATFORM_START when the Start XML does not exist.
  int Init(const wchar_t* appKey, const wchar_t* cacheFolder, const wchar_t* scriptFolder,
           const wchar_t* componentFolder, const wchar_t* startUrl, int retry, int timeout,
           const wchar_t* layoutOrDevice, int screenWidth, int screenHeight, int mode, const wchar_t* extra = L"");
  // Starts the load (see the top of this file). Answers 0 when it started,
  // QZ_ERR_PLATFORM_START before Init. handler may be null (nothing is told);
  // container is the form the load is for (kept, may be null).
  int GetCIMainInfo(Qz_PlatformEventHandler* handler, Qz_Container* container);
  int IsReady() const { return m_bReady; }
  // Reads the Start XML now, without callbacks; answers 0 or the load's
  // code (the reason in result when given).
  int LoadStartXml(Qz_Result* result = nullptr);
  void SetEventHandler(Qz_PlatformEventHandler* handler) { m_pHandler = handler; }
  Qz_PlatformEventHandler* GetEventHandler() const { return m_pHandler; }
  // Posts OnItemLoaded(type, id, url) to the handler, after the callbacks
  // posted before.
  void PostItemLoaded(const wchar_t* type, const wchar_t* id, const wchar_t* url);
  // Callbacks posted and not yet delivered.
  int GetPendingCallbackCount() const;

  const Qz_WString& GetStartXmlPath() const { return m_strStartXml; }
  // The Start XML's folder with a trailing backslash.
  Qz_WString GetProjectFolder() const;
  // A URL of the project made absolute: "file://" removed, "/" turned into
  // "\", relative paths counted from the Start XML's folder. http(s) and
  // "lite://" URLs are answered as they are.
  Qz_WString MakeAbsoluteURL(const wchar_t* url) const;
  const Qz_WString& GetAppKey() const { return m_strAppKey; }
  const Qz_WString& GetComponentFolder() const { return m_strComponentFolder; }
  const Qz_WString& GetScriptFolder() const { return m_strScriptFolder; }
  const Qz_WString& GetStartUrl() const { return m_strStartUrl; }
  const Qz_WString& GetLayout() const { return m_strLayout; }
  int GetRetry() const { return m_nRetry; }
  int GetTimeout() const { return m_nTimeout; }
  int GetMode() const { return m_nMode; }
  // The Start XML document as read (null before a load).
  Qz_XmlDOM* GetStartXmlDoc() { return m_pDoc; }
  // Its root "ConnectGroup" (null before a load).
  Qz_DOMElement* GetConnectGroup() const;

  // Section readers, which the editors call again after changing the
  // document. Each replaces what the section gave before; null empties it.
  void SetProtocols(const Qz_DOMElement* protocols);
  void SetAppGroups(const Qz_DOMElement* appGroups);
  void SetContainer(const Qz_DOMElement* container);
  void SetActiveX(const Qz_DOMElement* activeX);
  void SetMenu(const Qz_DOMElement* menu);
  void SetMDIInfo(const Qz_DOMElement* mdiInfo);
  void SetDockBars(const Qz_DOMElement* dockBars);
  void SetGlobalStyle(const Qz_DOMElement* globalStyle);
  void SetVariables(const Qz_DOMElement* variables);
  // Reads the domain file the "Domaininfo" element names.
  void SetDomainInfo(const Qz_DOMElement* domainInfo);
  void SetExtApis(const Qz_DOMElement* extApis);
  // The project's image resource ("Resource": Url, Ext, Version).
  void SetResource(const Qz_DOMElement* resource);
  // The Global part: the "Script" text and the "DataObjects",
  // "ServiceObjects" and "Datasets" sections.
  void SetGlobalSection(const Qz_DOMElement* connectGroup);
  // The element of a Global section that the global reads and writes: the
  // connectGroup's child of that tag, else the first at any depth in it.
  static Qz_DOMElement* FindGlobalSection(const Qz_DOMElement* connectGroup, const wchar_t* tag);
  // Writes the Global part into a ConnectGroup element: the script text as
  // the CDATA of its "Script" child, then one element per object of the
  // global's lists, written by the object itself, into the first
  // "DataObjects", "ServiceObjects" and "Datasets" elements found in it (the
  // element itself first, then at any depth). A missing element is appended
  // to the ConnectGroup; an existing one keeps its place and attributes and
  // gets new children. Answers 1, or 0 without an element.
  int SaveGlobalSection(Qz_DOMElement* connectGroup);
  // The Global script's text; setting it lists its functions again.
  const Qz_WString& GetGlobalScript() const { return m_script.GetSource(); }
  void SetGlobalScript(const wchar_t* text);
  // User colours 0 to 63: the RGB, or 0xFFFFFFFF when not defined; a text
  // that names no RGB colour (or "") undefines the colour.
  void SetUserColor(int n, const wchar_t* text);
  DWORD GetUserColor(int n) const;
  // Reads the "UserColor" element's User0 to User63.
  void SetUserColors(const Qz_DOMElement* userColor);

  // Groups.
  Qz_AppGroupList* GetAppGroupList() { return &m_appGroups; }
  Qz_AppGroupList* GetDataGroupList() { return &m_dataGroups; }
  // The application or data group of a prefix (any case), or null.
  Qz_AppGroup* GetAppGroup(const wchar_t* prefix) const;
  static int SeperateAppGroupID(const wchar_t* text, Qz_WString& group, Qz_WString& file) {
    return Qz_AppGroup::SeperateAppGroupID(text, group, file);
  }
  // The image resource.
  Qz_AppGroup* GetResourceInfo() { return &m_resource; }
  int ResetResourceInfo(const wchar_t* group, const wchar_t* version, const wchar_t* url, int cacheLevel,
                        const wchar_t* ext);
  Qz_ImageItemList* GetImageList() override { return &m_images; }
  Qz_CacheMng* GetCacheMng() { return &m_cache; }

  // Variables.
  Qz_VariableList* GetGlobalVarList() { return &m_globalVars; }
  Qz_VariableList* GetShareVarList() { return &m_shareVars; }
  // shared 0: a shared variable; 1: a global one. Answers the index.
  int AddVariable(const wchar_t* name, const wchar_t* value, int global);

  // Styles and the domain.
  Qz_StyleTemplateList* GetStyleTemplateList() { return &m_styles; }
  Qz_DomainElemList* GetDomainList() { return m_domain.GetList(); }
  Qz_ExprDomain* GetExprDomain() { return &m_domain; }
  // A domain item by its dotted path, or null.
  Qz_DomainElement* GetDomainElement(const wchar_t* id) override;

  // Protocols, extension modules, the menu and the frame sections.
  Qz_ProtocolAdpWrapMng* GetProtocolAdpWrapMng() { return &m_protocols; }
  // The interpreter of the Global script at run time (the frame control's;
  // it stays the caller's, who takes it back before it goes): the
  // application's handlers, such as a Protocol entry's OnError.
  void SetApplicationScript(Qz_Interpreter* interp) { m_pAppScript = interp; }
  Qz_Interpreter* GetApplicationScript() const { return m_pAppScript; }
  int GetExtModuleCount() const { return m_extModules.Count(); }
  Qz_ExtModule* GetExtModule(int i) const { return (Qz_ExtModule*)m_extModules.GetItem(i); }
  Qz_DOMElement* GetMenuElement() const { return m_pMenu; }
  Qz_DOMElement* GetMDIInfoElement() const { return m_pMDIInfo; }
  Qz_DOMElement* GetDockBarsElement() const { return m_pDockBars; }
  // The registration element ("Container" or "ActiveX" entry) whose Id is
  // the tag (any case), or null; IsActiveXEntry tells the two apart.
  const Qz_DOMElement* FindComponentElement(const wchar_t* tag) const;
  int IsActiveXEntry(const Qz_DOMElement* e) const;
  // Loaded forms of the project (not owned).
  void AddLoadContainer(Qz_Container* form);
  int DeleteLoadContainer(Qz_Container* form);
  int GetLoadContainerCount() const { return m_loaded.Count(); }

  // Settings of the ConnectGroup.
  const Qz_WString& GetTitle() const { return m_strTitle; }
  UINT GetCodePage() const { return m_nCodePage; }
  // The default code page: the ANSI code page of this system.
  UINT GetDefaultCodePage() const { return GetACP(); }
  int GetLanguage() const { return m_nLCID; }
  int GetLCID() const { return m_nLCID; }
  int IsRTL() const;
  const Qz_WString& GetFontText() const { return m_strFont; }
  const Qz_WString& GetStyleText() const { return m_strStyle; }
  DWORD GetState() const { return m_dwState; }
  void SetState(DWORD s) { m_dwState = s; }
  // The screen rectangle of the window the application is shown in, as
  // its host reports it (empty until then).
  void SetwindowRect(int left, int top, int width, int height) { m_rcWindow = {left, top, left + width, top + height}; }
  RECT GetWindowRect() const { return m_rcWindow; }
  int GetVersionField() const { return 0x400; }
  int IsRealMode() override { return m_nMode == 0; }

  // Errors: the global is the top of the error chain. A report goes to the
  // provider's error handlers (when it has any), to the debugger, and as a
  // log line to the event handler's OnAddLog (posted).
  int IsSystemLogMode() override;
  void OnSystemError(Qz_Result& result) override;
  Qz_Provider* GetProvider() { return &m_provider; }
  Qz_PlatformGlobal* GetPlatformGlobal() override { return this; }

  // Run time (not built): answer 1, nothing to do.
  int BeforeExit() { return 1; }
  void Exit() {}

 private:
  friend class QzGlobalPoster;
  void ClearSections();
  void ReadSections(Qz_DOMElement* root);
  void ReadGroups(Qz_AppGroupList& list, const Qz_DOMElement* appGroups, int dataGroups);
  void LoadGroupImages();
  void Deliver();
  void Queue(int kind, const wchar_t* type, const wchar_t* id, const wchar_t* url, const Qz_Result* result);
  static Qz_DOMElement* CopyOf(const Qz_DOMElement* e);

  Qz_WString m_strStartXml, m_strAppKey, m_strCacheFolder, m_strScriptFolder, m_strComponentFolder;
  Qz_WString m_strStartUrl, m_strLayout, m_strExtra;
  int m_nRetry, m_nTimeout, m_nScreenW, m_nScreenH, m_nMode;
  int m_bInit, m_bReady;
  Qz_PlatformEventHandler* m_pHandler;
  Qz_Container* m_pLoadFor;
  Qz_XmlDOM* m_pDoc;
  HWND m_hPostWnd;
  Qz_PtrList m_posted;  // callbacks waiting for their turn

  Qz_WString m_strTitle, m_strFont, m_strStyle;
  UINT m_nCodePage;
  int m_nLCID;
  DWORD m_dwState;
  RECT m_rcWindow = {};
  DWORD m_userColors[64];
  Qz_AppGroupList m_appGroups, m_dataGroups;
  Qz_AppGroup m_resource;
  Qz_ImageItemList m_images;
  Qz_CacheMng m_cache;
  Qz_VariableList m_globalVars, m_shareVars;
  Qz_StyleTemplateList m_styles;
  Qz_ExprDomain m_domain;
  Qz_ProtocolAdpWrapMng m_protocols;
  Qz_Interpreter* m_pAppScript = nullptr;
  Qz_PtrList m_extModules;      // Qz_ExtModule*, owned
  Qz_PtrList m_loaded;          // Qz_Container*, not owned
  Qz_DOMElement *m_pContainerElem, *m_pActiveXElem, *m_pMenu, *m_pMDIInfo, *m_pDockBars;
  Qz_EnvProvider m_env;
  Qz_Provider m_provider;
};

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_PlatformGlobalMng {
 public:
  Qz_PlatformGlobalMng();
  ~Qz_PlatformGlobalMng();
  void Init(const wchar_t* componentPath);
  // Destroys every global and unloads the module cache.
  void Clear();
  void SetComponentPath(const wchar_t* path);
  // The component folder as an absolute path (the program folder when none
  // was given).
  Qz_WString GetComponentPath() const;

  void SetDesignMode(int design) { m_nDesign = design; }
  int IsDesignMode() const { return m_nDesign; }
  void SetRealMode(int real) { m_nReal = real; }
  int IsRealMode() const { return m_nReal; }
  void SetServerMode(int server) { m_nServer = server; }
  int IsServerMode() const { return m_nServer; }
  void SetAboutScroll(int on) { m_nAboutScroll = on; }
  int GetAboutScroll() const { return m_nAboutScroll; }
  void SetResize(int on) { m_nResize = on; }
  int GetResize() const { return m_nResize; }
  void SetStatusBar(int on) { m_nStatusBar = on; }
  int GetStatusBar() const { return m_nStatusBar; }
  void SetTitleBar(int on) { m_nTitleBar = on; }
  int GetTitleBar() const { return m_nTitleBar; }
  void SetTraceMode(int on) { m_nTraceMode = on; }
  int GetTraceMode() const { return m_nTraceMode; }

  // The global of a Start XML: the same object for the same file (the
  // path compared after GetFullPathName, without regard to case), made on
  // the first request. Null for an empty path.
  Qz_PlatformGlobal* GetPlatformGlobal(const wchar_t* startXmlPath, Qz_Container* ctx);
  // The global of a path when one was made, else null.
  Qz_PlatformGlobal* FindPlatformGlobal(const wchar_t* startXmlPath) const;
  int GetGlobalCount() const { return m_globals.Count(); }
  // Non-zero when every global is loaded (also when there is none).
  int IsAllReady() const;
  // Destroys a global of this manager; the result's code is 0, or
  // QZ_ERR_PLATFORM_START for a global the manager does not know.
  Qz_Result DestroyPlatformGlobal(Qz_PlatformGlobal* global);

  // The handler new globals start with.
  void SetEventHandler(Qz_PlatformEventHandler* handler) { m_pHandler = handler; }
  Qz_PlatformEventHandler* GetEventHandler() const { return m_pHandler; }
  // A handler going away: every global forgets it (its callbacks not yet
  // delivered are dropped).
  void SetRemoveEventHandler(Qz_PlatformEventHandler* handler);

  Qz_ComponentModuleCache* GetModuleCache() { return &m_modules; }
  // The normalized form of a Start XML path the manager compares.
  static Qz_WString NormalizePath(const wchar_t* path);

 private:
  Qz_PlatformGlobalMng(const Qz_PlatformGlobalMng&) = delete;
  Qz_PlatformGlobalMng& operator=(const Qz_PlatformGlobalMng&) = delete;
  Qz_WString m_strComponentPath;
  int m_nDesign, m_nReal, m_nServer;
  int m_nAboutScroll, m_nResize, m_nStatusBar, m_nTitleBar, m_nTraceMode;
  Qz_PlatformEventHandler* m_pHandler;
  Qz_PtrList m_globals;  // Qz_PlatformGlobal*, owned
  Qz_ComponentModuleCache m_modules;
};

// The one manager of the process.
QZPLAT_API Qz_PlatformGlobalMng* GetPlatformGlobalMng();

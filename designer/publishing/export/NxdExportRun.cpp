// The designer's side of the documentation export (see NxdExportRun.h).
#include "NxdExportRun.h"

#include <commctrl.h>
#include <qz/QzImage.h>
#include <qz/QzPlatform.h>
#include <qz/QzProject.h>

#include <map>

#include "NxdProject.h"
#include "NxdProjectDescriptions.h"
#include "NxdProjectItems.h"
#include "NxdScmAdapter.h"
#include "NxdShellServices.h"
#include "NxdTreeView.h"

namespace {

// Returns an empty list for a null object or one that has no event table; the row count is asked
// for only once a table exists. Application, form and component events all come through here, so
// the type 5 filter applies to the three alike.
std::vector<CString> EventNames(Qz_ExprObject* o) {
  std::vector<CString> names;
  _EXPR_OBJEVENT_INFO* rows = o ? o->GetObjEventMap() : nullptr;
  int n = rows ? o->GetObjEventMapCount() : 0;
  for (int i = 0; i < n; ++i)
    if (rows[i].type != 5) names.push_back(rows[i].name);
  return names;
}

// The event names of component types, asked of scratch components on a
// hidden scratch form of the project (one per type, kept for the run).
class ScratchEvents {
 public:
  // Only stores its arguments. The form is made by EnsureForm on first need, so an export that
  // never asks for events creates no window.
  ScratchEvents(Qz_PlatformGlobal* global, HWND parent) : m_global(global), m_parent(parent) {}
  ~ScratchEvents() {
    if (m_created) m_form.Destroy();
  }
  // Looks in the cache first, so each type is tried at most once per run. The list goes back by
  // value, which keeps callers from altering the cached one.
  std::vector<CString> Of(LPCWSTR tag) {
    auto known = m_cache.find(tag);
    if (known != m_cache.end()) return known->second;
    // Indexing the map creates the entry before the type is tried, so every early return below
    // leaves an empty list cached. The reference stays valid because a std::map does not move its
    // elements when it grows.
    std::vector<CString>& names = m_cache[tag];
    const Qz_DOMElement* reg = m_global ? m_global->FindComponentElement(tag) : nullptr;
    CString className = reg ? CString(reg->GetAttrStr(L"Name").GetString()) : CString();
    // EnsureForm is tested last so that the form is made only for a type that passed the other
    // tests. An unregistered type has an empty className and leaves here, which is why reg can be
    // used below without a null test.
    if (className.IsEmpty() || CString(tag) == L"Sign" || CString(tag) == L"ColorDialog" || !EnsureForm()) return names;
    CString module = reg->GetAttrStr(L"Module").GetString();
    if (module.IsEmpty()) module = className;
    Qz_VariableList props;
    for (LPCWSTR p : {L"Left", L"Top", L"Width", L"Height"}) props.AddInt(p, 4);
    if (m_form.CreateComponent(tag, L"B0", className, module, L"", &props, nullptr, 11) != 0) {
      // The module is loaded as the design surface loads it, then tried once more.
      Qz_VariableList params;
      params.AddStr(L"Path", GetPlatformGlobalMng()->GetComponentPath());
      params.AddStr(L"Version", L"1000");
      params.AddStr(L"URL", L"");
      m_form.LoadComponent(module, &params);
      if (m_form.CreateComponent(tag, L"B0", className, module, L"", &props, nullptr, 11) != 0) return names;
    }
    Qz_ComponentWrapper* made = m_form.FindComponent(L"B0");
    if (made && made->GetComponent()) names = EventNames(made->GetComponent());
    // Frees the id "B0" for the next type, since one form serves them all.
    m_form.DestroyComponent(L"B0");
    return names;
  }
  std::vector<CString> FormEvents() { return EnsureForm() ? EventNames(&m_form) : std::vector<CString>(); }

 private:
  // Makes the form on first demand and remembers either outcome: m_failed stops a failed Create
  // from being repeated for each type, and m_created tells the destructor whether there is a form
  // to destroy.
  BOOL EnsureForm() {
    if (m_created) return TRUE;
    if (!m_global || m_failed) return FALSE;
    m_form.Init(m_global, nullptr);
    RECT r = {0, 0, 4, 4};
    m_failed = m_form.Create(m_parent, r, 21025, 0) != 0;
    m_created = !m_failed;
    if (m_created) ::ShowWindow(m_form.GetHandle(), SW_HIDE);
    return m_created;
  }
  Qz_PlatformGlobal* m_global;
  HWND m_parent;
  Qz_MainForm m_form;
  BOOL m_created = FALSE, m_failed = FALSE;
  std::map<CString, std::vector<CString>> m_cache;
};

// text must stay a reference. The callers fill it in the same argument list that passes it, and
// the reference is read only after the store call has returned; a copy could be taken before the
// call, as argument order is not fixed.
CString Described(int found, const CString& text) { return found ? text : CString(); }

}  // namespace

// The tree is built once and owned by the static pointer, so callers must not delete it. The
// folder matters only on the first call; later calls get the same tree whatever they pass.
CExportOptionTree* NxdExportOptionTree(LPCWSTR programFolder) {
  static std::unique_ptr<CExportOptionTree> tree;
  if (!tree) tree.reset(new CExportOptionTree(CString(programFolder) + L"\\nxd_export_option.xml"));
  return tree.get();
}

// Leaves p untouched when it returns FALSE. Otherwise it fills the plain fields, walks the tree
// group by group, and last installs the callbacks, which keep using the host's objects after this
// function has returned.
BOOL NxdBuildExportProject(INxdExportHost& host, NxdExportProject& p) {
  ProjectRecord* record = host.GetCurrentProject();
  if (!record || !record->GetStartXml()) return FALSE;
  p.name = record->m_strName;
  p.startXmlPath = record->m_strStartXml;
  p.codePage = record->GetCodePage();
  p.showFormTitles = host.ShowsFormTitles() != 0;
  p.startXml = *record->GetStartXml();
  Qz_PlatformGlobal* global = record->m_pGlobal;
  if (global && global->GetResourceInfo()) p.resourceUrl = global->GetResourceInfo()->GetURL(global).GetString();
  CNxdTreeView* apps = host.GetApplicationsTree();
  // A tree without a root item counts as no tree, and several table builders fail on that flag.
  p.hasApplicationsTree = apps != nullptr && apps->GetRootItem() != nullptr;
  for (HTREEITEM g = apps ? apps->GetRootItem() : nullptr; g; g = apps->GetSiblingItem(g, FALSE)) {
    auto* groupItem = static_cast<ProjectGroupItem*>(apps->GetItemObject(g));
    if (!groupItem) continue;
    // A group with no child, or whose first child has no text, is taken as not yet loaded. The
    // host has to fill it here, before the loop below walks the children.
    if (!apps->GetChildItem(g) || apps->GetItemText(apps->GetChildItem(g)).IsEmpty()) host.LoadAppGroupItems(g);
    NxdExportGroup group;
    group.name = groupItem->m_strName;
    group.kind = CNxdScmAdapter::BaseKind(apps->GetItemKind(g));
    if (groupItem->m_pElement) group.element = *groupItem->m_pElement;
    if (Qz_AppGroup* rt = groupItem->m_pAppGroup) {
      group.baseUrl = rt->GetBaseURL(0).GetString();
      if (Qz_ImageItemList* images = rt->GetImageList())
        for (int i = 0; i < images->Count(); ++i) {
          Qz_ImageItem* image = images->GetAt(i);
          if (!image) continue;
          NxdExportImage row;
          row.id = image->GetID().GetString();
          // The size is read from a bitmap made for the purpose and deleted at once. If none can
          // be made the row is still added with 0 and 0, which the resource table prints as "0 x
          // 0".
          if (HBITMAP bmp = image->CreateBitmap()) {
            BITMAP info = {};
            ::GetObjectW(bmp, sizeof(info), &info);
            row.width = info.bmWidth;
            row.height = info.bmHeight;
            ::DeleteObject(bmp);
          }
          group.images.push_back(row);
        }
    }
    for (HTREEITEM c = apps->GetChildItem(g); c; c = apps->GetSiblingItem(c, FALSE)) {
      void* object = apps->GetItemObject(c);
      if (!object) continue;
      NxdExportEntry e;
      // The kind has to be known before object is cast, because the tree hands out untyped
      // pointers. An images entry keeps just its text; kinds not named below are left out.
      e.kind = CNxdScmAdapter::BaseKind(apps->GetItemKind(c));
      e.text = apps->GetItemText(c);
      if (e.kind == kExportKindForm || e.kind == kExportKindForm2) {
        auto* form = static_cast<ProjectFormItem*>(object);
        // The host reads the title into the form item, so this must come before m_strTitle is
        // copied.
        if (p.showFormTitles && form->m_strTitle.IsEmpty()) host.LoadFormTitle(groupItem, c, form);
        e.path = form->m_strPath;
        e.formName = form->m_strName;
        e.title = form->m_strTitle;
        e.recordedTime = form->m_strFormTime;
      } else if (e.kind == kExportKindScript) {
        auto* script = static_cast<ProjectScriptItem*>(object);
        e.path = script->m_strPath;
        e.recordedTime = script->m_strFileTime;
      } else if (e.kind == kExportKindFile) {
        auto* file = static_cast<ProjectFileItem*>(object);
        e.path = file->m_strPath;
        e.recordedTime = file->m_strFileTime;
      } else if (e.kind != kExportKindImages) {
        continue;
      }
      group.items.push_back(e);
    }
    p.groups.push_back(group);
  }
  p.applicationEvents = EventNames(global);
  // Shared so that the componentEvents callback keeps the scratch form and its cache alive after
  // this function ends. The form is destroyed when the last copy of that callback goes, so the
  // platform global must still exist then.
  auto scratch = std::make_shared<ScratchEvents>(global, host.GetMainWindow());
  p.formEvents = scratch->FormEvents();
  p.findComponent = [global](LPCWSTR tag) { return global ? global->FindComponentElement(tag) : nullptr; };
  p.componentEvents = [scratch](LPCWSTR tag) { return scratch->Of(tag); };
  CProjectDescriptions* store = &host.GetDescriptions();
  p.description = [store](int kind, LPCWSTR a, LPCWSTR b, LPCWSTR c) {
    CString text;
    switch (kind) {
      case kDescAppGroup: return Described(store->GetAppGroupDescription(a, text), text);
      case kDescProtocol: return Described(store->GetProtocolDescription(a, text), text);
      case kDescDataGroup: return Described(store->GetDataGroupDescription(a, text), text);
      case kDescDataset: return Described(store->GetDatasetDescription(a, b, c, text), text);
      case kDescComponent: return Described(store->GetComponentDescription(a, b, c, text), text);
      case kDescFunction: return Described(store->GetFunctionDescription(a, b, text, 0), text);
      case kDescFunctionExact: return Described(store->GetFunctionDescription(a, b, text, 1), text);
    }
    return CString();
  };
  return TRUE;
}

// --- The wizard's exporter ---------------------------------------------------------

NxdDesignerExporter::NxdDesignerExporter(CExportOptionTree* tree, INxdExportHost* host, HWND progressText,
                                         HWND progressBar)
    : m_tree(tree), m_host(host), m_text(progressText), m_bar(progressBar) {}

// Gathers the project once and reuses it for later runs of this exporter, so changes made to the
// project in between are not picked up by the gathering step. After a failure m_export stays null
// and the next call tries again.
BOOL NxdDesignerExporter::Prepare() {
  if (m_export) return TRUE;
  if (!m_host || !m_tree || !NxdBuildExportProject(*m_host, m_project)) {
    m_error = L"No project is open.";
    return FALSE;
  }
  // The export holds a pointer to m_project, so that member must be filled first and must live as
  // long as m_export.
  m_export.reset(new CProjectExport(m_tree, &m_project));
  m_export->progressText = m_text;
  m_export->progressBar = m_bar;
  m_export->codePage = GetShellServices()->GetDefaultCodePage();
  HWND owner = m_text ? ::GetParent(m_text) : m_host->GetMainWindow();
  // Lists at most 12 names: with 15 existing files the box shows 12 and a line of dots. Closing
  // the box or answering No counts as a refusal.
  m_export->confirmReplace = [owner](const std::vector<CString>& existing) {
    CString text = L"These files are already in the folder:\n";
    for (size_t i = 0; i < existing.size() && i < 12; ++i) text += L"\n" + existing[i];
    if (existing.size() > 12) text += L"\n...";
    text += L"\n\nReplace them?";
    return ::MessageBoxW(owner, text, L"Export Item List", MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  return TRUE;
}

int NxdDesignerExporter::MakeExcel(BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) {
  if (!Prepare()) return 0;
  // Clears a message left by an earlier failed Prepare, which would otherwise hide the export's
  // own text in GetErrorText.
  m_error.Empty();
  return m_export->MakeExcel(startXml, form, functions, allInOne);
}

int NxdDesignerExporter::MakeXml(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) {
  if (!Prepare()) return 0;
  m_error.Empty();
  return m_export->MakeXml(folder, startXml, form, functions, allInOne);
}

int NxdDesignerExporter::MakeCsv(LPCWSTR folder, BOOL startXml, BOOL form, BOOL functions, BOOL allInOne) {
  if (!Prepare()) return 0;
  m_error.Empty();
  return m_export->MakeCsv(folder, startXml, form, functions, allInOne);
}

// A failed Prepare has priority, then the export's own text. With neither an error nor an export,
// nothing has run yet and the fixed no-description text is returned.
CString NxdDesignerExporter::GetErrorText() const {
  if (!m_error.IsEmpty() || !m_export) return m_error.IsEmpty() ? CString(kNxdExportNoDescription) : m_error;
  return m_export->GetErrorText();
}

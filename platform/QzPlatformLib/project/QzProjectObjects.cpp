// The cache manager, protocol adaptors and their manager, extension
// modules.
#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"

#include "QzProjectRead.h"

namespace {
// Keeps the cache's groups, loads protocol adaptors from modules, and releases an extension
// module's wrapper. Load turns each usable Protocol element into an Entry that pairs a module with
// the adaptor created from it. Clear takes the pairs apart again, and both Load and the destructor
// run it. Entries handed out by GetAt and GetItem belong to the manager and last only until the
// next Load or Clear.
const wchar_t kSource[] = L"Qz_ProtocolAdpWrapMng";
}  // namespace

// ---------------------------------------------------------------------------
// Qz_CacheMng
// ---------------------------------------------------------------------------

Qz_CacheMng::Qz_CacheMng() {}

void Qz_CacheMng::SetAppGroup(Qz_AppGroup* group)
{
    if (group && m_groups.Find(group) < 0) m_groups.Add(group);
}

// A missing or unnamed group gets the bare folder, so such groups share one key; a named group
// gets the folder with its name appended.
Qz_WString Qz_CacheMng::GetImageListKey(const Qz_AppGroup* group) const
{
    if (!group || group->GetName().IsEmpty()) return m_strFolder;
    return Qz_AppendPath(m_strFolder, group->GetName());
}

int Qz_CacheMng::Stop(void*, int) { return 0; }

// ---------------------------------------------------------------------------
// Protocol adaptors
// ---------------------------------------------------------------------------

Qz_ProtocolAdaptor::Qz_ProtocolAdaptor() { m_nComponentMark = 0; }
Qz_ProtocolAdaptor::~Qz_ProtocolAdaptor() {}

// Leaves every argument untouched and answers -1.
int Qz_ProtocolAdaptor::Request(const wchar_t*, const wchar_t*, Qz_VariableList&, Qz_DatasetList&, Qz_Result&)
{
    return -1;
}

Qz_ProtocolAdpWrapMng::Qz_ProtocolAdpWrapMng() {}
Qz_ProtocolAdpWrapMng::~Qz_ProtocolAdpWrapMng() { Clear(); }

// Answers the number of adaptors loaded. A Protocol that fails is reported and skipped without
// stopping the rest; null protocols just empties the list.
int Qz_ProtocolAdpWrapMng::Load(const Qz_DOMElement* protocols, const wchar_t* componentFolder, Qz_Container* reportTo)
{
    Clear();
    for (int i = 0; protocols && i < protocols->GetChildElementCount(); ++i) {
        const Qz_DOMElement* p = protocols->GetChildElement(i);
        if (!QzIsTag(p, L"Protocol")) continue;
        Qz_WString id = QzAttr(p, L"Id"), module = QzAttr(p, L"Name");
        Qz_Module* m = new Qz_Module;
        Qz_ProtocolAdaptor* adaptor = nullptr;
        // The entry names the module ("QzHttpAdp") or its file ("QzHttpAdp320U").
        int loaded = m->LoadFrameModule(componentFolder, module, QZ_FRAME_OBJECT_VERSION);
        // The suffix is tried only after the plain name fails, and not when the name already ends
        // in it or has four characters or fewer.
        if (loaded != QZ_MODULE_LOADED && module.GetLength() > 4 && module.Right(4).CompareNoCase(L"320U") != 0)
            loaded = m->LoadFrameModule(componentFolder, module + L"320U", QZ_FRAME_OBJECT_VERSION);
        if (loaded == QZ_MODULE_LOADED) {
            Qz_Object* obj = (Qz_Object*)m->CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, id);
            adaptor = obj && !obj->IsComponentObject() ? dynamic_cast<Qz_ProtocolAdaptor*>(obj) : nullptr;
            // An object of the wrong kind goes back to the module that created it, before that
            // module is deleted below.
            if (obj && !adaptor) m->FreeFrameObject(id, obj);
        }
        // Covers a module that did not load, an object that was not created and one that was
        // refused. No Entry owns m yet, so it is deleted here.
        if (!adaptor) {
            delete m;
            if (reportTo) {
                Qz_Result r;
                r.AddMsg(QZ_FRAME_ERR_NOT_LOADED, kSource, __LINE__, module, id);
                reportTo->OnSystemError(r);
            }
            continue;
        }
        adaptor->SetID(id);
        adaptor->SetOwner(reportTo);
        // The element's attributes are the adaptor's properties and event
        // bindings.
        const Qz_NamedStrList* attrs = p->GetAttrList();
        for (int k = 0; attrs && k < attrs->Count(); ++k) {
            const Qz_NamedStr* a = attrs->GetItem(k);
            // An event wins over a property of the same name; an attribute matching neither is
            // ignored.
            if (adaptor->FindObjEventInfo(a->name)) adaptor->SetEventFunction(a->name, a->value);
            else if (adaptor->FindObjPropInfo(a->name)) adaptor->SetProperty(a->name, nullptr, Qz_Variant(a->value.GetString()));
        }
        // From here the Entry holds both module and adaptor until Clear.
        m_items.Add(new Entry{id, module, m, adaptor});
    }
    return m_items.Count();
}

const Qz_ProtocolAdpWrapMng::Entry* Qz_ProtocolAdpWrapMng::GetAt(int i) const { return (const Entry*)m_items.GetItem(i); }

// Ids match without case, and the first of several equal ids wins.
const Qz_ProtocolAdpWrapMng::Entry* Qz_ProtocolAdpWrapMng::GetItem(const wchar_t* id) const
{
    for (int i = 0; id && i < m_items.Count(); ++i)
        if (GetAt(i)->id.CompareNoCase(id) == 0) return GetAt(i);
    return nullptr;
}

void Qz_ProtocolAdpWrapMng::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) {
        Entry* e = (Entry*)m_items.GetItem(i);
        // The object is freed through its module, so this must come before the module is deleted.
        e->loaded->FreeFrameObject(e->id, e->object);
        delete e->loaded;
        delete e;
    }
    m_items.Clear();
}

Qz_ExtModule::Qz_ExtModule() : wrapper(nullptr) {}

Qz_ExtModule::~Qz_ExtModule()
{
    if (wrapper) wrapper->FreeService();
    delete wrapper;
}


// Data objects: the data source's own IDataObject with its format list, and
// COleDataObject, which reads any IDataObject (a drop's or the clipboard's).
#include "mfclayer/ole.h"
#include "oleint.h"
#include "mfclayer/exceptions.h"
#include <vector>

// Keeps transfer data as a list of format and medium pairs, and reads such data back through
// IDataObject calls. COleDataSource passes its caching calls to a reference-counted Impl, which
// owns the stored media and answers requests through CopyMedium, so its own entries survive being
// read. SameFormat decides which entry serves a request. On the reading side COleDataObject
// borrows or owns one interface pointer, builds each request with FormatOf, and keeps an
// enumerator between calls: BeginEnumFormats has to run before GetNextFormat can return anything.
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

namespace {

// The tymed fields are bit masks, so one shared kind is enough: a request for TYMED_HGLOBAL |
// TYMED_ISTREAM matches an entry stored as TYMED_HGLOBAL. lindex and ptd are not compared.
bool SameFormat(const FORMATETC& a, const FORMATETC& b) {
  return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && (a.tymed & b.tymed) != 0;
}

// The formats of a data source, one by one.
class FormatEnumerator : public IEnumFORMATETC {
 public:
  explicit FormatEnumerator(std::vector<FORMATETC> formats, size_t at = 0) : m_formats(std::move(formats)), m_at(at) {}
  virtual ~FormatEnumerator() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumFORMATETC)) {
      *out = static_cast<IEnumFORMATETC*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)::InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return (ULONG)refs;
  }
  // S_OK means the full count was delivered. With three formats and the position at 2, a request
  // for two copies one, reports 1 in fetched and returns S_FALSE.
  STDMETHODIMP Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && m_at < m_formats.size()) out[n++] = m_formats[m_at++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    m_at += count;
    // Landing exactly on the end is still a success; going past it parks the position at the end,
    // where Next finds nothing more.
    if (m_at <= m_formats.size()) return S_OK;
    m_at = m_formats.size();
    return S_FALSE;
  }
  STDMETHODIMP Reset() override {
    m_at = 0;
    return S_OK;
  }
  // The clone gets its own copy of the list and continues from the current position, not from the
  // start.
  STDMETHODIMP Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) FormatEnumerator(m_formats, m_at);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // Starts at one for the creator, so EnumFormatEtc and Clone hand out a new enumerator without
  // calling AddRef.
  LONG m_refs = 1;
  std::vector<FORMATETC> m_formats;
  size_t m_at;
};

}  // namespace

// The IDataObject of a data source. It lives while anyone holds it: the data
// source, a running drag, the clipboard.
struct COleDataSource::Impl : public IDataObject {
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;
  };
  LONG refs = 1;
  // The media in this list belong to this object; Empty and Store release them before dropping or
  // overwriting an entry.
  std::vector<Entry> entries;

  virtual ~Impl() { Empty(); }

  void Empty() {
    for (Entry& e : entries) ::ReleaseStgMedium(&e.medium);
    entries.clear();
  }

  // Takes the medium; an entry of the same format and medium kind is replaced.
  void Store(const FORMATETC& format, const STGMEDIUM& medium) {
    for (Entry& e : entries) {
      // The medium kind must be equal here, not just overlap as in SameFormat, so one format can
      // be held both as global memory and as a stream.
      if (e.format.cfFormat == format.cfFormat && e.format.dwAspect == format.dwAspect && e.format.tymed == format.tymed) {
        ::ReleaseStgMedium(&e.medium);
        e.medium = medium;
        return;
      }
    }
    Entry e{format, medium};
    // The caller's target device pointer is not owned here. Enumerated formats are plain copies of
    // this structure, and GetNextFormat frees any ptd it receives, so a pointer left in would be
    // freed under its owner.
    e.format.ptd = nullptr;
    entries.push_back(e);
  }

  // When a request's mask covers several entries, the one stored first wins. The result points
  // into the vector and is good only until the next Store or Empty.
  const Entry* Find(const FORMATETC* format) const {
    if (!format) return nullptr;
    for (const Entry& e : entries)
      if (SameFormat(e.format, *format)) return &e;
    return nullptr;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)::InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = ::InterlockedDecrement(&refs);
    if (left == 0) delete this;
    return (ULONG)left;
  }

  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_POINTER;
    const Entry* e = Find(format);
    if (!e) return DV_E_FORMATETC;
    return afxole::CopyMedium(e->format.cfFormat, e->medium, medium);
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override { return Find(format) ? S_OK : DV_E_FORMATETC; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
    if (!out) return E_POINTER;
    if (in) *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  // Drag helpers and targets may store data of their own on the object.
  STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!format || !medium) return E_POINTER;
    STGMEDIUM kept{};
    // With release set, the medium itself moves into the list and the caller must not free it.
    // Otherwise the caller keeps its medium and a copy is stored.
    if (release) {
      kept = *medium;
    } else {
      HRESULT hr = afxole::CopyMedium(format->cfFormat, *medium, &kept);
      if (FAILED(hr)) return hr;
    }
    FORMATETC f = *format;
    // Records the kind the medium really has, since the caller's mask may name several and Store
    // compares this field for equality.
    f.tymed = kept.tymed;
    Store(f, kept);
    return S_OK;
  }
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator works on a snapshot, so data stored later does not disturb an enumeration
    // under way.
    std::vector<FORMATETC> formats;
    for (const Entry& e : entries) formats.push_back(e.format);
    *out = new (std::nothrow) FormatEnumerator(std::move(formats));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Streams and storages are shared by adding a reference; the handle kinds are duplicated. Clearing
// the target first leaves pUnkForRelease null, so releasing the result never reaches through to
// the source's release object.
HRESULT afxole::CopyMedium(CLIPFORMAT format, const STGMEDIUM& from, STGMEDIUM* to) {
  *to = STGMEDIUM{};
  to->tymed = from.tymed;
  switch (from.tymed) {
    case TYMED_ISTREAM:
      to->pstm = from.pstm;
      if (to->pstm) to->pstm->AddRef();
      return S_OK;
    case TYMED_ISTORAGE:
      to->pstg = from.pstg;
      if (to->pstg) to->pstg->AddRef();
      return S_OK;
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
    case TYMED_FILE: {
      HANDLE copy = ::OleDuplicateData(from.hGlobal, format, GMEM_MOVEABLE);
      if (!copy) return E_OUTOFMEMORY;
      to->hGlobal = (HGLOBAL)copy;
      return S_OK;
    }
    default:
      return DV_E_TYMED;
  }
}

// ---------------------------------------------------------------------------
// COleDataSource

COleDataSource::COleDataSource() : m_pImpl(new Impl) {}

// Gives up only this object's reference; a clipboard or drag that still holds the Impl keeps the
// data alive.
COleDataSource::~COleDataSource() { m_pImpl->Release(); }

// Takes over the global handle: the caller must not free it afterwards. The format and
// TYMED_HGLOBAL override whatever formatEtc says, so the entry always describes the handle it
// holds.
void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL global, LPFORMATETC formatEtc) {
  FORMATETC f = formatEtc ? *formatEtc : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  f.cfFormat = format;
  f.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = global;
  m_pImpl->Store(f, medium);
}

// Copies the structure but takes over what it refers to, including pUnkForRelease, so the caller
// must not release the medium. A null medium is ignored.
void COleDataSource::CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (!medium) return;
  FORMATETC f = formatEtc ? *formatEtc : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, medium->tymed};
  f.cfFormat = format;
  f.tymed = medium->tymed;
  m_pImpl->Store(f, *medium);
}

void COleDataSource::Empty() { m_pImpl->Empty(); }

// Looks at the clipboard format alone; aspect and medium kind play no part, unlike in Find.
BOOL COleDataSource::IsCached(CLIPFORMAT format) const {
  for (const Impl::Entry& e : m_pImpl->entries)
    if (e.format.cfFormat == format) return TRUE;
  return FALSE;
}

// The returned pointer carries a reference of its own, which the caller must release.
LPDATAOBJECT COleDataSource::GetDataObject() {
  m_pImpl->AddRef();
  return m_pImpl;
}

void COleDataSource::SetClipboard() {
  if (!AfxOleInit()) return;
  // The clipboard gets the Impl itself, not a copy of its data, so later changes through this data
  // source show there while it is still held.
  HRESULT hr = ::OleSetClipboard(m_pImpl);
  if (FAILED(hr)) AfxThrowOleException(hr);
}

// ---------------------------------------------------------------------------
// COleDataObject

namespace {
const DWORD kAnyMedium = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_MFPICT |
                         TYMED_ENHMF;
// A given FORMATETC keeps its own tymed; the tymed argument counts only when none is given. The
// format argument replaces cfFormat in both cases.
FORMATETC FormatOf(CLIPFORMAT format, LPFORMATETC given, DWORD tymed) {
  FORMATETC f = given ? *given : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
  f.cfFormat = format;
  return f;
}
}  // namespace

COleDataObject::COleDataObject() = default;
COleDataObject::~COleDataObject() { Release(); }

// Adds no reference: with autoRelease the caller's reference passes to this object, without it the
// pointer is only borrowed. Release must run first, while m_bAutoRelease still describes the old
// pointer.
void COleDataObject::Attach(LPDATAOBJECT dataObject, BOOL autoRelease) {
  Release();
  m_lpDataObject = dataObject;
  m_bAutoRelease = autoRelease;
}

// Drops the enumerator but not the data object, whose reference, if this object owned one, is now
// the caller's to release.
LPDATAOBJECT COleDataObject::Detach() {
  if (m_lpEnumerator) {
    m_lpEnumerator->Release();
    m_lpEnumerator = nullptr;
  }
  LPDATAOBJECT object = m_lpDataObject;
  m_lpDataObject = nullptr;
  return object;
}

void COleDataObject::Release() {
  LPDATAOBJECT object = Detach();
  if (object && m_bAutoRelease) object->Release();
}

BOOL COleDataObject::AttachClipboard() {
  if (!AfxOleInit()) return FALSE;
  LPDATAOBJECT object = nullptr;
  HRESULT hr = ::OleGetClipboard(&object);
  if (FAILED(hr) || !object) return FALSE;
  // OleGetClipboard returned a counted reference, so it is handed over for automatic release.
  Attach(object, TRUE);
  return TRUE;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL addRef) {
  if (addRef && m_lpDataObject) m_lpDataObject->AddRef();
  return m_lpDataObject;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc) {
  if (!m_lpDataObject) return FALSE;
  FORMATETC f = FormatOf(format, formatEtc, kAnyMedium);
  // Compares with S_OK because QueryGetData may answer no with another success code such as
  // S_FALSE.
  return m_lpDataObject->QueryGetData(&f) == S_OK;
}

// On success the medium is the caller's to free with ReleaseStgMedium; its old content is
// overwritten, not released.
BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (!m_lpDataObject || !medium) return FALSE;
  FORMATETC f = FormatOf(format, formatEtc, kAnyMedium);
  *medium = STGMEDIUM{};
  return SUCCEEDED(m_lpDataObject->GetData(&f, medium));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc) {
  if (!m_lpDataObject) return nullptr;
  FORMATETC f = FormatOf(format, formatEtc, TYMED_HGLOBAL);
  // Set again after FormatOf, because a given FORMATETC may ask for other kinds and only a global
  // handle can be returned here.
  f.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium{};
  if (FAILED(m_lpDataObject->GetData(&f, &medium))) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL) {
    ::ReleaseStgMedium(&medium);
    return nullptr;
  }
  // Memory the source keeps is copied, so the caller always owns the answer.
  if (medium.pUnkForRelease) {
    HGLOBAL copy = (HGLOBAL)::OleDuplicateData(medium.hGlobal, format, GMEM_MOVEABLE);
    ::ReleaseStgMedium(&medium);
    return copy;
  }
  // With no pUnkForRelease the handle already belongs to the receiver and goes on without a copy.
  return medium.hGlobal;
}

// Starts over each time: an enumerator from an earlier round is released first. If the object
// offers none, the pointer stays null and GetNextFormat returns FALSE.
void COleDataObject::BeginEnumFormats() {
  if (m_lpEnumerator) {
    m_lpEnumerator->Release();
    m_lpEnumerator = nullptr;
  }
  if (m_lpDataObject) m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator);
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC formatEtc) {
  if (!m_lpEnumerator || !formatEtc) return FALSE;
  ULONG fetched = 0;
  if (m_lpEnumerator->Next(1, formatEtc, &fetched) != S_OK || fetched != 1) return FALSE;
  if (formatEtc->ptd) {
    ::CoTaskMemFree(formatEtc->ptd);  // the target device is not handed on
    formatEtc->ptd = nullptr;
  }
  return TRUE;
}

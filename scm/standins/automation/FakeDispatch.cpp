// The shared pieces of the stand-in automation servers.
#include "FakeDispatch.h"

#include <oleauto.h>

#include <map>
#include <mutex>

namespace fakeauto {

namespace {

// This lock guards both maps, which are shared by all objects in the module and are inverses of
// each other: IdOf adds to both together, and nothing removes an entry.
std::mutex g_namesLock;
std::map<std::wstring, DISPID> g_ids;
std::map<DISPID, std::wstring> g_names;

// Null text becomes an empty string. Lower-casing here makes member lookup case-insensitive, since
// names enter the maps through this function.
std::wstring Lower(const wchar_t* text) {
  std::wstring out = text ? text : L"";
  for (wchar_t& c : out) c = (wchar_t)towlower(c);
  return out;
}

// The unsigned product wraps, and the remainder plus 1 keeps ids within 1 to 0x3FFFFFFF. They are
// thus positive and never meet DISPID_NEWENUM, which is negative.
DISPID StableId(const std::wstring& name) {
  unsigned long hash = 2166136261u;
  for (wchar_t c : name) hash = (hash ^ (unsigned long)c) * 16777619u;
  return (DISPID)(hash % 0x3FFFFFFF) + 1;
}

// Takes the lock itself, so it must not be called with g_namesLock held. An empty answer means
// that the id was never handed out in this process.
std::wstring NameOf(DISPID id) {
  if (id == DISPID_NEWENUM) return L"_newenum";
  std::lock_guard<std::mutex> lock(g_namesLock);
  auto found = g_names.find(id);
  return found == g_names.end() ? std::wstring() : found->second;
}

// The caller must hold g_namesLock. If two names hash alike, the later one moves to the next free
// id, wrapping from 0x3FFFFFFF to 1, so the order of first use matters for such a pair.
DISPID IdOf(const std::wstring& name) {
  auto found = g_ids.find(name);
  if (found == g_ids.end()) {
    // The id follows from the name alone, as a real server's ids are
    // fixed: a client that keeps ids from an earlier server process
    // reaches the same members in the next one (see KnownMemberNames).
    DISPID id = StableId(name);
    while (g_names.count(id)) id = id % 0x3FFFFFFF + 1;
    found = g_ids.emplace(name, id).first;
    g_names[id] = name;
  }
  return found->second;
}

}  // namespace

HRESULT CFakeDispatch::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CFakeDispatch::Release() {
  // The count is taken from the decrement's own result, because m_refs can't be read once the
  // object is deleted.
  LONG left = InterlockedDecrement(&m_refs);
  if (left == 0) delete this;
  return (ULONG)left;
}

HRESULT CFakeDispatch::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT CFakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CFakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  std::lock_guard<std::mutex> lock(g_namesLock);
  // Any name gets an id, whether or not this object has such a member. An unsupported name shows
  // up only in Invoke, when Member refuses it.
  for (UINT i = 0; i < count; ++i) ids[i] = IdOf(Lower(names[i]));
  return S_OK;
}

void KnownMemberNames(const std::vector<const wchar_t*>& names) {
  std::lock_guard<std::mutex> lock(g_namesLock);
  for (const wchar_t* name : names) IdOf(Lower(name));
}

HRESULT CFakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT*) {
  std::wstring name = NameOf(id);
  if (name.empty()) return DISP_E_MEMBERNOTFOUND;
  std::vector<VARIANT*> args;
  UINT count = params ? params->cArgs : 0;
  // Automation passes arguments last first, so they are turned round here: with three, rgvarg[2]
  // becomes args[0]. A put's value, in rgvarg[0], thereby ends up last.
  for (UINT i = 0; i < count; ++i) args.push_back(&params->rgvarg[count - 1 - i]);
  // Stands in when the caller wants no result, so Member can always write through its pointer.
  // Clearing it afterwards frees whatever text or object was put there; if unused it is still
  // empty.
  VARIANT scratch;
  VariantInit(&scratch);
  // Without this, a failure that sets no text would report the text of an earlier call.
  m_failure.clear();
  HRESULT hr = Member(name, flags, args, result ? result : &scratch);
  VariantClear(&scratch);
  if (SUCCEEDED(hr) || hr == DISP_E_MEMBERNOTFOUND) return hr;
  // The failure goes back as an automation exception and as the thread's error information.
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetDescription(const_cast<LPOLESTR>(m_failure.c_str()));
    create->SetSource(const_cast<LPOLESTR>(L"QzFake"));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, (void**)&info))) {
      // SetErrorInfo keeps its own reference, so the local one is released straight after.
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  // A caller that passes no EXCEPINFO gets the member's own code. Otherwise that code travels in
  // scode, and the caller must free the two strings.
  if (!exception) return hr;
  ZeroMemory(exception, sizeof(*exception));
  exception->scode = hr;
  exception->bstrSource = SysAllocString(L"QzFake");
  exception->bstrDescription = SysAllocString(m_failure.c_str());
  return DISP_E_EXCEPTION;
}

HRESULT CFakeDispatch::Fail(const std::wstring& text, HRESULT code) {
  m_failure = text;
  return code;
}

// Releases the references taken over with the vector; whoever builds an enumerator must own one
// reference per entry.
CFakeEnum::~CFakeEnum() {
  for (IDispatch* item : m_items) item->Release();
}

HRESULT CFakeEnum::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CFakeEnum::Release() {
  LONG left = InterlockedDecrement(&m_refs);
  if (left == 0) delete this;
  return (ULONG)left;
}

// Each object handed out carries a new reference for the caller to release. With two items left, a
// request for five fills two, sets fetched to 2 and answers S_FALSE.
HRESULT CFakeEnum::Next(ULONG count, VARIANT* out, ULONG* fetched) {
  ULONG n = 0;
  for (; n < count && m_next < m_items.size(); ++n, ++m_next) {
    VariantInit(&out[n]);
    out[n].vt = VT_DISPATCH;
    out[n].pdispVal = m_items[m_next];
    m_items[m_next]->AddRef();
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT CFakeEnum::Skip(ULONG count) {
  // The position may run past the end; Next then yields nothing until Reset. With three items,
  // Skip(3) from the start is S_OK and Skip(4) is S_FALSE.
  m_next += count;
  return m_next <= m_items.size() ? S_OK : S_FALSE;
}

HRESULT CFakeEnum::Reset() {
  m_next = 0;
  return S_OK;
}

HRESULT CFakeEnum::Clone(IEnumVARIANT** out) {
  // The copy releases its items when destroyed, so it needs references of its own.
  for (IDispatch* item : m_items) item->AddRef();
  auto* copy = new CFakeEnum(m_items);
  copy->m_next = m_next;
  *out = copy;
  return S_OK;
}

std::wstring ArgText(const VARIANT* v) {
  VARIANT text;
  VariantInit(&text);
  std::wstring out;
  if (v && SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(v), 0, VT_BSTR)) && text.bstrVal) out = text.bstrVal;
  VariantClear(&text);
  return out;
}

long ArgLong(const VARIANT* v, long otherwise) {
  VARIANT number;
  VariantInit(&number);
  // A missing or unconvertible argument gives the fallback. A VT_I4 owns no memory, so number
  // needs no clearing.
  if (!v || FAILED(VariantChangeType(&number, const_cast<VARIANT*>(v), 0, VT_I4))) return otherwise;
  return number.lVal;
}

bool ArgBool(const VARIANT* v) { return ArgLong(v) != 0; }

// Automation marks an omitted optional argument with this error value, so a null check alone would
// miss it.
bool ArgMissing(const VARIANT* v) { return !v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND); }

void SetByRefText(VARIANT* v, const std::wstring& text) {
  if (!v || v->vt != (VT_BSTR | VT_BYREF) || !v->pbstrVal) return;
  // The caller owns the string behind the pointer: the old one is freed here, and the new one
  // becomes the caller's to free.
  SysFreeString(*v->pbstrVal);
  *v->pbstrVal = SysAllocString(text.c_str());
}

void ResultText(VARIANT* result, const std::wstring& text) {
  // VariantClear reads the old type, so result must be an initialised VARIANT. The same holds for
  // the other Result functions.
  VariantClear(result);
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocString(text.c_str());
}

void ResultLong(VARIANT* result, long value) {
  VariantClear(result);
  result->vt = VT_I4;
  result->lVal = value;
}

void ResultBool(VARIANT* result, bool value) {
  VariantClear(result);
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void ResultDate(VARIANT* result, double date) {
  VariantClear(result);
  result->vt = VT_DATE;
  result->date = date;
}

void ResultObject(VARIANT* result, IDispatch* object) {
  VariantClear(result);
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
}

void LogLine(const wchar_t* file, const std::wstring& line) {
  wchar_t dir[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"QZ_STANDIN_DIR", dir, (DWORD)(sizeof(dir) / sizeof(dir[0])));
  // Zero means unset or empty; a value too long for the buffer returns the size needed. Either way
  // nothing is logged.
  if (!n || n >= sizeof(dir) / sizeof(dir[0])) return;
  std::wstring path = std::wstring(dir) + L"\\" + file;
  // Append-only access puts each write at the file's end, and sharing lets other processes log at
  // the same time. The folder must already exist.
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::wstring text = line + L"\n";
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), utf8.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(h, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
  CloseHandle(h);
}

namespace {

std::wstring GuidText(REFCLSID clsid) {
  wchar_t text[64];
  StringFromGUID2(clsid, text, 64);
  return text;
}

LONG SetValue(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // A null name sets the key's default value. The size is in bytes and includes the terminator:
  // "Apartment" takes (9 + 1) * 2 = 20.
  rc = RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc;
}

}  // namespace

HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const wchar_t* progId, const wchar_t* description) {
  wchar_t file[MAX_PATH * 2];
  if (!GetModuleFileNameW(module, file, MAX_PATH * 2)) return HRESULT_FROM_WIN32(GetLastError());
  std::wstring key = L"CLSID\\" + GuidText(clsid);
  LONG rc = SetValue(key, nullptr, description);
  // Each step runs only if the previous one succeeded, so the first error is returned. Entries
  // already written stay.
  if (rc == ERROR_SUCCESS) rc = SetValue(key + L"\\InprocServer32", nullptr, file);
  if (rc == ERROR_SUCCESS) rc = SetValue(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  if (rc == ERROR_SUCCESS && progId) {
    rc = SetValue(key + L"\\ProgID", nullptr, progId);
    if (rc == ERROR_SUCCESS) rc = SetValue(progId, nullptr, description);
    if (rc == ERROR_SUCCESS) rc = SetValue(std::wstring(progId) + L"\\CLSID", nullptr, GuidText(clsid));
  }
  return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

// Deletion results are ignored, so removing a server that isn't registered also answers S_OK.
HRESULT UnregisterServer(REFCLSID clsid, const wchar_t* progId) {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(clsid)).c_str());
  if (progId) RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
  return S_OK;
}

HRESULT CFakeFactory::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *out = static_cast<IClassFactory*>(this);
    // No AddRef is needed: the factory's counts are constants and Release never deletes it.
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CFakeFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IDispatch* object = m_create();
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->QueryInterface(iid, out);
  // Drops the creation reference. After a successful query the caller holds the only one this
  // function leaves; after a failed one this destroys the object.
  object->Release();
  return hr;
}

}  // namespace fakeauto

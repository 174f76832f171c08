// The spreadsheet program's automation (see NxdExcelAutomation.h).
#include "NxdExcelAutomation.h"

#include <oleauto.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

const wchar_t kCaption[] = L"Export Error";
// Limits of the two name tables. kNameLength does not count the terminator, so the buffers hold
// one character more.
constexpr int kObjectNames = 16, kMembers = 256, kNameLength = 64;
constexpr long kXlWorksheet = -4167, kXlNormal = -4143, kXlMinimized = -4140;
constexpr LCID kLocale = 0x400;  // the user's default

// A member name, the object name it belongs to (an index into g_objectNames, -1 for none) and the
// dispatch id once it is known. A member whose real id is 0 works too; it is only resolved again
// at each call.
struct MemberEntry {
  int object = -1;
  wchar_t name[kNameLength + 1] = {};
  DISPID id = 0;  // 0 while not resolved
};

// Both tables are shared by the whole process and only grow, so an index kept in a call site's
// static variable stays valid.
wchar_t g_objectNames[kObjectNames][kNameLength + 1];
int g_objectCount = 0;
MemberEntry g_members[kMembers];
int g_memberCount = 0;

// Ignores case and compares at most 64 characters, the length CopyName keeps. A longer name
// therefore still finds its shortened entry, and two names that differ only after that point count
// as one. The first letters are compared beforehand as a quick way out.
bool SameName(const wchar_t* entry, LPCWSTR name) {
  return towupper(entry[0]) == towupper(name[0]) && _wcsnicmp(entry, name, kNameLength) == 0;
}

void CopyName(wchar_t* to, LPCWSTR name) {
  wcsncpy(to, name, kNameLength);
  // wcsncpy writes no terminator when the name has 64 characters or more.
  to[kNameLength] = 0;
}

// Empty for an entry without an object, such as the scratch entry, whose error text then reads
// 'I.Font' instead of 'IRange.Font'.
CString ObjectNameOf(const MemberEntry& e) {
  return e.object >= 0 && e.object < g_objectCount ? CString(g_objectNames[e.object]) : CString();
}

// Fills in the entry's id on first use. A failure is logged and leaves the id at 0, so the next
// call asks the object again.
HRESULT ResolveDispId(IDispatch* target, MemberEntry* entry) {
  if (!entry) return -1;
  if (entry->id != 0) return S_OK;
  LPOLESTR names[1] = {entry->name};
  DISPID id = 0;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, kLocale, &id);
  if (FAILED(hr)) {
    CString text;
    text.Format(L"Get Dispatch ID 'I%s.%s' failed with 0x%08X", (LPCWSTR)ObjectNameOf(*entry), entry->name,
                (unsigned)hr);
    NxdReportAutomationError(kCaption, text);
    return hr;
  }
  entry->id = id;
  return hr;
}

HRESULT InvokeDispatch(IDispatch* target, const MemberEntry& entry, WORD kind, VARIANT* result, int count,
                       VARIANT* args) {
  // Automation expects the new value of a property put as an argument named DISPID_PROPERTYPUT;
  // without the name the put is refused. Gets and method calls pass no named argument.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {args, nullptr, (UINT)count, 0};
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  // Callers pass an uninitialised VARIANT. It is set only here, so after a call that failed
  // earlier, such as one without a target, the result must not be read or cleared.
  if (result) VariantInit(result);
  HRESULT hr = target->Invoke(entry.id, IID_NULL, kLocale, kind, &params, result, nullptr, nullptr);
  if (FAILED(hr)) {
    LPCWSTR form = kind == DISPATCH_PROPERTYPUT   ? L"Dispatch Put ( I%s.%s ) failed with 0x%08X"
                   : kind == DISPATCH_PROPERTYGET ? L"Dispatch Get ( I%s.%s ) failed with 0x%08X"
                                                  : L"Dispatch Invoke ( I%s.%s ) failed with 0x%08X";
    CString text;
    text.Format(form, (LPCWSTR)ObjectNameOf(entry), entry.name, (unsigned)hr);
    NxdReportAutomationError(kCaption, text);
  }
  return hr;
}

// One call site: its entry is looked up once, its id resolved once; with
// full tables the scratch entry resolves the name at every call.
HRESULT InvokeAtSite(NxdAutomationCalls* calls, int& site, IDispatch* target, LPCWSTR objectName, LPCWSTR member,
                     WORD kind, VARIANT* result, int count, VARIANT* args) {
  if (!target) return -1;
  // After a call that did not come back in time, the program is not asked again.
  if (calls && calls->lost) return RPC_E_CALL_CANCELED;
  // site is the caller's static variable. -1 means either not looked up yet or no room in the
  // tables; in the second case the lookup is tried again at each call.
  if (site < 0) {
    int object = NxdFindObjectName(objectName);
    site = object < 0 ? -1 : NxdFindMemberName(object, member);
  }
  // Lives for this call only, so an id resolved into it is not kept.
  MemberEntry scratch;
  MemberEntry* entry = site >= 0 ? &g_members[site] : &scratch;
  if (site < 0) CopyName(scratch.name, member);
  HRESULT hr = ResolveDispId(target, entry);
  if (SUCCEEDED(hr)) hr = InvokeDispatch(target, *entry, kind, result, count, args);
  // Nor when it went away (ended, or was ended) while it was driven.
  if (calls && (hr == RPC_E_CALL_CANCELED || hr == RPC_E_DISCONNECTED || hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
                hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)))
    calls->lost = true;
  return hr;
}

// A VT_I4 value owns no memory, so the callers need no VariantClear for it.
VARIANT Long(long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// The object of a call's result; null for any other result (the result is cleared).
IDispatch* ObjectOf(VARIANT& result) {
  IDispatch* object = nullptr;
  if (result.vt == VT_DISPATCH && result.pdispVal) {
    object = result.pdispVal;
    // The reference is taken before VariantClear, which gives up the one held by the VARIANT. The
    // caller owns the returned reference and has to release it.
    object->AddRef();
  }
  VariantClear(&result);
  return object;
}

HRESULT PutText(NxdAutomationCalls* calls, int& site, IDispatch* target, LPCWSTR objectName, LPCWSTR member,
                const CString& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // A BSTR of our own, because Invoke does not take over its arguments; VariantClear frees it
  // after the call, whether or not that succeeded.
  v.bstrVal = ::SysAllocStringLen(text, text.GetLength());
  HRESULT hr = InvokeAtSite(calls, site, target, objectName, member, DISPATCH_PROPERTYPUT, nullptr, 1, &v);
  VariantClear(&v);
  return hr;
}

HRESULT PutLong(NxdAutomationCalls* calls, int& site, IDispatch* target, LPCWSTR objectName, LPCWSTR member,
                long value) {
  VARIANT v = Long(value);
  return InvokeAtSite(calls, site, target, objectName, member, DISPATCH_PROPERTYPUT, nullptr, 1, &v);
}

// Turns every success code, S_FALSE included, into 0 and passes failures on as negative numbers,
// the convention of the class's int results.
int Negative(HRESULT hr) { return FAILED(hr) ? (int)hr : 0; }

}  // namespace

// Returns the index of the name and adds it when it is new. With 16 names stored, a seventeenth
// gives -1, while the stored ones are still found.
int NxdFindObjectName(LPCWSTR name) {
  for (int i = 0; i < g_objectCount; ++i)
    if (SameName(g_objectNames[i], name)) return i;
  if (g_objectCount >= kObjectNames) return -1;
  CopyName(g_objectNames[g_objectCount], name);
  return g_objectCount++;
}

int NxdFindMemberName(int objectIndex, LPCWSTR name) {
  // The object is part of the key: "Name" of WorkSheet and "Name" of Font are different members
  // with ids of their own and must not share an entry.
  for (int i = 0; i < g_memberCount; ++i)
    if (g_members[i].object == objectIndex && SameName(g_members[i].name, name)) return i;
  if (g_memberCount >= kMembers) return -1;
  MemberEntry& e = g_members[g_memberCount];
  e.object = objectIndex;
  CopyName(e.name, name);
  e.id = 0;
  return g_memberCount++;
}

int NxdObjectNameCount() { return g_objectCount; }
int NxdMemberNameCount() { return g_memberCount; }

HRESULT NxdInvokeByName(IDispatch* target, LPCWSTR objectName, LPCWSTR member, WORD kind, VARIANT* result,
                        int count, VARIANT* args) {
  // A local site, so the names are searched at each call; the id still comes from the shared table
  // once it is resolved there. Without a calls record, a program that stops answering is not
  // remembered.
  int site = -1;
  return InvokeAtSite(nullptr, site, target, objectName, member, kind, result, count, args);
}

CString NxdAutomationTracePath() {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small. In both
  // cases the current folder is used.
  CString path = n && n <= MAX_PATH ? CString(folder) : CString(L".\\");
  if (path.Right(1) != L"\\") path += L"\\";
  return path + L"TraceLog_VelqinExport.log";
}

void NxdReportAutomationError(LPCWSTR caption, LPCWSTR text) {
  // Opened for appending only, so a write goes to the end of the log even when another process has
  // it open too.
  HANDLE h = ::CreateFileW(NxdAutomationTracePath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // An error report must not cause a further error: when the log cannot be opened, the message is
  // dropped.
  if (h == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  CString line;
  line.Format(L"%04d-%02d-%02d %02d:%02d:%02d %s:%s\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, caption, text);
  // The first conversion only measures. The length is passed explicitly, so no terminator is
  // counted and none ends up in the log.
  int bytes = ::WideCharToMultiByte(CP_ACP, 0, line, line.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string ansi(bytes, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, line, line.GetLength(), ansi.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(h, ansi.data(), (DWORD)ansi.size(), &written, nullptr);
  ::CloseHandle(h);
}

// --- CExcelAutomation -------------------------------------------------------------------

// While a call waits for the program, the messages that arrive ask whether
// to go on waiting: not after the call time-out (a timer of the thread
// makes sure messages arrive). A call the program rejects as busy is tried
// again until then.
struct NxdCallWaitFilter : public IMessageFilter {
  explicit NxdCallWaitFilter(NxdAutomationCalls* c) : calls(c) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IMessageFilter) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&refs);
    if (!left) delete this;
    return (ULONG)left;
  }
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsed, DWORD rejectType) override {
    // 100 makes COM repeat the call after 100 ms; -1 gives it up, and the caller gets an error.
    return rejectType == SERVERCALL_RETRYLATER && elapsed < calls->timeoutMs ? 100 : (DWORD)-1;
  }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD elapsed, DWORD) override {
    // A cancelled call returns RPC_E_CALL_CANCELED, which InvokeAtSite takes as the sign to mark
    // the program lost. Otherwise the wait goes on with COM's default handling of the message.
    return elapsed >= calls->timeoutMs ? PENDINGMSG_CANCELCALL : PENDINGMSG_WAITDEFPROCESS;
  }
  // Points into the CExcelAutomation object, so the filter has to be withdrawn before that object
  // ends; its destructor does this through ReleaseAll.
  NxdAutomationCalls* calls;
  // Starts with the creator's reference, which StopWatchingCalls gives up; registering the filter
  // adds COM's own.
  LONG refs = 1;
};

namespace {
// Posts an empty message to the thread every 250 ms until the event is set,
// so that a call's wait hears from its filter even when nothing else arrives.
struct CallTicker {
  // The thread that makes the calls. It is recorded before the ticker starts, as
  // GetCurrentThreadId inside the ticker would name the ticker itself.
  DWORD thread;
  HANDLE stop;
};
DWORD WINAPI TickCalls(void* p) {
  auto* t = static_cast<CallTicker*>(p);
  while (::WaitForSingleObject(t->stop, 250) == WAIT_TIMEOUT) ::PostThreadMessageW(t->thread, WM_NULL, 0, 0);
  // The ticker thread owns this block once it has been created; WatchCalls deletes it only when
  // there is no thread.
  delete t;
  return 0;
}
}  // namespace

void CExcelAutomation::WatchCalls() {
  // A filter in place means the calls are already watched. A second registration would save our
  // own filter as the previous one.
  if (m_filter) return;
  m_filter = new NxdCallWaitFilter(&m_calls);
  // On success the filter used so far comes back with a reference, kept until StopWatchingCalls
  // puts it back.
  if (FAILED(::CoRegisterMessageFilter(m_filter, &m_previousFilter))) m_previousFilter = nullptr;
  // Manual reset and initially unset: once set, it stays set for the ticker.
  m_stopTicks = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* ticker = new CallTicker{::GetCurrentThreadId(), m_stopTicks};
  m_ticker = m_stopTicks ? ::CreateThread(nullptr, 0, TickCalls, ticker, 0, nullptr) : nullptr;
  if (!m_ticker) delete ticker;
}

void CExcelAutomation::StopWatchingCalls() {
  if (!m_filter) return;
  // Receives the filter that is being replaced, normally ours, with the reference COM held. That
  // one is released here and the creator's reference further down.
  IMessageFilter* ours = nullptr;
  ::CoRegisterMessageFilter(m_previousFilter, &ours);
  if (ours) ours->Release();
  if (m_previousFilter) m_previousFilter->Release();
  m_previousFilter = nullptr;
  m_filter->Release();
  m_filter = nullptr;
  if (m_ticker) {
    ::SetEvent(m_stopTicks);
    // The thread ends at once; its event is closed only when it has.
    if (::WaitForSingleObject(m_ticker, 5000) != WAIT_OBJECT_0) m_stopTicks = nullptr;
    ::CloseHandle(m_ticker);
  }
  if (m_stopTicks) ::CloseHandle(m_stopTicks);
  m_ticker = m_stopTicks = nullptr;
}

void CExcelAutomation::Hold(IDispatch*& slot, IDispatch* object) {
  // Taken before the old object is released, so that storing the object already in the slot does
  // not destroy it. The slot has a reference of its own, which is why callers release theirs after
  // Hold.
  if (object) object->AddRef();
  if (slot) slot->Release();
  slot = object;
}

CExcelAutomation::~CExcelAutomation() { ReleaseAll(); }

void CExcelAutomation::ReleaseAll() {
  // From the innermost object out to the application. The filter is withdrawn last, so it is still
  // in place while the references are given up.
  for (IDispatch** slot : {&m_range, &m_worksheet, &m_sheets, &m_workbook, &m_workbooks, &m_application})
    Hold(*slot, nullptr);
  StopWatchingCalls();
}

int CExcelAutomation::Start(int openWorkbook) {
  CLSID clsid;
  HRESULT hr = ::CLSIDFromProgID(L"Excel.Application", &clsid);
  if (FAILED(hr)) {
    ::MessageBoxW(m_owner, L"Excel not Installed.", kCaption, MB_OK);
    return (int)hr;
  }
  IDispatch* application = nullptr;
  // The program runs as a process of its own. COM has to be initialised on this thread beforehand,
  // or the call fails and the second message box appears.
  hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, (void**)&application);
  if (FAILED(hr) || !application) {
    ::MessageBoxW(m_owner, L"Couldn't start Excel.", kCaption, MB_OK);
    return FAILED(hr) ? (int)hr : -1;
  }
  Hold(m_application, application);
  // Hold has taken its own reference, so the one from CoCreateInstance is given back.
  application->Release();
  m_started = 1;
  // Set up before the first member call, so that each call made through m_calls is covered by the
  // time-out.
  WatchCalls();
  if (openWorkbook == 1) {
    int opened = OpenWorkbook();
    // The application stays held after this failure and is released by ReleaseAll or the
    // destructor.
    if (opened < 0) return opened;
  }
  SetClipboardWindow(0);
  return 0;
}

int CExcelAutomation::OpenWorkbook() {
  if (!m_application) return -1;
  // The sites hold table indexes and no objects, so all instances of the class can share them.
  static int books = -1, add = -1, sheet1 = -1, sheets = -1;
  VARIANT result;
  HRESULT hr = InvokeAtSite(&m_calls, books, m_application, L"Application", L"WorkBooks", DISPATCH_PROPERTYGET, &result, 0, nullptr);
  if (FAILED(hr)) return (int)hr;
  IDispatch* object = ObjectOf(result);
  Hold(m_workbooks, object);
  if (object) object->Release();
  if (!m_workbooks) return -1;

  // With this value as the template, Add makes a workbook that has a single worksheet.
  VARIANT kind = Long(kXlWorksheet);
  hr = InvokeAtSite(&m_calls, add, m_workbooks, L"WorkBooks", L"Add", DISPATCH_PROPERTYGET, &result, 1, &kind);
  if (FAILED(hr)) return (int)hr;
  object = ObjectOf(result);
  if (!object) {
    NxdReportAutomationError(kCaption, L"Invalid IDispatch::Invoke(WorkBooks.Add(xlWorkSheet))");
    return -1;
  }
  Hold(m_workbook, object);
  object->Release();

  // Collections of the program count from 1.
  VARIANT first = Long(1);
  hr = InvokeAtSite(&m_calls, sheet1, m_workbook, L"WorkBook", L"WorkSheets", DISPATCH_PROPERTYGET, &result, 1, &first);
  if (FAILED(hr)) return (int)hr;
  object = ObjectOf(result);
  if (!object) {
    NxdReportAutomationError(kCaption, L"Invalid IDispatch::Invoke(WorkBook.WorkSheets(1)))");
    return -1;
  }
  Hold(m_worksheet, object);
  object->Release();

  hr = InvokeAtSite(&m_calls, sheets, m_workbook, L"WorkBook", L"Sheets", DISPATCH_PROPERTYGET, &result, 0, nullptr);
  if (FAILED(hr)) return (int)hr;
  object = ObjectOf(result);
  // A missing Sheets object is no failure here: the first sheet can be filled without it, and only
  // AddSheet then returns -1.
  Hold(m_sheets, object);
  if (object) object->Release();
  return 0;
}

int CExcelAutomation::NameCurrentSheet(const CString& name) {
  if (!m_worksheet) return -1;
  static int site = -1;
  return Negative(PutText(&m_calls, site, m_worksheet, L"WorkSheet", L"Name", name));
}

int CExcelAutomation::SetSheetName(const Qz_Dataset& table) {
  return NameCurrentSheet(CString(table.GetId().GetString()));
}

int CExcelAutomation::AddSheet(const Qz_Dataset& table) {
  if (!m_sheets) return -1;
  static int site = -1;
  VARIANT result;
  HRESULT hr = InvokeAtSite(&m_calls, site, m_sheets, L"WorkSheets", L"Add", DISPATCH_METHOD, &result, 0, nullptr);
  if (FAILED(hr)) return (int)hr;
  IDispatch* sheet = ObjectOf(result);
  if (!sheet) {
    NxdReportAutomationError(kCaption, L"Invalid IDispatch::Invoke(WorkSheets.Add(xlWorkSheet))");
    return -1;
  }
  // The new sheet becomes the current one, so later ranges are taken from it. m_range still refers
  // to the earlier sheet until SelectRange is called again.
  Hold(m_worksheet, sheet);
  sheet->Release();
  SetSheetName(table);  // a rejected name leaves the program's own
  return 0;
}

int CExcelAutomation::SelectRange(const CString& first, const CString& last) {
  if (!m_worksheet) return -1;
  static int site = -1;
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[1].vt = args[0].vt = VT_BSTR;  // Invoke takes the last argument first
  args[1].bstrVal = ::SysAllocStringLen(first, first.GetLength());
  args[0].bstrVal = ::SysAllocStringLen(last, last.GetLength());
  VARIANT result;
  HRESULT hr = InvokeAtSite(&m_calls, site, m_worksheet, L"WorkSheet", L"Range", DISPATCH_PROPERTYGET, &result, 2, args);
  // Both strings are freed before the result is tested, so the early returns below leak nothing.
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  if (FAILED(hr)) return (int)hr;
  IDispatch* range = ObjectOf(result);
  if (!range) {
    NxdReportAutomationError(kCaption, L"Invalid IDispatch::Invoke(WorkSheet.Range)");
    return -1;
  }
  // The range held here is the one SetFont, SetValue and SetColumnWidth work on, so a selection
  // has to come before them.
  Hold(m_range, range);
  range->Release();
  return 0;
}

int CExcelAutomation::SelectCell(int row, int column) {
  // The same address as first and last corner gives a range of one cell.
  CString address = NxdCellAddress(row, column);
  return SelectRange(address, address);
}

int CExcelAutomation::SetFont(int color, const NxdCellFont& font) {
  if (!m_range) return -1;
  static int fontSite = -1, name = -1, colorSite = -1, size = -1, bold = -1, italic = -1, strike = -1;
  VARIANT result;
  HRESULT hr = InvokeAtSite(&m_calls, fontSite, m_range, L"Range", L"Font", DISPATCH_PROPERTYGET, &result, 0, nullptr);
  if (FAILED(hr)) return (int)hr;
  IDispatch* object = ObjectOf(result);
  if (!object) {
    NxdReportAutomationError(kCaption, L"Invalid IDispatch::Invoke(Range.Font)");
    return -1;
  }
  // Each put is made even when an earlier one failed (the result is the
  // last one's); a name the font does not know ends the call.
  hr = PutText(&m_calls, name, object, L"Font", L"Name", font.face);
  // Pairs each property with its own static site, so the loop still resolves each name only once.
  struct {
    int* site;
    LPCWSTR member;
    long value;
  } puts[] = {{&colorSite, L"Color", color},
              {&size, L"Size", font.size},
              {&bold, L"Bold", font.bold},
              {&italic, L"Italic", font.italic},
              {&strike, L"Strikethrough", font.strikethrough}};
  for (const auto& p : puts) {
    if (hr == DISP_E_UNKNOWNNAME) break;
    hr = PutLong(&m_calls, *p.site, object, L"Font", p.member, p.value);
  }
  // The loop is left by break and not by return, so the font object is released on both ways out.
  object->Release();
  return Negative(hr);
}

int CExcelAutomation::SetValue(const CString& text) {
  if (!m_range) return -1;
  // Nothing is sent for an empty text, so a value already in the range stays as it is.
  if (text.IsEmpty()) return 0;
  static int site = -1;
  return Negative(PutText(&m_calls, site, m_range, L"Range", L"Value", text));
}

int CExcelAutomation::SetColumnWidth(double width) {
  if (!m_range) return -1;
  static int site = -1;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = width;
  return Negative(InvokeAtSite(&m_calls, site, m_range, L"Range", L"ColumnWidth", DISPATCH_PROPERTYPUT, nullptr, 1, &v));
}

int CExcelAutomation::GetVersion() {
  // 0 stands for not known yet, so a version that could not be read is asked for again next time.
  if (m_version) return m_version;
  if (!m_application) return -1;
  static int site = -1;
  VARIANT result;
  HRESULT hr = InvokeAtSite(&m_calls, site, m_application, L"Application", L"Version", DISPATCH_PROPERTYGET, &result, 0, nullptr);
  if (FAILED(hr)) return (int)hr;
  VARIANT text;
  VariantInit(&text);
  // _wtoi stops at the first character that is no digit, so "16.0" gives 16.
  if (SUCCEEDED(::VariantChangeType(&text, &result, 0, VT_BSTR)) && text.bstrVal) m_version = _wtoi(text.bstrVal);
  VariantClear(&text);
  VariantClear(&result);
  return m_version;
}

int CExcelAutomation::SetClipboardWindow(int show) {
  if (!m_application) return -1;
  // Also true for a failed or unknown version (negative or 0), so the property is put only when
  // the program is known to be version 10 or later.
  if (GetVersion() <= 9) return 0;
  static int site = -1;
  return Negative(PutLong(&m_calls, site, m_application, L"Application", L"DisplayClipboardWindow", show));
}

int CExcelAutomation::Show(int visible) {
  if (!m_application) return -1;
  static int state = -1, shown = -1;
  // The result of this put is ignored; only the one for Visible is returned.
  PutLong(&m_calls, state, m_application, L"Application", L"WindowState", visible ? kXlNormal : kXlMinimized);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  // Automation's true is VARIANT_TRUE, which is -1, so the int is not passed on as it is.
  v.boolVal = visible ? VARIANT_TRUE : VARIANT_FALSE;
  return Negative(InvokeAtSite(&m_calls, shown, m_application, L"Application", L"Visible", DISPATCH_PROPERTYPUT, nullptr, 1, &v));
}

void CExcelAutomation::Detach() {
  // Without a workbook collection nothing is released here, and the objects stay held until
  // ReleaseAll or the destructor.
  if (!m_started || !m_workbooks) return;
  // Has to come before ReleaseAll, because it needs m_application. No Quit is sent, only our
  // references are given up.
  SetClipboardWindow(0);
  m_started = 0;
  ReleaseAll();
}

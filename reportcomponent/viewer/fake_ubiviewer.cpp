// The stand-in of the report viewer control on the platform's ActiveX kit:
// it keeps its five text properties (and paints them), walks each record
// set it is given through the record set's slots as a viewer reads a
// dataset, and logs every answer it got, one line a call, to
// "ubiviewer.log" in the folder QZ_STANDIN_DIR names. SetDatasetFromApp
// answers 1 after a walk (-1 when the walk could not start); with
// QZ_UBIVIEWER_ANSWER=bool it answers VARIANT_TRUE instead of 1.
#include <qz/QzAxKit.h>

#include <QzUbiRecordSetIf.h>

#include <cstdio>
#include <string>

#include "fake_ubiviewer_ids.h"

namespace {

// The first five entries must stand in the order of kPropNames and of m_props: BuildTypes pairs
// kMembers[k] with kPropNames[k], and OnInvoke turns a dispid into an index by taking 1 off, so
// UBIV_FILEURL (4) reaches kPropNames[3]. A new property put among them shifts all three.
const QzAxMember kMembers[] = {
    {L"resource", UBIV_RESOURCE},       {L"ServletURL1", UBIV_SERVLETURL1},
    {L"ServletURL2", UBIV_SERVLETURL2}, {L"fileURL", UBIV_FILEURL},
    {L"jrfFileDir", UBIV_JRFFILEDIR},   {L"SetDatasetFromApp", UBIV_SETDATASETFROMAPP},
    {L"SetCommonImage", UBIV_SETCOMMONIMAGE},
};
const wchar_t* const kPropNames[] = {L"resource", L"ServletURL1", L"ServletURL2", L"fileURL", L"jrfFileDir"};
const int kPropCount = 5;
const DWORD kStreamMagic = 0x56425551;  // "QUBV"

// Gives an empty text both for a variable that is not set (n is 0) and for one that does not fit,
// where n is the size needed and so at least MAX_PATH. Callers cannot tell the two apart.
std::wstring Env(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? std::wstring(value) : std::wstring();
}

// Opens and closes the file for each line, so no handle stays open between calls and a test can
// read the log while the control lives. Without a folder, or when the file cannot be opened, the
// line is dropped silently and the control works on.
void Log(const std::wstring& line)
{
    std::wstring folder = Env(L"QZ_STANDIN_DIR");
    if (folder.empty()) return;
    std::wstring path = folder + L"\\" + FAKE_UBIVIEWER_LOG;
    std::wstring text = line + L"\r\n";
    // The length is passed without the terminator, so neither the count nor the written bytes hold
    // a closing zero. The text is never empty here, because the line break is already on it.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &bytes[0], n, nullptr, nullptr);
    // With FILE_APPEND_DATA as the only write right, each write lands at the end of the file and
    // no seek is needed.
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
}

std::wstring Num(long n) { return std::to_wstring(n); }

// "v:empty", "s:text", "a:<count>:<hex bytes>" or "t:<type>".
std::wstring ValueText(const VARIANT& v)
{
    if (v.vt == VT_EMPTY) return L"v:empty";
    // The length comes from the BSTR itself, so zeros inside the text are kept; a null BSTR counts
    // as an empty text and gives "s:".
    if (v.vt == VT_BSTR) return L"s:" + std::wstring(v.bstrVal ? v.bstrVal : L"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
    if (v.vt == (VT_ARRAY | VT_UI1) && v.parray) {
        // These starting bounds describe an empty array, so if the bounds cannot be read the count
        // comes out as 0. Bytes 01 AB with lower bound 0 give "a:2:01AB"; with lower bound 1 they
        // give "a:2:01AB:lbound1".
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(v.parray, 1, &lo);
        SafeArrayGetUBound(v.parray, 1, &hi);
        std::wstring out = L"a:" + Num(hi - lo + 1) + L":";
        unsigned char* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(v.parray, (void**)&data))) {
            // The data pointer stands at the first element whatever the lower bound is, so the
            // index runs from 0 and not from lo.
            for (LONG i = 0; i <= hi - lo; ++i) {
                wchar_t hex[4];
                swprintf(hex, 4, L"%02X", data[i]);
                out += hex;
            }
            SafeArrayUnaccessData(v.parray);
        }
        return out + (lo == 0 ? L"" : L":lbound" + Num(lo));
    }
    return L"t:" + Num(v.vt);
}

// --- type information, built once per process -------------------------------

struct Param {
  const wchar_t* name;
  VARTYPE vt;
};

// Adds one function at the given index and then names it. The local arrays hold two parameters and
// three names, so count must not go above 2; a longer member needs both arrays enlarged.
HRESULT AddFunc(ICreateTypeInfo* ti, UINT index, const wchar_t* name, MEMBERID id, INVOKEKIND kind, VARTYPE type,
                const Param* params, int count)
{
    FUNCDESC fd{};
    ELEMDESC args[2]{};
    fd.memid = id;
    fd.funckind = FUNC_DISPATCH;
    fd.invkind = kind;
    fd.callconv = CC_STDCALL;
    fd.elemdescFunc.tdesc.vt = type;
    for (int i = 0; i < count; ++i) {
        args[i].tdesc.vt = params[i].vt;
        args[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
    }
    fd.cParams = (SHORT)count;
    fd.lprgelemdescParam = count ? args : nullptr;
    HRESULT hr = ti->AddFuncDesc(index, &fd);
    if (FAILED(hr)) return hr;
    LPOLESTR names[3] = {const_cast<LPOLESTR>(name), nullptr, nullptr};
    UINT n = 1;
    // Only methods name their parameters. The value of a property put must stay unnamed, or
    // SetFuncAndParamNames refuses the call; the get and the put of a property share one name.
    if (kind == INVOKE_FUNC)
        for (int i = 0; i < count; ++i) names[n++] = const_cast<LPOLESTR>(params[i].name);
    return ti->SetFuncAndParamNames(index, names, n);
}

// Builds the dispatch interface in memory; the library is never saved, so the file name given to
// CreateTypeLib2 yields no file. Each step runs only while hr is good, so one failure ends in a
// null result. The caller owns the returned reference.
ITypeInfo* BuildTypes()
{
    ICreateTypeLib2* lib = nullptr;
    if (FAILED(CreateTypeLib2(SYS_WIN64, L"FakeUbiViewer.tlb", &lib))) return nullptr;
    lib->SetGuid(LIBID_FakeUbiViewer);
    lib->SetName(const_cast<LPOLESTR>(L"UbiViewerXLib"));
    lib->SetVersion(1, 0);
    const GUID stdOle = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    ITypeLib* stdole = nullptr;
    ITypeInfo* dispatchBase = nullptr;
    // The base interface is optional: when the standard OLE library cannot be loaded, dispatchBase
    // stays null and the type is built without a base.
    if (SUCCEEDED(LoadRegTypeLib(stdOle, 2, 0, 0, &stdole))) stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatchBase);
    ICreateTypeInfo* disp = nullptr;
    HRESULT hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"_DUbiViewerX"), TKIND_DISPATCH, &disp);
    ITypeInfo* out = nullptr;
    if (SUCCEEDED(hr)) {
        disp->SetGuid(DIID_FakeUbiViewer);
        HREFTYPE base = 0;
        if (dispatchBase && SUCCEEDED(disp->AddRefTypeInfo(dispatchBase, &base))) disp->AddImplType(0, base);
        // Function indexes must follow on without gaps. The five properties take two each, 0 to 9,
        // and the two methods take 10 and 11.
        UINT i = 0;
        const Param text{L"value", VT_BSTR};
        for (int k = 0; k < kPropCount && SUCCEEDED(hr); ++k) {
            hr = AddFunc(disp, i++, kPropNames[k], kMembers[k].dispid, INVOKE_PROPERTYGET, VT_BSTR, nullptr, 0);
            if (SUCCEEDED(hr))
                hr = AddFunc(disp, i++, kPropNames[k], kMembers[k].dispid, INVOKE_PROPERTYPUT, VT_VOID, &text, 1);
        }
        const Param data[] = {{L"str_SQLID", VT_BSTR}, {L"pRecordSet", VT_UNKNOWN}};
        const Param image[] = {{L"ID", VT_BSTR}, {L"pPicture", VT_DISPATCH}};
        if (SUCCEEDED(hr))
            hr = AddFunc(disp, i++, L"SetDatasetFromApp", UBIV_SETDATASETFROMAPP, INVOKE_FUNC, VT_I4, data, 2);
        if (SUCCEEDED(hr)) hr = AddFunc(disp, i++, L"SetCommonImage", UBIV_SETCOMMONIMAGE, INVOKE_FUNC, VT_I4, image, 2);
        // The layout has to come after the last function and before the type information is handed
        // out for reading.
        if (SUCCEEDED(hr)) hr = disp->LayOut();
        if (SUCCEEDED(hr)) disp->QueryInterface(IID_ITypeInfo, (void**)&out);
        disp->Release();
    }
    if (dispatchBase) dispatchBase->Release();
    if (stdole) stdole->Release();
    lib->Release();
    return out;
}

// The static keeps its one reference until the process ends. A failed build is kept too: null is
// then the answer for every later call, with no second try.
ITypeInfo* Types()
{
    static ITypeInfo* types = BuildTypes();
    return types;
}

// --- the walk of a record set ---------------------------------------------------

// Walks forwards reading every value by order and by name, then backwards;
// false when the record set gives no columns.
bool WalkRecordSet(IQz_UbiRecordSet* rs)
{
    long cols = 0;
    HRESULT hr = rs->GetColumnCount(&cols);
    Log(L"GetColumnCount " + Num(hr) + L" " + Num(cols));
    // The record set answers 1 (S_FALSE) for success here, so S_OK counts as a refusal and a
    // SUCCEEDED test would be wrong.
    if (hr != 1) return false;
    // One entry more than the 64 columns shown, because the name loop below also runs for k equal
    // to shown.
    std::wstring names[65];
    const long shown = cols < 64 ? cols : 64;
    // Goes one step past the last column on purpose, so the log shows the answer to an index out
    // of range: with 3 columns it asks for 0 to 3. With more than 64 columns the extra index 64 is
    // still a real one.
    for (long k = 0; k <= shown; ++k) {
        BSTR name = nullptr;
        hr = rs->GetColumnName(k, &name);
        Log(L"GetColumnName " + Num(k) + L" " + Num(hr) + (hr == S_OK ? L" s:" + std::wstring(name) : L""));
        if (hr != S_OK) continue;
        names[k] = name;
        long index = -2;
        hr = rs->GetColumnIndex(name, &index);
        Log(L"GetColumnIndex " + names[k] + L" " + Num(hr) + L" " + Num(index));
        SysFreeString(name);
    }
    Log(L"MoveBeforeFirst " + Num(rs->MoveBeforeFirst()));
    long row = 0;
    // S_FALSE means the cursor stands on a row; any other answer ends the loop. The body reuses
    // hr, but the condition sets it anew, so the line after the loop logs the answer that ended
    // the walk.
    for (; (hr = rs->MoveNext()) == S_FALSE; ++row) {
        Log(L"MoveNext 1");
        for (long k = 0; k < shown; ++k) {
            VARIANT v;
            VariantInit(&v);
            hr = rs->GetValueByOrder(k, &v);
            Log(L"GetValueByOrder " + Num(k) + L" " + Num(hr) + L" " + ValueText(v));
            // Frees the first value before the same VARIANT is handed out again; without it a text
            // or an array would leak for each cell.
            VariantClear(&v);
            BSTR name = SysAllocString(names[k].c_str());
            hr = rs->GetValueByName(row, name, &v);
            Log(L"GetValueByName " + Num(row) + L" " + names[k] + L" " + Num(hr) + L" " + ValueText(v));
            SysFreeString(name);
            VariantClear(&v);
        }
    }
    Log(L"MoveNext " + Num(hr));
    Log(L"MoveAfterLast " + Num(rs->MoveAfterLast()));
    // Counts the rows met on the way back, so the log can be held against the number of "MoveNext
    // 1" lines.
    long back = 0;
    while (rs->MovePrevious() == S_FALSE) ++back;
    Log(L"MovePrevious rows " + Num(back));
    return true;
}

// --- the control --------------------------------------------------------------

class FakeUbiViewer : public QzAxControl {
 public:
  FakeUbiViewer()
      : QzAxControl(CLSID_FakeUbiViewer, DIID_FakeUbiViewerEvents, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0])))
  {
      Defaults();
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override
  {
      if (!count) return E_POINTER;
      *count = Types() ? 1 : 0;
      return S_OK;
  }
  // Types() keeps its own reference, so the caller gets one more, which it must release. Index 0
  // is the only one; it also gives DISP_E_BADINDEX when the build failed.
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override
  {
      if (!out) return E_POINTER;
      *out = index == 0 ? Types() : nullptr;
      if (!*out) return DISP_E_BADINDEX;
      (*out)->AddRef();
      return S_OK;
  }

  // The state: a mark, then the five texts (so a host window takes them over).
  STDMETHODIMP InitNew() override
  {
      Defaults();
      return QzAxControl::InitNew();
  }
  // Writes the mark, then for each text its length in characters as a DWORD and the characters
  // without a terminator. An empty text is its length alone. Load and GetSizeMax must follow any
  // change of this layout.
  STDMETHODIMP Save(LPSTREAM stream, BOOL) override
  {
      if (!stream) return E_POINTER;
      HRESULT hr = stream->Write(&kStreamMagic, sizeof kStreamMagic, nullptr);
      for (int k = 0; k < kPropCount && SUCCEEDED(hr); ++k) {
          DWORD n = (DWORD)m_props[k].size();
          hr = stream->Write(&n, sizeof n, nullptr);
          if (SUCCEEDED(hr) && n) hr = stream->Write(m_props[k].data(), n * sizeof(wchar_t), nullptr);
      }
      return hr;
  }
  STDMETHODIMP Load(LPSTREAM stream) override
  {
      if (!stream) return E_POINTER;
      DWORD magic = 0;
      ULONG got = 0;
      // A stream may report success for a short read, so the byte count is checked as well as the
      // result.
      if (FAILED(stream->Read(&magic, sizeof magic, &got)) || got != sizeof magic || magic != kStreamMagic)
          return STG_E_READFAULT;
      // Reads into local texts first, so a stream that breaks off halfway leaves the properties as
      // they were.
      std::wstring props[kPropCount];
      for (int k = 0; k < kPropCount; ++k) {
          DWORD n = 0;
          if (FAILED(stream->Read(&n, sizeof n, &got)) || got != sizeof n || n > 4096) return STG_E_READFAULT;
          props[k].assign(n, L'\0');
          if (n && (FAILED(stream->Read(&props[k][0], n * sizeof(wchar_t), &got)) || got != n * sizeof(wchar_t)))
              return STG_E_READFAULT;
      }
      for (int k = 0; k < kPropCount; ++k) m_props[k] = props[k];
      QzAxControl::Load(stream);
      Changed();
      return S_OK;
  }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
  {
      if (!size) return E_POINTER;
      // One DWORD for the mark and one for each length. With the defaults that is 24 bytes plus 10
      // for "fixed", 34 in all.
      size->QuadPart = sizeof(DWORD) * (1 + kPropCount);
      for (const std::wstring& p : m_props) size->QuadPart += p.size() * sizeof(wchar_t);
      return S_OK;
  }

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring*) override
  {
      // Relies on the property ids running from 1 to 5 without a gap.
      if (dispid >= UBIV_RESOURCE && dispid <= UBIV_JRFFILEDIR) return Property(dispid - 1, flags, args, result);
      if (dispid == UBIV_SETDATASETFROMAPP) return SetDatasetFromApp(args, result);
      if (dispid == UBIV_SETCOMMONIMAGE) return SetCommonImage(args, result);
      return DISP_E_MEMBERNOTFOUND;
  }

  void OnDraw(HDC dc, const RECT& r) override
  {
      HBRUSH brush = CreateSolidBrush(RGB(255, 255, 240));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      FrameRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
      std::wstring text = L"UbiViewerX stand-in\n";
      for (int k = 0; k < kPropCount; ++k) text += std::wstring(kPropNames[k]) + L": " + m_props[k] + L"\n";
      if (!m_lastData.empty()) text += L"data: " + m_lastData + L"\n";
      if (!m_lastImage.empty()) text += L"image: " + m_lastImage + L"\n";
      RECT inner = r;
      InflateRect(&inner, -4, -4);
      SetBkMode(dc, TRANSPARENT);
      // DT_NOPREFIX keeps an "&" in a URL visible instead of turning it into an underline.
      DrawTextW(dc, text.c_str(), -1, &inner, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }

 private:
  void Defaults()
  {
      for (std::wstring& p : m_props) p.clear();
      m_props[0] = L"fixed";
  }
  void Changed()
  {
      // Properties can be set or loaded before a window exists; there is nothing to repaint then.
      if (ControlWindow()) InvalidateRect(ControlWindow(), nullptr, TRUE);
  }

  HRESULT Property(int k, WORD flags, const QzAxArgs& args, VARIANT* result)
  {
      if (flags & DISPATCH_PROPERTYPUT) {
          // The new value is the last argument of a property put.
          m_props[k] = args.Text(args.Count() - 1);
          Log(L"put " + std::wstring(kPropNames[k]) + L" s:" + m_props[k]);
          Changed();
          return S_OK;
      }
      if (!result) return E_POINTER;
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(m_props[k].c_str());
      return S_OK;
  }

  HRESULT SetDatasetFromApp(const QzAxArgs& args, VARIANT* result)
  {
      if (args.Count() != 2) return DISP_E_BADPARAMCOUNT;
      std::wstring sqlId = args.Text(0);
      Log(L"SetDatasetFromApp s:" + sqlId);
      VARIANT* arg = args.At(1);
      // Only a plain VT_UNKNOWN is taken; an object passed as VT_DISPATCH counts as no record set
      // and gives -1.
      IUnknown* unknown = arg && arg->vt == VT_UNKNOWN ? arg->punkVal : nullptr;
      IQz_UbiRecordSet* rs = nullptr;
      if (unknown) unknown->QueryInterface(IID_IQz_UbiRecordSet, (void**)&rs);
      bool walked = rs && WalkRecordSet(rs);
      // Gives back the reference from QueryInterface and logs the count that Release returns.
      if (rs) Log(L"Release " + Num((long)rs->Release()));
      long answer = walked ? 1 : -1;
      // A failed walk leaves the earlier id on display. The call itself still returns S_OK; the
      // failure shows only in the answer.
      if (walked) {
          m_lastData = sqlId;
          Changed();
      }
      if (result) {
          if (walked && Env(L"QZ_UBIVIEWER_ANSWER") == L"bool") {
              result->vt = VT_BOOL;
              result->boolVal = VARIANT_TRUE;
          } else {
              result->vt = VT_I4;
              result->lVal = answer;
          }
      }
      Log(L"SetDatasetFromApp answer " + Num(answer));
      return S_OK;
  }

  HRESULT SetCommonImage(const QzAxArgs& args, VARIANT* result)
  {
      if (args.Count() != 2) return DISP_E_BADPARAMCOUNT;
      std::wstring id = args.Text(0);
      VARIANT* arg = args.At(1);
      IDispatch* disp = arg && arg->vt == VT_DISPATCH ? arg->pdispVal : nullptr;
      IPicture* picture = nullptr;
      if (disp) disp->QueryInterface(IID_IPicture, (void**)&picture);
      std::wstring what = L"no picture";
      if (picture) {
          SHORT type = 0;
          OLE_HANDLE handle = 0;
          picture->get_Type(&type);
          picture->get_Handle(&handle);
          BITMAP bm{};
          // GetObjectW returns 0 for a handle it cannot read, and the text then falls back to the
          // type number.
          if (type == PICTYPE_BITMAP && GetObjectW((HBITMAP)(UINT_PTR)handle, sizeof bm, &bm))
              what = L"bitmap " + Num(bm.bmWidth) + L"x" + Num(bm.bmHeight);
          else
              what = L"picture type " + Num(type);
          picture->Release();
      }
      Log(L"SetCommonImage s:" + id + L" " + what);
      m_lastImage = id + L" (" + what + L")";
      Changed();
      if (result) {
          result->vt = VT_I4;
          // The picture is already released here; the pointer only tells whether one was found.
          result->lVal = picture ? 1 : -1;
      }
      return S_OK;
  }

  // Indexed as kPropNames is: 0 is "resource", 4 is "jrfFileDir".
  std::wstring m_props[kPropCount];
  std::wstring m_lastData, m_lastImage;
};

QzAxControl* CreateViewer() { return new FakeUbiViewer; }

const QzAxClass kClasses[] = {{&CLSID_FakeUbiViewer, FAKE_UBIVIEWER_PROGID, L"UbiViewerX stand-in", &CreateViewer}};

}  // namespace

QZAX_DEFINE_SERVER(kClasses)

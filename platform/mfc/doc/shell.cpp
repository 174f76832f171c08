// The shell side of a document program: per-user file-type registration
// that never takes over an existing association, and the command line.
#include "docint.h"
#include <shlobj.h>

namespace {

const wchar_t kClasses[] = L"Software\\Classes\\";

// RegCreateKeyExW opens the key or creates it with its missing parents, so nested keys can be
// written in any order. A null valueName writes the key's default value; TRUE means both the open
// and the write succeeded.
BOOL SetKeyValue(const CString& key, LPCWSTR valueName, const CString& value) {
  HKEY h = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG rc = ::RegSetValueExW(h, valueName, 0, REG_SZ, (const BYTE*)(LPCWSTR)value,
                             (DWORD)((value.GetLength() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// A missing key, a value that is not a plain string and one too long for the buffer all come back
// empty, so callers cannot tell these from an empty default.
CString DefaultValue(HKEY root, LPCWSTR key) {
  wchar_t value[512] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  if (::RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return CString();
  return CString(value);
}

CString UserClassDefault(LPCWSTR name) { return DefaultValue(HKEY_CURRENT_USER, CString(kClasses) + name); }

// The class a name has: the user's own first, then the machine's (not every
// system merges the two into HKEY_CLASSES_ROOT).
CString ClassDefault(LPCWSTR name) {
  CString user = UserClassDefault(name);
  return user.IsEmpty() ? DefaultValue(HKEY_CLASSES_ROOT, name) : user;
}

// A registry key name that is one plain name (no path, nothing empty).
bool PlainKeyName(const CString& name) { return !name.IsEmpty() && name.FindOneOf(L"\\/") < 0; }

// The extensions of a template's filter that can name a key.
template <typename Fn>
void ForEachExtension(CDocTemplate* docTemplate, Fn fn) {
  afxdoc::ForEachFilterExtension(docTemplate, [&](const CString& ext) {
    if (PlainKeyName(ext)) fn(ext);
  });
}

// The position of the template's icon among the program's icons, for "DefaultIcon".
int IconIndex(HMODULE module, UINT resId) {
  // index counts the icon groups passed so far; found stays 0 without a match, which selects the
  // first icon. With groups 1, 128 and 129 in that order, id 129 gives 2.
  struct Search {
    UINT id;
    int index = 0;
    int found = 0;
  } search{resId};
  ::EnumResourceNamesW(module, RT_GROUP_ICON,
                       [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
                         auto* s = (Search*)param;
                         if (IS_INTRESOURCE(name) && (UINT)(UINT_PTR)name == s->id) {
                           s->found = s->index;
                           return FALSE;
                         }
                         s->index++;
                         return TRUE;
                       },
                       (LONG_PTR)&search);
  return search.found;
}

// Device names for the printer of a "/pt" command line.
HGLOBAL MakeDevNames(const CString& driver, const CString& device, const CString& port) {
  // The 3 is one ending null per string: "winspool", "P1" and "LPT1:" need 8 + 2 + 5 + 3 = 18
  // characters.
  const size_t chars = (size_t)driver.GetLength() + device.GetLength() + port.GetLength() + 3;
  HGLOBAL names = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * sizeof(wchar_t));
  auto* dn = names ? (DEVNAMES*)::GlobalLock(names) : nullptr;
  if (!dn) return names;
  auto* text = (wchar_t*)dn;
  // DEVNAMES offsets count characters from the start of the block, not bytes. The header is four
  // WORDs, so "winspool" starts at 4, "P1" at 4 + 8 + 1 = 13 and "LPT1:" at 13 + 2 + 1 = 16.
  WORD offset = (WORD)(sizeof(DEVNAMES) / sizeof(wchar_t));
  const CString* parts[] = {&driver, &device, &port};
  WORD* offsets[] = {&dn->wDriverOffset, &dn->wDeviceOffset, &dn->wOutputOffset};
  for (int i = 0; i < 3; i++) {
    *offsets[i] = offset;
    memcpy(text + offset, (LPCWSTR)*parts[i], ((size_t)parts[i]->GetLength() + 1) * sizeof(wchar_t));
    offset = (WORD)(offset + parts[i]->GetLength() + 1);
  }
  ::GlobalUnlock(names);
  return names;
}

}  // namespace

// Writes one key per type id, holding name, icon and commands, then points free extensions at it.
// compat adds the two print commands. Templates without a usable type id are skipped.
void CDocManager::RegisterShellFileTypes(BOOL compat) {
  wchar_t exe[MAX_PATH * 2] = {};
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  CString program = CString(L"\"") + exe + L"\"";
  BOOL changed = FALSE;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* docTemplate = GetNextDocTemplate(pos);
    CString typeId, typeName;
    if (!docTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || !PlainKeyName(typeId)) continue;
    docTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
    CString key = CString(kClasses) + typeId;
    SetKeyValue(key, nullptr, typeName.IsEmpty() ? typeId : typeName);
    CString icon;
    icon.Format(L"%s,%d", exe, IconIndex(::GetModuleHandleW(nullptr), docTemplate->m_nIDResource));
    SetKeyValue(key + L"\\DefaultIcon", nullptr, icon);
    SetKeyValue(key + L"\\shell\\open\\command", nullptr, program + L" \"%1\"");
    if (compat) {
      // These switches must match the ones ParseParam knows. After "/pt" come the file, printer,
      // driver and port, in the order ParseParam stores them.
      SetKeyValue(key + L"\\shell\\print\\command", nullptr, program + L" /p \"%1\"");
      SetKeyValue(key + L"\\shell\\printto\\command", nullptr, program + L" /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    }
    // An extension is taken only when nothing claims it yet (nor ours already).
    ForEachExtension(docTemplate, [&](const CString& ext) {
      CString current = ClassDefault(ext);
      if (!current.IsEmpty() && current.CompareNoCase(typeId) != 0) return;
      if (SetKeyValue(CString(kClasses) + ext, nullptr, typeId)) changed = TRUE;
    });
    changed = TRUE;
  }
  if (changed) ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void CDocManager::UnregisterShellFileTypes() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* docTemplate = GetNextDocTemplate(pos);
    CString typeId;
    // An empty id would turn the path deleted below into the whole per-user Classes key, so this
    // check must stay ahead of RegDeleteTreeW.
    if (!docTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || !PlainKeyName(typeId)) continue;
    // Only the extensions that point at this type are ours.
    ForEachExtension(docTemplate, [&](const CString& ext) {
      // Only the user's own value is compared, because the deletion happens under
      // HKEY_CURRENT_USER; ClassDefault could answer with a machine-wide entry.
      if (UserClassDefault(ext).CompareNoCase(typeId) == 0) ::RegDeleteTreeW(HKEY_CURRENT_USER, CString(kClasses) + ext);
    });
    ::RegDeleteTreeW(HKEY_CURRENT_USER, CString(kClasses) + typeId);
  }
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// The command line

CCommandLineInfo::CCommandLineInfo() = default;
CCommandLineInfo::~CCommandLineInfo() = default;

// param comes without its dash or slash when flag is set. With "/pt a.txt P1 drv LPT1:" the switch
// sets the command, a.txt becomes the file name and the next three fill printer, driver and port.
void CCommandLineInfo::ParseParam(LPCWSTR param, BOOL flag, BOOL last) {
  if (flag) {
    if (::lstrcmpiW(param, L"pt") == 0) {
      m_nShellCommand = FilePrintTo;
      m_nPrintToArgs = 3;
    } else if (::lstrcmpiW(param, L"p") == 0) {
      m_nShellCommand = FilePrint;
    } else if (::lstrcmpiW(param, L"Register") == 0 || ::lstrcmpiW(param, L"Regserver") == 0) {
      m_nShellCommand = AppRegister;
    } else if (::lstrcmpiW(param, L"Unregister") == 0 || ::lstrcmpiW(param, L"Unregserver") == 0) {
      m_nShellCommand = AppUnregister;
    } else if (::lstrcmpiW(param, L"Embedding") == 0) {
      m_bRunEmbedded = TRUE;
    } else if (::lstrcmpiW(param, L"Automation") == 0) {
      m_bRunAutomated = TRUE;
    }
    // Other switches are the program's own.
  } else if (m_strFileName.IsEmpty()) {
    m_strFileName = param;
    // Only the default command changes to an open, so a file name after "/p" keeps FilePrint; in
    // "a.txt /p" the later switch replaces FileOpen.
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nPrintToArgs > 0) {
    // As m_nPrintToArgs falls 3, 2, 1 the index runs 0, 1, 2. At zero, further arguments are
    // ignored.
    CString* parts[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
    *parts[3 - m_nPrintToArgs--] = param;
  }
  if (last) m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

// CommandLineToArgvW treats the first word as the program's name and the loop starts at 1, so "x "
// fills that place when m_lpCmdLine is used.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  // The application's own command line (after the program's name).
  CString line = m_lpCmdLine ? CString(L"x ") + m_lpCmdLine : CString(::GetCommandLineW());
  int count = 0;
  // The array and its strings are one block freed after the loop, so a ParseParam override must
  // copy any text it keeps.
  LPWSTR* args = ::CommandLineToArgvW(line, &count);
  if (!args) return;
  for (int i = 1; i < count; i++) {
    LPCWSTR arg = args[i];
    BOOL flag = arg[0] == L'-' || arg[0] == L'/';
    info.ParseParam(flag ? arg + 1 : arg, flag, i == count - 1);
  }
  ::LocalFree(args);
}

// FALSE means the program should not go on running, which covers finished printing and
// registration as well as a failed open.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // The program's own ID_FILE_NEW handler when it maps one.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      m_nCmdShow = SW_HIDE;
      if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo && !info.m_strPrinterName.IsEmpty())
        SelectPrinter(MakeDevNames(info.m_strDriverName, info.m_strPrinterName, info.m_strPortName), nullptr);
      CDocument* doc = OpenDocumentFile(info.m_strFileName);
      if (!doc) return FALSE;
      POSITION pos = doc->GetFirstViewPosition();
      CView* view = pos ? doc->GetNextView(pos) : nullptr;
      CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
      // SendMessage returns only after the print command has been handled, so the close that
      // follows cannot overtake it.
      if (frame) frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
      return FALSE;  // the program ends after printing
    }
    case CCommandLineInfo::AppRegister:
      RegisterShellFileTypes(TRUE);
      return FALSE;
    case CCommandLineInfo::AppUnregister:
      UnregisterShellFileTypes();
      return FALSE;
    default:
      return TRUE;
  }
}

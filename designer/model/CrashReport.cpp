// The crash report's filter, symbol engine and log.
#include "CrashReport.h"

#include <dbghelp.h>
#include <qz/QzPlatformUtil.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>

namespace {

// Turns an unhandled exception into a text report and appends such reports to a log. Filter runs
// when nothing else caught the fault; BuildReport joins the fault line, the stack walk and the
// registers, and the receiver gets the finished text. WriteCrashLog and CrashDialogText then serve
// whoever stores and shows it. The process-status functions and the symbol engine are
// process-wide, set up on first need and kept from then on. Missing symbols, lines or modules
// shorten the report but do not stop it.
const wchar_t kRule[] = L"\r\n----------------------------------------------\r\n";
const wchar_t kLogName[] = L"ExceptionLog_NxdExport.log";
// Includes the closing zero, so Format and Ansi give at most 1023 characters.
const size_t kLineChars = 1024;       // the report buffer of one line
const size_t kSymbolRoom = 488;       // characters of a symbol name
// Compared with the line so far plus the name: a line of 300 characters still takes a name of 418,
// while one of 419 ends it.
const size_t kSymbolLimit = 718;      // name room left, by the characters already written
const size_t kFileLimit = 714;

// Not owned: it is never deleted here, so it must outlive its registration.
IExceptionHandler* g_receiver = nullptr;
bool g_symbolsStarted = false;

// The process-status functions, loaded by name on first use.
typedef BOOL(WINAPI* EnumModulesFn)(HANDLE, HMODULE*, DWORD, LPDWORD);
// One type serves both the base name and the full name function, as their parameters are the same.
typedef DWORD(WINAPI* ModuleNameFn)(HANDLE, HMODULE, LPWSTR, DWORD);
struct Psapi {
  // Means that loading was tried, not that it worked; the pointers tell that.
  bool loaded = false;
  EnumModulesFn enumModules = nullptr;
  ModuleNameFn baseName = nullptr;
  ModuleNameFn fileName = nullptr;
} g_psapi;

bool LoadPsapi() {
  if (!g_psapi.loaded) {
    // Set before the attempt, so a failed load is not repeated for every module name in a report.
    g_psapi.loaded = true;
    // The library is not released, because the pointers taken from it stay in use.
    if (HMODULE lib = LoadLibraryW(L"PSAPI.DLL")) {
      g_psapi.enumModules = reinterpret_cast<EnumModulesFn>(reinterpret_cast<void*>(GetProcAddress(lib, "EnumProcessModules")));
      g_psapi.baseName = reinterpret_cast<ModuleNameFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetModuleBaseNameW")));
      g_psapi.fileName = reinterpret_cast<ModuleNameFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetModuleFileNameExW")));
    }
  }
  return g_psapi.enumModules && g_psapi.baseName && g_psapi.fileName;
}

// A null module stands for the program's own executable. Any failure gives an empty string, which
// callers have to handle.
std::wstring ModuleBaseName(HMODULE module) {
  wchar_t name[MAX_PATH] = {};
  if (!LoadPsapi() || !g_psapi.baseName(GetCurrentProcess(), module, name, MAX_PATH)) return L"";
  return name;
}

void StartSymbols() {
  if (g_symbolsStarted) return;
  // Set before the start, so a failed start is not tried again.
  g_symbolsStarted = true;
  // Must come before SymInitializeW, which already registers the loaded modules under these
  // options. Deferred loading reads a module's symbols only when an address in it is looked up;
  // the line option is what lets SymGetLineFromAddr64 find source lines.
  SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
  SymInitializeW(GetCurrentProcess(), nullptr, TRUE);
}

std::wstring Format(const wchar_t* fmt, ...) {
  wchar_t buffer[kLineChars];
  va_list args;
  va_start(args, fmt);
  int n = _vsnwprintf(buffer, kLineChars - 1, fmt, args);
  va_end(args);
  // _vsnwprintf writes no closing zero when the text fills or exceeds the count. An overlong text
  // returns a negative number and is kept as its first 1023 characters.
  buffer[kLineChars - 1] = 0;
  return n < 0 ? std::wstring(buffer) : std::wstring(buffer, static_cast<size_t>(n));
}

std::wstring Ansi(const char* text) {
  wchar_t buffer[kLineChars] = {};
  MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, static_cast<int>(kLineChars - 1));
  return buffer;
}

// Appends ", symbol()+n byte(s)" and ", file, line n+n byte(s)" for the
// address; a name that does not fit the line ends it. False when the line is full.
bool AppendSymbolParts(std::wstring& line, DWORD64 address) {
  HANDLE process = GetCurrentProcess();
  // SYMBOL_INFO ends in the start of the name, which runs on into the extra room behind it. A
  // plain char array has no suitable alignment, hence the alignas.
  alignas(SYMBOL_INFO) char room[sizeof(SYMBOL_INFO) + kSymbolRoom];
  SYMBOL_INFO* symbol = reinterpret_cast<SYMBOL_INFO*>(room);
  ZeroMemory(room, sizeof room);
  // The size of the bare structure, without the extra room; the room is told through MaxNameLen.
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = kSymbolRoom;
  DWORD64 displacement = 0;
  // An address without a symbol is no failure: the line stays as it is, and no source line is
  // looked for.
  if (!SymFromAddr(process, address, &displacement, symbol)) return true;
  std::wstring name = Ansi(symbol->Name);
  if (line.size() + name.size() > kSymbolLimit) {
    line += L", " + name;
    // The name goes in whole and is then cut at 1023 characters, without offset or source file.
    line.resize(kLineChars - 1 < line.size() ? kLineChars - 1 : line.size());
    return false;
  }
  // The offset is left out when the address is the symbol's very start; otherwise an offset of 26
  // in Run gives ", Run()+0026 byte(s)".
  line += displacement ? Format(L", %ls()+%04d byte(s)", name.c_str(), static_cast<int>(displacement))
                       : Format(L", %ls()", name.c_str());
  IMAGEHLP_LINE64 source = {};
  source.SizeOfStruct = sizeof source;
  DWORD lineDisplacement = 0;
  if (!SymGetLineFromAddr64(process, address, &lineDisplacement, &source)) return true;
  std::wstring file = Ansi(source.FileName);
  if (line.size() + file.size() > kFileLimit) {
    line += L", " + file;
    line.resize(kLineChars - 1 < line.size() ? kLineChars - 1 : line.size());
    return false;
  }
  line += lineDisplacement ? Format(L", %ls, line %04d+%04d byte(s)", file.c_str(), static_cast<int>(source.LineNumber),
                                    static_cast<int>(lineDisplacement))
                           : Format(L", %ls, line %04d", file.c_str(), static_cast<int>(source.LineNumber));
  return true;
}

std::wstring ModuleOfAddress(DWORD64 address) {
  DWORD64 base = SymGetModuleBase64(GetCurrentProcess(), address);
  if (!base) return L"";
  // A loaded module's handle is its base address, so the base can be passed on as the handle.
  return ModuleBaseName(reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(base)));
}

bool AppendAnsi(HANDLE file, const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  // The conversion also returns 0 for empty text, which counts as success since there is nothing
  // to write.
  if (n <= 0) return text.empty();
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  DWORD done = 0;
  // A write that stores fewer bytes than asked is a failure too.
  return WriteFile(file, bytes.data(), static_cast<DWORD>(n), &done, nullptr) && done == static_cast<DWORD>(n);
}

HANDLE OpenForAppend(const std::wstring& path) {
  // Append access puts every write at the file's end, and OPEN_ALWAYS creates a missing log
  // without emptying an existing one. Others may read the log while it is open.
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  return h;
}

}  // namespace

const wchar_t kRuntimeSettingsKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings";

// The filter belongs to the process, not to this object: the destructor leaves it installed.
CExceptionHandler::CExceptionHandler() { SetUnhandledExceptionFilter(&CExceptionHandler::Filter); }

void CExceptionHandler::SetReceiver(IExceptionHandler* receiver) { g_receiver = receiver; }

bool CrashReportEnabled() {
  HKEY key = nullptr;
  // This call also creates a missing key. Any failure on the way leaves reports on: a missing
  // value reports, 1 reports, 0 or 2 does not.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRuntimeSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return true;
  DWORD mode = 0, size = sizeof mode, type = 0;
  LONG r = RegQueryValueExW(key, L"ExceptionMode", nullptr, &type, reinterpret_cast<BYTE*>(&mode), &size);
  RegCloseKey(key);
  return r != ERROR_SUCCESS || mode == 1;
}

LONG WINAPI CExceptionHandler::Filter(EXCEPTION_POINTERS* pointers) {
  // Asked at the time of the fault, so a changed setting counts without a restart. Going on with
  // the search hands the fault to the system's usual handling.
  if (!CrashReportEnabled() || !g_receiver) return EXCEPTION_CONTINUE_SEARCH;
  g_receiver->ReportCrash(CSymbolEngine::BuildReport(pointers));
  // From a top-level filter this ends the process, so the receiver's work must be complete when
  // ReportCrash returns.
  return EXCEPTION_EXECUTE_HANDLER;
}

const wchar_t* CSymbolEngine::ExceptionName(DWORD code) {
  switch (code) {
// The # operator takes the argument before macro expansion, so the text is the constant's name and
// not its number.
#define VQ_NAME(c) case c: return L## #c;
    VQ_NAME(EXCEPTION_GUARD_PAGE) VQ_NAME(EXCEPTION_DATATYPE_MISALIGNMENT) VQ_NAME(EXCEPTION_BREAKPOINT)
    VQ_NAME(EXCEPTION_SINGLE_STEP) VQ_NAME(EXCEPTION_ACCESS_VIOLATION) VQ_NAME(EXCEPTION_IN_PAGE_ERROR)
    VQ_NAME(EXCEPTION_INVALID_HANDLE) VQ_NAME(EXCEPTION_ILLEGAL_INSTRUCTION)
    VQ_NAME(EXCEPTION_NONCONTINUABLE_EXCEPTION) VQ_NAME(EXCEPTION_INVALID_DISPOSITION)
    VQ_NAME(EXCEPTION_ARRAY_BOUNDS_EXCEEDED) VQ_NAME(EXCEPTION_FLT_DENORMAL_OPERAND)
    VQ_NAME(EXCEPTION_FLT_DIVIDE_BY_ZERO) VQ_NAME(EXCEPTION_FLT_INEXACT_RESULT)
    VQ_NAME(EXCEPTION_FLT_INVALID_OPERATION) VQ_NAME(EXCEPTION_FLT_OVERFLOW) VQ_NAME(EXCEPTION_FLT_STACK_CHECK)
    VQ_NAME(EXCEPTION_FLT_UNDERFLOW) VQ_NAME(EXCEPTION_INT_DIVIDE_BY_ZERO) VQ_NAME(EXCEPTION_INT_OVERFLOW)
    VQ_NAME(EXCEPTION_PRIV_INSTRUCTION) VQ_NAME(EXCEPTION_STACK_OVERFLOW)
#undef VQ_NAME
    default: return nullptr;
  }
}

std::wstring CSymbolEngine::FaultLine(const EXCEPTION_POINTERS* pointers) {
  // An incomplete record gives an empty line; BuildReport still adds the other sections.
  if (!pointers || !pointers->ExceptionRecord || !pointers->ContextRecord) return L"";
  StartSymbols();
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  std::wstring line = ModuleBaseName(nullptr) + L" caused an ";
  if (const wchar_t* name = ExceptionName(record->ExceptionCode)) {
    line += name;
  } else {
    wchar_t text[kLineChars] = {};
    // Codes without a name here are mostly system status codes, whose texts are in NTDLL. Inserts
    // are ignored because no arguments are passed for them; if no text is found, the buffer stays
    // empty.
    FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, GetModuleHandleW(L"NTDLL.DLL"),
                   record->ExceptionCode, 0, text, static_cast<DWORD>(kLineChars), nullptr);
    line += text;
  }
  const DWORD64 address = reinterpret_cast<DWORD64>(record->ExceptionAddress);
  std::wstring module = ModuleOfAddress(address);
  // A jump through a bad pointer can leave the fault address outside every module.
  line += L" in module " + (module.empty() ? std::wstring(L"<UNKNOWN>") : module);
  line += Format(L" at %04X:%016llX", static_cast<unsigned>(pointers->ContextRecord->SegCs),
                 static_cast<unsigned long long>(address));
  AppendSymbolParts(line, address);
  return line;
}

std::wstring CSymbolEngine::StackText(const CONTEXT* context) {
  if (!context) return L"";
  StartSymbols();
  CONTEXT walkContext = *context;  // the walk changes it
  STACKFRAME64 frame = {};
  // The walk starts from the registers at the fault, so the frames of the filter itself do not
  // show up. Rip, Rsp and Rbp exist on x64 only, matching the machine type given to StackWalk64.
  frame.AddrPC.Offset = context->Rip;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrStack.Offset = context->Rsp;
  frame.AddrStack.Mode = AddrModeFlat;
  frame.AddrFrame.Offset = context->Rbp;
  frame.AddrFrame.Mode = AddrModeFlat;
  std::wstring text;
  HANDLE process = GetCurrentProcess(), thread = GetCurrentThread();
  // The limit ends the walk on a damaged stack whose frames would otherwise go on without end.
  for (int depth = 0; depth < 256; ++depth) {
    if (!StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, thread, &frame, &walkContext, nullptr,
                     SymFunctionTableAccess64, SymGetModuleBase64, nullptr))
      break;
    // Also stops at the first address that belongs to no known module.
    if (frame.AddrFrame.Offset == 0 || !SymGetModuleBase64(process, frame.AddrPC.Offset)) break;
    std::wstring line = Format(L"%04X:%016llX", static_cast<unsigned>(context->SegCs),
                               static_cast<unsigned long long>(frame.AddrPC.Offset));
    // StackWalk64 reads these from the stack; on x64 the first arguments travel in registers, so
    // they need not be the real argument values.
    line += Format(L" (0x%016llX 0x%016llX 0x%016llX 0x%016llX)", frame.Params[0], frame.Params[1], frame.Params[2],
                   frame.Params[3]);
    line += L" " + ModuleOfAddress(frame.AddrPC.Offset);
    AppendSymbolParts(line, frame.AddrPC.Offset);
    // Each line brings its own leading break, which is why BuildReport puts none after
    // "StackTrace:".
    text += L"\r\n" + line;
  }
  return text;
}

std::wstring CSymbolEngine::RegisterText(const CONTEXT* c) {
  if (!c) return L"";
  typedef unsigned long long U;
  // All of it passes through one Format call, so it has to stay under 1023 characters; it now
  // takes about 440. The casts match the widths that the format string reads.
  return Format(L"RAX=%016llX  RBX=%016llX  RCX=%016llX  RDX=%016llX  RSI=%016llX\n"
                L"RDI=%016llX  RBP=%016llX  RSP=%016llX  RIP=%016llX  FLG=%08X\n"
                L"R8=%016llX   R9=%016llX  R10=%016llX  R11=%016llX\n"
                L"R12=%016llX  R13=%016llX  R14=%016llX  R15=%016llX\n"
                L"CS=%04X   DS=%04X  SS=%04X  ES=%04X   FS=%04X  GS=%04X",
                (U)c->Rax, (U)c->Rbx, (U)c->Rcx, (U)c->Rdx, (U)c->Rsi, (U)c->Rdi, (U)c->Rbp, (U)c->Rsp, (U)c->Rip,
                (unsigned)c->EFlags, (U)c->R8, (U)c->R9, (U)c->R10, (U)c->R11, (U)c->R12, (U)c->R13, (U)c->R14,
                (U)c->R15, (unsigned)c->SegCs, (unsigned)c->SegDs, (unsigned)c->SegSs, (unsigned)c->SegEs,
                (unsigned)c->SegFs, (unsigned)c->SegGs);
}

std::wstring CSymbolEngine::BuildReport(const EXCEPTION_POINTERS* pointers) {
  // Null pointers still give a report with its headings and rules, only without contents.
  const CONTEXT* context = pointers ? pointers->ContextRecord : nullptr;
  std::wstring report = FaultLine(pointers) + kRule;
  report += L"\r\nStackTrace:" + StackText(context) + kRule;
  report += L"\r\nRegister:\r\n" + RegisterText(context) + kRule;
  return report;
}

int WriteCrashLog(const std::wstring& report, std::wstring& path) {
  // The user folder must end in a backslash, since the rest is joined straight on.
  std::wstring folder = std::wstring(Qz_GetUserApp().GetString()) + L"Orvantek\\Velquin320U\\";
  // Creates missing parent folders as well. The result is not looked at, because opening the log
  // shows whether the folder can be used.
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  path = folder + kLogName;
  HANDLE file = OpenForAppend(path);
  if (file == INVALID_HANDLE_VALUE) {
    // Appended there too, so that earlier reports stay.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path = temp;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += kLogName;
    file = OpenForAppend(path);
  }
  if (file == INVALID_HANDLE_VALUE) return 0;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Month, day, then the last two digits of the year, so 2031 is written as 31.
  std::wstring head = Format(L"\r\nDateTime:%02d/%02d/%02d %02d:%02d:%02d", now.wMonth, now.wDay, now.wYear % 100,
                             now.wHour, now.wMinute, now.wSecond);
  // Stops at the first part that fails; parts already written stay in the log.
  bool ok = AppendAnsi(file, head + kRule) && AppendAnsi(file, L"Unhandled Exception Detected :\r\n") &&
            AppendAnsi(file, report);
  CloseHandle(file);
  return ok ? 1 : 0;
}

std::wstring CrashDialogText(const std::wstring& path, const std::wstring& report) {
  return L"Log file path : " + path + L"\r\n\r\n" + L"Unhandled Exception Detected :\r\n" +
         L"----------------------------------------------\r\n" + report;
}

/*
 * Chooses the program to run, starts it as a separate process and checks beforehand whether a
 * project has anything to start. The functions share no state: a caller passes the path from
 * NxdSimulatorProgram to NxdStartProgram, which reports failures as text through SystemErrorText.
 * NxdNoStartFormText only reads the Start XML, and its empty answer means there is nothing to
 * complain about.
 */
#include "NxdSimulatorLaunch.h"

#include <qz/QzXml.h>

#include <vector>

namespace {

std::wstring Trimmed(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::wstring SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, (LPWSTR)&text, 0, nullptr);
  // System messages usually end in a line break, which is trimmed so the text fits inside a
  // sentence; a code without a message becomes, for example, "error 1234".
  std::wstring result = text ? Trimmed(text) : std::wstring();
  if (text) ::LocalFree(text);
  if (result.empty()) result = L"error " + std::to_wstring(code);
  return result;
}

}  // namespace

std::wstring NxdSimulatorProgram(const std::wstring& option, const std::wstring& programFolder) {
  std::wstring program = Trimmed(option);
  if (!program.empty()) return program;
  std::wstring folder = programFolder;
  // Drops one closing backslash because the name added below brings its own: "C:\Nxd\" and
  // "C:\Nxd" give the same path.
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder + L"\\VqSimulator320U.EXE";
}

int NxdStartProgram(const std::wstring& program, const std::wstring& arguments, HANDLE* process,
                    std::wstring* error) {
  // Cleared first, so a caller that asked for the handle finds null after every failure.
  if (process) *process = nullptr;
  if (program.empty()) {
    if (error) *error = SystemErrorText(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::wstring line = L"\"" + program + L"\"";
  if (!arguments.empty()) line += L" " + arguments;
  // CreateProcessW may write into its command line, so it gets a modifiable, null-terminated copy
  // instead of the string's own data.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi = {};
  // The program is named in full: no search path decides what runs.
  if (!::CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (error) *error = SystemErrorText(::GetLastError());
    return 0;
  }
  ::CloseHandle(pi.hThread);
  if (process) *process = pi.hProcess;
  else ::CloseHandle(pi.hProcess);
  return 1;
}

std::wstring NxdNoStartFormText(const Qz_XmlDOM* startXml, const wchar_t* projectName) {
  Qz_DOMElement* connect = startXml ? startXml->FindTagRecurs(L"ConnectGroup") : nullptr;
  if (!connect) return std::wstring();
  // An Initurl holding only blanks counts as not set, and the MDIInfo entries then decide.
  Qz_WString start = connect->GetAttrItemNN(L"Initurl");
  start.Trim();
  if (!start.IsEmpty()) return std::wstring();
  Qz_DOMElement* mdi = connect->GetChildElement(L"MDIInfo");
  if (mdi && mdi->GetChildElementCount() > 0) return std::wstring();
  return std::wstring(L"The project \"") + (projectName ? projectName : L"") +
         L"\" has no start form to run. Choose one in Project > Project Manager: on the General page, type the "
         L"form as Initial URL (the application group's prefix, \"::\" and the form's name, for example "
         L"DefApp::main), press OK and launch again.";
}

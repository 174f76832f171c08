/*
 * Reads the stored server entries, makes list row texts from an entry and hands out a checked copy
 * of the one the user chose. AcceptSelectedServer gathers the three lists into one temporary list,
 * searches it by name and remote flag, has EntryCanOpen judge the match and frees the list before
 * it returns. No state is kept here between calls, so each selection reads the lists again.
 */
#include "WqbServerSelect.h"

#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbSettings.h"

bool ReadEnvironmentEntries(const wchar_t* environment, Qz_PtrList& out) {
  Qz_WString name(environment ? environment : L"");
  if (name.CompareNoCase(L"Server") == 0) return qz_ReadServerList(out);
  if (name.CompareNoCase(L"Local") == 0) return qz_ReadLocalList(out);
  if (name.CompareNoCase(L"Asp/Jsp") == 0) return qz_ReadAspJspList(out);
  return false;
}

std::vector<Qz_WString> EntryListTexts(const wchar_t* environment, const SERVER_INFO& e) {
  Qz_WString name(environment ? environment : L"");
  if (name.CompareNoCase(L"Server") == 0) return {e.name, e.grpname, e.ip, e.port, e.adaptor, e.TimeOut};
  if (name.CompareNoCase(L"Local") == 0) return {e.name, ShownConnectionText(e.connection_str), e.svc_forder, e.adaptor};
  return {e.name, e.baseurl, e.PrgmType, e.DbType};
}

namespace {

// The check of the found entry: 1 when it may be opened.
bool EntryCanOpen(const SERVER_INFO& e) {
  if (!e.remote) {
    if (e.svc_forder.IsEmpty()) {
      PrintMessage(L"The service path does not exist.");
      return false;
    }
    DWORD a = ::GetFileAttributesW(e.svc_forder);
    // The attributes of a plain file can be read too, so the directory bit has to be tested as
    // well.
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
      Qz_WString line;
      line.Format(L"Invalid service path [ %s ]", e.svc_forder.GetString());
      PrintMessage(line);
      return false;
    }
    return true;
  }
  // "C++" and "Script" entries need an IP, the others a base URL: an "ASP" entry with only an IP
  // is refused.
  bool byAddress = e.PrgmType.CompareNoCase(L"C++") == 0 || e.PrgmType.CompareNoCase(L"Script") == 0;
  if ((byAddress ? e.ip : e.baseurl).IsEmpty()) {
    PrintMessage(L"The Address or Base URL does not exist.");
    return false;
  }
  return true;
}

}  // namespace

int AcceptSelectedServer(const SERVER_INFO* openGroup, const wchar_t* tabCaption, const wchar_t* name,
                         const wchar_t* moduleFile, SERVER_INFO*& result) {
  result = nullptr;
  Qz_WString caption(tabCaption ? tabCaption : L""), chosen(name ? name : L"");
  // The comparison minds case: "Local (3)" gives 0, "local" gives 1.
  int remote = caption.GetLength() >= 5 && wcsncmp(caption, L"Local", 5) == 0 ? 0 : 1;
  if (openGroup && openGroup->name == chosen && openGroup->remote == remote) {
    ShowMessageBox(528, chosen);
    return -1;
  }
  Qz_PtrList all;
  qz_ReadServerList(all);
  qz_ReadAspJspList(all);
  qz_ReadLocalList(all);
  SERVER_INFO* found = FindServerEntry(all, chosen, remote);
  if (found && EntryCanOpen(*found)) {
    // The match belongs to the temporary list, so it is copied before FreeServerList runs.
    result = CopyServerEntry(*found);
    EntryModulePath(*result) = moduleFile ? moduleFile : L"";
  }
  FreeServerList(all);
  return result ? 0 : -1;
}

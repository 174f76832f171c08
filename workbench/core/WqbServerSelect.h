// The server selection without windows: the entries of one environment,
// the texts of their list rows, and the check of the entry chosen to be
// opened as the service group.
#pragma once
#include <qzwqinfo/WQConfig.h>

#include <vector>

// The stored entries of the environment named "Server", "Local" or
// "Asp/Jsp" (any case); false for another name.
bool ReadEnvironmentEntries(const wchar_t* environment, Qz_PtrList& out);
// The texts of an entry's list row for the environment, its name first.
std::vector<Qz_WString> EntryListTexts(const wchar_t* environment, const SERVER_INFO& entry);

// Open of the selection: the stored entry of that name on the tab (local
// when its caption begins with "Local"), checked and completed with the
// tab's module file. 0 with a new entry in result, owned by the caller; -1
// when refused (message 528 for the group already open, a message-bar
// line for a missing folder or address).
int AcceptSelectedServer(const SERVER_INFO* openGroup, const wchar_t* tabCaption, const wchar_t* name,
                         const wchar_t* moduleFile, SERVER_INFO*& result);

// The server environments file "wqb_serverenv.xml" as the preferences write
// it, the three kinds of entry with their fields, and the checks of what the
// user types into an entry. The information library's readers read the file.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <qz/QzBaseLib.h>
#include <qz/QzXml.h>
#include <qzwqinfo/WQConfig.h>

#include <vector>

// The environments in the order of the environment list and of the file.
enum WqbEnvKind { kEnvServer = 0, kEnvLocal = 1, kEnvAspJsp = 2, kEnvKindCount = 3 };

// The kind of an environment by its name ("Server", "Local", "Asp/Jsp",
// without case); -1 for another name.
int EnvironmentKindOfName(const wchar_t* name);
// The rows an entry of the kind shows, in order (10, 7 or 4).
const std::vector<const wchar_t*>& EntryRowNames(int kind);
// The choice values of a row of the kind (empty: free text). The Local
// adaptor choices come from the adaptor list and are not listed here.
std::vector<const wchar_t*> EntryRowChoices(int kind, const wchar_t* row);
// The list columns of the kind after the name.
const std::vector<const wchar_t*>& EntryListColumns(int kind);
// The entry's field of that name, or null.
Qz_WString* EntryField(SERVER_INFO& entry, const wchar_t* name);
const Qz_WString* EntryField(const SERVER_INFO& entry, const wchar_t* name);
// The kind whose rows show the entry: local, web gateway ("ASP"/"JSP"
// exactly) or application server.
int EntryShowKind(const SERVER_INFO& entry);

// The checks of a typed value. 1 when accepted.
int CheckEntryIp(const wchar_t* text, Qz_WString& trimmed);
int CheckEntryPort(const wchar_t* text);
// Letters, digits and "_" only, no digit first.
int IsValidEntryName(const wchar_t* name);
// Whether any entry of the pages has the name (without case).
int IsEntryNameTaken(const wchar_t* name, const Qz_PtrList* const pages[kEnvKindCount]);
// "<environment without '/'><n>" for the first n from 0 that no entry of
// the page has.
Qz_WString NextEntryName(const wchar_t* environment, const Qz_PtrList& entries);
// A new entry of the kind: every text empty but the name, marked changed.
SERVER_INFO* NewEnvironmentEntry(int kind, const wchar_t* name);

// Builds the file's document. A page given as null was not read (its
// adaptor did not load): its section is kept from the document "kept" (the
// file as stored) as it stands; an entry without a password whose stored
// one cannot be unprotected here keeps the stored text. -1 when a password
// could not be protected.
int BuildServerEnvironments(const Qz_PtrList* const pages[kEnvKindCount], const Qz_XmlDOM* kept, int codePage,
                            Qz_XmlDOM& out);
// Writes "wqb_serverenv.xml" of the folder whole (a new file replaces the
// old one only when written completely). The changed marks are cleared
// after a successful write; a failure is said (message 544) and answers -1.
int WriteServerEnvironments(const wchar_t* folder, const Qz_PtrList* const pages[kEnvKindCount], int codePage);
Qz_WString ServerEnvironmentsPath(const wchar_t* folder);
// Whether the kind's entries read from the folder's file are all it stores:
// false when the file does not parse or its section holds more entries
// than were read (the reader stops at an entry it refuses). A missing file
// or section holds none.
bool IsWholeEntryList(const wchar_t* folder, int kind, int read);

// The main frame's logic without windows: the editors' find and replace
// histories in the registry, the line the message bar shows for a text, and
// the caption of the frame.
#pragma once
#include <mfclayer.h>

// "Software\AppDataLow\Software\Orvantek\WQB320U\Settings\<list>".
CString FindHistoryKey(LPCWSTR listName);
// The most entries a history keeps (the oldest go first).
const int kFindHistoryLimit = 50;

// Appends the key's string values, enumerated from index 0, to list. A
// missing key adds nothing. Answers the number of values read.
int LoadFindHistory(LPCWSTR listName, CStringArray& list);
// Writes the list as the values "String0", "String1", ... in list order
// (its last kFindHistoryLimit entries), creating the key when needed;
// values beyond them from an earlier, longer list are removed. 1 when
// written, 0 when the key could not be opened or a value not written.
int SaveFindHistory(LPCWSTR listName, const CStringArray& list);
// Adds text unless the list holds it in any case; keeps at most
// kFindHistoryLimit entries. Answers 1 when it was added.
int AddFindHistoryText(CStringArray& list, LPCWSTR text);

// The line the message bar shows for a text: every "(null)" removed.
CString MessageBarLine(LPCWSTR text);
// The most characters the message bar holds; older lines go first.
const long kMessageBarLimit = 4 * 1024 * 1024;

// The frame's caption: "[group - ]" + product + " Unicode".
CString FrameTitle(LPCWSTR product, LPCWSTR groupName);

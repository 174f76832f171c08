// The main frame's logic without windows: the editors' find and replace
// histories in the registry, the line the message bar shows for a text, and
// the caption of the frame.
#pragma once
#include <mfclayer.h>

// "Software\AppDataLow\Software\Orvantek\WQB320U\Settings\<list>".
CString FindHistoryKey(LPCWSTR listName);

// The most texts a history keeps: the newest, the oldest go first.
const int kFindHistoryLimit = 16;
// Keeps each text once whatever its case (where it first stands) and at
// most the newest kFindHistoryLimit texts (the list's last ones).
void LimitFindHistory(CStringArray& list);

// Appends the key's string values "String0", "String1", ... in that order
// to list, up to the first that is missing, then limits the list. A missing
// key adds nothing. Answers the number of texts the list holds then.
int LoadFindHistory(LPCWSTR listName, CStringArray& list);
// Limits the list, then writes it whole as the values "String0",
// "String1", ... in list order, creating the key when needed; values beyond
// them from an earlier, longer list are removed. 1 when written, 0 when the
// key could not be opened or a value not written. (The editors add to the
// lists.)
int SaveFindHistory(LPCWSTR listName, CStringArray& list);

// The line the message bar shows for a text: every "(null)" removed.
CString MessageBarLine(LPCWSTR text);
// The most characters the message bar holds; older lines go first.
const long kMessageBarLimit = 4 * 1024 * 1024;

// The frame's caption: "[group - ]" + product + " Unicode".
CString FrameTitle(LPCWSTR product, LPCWSTR groupName);

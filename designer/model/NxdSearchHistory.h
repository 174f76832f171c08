// The find, replace and folder histories of the designer: most recently
// used texts, oldest first and newest last in memory, at most 16, stored
// under HKCU "Software\AppDataLow\Software\Orvantek\Nxd320U\Settings\<list>"
// as "String0" (the newest) ... "String15".
#pragma once
#include <mfclayer.h>

enum { kSearchHistoryMax = 16 };

// The history key of a list ("FindList", "ReplaceList", "FindFolder").
CString SearchHistoryKey(LPCWSTR listName);
// Adds text as the newest entry (an equal entry in any letter case moves and
// takes the new case; the oldest goes beyond 16); with store exactly 1 the
// list is written to its key. An empty text changes nothing.
void AddSearchHistory(LPCWSTR listName, CStringArray& history, LPCWSTR text, int store);
// Appends the stored entries oldest first ("String15" ... "String0"), so that
// a load and a store keep their order; equal entries are taken once. A
// missing key leaves the history as it is.
void LoadSearchHistory(LPCWSTR listName, CStringArray& history);

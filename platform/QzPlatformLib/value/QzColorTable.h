// The colour name tables of the value module (not exported).
#pragma once

#include "qz/QzValue.h"

struct QzColorRow {
  const wchar_t* name;
  DWORD value;
};

const QzColorRow* QzWebColorRows(int* count);
// Read-only system colour spellings; value = the GetSysColor index.
const QzColorRow* QzSysColorAliases(int* count);

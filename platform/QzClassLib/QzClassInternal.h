// Helpers shared by the class library's sources (not exported).
#pragma once

#include "qz/QzClassLib.h"

// Sets out to the text, sharing the block of an equal text kept in table
// (slots entries, texts up to 32 characters), so that the many equal names of
// a document take one block each.
void QzInternText(Qz_WString* table, int slots, const wchar_t* text, int n, Qz_WString& out);

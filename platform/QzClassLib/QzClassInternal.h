// Helpers shared by the class library's sources (not exported).
#pragma once

#include "qz/QzClassLib.h"

// Sets out to the text, sharing the block of an equal text kept in table
// (slots entries, texts up to 32 characters), so that the many equal names of
// a document take one block each.
void QzInternText(Qz_WString* table, int slots, const wchar_t* text, int n, Qz_WString& out);

// Sets out to n characters of text as UTF-16 with its byte-order mark, big
// endian when bigEndian is set. Answers the bytes, or null when they cannot be
// allocated.
unsigned char* QzUtf16WithMark(const wchar_t* text, int n, int bigEndian, Qz_Buffer& out);

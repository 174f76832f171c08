// Whether XML bytes form a complete document.
#pragma once
#include <qz/QzBaseLib.h>

// 1 when the bytes parse and every element is closed (a file cut short is
// not a document); otherwise 0, with the reason in why when given.
int WqCheckCompleteXml(const Qz_Buffer& bytes, Qz_WString* why);

// File bytes as text: by their byte-order mark (UTF-16 or UTF-8), else in the
// ANSI code page.
Qz_WString WqDecodeText(const Qz_Buffer& bytes);

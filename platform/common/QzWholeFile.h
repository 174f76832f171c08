// Writing a file whole: the programs' one way to put a file in place so that
// no failure leaves a part of it behind.
#pragma once
#include <mfclayer.h>

class Qz_Buffer;

// Writes bytes to path through a temporary file of the same folder that is
// renamed into place: a failure leaves neither a part of the file nor the
// temporary one. An existing path is replaced only with replace set.
BOOL QzWriteFileWhole(LPCWSTR path, const Qz_Buffer& bytes, BOOL replace);

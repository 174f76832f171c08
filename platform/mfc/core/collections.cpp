// Storage and run-time classes of the containers.
#include "layer_internal.h"

#include <stdlib.h>

// Gives the containers their memory, string hashing and run-time class records. Storage from
// AfxCollAlloc goes back through AfxCollFree. A zero-byte request still asks for one byte, so a
// null result only means failure.
void* AFXAPI AfxCollAlloc(size_t bytes) {
  void* p = malloc(bytes ? bytes : 1);
  if (!p) AfxThrowMemoryException();
  return p;
}

void AFXAPI AfxCollFree(void* p) { free(p); }

// Each step is hash * 33 + character, wrapping as unsigned: "ab" gives 97 * 33 + 98 = 3299. A null
// key hashes to 0, like an empty one.
UINT AFXAPI AfxHashString(LPCWSTR key) {
  UINT hash = 0;
  if (key)
    while (*key) hash = (hash << 5) + hash + *key++;
  return hash;
}

UINT AFXAPI AfxHashStringA(LPCSTR key) {
  UINT hash = 0;
  if (key)
    while (*key) hash = (hash << 5) + hash + (unsigned char)*key++;
  return hash;
}

IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CByteArray, CObject)
IMPLEMENT_DYNAMIC(CWordArray, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CMapStringToString, CObject)

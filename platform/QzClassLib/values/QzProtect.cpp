// Protected text for stored passwords: the data-protection interface of the
// current user, written as "{DPAPI}" + Base64.
#include "qz/QzResult.h"

#include <wincrypt.h>


namespace {
const wchar_t kMarker[] = L"{DPAPI}";
const int kMarkerLen = 7;

// Decodes Base64 text; -1 for a character outside the alphabet.
int DecodeBase64(const wchar_t* text, Qz_Buffer& out)
{
    Qz_AString ascii;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p > 0x7E) return -1;
        ascii.Append((char)*p);
    }
    return out.DecodeBase64(ascii.GetString(), ascii.GetLength());
}

// Unprotects the bytes into plain; 1 on success.
int Unprotect(const Qz_Buffer& bytes, Qz_WString& plain)
{
    plain.Empty();
    if (bytes.IsEmpty()) return 0;
    DATA_BLOB in = {(DWORD)bytes.GetLength(), (BYTE*)bytes.GetData()};
    DATA_BLOB out = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return 0;
    int ok = 1;
    if (out.cbData > 0x7FFFFFFF) {
        ok = 0;
    } else if (out.cbData) {
        plain.Set((const char*)out.pbData, (int)out.cbData, CP_UTF8);
        if (plain.IsEmpty()) ok = 0;
    }
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return ok;
}
}  // namespace

int QzProtectText(const wchar_t* plain, Qz_WString& out)
{
    out.Empty();
    if (!plain || !*plain) return 1;
    Qz_AString utf8;
    Qz_WString(plain).ToAString(utf8, CP_UTF8);
    if (utf8.IsEmpty()) return 0;
    DATA_BLOB in = {(DWORD)utf8.GetLength(), (BYTE*)utf8.GetBuffer(utf8.GetLength())};
    DATA_BLOB blob = {0, nullptr};
    BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob);
    SecureZeroMemory(in.pbData, in.cbData);
    if (!ok) return 0;
    Qz_AString ascii;
    Qz_Buffer(blob.pbData, (int)blob.cbData).EncodeBase64(ascii);
    LocalFree(blob.pbData);
    Qz_WString b64(ascii.GetString(), ascii.GetLength(), 0);
    if (b64.IsEmpty()) return 0;
    out = kMarker;
    out += b64;
    return 1;
}

int QzUnprotectText(const wchar_t* stored, Qz_WString& plain)
{
    plain.Empty();
    if (!stored || !*stored) return 0;
    Qz_Buffer bytes;
    if (qz_strnicmpW(stored, kMarker, kMarkerLen) == 0) {
        if (DecodeBase64(stored + kMarkerLen, bytes) <= 0 || !Unprotect(bytes, plain)) {
            plain.Empty();
            return -1;
        }
        return 1;
    }
    // An older file may hold the bare Base64 of a protected value; anything
    // else is the clear text of an older file.
    if (DecodeBase64(stored, bytes) > 0 && Unprotect(bytes, plain)) return 1;
    plain.Set(stored);
    return 0;
}

// The repository address of the CVS adaptor (CvsRoot) and its parts: the
// text forms per protocol, the parse, and the forms in which an address is
// put on a command line (without its password) or shown (password masked).
#pragma once
#include <mfclayer/cstring.h>

struct CvsRootParts {
  CString protocol;       // "pserver", "sspi", ...
  CString protocolValue;  // sspi and sserver: the text after ";"
  CString host;
  CString user;
  CString password;
  CString port;
  CString path;           // with its leading "/"
};

// The protocols of the Connect dialog's combo box, in its order: the texts
// shown ("Password server (pserver)", ...); the protocol is the text in brackets.
extern const wchar_t* const kCvsProtocolTexts[];
extern const int kCvsProtocolCount;
// The text between "(" and the closing ")".
CString CvsProtocolOfText(LPCWSTR text);

// The address of the parts by the protocol's form; empty for "local",
// "ntserver" and unknown protocols. One leading "/" of the path is dropped
// and the form puts one back.
CString BuildCvsRoot(const CvsRootParts& parts);
// Splits an address; 0 for an empty one, else 1 (parts not found stay empty).
int ParseCvsRoot(LPCWSTR root, CvsRootParts& parts);
// The address without its password (the form that goes on command lines:
// the password stays with the tool's own login). password gets it.
CString CvsRootWithoutPassword(LPCWSTR root, CString* password = nullptr);
// The address with its password replaced by asterisks, for lists and messages.
CString MaskCvsRoot(LPCWSTR root);
// Whether the tool's own login keeps the password for this protocol.
BOOL CvsProtocolLogsIn(LPCWSTR protocol);

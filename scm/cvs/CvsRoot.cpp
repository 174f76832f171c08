// The repository address of the CVS adaptor.
#include "CvsRoot.h"
#include "ScmCommandLine.h"

// Builds a repository address from its parts, splits one back into parts and derives the forms
// without a readable password. The protocol word decides which parts an address carries, and it is
// compared without letter case throughout. BuildCvsRoot and ParseCvsRoot mirror each other, so a
// new protocol form has to be taught to both. The password functions use the parse only to learn
// the password and then edit the given text, which leaves the rest of the address exactly as it
// was. The order of the texts here is the order of the combo box, so positions in it are used as
// selections.
const wchar_t* const kCvsProtocolTexts[] = {
    L"Password server (pserver)", L"Windows authentication (sspi)", L"Secure shell (ext)",
    L"Secure shell (ssh)",        L"Remote shell (server)",         L"Locally mounted folder (local)",
    L"Kerberos (gserver)",        L"SSL (sserver)",                 L"Named pipe (ntserver)"};
const int kCvsProtocolCount = (int)(sizeof(kCvsProtocolTexts) / sizeof(kCvsProtocolTexts[0]));

namespace {

BOOL Is(const CString& protocol, LPCWSTR a, LPCWSTR b = nullptr) {
  return protocol.CompareNoCase(a) == 0 || (b && protocol.CompareNoCase(b) == 0);
}

// Splits text at the first ch standing at a position above 0.
BOOL SplitAt(const CString& text, wchar_t ch, CString& before, CString& after) {
  // On FALSE both outputs keep their values, which ParseCvsRoot uses to leave a protocol without
  // ";" as it is.
  int at = text.Find(ch);
  if (at <= 0) return FALSE;
  before = text.Left(at);
  after = text.Mid(at + 1);
  return TRUE;
}

}  // namespace

CString CvsProtocolOfText(LPCWSTR text) {
  CString t = text ? text : L"";
  int open = t.Find(L'(');
  int close = open < 0 ? -1 : t.Find(L')', open + 1);
  // For "Secure shell (ext)" the brackets stand at 13 and 17, so three characters from 14 are
  // taken. A missing bracket or a null text gives an empty result.
  return close < 0 ? CString() : t.Mid(open + 1, close - open - 1);
}

CString BuildCvsRoot(const CvsRootParts& p) {
  CString path = p.path;
  // Each form below writes the slash itself, so "/repo" and "repo" give the same address.
  if (!path.IsEmpty() && path[0] == L'/') path = path.Mid(1);
  const CString& protocol = p.protocol;
  CString root;
  if (Is(protocol, L"sspi", L"sserver")) {
    CString head = protocol;
    // The value joins the protocol word, as in ":sspi;value:user:password@host/repo".
    if (!p.protocolValue.IsEmpty()) head += L";" + p.protocolValue;
    if (p.port.IsEmpty())
      root.Format(L":%s:%s:%s@%s/%s", (LPCWSTR)head, (LPCWSTR)p.user, (LPCWSTR)p.password, (LPCWSTR)p.host,
                  (LPCWSTR)path);
    else
      root.Format(L":%s:%s:%s@%s:%s/%s", (LPCWSTR)head, (LPCWSTR)p.user, (LPCWSTR)p.password, (LPCWSTR)p.host,
                  (LPCWSTR)p.port, (LPCWSTR)path);
  } else if (Is(protocol, L"ext", L"server")) {
    // This form has no place for a port; one set in the parts is not written.
    root.Format(L":%s:%s:%s@%s/%s", (LPCWSTR)protocol, (LPCWSTR)p.user, (LPCWSTR)p.password, (LPCWSTR)p.host,
                (LPCWSTR)path);
  } else if (Is(protocol, L"gserver") || Is(protocol, L"ntserver")) {
    // Neither protocol carries a user or a password in the address.
    if (p.port.IsEmpty())
      root.Format(L":%s:%s/%s", (LPCWSTR)protocol, (LPCWSTR)p.host, (LPCWSTR)path);
    else
      root.Format(L":%s:%s:%s/%s", (LPCWSTR)protocol, (LPCWSTR)p.host, (LPCWSTR)p.port, (LPCWSTR)path);
  } else if (Is(protocol, L"pserver", L"ssh")) {
    if (p.port.IsEmpty())
      root.Format(L":%s:%s:%s@%s/%s", (LPCWSTR)protocol, (LPCWSTR)p.user, (LPCWSTR)p.password, (LPCWSTR)p.host,
                  (LPCWSTR)path);
    else
      root.Format(L":%s:%s:%s@%s:%s/%s", (LPCWSTR)protocol, (LPCWSTR)p.user, (LPCWSTR)p.password,
                  (LPCWSTR)p.host, (LPCWSTR)p.port, (LPCWSTR)path);
  } else if (Is(protocol, L"local")) {
    // A local address holds only the path, as in ":local:/repo".
    root.Format(L":%s:/%s", (LPCWSTR)protocol, (LPCWSTR)path);
  }
  // Still empty when the protocol matched none of the forms.
  return root;
}

int ParseCvsRoot(LPCWSTR root, CvsRootParts& parts) {
  parts = CvsRootParts();
  CString rest = root ? root : L"";
  if (rest.IsEmpty()) return 0;
  if (rest[0] == L':') rest = rest.Mid(1);
  int colon = rest.Find(L':');
  if (colon >= 0) {
    parts.protocol = rest.Left(colon);
    rest = rest.Mid(colon + 1);
  }
  // The built form puts the protocol value after a ";" in the protocol's part.
  CString protocolText = parts.protocol, protocolValue;
  // The source is a copy because parts.protocol is also the output: splitting it in place would
  // overwrite the text before the part after ";" is read.
  if (SplitAt(protocolText, L';', parts.protocol, protocolValue)) parts.protocolValue = protocolValue;
  const CString& protocol = parts.protocol;
  CString before, after;
  if (Is(protocol, L"gserver", L"ntserver")) {
    // host[:port]/path; a host without a port ends at the path.
    int slash = rest.Find(L'/');
    int at = rest.Find(L':');
    // A colon opens a port only when it stands before the path: "host:2401/repo" has port 2401,
    // while in "host/a:b" the colon belongs to the path.
    if (at >= 0 && (slash < 0 || at < slash)) {
      parts.host = rest.Left(at);
      rest = rest.Mid(at + 1);
      if (SplitAt(rest, L'/', before, after)) {
        parts.port = before;
        // SplitAt drops the slash, and the path test at the end needs it back.
        rest = L"/" + after;
      }
    } else if (slash > 0) {
      parts.host = rest.Left(slash);
      rest = rest.Mid(slash);
    }
  } else {
    // Also accepts the value in front of the user, as in ":sspi:value;user:password@host/repo".
    // The ";" has to come before the "@", so that one in the host or path is not taken for it.
    if (Is(protocol, L"sspi", L"sserver") && parts.protocolValue.IsEmpty() && SplitAt(rest, L';', before, after) &&
        (rest.Find(L'@') < 0 || rest.Find(L';') < rest.Find(L'@'))) {
      parts.protocolValue = before;
      rest = after;
    }
    if (!Is(protocol, L"local")) {
      if (SplitAt(rest, L'@', before, after)) {
        CString user, password;
        // Splits at the first colon, so a password may hold further colons but a user name may
        // not.
        if (SplitAt(before, L':', user, password)) {
          parts.user = user;
          parts.password = password;
        } else {
          parts.user = before;
        }
        rest = after;
      }
      int slash = rest.Find(L'/');
      if (slash > 0) {
        CString hostPort = rest.Left(slash);
        CString host, port;
        if (SplitAt(hostPort, L':', host, port)) {
          parts.host = host;
          parts.port = port;
        } else {
          parts.host = hostPort;
        }
        rest = rest.Mid(slash);
      }
    }
  }
  // Whatever does not begin with a slash by now is not a path and is dropped.
  if (!rest.IsEmpty() && rest[0] == L'/') parts.path = rest;
  return 1;
}

namespace {

// The address with ":password@" replaced by replacement + "@".
CString ReplacePassword(LPCWSTR root, LPCWSTR replacement, CString* password) {
  CvsRootParts parts;
  ParseCvsRoot(root, parts);
  if (password) *password = parts.password;
  CString text = root ? root : L"";
  if (parts.password.IsEmpty()) return text;
  // The colon and the "@" are part of the search so that a user name equal to the password is not
  // hit: in ":pserver:pw:pw@host/repo" only the second "pw" matches.
  CString withPassword = L":" + parts.password + L"@";
  int at = text.Find(withPassword);
  if (at >= 0) text = text.Left(at) + replacement + L"@" + text.Mid(at + withPassword.GetLength());
  return text;
}

}  // namespace

// ":pserver:alice:pw@host/repo" becomes ":pserver:alice@host/repo"; the colon before the password
// goes too.
CString CvsRootWithoutPassword(LPCWSTR root, CString* password) { return ReplacePassword(root, L"", password); }

CString MaskCvsRoot(LPCWSTR root) { return ReplacePassword(root, CString(L":") + kScmMask, nullptr); }

BOOL CvsProtocolLogsIn(LPCWSTR protocol) {
  CString p = protocol ? protocol : L"";
  return Is(p, L"pserver") || Is(p, L"sspi", L"sserver");
}

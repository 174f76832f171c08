/*
 * Holds the property tables, checks the entered values and generates the update page and its
 * script as text. Check has to pass before anything is generated, and Build calls it itself; Write
 * then stores the two results side by side as UTF-8. A value passes through two languages on its
 * way out, so it is escaped for JavaScript, and first for HTML where the script writes it into
 * markup. The table order is shared by the page's value lists, the field numbers of Check and the
 * dialog's grid rows.
 */
#include "NxdUpdatePage.h"

#include <NxdDebugControl.h>
#include <QzWholeFile.h>
#include <qz/QzFile.h>

#include <string>
#include <utility>

namespace {

// Each row gives name, required, kind, start value and choices. Device, Key, UpdateURL and
// StartXML are required but start empty, so a new page fails Check until they are entered. The
// tables are filled during static initialization, so a page must not be constructed by a static
// object of another source file, which may run earlier.
const std::vector<NxdPageProperty> kGeneral = {
    {L"Device", TRUE, kPageChoice, L"", L"WIN32U,SIMU,CE"},
    {L"Version", TRUE, kPageChoice, L"3.2", L"3.0,3.1,3.1L,3.11,3.2,3.3"},
    {L"Key", TRUE, kPageText, L"", L""},
    {L"UpdateURL", TRUE, kPageText, L"", L""},
    {L"StartXML", TRUE, kPageText, L"", L""},
    {L"ComponentPath", FALSE, kPagePath, L"", L""},
    {L"Width", FALSE, kPageText, L"800", L""},
    {L"Height", FALSE, kPageText, L"600", L""},
    {L"OnlyOne", FALSE, kPageBool, L"FALSE", L""},
    {L"Resource", FALSE, kPagePath, L"", L""},
    {L"GlobalVal", FALSE, kPageText, L"", L""},
    {L"Launch", FALSE, kPageBool, L"TRUE", L""},
    {L"Retry", FALSE, kPageNumber, L"2", L""},
    {L"TimeOut", FALSE, kPageNumber, L"30", L""},
    {L"StartImage", FALSE, kPagePath, L"", L""},
};

// None of these rows is required, and one left at its start value is not written to the page.
// Changing a start value here therefore also changes which entries appear in the output.
const std::vector<NxdPageProperty> kDetail = {
    {L"Left", FALSE, kPageNumber, L"-1", L""},
    {L"Top", FALSE, kPageNumber, L"-1", L""},
    {L"SiteKey", FALSE, kPageText, L"", L""},
    {L"ExeName", FALSE, kPageText, L"", L""},
    {L"ExecPath", FALSE, kPageText, L"", L""},
    {L"ReInstall", FALSE, kPageBool, L"FALSE", L""},
    {L"UResource", FALSE, kPagePath, L"", L""},
    {L"UpdateHandle", FALSE, kPageText, L"", L""},
    {L"VersionLocalFile", FALSE, kPageText, L"", L""},
    {L"ErrorCode", FALSE, kPageNumber, L"", L""},
    {L"ErrorMsg", FALSE, kPageText, L"", L""},
    {L"PreVersionCompare", FALSE, kPageBool, L"FALSE", L""},
    {L"Scroll", FALSE, kPageBool, L"FALSE", L""},
    {L"UBKImage", FALSE, kPagePath, L"", L""},
    {L"NotLaunchForErr", FALSE, kPageBool, L"FALSE", L""},
    {L"UpdateKillVelquin", FALSE, kPageChoice, L"CONFIRM", L"CONFIRM,KILL,NOKILL,CONFIRMONFAILED"},
    {L"EventReturn", FALSE, kPageText, L"", L""},
};

// Finds a row by name without regard to case, or gives -1. GeneralValue and DetailLineValue use
// the result as an index unchecked, so they may only be given names that stand in their table.
int RowOf(const std::vector<NxdPageProperty>& table, LPCWSTR name) {
  for (size_t i = 0; i < table.size(); ++i)
    if (_wcsicmp(table[i].name, name) == 0) return (int)i;
  return -1;
}

// Accepts digits with an optional minus: "-1" and "30" pass, while "", "-", "+3" and "1.5" do not.
// PropertyLines writes these values into the script without quotes, so nothing but a number may
// get through.
BOOL IsNumber(const CString& text) {
  int at = text.GetLength() > 0 && text[0] == L'-' ? 1 : 0;
  if (at >= text.GetLength()) return FALSE;
  for (; at < text.GetLength(); ++at)
    if (!iswdigit(text[at])) return FALSE;
  return TRUE;
}

BOOL IsGuid(const CString& text) {
  // 8-4-4-4-12 hexadecimal digits, optionally in braces.
  CString t = text;
  // The braces count only as a pair: 38 characters shrink to the 36 tested below, and a single
  // brace fails on the length.
  if (t.GetLength() == 38 && t[0] == L'{' && t[37] == L'}') t = t.Mid(1, 36);
  if (t.GetLength() != 36) return FALSE;
  for (int i = 0; i < 36; ++i) {
    BOOL dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? t[i] != L'-' : !iswxdigit(t[i])) return FALSE;
  }
  return TRUE;
}

BOOL IsCodeVersion(const CString& text) {
  // n,n,n,n (or with points).
  int parts = 0, at = 0;
  // The test is <= so that a trailing separator is caught: in "1,0,0," the last round starts at
  // the end of the text, finds no digit and returns FALSE. An empty text fails the same way.
  while (at <= text.GetLength()) {
    int end = at;
    while (end < text.GetLength() && iswdigit(text[end])) ++end;
    // Each part needs one to five digits.
    if (end == at || end - at > 5) return FALSE;
    ++parts;
    if (end == text.GetLength()) break;
    if (text[end] != L',' && text[end] != L'.') return FALSE;
    at = end + 1;
  }
  // "3,2,0,1" counts four parts and passes; "3.2" counts two and fails.
  return parts == 4;
}

// Expects an id that IsGuid accepted: from the braced form it takes the 36 characters between the
// braces.
CString BareGuid(const CString& id) { return id[0] == L'{' ? id.Mid(1, 36) : id; }

// The start of the generated script file. The page's fn_OnLoad calls checkOS, and the object
// functions appended by Build call VqHtmlAttr, so these names must match the text generated there.
// VqHtmlAttr replaces & first; done later, it would escape the entities made by the other
// replacements again.
const wchar_t kScriptHead[] =
    L"function checkOS()\r\n"
    L"{\r\n"
    L"\tvar v = navigator.appVersion;\r\n"
    L"\tif (v.indexOf(\"Windows NT 6.0\") >= 0) return \"VISTA\";\r\n"
    L"\tif (v.indexOf(\"Windows 98\") >= 0) return \"98\";\r\n"
    L"\tif (v.indexOf(\"Windows NT 5.0\") >= 0) return \"2000\";\r\n"
    L"\tif (v.indexOf(\"Windows NT 5.2\") >= 0) return \"XP\";\r\n"
    L"\tif (v.indexOf(\"Windows NT 5.1\") >= 0) return \"XP\";\r\n"
    L"\treturn \"XP\";\r\n"
    L"}\r\n"
    L"function Is98() { return navigator.appVersion.indexOf(\"Windows 98\") >= 0; }\r\n"
    L"function Is2000() { return navigator.appVersion.indexOf(\"Windows NT 5.0\") >= 0; }\r\n"
    L"function Is2003() { return navigator.appVersion.indexOf(\"Windows NT 5.2\") >= 0; }\r\n"
    L"function IsXp() { return navigator.appVersion.indexOf(\"Windows NT 5.1\") >= 0; }\r\n"
    L"function IsAfterVista() { return navigator.appVersion.indexOf(\"Windows NT 6.0\") >= 0; }\r\n"
    L"// Values come in as JavaScript strings; they are written as HTML attribute values.\r\n"
    L"function VqHtmlAttr(s)\r\n"
    L"{\r\n"
    L"\treturn String(s).replace(/&/g, \"&amp;\").replace(/\"/g, \"&quot;\").replace(/</g, \"&lt;\").replace(/>/g, \"&gt;\");\r\n"
    L"}\r\n";

}  // namespace

const std::vector<NxdPageProperty>& NxdPageGeneralProperties() { return kGeneral; }
const std::vector<NxdPageProperty>& NxdPageDetailProperties() { return kDetail; }

const std::vector<CString>& NxdPagePathPlaceholders() {
  static const std::vector<CString> list = {L"%WINDOW%", L"%SYSTEM%", L"%PROGRAM FILES%", L"%PROGRAMFILES%",
                                            L"%USERAPP%", L"%ORVAN%", L"%VELQUIN%", L"%COMPONENT%"};
  return list;
}

// Escapes text for the inside of a JavaScript string and adds no quotes of its own. Both quote
// characters are escaped, so the result fits either kind of literal; null gives an empty text. The
// \x escapes take exactly two digits, so "<5" becomes \x3C5 and still reads as "<" followed by 5.
CString NxdJsString(LPCWSTR text) {
  CString out;
  for (const wchar_t* p = text; p && *p; ++p) {
    switch (*p) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'\'': out += L"\\'"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      case L'\t': out += L"\\t"; break;
      // "<" and ">" never appear as such: no value can end the script element.
      case L'<': out += L"\\x3C"; break;
      case L'>': out += L"\\x3E"; break;
      case L'&': out += L"\\x26"; break;
      // These two separators count as line ends in older JavaScript and would break a string
      // literal if written raw.
      case 0x2028: out += L"\\u2028"; break;
      case 0x2029: out += L"\\u2029"; break;
      default: out += *p; break;
    }
  }
  return out;
}

// Works in one pass, so an & it has written is not escaped again: a"b&c becomes a&quot;b&amp;c.
// The apostrophe stays as it is, so the attribute must stand in double quotes.
CString NxdHtmlAttribute(LPCWSTR text) {
  CString out;
  for (const wchar_t* p = text; p && *p; ++p) {
    switch (*p) {
      case L'&': out += L"&amp;"; break;
      case L'"': out += L"&quot;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      default: out += *p; break;
    }
  }
  return out;
}

CString NxdPagePath(LPCWSTR chosen) {
  CString path = chosen;
  int slash = path.ReverseFind(L'\\'), dot = path.ReverseFind(L'.');
  // A dot counts as an extension only after the last backslash. "C:\v1.2\page" keeps its folder
  // and becomes "C:\v1.2\page.html", "page.htm" becomes "page.html", and "page.HTML" is returned
  // unchanged.
  if (dot > slash) {
    if (path.Mid(dot + 1).CompareNoCase(L"html") == 0) return path;
    path = path.Left(dot);
  }
  return path + L".html";
}

// Gives both lists one value per table row; the loops in Check and PropertyLines index them by
// table size and need that length.
NxdUpdatePage::NxdUpdatePage() {
  for (const NxdPageProperty& p : kGeneral) general.push_back(p.start);
  for (const NxdPageProperty& p : kDetail) detail.push_back(p.start);
}

CString NxdUpdatePage::GeneralValue(LPCWSTR name) const { return general[RowOf(kGeneral, name)]; }

// Gives the value only when it differs from the start value, ignoring case; an empty or unchanged
// value gives an empty text, which callers take as nothing to write.
CString NxdUpdatePage::DetailLineValue(LPCWSTR name) const {
  int row = RowOf(kDetail, name);
  const CString& v = detail[row];
  return !v.IsEmpty() && v.CompareNoCase(kDetail[row].start) != 0 ? v : CString();
}

// Stops at the first failure and reports it through message and field. Negative fields name the
// three edit controls, 0 and up the General rows, and Detail rows follow after them: ErrorCode,
// row 9, is reported as 15 + 9 = 24. On success neither output is touched.
BOOL NxdUpdatePage::Check(CString& message, int& field) const {
  if (classId.IsEmpty()) {
    message = L"Class Id is empty! Please enter Class Id.";
    field = -1;
    return FALSE;
  }
  if (!IsGuid(classId)) {
    message = L"Class Id is not a class identifier (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).";
    field = -1;
    return FALSE;
  }
  if (codeBase.IsEmpty()) {
    message = L"Code base is empty! Please enter Code base.";
    field = -2;
    return FALSE;
  }
  if (version.IsEmpty()) {
    message = L"Version is empty! Please enter Version.";
    field = -3;
    return FALSE;
  }
  if (!IsCodeVersion(version)) {
    message = L"Version is not n,n,n,n.";
    field = -3;
    return FALSE;
  }
  for (size_t i = 0; i < kGeneral.size(); ++i) {
    if (kGeneral[i].required && general[i].IsEmpty()) {
      message.Format(L"%s is empty, Please enter %s", kGeneral[i].name, kGeneral[i].name);
      field = (int)i;
      return FALSE;
    }
    // An empty optional number passes, since PropertyLines leaves it out.
    if (kGeneral[i].kind == kPageNumber && !general[i].IsEmpty() && !IsNumber(general[i])) {
      message.Format(L"%s is not a number.", kGeneral[i].name);
      field = (int)i;
      return FALSE;
    }
  }
  for (size_t i = 0; i < kDetail.size(); ++i) {
    if (kDetail[i].kind == kPageNumber && !detail[i].IsEmpty() && !IsNumber(detail[i])) {
      message.Format(L"%s is not a number.", kDetail[i].name);
      field = (int)(kGeneral.size() + i);
      return FALSE;
    }
  }
  return TRUE;
}

// One assignment per property, numbers bare and all other kinds quoted, such as
// VqInstaller.Retry=2; and VqInstaller.Width="800";. General rows are written whenever they hold
// something, even at their start value, Detail rows only when changed. The leading line break ends
// the line of the opening brace that Build has just written.
CString NxdUpdatePage::PropertyLines() const {
  CString lines = L"\r\n", line;
  auto add = [&](const NxdPageProperty& p, const CString& value) {
    if (p.kind == kPageNumber) line.Format(L"\t\t\tVqInstaller.%s=%s;\r\n", p.name, value.GetString());
    else line.Format(L"\t\t\tVqInstaller.%s=\"%s\";\r\n", p.name, NxdJsString(value).GetString());
    lines += line;
  };
  for (size_t i = 0; i < kGeneral.size(); ++i) {
    // Build writes UpdateURL itself, after all the other properties and just before the page asks
    // for updates.
    if (_wcsicmp(kGeneral[i].name, L"UpdateURL") == 0 || general[i].IsEmpty()) continue;
    add(kGeneral[i], general[i]);
  }
  for (size_t i = 0; i < kDetail.size(); ++i) {
    CString v = DetailLineValue(kDetail[i].name);
    if (!v.IsEmpty()) add(kDetail[i], v);
  }
  return lines;
}

// Puts the page together in the order the browser needs: the script reference, the functions, the
// event handlers, then a body that creates the control. Values reach Format as arguments, so a
// percent sign in them is not taken as a format code. When Check fails, page and script are left
// as they were.
BOOL NxdUpdatePage::Build(CString& page, CString& script, CString& message, int& field) const {
  if (!Check(message, field)) return FALSE;
  const CString device = NxdJsString(GeneralValue(L"Device")), ver = NxdJsString(GeneralValue(L"Version")),
                key = NxdJsString(GeneralValue(L"Key")), url = NxdJsString(GeneralValue(L"UpdateURL"));
  CString text;
  page = L"<html>\r\n<head>\r\n<title></title>\r\n"
         L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
         L"<script language=\"javascript\" src=\"./VqInstaller320.js\"></script>\r\n"
         L"<script language=\"vbscript\">\r\n"
         L"Function Check_Module()\r\n"
         L"\tOn Error Resume Next\r\n"
         L"\tDim v\r\n"
         L"\tv = document.VqInstaller.Version\r\n"
         L"\tIf Err.Number = 438 Then\r\n"
         L"\t\tCheck_Module = \"false\"\r\n"
         L"\tElse\r\n"
         L"\t\tCheck_Module = \"true\"\r\n"
         L"\tEnd If\r\n"
         L"End Function\r\n"
         L"</script>\r\n"
         L"<script language=\"javascript\">\r\n"
         L"var IsError = false;\r\n"
         L"function fn_OnLoad()\r\n"
         L"{\r\n"
         L"\tif (Check_Module() == \"true\")\r\n"
         L"\t{";
  // The bare numbers in these lines rely on the Check at the top of Build.
  page += PropertyLines();
  text.Format(L"\t\t\tvar UACMode = 0;\r\n"
              L"\t\t\tif (checkOS() == \"VISTA\")\r\n"
              L"\t\t\t{\r\n"
              L"\t\t\t\tvar uac = VqInstaller.IsUACEnabled();\r\n"
              L"\t\t\t\tif (uac) UACMode = VqInstaller.IsElevatedProcess() ? 2 : 1;\r\n"
              L"\t\t\t}\r\n"
              L"\t\t\tVqInstaller.UpdateURL = \"%s\";\r\n"
              L"\t\t\tif (VqInstaller.ExistVersionUpCnt() != 0)\r\n"
              L"\t\t\t\tVqInstaller.StartDownload();\r\n"
              L"\t\t\telse\r\n"
              L"\t\t\t\tfn_run();\r\n"
              L"\t}\r\n"
              L"}\r\n",
              url.GetString());
  page += text;
  // The generated function wraps the command in single quotes. A key already quoted as "a b" goes
  // out as \"a b\", which JavaScript turns back into "a b" for the command line.
  if (shortcutFunction) {
    CString image = DetailLineValue(L"UBKImage");
    if (image.IsEmpty()) image = L"%component%next_upd.gif";
    // The command is one JavaScript string in single quotes; each value in
    // it is one argument of the shortcut's command line (quoted by the
    // system's rules when it holds blanks or quotes; the image always).
    auto argument = [](const CString& value, BOOL quoted) {
      return NxdJsString(quoted ? NxdQuoteArgument(value) : NxdQuoteArgumentIfNeeded(value));
    };
    text.Format(L"function makeShortCut()\r\n"
                L"{\r\n"
                L"\tvar strCommand = '-V %s -D %s -R FALSE -K %s -L TRUE -LE TRUE -BI %s ';\r\n"
                L"\t// program, command line, shortcut name, icon, description; the folders\r\n"
                L"\t// may start with %%Velquin%%, %%Component%%, %%system%%, %%Window%% or %%ProgramFiles%%.\r\n"
                L"\tVqInstaller.MakeShortCut(\"%%system%%DiVirized320.exe\", strCommand, \"ICON NAME\", "
                L"\"%%Component%%icon_next.ico\", \"\");\r\n"
                L"}\r\n",
                argument(GeneralValue(L"Version"), FALSE).GetString(),
                argument(GeneralValue(L"Device"), FALSE).GetString(), argument(GeneralValue(L"Key"), FALSE).GetString(),
                argument(image, TRUE).GetString());
    page += text;
  }
  // fn_run is reached from fn_OnLoad when there is nothing to update, or from the end-of-download
  // event with Type 1. OnError sets IsError first, which keeps a later fn_run from starting
  // anything.
  page += L"function fn_run()\r\n"
          L"{\r\n"
          L"\tif (IsError) return;\r\n"
          L"\tif (confirm(\"\xC804\xC6A9\xBE0C\xB77C\xC6B0\xC800\xB85C \xC2E4\xD589\xD558\xC2DC\xACA0\xC2B5\xB2C8\xAE4C?\"))\r\n"
          L"\t{\r\n"
          L"\t\tVqInstaller.run();\r\n"
          L"\t\twindow.opener = self;\r\n"
          L"\t\tself.close();\r\n"
          L"\t}\r\n"
          L"\telse\r\n"
          L"\t{\r\n"
          L"\t\tlocation.href = \"startPage.html\";\r\n"
          L"\t}\r\n"
          L"}\r\n"
          L"</script>\r\n"
          L"<script language=\"javascript\" for=\"VqInstaller\" "
          L"event=\"OnStartDownLoad(VersionFileName,DownFileName,Type,TotalCnt,CurIndex)\">\r\n"
          L"\tif (Type == 1) { } else if (Type == 2) { } else if (Type == 3) { } else if (Type == 4) { }\r\n"
          L"</script>\r\n"
          L"<script language=\"javascript\" for=\"VqInstaller\" "
          L"event=\"OnEndDownLoad(VersionFileName,DownFileName,Type,TotalCnt,CurIndex)\">\r\n"
          L"\tif (Type == 1) fn_run();\r\n"
          L"</script>\r\n"
          L"<script language=\"javascript\" for=\"VqInstaller\" event=\"OnError(ItemName,ErrorCode,ErrorMsg)\">\r\n"
          L"\tIsError = true;\r\n"
          L"\tVqInstaller.stop();\r\n"
          L"</script>\r\n"
          L"</head>\r\n"
          L"<body leftmargin=\"0\" topmargin=\"0\" onload=\"fn_OnLoad()\">\r\n"
          L"<script language=\"javascript\">\r\n";
  // The call stands in the body and runs while the page is still being parsed: document.write can
  // then insert the object in place, and it is there when onload calls fn_OnLoad.
  text.Format(L"\tCreateVqInstlr(\"VqInstaller\",\"%s\",\"%s\",\"%s\");\r\n", device.GetString(), ver.GetString(),
              key.GetString());
  page += text;
  page += L"</script>\r\n</body>\r\n</html>\r\n";

  const CString clsid = NxdJsString(NxdHtmlAttribute(BareGuid(classId)));
  // HTML escaping comes first because JavaScript is undone first: a&b becomes a&amp;b, then
  // a\x26amp;b in the script; document.write puts out a&amp;b, and the HTML parser reads a&b.
  const CString base = NxdJsString(NxdHtmlAttribute(codeBase + L"#VERSION=" + version));
  // Makes both creating functions from one text, which differ only in name and codebase. The ids
  // and versions arrive as run-time arguments, so VqHtmlAttr escapes them in the browser. The
  // temporary codebase text lives until the Format call has ended, so its pointer stays valid.
  auto object = [&](LPCWSTR function, BOOL withCodeBase) {
    CString f;
    f.Format(L"function %s(strID, Device,Version,Key)\r\n"
             L"{\r\n"
             L"\tdocument.write('<object id=\"' + VqHtmlAttr(strID) + '\" classid=\"clsid:%s\" width=\"0\" height=\"0\"%s SHOWASTEXT>');\r\n"
             L"\tdocument.write('<PARAM NAME=\"DeviceType\" VALUE=\"' + VqHtmlAttr(Device) + '\">');\r\n"
             L"\tdocument.write('<PARAM NAME=\"Version\" VALUE=\"' + VqHtmlAttr(Version) + '\">');\r\n"
             L"\tdocument.write('<PARAM NAME=\"key\" VALUE=\"' + VqHtmlAttr(Key) + '\">');\r\n"
             L"\tdocument.write('</object>');\r\n"
             L"}\r\n",
             function, clsid.GetString(),
             withCodeBase ? (L" codebase=\"" + base + L"\"").GetString() : L"");
    return f;
  };
  script = kScriptHead;
  script += object(L"CreateVqInstlr", TRUE);
  script += L"\r\n";
  script += object(L"ObjectVqInstlr", FALSE);
  return TRUE;
}

// Writes the page first and the script second, so when the script fails the new page is already on
// disk. written is set before either file is tried and so names a path even when FALSE is
// returned, except when Build itself fails.
BOOL NxdUpdatePage::Write(LPCWSTR chosen, CString& written, CString& error) const {
  CString page, script, message;
  int field = 0;
  if (!Build(page, script, message, field)) {
    error = message;
    return FALSE;
  }
  written = NxdPagePath(chosen);
  // The script takes a fixed name in the page's folder because the page refers to it as
  // ./VqInstaller320.js. Without a backslash, ReverseFind gives -1 and the folder part is empty.
  CString scriptPath = written.Left(written.ReverseFind(L'\\') + 1) + L"VqInstaller320.js";
  for (const auto& file : {std::make_pair(written, page), std::make_pair(scriptPath, script)}) {
    // The explicit length keeps the terminator out of the count, so no zero byte ends up in the
    // file. The encoding has to agree with the charset named in the page's meta element.
    int n = WideCharToMultiByte(CP_UTF8, 0, file.second, file.second.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, file.second, file.second.GetLength(), &bytes[0], n, nullptr, nullptr);
    Qz_Buffer buffer;
    buffer.Append(bytes.data(), (int)bytes.size());
    if (!QzWriteFileWhole(file.first, buffer, TRUE)) {
      error.Format(L"Fail to write file %s", file.first.GetString());
      return FALSE;
    }
  }
  return TRUE;
}

// The General page's rules (see NxdGeneralPage.h).
#include "NxdGeneralPage.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdNewProject.h"
#include "NxdProject.h"
#include "NxdProjectManager.h"

namespace {

// Moves a project's settings between the pages' plain fields and three stores: the project record,
// its Start XML document and a registry key for each project. Showing gathers from all three and
// marks whether a document was there. Applying relies on that mark to choose between writing the
// page's values into the document and loading the document from its file. An apply works in order
// from the name through the paths and charset to the document, and writes the registry last. The
// Device functions follow the same split: one works out what the boxes show, another stores them
// in record and document.
Qz_DOMElement* Prolog(Qz_XmlDOM* doc) { return doc ? doc->GetRootList().GetSafeItem(L"xml") : nullptr; }
Qz_DOMElement* Connect(Qz_XmlDOM* doc) { return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr; }

// Text that doesn't start with a number becomes 0 and "30s" becomes 30, so Retry and Timeout are
// written whatever was typed.
DWORD Number(const CString& text) { return (DWORD)_wtoi(text); }

}  // namespace

CString NxdProjectSettingsKey(LPCWSTR project) {
  return CString(L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\") + project;
}

void NxdReadRuntimeSettings(LPCWSTR project, DWORD& retry, DWORD& timeout) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, NxdProjectSettingsKey(project), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    retry = 2;
    timeout = 30;
    return;
  }
  DWORD* values[] = {&retry, &timeout};
  const wchar_t* names[] = {L"Retry", L"Timeout"};
  for (int i = 0; i < 2; ++i) {
    // The query overwrites size, so it must be 4 again for each value. Longer data then fails the
    // call and ends as 0, and a value of another type is also turned back to 0.
    DWORD size = sizeof(DWORD), type = 0;
    *values[i] = 0;
    if (::RegQueryValueExW(key, names[i], nullptr, &type, (BYTE*)values[i], &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
      *values[i] = 0;
  }
  ::RegCloseKey(key);
}

BOOL NxdWriteRuntimeSettings(LPCWSTR project, DWORD retry, DWORD timeout) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, NxdProjectSettingsKey(project), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return FALSE;
  // The chain stops at the first failure, so FALSE can still mean that Retry was stored and
  // Timeout was not.
  BOOL ok = ::RegSetValueExW(key, L"Retry", 0, REG_DWORD, (const BYTE*)&retry, sizeof retry) == ERROR_SUCCESS &&
            ::RegFlushKey(key) == ERROR_SUCCESS &&
            ::RegSetValueExW(key, L"Timeout", 0, REG_DWORD, (const BYTE*)&timeout, sizeof timeout) == ERROR_SUCCESS &&
            ::RegFlushKey(key) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return ok;
}

NxdGeneralFields NxdShowGeneral(const ProjectRecord& record, CString& message) {
  NxdGeneralFields f;
  f.name = record.m_strName;
  f.desc = record.m_strDesc;
  f.startXml = record.m_strStartXml;
  f.folder = record.m_strFolder;
  Qz_XmlDOM* doc = record.GetStartXml();
  if (!doc) {
    message.Format(L"Project \"%s\" has no configuration contents. Check file path: %s.", (LPCWSTR)record.m_strName,
                   (LPCWSTR)record.m_strStartXml);
    return f;
  }
  f.documentShown = TRUE;
  // Both charset fields get the same name, so an apply can find the entry by the list choice or,
  // failing that, by the text.
  if (Qz_DOMElement* prolog = Prolog(doc)) f.charsetSelected = f.charsetTyped = prolog->GetAttrItemNN(L"encoding").GetString();
  // A Start XML that declares no character set is in the entry's.
  if (f.charsetSelected.IsEmpty()) f.charsetSelected = f.charsetTyped = record.m_strCharset;
  if (Qz_DOMElement* root = Connect(doc)) {
    f.title = root->GetAttrItemNN(L"Title").GetString();
    f.version = root->GetAttrItemNN(L"Version").GetString();
    f.initUrl = root->GetAttrItemNN(L"Initurl").GetString();
  }
  DWORD retry = 0, timeout = 0;
  NxdReadRuntimeSettings(record.m_strName, retry, timeout);
  f.retry.Format(L"%lu", retry);
  f.timeout.Format(L"%lu", timeout);
  return f;
}

int NxdApplyGeneral(ProjectRecord& record, const NxdGeneralFields& f, const std::vector<CString>& charsets,
                    const std::vector<UINT>& codePages, CString& message, int* focus) {
  *focus = 0;
  if (f.name.IsEmpty()) {
    message = L"Project Name is Empty.";
    *focus = kGeneralFocusName;
    return 0;
  }
  // The check is on a name typed here: a name the entry already has (one
  // Add Exist took from a Start XML's Title, blanks and all) stays.
  if (f.name != record.m_strName && NxdHasProjectNameSpecialChar(f.name)) {
    message = L"You can't use a special character as a part of Project Name\"" + record.m_strName +
              L"\"\r\n\r\n ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";
    *focus = kGeneralFocusName;
    return 0;
  }
  record.m_strName = f.name;
  record.m_strDesc = f.desc;
  record.m_strStartXml = f.startXml;
  record.m_strFolder = f.folder;
  if (record.GetStartXml()) {
    if (!Qz_File::IsExist(record.m_strStartXml)) {
      message.Format(L"Start XML File Not Exist: %s", (LPCWSTR)record.m_strStartXml);
      *focus = kGeneralFocusStartXml;
      return 0;
    }
  }
  if (!f.documentShown) {
    // The values on the page were never the document's: load it, keep its
    // values and the registry's, and take only the project's fields.
    ProjectRecord* loaded = NxdLoadExistingStartXml(record.m_strStartXml, record.GetCodePage(), message);
    if (!loaded) {
      *focus = kGeneralFocusStartXml;
      return 0;
    }
    // The loaded record only carries the document: its text is copied into this record, then the
    // document and the carrier are freed here. This path returns before the charset and registry
    // steps.
    Qz_WString text;
    loaded->GetStartXml()->SaveXML(text, 1);
    record.SetStartXmlText(text);
    loaded->FreeStartXml();
    delete loaded;
    return 1;
  }
  int entry = -1;
  // The list choice goes before the typed text, which is looked up only when no name matches. The
  // loop has no break, so the last of several equal names wins, and an empty choice matches
  // nothing.
  for (size_t i = 0; i < charsets.size(); ++i)
    if (charsets[i].CompareNoCase(f.charsetSelected) == 0 && !f.charsetSelected.IsEmpty()) entry = (int)i;
  if (entry < 0) entry = NxdFindCharsetEntry(charsets, f.charsetTyped);
  if (entry < 0) {
    if (qz_findcodepageW(f.charsetTyped) == 1200)
      message.Format(L"[%s] Charset is not support. \n", (LPCWSTR)f.charsetTyped);
    else
      message.Format(L"[%s] Charset was not seleted!", (LPCWSTR)record.m_strName);
    *focus = kGeneralFocusCharset;
    return 0;
  }
  // The entry found in charsets indexes codePages, so the caller must pass both lists in the same
  // order and with the same length.
  UINT cp = codePages[entry];
  if (!::IsValidCodePage(cp)) {
    message.Format(L"[%s] Charset \"%s\" (%d) is not installed in this system. To use it, Open Regional and Language "
                   L"Options in Control Panel, and Select a proper Language & Codepage on the Advanced tab.\n",
                   (LPCWSTR)record.m_strName, (LPCWSTR)charsets[entry], cp);
    *focus = kGeneralFocusCharset;
    return 0;
  }
  Qz_XmlDOM* doc = record.GetStartXml();
  // The charset goes into the document, the record and the prolog's encoding attribute, and the
  // three must change together so that the declared encoding matches the code page. A TRUE
  // documentShown is relied on for doc to be there.
  doc->SetCharSet(cp, charsets[entry], 0);
  record.m_strCharset = charsets[entry];
  record.m_nCodePage = cp;  // the file is written in the charset it declares
  if (Qz_DOMElement* prolog = Prolog(doc)) prolog->AddAttrStr(L"encoding", charsets[entry]);
  if (Qz_DOMElement* root = Connect(doc)) {
    root->AddAttrStr(L"Title", f.title);
    root->AddAttrStr(L"Version", f.version);
    root->AddAttrStr(L"Initurl", f.initUrl);
  }
  // The record holds the new name by now, so after a rename the values go under the new name's
  // key, which is the one the next show reads.
  if (!NxdWriteRuntimeSettings(record.m_strName, Number(f.retry), Number(f.timeout))) {
    message.Format(L"Fail to write the runtime settings of project \"%s\".", (LPCWSTR)record.m_strName);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The Device page

NxdDeviceBoxes NxdDevicePageBoxes(const Qz_DOMElement* device, BOOL readOnly) {
  NxdDeviceBoxes boxes;
  if (!device) return boxes;
  auto number = [&](const wchar_t* name) { return _wtoi(device->GetAttrItemNN(name).GetString()); };
  int fixed = number(L"fixed");
  const int heights[] = {number(L"caption"), number(L"menu"), number(L"status")};
  for (int i = 0; i < 3; ++i) {
    // The order is caption, menu, status. An editable page with heights 24, 20 and 0 and fixed 0
    // enables only the caption box and ticks none; with fixed 1 it enables none and ticks caption
    // and menu.
    boxes.enabled[i] = i != 1 && !readOnly && fixed == 0 && heights[i] > 0;
    boxes.checked[i] = fixed != 0 && heights[i] > 0;
  }
  return boxes;
}

int NxdApplyDevicePage(ProjectRecord& record, const NxdDeviceFields& f) {
  Qz_XmlDOM* doc = record.GetStartXml();
  if (!doc) return 0;
  if (!f.device.IsEmpty()) record.m_strDevice = f.device;
  record.m_nCaption = f.caption ? 1 : 0;
  record.m_nStatus = f.status ? 1 : 0;
  record.m_nMenu = f.menu ? 1 : 0;
  // Without a ConnectGroup only the record changes, and the answer is still 1.
  if (Qz_DOMElement* connect = doc->GetRootList().FindTagRecurs(L"ConnectGroup")) {
    connect->AddAttrStr(L"titlebar", f.caption ? L"true" : L"false");
    connect->AddAttrStr(L"Statusbar", f.status ? L"true" : L"false");
  }
  record.m_nWidth = _wtoi(f.width);
  record.m_nHeight = _wtoi(f.height);
  return 1;
}

BOOL NxdFindDeviceCandidates(const std::vector<CString>& names, const CString& device, std::vector<int>& candidates) {
  candidates.clear();
  // An empty start fits every text, so an empty device name gives TRUE as soon as the list has one
  // entry.
  auto begins = [](const CString& text, const CString& start) {
    return text.GetLength() >= start.GetLength() && text.Left(start.GetLength()).CompareNoCase(start) == 0;
  };
  for (const CString& n : names)
    if (begins(n, device)) return TRUE;
  int blank = device.Find(L' ');
  // A blank at position 0 would leave an empty family that fits every name, hence the test for
  // above 0. For "Tab 10 X" against "Tab 8" and "Phone 5", no entry begins with the full name, the
  // family is "Tab", and candidates gets index 0.
  CString family = blank > 0 ? device.Left(blank) : device;
  for (size_t i = 0; i < names.size(); ++i)
    if (begins(names[i], family)) candidates.push_back((int)i);
  return FALSE;
}

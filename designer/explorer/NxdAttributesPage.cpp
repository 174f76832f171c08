// The Attributes page's rows and writing (see NxdAttributesPage.h).
#include "NxdAttributesPage.h"

#include <qz/QzXml.h>

#include "NxdProject.h"

// The last category has no entries in kRows; the events are a list of their own, passed in by the
// caller.
const wchar_t* const kNxdAttributeCategories[6] = {L"Attribute", L"SessionOpenStyle", L"Domain",
                                                    L"Resource",  L"Mdi Info",         L"Event"};

namespace {

// A row's position here is also its position in NxdAttributeValues::rows, for showing and for
// writing. The second column is the name used in the XML and the fourth the default: shown when
// nothing is stored, and not written back. Names such as "Url" and "CacheLevel" occur under two
// categories, so code that looks for one of them must check the category too.
const NxdAttributeRow kRows[] = {
    {kAttrAttribute, L"Border", 2, L"", L"Border"},
    {kAttrAttribute, L"CodePage", 15, L"", L"CodePage"},
    {kAttrAttribute, L"Font", 6, L"", L"Font Info"},
    {kAttrAttribute, L"FixedMenu", 2, L"", L"Fixed Menu"},
    {kAttrAttribute, L"Style", 21, L"", L"GlobarlStyle Name"},
    {kAttrAttribute, L"Id", 1, L"", L"ID"},
    {kAttrAttribute, L"Language", 15, L"", L"Language"},
    {kAttrAttribute, L"HideFrame", 2, L"", L"Mdi"},
    {kAttrAttribute, L"ReSize", 2, L"", L"Velquin resize"},
    {kAttrAttribute, L"OkButton", 2, L"true", L"OkButton"},
    {kAttrAttribute, L"TraceMode", 15, L"none", L"Create logfile"},
    {kAttrAttribute, L"SessionURL", 1, L"", L"SessionURL"},
    {kAttrAttribute, L"ShowSubTitleText", 2, L"true", L"ShowSubTitleText"},
    {kAttrAttribute, L"UseUpdateMenu", 2, L"", L"Update Menu Enable"},
    {kAttrAttribute, L"UseDefaultMenu", 2, L"true", L"UseDefaultMenu"},
    {kAttrAttribute, L"EnforcedIgnoreInput", 2, L"false", L"EnforcedIgnoreInput"},
    {kAttrSessionOpenStyle, L"Autosize", 2, L"true", L"Autosize"},
    {kAttrSessionOpenStyle, L"CloseFlag", 2, L"true", L"CloseFlag"},
    {kAttrSessionOpenStyle, L"Height", 1, L"", L"Height"},
    {kAttrSessionOpenStyle, L"Resize", 2, L"false", L"Resize"},
    {kAttrSessionOpenStyle, L"Scroll", 2, L"false", L"Scroll"},
    {kAttrSessionOpenStyle, L"StatusBar", 2, L"false", L"StatusBar"},
    {kAttrSessionOpenStyle, L"TitleBar", 2, L"true", L"TitleBar"},
    {kAttrSessionOpenStyle, L"Width", 1, L"", L"Width"},
    {kAttrDomain, L"CacheLevel", 15, L"", L"CacheLevel"},
    {kAttrDomain, L"Ext", 1, L"", L"Ext"},
    {kAttrDomain, L"Url", 8, L"", L"Url"},
    {kAttrDomain, L"Version", 1, L"", L"Version"},
    {kAttrResource, L"CacheLevel", 15, L"", L"CacheLevel"},
    {kAttrResource, L"Ext", 1, L"", L"Ext"},
    {kAttrResource, L"Url", 8, L"", L"Url"},
    {kAttrResource, L"Version", 1, L"", L"Version"},
    {kAttrMdiInfo, L"Bkalign", 1, L"", L"BkAlign"},
    {kAttrMdiInfo, L"BkColor", 7, L"", L"BkColor"},
    {kAttrMdiInfo, L"Bkheight", 1, L"", L"BkHeight"},
    {kAttrMdiInfo, L"Bkimage", 1, L"", L"BkImage"},
    {kAttrMdiInfo, L"Bkwidth", 1, L"", L"BkWidth"},
    {kAttrMdiInfo, L"Bkvalign", 1, L"", L"BkValign"},
    {kAttrMdiInfo, L"ShowSubTitleButton", 2, L"true", L"ShowSubTitleButton"},
    {kAttrMdiInfo, L"CtrlTabKeyType", 15, L"swap", L"Control-Tab key type"},
};

const NxdAppEvent kEvents[] = {
    {L"OnActivate", L"OnActivate(obj)"},
    {L"OnBeforeExit", L"OnBeforeExit(obj)"},
    {L"OnCommunication", L"OnCommunication(obj,strStatus)"},
    {L"OnConnectMsg", L"OnConnectMsg(obj, Code, strData)"},
    {L"OnCopyData", L"OnCopyData(obj, strData, nLen)"},
    {L"OnDeactivate", L"OnDeactivate(obj)"},
    {L"OnDetectLaunchingBrowser", L"OnDetectLaunchingBrowser(obj)"},
    {L"OnError", L"OnError(obj, nErrorCode, strErrorMsg)"},
    {L"OnExit", L"OnExit(obj)"},
    {L"OnInit", L"OnInit(obj)"},
    {L"OnKeyDown", L"OnKeyDown(obj,senderobj,nChar,bShift,bControl,bAlt,llparam,hlparam)"},
    {L"OnLoadCompleted", L"OnLoadCompleted(obj, url)"},
    {L"OnMove", L"OnMove(obj, x, y)"},
    {L"OnSize", L"OnSize(obj,strType,nCx,nCy)"},
};

const int kRowCount = (int)(sizeof kRows / sizeof kRows[0]);

// Null for a null document as well as for one without the element, so callers test just the
// result.
Qz_DOMElement* Connect(const Qz_XmlDOM* doc) { return doc ? doc->GetRootList().FindTagRecurs(L"ConnectGroup") : nullptr; }

// Name=value pairs separated by blanks; pieces without one "=" are kept as
// they stand (value empty, whole text as the name).
struct Pair {
  CString name, value;
  BOOL pair;
};
// "Width=300  Modal a=b=c" gives the pair Width/300 and two plain pieces, "Modal" and "a=b=c". The
// doubled blank makes an empty piece, which is skipped.
std::vector<Pair> SplitPairs(const CString& text) {
  std::vector<Pair> pairs;
  int at = 0;
  while (at < text.GetLength()) {
    int end = text.Find(L' ', at);
    if (end < 0) end = text.GetLength();
    CString piece = text.Mid(at, end - at);
    at = end + 1;
    if (piece.IsEmpty()) continue;
    int eq = piece.Find(L'=');
    // Exactly one "=" makes a pair.
    BOOL two = eq >= 0 && piece.Find(L'=', eq + 1) < 0;
    pairs.push_back(two ? Pair{piece.Left(eq), piece.Mid(eq + 1), TRUE} : Pair{piece, L"", FALSE});
  }
  return pairs;
}

// The first match wins, ignoring case. A missing name and an empty value both give an empty
// string, which NxdShowAttributes replaces by the default.
CString PairValue(const CString& text, const wchar_t* name) {
  for (const Pair& p : SplitPairs(text))
    if (p.pair && p.name.CompareNoCase(name) == 0) return p.value;
  return CString();
}

// Attribute, SessionOpenStyle and Mdi Info rows live on the root itself, Domain and Resource rows
// on a child element. The result is null when that child does not exist yet, and the row then
// shows its default.
const Qz_DOMElement* RowElement(const Qz_DOMElement* root, int category) {
  if (!root) return nullptr;
  if (category == kAttrDomain) return root->GetChildElement(L"Domaininfo");
  if (category == kAttrResource) return root->GetChildElement(L"Resource");
  return root;
}

// The stored text may be an id or a name. _wtoi gives 0 for text that is no number, so 0 is not
// compared with the ids. Text that matches no entry gives an empty string, which
// NxdApplyAttributes uses to recognise a language it must keep.
CString LanguageName(const CString& text) {
  int n = 0;
  const NxdLanguageEntry* table = NxdLanguageTable(&n);
  int id = _wtoi(text);
  for (int i = 0; i < n; ++i)
    if ((id != 0 && table[i].id == id) || text.CompareNoCase(table[i].name) == 0) return table[i].name;
  return CString();
}

int LanguageId(const CString& name) {
  int n = 0;
  const NxdLanguageEntry* table = NxdLanguageTable(&n);
  for (int i = 0; i < n; ++i)
    if (name.CompareNoCase(table[i].name) == 0) return table[i].id;
  return -1;
}

// An empty value means "not set": the attribute is taken away rather than stored empty.
void SetOrRemove(Qz_DOMElement* e, const wchar_t* name, const CString& value) {
  if (!value.IsEmpty())
    e->AddAttrStr(name, value);
  else if (e->GetAttrItem(name))
    e->RemoveAttr(name);
}

// Changes one pair inside the single SessionOpenStyle attribute and keeps the others in order.
// From "Width=300 Scroll=true", setting Width to 400 gives "Width=400 Scroll=true", and setting it
// to empty gives "Scroll=true".
void SetPair(Qz_DOMElement* root, const wchar_t* name, const CString& value) {
  std::vector<Pair> pairs = SplitPairs(root->GetAttrItemNN(L"SessionOpenStyle").GetString());
  BOOL found = FALSE;
  for (Pair& p : pairs)
    if (p.pair && p.name.CompareNoCase(name) == 0) {
      p.value = value;
      found = TRUE;
      break;
    }
  // A new name goes to the end; if its value is empty the loop below drops it again.
  if (!found) pairs.push_back(Pair{name, value, TRUE});
  CString text;
  for (const Pair& p : pairs) {
    // Plain pieces have an empty value too, so the pair flag is tested first to keep them.
    if (p.pair && p.value.IsEmpty()) continue;
    if (!text.IsEmpty()) text += L" ";
    text += p.pair ? p.name + L"=" + p.value : p.name;
  }
  SetOrRemove(root, L"SessionOpenStyle", text);
}

}  // namespace

// The table is static: the caller must not free it, and it stays valid for the whole run.
const NxdAttributeRow* NxdAttributeRows(int* count) {
  *count = kRowCount;
  return kRows;
}

const NxdAppEvent* NxdBuiltInEvents(int* count) {
  *count = (int)(sizeof kEvents / sizeof kEvents[0]);
  return kEvents;
}

// A null document gives blank rows, whereas a document without a ConnectGroup element gives the
// defaults. The sizes are set in either case, so the result fits the row count check in
// NxdApplyAttributes.
NxdAttributeValues NxdShowAttributes(const Qz_XmlDOM* doc, const std::vector<CString>& events) {
  NxdAttributeValues v;
  v.rows.assign(kRowCount, CString());
  v.eventNames = events;
  v.events.assign(events.size(), CString());
  if (!doc) return v;
  const Qz_DOMElement* root = Connect(doc);
  for (int i = 0; i < kRowCount; ++i) {
    const NxdAttributeRow& row = kRows[i];
    const Qz_DOMElement* e = RowElement(root, row.category);
    CString text;
    if (e && row.category == kAttrSessionOpenStyle)
      text = PairValue(e->GetAttrItemNN(L"SessionOpenStyle").GetString(), row.name);
    else if (e)
      text = e->GetAttrItemNN(row.name).GetString();
    text.Trim();
    // Comes after the trim, so a value of blanks alone also shows the default.
    if (text.IsEmpty()) text = row.defaultText;
    if (wcscmp(row.name, L"Language") == 0) text = LanguageName(text);
    // Remembered so that NxdApplyAttributes can tell whether the user changed the address.
    if (row.category == kAttrResource && wcscmp(row.name, L"Url") == 0) v.resourceUrlShown = text;
    v.rows[i] = text;
  }
  // Values stay at the index of their event; the name is trimmed for the lookup, as it is when
  // writing.
  for (size_t i = 0; root && i < events.size(); ++i) {
    CString name = events[i];
    name.Trim();
    v.events[i] = root->GetAttrItemNN(name).GetString();
  }
  return v;
}

// Returns 1 once the values are written. It returns 0 with message untouched when there is no
// ConnectGroup element or the row count differs, and 0 with message filled when the chosen code
// page is not installed. codePages runs parallel to charsets and must be at least as long.
int NxdApplyAttributes(ProjectRecord& record, const NxdAttributeValues& values, const std::vector<CString>& charsets,
                       const std::vector<UINT>& codePages, CString& message, BOOL* resourceUrlChanged) {
  *resourceUrlChanged = FALSE;
  Qz_XmlDOM* doc = record.GetStartXml();
  Qz_DOMElement* root = Connect(doc);
  if (!root || (int)values.rows.size() != kRowCount) return 0;
  Qz_DOMElement* domain = root->GetChildElement(L"Domaininfo");
  Qz_DOMElement* resource = root->GetChildElement(L"Resource");
  CString domainUrl, resourceUrl;
  for (int i = 0; i < kRowCount; ++i) {
    const NxdAttributeRow& row = kRows[i];
    CString value = values.rows[i];
    if (wcscmp(row.name, L"CodePage") == 0 && !value.IsEmpty()) {
      int at = -1;
      for (size_t c = 0; c < charsets.size() && at < 0; ++c)
        if (charsets[c].CompareNoCase(value) == 0) at = (int)c;
      // The list's own spelling is stored. A charset that is not in the list is written as typed,
      // and the record's code page stays as it was.
      if (at >= 0) {
        value = charsets[at];
        if (!::IsValidCodePage(codePages[at])) {
          message.Format(L"[%s] Charset \"%s\" (%d) is not installed in this system. To use it, Open Regional and "
                         L"Language Options in Control Panel, and Select a proper Language & Codepage on the "
                         L"Advanced tab.\n",
                         (LPCWSTR)record.m_strName, (LPCWSTR)value, (int)codePages[at]);
          return 0;
        }
        record.m_nCodePage = codePages[at];
      }
    }
    if (wcscmp(row.name, L"Language") == 0) {
      if (!value.IsEmpty()) {
        int id = LanguageId(value);
        // The page shows the language by name but the XML holds its id; a name outside the table
        // is stored as typed.
        if (id >= 0) value.Format(L"%d", id);
      } else {
        // A language the page could not show (shown empty) is not lost.
        CString stored = root->GetAttrItemNN(L"Language").GetString();
        stored.Trim();
        // Skips the write. Otherwise the empty value would remove a stored language that has no
        // entry in the table.
        if (!stored.IsEmpty() && LanguageName(stored).IsEmpty()) continue;
      }
    }
    // Defaults are not stored: "TRUE" for OkButton becomes empty, the attribute is removed, and
    // the page shows "true" again next time.
    if (value.CompareNoCase(row.defaultText) == 0) value.Empty();
    switch (row.category) {
      case kAttrAttribute:
      case kAttrMdiInfo: SetOrRemove(root, row.name, value); break;
      case kAttrSessionOpenStyle: SetPair(root, row.name, value); break;
      case kAttrDomain:
      case kAttrResource: {
        // A reference, so that an element created for one row is found by the next rows of its
        // category. With a copy, Ext and then Url would each add an element.
        Qz_DOMElement*& e = row.category == kAttrDomain ? domain : resource;
        // Created at the first value that is not empty, so an untouched category adds nothing to
        // the document.
        if (!value.IsEmpty() && !e) e = root->AddChildElement(QZ_NODE_EMPTY, row.category == kAttrDomain ? L"Domaininfo" : L"Resource");
        if (e) SetOrRemove(e, row.name, value);
        if (wcscmp(row.name, L"Url") == 0) (row.category == kAttrDomain ? domainUrl : resourceUrl) = value;
        break;
      }
    }
  }
  // Stops at the shorter list; an empty value removes the event's attribute.
  for (size_t i = 0; i < values.eventNames.size() && i < values.events.size(); ++i) {
    CString name = values.eventNames[i];
    name.Trim();
    SetOrRemove(root, name, values.events[i]);
  }
  // Reports a new or changed address, ignoring case; clearing the address is not reported.
  if (!resourceUrl.IsEmpty() && resourceUrl.CompareNoCase(values.resourceUrlShown) != 0) *resourceUrlChanged = TRUE;
  // An element without a Url is dropped together with its CacheLevel, Ext and Version, even those
  // just written. This has to wait until after the loop, because CacheLevel and Ext come before
  // Url in the table.
  if (resourceUrl.IsEmpty() && resource) root->RemoveChild(resource);
  if (domainUrl.IsEmpty() && domain) root->RemoveChild(domain);
  return 1;
}

/*
 * Holds the window-free operations on component templates and on the list that contains them.
 * Capture fills a template from a saved component, SetProperty and Description work on its name
 * and value pairs, and the proposal functions and DuplicateMessage deal with titles. Title checks
 * ignore letter case, while the two delete functions compare with case. LoadForEditing comes first
 * in an editing session, and its 0 means that the list must not be saved over the file.
 */
#include "NxdComponentTemplateEdit.h"

#include <qz/QzXml.h>

#include <cmath>

namespace NxdCompTemplateRules {

namespace {

bool IsPlacement(const CString& name) {
  for (LPCWSTR p : {L"Left", L"Top", L"Right", L"Bottom", L"TabOrder"})
    if (name.CompareNoCase(p) == 0) return true;
  return false;
}

// Titles need to be unique within one category, not across the list. An except of -1 equals no
// index, so every template is then compared.
bool HasTitle(const Qz_NxdCompTemplateList& list, LPCWSTR category, const CString& title, int except) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const ComponentTemplate* t = list.GetAt(i);
    if (i != except && t->category.CompareNoCase(category) == 0 && t->title.CompareNoCase(title) == 0) return true;
  }
  return false;
}

}  // namespace

int Capture(ComponentTemplate& t, const Qz_DOMElement* saved, const Qz_DOMElement* contents, LPCWSTR iconFile,
            int iconIndex, int registeredImage) {
  const Qz_DOMElement* props = saved ? saved->GetChildElement(0) : nullptr;
  // Nothing in t has changed yet, so a failed capture leaves the template as it was.
  if (!props) return 0;
  t.properties.clear();
  for (int i = 0; i < props->GetAttrCount(); ++i) {
    const Qz_NamedStr* a = const_cast<Qz_DOMElement*>(props)->GetAttrItem(i);
    CString name = a->GetName().GetString();
    if (!IsPlacement(name)) t.properties.emplace_back(name, CString(a->GetValue().GetString()));
  }
  if (contents) {
    // The template owns its contents element, so the old one is deleted and a copy is stored; the
    // caller keeps its own. Pass an element other than t.contents, since the delete comes before
    // the copy.
    delete t.contents;
    t.contents = new Qz_DOMElement(*contents);
  }
  CString number;
  if (!iconFile || !*iconFile) {
    t.image.Empty();
    number.Format(L"%d", registeredImage);
  } else {
    t.image = iconFile;
    number.Format(L"%d", iconIndex);
  }
  t.imageId = number;
  return 1;
}

CString FontText(const LOGFONTW& font, int logPixelsY) {
  CString face = font.lfFaceName;
  // The sign of lfHeight is dropped: -12 at 96 pixels per inch gives 12 * 72 / 96 = 9 points, and
  // -13 gives 9.75, rounded to 10. A resolution of 0 or less gives 0 points instead of a division
  // by zero.
  int points = logPixelsY > 0 ? (int)std::lround(std::abs((double)font.lfHeight) * 72.0 / logPixelsY) : 0;
  if (face.IsEmpty() || (face.CompareNoCase(L"Default") == 0 && points == 0)) return L"Default,-1";
  CString text;
  text.Format(L"%s,%d", (LPCWSTR)face, points);
  if (font.lfWeight >= 700) text += L",Bold";
  if (font.lfUnderline) text += L",UnderLine";
  if (font.lfStrikeOut) text += L",StrikeOut";
  if (font.lfItalic) text += L",Italic";
  return text;
}

CString FirstProposal(LPCWSTR type, int templateCount) {
  CString id;
  id.Format(L"ct_%s%d", type ? type : L"", templateCount);
  return id;
}

CString ProposalFor(const Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR type) {
  // The list is finite, so a free number is reached. With ct_Grid0 and ct_grid1 taken, type Grid
  // gets ct_Grid2.
  for (int n = 0;; ++n) {
    CString id;
    id.Format(L"ct_%s%d", type ? type : L"", n);
    if (!HasTitle(list, category, id, -1)) return id;
  }
}

CString DuplicateMessage(const Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR title, int except) {
  CString message;
  if (title && *title && HasTitle(list, category, title, except))
    message.Format(L"Component \"%s\" is already exist.", title);
  return message;
}

CString Description(const ComponentTemplate& t) {
  CString text;
  for (const auto& p : t.properties) {
    if (!text.IsEmpty()) text += L", ";
    text += p.first + L"=" + p.second;
  }
  return text;
}

int DeleteTemplate(Qz_NxdCompTemplateList& list, LPCWSTR category, LPCWSTR title) {
  CString wanted(title ? title : L"");
  // Going from the end and stopping at the first match removes one template at most, the last that
  // fits.
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    const ComponentTemplate* t = list.GetAt(i);
    if (t->category.Compare(category ? category : L"") != 0) continue;
    if (!wanted.IsEmpty() && t->title.Compare(wanted) != 0) continue;
    list.RemoveAt(i);
    return i;
  }
  return -1;
}

int DeleteCategory(Qz_NxdCompTemplateList& list, LPCWSTR category) {
  int n = 0;
  // RemoveAt moves the later templates down, so counting backwards keeps the indexes still to be
  // visited valid.
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    if (list.GetAt(i)->category.Compare(category ? category : L"") != 0) continue;
    list.RemoveAt(i);
    ++n;
  }
  return n;
}

BOOL KeepsEmptyCategory(LPCWSTR category) { return category && _wcsicmp(category, L"Common") == 0; }

int LoadForEditing(Qz_NxdCompTemplateList& list, LPCWSTR projectName, CString& error) {
  list.RemoveAll();
  error.Empty();
  CString path = Qz_NxdCompTemplateList::GetTemplatePath(projectName);
  if (path.IsEmpty()) {
    error.Format(L"The project name \"%s\" cannot name a component template file.", projectName ? projectName : L"");
    return 0;
  }
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
    DWORD code = ::GetLastError();
    // A project without a template file is a normal start with an empty list; other errors, such
    // as denied access, refuse the edit.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return 1;
    error.Format(L"The component template file cannot be read: %s", (LPCWSTR)path);
    return 0;
  }
  if (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0) return 1;
  if (list.LoadProjectTemplates(projectName) < 0) {
    // A failed load can leave some templates in the list, and these must not pass for the whole
    // file.
    list.RemoveAll();
    error.Format(L"The component template file cannot be read whole and is left as it is: %s", (LPCWSTR)path);
    return 0;
  }
  return 1;
}

void SetProperty(ComponentTemplate& t, LPCWSTR name, LPCWSTR value) {
  for (auto& p : t.properties) {
    if (p.first.CompareNoCase(name) == 0) {
      p.second = value;
      return;
    }
  }
  t.properties.emplace_back(CString(name), CString(value));
}

}  // namespace NxdCompTemplateRules

/*
 * Moves the user colours between the Start XML, a caller's array and the running platform. The
 * array index is the slot number throughout, and reading and writing both take the attribute's
 * name from SlotName.
 */
#include "NxdUserColorEdit.h"

#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>

namespace {

Qz_DOMElement* ConnectGroupOf(const Qz_XmlDOM* doc) {
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

}  // namespace

CString NxdUserColorEdit::SlotName(int slot) {
  CString name;
  name.Format(L"User%d", slot);
  return name;
}

void NxdUserColorEdit::Read(const Qz_XmlDOM* startXml, Qz_PlatformGlobal* global, DWORD colors[kNxdUserColorCount]) {
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  const Qz_DOMElement* section = connect ? connect->GetChildElement(L"UserColor") : nullptr;
  for (int i = 0; i < kNxdUserColorCount; ++i) {
    colors[i] = QZ_COLOR_DEFAULT;
    // The attribute is looked up first because a missing one must leave the slot at the default
    // and not be parsed as a colour.
    const Qz_NamedStr* attr = section ? const_cast<Qz_DOMElement*>(section)->GetAttrItem(SlotName(i)) : nullptr;
    if (attr) colors[i] = GetColorValue(section->GetAttrStr(SlotName(i)).GetString(), 0, global);
  }
}

int NxdUserColorEdit::Write(Qz_XmlDOM* startXml, const DWORD colors[kNxdUserColorCount]) {
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  if (!connect) return 0;
  Qz_DOMElement* section = connect->GetChildElement(L"UserColor");
  if (!section) {
    connect->SetType(QZ_NODE_ELEMENT);
    section = connect->AddChildElement(QZ_NODE_EMPTY, L"UserColor");
  }
  if (!section) return 0;
  // Clearing first removes the attributes of slots that have gone back to the default, since the
  // loop writes only the others.
  section->ClearAttrList();
  for (int i = 0; i < kNxdUserColorCount; ++i)
    if (colors[i] != QZ_COLOR_DEFAULT) section->AddAttrStr(SlotName(i), GetRGBColorValue(colors[i]).GetString());
  return 1;
}

void NxdUserColorEdit::ApplyToRuntime(Qz_PlatformGlobal* global, const DWORD colors[kNxdUserColorCount]) {
  if (!global) return;
  // Default slots are sent too, so a colour set earlier does not stay behind in the runtime.
  for (int i = 0; i < kNxdUserColorCount; ++i) global->SetUserColor(i, GetRGBColorValue(colors[i]).GetString());
}

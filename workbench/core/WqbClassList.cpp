/*
 * Reads the class descriptions from an XML file into two parallel lists, one of class names and
 * one of member lists, where the same index means the same class. Load fills both in document
 * order and appends to what they hold, so Clear has to come before a reload.
 */
#include "WqbClassList.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "WqbMessages.h"

void CClassInfoList::Clear()
{
  m_names.clear();
  m_members.clear();
}

int CClassInfoList::Load(const wchar_t* programFolder)
{
  Qz_WString path;
  path.Format(L"%s%s", programFolder ? programFolder : L"", L"\\wqb_class.xml");
  Qz_Buffer bytes;
  // A missing or unreadable file fails without a message; only text that doesn't parse is
  // reported.
  if (!Qz_File::IsExist(path) || Qz_File::ReadFile(path, bytes) < 0) return -1;
  Qz_XmlDOM dom(65001);
  if (!dom.LoadXML(bytes.GetData(), bytes.GetLength())) {
    PrintMessage(WqbMessageText(534, nullptr));
    return -1;
  }
  Qz_DOMElement* root = nullptr;
  const Qz_DOMElemList& top = dom.GetRootList();
  // Takes the first top-level node that is an element in one of its three forms, passing over
  // other kinds of node.
  for (int i = 0; i < top.Count() && !root; ++i) {
    Qz_DOMElement* e = top.GetItem(i);
    if (e && (e->GetType() == QZ_NODE_ELEMENT || e->GetType() == QZ_NODE_EMPTY || e->GetType() == QZ_NODE_TEXTONLY))
      root = e;
  }
  if (!root || root->GetTag() != L"class") return -1;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* cls = root->GetChildElement(i);
    std::vector<ClassMemberInfo> members;
    for (int k = 0; k < cls->GetChildElementCount(); ++k) {
      const Qz_DOMElement* m = cls->GetChildElement(k);
      ClassMemberInfo info;
      if (m->GetTag().CompareNoCase(L"function") == 0) {
        info.kind = 1;
        info.name = m->GetAttrStr(L"name");
        info.args = m->GetAttrStr(L"args");
        info.type = m->GetAttrStr(L"type");
      } else if (m->GetTag().CompareNoCase(L"variable") == 0) {
        info.name = m->GetAttrStr(L"name");
        info.type = m->GetAttrStr(L"type");
      }
      // Pushed whatever the tag, so member positions match the child elements; another tag leaves
      // an entry with an empty name and kind 0.
      members.push_back(info);
    }
    m_names.push_back(cls->GetAttrStr(L"name"));
    m_members.push_back(members);
  }
  return 0;
}

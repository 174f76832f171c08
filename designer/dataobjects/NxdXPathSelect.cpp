/*
 * Runs an XPath query over an XML text with MSXML and returns the source of each node found, or an
 * error text. NxdSelectXPath checks the input, starts COM, creates the parser, and passes it
 * through Harden and then Select, as the settings must be in place before the text is loaded. The
 * initguid include has to come first, so that DEFINE_GUID below defines the ids instead of only
 * declaring them.
 */
#include <initguid.h>

#include "NxdXPathSelect.h"

#include <windows.h>
#include <ole2.h>
#include <msxml2.h>

// MinGW's import libraries lack MSXML's class and interface ids.
DEFINE_GUID(kNxdIidDOMDocument2, 0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(kNxdClsidDOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21);

namespace {

// A DTD is refused before the parser sees the text (the parser's own
// prohibition is asked for too, where it knows it).
bool HasDocumentType(const std::wstring& xml) { return xml.find(L"<!DOCTYPE") != std::wstring::npos || xml.find(L"<!doctype") != std::wstring::npos; }

// The property's result is ignored, so a parser that does not know a name carries on with the
// others. The value stays the caller's to clear.
void SetProperty(IXMLDOMDocument2* doc, const wchar_t* name, VARIANT value) {
  BSTR n = ::SysAllocString(name);
  doc->setProperty(n, value);
  ::SysFreeString(n);
}

// The caller owns the string inside and must release it with VariantClear; a Flag value holds
// nothing to release.
VARIANT Text(const wchar_t* text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = ::SysAllocString(text);
  return v;
}

VARIANT Flag(bool on) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

void Harden(IXMLDOMDocument2* doc) {
  doc->put_async(VARIANT_FALSE);
  doc->put_resolveExternals(VARIANT_FALSE);
  doc->put_validateOnParse(VARIANT_FALSE);
  SetProperty(doc, L"ProhibitDTD", Flag(true));
  SetProperty(doc, L"AllowDocumentFunction", Flag(false));
  SetProperty(doc, L"AllowXsltScript", Flag(false));
  // Selects standard XPath for selectNodes in place of the older XSLPattern syntax.
  VARIANT language = Text(L"XPath");
  SetProperty(doc, L"SelectionLanguage", language);
  ::VariantClear(&language);
}

void Select(IXMLDOMDocument2* doc, const std::wstring& xml, const std::wstring& xpath, NxdXPathResult& result) {
  BSTR source = ::SysAllocString(xml.c_str());
  VARIANT_BOOL loaded = VARIANT_FALSE;
  const HRESULT load = doc->loadXML(source, &loaded);
  ::SysFreeString(source);
  // A source that does not parse whole is refused, not searched as empty.
  if (FAILED(load) || loaded != VARIANT_TRUE) {
    result.error = L"The XML could not be read; nothing was selected.";
    return;
  }
  BSTR query = ::SysAllocString(xpath.c_str());
  IXMLDOMNodeList* list = nullptr;
  const HRESULT hr = doc->selectNodes(query, &list);
  ::SysFreeString(query);
  if (FAILED(hr) || !list) {
    result.error = L"The XPath could not be evaluated.";
    return;
  }
  long count = 0;
  list->get_length(&count);
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode* node = nullptr;
    // A node that cannot be fetched is skipped, so the result may hold fewer entries than the
    // count. A query without matches still ends with ok set and no nodes.
    if (FAILED(list->get_item(i, &node)) || !node) continue;
    BSTR text = nullptr;
    if (SUCCEEDED(node->get_xml(&text)) && text) result.nodes.push_back(std::wstring(text, ::SysStringLen(text)));
    ::SysFreeString(text);
    node->Release();
  }
  list->Release();
  result.ok = 1;
}

}  // namespace

NxdXPathResult NxdSelectXPath(const std::wstring& xml, const std::wstring& xpath) {
  NxdXPathResult result;
  // Empty input gives a result with no error text and without ok being set.
  if (xpath.empty() || xml.empty()) return result;
  if (HasDocumentType(xml)) {
    result.error = L"The XML declares a document type (DTD), which is not read.";
    return result;
  }
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IXMLDOMDocument2* doc = nullptr;
  if (FAILED(::CoCreateInstance(kNxdClsidDOMDocument30, nullptr, CLSCTX_INPROC_SERVER, kNxdIidDOMDocument2, (void**)&doc)) || !doc) {
    result.error = L"Create Instance Failure3";
  } else {
    Harden(doc);
    Select(doc, xml, xpath, result);
    doc->Release();
  }
  // Only a successful initialisation is balanced, S_FALSE included; if the thread already uses
  // another COM mode the call fails and must not be undone. The document is released before this
  // point.
  if (SUCCEEDED(init)) ::CoUninitialize();
  return result;
}

// Each node ends with a line break, the last one too: "<a/>" and "<b/>" give two full lines, and
// no nodes give an empty text.
std::wstring NxdJoinNodes(const NxdXPathResult& result) {
  std::wstring text;
  for (const std::wstring& node : result.nodes) text += node + L"\n";
  return text;
}

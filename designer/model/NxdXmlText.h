// The text of an XML file as it was read, for checking that it is whole and
// for writing it back with only what changed.
//
// NxdXmlText reads a text strictly (every element closed, end tags matching,
// nothing but markup around the root element) and keeps where each element,
// attribute and content of the root element stands in the text. NxdMergeXmlText writes
// that text again with the differences between two documents applied: the
// document as it was read and the document to save. What did not change
// keeps its characters, its attribute order and its layout.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

class Qz_DOMElement;
class Qz_DOMElemList;

// The element children of an element, in order (one pass over its
// children: asking for the i-th element child walks them from the first).
std::vector<const Qz_DOMElement*> NxdChildElements(const Qz_DOMElement* element);

struct NxdXmlTextAttr {
  std::wstring name;
  std::wstring value;  // decoded (the five entities and character references)
  int spanStart = 0;   // the blank before the name
  int valueStart = 0;  // the opening quote
  int valueEnd = 0;    // after the closing quote
};

struct NxdXmlTextElement {
  std::wstring tag;
  int start = 0;        // "<"
  int attrsEnd = 0;     // after the last attribute (or the tag name)
  int startTagEnd = 0;  // after the start tag's ">"
  int contentEnd = 0;   // the end tag's "<" (startTagEnd for "<t/>")
  int end = 0;          // after the element
  bool empty = false;   // written "<t/>"
  std::vector<NxdXmlTextAttr> attrs;
  std::vector<NxdXmlTextElement> children;  // element children only

  const NxdXmlTextAttr* FindAttr(const wchar_t* name) const;
};

// A value the merge wrote anew: the characters [from, to) of the source
// (an attribute's quoted value) replaced by text (the new quoted value).
struct NxdXmlTextEdit {
  int from = 0;
  int to = 0;
  std::wstring text;
};

class NxdXmlText {
 public:
  // 1 when the text is whole XML; else 0 with the place and the reason.
  int Parse(const std::wstring& text);
  // Takes text without reading it again when it is this text with the
  // edits' quoted values in place of the old ones and nothing else changed:
  // the places after each edit move by its change of length and the values
  // are read from the edits. Answers 1 so; else 0, and this stays as it was.
  int TakeEdited(const std::wstring& text, std::vector<NxdXmlTextEdit> edits);

  const std::wstring& GetText() const { return m_text; }
  const NxdXmlTextElement& GetRoot() const { return m_root; }
  // Line and column (from 1) of the failure, and why.
  int GetErrorLine() const { return m_errorLine; }
  int GetErrorColumn() const { return m_errorColumn; }
  const std::wstring& GetErrorReason() const { return m_errorReason; }
  // "line L, column C: reason".
  std::wstring GetErrorText() const;
  // The line ending the text uses first ("\r\n" when it has none).
  std::wstring GetLineEnding() const;

 private:
  int Fail(int pos, const std::wstring& reason);
  int SkipMisc(int& pos, bool inContent);
  int ParseElement(int& pos, NxdXmlTextElement& elem);
  int ParseStartTag(int& pos, NxdXmlTextElement& elem);
  int ParseContent(int& pos, NxdXmlTextElement& elem);
  int ParseName(int& pos, std::wstring& name);

  std::wstring m_text;
  NxdXmlTextElement m_root;
  int m_errorLine = 0;
  int m_errorColumn = 0;
  std::wstring m_errorReason;
};

// The source text with the changes from base to now applied (both are the
// root lists of documents of the same form; the declaration is kept as
// read). Elements are paired by tag and Id, else by their order. Changed,
// added and removed attributes are patched in place; changed texts are
// replaced; added elements are written in the text's indentation and line
// ending; removed ones are cut out with their line. Characters the code
// page cannot hold are written as references. Answers 1, or 0 when the
// documents do not have the source's root element.
// With edits, the attribute values it wrote anew are added there.
int NxdMergeXmlText(const NxdXmlText& source, const Qz_DOMElemList& base, const Qz_DOMElemList& now, UINT cp,
                    std::wstring& out, std::vector<NxdXmlTextEdit>* edits = nullptr);

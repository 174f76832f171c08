// Named strings and the XML document model with its parser and writer
// (QzClassLib320U).
//
// Values are copied by value and every copy is observably independent;
// element and list copies are deep (strings inside share their blocks until
// written). Pointers answered by GetItem-style operations stay owned by their
// container and stay valid until that container is changed. No operation
// throws. Names (tags, attributes, named strings) are compared without
// regard to letter case and keep the case they were given.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

class Qz_DOMElemList;
class Qz_DOMElement;

// ---------------------------------------------------------------------------
// Named strings
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_NamedStr {
 public:
  constexpr Qz_NamedStr() : name(), value() {}
  Qz_NamedStr(const wchar_t* n, const wchar_t* v) : name(n), value(v) {}

  const Qz_WString& GetName() const { return name; }
  const Qz_WString& GetValue() const { return value; }
  void SetValue(const wchar_t* text) { value.Set(text); }

  Qz_WString name;
  Qz_WString value;
};

// A list of name-value pairs. Names are unique without regard to letter case:
// adding a name that exists replaces its value in place. The default keeps
// insertion order; a sorted list keeps its pairs in name order.
class QZCLASS_API Qz_NamedStrList : public Qz_ObjList {
 public:
  explicit Qz_NamedStrList(int sorted = 0);

  // Answers the index, or -1 for an empty name. An existing name keeps its
  // place and gets the new value, whatever the replace flag.
  int AddStr(const wchar_t* name, const wchar_t* value, int replace = 1);
  // The same with the value's text shared instead of copied (a text with a
  // zero inside is cut there, as by AddStr).
  int AddShared(const wchar_t* name, const Qz_WString& value);
  // The index of the name, or -1.
  int FindId(const wchar_t* name) const;
  // The pair at i (writable), or null outside the list.
  Qz_NamedStr* GetItem(int i);
  const Qz_NamedStr* GetItem(int i) const;
  // The pair at i, or a shared empty pair outside the list.
  const Qz_NamedStr& GetSafeItem(int i) const;
  // The value of the name; an empty text when it is missing.
  const Qz_WString& GetValue(const wchar_t* name) const;
  int Delete(int i, int n = 1) { return Qz_ObjList::Delete(i, n); }

  // Fewer pairs order first; with equal counts each name of a is looked up
  // in b (missing: a is less) and the values compared until one differs.
  static int Compare(const Qz_NamedStrList& a, const Qz_NamedStrList& b);

  static const Qz_NamedStr& EmptyPair();
};

class QZCLASS_API Qz_NamedStrHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_NamedStrHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_NamedStr", sizeof(Qz_NamedStr), 256) {}
  static Qz_NamedStrHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // names, without case
};

class QZCLASS_API Qz_NamedStrListHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_NamedStrListHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_NamedStrList", sizeof(Qz_NamedStrList), 128) {}
  static Qz_NamedStrListHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;
};

// ---------------------------------------------------------------------------
// XML document model
// ---------------------------------------------------------------------------

// Node kinds.
enum {
  QZ_NODE_TEXT = 0,         // text piece inside mixed content
  QZ_NODE_WHITESPACE = 1,   // whitespace (keep mode only)
  QZ_NODE_PI = 16,          // processing instruction or declaration; an element named "xml"
  QZ_NODE_DOCTYPE = 17,     // document type declaration, its text in the value
  QZ_NODE_CDATA = 18,       // CDATA piece inside mixed content
  QZ_NODE_ELEMENT = 48,     // element: children or nothing
  QZ_NODE_EMPTY = 49,       // empty element "<t/>"
  QZ_NODE_TEXTONLY = 51,    // element whose content is one text
  QZ_NODE_CDATAONLY = 52,   // element whose content is one CDATA section
  QZ_NODE_COMMENT = 153     // comment (keep mode only)
};

class QZCLASS_API Qz_DOMElement {
 public:
  explicit Qz_DOMElement(int kind = QZ_NODE_ELEMENT, const wchar_t* tag = nullptr);
  // Copies are deep and independent of the original.
  Qz_DOMElement(const Qz_DOMElement& other);
  Qz_DOMElement& operator=(const Qz_DOMElement& other);
  ~Qz_DOMElement();

  int GetType() const { return m_nType; }
  void SetType(int kind) { m_nType = kind; }
  const Qz_WString& GetTag() const { return m_strTag; }
  void SetTag(const wchar_t* tag) { m_strTag.Set(tag); }
  void SetTag(const Qz_WString& tag) { m_strTag = tag; }
  // The raw text value: the text of kinds 51, 52, 0, 18, 1 and 153, the
  // text of a DOCTYPE.
  const Qz_WString& GetValue() const { return m_strValue; }
  void SetValue(const wchar_t* text, int n = -1) { m_strValue.Set(text, n); }

  // Attributes (insertion order, names unique without case).
  const Qz_NamedStrList* GetAttrList() const { return m_pAttrList; }
  Qz_NamedStrList* AllocAttrList();
  void ClearAttrList();
  int GetAttrCount() const;
  // Null when absent, so that absent can be told from empty.
  Qz_NamedStr* GetAttrItem(const wchar_t* name);
  Qz_NamedStr* GetAttrItem(int i);
  // "" when absent.
  Qz_WString GetAttrStr(const wchar_t* name) const;
  // The value, or the shared empty text when absent.
  const Qz_WString& GetAttrItemNN(const wchar_t* name) const;
  // The pair, or a shared empty pair (empty name) when absent; read only.
  const Qz_NamedStr& GetSafeAttrItem(const wchar_t* name) const;
  // Both answer the index (-1 for an empty name) and keep insertion order;
  // an existing name (without case) gets the new value in place, whatever
  // the flag, so names stay unique.
  int AddAttrStr(const wchar_t* name, const wchar_t* value, int replace = 1);
  int AddAttrItem(const wchar_t* name, const wchar_t* value, int search = 1);
  // AddAttrStr with the value's text shared instead of copied.
  int AddAttrShared(const wchar_t* name, const Qz_WString& value);
  // Answers 1 when the attribute was there.
  int RemoveAttr(const wchar_t* name);
  // Reads an attribute text (name="value" ...) into the attribute list; 0
  // when memory ran out and an attribute could not be kept.
  int ParseAttrText(const wchar_t* text, int n = -1);

  // Kinds 51 and 52: the value; kind 48: the texts of the text and CDATA
  // children joined by "\n"; otherwise "".
  Qz_WString GetText() const;
  // Without element children the kind becomes 51 (52 for CDATA) with the
  // text; with children a text (CDATA) piece is appended.
  void SetText(const wchar_t* text);
  void SetCData(const wchar_t* text);
  // The first CDATA: the value of a CDATA-only element or the first CDATA
  // piece; else GetText().
  Qz_WString GetCDataText() const;

  // Children. A text-only or CDATA-only element that gets a child list
  // becomes kind 48 with its text as the first piece.
  Qz_DOMElemList* GetChildList() const { return m_pChildList; }
  Qz_DOMElemList* CreateChildList();
  void ClearChildList();
  // Every child node, and element children only.
  int GetChildCount() const;
  int GetChildElementCount() const;
  // The i-th element child, and the n-th element child with that tag (without
  // case); null when there is none.
  Qz_DOMElement* GetChildElement(int i) const;
  Qz_DOMElement* GetChildElement(const wchar_t* tag, int n = 0) const;
  // Whether there are element children.
  int IsHaveChild() const;
  // Appends a copy and answers the added element (null on failure).
  Qz_DOMElement* AddChildElement(const Qz_DOMElement& elem);
  // Appends a new empty child and answers it.
  Qz_DOMElement* AddChildElement(int kind, const wchar_t* tag);
  // Inserts a copy among the child nodes at i (appends at or beyond the end)
  // and answers it.
  Qz_DOMElement* InsertChildElement(int i, const Qz_DOMElement& elem);
  // Remove the child node at i, or that child node; answer 1 or 0.
  int RemoveChild(int i);
  int RemoveChild(Qz_DOMElement* child);

  // The list that holds this element, and its owner (null at the top).
  Qz_DOMElemList* GetParentList() const { return m_pParentList; }
  Qz_DOMElement* GetParentElement() const;

  // Makes this an independent copy of other (kind, tag, attributes, text and
  // children); the element stays in its own list.
  void Set(const Qz_DOMElement& other);
  // Empties tag, lists and text; the kind becomes 48.
  void Clear();

 private:
  friend class Qz_DOMElemList;
  friend class Qz_XmlDOMCtxHandler;
  // Moves src's contents into this element; src is left empty.
  void Take(Qz_DOMElement& src);
  // ParseAttrText with a table of recent names and short values to share.
  // 0 when memory ran out and an attribute could not be kept.
  int ParseAttrs(const wchar_t* text, int n, Qz_WString* intern);

  int m_nType;
  Qz_WString m_strTag;
  Qz_NamedStrList* m_pAttrList;
  Qz_DOMElemList* m_pChildList;
  Qz_WString m_strValue;
  Qz_DOMElemList* m_pParentList;
};

// A list of nodes, owned by an element (or by nobody for a document's root
// list). Copies and Assign are deep.
class QZCLASS_API Qz_DOMElemList : public Qz_ObjList {
 public:
  explicit Qz_DOMElemList(Qz_DOMElement* owner = nullptr);
  Qz_DOMElemList(const Qz_DOMElemList& other);
  Qz_DOMElemList& operator=(const Qz_DOMElemList& other);
  ~Qz_DOMElemList();

  Qz_DOMElement* GetOwner() const { return m_pOwner; }

  // Null outside the list.
  Qz_DOMElement* GetItem(int i) const;
  Qz_DOMElement* GetSafeItem(int i) const { return GetItem(i); }
  // The n-th direct member with that tag (without case), or null.
  Qz_DOMElement* GetSafeItem(const wchar_t* tag, int n = 0) const;
  // Appends a copy and answers its index (-1 on failure).
  int Add(const Qz_DOMElement& elem);
  // Appends a new empty node and answers it (null on failure).
  Qz_DOMElement* AddElement(int kind, const wchar_t* tag, int tagLen = -1);
  // Inserts a copy at i (appends at or beyond the end); answers the index.
  int Insert(int i, const Qz_DOMElement& elem);
  int Delete(int i, int n = 1);
  void RemoveAll();
  // Replaces the members by independent copies of the other list's.
  void Assign(const Qz_DOMElemList& other);

  // The index of the first member at or after start with that tag, or -1.
  int FindTag(const wchar_t* tag, int start = 0) const;
  // Depth first (each node, then its children, then the next sibling); n = k
  // answers the match after k earlier matches; null when there is none.
  Qz_DOMElement* FindTagRecurs(const wchar_t* tag, int n = 0) const;
  Qz_DOMElement* FindSafeTagRecurs(const wchar_t* tag, int n = 0) const { return FindTagRecurs(tag, n); }

  // Writes the members as a fragment of XML text (see Qz_XmlDOM::SaveXML).
  // With noDecl, declarations are left out. A code page other than 0 writes
  // characters it cannot hold as character references. Answers the length.
  int Save(Qz_WString& out, int indent = 1, int noDecl = 1, UINT cp = 0) const;

 private:
  friend class Qz_DOMElement;
  // Members must come through Add, Insert and Assign, which link them to
  // this list and copy them deeply.
  using Qz_ObjList::Append;
  using Qz_ObjList::InsertOrAdd;
  using Qz_ObjList::AssignList;
  Qz_DOMElement* FindRecurs(const wchar_t* tag, int& n) const;
  Qz_DOMElement* m_pOwner;
};

class QZCLASS_API Qz_DOMElemHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_DOMElemHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_DOMElement", sizeof(Qz_DOMElement), 128) {}
  static Qz_DOMElemHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;   // an independent copy
  int Compare(const void* a, const void* b) override;  // always "less"
};

class QZCLASS_API Qz_DOMElemListHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_DOMElemListHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_DOMElemList", sizeof(Qz_DOMElemList), 128) {}
  static Qz_DOMElemListHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;   // independent copies
  int Compare(const void* a, const void* b) override;  // always "less"
};

// ---------------------------------------------------------------------------
// Event parser
// ---------------------------------------------------------------------------

// The context that an event parser drives. Names and texts are given as a
// pointer into the parsed text and a length; they are not terminated.
class QZCLASS_API Qz_SAXCtxHandler {
 public:
  virtual int StartDocument(UINT cp);
  virtual int ProcessingInstruction(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen);
  virtual int Declaration(const wchar_t* name, int nameLen, const wchar_t* text, int len);
  virtual int EmptyElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen);
  // Answers 0, 1 to collect the content as text, or 2 to skip the content.
  virtual int StartElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen);
  // Setting stop ends the parse after this end tag.
  virtual int EndElement(const wchar_t* name, int nameLen, int& stop);
  virtual int Whitespace(const wchar_t* text, int len);
  virtual int Characters(const wchar_t* text, int len);
  virtual int CData(const wchar_t* text, int len);
  virtual int Comment(const wchar_t* text, int len);

 protected:
  ~Qz_SAXCtxHandler() {}
};

// The tolerant event parser: end tags must match their start tags (over the
// end tag's own length, without case); unclosed elements at the end are no
// error; entities are left to the context.
class QZCLASS_API Qz_SAXParser {
 public:
  explicit Qz_SAXParser(Qz_SAXCtxHandler* ctx) : m_pCtx(ctx), m_nErrorPos(-1) {}

  // Answers the position after the last complete construct (> 0 when
  // something was parsed), 0 for an empty text or one without a complete
  // construct, and -1 for a missing context or a mismatched or unexpected
  // end tag (GetErrorPos then gives its position).
  int Parse(const wchar_t* text, int len, UINT cp = 0);
  int GetErrorPos() const { return m_nErrorPos; }

 private:
  Qz_SAXCtxHandler* m_pCtx;
  int m_nErrorPos;
};

// Builds an element tree in a list from the parser's events.
class QZCLASS_API Qz_XmlDOMCtxHandler : public Qz_SAXCtxHandler {
 public:
  explicit Qz_XmlDOMCtxHandler(Qz_DOMElemList* root, int keep = 0);
  ~Qz_XmlDOMCtxHandler() {}

  int ProcessingInstruction(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen) override;
  int Declaration(const wchar_t* name, int nameLen, const wchar_t* text, int len) override;
  int EmptyElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen) override;
  int StartElement(const wchar_t* name, int nameLen, const wchar_t* attrs, int attrLen) override;
  int EndElement(const wchar_t* name, int nameLen, int& stop) override;
  int Whitespace(const wchar_t* text, int len) override;
  int Characters(const wchar_t* text, int len) override;
  int CData(const wchar_t* text, int len) override;
  int Comment(const wchar_t* text, int len) override;

  // Adds a text piece already decoded (references resolved; a CDATA
  // section's text as it stands), as Characters and CData do.
  virtual void AddDecodedText(const Qz_WString& value, int cdata);

  // Whether a piece of the document could not be kept in the tree for want
  // of memory (the tree then lacks it); where the first such piece starts
  // in the text given to the events (null for a text given decoded).
  int HasLost() const { return m_nLost; }
  const wchar_t* LostAt() const { return m_pLostAt; }

 private:
  Qz_DOMElement* AddNode(int kind, const wchar_t* name, int nameLen, const wchar_t* at);
  void AddText(const wchar_t* text, int len, int cdata);
  // The node of a decoded text; 0 when it could not be kept.
  int PutText(const Qz_WString& value, int cdata);
  void Lose(const wchar_t* at);

 public:
  enum { kInternSlots = 256, kInternText = 16 };

 private:

  Qz_DOMElemList* m_pRecv;
  Qz_DOMElement* m_pPending;
  Qz_DOMElement* m_pLastCData;  // the node of a CDATA section just read
  Qz_PtrList m_stack;
  int m_nKeep;
  // Recent tag and attribute names and short values: equal texts share one block.
  Qz_WString m_intern[kInternSlots];
  int m_nLost = 0;
  const wchar_t* m_pLostAt = nullptr;
};

// ---------------------------------------------------------------------------
// XML document
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_XmlDOM {
 public:
  // cp: the document's code page (0 = the ANSI code page).
  explicit Qz_XmlDOM(UINT cp = 0);
  Qz_XmlDOM(const Qz_XmlDOM& other);
  Qz_XmlDOM& operator=(const Qz_XmlDOM& other);
  ~Qz_XmlDOM();

  // Loads bytes: a byte-order mark (FF FE, FE FF, EF BB BF) decides the code
  // page; else bytes in the binary form are read as such; else the declared
  // encoding, else the document's code page, decides. Nodes are appended to
  // the root list. Answers 1 when the text is whole and well-formed (an
  // element at least, no text outside the elements, every element closed by
  // its own end tag, attributes written name="value", every "&" a reference
  // ended by ";"),
  // else 0 with GetErrorText() telling why and where (the text form keeps the
  // nodes read before the error; a binary form that fails adds nothing).
  // Several top-level elements are read as a list (the contents of
  // components are kept so), end tags match without regard to case, and a
  // repeated attribute keeps its last value, as the files and contents
  // written so far rely on.
  int LoadXML(const Qz_Buffer& bytes);
  int LoadXML(const char* bytes, int len);
  // Loads text; the document's code page is kept.
  int LoadXML(const wchar_t* text, int len = -1);
  // Why the last load failed (line and column for text); empty after a load
  // that succeeded.
  const Qz_WString& GetErrorText() const { return m_strError; }

  // The top-level nodes (declaration first when present).
  Qz_DOMElemList& GetRootList() { return m_root; }
  const Qz_DOMElemList& GetRootList() const { return m_root; }

  // Writes the document as XML text in code page cp (0 = the document's,
  // then the ANSI code page), declaring the code page used. Characters the
  // code page cannot hold become character references. 65001 gives UTF-8
  // without a byte-order mark, 1200 and 1201 UTF-16 with one. indent 1 puts
  // every element on its own line, one tab per depth, lines ending in CR LF.
  // Answers the byte count (0 on failure).
  int SaveXML(Qz_Buffer& out, int indent = 1, UINT cp = 0) const;
  // The text form; the declaration is written as stored. Answers the length.
  int SaveXML(Qz_WString& out, int indent = 1) const;

  // The binary form: "QzBX", version 1, flags 0, the code page (cp, else the
  // document's) and the node tree, every integer little endian, texts in
  // UTF-16LE. Answers the byte count (0 on failure).
  int SaveBin(Qz_Buffer& out, UINT cp = 0) const;
  // Reads the binary form and appends its nodes to the root list; its code
  // page becomes the document's. Truncated or inconsistent data answers 0
  // and adds nothing, and so does a tree the text form cannot hold (a name
  // SaveXML would change, a node LoadXML would read back as another kind, a
  // CDATA section with a zero): what loads survives SaveXML and LoadXML.
  int LoadBin(const Qz_Buffer& bytes);
  int LoadBin(const char* bytes, int len);
  // As LoadBin, but the tree is taken as the binary form holds it, also
  // where the text form could not hold it: for a program reading back a
  // binary file of its own that it never loads as text.
  int LoadBinTree(const Qz_Buffer& bytes);
  // Whether the text form holds name as an element's tag: not empty, no
  // blank, no ASCII punctuation but "-", ".", ":" and "_", no lone
  // surrogate, no digit first.
  static int IsTagName(const wchar_t* name, int len = -1);

  // Records cp and its charset name (qz_findcharset(cp) when name is null)
  // and sets "encoding" on every top-level declaration; with addDecl a
  // declaration is first inserted at the front when there is none.
  void SetCharSet(UINT cp, const wchar_t* name = nullptr, int addDecl = 0);
  UINT GetCodePage() const { return m_nCodePage; }
  void SetCodePage(UINT cp) { m_nCodePage = cp; }
  const Qz_WString& GetCharSet() const { return m_strCharSet; }

  // Inserts a declaration (version, and encoding when given) at the front
  // and answers it.
  Qz_DOMElement* AddDeclaration(const wchar_t* version = L"1.0", const wchar_t* encoding = nullptr);

  void Clear();
  Qz_DOMElement* FindTagRecurs(const wchar_t* tag, int n = 0) const { return m_root.FindTagRecurs(tag, n); }

  // The binary form's magic "QzBX" (at least 16 bytes).
  static int IsBin(const char* bytes, int len = -1);
  static int IsBin(const Qz_Buffer& bytes) { return IsBin(bytes.GetData(), bytes.GetLength()); }

 private:
  // zeroFree: the text is known to hold no zero unit.
  int ParseText(const wchar_t* text, int len, int zeroFree = 0);
  int ParseBytes(const char* bytes, int len, UINT bytesCp);
  int ReadBin(const char* bytes, int len, int anyTree);

  Qz_DOMElemList m_root;
  UINT m_nCodePage;
  // The size of the document last loaded (bytes, or units of text): the
  // room a save into bytes starts with.
  int m_nLoadedSize;
  Qz_WString m_strCharSet;
  Qz_WString m_strError;
};

// ---------------------------------------------------------------------------
// HTML reader
// ---------------------------------------------------------------------------

// Reads HTML pages (error pages of web gateways and the like) into ordinary
// element trees: elements (48), void and self-closed elements (49),
// text-only elements (51) and text pieces (0). Tag and attribute names are
// lower-cased (lowerTags), texts are kept (keepText), and p, li, td, th, tr
// and option are closed by their next sibling or their parent's end
// (fixNesting). Unquoted attribute values are read, stray end tags ignored,
// script and style content is raw text, and entities decode as in XML plus
// &nbsp;.
class QZCLASS_API Qz_HtmlDOM {
 public:
  explicit Qz_HtmlDOM(int lowerTags = 1, int keepText = 1, int fixNesting = 1);
  ~Qz_HtmlDOM();

  // The code page of pages without a byte-order mark or meta charset.
  void SetCharSet(UINT cp) { m_nCodePage = cp; }
  UINT GetCodePage() const { return m_nCodePage; }
  // Appends the page's nodes to the root list; answers 1 when at least one
  // element was built, else 0.
  int Load(const Qz_Buffer& bytes);
  int Load(const char* bytes, int len);

  Qz_DOMElemList& GetRootList() { return m_root; }
  const Qz_DOMElemList& GetRootList() const { return m_root; }
  void Clear() { m_root.RemoveAll(); }

 private:
  Qz_HtmlDOM(const Qz_HtmlDOM&) = delete;
  Qz_HtmlDOM& operator=(const Qz_HtmlDOM&) = delete;

  Qz_DOMElemList m_root;
  UINT m_nCodePage;
  int m_nLowerTags;
  int m_nKeepText;
  int m_nFixNesting;
};

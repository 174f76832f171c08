// Script completion and parameter tips of the designer's script panes: the
// word before the caret and its context (nothing, a "." after an object, a
// prefix), the candidates each context offers (form objects, their members,
// datasets, the built-in, container and script functions, include files,
// protocol modules, the words of the text), the text a chosen candidate puts
// into the pane, and the call tip of the call around the caret.
//
// The view that owns the pane tells what it knows through
// INxdCompletionContext; everything here is plain logic over the pane's
// text, so that tests drive it on a pane of their own.
#pragma once
#include <mfclayer.h>
#include <mossglen/SciTE.h>

#include <qz/QzProject.h>
#include <qz/QzScriptLib.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "NxdCompList.h"

// Candidate kinds, which are also the row images (odd kinds are callables).
enum NxdCandidateKind {
  NXD_CAND_NAME = 0,              // "this", objects, pages, datasets, words
  NXD_CAND_FUNCTION = 1,          // built-in, extension and script functions
  NXD_CAND_PROPERTY = 2,          // of a designer object or a tab page
  NXD_CAND_METHOD = 3,            // of a designer object
  NXD_CAND_DATASET_PROPERTY = 4,  // the scripted dataset's
  NXD_CAND_DATASET_METHOD = 5,
  NXD_CAND_CONTEXT = 6,           // context entries of the container
  NXD_CAND_CONTAINER_FUNCTION = 7,
  NXD_CAND_PROTOCOL_PROPERTY = 8,
  NXD_CAND_PROTOCOL_METHOD = 9
};

struct NxdCandidate {
  std::wstring text;
  int kind = NXD_CAND_NAME;
};

// The candidates of one request, in the order they were added; a text is
// taken once.
class NxdCandidateList {
 public:
  // 1 when added, 0 when an entry of the same text is there already.
  int Add(const std::wstring& text, int kind);
  void Remove(const std::wstring& text);
  void Clear();
  int Count() const { return (int)m_items.size(); }
  const NxdCandidate& At(int i) const { return m_items[(size_t)i]; }
  int Find(const std::wstring& text) const;

 private:
  std::vector<NxdCandidate> m_items;
  std::unordered_set<std::wstring> m_texts;
};

// What the view that owns the script pane knows.
class INxdCompletionContext {
 public:
  virtual ~INxdCompletionContext() = default;
  // 1 form view with embedded script, 2 form view with a separate script
  // or the Global view, 7 script view.
  virtual int GetCompletionViewKind() = 0;
  // The object list of the form (or of the Global document); null in
  // script views.
  virtual Qz_NxdCompList* GetCompletionObjects() { return nullptr; }
  // The container whose context entries, functions and datasets are
  // offered (the live form); null when none.
  virtual Qz_Container* GetCompletionContainer() { return nullptr; }
  // The project's runtime global (extension modules, global datasets,
  // application groups for includes); null without a project.
  virtual Qz_PlatformGlobal* GetCompletionGlobal() { return nullptr; }
  // The parsed scripts whose functions are offered, in order (the Global
  // script, the form's or the script item's); the pane's own modified text
  // is added by the completion itself.
  virtual void GetCompletionScripts(std::vector<const Qz_Script*>& scripts) {}
  // The document's parsed script (call tips); null when none.
  virtual const Qz_Script* GetDocumentScript() { return nullptr; }
  // The code page include files are read in.
  virtual UINT GetIncludeCodePage() { return 65001; }
  // The XML source pane, whose words are offered too when it has a window.
  virtual CSciTE* GetCompletionXmlPane() { return nullptr; }
  // The edited file (the name of the pane's script when parsed anew).
  virtual CString GetCompletionFilePath() { return CString(); }
  // A loaded protocol module by the name its Protocol entry gives (the
  // first whose name equals it or that it begins with), with its function
  // table; null when none is loaded.
  virtual Qz_ExprObject* FindProtocolModuleByName(const wchar_t* name, const _EXPR_FUNC_INFO** funcs, int* count) {
    return nullptr;
  }
  // The output pane.
  virtual void PrintCompletionMessage(const wchar_t* text) {}
};

// A resolved object: a designer object, or a page of a tab.
struct NxdObjectRef {
  Qz_NxdCompItem* entry = nullptr;
  Qz_Component* page = nullptr;
  bool IsNothing() const { return !entry && !page; }
};

// Plain helpers (UTF-16 texts; columns and positions of the pane are bytes
// of its UTF-8 text).
// The text begins with the prefix without regard to case (an empty prefix
// keeps everything).
int NxdPrefixMatch(const std::wstring& text, const std::wstring& prefix);
// Trimmed at both ends unless it consists of blanks only.
std::wstring NxdTrimWord(const std::wstring& word);
// The caret column of a line lies in a comment ("//" before it) or inside
// a double-quoted text.
int NxdIsInCommentOrString(const std::string& line, long column);
// The UTF-8 form of a text (the pane's bytes).
std::string NxdUtf8(const std::wstring& text);
// The UTF-8 length of a text (the pane's position units).
long NxdByteLength(const std::wstring& text);
// The name, "(", the parameters joined by "," and ")".
std::wstring NxdScriptSignature(const Qz_ScriptFunc& f);

// What choosing a row of the list does to the pane: the text searched from
// position (matching case) is replaced by the insertion (inserted at
// position when the search text is empty), the caret goes to caret, and a
// callable shows its full text as the call tip.
struct NxdInsertion {
  std::wstring search;
  std::wstring insert;
  long position = 0;
  long caret = 0;
  int showTip = 0;
};
NxdInsertion NxdComputeInsertion(const std::wstring& rowText, int kind, const std::wstring& contextText,
                                 const std::wstring& typedText, long anchor, long contextLength);

class NxdCompletion {
 public:
  explicit NxdCompletion(INxdCompletionContext* context) : m_pContext(context) {}

  NxdCandidateList& Candidates() { return m_candidates; }

  // List Members at the caret: the candidate list is filled anew; word is
  // the word before the caret (the list's context text) and caret the
  // caret position. 0 when the context offers nothing (a comment, a text,
  // an empty object path).
  int CollectMembers(CSciTE& pane, std::wstring& word, long& caret);
  // Parameter Info at the caret: the tip text (the declaration on a line
  // that holds "function"); 0 when there is none.
  int FindParameterInfo(CSciTE& pane, std::wstring& tip);

  // Candidate sources (each adds to the list).
  void AddBuiltinFunctions(const std::wstring& prefix, int kindFieldOnly = 0);
  void AddFormObjects(const std::wstring& prefix);
  void AddChildObjects(Qz_NxdCompItem* object, const std::wstring& path, const std::wstring& prefix);
  void AddObjectMembers(Qz_NxdCompItem* entry, const std::wstring& prefix);
  void AddTabPageProperties(Qz_Component* page, const std::wstring& prefix);
  // In lookup mode nothing is added and the signature of the container
  // function named prefix (without regard to case) is answered.
  std::wstring AddContainerMembers(const std::wstring& prefix, int lookup = 0);
  void AddScriptFunctions(const Qz_Script& script, const std::wstring& prefix);
  void CollectScriptFunctions(const std::wstring& prefix, CSciTE* pane);
  // 1 when the protocol's module was found.
  int AddProtocolMembers(const std::wstring& word, const std::wstring& prefix);
  void AddGlobalDatasetMembers(const std::wstring& id);
  // The functions of the include files of a script (read whole each time).
  void AddIncludeFunctions(const Qz_Script& script, const std::wstring& prefix);
  // The full path of an include ("group::file" or a path); 0 when its
  // group is not known.
  int ResolveIncludePath(const std::wstring& include, std::wstring& path);

  // Name resolution.
  // The words of the dotted chain that ends with the word at pos.
  void CollectDottedChain(CSciTE& pane, long pos, long line, std::vector<std::wstring>& words);
  std::wstring BuildObjectPath(const std::vector<std::wstring>& chain);
  NxdObjectRef LookupObject(const std::wstring& path);
  Qz_Component* FindTabPage(const std::wstring& path);
  // The signature of a function of the document's script, else of the
  // built-in function, else (form views with embedded script) of the
  // container function of that name.
  std::wstring LookupName(const std::wstring& callee);
  std::wstring LookupScriptName(const std::wstring& callee);
  // The call tip for the call whose "(" is at pos (or further left, down to
  // lowest); 0 when none.
  int FindCallTip(CSciTE& pane, long pos, long lowest, std::wstring& text);
  std::wstring GetProtocolFunctionTip(const std::wstring& objectText, const std::wstring& callee);

 private:
  int ViewKind() const { return m_pContext ? m_pContext->GetCompletionViewKind() : 7; }
  bool IsFormOrGlobalView() const { return ViewKind() == 1 || ViewKind() == 2; }
  Qz_NxdCompList* Objects() const { return m_pContext ? m_pContext->GetCompletionObjects() : nullptr; }
  void AddTable(const _EXPR_OBJPROP_INFO* rows, int count, int kind, const std::wstring& prefix, int skipIdName);
  void AddTable(const _EXPR_OBJMETHOD_INFO* rows, int count, int kind, const std::wstring& prefix);
  void AddFunctionTable(const _EXPR_FUNC_INFO* rows, int count, int kind, const std::wstring& prefix,
                        int kindFieldOnly);
  void AddDatasetTables(const std::wstring& prefix);
  void AddMembersOfObject(Qz_ExprObject* object, int dataset, const std::wstring& prefix);
  void ResolvedMembers(const NxdObjectRef& ref, const std::wstring& path, const std::wstring& prefix);
  void AfterDot(CSciTE& pane, long dotPos, long line);
  void PrefixMembers(CSciTE& pane, const std::wstring& word, long wordStart, long caret, long line);
  Qz_ExprObject* ProtocolModule(const std::wstring& id, const _EXPR_FUNC_INFO** funcs, int* count);
  std::wstring MethodTipOf(Qz_NxdCompItem* entry, const std::wstring& callee);

  INxdCompletionContext* m_pContext;
  NxdCandidateList m_candidates;
};

// The word of the pane at a position (the editor's word rule), or empty;
// start is its start position (-1 when none).
std::wstring NxdPaneWord(CSciTE& pane, long pos, long* start = nullptr);
// The pane's bytes from start to end.
std::string NxdPaneBytes(CSciTE& pane, long start, long end);

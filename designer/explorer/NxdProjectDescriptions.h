// The project description file "<folder>\<name>_description.xml": the
// developer's free-text descriptions of a project's protocols, application
// groups, data groups, form components, datasets and script functions,
// kept outside the Start XML. CProjectDescriptions is the one store of that
// file: it loads the open project's file on first use (or starts from the
// built-in template), and writes the whole file after every change.
#pragma once
#include <mfclayer.h>

#include <string>

class Qz_XmlDOM;
class Qz_DOMElement;

// What the store asks of the running designer.
class INxdDescriptionHost {
 public:
  virtual ~INxdDescriptionHost() {}
  // The folder and name of the current project record; FALSE without one.
  virtual BOOL GetCurrentProjectPlace(CString& folder, CString& name) = 0;
  // The program folder, without a trailing "\".
  virtual CString GetProgramFolder() = 0;
  virtual UINT GetDefaultCodePage() = 0;
  // Writes the built-in resource to path when the file is missing, then reads
  // it whole; FALSE after printing why.
  virtual BOOL LoadTemplateFile(LPCWSTR path, UINT resourceId, std::string& bytes) = 0;
  // One line in the Message pane.
  virtual void PrintMessage(LPCWSTR text) = 0;
};

// The built-in template's resource id.
enum { NXD_DESCRIPTION_TEMPLATE_ID = 154 };

class CProjectDescriptions {
 public:
  explicit CProjectDescriptions(INxdDescriptionHost* host);
  ~CProjectDescriptions();

  // 1 when the document belongs to the current project's file; otherwise
  // the document is dropped and 0 answered (0 at once when nothing is held).
  int IsCurrentProject();
  // Reads the current project's file (the template when it cannot be read);
  // 1 when parsed, 0 with no document otherwise.
  int Load();
  // The document from the built-in template, bound to the project's path
  // (nothing is written); 1 on success.
  int CreateFromTemplate();
  // Writes the document to its path; 0 without a document or when the
  // write fails (the document, with the change, is kept for the next write).
  int Save();

  // Get answers 1 when the entry was found, else 0 (out set to "" when the
  // group was reached). Set answers 1 once the entry is set and written; 0
  // when the document or group cannot be reached or the write failed.
  int GetFunctionDescription(LPCWSTR file, LPCWSTR function, CString& text, int exactName);
  int SetFunctionDescription(LPCWSTR file, LPCWSTR function, LPCWSTR text);
  int GetItemDescription(LPCWSTR group, LPCWSTR name, CString& text);
  int SetItemDescription(LPCWSTR group, LPCWSTR entry, LPCWSTR name, LPCWSTR text);
  int GetAppGroupDescription(LPCWSTR prefix, CString& text) { return GetItemDescription(L"AppGroups", prefix, text); }
  int SetAppGroupDescription(LPCWSTR prefix, LPCWSTR text) {
    return SetItemDescription(L"AppGroups", L"AppGroup", prefix, text);
  }
  int GetDataGroupDescription(LPCWSTR prefix, CString& text) { return GetItemDescription(L"DataGroups", prefix, text); }
  int SetDataGroupDescription(LPCWSTR prefix, LPCWSTR text) {
    return SetItemDescription(L"DataGroups", L"DataGroup", prefix, text);
  }
  int GetProtocolDescription(LPCWSTR id, CString& text) { return GetItemDescription(L"Protocols", id, text); }
  int SetProtocolDescription(LPCWSTR id, LPCWSTR text) { return SetItemDescription(L"Protocols", L"Protocol", id, text); }
  int GetComponentDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, CString& text);
  int SetComponentDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, LPCWSTR text);
  // An entry matching form and name but naming another or no group serves
  // as a fallback text (answer 0).
  int GetDatasetDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, CString& text);
  int SetDatasetDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, LPCWSTR text);

  const CString& GetPath() const { return m_strPath; }
  BOOL HasDocument() const { return m_pDoc != nullptr; }

 private:
  CProjectDescriptions(const CProjectDescriptions&) = delete;
  CProjectDescriptions& operator=(const CProjectDescriptions&) = delete;
  // The current project's description file; empty without a project or
  // when its name could lead the path out of its folder.
  CString ExpectedPath();
  // Steps 1 and 2 of every operation: the group element of the current
  // project's document, or null.
  Qz_DOMElement* ReachGroup(LPCWSTR group);
  Qz_DOMElement* AppendEntry(Qz_DOMElement* group, LPCWSTR tag, LPCWSTR text);
  void FreeDocument();
  void Print(LPCWSTR format, LPCWSTR arg);

  INxdDescriptionHost* m_pHost;
  Qz_XmlDOM* m_pDoc;
  CString m_strPath;
};

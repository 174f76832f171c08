// The corrections of a project-wide upload's Start XML: the rows of the
// Start XML URL editor (the Global domain information and resource, then per
// application group its base, script and resource folder), what its OK
// writes into the upload list and the copy, and the folder on the server
// that each file of an upload goes to.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <utility>
#include <vector>

#include "NxdDeployFiles.h"

enum NxdUrlRowType {
  kUrlRowGlobal = 0,
  kUrlRowDomain = 1,
  kUrlRowGlobalResource = 2,
  kUrlRowGroup = 3,
  kUrlRowBase = 4,
  kUrlRowScript = 5,
  kUrlRowGroupResource = 6,
};

struct NxdUrlRow {
  int type = kUrlRowGlobal;
  int parent = -1;     // the index of the row above, -1 for "Global" and the groups
  CString name;        // "URL Name": "Global", "Domain Url", a group's prefix, "BaseUrl", ...
  CString original;    // "Original URL (readonly)": the project's own Start XML
  CString corrected;   // "Corrected Relative URL (editable)"
  CString tagId;       // "Tag Id": the group's Type, or the attribute's name
  // "Global/Domain Url", "Main/Baseurl", ...; empty for "Global" and the groups.
  CString Key(const std::vector<NxdUrlRow>& rows) const;
};

// Key and corrected URL pairs, looked up without regard to case.
class NxdCorrectedUrls {
 public:
  void Set(LPCWSTR key, LPCWSTR url);
  // The URL of key; FALSE when there is none.
  BOOL Find(LPCWSTR key, CString& url) const;
  BOOL IsEmpty() const { return m_pairs.empty(); }
  const std::vector<std::pair<CString, CString>>& Pairs() const { return m_pairs; }

 private:
  std::vector<std::pair<CString, CString>> m_pairs;
};

class NxdStartXmlCorrections {
 public:
  // The rows: source is the project's Start XML as read (null or without
  // ConnectGroup: no row), copy the copy an upload sends (its URLs already
  // made relative), list the upload list; a correction shown is the list's
  // for the project, else the copy's value.
  void Fill(const Qz_XmlDOM* source, const Qz_XmlDOM& copy, const NxdDeployUploadList& list, LPCWSTR project);
  std::vector<NxdUrlRow>& Rows() { return m_rows; }
  const std::vector<NxdUrlRow>& Rows() const { return m_rows; }

  // OK: the project's entry of the upload list written afresh from the rows,
  // each row's corrected URL set on its attribute of the copy (an empty one
  // changes nothing there) and kept in the corrected-URL list.
  void Apply(Qz_XmlDOM& copy, NxdDeployUploadList& list, LPCWSTR project);
  const NxdCorrectedUrls& CorrectedUrls() const { return m_corrected; }

 private:
  void AddGlobalRows(const Qz_DOMElement* source, const Qz_DOMElement* copy, const Qz_DOMElement* entry);
  void AddGroupRows(const Qz_DOMElement* group, const Qz_DOMElement* copy, const Qz_DOMElement* entry);
  void AddRow(int type, int parent, LPCWSTR name, const CString& original, const CString& listed,
              const CString& copied, LPCWSTR tagId);

  std::vector<NxdUrlRow> m_rows;
  NxdCorrectedUrls m_corrected;
};

// What a file of an upload is to its project, so that the corrections of
// its group or of the Global items can give its folder.
enum NxdUploadRole {
  kUploadRoleNone = 0,        // a file that no correction names
  kUploadRoleStartXml,        // the Start XML copy: to the row's folder itself
  kUploadRoleBase,            // a form, script or plain file of a group
  kUploadRoleScript,          // the separate script of a form
  kUploadRoleResource,        // a group's resource file
  kUploadRoleGlobalResource,  // the Global resource file
  kUploadRoleDomain,          // the domain information file
};

// The folder (below the row's folder, QzRemoteFolder's rules) that a file
// of group (its prefix) with role goes to:
// - corrected (a project-wide upload after the editor's OK): the editor's
//   URL of the group's or Global's key, when it is set and local;
// - else prescribed (the upload list's entry of the project, "Use the
//   prescribed path"): the entry's URL (addresses "http..." give the row's
//   folder); FALSE when the entry has nothing for the file's group or kind:
//   the file is not sent;
// - else computed, the folder the file has below the project's.
BOOL NxdUploadFolderFor(int role, LPCWSTR group, const CString& computed, const NxdCorrectedUrls* corrected,
                        const NxdUploadProject* prescribed, CString& folder);

// Writes the document's text to a new temporary file whose path it answers
// (empty, with error, when it could not be written). The caller deletes it.
CString NxdWriteTemporaryXml(const Qz_XmlDOM& doc, LPCWSTR what, CString* error);

// The deploy profile file "Nxd_Deploy.xml" (one entry per FTP server) and
// the upload list "Nxd_Deploy_Upload.xml" (per project, the corrected URLs
// of its Start XML), shared by the designer and the deployment tool.
//
// Passwords are never stored in clear: a profile's password is written as
// the Base64 text of its data-protection blob (current user); a stored value
// that is not in that form is read as the password itself (files of older
// tools) and is written back protected when the file is read. A value that is a
// protection blob this user cannot unprotect (another user or computer) is
// no password: it is never sent, and is written back as it stood.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <utility>
#include <vector>

struct NxdDeployProfile {
  CString profile;   // "Profile": unique within the list
  CString host;      // "Host"
  CString id;        // "Id": the login's user
  CString password;  // in clear, in memory only
  CString setDir;    // "Set_Dir": the server folder the files go below
  CString port;      // "Port": decimal text, empty for 21
  // Read from a value stored in clear that could not be written back protected yet.
  BOOL clearOnDisk = FALSE;
  // The stored value is protected but cannot be unprotected here: password
  // is empty, and the value is kept to be written back unchanged.
  BOOL unreadable = FALSE;
  CString unreadableStored;

  int PortNumber() const;
  // "Set_Dir" with one trailing "/" ("/" when empty).
  CString BaseFolder() const;
};

class NxdDeployProfileFile {
 public:
  // Reads the file; a missing or unreadable file gives no profiles (FALSE
  // for an unreadable one, with the reason in Error()). Passwords stored in
  // clear by older tools are written back protected at once.
  BOOL Load(LPCWSTR path);
  // Writes every profile back (attributes in the order Profile, Host, Id,
  // Password, Set_Dir, Port) through a temporary file renamed into place.
  BOOL Save(LPCWSTR path);

  std::vector<NxdDeployProfile>& Profiles() { return m_profiles; }
  const NxdDeployProfile* Find(LPCWSTR profile) const;
  // "Url%d" with the smallest number not yet used.
  CString NewProfileName() const;
  const CString& Error() const { return m_error; }

 private:
  void ProtectClearPasswords(LPCWSTR path, const std::vector<std::pair<Qz_DOMElement*, size_t>>& clearOnes);
  Qz_XmlDOM m_doc;
  std::vector<NxdDeployProfile> m_profiles;
  CString m_error;
};

// A password as stored: Base64 of its protection blob; empty stays empty.
// FALSE when the system could not protect it.
BOOL NxdProtectPassword(LPCWSTR clear, CString& stored);
// The clear password of a stored value; clearOnDisk set when the value was
// not protected (it is then the password itself); unreadable set (and the
// answer empty) when it is a protection blob that does not unprotect.
CString NxdUnprotectPassword(LPCWSTR stored, BOOL* clearOnDisk = nullptr, BOOL* unreadable = nullptr);

// The corrections of one application group.
struct NxdUploadGroup {
  CString prefix, type;
  BOOL hasBase = FALSE, hasScript = FALSE, hasResource = FALSE;
  CString baseUrl, scriptUrl, resourceUrl;
};

// The corrections of one project.
struct NxdUploadProject {
  std::vector<NxdUploadGroup> groups;
  BOOL hasDomain = FALSE, hasResource = FALSE;
  CString domainUrl, resourceUrl;
};

class NxdDeployUploadList {
 public:
  BOOL Load(LPCWSTR path);
  BOOL Save(LPCWSTR path);
  // The project's element ("Projects"/"Project" with "Name" in any case), or null.
  Qz_DOMElement* FindProject(LPCWSTR name) const;
  // Reads the project's corrections; FALSE when it has no entry.
  BOOL ReadProject(LPCWSTR name, NxdUploadProject& out) const;
  // Writes the project's entry afresh; other projects stay as they were.
  void WriteProject(LPCWSTR name, const NxdUploadProject& project);
  const CString& Error() const { return m_error; }

 private:
  Qz_XmlDOM m_doc;
  CString m_error;
};

// Reads a whole file into a document; a missing file gives a document with
// only the declaration. FALSE (with error) when the file exists but cannot
// be read or parsed.
BOOL NxdLoadXmlFile(LPCWSTR path, Qz_XmlDOM& doc, CString& error);
// Writes the document's text whole (temporary file, then renamed).
BOOL NxdSaveXmlFile(LPCWSTR path, const Qz_XmlDOM& doc, CString& error);

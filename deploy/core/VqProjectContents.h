// What of a project can be uploaded, read from its Start XML: the Start XML
// itself, every application group with the files found in its folder (a
// form followed by its script when there is one), the resource file of a
// form group, and the global resource and domain files. The main window
// shows these items as its project tree; the upload sends them.
#pragma once
#include <mfclayer.h>

#include <vector>

// Item kinds: the project tree's image indexes.
enum VqProjectKind {
  VqKindGroup = 0,
  VqKindForm = 1,
  VqKindGroupScript = 2,
  VqKindFormScript = 7,
  VqKindResource = 11,
  VqKindRoot = 21,
  VqKindStartXml = 22,
  VqKindDomain = 31,
  VqKindOtherFile = 100,  // a member of a group of type "file"
};

struct VqProjectItem {
  int kind = VqKindRoot;
  CString text;
  int parent = -1;     // index of the parent item, -1 at the top
  CString localPath;   // empty for a group
  // For a group: its Prefix, Type and folders as the Start XML gives them.
  CString prefix, type, baseUrl, scriptUrl, resourceUrl;
};

// A URL of the Start XML as a full local path: relative to the Start XML's
// folder ("./forms", "forms" and "/forms" alike; "..\" climbs, but never
// above the first level below the drive), "file://" on the Start XML's
// drive; an existing folder ends in "\".
CString VqResolveLocalPath(CString url, const CString& startXmlPath);

class VqProjectContents {
 public:
  // Reads the Start XML. FALSE when it cannot be read, is not XML or has no
  // ConnectGroup (no items then).
  BOOL Load(const CString& startXmlPath);
  const std::vector<VqProjectItem>& Items() const { return m_items; }
  // The ConnectGroup's Title: the project's name when none is given.
  const CString& Title() const { return m_title; }
  const CString& StartXmlPath() const { return m_startXml; }
  // The parent group of an item, or null.
  const VqProjectItem* GroupOf(int index) const;

 private:
  int Add(int kind, const CString& text, int parent, const CString& localPath);
  void AddGroupFiles(int group, const CString& pattern, int kind, const CString& base, const CString& scripts);

  std::vector<VqProjectItem> m_items;
  CString m_title, m_startXml;
};

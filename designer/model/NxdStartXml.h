// The main frame's operations on a project's Start XML as a document: loading
// it into the project record (the project's code page then comes from the
// document), and rewriting the addresses of a copy for the compiled save.
#pragma once
#include <mfclayer.h>

class ProjectRecord;
class Qz_Buffer;
class Qz_NamedStrList;
class Qz_XmlDOM;

// Reads the record's Start XML file into the record's document (made for
// the record's code page when it has none). The ConnectGroup's CodePage
// (a charset name, or a number kept as its charset name) becomes the
// record's code page name and number. Every failure prints
// "Fail to load project: <name>, <why>" to the Message pane, keeps the
// record's code page and answers FALSE; a file that does not parse leaves
// the record without a document.
BOOL LoadProjectStartXml(ProjectRecord* record);
// Whether the record's Start XML file reads and parses, without touching
// the record (a failure is printed as above).
BOOL CanLoadProjectStartXml(const ProjectRecord* record);
// The same check, keeping the bytes read (for LoadProjectStartXmlFrom).
BOOL ReadProjectStartXml(const ProjectRecord* record, Qz_Buffer& bytes);
// LoadProjectStartXml from bytes read before, the file not read again.
BOOL LoadProjectStartXmlFrom(ProjectRecord* record, const Qz_Buffer& bytes);

// Sets the addresses the list names (keys "<prefix>/Base Url",
// "<prefix>/Script Url", "<prefix>/Resource Url", "Global/Domain" and
// "Global/Resource", matched exactly) in the document's first top-level
// ConnectGroup. An address whose key is absent keeps its value; an empty
// ScriptUrl stays empty; a group without Script is left alone.
void RewriteStartXmlAddresses(const Qz_NamedStrList& addresses, Qz_XmlDOM* doc);

// Save the Project as Compiled XML: a deployable copy of a project in
// another folder, every form compiled, every script compressed, the domain
// information and any additional XML file compiled, the resource files
// copied, and the Start XML compiled with its addresses rewritten to the
// locations the user confirmed. Every file is written whole (temporary
// file, then renamed), its folder made first.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <functional>
#include <vector>

#include "NxdCompiledXml.h"
#include "NxdStartXmlEditor.h"

// One item of an application group, as the project tree holds it.
struct NxdCompileItem {
  int kind = 0;        // 1 form, 2 form with a separate script, 7 script, 11 images
  CString path;        // the form's or script's file
  CString scriptPath;  // a kind 2 form's script file
};

struct NxdCompileGroup {
  CString name;                             // the group's prefix
  CString type;                             // "Form", "file", "js", ...
  CString baseUrl, scriptUrl, resourceUrl;  // as the group gives them
  std::vector<NxdCompileItem> items;
};

struct NxdCompileProject {
  CString startXmlPath;  // the project folder is its folder
  UINT codePage = 0;
  Qz_XmlDOM startXml;    // its "ConnectGroup" gives the domain and resource addresses
  std::vector<NxdCompileGroup> groups;
};

// The target table of a target folder: "%s/Base Url", "%s/Script Url",
// "%s/Resource Url" of each group, "Global/Domain", "Global/Resource"; a
// remote address ("http...") has no entry. The present addresses go to
// addresses under the same keys.
void NxdBuildCompileTargets(const NxdCompileProject& project, LPCWSTR targetFolder, NxdCorrectedUrls& targets,
                            NxdCorrectedUrls& addresses);

// Sets the Start XML's addresses from the list (keys as above); an address
// whose key is absent keeps its value.
void NxdRewriteStartXmlAddresses(const NxdCorrectedUrls& addresses, Qz_XmlDOM& doc);

// One row of the target dialog.
struct NxdCompileTargetRow {
  CString item;        // "Item": the key, or an additional XML file's path
  CString target;      // "Target (Path)"
  CString address;     // "Set Start Xml Path as..."
  BOOL additional = FALSE;
};

// The dialog's rows: per group its known keys (a group without a script or
// resource address has no such row), then the Global rows that the Start
// XML has.
std::vector<NxdCompileTargetRow> NxdCompileTargetRows(const NxdCompileProject& project,
                                                      const NxdCorrectedUrls& targets);
// OK: the rows back into the three lists (an additional file's row only
// into the additional files, by path and target folder).
void NxdCollectCompileTargets(const std::vector<NxdCompileTargetRow>& rows, NxdCorrectedUrls& targets,
                              NxdCorrectedUrls& addresses, NxdCorrectedUrls& additional);

class NxdCompiledProjectWriter {
 public:
  // print: one line of the Message pane.
  NxdCompiledProjectWriter(std::function<void(LPCWSTR)> print, NxdCompiler::CompressFn compress = nullptr);

  // Writes the compiled project; FALSE when a form or a script could not
  // be read or written, or the Start XML not compiled (the files written so
  // far stay, and the last line printed says what failed), and FALSE too
  // when the domain information, the Global resource or an additional XML
  // file was not written (its line says so; the rest, the Start XML last,
  // is written).
  BOOL Save(const NxdCompileProject& project, LPCWSTR targetFolder, const NxdCorrectedUrls& targets,
            const NxdCorrectedUrls& addresses, const NxdCorrectedUrls& additional);

 private:
  BOOL SaveGroup(const NxdCompileProject& project, const NxdCompileGroup& group, const NxdCorrectedUrls& targets);
  BOOL CompileTo(LPCWSTR source, LPCWSTR target, UINT codePage, LPCWSTR readFailure);
  BOOL CompressTo(LPCWSTR source, LPCWSTR target);
  BOOL CopyTo(LPCWSTR source, LPCWSTR target);
  BOOL WriteWhole(LPCWSTR target, const Qz_Buffer& bytes);
  BOOL IsItself(LPCWSTR source, LPCWSTR target);
  void Print(LPCWSTR format, ...);

  std::function<void(LPCWSTR)> m_print;
  NxdCompiler m_compiler;
};

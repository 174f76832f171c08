// What the add-component dialog offers: the ActiveX controls registered on
// the machine (component category "Control") with their server paths and
// ProgIDs, and the component modules of the designer's component folder,
// with the names and ids proposed from them.
#pragma once
#include <mfclayer.h>

#include <vector>

struct NxdActiveXControl {
  CLSID clsid;
  CString name;    // the full user type name
  CString path;    // the server's path
  CString progId;  // the version-independent ProgID, the ProgID or the CLSID in braces
};

// The results of the add-component dialog, with their initial values.
struct NxdComponentAddResult {
  CString id, title;
  int image = 23;
  BOOL activeX = TRUE;
  CString name, serverPath, progId, module;
  CString version = L"1000";
  CString width, height;
  int usePersistdata = 0, nowindow = 0;
};

class Qz_DOMElement;
class Qz_XmlDOM;

namespace NxdComponentAdd {

// The ID and tooltip proposed for a type name: the text before the first
// blank, then before the first ".", every "-" made "_".
CString ProposeId(LPCWSTR typeName);

// The server of a class: the default value of the first of InprocServer32,
// InprocHandler32 and LocalServer32 under HKCR\CLSID\{...} (an expandable
// string expanded); "not found" on any failure.
CString ServerPath(REFCLSID clsid);
// The ProgID shown for a class (see NxdActiveXControl::progId).
CString ProgIdOf(REFCLSID clsid);

// The registered controls in the order the system lists them, without those
// lacking a user type name or a server path. FALSE when the categories
// manager cannot be had or does not enumerate.
BOOL ListControls(std::vector<NxdActiveXControl>& controls);

// A module's base name: lower case, every "u.dll" and then every ".dll" removed.
CString ModuleBaseName(LPCWSTR file);
// Whether a base name is one of the platform's, the suite's or the editors'
// own libraries, never offered as a component module.
BOOL IsExcludedModule(LPCWSTR baseName);
int ExcludedModuleCount();
// The "*.dll" files of the folder as listed, without the excluded ones;
// empty when the folder cannot be listed.
std::vector<CString> ListModules(LPCWSTR folder);
// The component name of a module file: without a trailing "u.dll" (any
// case), else without a trailing ".dll".
CString ComponentNameOfModule(LPCWSTR file);
// The Module result: the first "u.dll" and then the first ".dll" removed
// (found without regard to case).
CString ModuleResultOf(LPCWSTR file);

// The project's entry of a result, as the project manager writes its rows:
// a "Component" in "ActiveX" (made with Version "1000" when missing) or in
// "Container", attributes in the order Id, Name or Progid, Module (when not
// empty), UsePersistdata and Nowindow (a control's, "true" when set),
// Version, Image (a user image N + k as 10000 + k), Title, Width and
// Height (when not empty). Null when the document has no ConnectGroup or
// either section already holds the Id (letter case aside).
Qz_DOMElement* WriteEntry(Qz_XmlDOM* startXml, const NxdComponentAddResult& result, int standardCount);

}  // namespace NxdComponentAdd

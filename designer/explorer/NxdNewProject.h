// What the new-project wizard decides and makes, without its windows: the
// working folder that follows the name, the checks of the name and the
// character set, the device's work area, the proposed paths, and the
// project made on disk, from the template or copied from a listed project.
#pragma once
#include <mfclayer.h>

#include <vector>

class ProjectRecord;
class QzProjectList;
class Qz_DOMElement;
class Qz_XmlDOM;

// --- step 1 ---

// The working folder shown after the name changed to name (folder: the
// shown text, defFolder: the default project folder of the options).
CString NxdFolderFollowingName(LPCWSTR folder, LPCWSTR defFolder, LPCWSTR name);
// Whether the name holds a character a project name may not hold.
BOOL NxdHasProjectNameSpecialChar(LPCWSTR name);
// The refusal of such a name, as the box shows it.
extern const wchar_t kNxdProjectNameSpecialText[];
// The entry of names (the combo's order) that begins with typed, without
// case, looked for from the second entry on and wrapping to the first;
// -1 when none does.
int NxdFindCharsetEntry(const std::vector<CString>& names, LPCWSTR typed);
// The name a code page goes by ("windows-1252", "euc-kr", "utf-8"), one of
// the charset names the designer offers; the runtime's name for code pages
// without a name of their own.
CString NxdCodePageCharsetName(UINT codePage);
// A folder with one final "\".
CString NxdFolderWithBackslash(LPCWSTR folder);
// Whether folder exists and holds a file or folder (a project may not be
// made there).
BOOL NxdFolderHoldsFiles(LPCWSTR folder);

// --- step 2 ---

// A device of the device list as the wizard reads it; heights that the
// device does not give are the system's.
struct NxdWizardDevice {
  CString name, os;
  int fixed = 1, width = 0, height = 0, caption = 0, menu = 0, status = 0;
};
NxdWizardDevice NxdReadWizardDevice(const Qz_DOMElement* device, int systemCaption, int systemMenu,
                                    int systemStatus);
// The height left for forms under the bars shown.
int NxdWorkHeight(int height, BOOL caption, int captionHeight, BOOL menu, int menuHeight, BOOL status,
                  int statusHeight);
// The device name up to its first blank, URL-encoded ("Win32" for
// "Win32 (800x600)").
CString NxdDeviceWord(LPCWSTR deviceName);

// --- step 3 ---

// The component update URL as stored: a URL with a scheme ends in "/", a
// folder path in "\"; an empty text stays empty.
CString NxdComponentUrlText(LPCWSTR typed);

// --- step 4 ---

struct NxdProposedPaths {
  CString startXml, baseUrl, scriptUrl;
};
// The Start XML path, base URL and script URL proposed for a project of
// that name, folder, prefix and device word.
NxdProposedPaths NxdProposePaths(LPCWSTR folder, LPCWSTR name, LPCWSTR prefix, LPCWSTR deviceWord);
// A Start XML path chosen without extension gets ".xml".
CString NxdStartXmlWithExtension(LPCWSTR path);

// --- creating the project ---

// What the steps collected. The record carries the name, folder, charset,
// code page, device, work area, Start XML path and the working document.
struct NxdNewProjectPlan {
  ProjectRecord* record = nullptr;
  CString prefix, baseUrl, scriptUrl;
  CString sourceStartXml;  // copy mode: the source project's Start XML
  BOOL resize = FALSE;     // copy mode: forms get the new work area
};

// Makes the project from the template document: its first application
// group and script URLs set, the folders made, the Start XML written (never
// over an existing file), then the record added to list and the list saved
// to listPath. The new index, or -1 with the reason in message.
int NxdCreateNewProject(NxdNewProjectPlan& plan, QzProjectList& list, LPCWSTR listPath, CString& message);
// Makes the project as a copy of the source project: the files of each
// form application group copied (resized when asked) into the new working
// folder, the Start XML written, then the record added and the list saved.
// Nothing is registered when a write fails. The new index, or -1.
int NxdCopyExistingProject(NxdNewProjectPlan& plan, QzProjectList& list, LPCWSTR listPath, CString& message);
// The folder a copied group's files come from: its Baseurl resolved
// against the source Start XML's folder.
CString NxdResolveSourceGroupFolder(LPCWSTR baseUrl, LPCWSTR sourceStartXml);

// --- the data-group wizard ---

// The type stored for a shown type ("Local DB" is stored "LDB").
CString NxdDataGroupType(LPCWSTR shown);
// The address proposed for a local database: protocol "://" group "::".
CString NxdLocalDbBaseUrl(LPCWSTR protocol, LPCWSTR appGroup);
// The protocols of a Start XML that reach a local database (their Id).
std::vector<CString> NxdLocalDbProtocols(Qz_XmlDOM* startXml);
// Appends the DataGroup element (Prefix, Baseurl, Type, CacheLevel, Ext,
// Version "1000") to the first AppGroups element; null without one.
Qz_DOMElement* NxdAppendDataGroup(Qz_XmlDOM* startXml, LPCWSTR prefix, LPCWSTR baseUrl, LPCWSTR type,
                                  LPCWSTR cacheLevel, LPCWSTR ext);

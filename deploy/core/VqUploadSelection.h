// The files an upload sends for the chosen project item, each with the URL
// of its target folder: the root sends its direct children; a group sends
// its files to its own folders (forms and other files to its base folder,
// the scripts of its forms to its script folder, or the base folder when it
// has none, its resource file to the resource's folder); a file chosen
// alone, the Start XML and the global files go to the current remote folder.
#pragma once
#include <vector>

#include "VqProjectContents.h"
#include "NxdStartXmlEditor.h"
#include "VqUploadRun.h"

void VqBuildUploadEntries(const VqProjectContents& contents, int item, std::vector<VqUploadEntry>& entries);

// The items an upload takes for the selected ones (in the tree's visible
// order): the root alone stands for its direct children (the other selected
// items are then ignored); a group, the Start XML and a file whose parent is
// not selected are taken in turn, so a file under a selected group travels
// with it once.
std::vector<int> VqCollectSelection(const VqProjectContents& contents, const std::vector<int>& selected);
// The entries of the collected items, in their order.
void VqBuildUploadEntries(const VqProjectContents& contents, const std::vector<int>& collected,
                          std::vector<VqUploadEntry>& entries);

// After the Start XML URL editor's OK: the Start XML entry sends the
// corrected copy under the Start XML's name, and every file whose group or
// Global item the corrections name goes to the corrected folder.
void VqApplyCorrections(std::vector<VqUploadEntry>& entries, const CString& copyPath, const CString& startXmlName,
                        const NxdCorrectedUrls& corrected);

// The text the upload confirmation shows for the chosen item: the project,
// its application groups, then per item its target folders (the Start XML
// and files chosen alone to the current remote folder). The folders are the
// ones the files go to: the URL editor's corrections when given, else the
// prescribed ones of the upload settings when given.
CString VqBuildUploadSummary(const CString& projectName, const VqProjectContents& contents, int item,
                             const CString& currentFolder, const NxdCorrectedUrls* corrected = nullptr,
                             const NxdUploadProject* prescribed = nullptr);

// The summary of collected items (VqCollectSelection); none give empty text.
CString VqBuildUploadSummary(const CString& projectName, const VqProjectContents& contents,
                             const std::vector<int>& collected, const CString& currentFolder,
                             const NxdCorrectedUrls* corrected = nullptr, const NxdUploadProject* prescribed = nullptr);

// "Use the prescribed path": every file goes to the folder that the upload
// settings' entry of the project gives its group or Global item; a file
// whose group or kind the entry does not name is left out, and its group
// ("Global" for the global files) named once in missing when given.
void VqApplyPrescribed(std::vector<VqUploadEntry>& entries, const NxdUploadProject& prescribed,
                       std::vector<CString>* missing = nullptr);

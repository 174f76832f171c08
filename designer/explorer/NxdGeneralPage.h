// The Project Manager's General page without its window: what it shows of
// a project (its fields, its Start XML's Title, Version, Initurl and
// encoding, the Retry and Timeout of its runtime settings in the registry)
// and how an apply checks and writes them.
#pragma once
#include <mfclayer.h>

#include <vector>

class ProjectRecord;

// The project's runtime settings key under HKEY_CURRENT_USER.
CString NxdProjectSettingsKey(LPCWSTR project);
// Retry and Timeout; 2 and 30 when the key cannot be opened, 0 for a
// missing value.
void NxdReadRuntimeSettings(LPCWSTR project, DWORD& retry, DWORD& timeout);
// Creates the key when missing; each value written as a DWORD and flushed.
BOOL NxdWriteRuntimeSettings(LPCWSTR project, DWORD retry, DWORD timeout);

struct NxdGeneralFields {
  CString name, title, version, desc, startXml, folder, initUrl;
  CString charsetSelected;  // the chosen list entry ("" none)
  CString charsetTyped;     // the combo's text
  CString retry, timeout;
  // Whether the Start XML's values were shown (the project had its document).
  BOOL documentShown = FALSE;
};

// The page's fields for the project; message gets the line for the output
// pane when the project has no document.
NxdGeneralFields NxdShowGeneral(const ProjectRecord& record, CString& message);

// The ids of the fields a refusal puts the focus on.
enum NxdGeneralFocus { kGeneralFocusName = 1032, kGeneralFocusStartXml = 1059, kGeneralFocusCharset = 1037 };
// Checks and writes the fields into the record, its Start XML document and
// the registry (charsets: the list's names in its order, with their code
// pages). 1 applied, else 0 with the refusal in message and the field in
// *focus. Values of a document that was not shown are not written over.
int NxdApplyGeneral(ProjectRecord& record, const NxdGeneralFields& fields, const std::vector<CString>& charsets,
                    const std::vector<UINT>& codePages, CString& message, int* focus);

// ---------------------------------------------------------------------------
// The Device page without its window.

class Qz_DOMElement;

// What the page's Caption, Menu and Status boxes show for a device entry:
// enabled only when the page is editable, the device is not fixed and the
// height is above 0 (Menu never); ticked as the heights say when the device
// is fixed (else cleared). A null device disables and clears all three.
struct NxdDeviceBoxes {
  BOOL enabled[3] = {FALSE, FALSE, FALSE};
  BOOL checked[3] = {FALSE, FALSE, FALSE};
};
NxdDeviceBoxes NxdDevicePageBoxes(const Qz_DOMElement* device, BOOL readOnly);

struct NxdDeviceFields {
  CString device;  // the selected entry's name; "" keeps the project's device
  BOOL caption = FALSE, menu = FALSE, status = FALSE;
  CString width, height;  // digits; "" is 0
};
// 0 when the record has no Start XML document; else the flags, device,
// width and height go into the record and the first ConnectGroup of the
// Start XML gets titlebar and Statusbar ("true"/"false"; no menu attribute).
int NxdApplyDevicePage(ProjectRecord& record, const NxdDeviceFields& fields);

// Add Exist's device check: TRUE when an entry of names (the
// Device page's list, in its order) begins with the device name, ignoring
// case. Else candidates gets the entries beginning with the family (the
// name up to its first blank; the whole name without a blank or when it
// begins with one), in list order.
BOOL NxdFindDeviceCandidates(const std::vector<CString>& names, const CString& device, std::vector<int>& candidates);

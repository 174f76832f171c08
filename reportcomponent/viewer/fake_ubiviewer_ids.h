// The stand-in of the report viewer control ("UBIVIEWERX.UbiViewerXCtrl.1"):
// its class, interface and members.
#pragma once

#include <guiddef.h>

#define FAKE_UBIVIEWER_PROGID L"UBIVIEWERX.UbiViewerXCtrl.1"
// The log the stand-in writes in the folder QZ_STANDIN_DIR names.
#define FAKE_UBIVIEWER_LOG L"ubiviewer.log"

inline constexpr GUID CLSID_FakeUbiViewer = {0xCA7CD7B2, 0xDF1A, 0x487C, {0x87, 0x1C, 0x3B, 0x69, 0x8C, 0x83, 0x3F, 0xB0}};
inline constexpr GUID DIID_FakeUbiViewer = {0x3C5DBF87, 0x6C27, 0x48B6, {0x8F, 0x01, 0xFD, 0xEC, 0xAB, 0x26, 0x1D, 0xB6}};
inline constexpr GUID LIBID_FakeUbiViewer = {0x9CFE5A4F, 0x9229, 0x4C0A, {0x9D, 0xC7, 0x0F, 0x1F, 0xD2, 0x75, 0xBD, 0x23}};
inline constexpr GUID DIID_FakeUbiViewerEvents = {0x6E1D3B52, 0x43A7, 0x4C8E, {0x9B, 0x55, 0x21, 0x0C, 0x7F, 0x3A, 0x88, 0x19}};

enum {
  UBIV_RESOURCE = 1,
  UBIV_SERVLETURL1 = 2,
  UBIV_SERVLETURL2 = 3,
  UBIV_FILEURL = 4,
  UBIV_JRFFILEDIR = 5,
  UBIV_SETDATASETFROMAPP = 10,  // (BSTR sqlId, IUnknown* recordSet) -> long
  UBIV_SETCOMMONIMAGE = 11,     // (BSTR id, IPictureDisp* picture) -> long
};

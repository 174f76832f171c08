// The workbench's service records and the helpers of its service model that
// the information library exports (the calling functions are not here).
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzBaseLib.h>
#include <qz/QzDataset.h>
#include <qz/QzResult.h>
#include <qz/QzVariant.h>
#include <qz/QzXml.h>
#include "qzwqinfo/export.h"

// Records of the workbench's service lists 13 (ten texts) and 14 (four texts).
struct QZWQINFO_API SVC_TEXT10 {
  Qz_WString text[10];
};
struct QZWQINFO_API SVC_TEXT4 {
  Qz_WString text[4];
};

// One dataset of a service.
struct QZWQINFO_API DATASET_INFO {
  Qz_WString name;
  Qz_WString text2;
  Qz_WString text3;
  Qz_WString text4;
  Qz_VariableList vars;
  Qz_WString text6;
  Qz_Dataset dataset;
};

// One business service: twelve texts, four lists and eleven numbers.
struct QZWQINFO_API SVC_INFO {
  Qz_WString group;       // 1
  Qz_WString server;      // 2
  Qz_WString service;     // 3
  Qz_WString className;   // 4
  Qz_WString size;        // 5
  Qz_WString date;        // 6
  Qz_WString time;        // 7
  Qz_WString text8;
  Qz_WString text9;
  Qz_WString text10;
  Qz_WString text11;
  Qz_WString text12;
  Qz_PtrList list13;      // SVC_TEXT10*
  Qz_PtrList list14;      // SVC_TEXT4*
  Qz_PtrList datasets;    // 15: DATASET_INFO*
  Qz_PtrList list16;
  int number[11] = {};    // fields 17 to 27
};

// The service XML out of a service source: the lines between the markers,
// joined by line feeds.
QZWQINFO_API void qz_GetXMLSource(const Qz_WString& source, Qz_WString& xml);
QZWQINFO_API void qz_InitSvcInfo(SVC_INFO& info);
QZWQINFO_API void qz_ClearSvcList(Qz_PtrList& list);
QZWQINFO_API DATASET_INFO* qz_GetDatasetInfo(Qz_PtrList& list, const wchar_t* name);
QZWQINFO_API void qz_MakeDatasetColumns(Qz_Dataset& ds);
QZWQINFO_API void qz_GetCDataStr(Qz_DOMElement& element, Qz_WString& text);
QZWQINFO_API void qz_DisplayResultMsg(const Qz_Result& result);
QZWQINFO_API void qz_OldParseSvcSource(const Qz_WString& source, SVC_INFO& info);
QZWQINFO_API void qz_NewParseSvcSource(const Qz_WString& source, SVC_INFO& info, const Qz_WString& text, int number);

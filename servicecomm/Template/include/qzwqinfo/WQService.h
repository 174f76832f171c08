// The workbench's service records, the helpers of its service model, and the
// library's small client of business services: calls on a server through a
// communication adaptor, local runs through the database worker, service
// lists and sources.
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzBaseLib.h>
#include <qz/QzDataset.h>
#include <qz/QzResult.h>
#include <qz/QzVariant.h>
#include <qz/QzXml.h>
#include "qzwqinfo/export.h"
#include "qzwqinfo/WQConfig.h"

class Qz_AdapterComWrapper;
class Qz_Provider;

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

// --- Service calls: synchronous, with the wait cursor shown while they run.

// Creates the entry's adaptor (from "wqb_adaptor.xml") on the provider. Code
// 0 with the wrapper set (the caller deletes it); an unknown key gives message
// 525 with its text, not shown; a module that cannot be created is shown.
QZWQINFO_API Qz_Result qz_LoadAdapter(const SERVER_INFO& entry, Qz_AdapterComWrapper*& wrapper,
                                      Qz_Provider& provider);
// Calls the service on the entry's server; the answer replaces the lists.
// 0, or -1: empty group or service, unknown adaptor, no ip or port (message
// box), a failed call or an answer with a non-zero ErrorCode (shown with its
// messages). streamType and number are not used.
QZWQINFO_API int qz_LoadServerService(const SERVER_INFO& entry, const Qz_WString& service, Qz_VariableList& vars,
                                      Qz_DatasetList& dss, const Qz_WString& streamType, int number);
// Runs the service of the entry's service folder (or a built-in service of
// the worker when system is non-zero) through the database worker. The
// caller's lists are handed to the worker and get its outputs back. 0, or -1
// (unknown adaptor; a refused service name or a failed job, shown).
QZWQINFO_API int qz_LoadLocalService(const SERVER_INFO& entry, const Qz_WString& service, Qz_VariableList& vars,
                                     Qz_DatasetList& dss, int system);
// Appends a new SVC_INFO per service of the server (fromServer) or per
// "*.xml" file of the service folder. 0, or -1 when the server call fails.
QZWQINFO_API int qz_GetSvcList(const SERVER_INFO& entry, Qz_PtrList& list, bool fromServer);
// The service XML of a service: from the server (remote entries) or the
// file of the service folder. 0, or -1.
QZWQINFO_API int qz_GetSvcSource(const SERVER_INFO& entry, const Qz_WString& service, Qz_WString& text);

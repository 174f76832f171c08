// One service as its window works on it, without windows: the stored text
// fetched for Open, the model and the editor's code read from it, a new
// service made from its template, the save to the local service folder or
// to the server, and the window's title.
#pragma once
#include <vector>

#include "ServiceModel.h"
#include "WqbRoutes.h"

// The stored text of a listed service: 0 when the text was obtained (it may
// be empty), 1 when the local file is compressed (text unchanged), -1 when
// it could not be fetched (a server's answer is printed).
int FetchServiceSource(SERVER_INFO* entry, const wchar_t* name, int codePage, Qz_WString* streamType,
                       Qz_WString& text);
// The text holds a service model ("class2", or the older "class").
int IsServiceModelText(const Qz_WString& text, int codePage);
// Open: fetches the selected service's text into its source text. 0, or -1
// with the load failure lines written (compressed or not a service model).
int OpenServiceSource(SERVER_INFO* entry, ServiceModel& model, int codePage, Qz_WString* streamType);

// The model read from its source text (fetched again when that is empty)
// and the user's code for the editor. 0, or -1 (the window stays empty).
int LoadServiceModel(SERVER_INFO* entry, ServiceModel& model, int codePage, Qz_WString* streamType,
                     Qz_WString& editorText);

// One template a new service may start from.
struct TemplateEntry {
  Qz_WString name;
  Qz_WString text;
  Qz_WString fileName;
};
// The template list's section for the entry's kind, in file order, the SAP
// templates only for SAP databases. 0; -1 when the list file cannot be read
// (path set); -2 when it is not XML.
int ReadTemplateList(const wchar_t* programFolder, const SERVER_INFO& entry, std::vector<TemplateEntry>& out,
                     Qz_WString& path);
// A new service of the group as the New command fills it.
void FillNewServiceModel(ServiceModel& model, const SERVER_INFO& group, const wchar_t* name,
                         const wchar_t* description, const TemplateEntry& chosen, const SYSTEMTIME& now);
// A new service: the model read from its template file (named in its
// header, which is emptied) and the generated source for the editor. The
// name and description given by New stay; the class name becomes the one
// the template file names ("classname"), the one New gave only when the
// template names none. 0, or -1 when the
// template does not read as a service model (the model keeps its texts).
int LoadNewServiceModel(const wchar_t* programFolder, SERVER_INFO* entry, ServiceModel& model, int codePage,
                        Qz_WString& editorText);

// Saves the model with the editor's code: the local service folder's file or
// "dbm_svc_save_svc" on the entry's server. 0 when stored (new and modified
// flags cleared); -1 when not stored, also when the server answered with a
// negative error code: the model stays modified and the reason is printed.
int SaveServiceModel(SERVER_INFO* entry, ServiceModel& model, const Qz_WString& editorText, int codePage,
                     Qz_WString* streamType);

// "server - service", with "*" while modified.
Qz_WString ServiceWindowTitle(const ServiceModel& model);

class WqbServiceList;
// The message a name typed for a new or renamed service gets: 0 when it is
// taken; invalidMessage when it is empty or not a name; 510 when the group
// lists a service of that name in any case.
int RefuseServiceName(const WqbServiceList& list, const wchar_t* name, int invalidMessage);

// Save as Compress: the service's model file of the entry's service folder
// as the platform's binary XML, compressed, written to target (replaced only
// by a whole write). 0, or -1 with its failure line in the message bar.
int SaveServiceCompressed(const SERVER_INFO& entry, const wchar_t* name, const wchar_t* target, int codePage);

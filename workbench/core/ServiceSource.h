// The C++ source generated from a service model, the stored text of a
// service by kind of server entry (the SERVICE XML block of application
// servers), its split back into XML and user code, and the upkeep of the
// model's functions from the editor text: implemented states, the
// functions of script services and renamed function heads.
#pragma once
#include "ServiceModel.h"

struct SERVER_INFO;

#define WQB_XML_BEGIN L"/**__SERVICE XML BEGIN__"
#define WQB_XML_END L"__SERVICE XML END__**/"
#define WQB_SOURCE_BEGIN L"//____ORG_SOURCE_BEGIN____"
#define WQB_SOURCE_END L"//____ORG_SOURCE_END____"

// The text inside a C string literal that reads back as the text.
Qz_WString CppStringText(const Qz_WString& text);

// The head line of a function for the entry (no line break).
Qz_WString FunctionHeadLine(const SERVER_INFO* entry, const wchar_t* serviceName, const ServiceFunction& f);

void GenerateSource(const ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry, Qz_WString& out);
void GenerateInitIOData(const ServiceModel& model, const SERVER_INFO* entry, Qz_WString& out);
void GenerateNewServiceSource(ServiceModel& model, const SERVER_INFO* entry, Qz_WString& out);
// Appends the skeleton of f to the editor text; answers its line count.
int InsertFunctionSkeleton(ServiceModel& model, ServiceFunction& f, const SERVER_INFO* entry, Qz_WString& editorText);

// The text stored for the entry: the class2 XML, or for application
// servers of programming type "C++" the SERVICE XML block and the
// generated source; remote texts with line feeds only. -1 when the XML
// cannot be written, the user code holds a line the block reserves
// (message 540) or a name the source copies is not one (message 541);
// nothing stored then.
int BuildStoredText(ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry, int codePage,
                    Qz_WString& out);
// A name the generated source copies as code (service, base class,
// member names and types, function heads) that is not a name or a type:
// 1 with the first such text in bad, else 0.
int FindNameThatIsNotCode(const ServiceModel& model, Qz_WString& bad);
// Splits a stored C++ text into its XML and the user's code.
void SplitServiceSource(const Qz_WString& text, Qz_WString& xml, Qz_WString& code);
// The user code holds one of the four block markers.
int HoldsBlockMarker(const Qz_WString& code);
// No model text brings a block marker into the stored text.
bool ModelTextsKeepTheMarkers(const ServiceModel& model, const Qz_WString& xml, const SERVER_INFO* entry);

void RescanSource(ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry);
// Script services: adds the parsed functions the model lacks and removes
// normal functions the text no longer defines. Answers the count of changes.
int SyncScriptFunctions(ServiceModel& model, const Qz_WString& sourceText);
int FindFunctionIndex(const ServiceModel& model, const wchar_t* signature);
// Line index + 2 of the first line holding the function's head, or -1.
int GotoFunction(const ServiceModel& model, const ServiceFunction& f, const SERVER_INFO* entry,
                 const Qz_WString& editorText);
// Replaces the head of the function as it was before an edit by its new head.
int ReplaceFunctionHead(const ServiceModel& model, const ServiceFunction& edited, const ServiceFunction& before,
                        const SERVER_INFO* entry, Qz_WString& editorText);
// After Save As: the heads with the old service name get the model's name.
int RenameFunctionHeads(const ServiceModel& model, const wchar_t* oldServiceName, const SERVER_INFO* entry,
                        Qz_WString& editorText);

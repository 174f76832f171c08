// Helpers without windows shared by the workbench's windows: text files in
// the application code page, look-ups in datasets, server lists and the
// service model, and the conversion of log bytes into lines.
#pragma once
#include <qz/QzDataset.h>
#include <qz/QzXml.h>
#include <qzwqinfo/WQConfig.h>

#include "ServiceModel.h"
#include "WqbRoutes.h"

// "%s(*.%s)|*.%s||", with "All Files(*.*)|*.*|" before the end when asked.
Qz_WString FileDialogFilter(const wchar_t* description, const wchar_t* extension, int allFiles);
int WriteTextFile(const wchar_t* path, const wchar_t* text);
bool ReadFileToBuffer(const wchar_t* path, Qz_Buffer& out);
bool FileExists(const wchar_t* path);
bool IsNumberText(const wchar_t* text);
// A connection text as the windows show it: the value of every "PWD=" and
// "Password=" (any case, braced or not) replaced by "****", the rest as it
// stands.
Qz_WString ShownConnectionText(const Qz_WString& text);
int FindDatasetRow(const Qz_Dataset& ds, const wchar_t* column, const wchar_t* text, int caseSensitive);
int FindDatasetRowExact(const Qz_Dataset& ds, const wchar_t* column, const wchar_t* text);
// The bytes as ANSI text, a zero byte inside them read as "?".
void BufferToText(const Qz_Buffer& bytes, Qz_WString& out);
void DatasetToLines(const Qz_Dataset& source, Qz_Dataset& target, int rebuild);
ExecVarItem* FindExecVarItem(const Qz_PtrList& items, const wchar_t* name);
void FreeExecVarItems(Qz_PtrList& items);
SERVER_INFO* FindServerEntry(const Qz_PtrList& entries, const wchar_t* name, int remote);
void FreeServerList(Qz_PtrList& entries);
int FindCharIndex(const wchar_t* text, wchar_t c);
int FindModelDatasetIndex(const ServiceModel& m, const wchar_t* id);
int FindModelFunctionIndex(const ServiceModel& m, const wchar_t* id);
int FindModelVariableIndex(const ServiceModel& m, const wchar_t* id);
ServiceDataset* FindModelDataset(const ServiceModel& m, const wchar_t* id);
ServiceFunction* FindModelFunction(const ServiceModel& m, const wchar_t* id);
ServiceVariable* FindModelVariable(const ServiceModel& m, const wchar_t* id);
ServiceDataset* FindModelDatasetByTreeItem(const ServiceModel& m, void* item);
ServiceFunction* FindModelFunctionByTreeItem(const ServiceModel& m, void* item);
ServiceVariable* FindModelVariableByTreeItem(const ServiceModel& m, void* item);
// The element's first text (or CDATA) piece; out untouched when none.
void GetFirstChildText(const Qz_DOMElement* e, Qz_WString& out);

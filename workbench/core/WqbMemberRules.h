// The checks of the function, variable and dataset dialogs without windows:
// each answers 0 when the input is taken, or the number of the message the
// dialog shows (its argument in arg) and stays open with. Mode 0 adds, 1
// edits the member found at originalIndex when the dialog opened, 2 shows.
#pragma once
#include <vector>

#include "ServiceModel.h"

struct SERVER_INFO;

int RefuseFunctionInput(const ServiceModel& model, const SERVER_INFO* entry, int mode, const wchar_t* declaration,
                        const wchar_t* returnType, int originalIndex, Qz_WString& arg);
// The return type can be typed: remote entries not of programming type "Script".
int FunctionHasReturnType(const SERVER_INFO* entry);

int RefuseVariableInput(const ServiceModel& model, int mode, const wchar_t* type, const wchar_t* name,
                        int originalIndex, Qz_WString& arg);
// "sql" in any case is stored as "Sql" and shown as "SQL".
Qz_WString StoredVariableType(const wchar_t* typed);
Qz_WString ShownVariableType(const wchar_t* stored);
std::vector<const wchar_t*> OfferedVariableTypes(int script, int sap);

int RefuseDatasetInput(const ServiceModel& model, int mode, const wchar_t* name, int originalIndex, Qz_WString& arg);
// The radio of an io text (0 Input, 1 Output or List, 2 Normal or Table)
// and the io text of a radio.
int DatasetIoRadio(const wchar_t* io);
const wchar_t* DatasetIoText(int radio, int sap);
// A SAP database on the entry ("SAP-BW" or "SAP-R3", any case).
int IsSapEntry(const SERVER_INFO* entry);

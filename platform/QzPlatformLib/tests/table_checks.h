// The checks every component class's tables pass: every row found by its
// name in three letter cases, every writable row round-trips its default and
// one other value, read-only rows refuse, every usage text is a parameter
// list of identifiers.
#pragma once

#include <string>

#include "qz/QzPlatform.h"

namespace qztest {

std::wstring Lower(std::wstring s);
std::wstring Upper(std::wstring s);
// "Name(a,b)" with identifier parameters: the parameter count, or -1.
int ParseUsage(const std::wstring& usage, const std::wstring& name);
// Runs the checks on the object's tables (failures are the test's).
void CheckTables(Qz_ExprObject& obj, const char* what);

}  // namespace qztest

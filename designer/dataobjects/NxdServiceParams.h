// What the "Execute Business Service" dialog works on, without windows: a
// service's layout document read into the request (its input variables and
// input datasets), and the variable files (".var") the dialog saves and
// loads.
#pragma once

#include <qz/QzDataset.h>

// Reads the layout into the request lists: the children of the first
// "member_var" element whose Type is not "Sql" become variables, every
// "Dataset" element whose io is "input" a dataset (names of the layout
// matched without case). A layout that is empty or does not parse adds
// nothing. Answers the number of variables and datasets added.
int NxdReadServiceLayout(const wchar_t* layout, UINT cp, Qz_VariableList& vars, Qz_DatasetList& datasets);

// The variable file: a dataset's data XML with the string columns NAME,
// TYPE and VALUE (size 255), one row per variable. Written whole (through
// a temporary file); 1 written, 0 not.
int NxdSaveVariableFile(const wchar_t* path, const Qz_VariableList& vars, UINT cp);
// Reads a variable file: it must have the columns Name, Value and Type (any
// case) and at least one row; then vars holds one text variable per row
// (the list emptied first). 1 read; 0 changes nothing.
int NxdLoadVariableFile(const wchar_t* path, Qz_VariableList& vars);

// Batch compile and batch compressed save of a group's services, and the
// comparison and headings of the workbench's sortable service lists.
#pragma once
#include <qzwqinfo/WQConfig.h>

#include <utility>
#include <vector>

#include "ServiceModel.h"
#include "WqbExecute.h"

// Compiles each named service of the group in turn (a failure does not stop
// the others); the lines go to the message bar. A name is found among the
// services exactly. Answers the number of compiles the server answered.
int BatchCompileServices(SERVER_INFO* entry, const std::vector<ServiceModel*>& services,
                         const std::vector<Qz_WString>& names, const WqbCallOptions& call);

// "<service folder>\Compress".
Qz_WString DefaultCompressFolder(const SERVER_INFO& entry);
// The model file as the platform's binary XML, compressed, into target
// (replaced only by a whole write). 0, or -1 with failure the line to show.
int CompressModelFile(const wchar_t* source, const wchar_t* target, int codePage, Qz_WString& failure);
// Compresses "<source><id>.xml" into "<target><id>.xml": one line per
// service. -1 (after the dashed line when past the selection) when the
// service folder or the target is empty; else the number compressed.
int BatchCompressServices(const SERVER_INFO& entry, const std::vector<Qz_WString>& names, const wchar_t* target,
                          int codePage);

// The headings text "title,width;title,width..." as (title, width) pairs.
std::vector<std::pair<Qz_WString, int>> ParseListHeadings(const wchar_t* text);
// The sort comparison of two cell texts: numbers (empty or digits only),
// dates dd/mm/yyyy, else the system's text comparison; the kind is chosen
// by a. Negative when a comes first.
int CompareListTexts(const wchar_t* a, const wchar_t* b, int ascending);

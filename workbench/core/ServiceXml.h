// The service model as XML: the current form with the root "class2", which
// the workbench writes and reads, and the older form with the root "class",
// which it still reads.
#pragma once
#include "ServiceModel.h"

struct SERVER_INFO;

// Comment delimiters of SQL statements inside a stored C comment.
Qz_WString EscapeCommentDelimiters(const Qz_WString& text);
Qz_WString UnescapeCommentDelimiters(const Qz_WString& text);

// The entry's stored XML carries the "source" element: local entries and
// the programming types "Script", "ASP" and "JSP".
int XmlCarriesSource(const SERVER_INFO* entry);

// Writes the class2 text of the model with the editor's source text; the
// entry decides the Sql escapes and whether "source" is written. 0, or -1
// when a dataset holds a column name twice (message 517, nothing written).
int WriteServiceXml(const ServiceModel& model, const Qz_WString& sourceText, const SERVER_INFO* entry, int codePage,
                    Qz_WString& out);

// Fills the (empty) model from a class2 text, or from the old form when
// the text has no "class2" element. sourceText gets the "source" text when
// the document has one (hasSource 1). 0 when read; -1 when the text does
// not parse (message 534).
int ReadServiceXml(ServiceModel& model, const Qz_WString& text, int codePage, Qz_WString& sourceText, int& hasSource);
int ReadOldServiceXml(ServiceModel& model, const Qz_WString& text, int codePage);

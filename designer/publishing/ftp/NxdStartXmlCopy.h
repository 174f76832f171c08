// The copy of a project's Start XML that an upload sends: the folders of its
// application groups and its global resource and domain information made
// relative to the Start XML's own folder, so that the copy works at its
// place on the server. Addresses ("http...") stay as they are; data groups
// are left alone; a relative URL never leads above the Start XML's folder.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

// A local URL relative to startFolder, with "/" (see above); keepFileName:
// the URL names a file, whose name stays on the relative folder.
CString NxdRelativeUrl(LPCWSTR startFolder, LPCWSTR url, BOOL keepFileName);

// Corrects the URLs of a Start XML document in place; the count changed.
int NxdCorrectStartXmlUrls(Qz_XmlDOM& doc, LPCWSTR startXmlPath);

// Writes the corrected copy of the document to a new temporary file whose
// path it answers (empty, with error, when it could not be written). The
// caller deletes the file.
CString NxdWriteStartXmlCopy(const Qz_XmlDOM& startXml, LPCWSTR startXmlPath, CString* error);

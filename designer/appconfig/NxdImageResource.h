// Image resource files (".res"): the images an application shows by ID,
// one file for the project and one per application group, registered in
// the Start XML by a "Resource" element (Url as typed, Ext "res", Version
// "1000"). The file is the image block of Qz_ImageItemList (see
// qz/QzImage.h), compressed (method 2) when compression succeeds.
#pragma once
#include <mfclayer.h>
#include <qz/QzImage.h>

#include <algorithm>
#include <vector>

class Qz_DOMElement;
class Qz_XmlDOM;

// What inserting one file did.
enum NxdImageInsertResult {
  kImageInserted = 0,     // its image (or the images of a .res) appended
  kImageDuplicate = 1,    // an image has the file's name as its ID
  kImageUndecodable = 2,  // no bitmap can be made (an animated GIF, damaged data)
  kImageBadResource = 3,  // a .res that does not read whole
};

namespace NxdImageResource {

// The ID an image file gets: its name without folder and extension.
CString IdOfFile(LPCWSTR path);
// The extension of a path without the dot, "" without one.
CString ExtOfFile(LPCWSTR path);
// Index of the image with that ID (without regard to case), -1 when none;
// except is an index not to look at.
int FindId(const Qz_ImageItemList& list, LPCWSTR id, int except = -1);

// 1 when an ID can be stored and exported: not empty, none of
// \ / : * ? " < > | and no control characters (the ID names the exported
// file), and representable in the system's ANSI code page (the file holds
// IDs in it). Otherwise 0 with the reason in why.
int CheckImageId(LPCWSTR id, CString* why);

// Inserts the file's bytes into the list: a file whose extension is "res"
// gives all of its images (decompressed when compressed), any other file
// one image of its own bytes with its name as ID and its extension.
// Answers what was done; added gets the indexes of the appended images.
// Images of a .res whose ID the list holds already, or that cannot be
// stored, are not appended; their IDs go to skipped.
int InsertFile(Qz_ImageItemList& list, LPCWSTR path, const Qz_Buffer& bytes, std::vector<int>* added,
               std::vector<CString>* skipped);

// The text of the box shown when files were set aside.
CString SetAsideMessage(const std::vector<CString>& files);

// The absolute path the typed save path is written to: a path without ":"
// is taken relative to the Start XML's folder.
CString WritePath(LPCWSTR typed, LPCWSTR startXml);
// The name check of the file name without extension ("a resource file
// name", the special-character rule); the check's message goes to a box
// (kNameMessageBox in checks) or to the output pane.
int CheckFileName(LPCWSTR path, UINT checks);

// Reads a .res file whole (compressed or not). 1 read; 0 with the reason
// in error (unreadable, cut or damaged: the list left empty).
int Read(LPCWSTR path, Qz_ImageItemList& list, CString* error);
// Writes the list as a .res file, its folder made when missing. The bytes
// go to a temporary file that then replaces the old one, so a failure
// leaves the old file whole. 1 written; 0 with the reason in error.
int Write(LPCWSTR path, const Qz_ImageItemList& list, CString* error);

// Writes one image's bytes to a file; 1 or 0.
int ExportImage(const Qz_ImageItem& image, LPCWSTR path);
// The file name an image is exported under: its ID and its own extension
// ("bmp" for an image without one).
CString ExportName(const Qz_ImageItem& image);
// Writes every image into the folder (made when missing) under its export
// name; images whose ID cannot name a file are skipped. Answers the number
// written; failures are listed in error.
int ExportAll(const Qz_ImageItemList& list, LPCWSTR folder, CString* error);

// Writes the "Resource" element (Url, Ext "res", Version "1000", other
// values replaced) of the application group whose Prefix is group (without
// regard to case), or of ConnectGroup itself for an empty group; it is
// made when missing. Null when the document has no such ConnectGroup or group.
Qz_DOMElement* SetResourceElement(Qz_XmlDOM* startXml, LPCWSTR group, LPCWSTR url);
// The element whose "Resource" SetResourceElement writes; null as there.
Qz_DOMElement* ResourceOwner(Qz_XmlDOM* startXml, LPCWSTR group);

}  // namespace NxdImageResource

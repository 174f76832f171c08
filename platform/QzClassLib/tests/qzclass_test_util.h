// Helpers shared by the class library tests.
#pragma once

#include <string>

#include <qz/QzClassLib.h>

// A compact text of a node list: kind:tag[name=value,...]"value"(children) per
// node, nodes separated by " ".
std::wstring DumpList(const Qz_DOMElemList& list);
std::wstring DumpNode(const Qz_DOMElement& e);

// A fresh empty folder under the temporary folder.
std::wstring MakeTempFolder(const wchar_t* name);

std::string Bytes(const Qz_Buffer& b);

// The folder beside this program where ctest hands files to the Python
// readers that run after the tests.
std::wstring PeerFolder();

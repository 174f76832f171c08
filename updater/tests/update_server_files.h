// The files of the loopback update server (update_server.py) as the tests
// see them: its port, the address and folder of a served path, and the
// local version record that an install leaves. UPDATE_SERVER_DIR names the
// server's folder.
#pragma once

#include <qz/QzXml.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "updater_test_util.h"

namespace updtest {

inline int ServerPort() {
  std::string text = ReadBytes(UPDATE_SERVER_DIR L"\\http.port");
  return atoi(text.c_str());
}

inline std::wstring ServerUrl(const std::wstring& path) {
  return L"http://127.0.0.1:" + std::to_wstring(ServerPort()) + L"/" + path;
}

inline std::wstring ServerFile(const std::wstring& path) {
  std::wstring p = path;
  std::replace(p.begin(), p.end(), L'/', L'\\');
  return std::wstring(UPDATE_SERVER_DIR) + L"\\www\\" + p;
}

inline void Serve(const std::wstring& path, const std::string& bytes) {
  std::wstring file = ServerFile(path);
  CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
  WriteBytes(file, bytes);
}

// The VERSION of a local version record, "" when there is none.
inline std::wstring RecordedVersion(const std::wstring& file) {
  std::string bytes = ReadBytes(file);
  Qz_XmlDOM doc;
  if (bytes.empty() || doc.LoadXML(bytes.data(), (int)bytes.size()) <= 0) return std::wstring();
  for (int n = 0;; ++n) {
    Qz_DOMElement* param = doc.FindTagRecurs(L"param", n);
    if (!param) return std::wstring();
    if (qz_stricmp2W(param->GetAttrStr(L"id"), L"VERSION") == 0) return param->GetText().GetString();
  }
}

}  // namespace updtest

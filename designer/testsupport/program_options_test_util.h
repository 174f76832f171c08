// The options file and project list a started designer reads from its
// program folder, written by a test before the start.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NxdOptions.h"
#include "program_test_util.h"

namespace nxdprogram {

// The built-in options as read for the program folder; a test changes
// them before WriteProgramOptions.
inline void ReadBuiltInOptions(const std::wstring& programFolder, NxdOptions* options) {
  NxdOptionsPlace place;
  place.programFolder = programFolder;
  *options = NxdOptions::Presets(place);
  const char* builtIn = NxdBuiltInOptions();
  ASSERT_TRUE(ReadOptionsXml(builtIn, (int)strlen(builtIn), place, *options, nullptr));
}

// options as the program folder's nxd_options.xml.
inline void WriteProgramOptions(const std::wstring& programFolder, const NxdOptions& options) {
  WriteBytes(programFolder + L"\\nxd_options.xml", WriteOptionsXml(options));
}

// The built-in options as the program folder's nxd_options.xml.
inline void WriteBuiltInOptions(const std::wstring& programFolder) {
  NxdOptions options;
  ReadBuiltInOptions(programFolder, &options);
  if (::testing::Test::HasFatalFailure()) return;
  WriteProgramOptions(programFolder, options);
}

// The program folder's project list with the one project "Fixture" (desc)
// on the PC device, its Start XML startXml (as the list holds it).
inline void WriteFixtureProjectList(const std::wstring& programFolder, const char* desc, const std::string& startXml) {
  WriteBytes(programFolder + L"\\Nxd_Project_new.xml",
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"") +
                 desc + "\"><device name=\"PC\" cimain=\"" + startXml + "\"/></project></projectlist>\r\n");
}

}  // namespace nxdprogram

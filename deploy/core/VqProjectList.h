// The designer's project list "Nxd_Project_new.xml" as the project chooser
// reads it: projectlist / project(name, folder, desc) / device(cimain), the
// first device's cimain being the project's Start XML.
#pragma once
#include <mfclayer.h>

#include <vector>

struct VqProjectListEntry {
  CString name, folder, desc, startXml;
};

// The projects of programFolder's "Nxd_Project_new.xml" that have a device,
// in file order; none when the folder is empty or the file cannot be read.
void VqReadProjectList(const CString& programFolder, std::vector<VqProjectListEntry>& projects);

// The hand-off of the open project to the deployment tool: the paths of
// the deploy profile and of the Start XML written under the designer's
// registry key (a "ProjectName" left there removed), then "VqDeploy320U.exe" of the program folder started
// without arguments. The designer does not wait for it.
#pragma once
#include <mfclayer.h>

struct NxdDeployLaunch {
  CString programFolder;  // holds "VqDeploy320U.exe" and "Nxd_Deploy.xml"
  CString startXml;       // the current project's Start XML
  // Below HKEY_CURRENT_USER.
  CString registryKey = L"Software\\AppDataLow\\Software\\Orvantek\\Nxd320U\\Settings\\Deploy";
};

// 1 when the program started. 0 with the reason in error (the key or value
// and the system's text) when the key could not be opened or made or a
// value could not be written (nothing started then), or when the start
// failed (the values are written all the same).
int NxdLaunchDeployTool(const NxdDeployLaunch& launch, CString* error);

// The main frame's side of the project description store: the explorer's
// current project, the program folder, the built-in template and the
// Message pane.
#pragma once
#include "NxdProjectDescriptions.h"

class CBarProject;

class NxdFrameDescriptionHost : public INxdDescriptionHost {
 public:
  explicit NxdFrameDescriptionHost(CBarProject& bar) : m_bar(bar) {}
  BOOL GetCurrentProjectPlace(CString& folder, CString& name) override;
  CString GetProgramFolder() override;
  UINT GetDefaultCodePage() override;
  BOOL LoadTemplateFile(LPCWSTR path, UINT resourceId, std::string& bytes) override;
  void PrintMessage(LPCWSTR text) override;

 private:
  CBarProject& m_bar;
};

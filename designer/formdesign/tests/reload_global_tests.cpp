// The main frame's reload of a Global tree item after a source-control
// command or an outside change, on the real frame with a copy of the
// fixture project open: with the not-checked-out type nothing is asked;
// otherwise the user is asked whether to reload the project, and only Yes
// reads the changed Start XML again.
#include <gtest/gtest.h>
#include <VqTestSupport.h>

#include <filesystem>
#include <memory>
#include <string>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProject.h"
#include "NxdScmAdapter.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kReloadQuestion[] = L"You must reload the project in order to refresh Global Dataset";

// Whether the open project's Start XML holds the dataset id.
bool ProjectHasDataset(const wchar_t* id) {
  ProjectRecord* record = g_pMainFrame->GetProjectBar().GetCurrentProject();
  Qz_XmlDOM* doc = record ? record->GetStartXml() : nullptr;
  Qz_DOMElement* datasets = doc ? doc->FindTagRecurs(L"Datasets") : nullptr;
  for (int i = 0; datasets && i < datasets->GetChildElementCount(); ++i)
    if (std::wstring(datasets->GetChildElement(i)->GetAttrStr(L"Id").GetString()) == id) return true;
  return false;
}

// Whether the Global tree's Datasets item lists the dataset id.
bool GlobalTreeListsDataset(const wchar_t* id) {
  CNxdTreeView* global = g_pMainFrame->GetProjectBar().GetGlobalTree();
  HTREEITEM datasets = global ? global->FindItem(TVI_ROOT, kExpDatasets, nullptr, FALSE) : nullptr;
  for (HTREEITEM c = datasets ? global->GetChildItem(datasets) : nullptr; c; c = global->GetSiblingItem(c, FALSE))
    if (std::wstring(global->GetItemText(c)).find(id) == 0) return true;
  return false;
}

}  // namespace

TEST(ReloadGlobalItem, OnlyAYesToTheQuestionReadsTheProjectAgain) {
  fwtest::StartMainFrame();
  struct Case {
    int mode;
    int answer;
    bool asked, reloaded;
  } cases[] = {
      {kScmReloadCheckedIn, IDYES, false, false},  // after a check-in: no question
      {kScmReloadCheckedOut, IDNO, true, false},
      {kScmReloadCheckedOut, IDYES, true, true},
      {kScmReloadAlways, IDYES, true, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " answer " << c.answer);
    auto folder = std::make_unique<shelltest::TempFolder>((L"nxd_reload_global_" + std::to_wstring(++round)).c_str());
    const fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    ProjectRecord* record = nullptr;
    fwtest::OpenProject(project / L"start.xml", (L"ReloadFixture" + std::to_wstring(round)).c_str(), &record);
    ASSERT_FALSE(ProjectHasDataset(L"gdsAdded"));
    // The Start XML changes outside the designer (its hold on the file let
    // go for the write): a Global dataset more.
    std::string text = shelltest::ReadBytes((project / L"start.xml").wstring());
    const size_t at = text.find("<Datasets>");
    ASSERT_NE(std::string::npos, at);
    text.insert(at + 10, "<Dataset Id=\"gdsAdded\"><Contents><colinfo id=\"A\" size=\"1\" type=\"STRING\"/></Contents></Dataset>");
    record->UnlockStartXml();
    shelltest::WriteBytes(project / L"start.xml", text);
    record->LockStartXml();
    ASSERT_NE(std::string::npos, shelltest::ReadBytes((project / L"start.xml").wstring()).find("gdsAdded"));

    CBarProject& bar = g_pMainFrame->GetProjectBar();
    bar.SelectTab(2);
    CNxdTreeView* global = bar.GetGlobalTree();
    ASSERT_NE(global, nullptr);
    HTREEITEM datasets = global->FindItem(TVI_ROOT, kExpDatasets, nullptr, FALSE);
    ASSERT_NE(datasets, nullptr);
    {
      vqtest::MessageBoxAnswerer boxes(c.answer);
      g_pMainFrame->GetBarHost().ReloadTreeItem(global, datasets, c.mode);
      vqtest::PumpFor(300);
      ASSERT_EQ(c.asked ? 1 : 0, boxes.Count());
      if (c.asked) EXPECT_EQ(kReloadQuestion, boxes.LastText());
    }
    ASSERT_TRUE(vqtest::PumpUntil([&] { return bar.GetLoadingProject() == -1 && bar.GetCurrentProject(); }, 30000));
    EXPECT_EQ(c.reloaded, ProjectHasDataset(L"gdsAdded"));
    EXPECT_EQ(c.reloaded, GlobalTreeListsDataset(L"gdsAdded")) << "the Global tree shows the file as it now is";
    bar.CloseProject();
    vqtest::PumpFor(100);
  }
}

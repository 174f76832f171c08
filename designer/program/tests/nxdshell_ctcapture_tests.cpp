// A component template captured from a component of a form open in the
// real designer (the fixture's main form): the placement and tab order are
// left out, the font keeps its text, and the project's template file
// round-trips.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzXml.h>

#include <filesystem>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildView.h"
#include "NxdCompTemplateList.h"
#include "NxdComponentTemplateEdit.h"
#include "NxdExplorerItems.h"
#include "NxdFormDlg.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Looks through the direct children of parent only, taking the first form item of either form kind
// whose text equals name without regard to case. Other item kinds with the same text are passed
// over, and no match gives nullptr.
HTREEITEM FormNamed(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR name) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    int kind = tree->GetItemKind(c);
    if ((kind == kExpForm || kind == kExpForm2) && tree->GetItemText(c).CompareNoCase(name) == 0) return c;
  }
  return nullptr;
}

// The fixture's form file is changed on disk before the project is opened, so the button the
// designer loads already carries the font and the tab order. From there the test goes from the
// live component to a DOM element, to a captured template, to the template file and back.
TEST(ComponentTemplateDesigner, CapturedFromAFormComponent) {
  fwtest::StartMainFrame();
  ASSERT_FALSE(HasFatalFailure());
  shelltest::TempFolder folder(L"nxd_ctcapture");
  fs::path project = folder.path() / L"project";
  modeltest::CopyFixture(project);
  // the button gets a font and a tab order of its own
  std::string form = shelltest::ReadBytes(project / L"forms" / L"main.xml");
  // The literal must match the fixture's bytes exactly, attribute order included. It stops after
  // Height, inside the open tag, so text inserted at its end becomes further attributes of the
  // same element.
  const std::string button = "<Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"104\" Height=\"24\"";
  size_t at = form.find(button);
  ASSERT_NE(std::string::npos, at);
  form.insert(at + button.size(), " Font=\"Tahoma,9,Bold,Italic\" TabOrder=\"2\"");
  shelltest::WriteBytes(project / L"forms" / L"main.xml", form);
  ProjectRecord* record = nullptr;
  fwtest::OpenProject(project / L"start.xml", L"CaptureFixture", &record);
  ASSERT_NE(nullptr, record);

  CNxdTreeView* apps = g_pMainFrame->GetProjectBar().GetApplicationsTree();
  HTREEITEM group = fwtest::FindChild(apps, TVI_ROOT, L"Main");
  ASSERT_NE(nullptr, group);
  HTREEITEM item = FormNamed(apps, group, L"main");
  ASSERT_NE(nullptr, item);
  CChildView* view = fwtest::OpenFormItem(apps, item);
  ASSERT_NE(nullptr, view);
  Qz_ComponentWrapper* wrapper = view->GetDesignPage_().GetMainForm().FindComponent(L"Button0");
  ASSERT_NE(nullptr, wrapper);
  ASSERT_NE(nullptr, wrapper->GetComponent());

  // SaveXML hangs one child under this element, and the component's properties are that child's
  // attributes. Capture is handed the parent, not the child.
  Qz_DOMElement saved(QZ_NODE_ELEMENT, L"saved");
  wrapper->GetComponent()->SaveXML(&saved, L"props");
  ASSERT_EQ(1, saved.GetChildElementCount());
  // what the form holds: the placement and the tab order among the properties
  EXPECT_NE(nullptr, saved.GetChildElement(0)->GetAttrItem(L"Left"));
  EXPECT_NE(nullptr, saved.GetChildElement(0)->GetAttrItem(L"Top"));
  ComponentTemplate captured;
  // Left and Top were just seen in the saved element, so their absence from the captured
  // properties is the work of Capture and not of a save that never wrote them.
  ASSERT_EQ(1, NxdCompTemplateRules::Capture(captured, &saved, nullptr, L"", 0, 2));
  bool font = false;
  for (const auto& p : captured.properties) {
    // CompareNoCase gives 0 for equal names, so a nonzero result for each of the five names means
    // the property is none of them.
    for (LPCWSTR dropped : {L"Left", L"Top", L"Right", L"Bottom", L"TabOrder"})
      EXPECT_NE(0, p.first.CompareNoCase(dropped)) << (LPCWSTR)p.first;
    if (p.first.CompareNoCase(L"Font") == 0) {
      font = true;
      EXPECT_STREQ(L"Tahoma,9,Bold,Italic", p.second);
    }
  }
  EXPECT_TRUE(font) << (LPCWSTR)NxdCompTemplateRules::Description(captured);

  Qz_NxdCompTemplateList list;
  list.AddTemplate(L"Common", L"BoldButton", L"Button", captured.image, captured.imageId, captured.properties, nullptr);
  const CString name = L"CaptureFixture";
  ASSERT_EQ(1, list.SaveProjectTemplates(name, record->GetCodePage()));
  CString path = Qz_NxdCompTemplateList::GetTemplatePath(name);
  // These bytes are kept because the second list saves over the same path. Equal bytes after load
  // and save show that reading loses nothing that writing puts out.
  std::string first = shelltest::ReadBytes(path.GetString());
  Qz_NxdCompTemplateList read;
  ASSERT_EQ(1, read.LoadProjectTemplates(name));
  ASSERT_EQ(1, read.SaveProjectTemplates(name, record->GetCodePage()));
  EXPECT_EQ(first, shelltest::ReadBytes(path.GetString()));
  EXPECT_STREQ(NxdCompTemplateRules::Description(captured), NxdCompTemplateRules::Description(*read.GetAt(0)));
  ::DeleteFileW(path);

  // The form window is closed before its project, and neither view nor wrapper is used after this
  // point.
  fwtest::CloseFormWindow(view);
  g_pMainFrame->GetProjectBar().CloseProject();
}

}  // namespace

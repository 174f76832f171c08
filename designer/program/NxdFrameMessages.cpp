// The main frame's window commands, help, the document tabs' pop-up, the
// registered messages other programs find the designer by, the record of
// the toolbars shown, the migration report and the WM_COPYDATA receiver.
#include "MainFrm.h"

#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include <windowsx.h>

#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "resource.h"

// Runs window commands on the MDI children and answers messages from the tab strip and from other
// programs. The list of open child frames serves stepping between windows, the enabling of
// document commands and the toolbar record. WM_COPYDATA input goes through m_copyData first; the
// action it returns is then printed as trace text or taken as the path of a migration report,
// whose rows go to the find-result output. The project's name and start XML, stored together by
// SetCurrentProject, feed the report heading, the project commands' enabling and the copy-data
// check.
int CMainFrame::GetOpenFrames(CArray<CMDIChildWnd*, CMDIChildWnd*>& frames) { return GetMDIChildren(frames); }

void CMainFrame::OnWindowClose() {
  // Posted rather than sent, so this command handler has returned before the child closes and its
  // window can go.
  if (CMDIChildWnd* child = MDIGetActive()) child->PostMessage(WM_CLOSE);
}

void CMainFrame::OnWindowNext() { ActivateNeighbour(+1); }
void CMainFrame::OnWindowPrevious() { ActivateNeighbour(-1); }

void CMainFrame::ActivateNeighbour(int step) {
  CArray<CMDIChildWnd*, CMDIChildWnd*> frames;
  int count = GetOpenFrames(frames);
  CMDIChildWnd* active = MDIGetActive();
  for (int i = 0; i < count; ++i) {
    if (frames[i] != active) continue;
    // Adding count keeps the index from going negative. With 3 frames, stepping back from index 0
    // gives (0 - 1 + 3) % 3 = 2, the last one, and stepping forward from 2 gives 0. A single frame
    // yields itself; without an active child the loop matches nothing and nothing happens.
    CMDIChildWnd* next = frames[(i + step + count) % count];
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)next->m_hWnd, 0);
    return;
  }
}

void CMainFrame::OnUpdateDocumentOpen(CCmdUI* ui) {
  CArray<CMDIChildWnd*, CMDIChildWnd*> frames;
  ui->Enable(GetOpenFrames(frames) > 0);
}

// An open project is recognised by its start XML, not by its name.
void CMainFrame::OnUpdateProjectOpen(CCmdUI* ui) { ui->Enable(!m_project.startXml.empty()); }

LRESULT CMainFrame::OnTabClientMouse(WPARAM message, LPARAM lParam) {
  CXTPTabClientWnd* tabs = &m_wndTabs;
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  CTkTabClientItem* item = tabs->HitTest(pt);
  if (!item) return 0;
  // A hit selects the tab whatever the mouse message was, so a right click has changed the
  // selection before the pop-up appears.
  item->Select();
  if (message != WM_RBUTTONUP) return 1;
  CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(GetCommandBars());
  if (!bar) return 0;
  CTkControls* controls = bar->GetControls();
  controls->Add(TK_CONTROL_BUTTON, ID_WINDOW_CASCADE, L"&Cascade");
  controls->Add(TK_CONTROL_BUTTON, ID_WINDOW_TILE_HORZ, L"&Tile");
  controls->Add(TK_CONTROL_BUTTON, ID_WINDOW_ARRANGE, L"&Arrange Icons");
  controls->Add(TK_CONTROL_BUTTON, ID_CLOSE_DOC, L"Cl&ose")->SetBeginGroup(TRUE);
  controls->Add(TK_CONTROL_BUTTON, ID_CLOSE_ALL, L"Close Al&l");
  controls->Add(TK_CONTROL_WINDOWLIST, TK_ID_WINDOWLIST)->SetBeginGroup(TRUE);
  // HitTest needed client coordinates, while Popup takes screen coordinates, so the conversion
  // must wait until here.
  tabs->ClientToScreen(&pt);
  BOOL shown = bar->Popup(pt.x, pt.y, this, TPM_RIGHTBUTTON);
  bar->InternalRelease();
  return shown ? 1 : 0;
}

// Replying with the message's own number lets a sender tell this window from others, whose default
// reply to an unknown message is 0.
LRESULT CMainFrame::OnRegisteredNxd(WPARAM, LPARAM) { return UWM_NXD; }
LRESULT CMainFrame::OnRegisteredNxdEnd(WPARAM, LPARAM) { return UWM_NXD_END; }

LRESULT CMainFrame::OnRecordToolbarStatus(WPARAM, LPARAM) {
  RecordToolbarStatus();
  return 0;
}

void CMainFrame::RecordToolbarStatus() {
  CTkToolBar* align = GetToolBar(IDR_TOOLBAR_ALIGN);
  CTkToolBar* components = GetToolBar(IDR_TOOLBAR_COMPONENTS);
  if (!align || !align->m_hWnd || !components || !components->m_hWnd) return;
  int& status = theApp.m_options.toolbarstatus;
  CArray<CMDIChildWnd*, CMDIChildWnd*> frames;
  // Bit 1 is the align bar, 2 the components bar, 4 the toolbox pane. With a document open the
  // record is rebuilt from 0; without one, bits are only added, so a bar hidden then keeps its
  // earlier bit. From 7 with only the align bar showing, the result is 1 with a document open and
  // stays 7 with none.
  if (GetOpenFrames(frames) > 0) status = 0;
  if (align->IsVisible()) status |= 1;
  if (components->IsVisible()) status |= 2;
  if (!m_paneManager.IsPaneHidden(ID_PANE_TOOLBOX)) status |= 4;
}

namespace {

std::wstring CellText(const Qz_Dataset& ds, int row, const wchar_t* column) {
  Qz_Variant value;
  // A column that cannot be read looks the same to the caller as an empty cell.
  if (ds.GetColumn(row, column, value) < 0) return std::wstring();
  return std::wstring(value.ToString().GetString());
}

}  // namespace

// Returns 0, with nothing printed, when the file is empty or unreadable, is not XML or has no
// Dataset element. A data set without rows still prints heading and total and returns 1.
int CMainFrame::ListMigrationReport(const std::wstring& path) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path.c_str(), bytes) <= 0) return 0;
  Qz_XmlDOM dom(65001);
  if (!dom.LoadXML(bytes.GetData(), bytes.GetLength())) return 0;
  const Qz_DOMElement* element = dom.FindTagRecurs(L"Dataset");
  if (!element) return 0;
  CSciTE* pane = m_pBarMessage->GetPane(kPaneFind2);
  theApp.PrintFindResult(TRUE, L"Migration for '%s'...", m_project.name.c_str());
  Qz_Dataset ds;
  ds.LoadDataXml(element, 1);
  const int rows = ds.GetRowCount();
  for (int i = 0; i < rows; ++i) {
    std::wstring form = CellText(ds, i, L"FormPath"), component = CellText(ds, i, L"Component"),
                 id = CellText(ds, i, L"ComponentID"), lineNumber = CellText(ds, i, L"LineNumber"),
                 check = CellText(ds, i, L"CheckPoint");
    // Each row line carries the bookmark marker, so Next Bookmark steps through them.
    long rowLine = pane && pane->m_hWnd ? pane->GetLineCount() : 0;
    lineNumber.empty() ? theApp.PrintFindResult(TRUE, L"Migration %s( ):[%s-%s] %s\r\n", form.c_str(),
                                               component.c_str(), id.c_str(), check.c_str())
                       : theApp.PrintFindResult(TRUE, L"Migration %s(%s):[%s] %s\r\n", form.c_str(),
                                                lineNumber.c_str(), component.c_str(), check.c_str());
    // rowLine was read before printing, because the new text changes the line count. It is 0 when
    // the pane has no window, and the marker is then skipped.
    if (rowLine > 0) pane->ToggleLineMarker(rowLine, MARKER_BOOKMARK, MASK_BOOKMARK);
  }
  theApp.PrintFindResult(TRUE, L"%d occurrence(s) have been migration found.", rows);
  return 1;
}

BOOL CMainFrame::OnCopyData(CWnd* sender, COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  // Trace text comes only from a simulator the designer started; a report
  // request may come from any program.
  const bool trace = data->dwData == kTraceCopyDataEnd || data->dwData == kTraceCopyDataPart;
  const DWORD senderPid = trace && sender ? m_copyData.StartedSenderOf(sender->GetSafeHwnd()) : 0;
  // A process ID of 0 means an unknown or missing sender, and its trace data is dropped before
  // Receive sees it.
  if (trace && !senderPid) return FALSE;
  NxdCopyDataAction action =
      m_copyData.Receive(data->dwData, data->lpData, data->cbData, m_project.startXml, senderPid);
  // The received text is passed as an argument to "%s", so percent signs in it are not read as
  // format codes.
  if (action.kind == NxdCopyDataAction::kPrintTrace) theApp.PrintDebug(L"%s", action.text.c_str());
  else if (action.kind == NxdCopyDataAction::kListReport) ListMigrationReport(action.text);
  return FALSE;
}

void CMainFrame::SetCurrentProject(const std::wstring& name, const std::wstring& startXml) {
  m_project.name = name;
  m_project.startXml = startXml;
  // The title is refreshed last, once both fields hold the new project.
  UpdateTitle();
}

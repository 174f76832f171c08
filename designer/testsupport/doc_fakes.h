// Stand-ins of the document windows, their pages and the frame around
// them, for the tests of the document bookkeeping and the Edit routing.
#pragma once
#include <NxdDocumentWindows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace docfakes {

// Fakes for the document windows that either write a line such as "dataset:copy" to a shared log
// or keep the last call in a public field. A test points LogTarget at its own vector, sets the
// fields that the fakes answer with, and then reads the log and the fields. FakeShell holds the
// child frames with the active one first, each frame points to its view and back to the shell, and
// a view owns its lists and design page. Activating or destroying a frame changes the shell's
// list.
inline std::vector<std::string>*& LogTarget() {
  static std::vector<std::string>* log = nullptr;
  return log;
}
inline void Log(const std::string& s) {
  // Without a target the entry is dropped, so the fakes also work in tests that do not look at the
  // log.
  if (LogTarget()) LogTarget()->push_back(s);
}

// One class stands for all three lists of a view; the name in front of each log entry tells which
// of them was called.
class FakeList : public INxdDatasetEditor {
 public:
  explicit FakeList(std::string name) : name(std::move(name)) {}
  std::string name;
  BOOL undo = TRUE, redo = FALSE, current = TRUE;
  void Copy() override { Log(name + ":copy"); }
  void Cut() override { Log(name + ":cut"); }
  void Delete() override { Log(name + ":delete"); }
  void Paste() override { Log(name + ":paste"); }
  void SelectAll() override { Log(name + ":selectall"); }
  void Undo() override { Log(name + ":undo"); }
  void Redo() override { Log(name + ":redo"); }
  BOOL CanUndo() override { return undo; }
  BOOL CanRedo() override { return redo; }
  void ViewBigIcon() override { Log(name + ":big"); }
  void ViewSmallIcon() override { Log(name + ":small"); }
  void SortByOrder() override { Log(name + ":byorder"); }
  void SortByName() override { Log(name + ":byname"); }
  void EditXPathMap() override { Log(name + ":xpath"); }
  // Both uses arrive through the same call, so the flag is turned into two different log entries.
  void EditPivotDataset(int add) override { Log(name + (add ? ":addpivot" : ":editpivot")); }
  void EditGroupDataset() override { Log(name + ":group"); }
  void EditContents() override { Log(name + ":contents"); }
  BOOL HasCurrentDataset() override { return current; }
};

// The undo and redo answers are fixed and the reverse of FakeList's defaults, which shows whether
// a command asked the design page or a list.
class FakeDesign : public INxdDesignPage {
 public:
  void Copy() override { Log("design:copy"); }
  void Cut() override { Log("design:cut"); }
  void Delete() override { Log("design:delete"); }
  void PasteComponents(int inPlace) override { Log(inPlace ? "design:paste1" : "design:paste0"); }
  void SelectAll() override { Log("design:selectall"); }
  void Undo() override { Log("design:undo"); }
  void Redo() override { Log("design:redo"); }
  BOOL CanUndo() override { return FALSE; }
  BOOL CanRedo() override { return TRUE; }
};

// The setters change the same public fields that the getters read, so a test can prepare a state
// directly and see later what the code under test made of it.
class FakeView : public INxdDocView {
 public:
  FakeView(int kind, HWND hwnd, CString path = CString()) : kind(kind), hwnd(hwnd), path(path) {}
  int kind;
  HWND hwnd;
  CString path, second;
  int page = 0;
  BOOL closing = FALSE, readOnly = FALSE, modified = FALSE, canCopy = TRUE, canPaste = TRUE, canSelectAll = TRUE;
  int saves = 0, titleRefreshes = 0, markedLine = -1;
  // BOOL is an int, so -1 can stand for "not set yet", apart from both TRUE and FALSE.
  BOOL objectBig = -1, objectByOrder = -1;
  FakeList dataset{"dataset"}, dataObjects{"dataobj"}, services{"service"};
  FakeDesign design;
  int GetDocKind() const override { return kind; }
  HWND GetHwnd() const override { return hwnd; }
  int GetPage() const override { return page; }
  void SetPage(int p) override { page = p; }
  BOOL IsClosing() const override { return closing; }
  void SetClosing(BOOL c) override { closing = c; }
  BOOL IsReadOnly() const override { return readOnly; }
  void SetReadOnly(BOOL r) override { readOnly = r; }
  BOOL IsModified() override { return modified; }
  // Saving fails unless a test switches it on; the attempt is counted either way.
  BOOL saveWorks = FALSE;
  BOOL Save() override {
    saves++;
    return saveWorks;
  }
  CString GetFilePath() override { return path; }
  CString GetSecondPath() override { return second; }
  BOOL CanCopy() override { return canCopy; }
  BOOL CanPaste() override { return canPaste; }
  BOOL CanSelectAll() override { return canSelectAll; }
  void RefreshTitle() override { titleRefreshes++; }
  // The lists and the design page are members of the view, so these pointers are good only as long
  // as the view lives.
  INxdDatasetEditor* GetDatasetEditor() override { return &dataset; }
  INxdDataList* GetDataObjectList() override { return &dataObjects; }
  INxdDataList* GetServiceObjectList() override { return &services; }
  INxdDesignPage* GetDesignPage() override { return &design; }
  // No editor control exists here, so callers get null and have to cope with it.
  CSciTE* GetScriptEditor() override { return nullptr; }
  void MarkDebugLine(int line) override { markedLine = line; }
  void SetObjectListDisplay(BOOL big, BOOL byOrder) override {
    objectBig = big;
    objectByOrder = byOrder;
  }
};

// The frame and the shell refer to each other, so the shell is declared first and the two frame
// methods that use its members are defined below it.
class FakeShell;

class FakeDocFrame : public INxdDocFrame {
 public:
  // The answer is what QueryClose returns, so a test can let one frame refuse to close. The shell
  // is used without a check by Activate and Destroy and must not be null there.
  FakeDocFrame(FakeShell* shell, FakeView* view, int answer = 1) : shell(shell), view(view), answer(answer) {}
  FakeShell* shell;
  FakeView* view;
  int answer;
  bool destroyed = false;
  INxdDocView* GetView() override { return view; }
  HWND GetHwnd() const override { return view ? view->hwnd : nullptr; }
  int QueryClose() override { return answer; }
  void Activate() override;
  void Destroy() override;
};

class FakeShell : public INxdShellFrame {
 public:
  std::vector<FakeDocFrame*> children;  // the first is the active child
  NxdDocumentWindows* windows = nullptr;
  HWND activeView = nullptr;
  // An impossible address marks that no view was attached yet, because null is a value the code
  // may pass. It is only for comparing and must not be followed.
  INxdDocView* boundProperty = reinterpret_cast<INxdDocView*>(-1);
  int toolboxResets = 0, optionsSaves = 0, treeDeletes = 0, treeKind = -1;
  bool barRefuses = false;  // the property bar's open edit is refused
  BOOL designActive = TRUE, clipboardText = TRUE, project = TRUE;
  CSciTE* retargeted = nullptr;
  INxdDocFrame* GetActiveChild() override { return children.empty() ? nullptr : children.front(); }
  HWND GetActiveViewHwnd() override { return activeView; }
  void ClearActiveView() override { activeView = nullptr; }
  void AttachPropertyBar(INxdDocView* view) override { boundProperty = view; }
  int ApplyPendingPropertyEdit() override {
    // The entry records whether the closing of all windows was already under way when the edit was
    // applied, so a test can check the order of the two.
    Log(windows && windows->IsClosingAll() ? "bar:apply-closing" : "bar:apply");
    return barRefuses ? 0 : 1;
  }
  void ResetToolboxPointer() override { toolboxResets++; }
  void SetDesignActive(BOOL active) override { designActive = active; }
  void UpdateInsertIndicator(HWND) override {}
  int RetargetFindReplace(CSciTE* editor) override {
    retargeted = editor;
    return 1;
  }
  BOOL HasClipboardText() override { return clipboardText; }
  void DeleteSelectedTreeItem() override {
    treeDeletes++;
    Log("tree:delete");
  }
  int GetSelectedTreeItemKind(HWND) override { return treeKind; }
  BOOL HasCurrentProject() override { return project; }
  BOOL IsDesignActive() override { return designActive; }
  void SaveOptions() override { optionsSaves++; }
};

// Moves the frame to the front and keeps the order of the others: with A, B, C, activating C gives
// C, A, B. The range ends after the frame, so those behind it stay in place. A frame that is not
// in the list changes nothing.
inline void FakeDocFrame::Activate() {
  auto it = std::find(shell->children.begin(), shell->children.end(), this);
  if (it != shell->children.end()) std::rotate(shell->children.begin(), it, it + 1);
}

// The frame leaves the shell's list before the bookkeeping is told, so GetActiveChild no longer
// returns it during RemoveChildFrame. The object itself is not deleted, which lets a test read
// destroyed afterwards.
inline void FakeDocFrame::Destroy() {
  destroyed = true;
  auto it = std::find(shell->children.begin(), shell->children.end(), this);
  if (it != shell->children.end()) shell->children.erase(it);
  if (shell->windows) shell->windows->RemoveChildFrame(this);
}

}  // namespace docfakes

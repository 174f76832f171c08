// Script windows in the designer's real main frame, in the test's own
// process: a copy of the fixture project opens in the explorer, its script
// files open from the explorer into script windows that hold the file
// locked, saving writes the item's code page (with its byte-order mark) and
// leaves no old bytes behind, a file held by another program opens no
// window, Go To Function finds whole names, Block Comment or Uncomment
// toggles "// " at the indentation, and the markers live through the session.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>

#include <qz/QzScriptLib.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildView.h"
#include "NxdDocumentWindows.h"
#include "NxdEditorView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "resource.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"

#include <memory>

namespace {

namespace fs = std::filesystem;

using fwtest::FindChild;
using shelltest::ReadBytes;
using shelltest::WriteBytes;

std::string Utf16(const std::wstring& text, bool bigEndian) {
  std::string bytes;
  for (wchar_t c : text) {
    const char lo = (char)(c & 0xFF), hi = (char)((c >> 8) & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}
std::string Utf16Le(const std::wstring& text) { return Utf16(text, false); }
std::string Utf16Be(const std::wstring& text) { return Utf16(text, true); }

CString PaneText(CSciTE& pane) {
  CString text;
  pane.GetText(text);
  return text;
}

class ScriptDocTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_scriptdoc");
    fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // A script group of its own, with two scripts.
    ASSERT_TRUE(fwtest::AddScriptGroup(project));
    WriteBytes(project / L"libs" / L"common.js", "function common()\r\n{\r\n}\r\n");
    WriteBytes(project / L"libs" / L"popup.js", "function popup()\r\n{\r\n}\r\n");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"ScriptDocFixture", &record);
  }
  static void TearDownTestSuite() {
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void TearDown() override { CloseAll(); }

  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM ScriptNode(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Lib");
    return group ? FindChild(Tree(), group, name) : nullptr;
  }
  static ProjectScriptItem* ScriptRecord(LPCWSTR name) {
    HTREEITEM node = ScriptNode(name);
    return node ? static_cast<ProjectScriptItem*>(Tree()->GetItemObject(node)) : nullptr;
  }
  static fs::path ScriptFile(LPCWSTR name) { return folder->path() / L"project" / L"libs" / name; }
  static const std::vector<INxdDocFrame*>& Frames() { return g_pMainFrame->GetEditing().Windows().OpenFrames(); }
  static CScriptFrame* FrameFor(const fs::path& path) {
    for (INxdDocFrame* f : Frames())
      if (auto* s = dynamic_cast<CScriptFrame*>(f))
        if (s->GetScriptView() && s->GetScriptView()->GetFilePath().CompareNoCase(path.wstring().c_str()) == 0)
          return s;
    return nullptr;
  }
  // Opens a script the way the explorer's Open command does.
  static CScriptFrame* OpenScript(LPCWSTR name) {
    HTREEITEM node = ScriptNode(name);
    if (!node) return nullptr;
    Tree()->GetTreeCtrl().SelectItem(node);
    {
      vqtest::MessageBoxAnswerer boxes(IDNO);
      g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
      vqtest::PumpFor(200);
    }
    return FrameFor(ScriptFile(name));
  }
  // The file written with bytes, then opened by its path: its window, or null.
  static CScriptFrame* OpenWritten(const fs::path& file, const std::string& bytes) {
    WriteBytes(file, bytes);
    return NxdOpenScriptWindow(nullptr, file.wstring().c_str());
  }
  static void Close(CScriptFrame* frame, int answer) {
    vqtest::MessageBoxAnswerer boxes(answer);
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
  }
  static void CloseAll() {
    for (INxdDocFrame* f : std::vector<INxdDocFrame*>(Frames()))
      if (auto* s = dynamic_cast<CScriptFrame*>(f)) Close(s, IDNO);
  }
  // A program other than the designer has the file open for writing.
  static bool FileHeldByUs(const fs::path& path) {
    HANDLE h = ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return false;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};

shelltest::TempFolder* ScriptDocTest::folder = nullptr;
ProjectRecord* ScriptDocTest::record = nullptr;

// Saving writes the text in the item's code page, keeps whether the file
// had a mark (UTF-16 always has one), and cuts the old, longer content; a
// file opened by path is UTF-8.
TEST_F(ScriptDocTest, SaveWritesTheCodePageAndCutsTheFile) {
  struct Case {
    UINT codePage;  // 0: opened by path
    bool oldMark;   // the file had a UTF-8 mark
    std::string expected;
  };
  const Case cases[] = {
      {65001, false, "var s = \"\xC3\xA9\";\r\n"},
      {65001, true, "\xEF\xBB\xBF" "var s = \"\xC3\xA9\";\r\n"},
      {1200, false, std::string("\xFF\xFE", 2) + Utf16Le(L"var s = \"\u00e9\";\r\n")},
      {1201, false, std::string("\xFE\xFF", 2) + Utf16Be(L"var s = \"\u00e9\";\r\n")},
      {1252, false, "var s = \"\xE9\";\r\n"},
      {0, false, "var s = \"\xC3\xA9\";\r\n"},
      {0, true, "\xEF\xBB\xBF" "var s = \"\xC3\xA9\";\r\n"},
  };
  const fs::path file = ScriptFile(L"common.js");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codePage << (c.oldMark ? " with a mark" : ""));
    WriteBytes(file, std::string(c.oldMark ? "\xEF\xBB\xBF" : "") +
                         "function old()\r\n{\r\n  // a longer text than the one saved\r\n}\r\n");
    CScriptFrame* frame = nullptr;
    if (c.codePage) {
      ProjectScriptItem* item = ScriptRecord(L"common.js");
      ASSERT_NE(item, nullptr);
      item->m_nCodePage = c.codePage;
      item->m_strFileTime = NxdFileTimeText(item->m_strPath);
      frame = OpenScript(L"common.js");
    } else {
      frame = NxdOpenScriptWindow(nullptr, file.wstring().c_str());
    }
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    EXPECT_EQ(CString(L"function old()\r\n{\r\n  // a longer text than the one saved\r\n}\r\n"),
              PaneText(view->GetPane()));
    EXPECT_TRUE(FileHeldByUs(file));
    view->GetPane().SetText(L"var s = \"\u00e9\";\r\n");
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(view->SaveScript());
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(FileHeldByUs(file));
    Close(frame, IDCANCEL);
    EXPECT_EQ(nullptr, FrameFor(file));
    EXPECT_FALSE(FileHeldByUs(file));
    EXPECT_EQ(c.expected, ReadBytes(file));
  }
}

// Cancel at the save question keeps the window and the lock.
TEST_F(ScriptDocTest, CancelAtCloseKeepsTheWindowLocked) {
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(CString(L"popup.js"), frame->GetScriptView()->BuildCaption());
  frame->GetScriptView()->GetPane().SetText(L"changed");
  EXPECT_EQ(CString(L"popup.js *"), frame->GetScriptView()->BuildCaption());
  Close(frame, IDCANCEL);
  ASSERT_EQ(frame, FrameFor(ScriptFile(L"popup.js")));
  EXPECT_TRUE(FileHeldByUs(ScriptFile(L"popup.js")));
  const std::string before = ReadBytes(ScriptFile(L"popup.js"));
  Close(frame, IDNO);
  EXPECT_EQ(nullptr, FrameFor(ScriptFile(L"popup.js")));
  EXPECT_EQ(before, ReadBytes(ScriptFile(L"popup.js")));
}

// A fresh window starts the history at the loaded text: it is not modified,
// a first undo keeps the text, a close asks nothing; the file's functions are
// there without a completion first; an edit makes a close ask.
TEST_F(ScriptDocTest, AFreshWindowHoldsTheFileWithoutHistory) {
  const fs::path file = folder->path() / L"fresh.js";
  CScriptFrame* frame = OpenWritten(file, "function fresh()\r\n{\r\n}\r\n");
  ASSERT_NE(frame, nullptr);
  CScriptView* view = frame->GetScriptView();
  const CString loaded = PaneText(view->GetPane());
  EXPECT_STREQ(L"function fresh()\r\n{\r\n}\r\n", loaded.GetString());
  EXPECT_EQ(0, (int)view->GetPane().Send(2159 /*modified*/));
  EXPECT_EQ(0, (int)view->GetPane().Send(2174 /*can undo*/));
  view->GetPane().Send(2176 /*undo*/);
  EXPECT_STREQ(loaded.GetString(), PaneText(view->GetPane()).GetString());
  ASSERT_NE(nullptr, view->GetDocumentScript());
  EXPECT_TRUE(view->GetDocumentScript()->HasFunction(L"fresh"));
  {
    vqtest::MessageBoxAnswerer boxes(IDNO);
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
    EXPECT_EQ(0, boxes.Count());
  }
  frame = NxdOpenScriptWindow(nullptr, file.wstring().c_str());
  ASSERT_NE(frame, nullptr);
  frame->GetScriptView()->GetPane().Send(2170 /*replace selection*/, 0, (LPARAM) "x");
  vqtest::MessageBoxAnswerer boxes(IDNO);
  HWND hwnd = frame->m_hWnd;
  frame->SendMessage(WM_CLOSE);
  vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
  EXPECT_EQ(1, boxes.Count());
}

// A file longer than a text can hold is refused with a message; no window
// opens on part of it (the file stays sparse: nothing of it is read).
TEST_F(ScriptDocTest, AFileTooLongToReadOpensNoWindow) {
  const fs::path file = folder->path() / L"huge.js";
  WriteBytes(file, "function huge() {}\r\n");
  if (!shelltest::ExtendSparse(file, (1ull << 31) + 16)) GTEST_SKIP() << "this file system holds no file of 2 GB";
  size_t before = Frames().size();
  vqtest::MessageBoxAnswerer boxes(IDOK);
  EXPECT_EQ(nullptr, NxdOpenScriptWindow(nullptr, file.wstring().c_str()));
  EXPECT_TRUE(boxes.WaitForCount(1));
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"cannot be read - Not enough memory")) << boxes.LastText();
  EXPECT_EQ(std::wstring::npos, boxes.LastText().find(L"..")) << "one sentence, one full stop: " << boxes.LastText();
  EXPECT_EQ(before, Frames().size());
  std::error_code gone;
  fs::remove(file, gone);
}

// A file another program holds open for writing opens no window.
TEST_F(ScriptDocTest, FileHeldElsewhereOpensNoWindow) {
  const fs::path file = ScriptFile(L"popup.js");
  HANDLE other = ::CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  size_t before = Frames().size();
  EXPECT_EQ(nullptr, OpenScript(L"popup.js"));
  EXPECT_EQ(nullptr, NxdOpenScriptWindow(nullptr, file.wstring().c_str()));
  EXPECT_EQ(before, Frames().size());
  ::CloseHandle(other);
  EXPECT_NE(nullptr, OpenScript(L"popup.js"));
}

// Refresh File Status: held elsewhere, the window turns read-only and never
// saves; free again, it locks the file and edits.
TEST_F(ScriptDocTest, RefreshFileStatusFollowsTheLock) {
  const fs::path file = ScriptFile(L"popup.js");
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CScriptView* view = frame->GetScriptView();
  const std::string before = ReadBytes(file);
  view->UnlockFile();
  HANDLE other = ::CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  frame->SendMessage(WM_COMMAND, ID_REFRESH_FILE_STATUS);
  EXPECT_TRUE(view->IsReadOnly());
  EXPECT_TRUE(view->GetPane().GetReadOnly());
  view->GetPane().SetText(L"not saved");
  EXPECT_FALSE(view->SaveScript());
  ::CloseHandle(other);
  EXPECT_EQ(before, ReadBytes(file));
  frame->SendMessage(WM_COMMAND, ID_REFRESH_FILE_STATUS);
  EXPECT_FALSE(view->IsReadOnly());
  EXPECT_FALSE(view->GetPane().GetReadOnly());
  EXPECT_TRUE(FileHeldByUs(file));
  EXPECT_TRUE(view->SaveScript());
  EXPECT_EQ("not saved", ReadBytes(file));
}

// Go To Function matches the whole name: init is not initAll.
TEST_F(ScriptDocTest, GotoFunctionMatchesTheWholeName) {
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CScriptView* view = frame->GetScriptView();
  CSciTE& pane = view->GetPane();
  const CString text = L"function initAll()\r\n{\r\n  all();\r\n}\r\nfunction init()\r\n{\r\n  one();\r\n}\r\n"
                       L"function empty()\r\n{\r\n}\r\n";
  pane.SetText(text);
  struct Case {
    LPCWSTR name;
    BOOL found;
    long caret;
  };
  const Case cases[] = {
      {L"init", TRUE, text.Find(L"one();")},
      {L"initAll", TRUE, text.Find(L"all();")},
      {L"empty", TRUE, text.Find(L"}", text.Find(L"function empty"))},
      {L"ini", FALSE, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    pane.GotoPosition(3);
    EXPECT_EQ(c.found, view->GotoFunction(c.name));
    EXPECT_EQ(c.caret, pane.GetCurrentPosition());
  }
}

// The editor popup offers the function description on the caret's own line
// when it begins with "function" (not the next line, not an indented one).
TEST_F(ScriptDocTest, FunctionLineOfTheCaretForThePopup) {
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CSciTE& pane = frame->GetScriptView()->GetPane();
  const CString text = L"var a = 1;\r\nfunction f()\r\n{\r\n\tfunction g() {}\r\n}\r\n";
  pane.SetText(text);
  const struct {
    LPCWSTR at;
    BOOL function;
  } cases[] = {{L"var a", FALSE}, {L"function f", TRUE}, {L"{", FALSE}, {L"\tfunction g", FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.at).GetString());
    pane.GotoPosition(text.Find(c.at));
    EXPECT_EQ(c.function, NxdCaretOnFunctionLine(pane));
  }
}

// Block Comment or Uncomment on one line, on a selection, and the selection
// start kept at the line start.
TEST_F(ScriptDocTest, BlockCommentTogglesAtTheIndentation) {
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CSciTE& pane = frame->GetScriptView()->GetPane();
  struct Case {
    LPCWSTR before;
    long selStart, selEnd;
    LPCWSTR after;
  };
  const Case cases[] = {
      {L"  // a\r\n", 3, 3, L"  a\r\n"},
      {L"  //a\r\n", 3, 3, L"  a\r\n"},
      {L"  a\r\n", 0, 0, L"  // a\r\n"},
      {L"   \r\nx", 1, 1, L"   \r\nx"},
      {L"a\r\nb\r\nc", 0, 3, L"// a\r\nb\r\nc"},
      {L"a\r\nb\r\nc", 0, 4, L"// a\r\n// b\r\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.before).GetString());
    pane.SetText(c.before);
    pane.SetSel(c.selStart, c.selEnd);
    EXPECT_EQ(1, NxdToggleLineComment(pane));
    EXPECT_EQ(CString(c.after), PaneText(pane));
  }
  // The selection started inside the removed "// ": it starts at the line start.
  pane.SetText(L"// abc\r\n// def\r\n");
  pane.SetSel(1, 12);
  NxdToggleLineComment(pane);
  EXPECT_EQ(CString(L"abc\r\ndef\r\n"), PaneText(pane));
  EXPECT_EQ(0, pane.GetSelectionStart());
  EXPECT_EQ(6, pane.GetSelectionEnd());
}

// Markers go into the session on close (the last line too; equal keys of
// another case replaced) and come back when the file opens again.
TEST_F(ScriptDocTest, MarkersLiveThroughTheSession) {
  const fs::path file = ScriptFile(L"popup.js");
  WriteBytes(file, "a\r\nb\r\nc\r\nd");
  ProjectScriptItem* item = ScriptRecord(L"popup.js");
  ASSERT_NE(item, nullptr);
  item->m_strFileTime = NxdFileTimeText(item->m_strPath);
  CString upper = file.wstring().c_str();
  upper.MakeUpper();
  record->m_bookmarks.Add(upper, L"1");
  record->m_bookmarks.Add(CString(file.wstring().c_str()).MakeLower(), L"2");
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CSciTE& pane = frame->GetScriptView()->GetPane();
  pane.ClearBookmark();
  pane.ToggleLineMarker(4, MARKER_BOOKMARK, MASK_BOOKMARK);
  pane.ToggleLineMarker(2, MARKER_BOOKMARK, MASK_BOOKMARK);
  pane.ToggleBreakpoint(3);
  Close(frame, IDNO);
  int bookmarks = 0;
  for (int i = 0; i < record->m_bookmarks.GetCount(); ++i)
    if (record->m_bookmarks.GetAt(i).script.CompareNoCase(file.wstring().c_str()) == 0) {
      ++bookmarks;
      EXPECT_EQ(CString(L"2,4"), record->m_bookmarks.GetAt(i).line);
    }
  EXPECT_EQ(1, bookmarks);
  frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CSciTE& again = frame->GetScriptView()->GetPane();
  CString lines;
  EXPECT_EQ(2, NxdGetMarkerLines(again, lines, MARKER_BOOKMARK));
  EXPECT_EQ(CString(L"2,4"), lines);
  EXPECT_EQ(1, NxdGetMarkerLines(again, lines, MARKER_BREAKPOINT));
  EXPECT_EQ(CString(L"3"), lines);
  // No marker left: the entries go and none is added.
  again.ClearBookmark();
  again.ClearBreakpoint();
  Close(frame, IDNO);
  for (int i = 0; i < record->m_bookmarks.GetCount(); ++i)
    EXPECT_NE(0, record->m_bookmarks.GetAt(i).script.CompareNoCase(file.wstring().c_str()));
  for (int i = 0; i < record->m_breakpoints.GetCount(); ++i)
    EXPECT_NE(0, record->m_breakpoints.GetAt(i).script.CompareNoCase(file.wstring().c_str()));
}

// A rewrite that cannot write leaves the file as it was and says so.
TEST(ScriptFileRewrite, FailedWriteKeepsTheOldContent) {
  shelltest::TempFolder temp(L"nxd_rewrite");
  const fs::path file = temp.path() / L"a.js";
  WriteBytes(file, "old content");
  Qz_File readOnly;
  ASSERT_EQ(0, readOnly.Open(file.wstring().c_str(), Qz_File::modeRead | Qz_File::modeBinary, 0));
  EXPECT_EQ(0, NxdRewriteOpenFile(readOnly, "new"));
  readOnly.Close();
  EXPECT_EQ("old content", ReadBytes(file));
  Qz_File writable;
  ASSERT_EQ(0, writable.Open(file.wstring().c_str(), Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 0));
  EXPECT_EQ(1, NxdRewriteOpenFile(writable, "new"));
  writable.Close();
  EXPECT_EQ("new", ReadBytes(file));
}

// A rewrite that stops half-way (another program's view keeps the file
// from being cut shorter) puts the old bytes back: never a mixed file.
TEST(ScriptFileRewrite, AWriteThatStopsHalfWayPutsTheOldBytesBack) {
  shelltest::TempFolder temp(L"nxd_rewrite2");
  const fs::path file = temp.path() / L"a.js";
  const std::string old = "// the old script, longer than the new one\r\nfunction f() {}\r\n";
  struct Case {
    bool mapped;
    int result;
    const char* left;  // null: the old bytes
  } cases[] = {{true, 0, nullptr}, {false, 1, "new"}};
  for (const Case& c : cases) {
    WriteBytes(file, old);
    Qz_File held;
    ASSERT_EQ(0, held.Open(file.wstring().c_str(), Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 0));
    {
      std::unique_ptr<shelltest::MappedView> view;
      if (c.mapped) view.reset(new shelltest::MappedView(file));
      ASSERT_TRUE(!view || view->ok());
      EXPECT_EQ(c.result, NxdRewriteOpenFile(held, "new")) << c.mapped;
    }
    held.Close();
    EXPECT_EQ(c.left ? std::string(c.left) : old, ReadBytes(file)) << c.mapped;
  }
}

// Declaration lines begin with "function " in the first column.
TEST(ScriptDeclarationLine, SignatureUpToTheFirstParenthesis) {
  struct Case {
    LPCWSTR line;
    BOOL declaration;
    LPCWSTR signature;
  };
  const Case cases[] = {
      {L"function name(a,b) { if (a) {} }", TRUE, L"name(a,b)"},
      {L"function open", TRUE, L""},
      {L" function name(a)", FALSE, L""},
      {L"functional(a)", FALSE, L""},
  };
  for (const Case& c : cases) {
    CString signature = L"x";
    EXPECT_EQ(c.declaration, NxdDeclarationSignature(c.line, signature)) << CStringA(c.line).GetString();
    EXPECT_EQ(CString(c.signature), signature) << CStringA(c.line).GetString();
  }
}

// The description dialog on a declaration line: OK stores the text, which
// then shows as the line's tip; Cancel changes nothing; an indented line
// opens no dialog.
TEST_F(ScriptDocTest, FunctionDescriptionIsStoredAndShown) {
  CScriptFrame* frame = OpenScript(L"popup.js");
  ASSERT_NE(frame, nullptr);
  CScriptView* view = frame->GetScriptView();
  CSciTE& pane = view->GetPane();
  pane.SetText(L"function show(a, b)\r\n{\r\n}\r\n function hidden()\r\n");
  pane.GotoPosition(3);
  EXPECT_EQ(0, view->ShowFunctionDescriptionTip());
  std::wstring signatureShown;
  {
    vqtest::DialogDriver driver({L"#32770", L"Input Function Description"}, [&](HWND dialog) {
      signatureShown = vqtest::WindowText(::GetDlgItem(dialog, 1029));
      ::SetDlgItemTextW(dialog, 1064, L"Shows  it.\r\nTwice");
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(1, view->InputFunctionDescription());
    EXPECT_TRUE(driver.Driven());
  }
  EXPECT_EQ(L"show(a, b)", signatureShown);
  EXPECT_EQ(1, view->ShowFunctionDescriptionTip());
  EXPECT_NE(0, pane.Send(2202 /*call tip active*/));
  std::wstring descriptionShown;
  {
    vqtest::DialogDriver driver({L"#32770", L"Input Function Description"}, [&](HWND dialog) {
      descriptionShown = vqtest::WindowText(::GetDlgItem(dialog, 1064));
      ::SetDlgItemTextW(dialog, 1064, L"dropped");
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(0, view->InputFunctionDescription());
  }
  EXPECT_EQ(L"Shows  it.\r\nTwice", descriptionShown);
  pane.GotoPosition((long)CString(L"function show(a, b)\r\n{\r\n}\r\n  f").GetLength());
  EXPECT_EQ(0, view->InputFunctionDescription());
  EXPECT_EQ(0, view->ShowFunctionDescriptionTip());
}

// A file opened by path: the XML lexer for names ending in xml in any case.
TEST_F(ScriptDocTest, FileByPathGetsTheLexerOfItsName) {
  struct Case {
    LPCWSTR name;
    int lexer;
  };
  const Case cases[] = {{L"DATA.XML", 5}, {L"plain.js", 3}};
  for (const Case& c : cases) {
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, "<a/>\r\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(c.lexer, (int)frame->GetScriptView()->GetPane().Send(4002 /*lexer*/)) << CStringA(c.name).GetString();
    EXPECT_EQ(CString(file.wstring().c_str()), frame->GetScriptView()->BuildCaption());
    Close(frame, IDNO);
  }
}

// The code page a file opened by path declares.
TEST(ScriptDeclaredCodePage, MarkOrXmlDeclaration) {
  struct Case {
    const char* head;
    UINT codePage;
  } const cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"euc-kr\"?>", 65001},
      {"\xFF\xFE<\0a\0", 1200},
      {"\xFE\xFF\0<\0a", 1201},
      {"<?xml version=\"1.0\" encoding=\"euc-kr\"?><a/>", 949},
      {"<?xml version='1.0' encoding = 'UTF-8' ?>", 65001},
      {"<?xml version=\"1.0\"?><a encoding=\"euc-kr\"/>", 0},
      {"<?xml version=\"1.0\" encoding=\"no-such-set\"?>", 0},
      {"function f() {}\r\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.codePage, NxdDeclaredCodePage(c.head)) << c.head;
}

// A file opened by path is read in the code page it declares and saved in
// it again: an euc-kr XML file keeps its bytes, a UTF-16 file its mark.
TEST_F(ScriptDocTest, FileByPathKeepsTheEncodingItDeclares) {
  const std::wstring korean = L"\ud55c\uae00";  // two Hangul syllables
  struct Case {
    LPCWSTR name;
    std::string bytes;    // as written, with "#" where the edit goes
    std::wstring shown;   // the pane's text
  } const cases[] = {
      {L"kr.xml", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\xC7\xD1\xB1\xDB#</a>\r\n",
       L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>" + korean + L"#</a>\r\n"},
      {L"wide.js", std::string("\xFF\xFE", 2) + Utf16Le(L"var s = \"" + korean + L"#\";\r\n"),
       L"var s = \"" + korean + L"#\";\r\n"},
      {L"big.js", std::string("\xFE\xFF", 2) + Utf16Be(L"var s = \"" + korean + L"#\";\r\n"),
       L"var s = \"" + korean + L"#\";\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, c.bytes);
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    EXPECT_EQ(CString(c.shown.c_str()), PaneText(view->GetPane()));
    // Unchanged text saved: the same bytes. An edit: only the edit differs.
    ASSERT_TRUE(view->SaveScript());
    Close(frame, IDNO);
    EXPECT_EQ(c.bytes, ReadBytes(file));
    frame = NxdOpenScriptWindow(nullptr, file.wstring().c_str());
    ASSERT_NE(frame, nullptr);
    view = frame->GetScriptView();
    CString text = PaneText(view->GetPane());
    text.Replace(L"#", (korean + L"!").c_str());
    view->GetPane().SetText(text);
    ASSERT_TRUE(view->SaveScript());
    Close(frame, IDNO);
    std::string expected = c.bytes;
    const bool big = c.name[0] == L'b';
    std::string edit = c.name[0] == L'k' ? std::string("\xC7\xD1\xB1\xDB!") : Utf16(korean + L"!", big);
    std::string mark = c.name[0] == L'k' ? std::string("#") : Utf16(L"#", big);
    expected.replace(expected.find(mark), mark.size(), edit);
    EXPECT_EQ(expected, ReadBytes(file));
  }
}

// A file is shown as its encoding reads it, whichever way the window takes
// it in: a plain ASCII file as it stands, with its functions known; after a
// UTF-8 mark; one byte of the ANSI code page that is no ASCII; UTF-16 whose
// bytes are all ASCII letters (the characters are not).
TEST_F(ScriptDocTest, EachFileShowsTheTextItsEncodingReads) {
  struct Case {
    LPCWSTR name;
    std::string bytes;
    std::wstring shown;
    LPCWSTR function;  // a function the window knows (null: none)
  } const cases[] = {
      {L"plain.js", "function plain(a)\r\n{\r\n\treturn a; // \"}\"\r\n}\n", L"function plain(a)\r\n{\r\n\treturn a; // \"}\"\r\n}\n",
       L"plain"},
      {L"marked.js", "\xEF\xBB\xBF" "function marked() {}\r\n", L"function marked() {}\r\n", L"marked"},
      {L"latin.js", "function latin() { return \"caf\xE9\"; }\r\n", L"function latin() { return \"caf\u00e9\"; }\r\n",
       L"latin"},
      {L"letters.js", std::string("\xFF\xFE", 2) + "AABB", L"\u4141\u4242", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, c.bytes);
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    EXPECT_EQ(c.shown, std::wstring((LPCWSTR)PaneText(view->GetPane())));
    const int utf8 = ::WideCharToMultiByte(CP_UTF8, 0, c.shown.c_str(), (int)c.shown.size(), nullptr, 0, nullptr, nullptr);
    EXPECT_EQ((long)utf8, view->GetPane().GetLength());
    ASSERT_NE(nullptr, view->GetDocumentScript());
    if (c.function) EXPECT_TRUE(view->GetDocumentScript()->HasFunction(c.function));
    Close(frame, IDNO);
  }
}

// A file holding a zero character opens whole, the zero and all behind it
// in the pane, and an unchanged save writes the same bytes back: ASCII
// around the zero, non-ASCII text after it, UTF-16 with a zero unit.
TEST_F(ScriptDocTest, AFileWithAZeroCharacterOpensWhole) {
  using namespace std::string_literals;
  struct Case {
    LPCWSTR name;
    std::string bytes;
    std::wstring shown;
  } const cases[] = {
      {L"zero.js", "var a = 1;\0var b = 2;\r\n"s, L"var a = 1;\0var b = 2;\r\n"s},
      {L"zeroutf8.js", "var a;\0var s = \"caf\xC3\xA9\";\r\n"s, L"var a;\0var s = \"caf\u00e9\";\r\n"s},
      {L"zerowide.js", "\xFF\xFE"s + Utf16Le(L"a\0b"s), L"a\0b"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, c.bytes);
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    const CString shown = PaneText(view->GetPane());
    EXPECT_EQ(c.shown, std::wstring((LPCWSTR)shown, shown.GetLength()));
    EXPECT_FALSE(view->IsModified());
    ASSERT_TRUE(view->SaveScript());
    Close(frame, IDNO);
    EXPECT_EQ(c.bytes, ReadBytes(file));
  }
}

// A plain ASCII file taken in as it stands is saved back byte for byte, and
// a typed non-ASCII character after it is written in UTF-8 (no mark).
TEST_F(ScriptDocTest, APlainFileSavesItsBytesAndAnEditInUtf8) {
  fs::path file = folder->path() / L"asciisave.js";
  const std::string bytes = "function f()\r\n{\r\n}\r\n";
  CScriptFrame* frame = OpenWritten(file, bytes);
  ASSERT_NE(frame, nullptr);
  CScriptView* view = frame->GetScriptView();
  EXPECT_FALSE(view->IsModified());
  ASSERT_TRUE(view->SaveScript());
  EXPECT_EQ(bytes, ReadBytes(file));
  view->GetPane().GotoPosition(0);
  view->GetPane().SendMessage(WM_CHAR, 0xE9, 1);  // the user types an e with an acute
  EXPECT_TRUE(view->IsModified());
  ASSERT_TRUE(view->SaveScript());
  EXPECT_FALSE(view->IsModified());
  Close(frame, IDNO);
  EXPECT_EQ("\xC3\xA9" + bytes, ReadBytes(file));
}

std::wstring MessagePaneText() {
  CString text;
  g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage)->GetText(text);
  return std::wstring(text.GetString());
}

// A file without a byte-order mark is saved in the encoding its bytes were
// read in: an unchanged save writes the same bytes, an edit elsewhere
// changes only the edit. Bytes of the ANSI code page (also when only the
// start of the file is ASCII, and in a file that declares UTF-8) stay in
// it; UTF-8 bytes stay UTF-8.
TEST_F(ScriptDocTest, AFileIsSavedInTheEncodingItWasReadIn) {
  const std::string ascii(9000, ';');  // more than the start that the encoding is guessed from
  struct Case {
    LPCWSTR name;
    std::string bytes;
    std::wstring shown;
  } const cases[] = {
      {L"ansi.js", "var s = \"caf\xE9\";\r\n", L"var s = \"caf\u00e9\";\r\n"},
      {L"lateansi.js", ascii + "\r\nvar s = \"caf\xE9\";\r\n", std::wstring(9000, L';') + L"\r\nvar s = \"caf\u00e9\";\r\n"},
      {L"utf8.js", "var s = \"caf\xC3\xA9 \xED\x95\x9C\";\r\n", L"var s = \"caf\u00e9 \ud55c\";\r\n"},
      {L"declared.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>caf\xE9</a>\r\n",
       L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>caf\u00e9</a>\r\n"},
      // Bytes of the declared code page that happen to be valid UTF-8 as
      // well ("\xC8\xA3" would read as U+0223) are read in that code page.
      {L"declaredkr.xml", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\xC8\xA3</a>\r\n",
       L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\ud638</a>\r\n"},
  };
  const std::wstring edit = L"// edited\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, c.bytes);
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    EXPECT_EQ(c.shown, std::wstring((LPCWSTR)PaneText(view->GetPane())));
    ASSERT_TRUE(view->SaveScript());
    EXPECT_EQ(c.bytes, ReadBytes(file));
    view->GetPane().SetText((c.shown + edit).c_str());
    ASSERT_TRUE(view->SaveScript());
    EXPECT_EQ(c.bytes + "// edited\r\n", ReadBytes(file));
    Close(frame, IDNO);
  }
  // Text typed into the file that declares its code page is saved in it.
  fs::path file = folder->path() / L"declaredkr.xml";
  CScriptFrame* frame = NxdOpenScriptWindow(nullptr, file.wstring().c_str());
  ASSERT_NE(frame, nullptr);
  frame->GetScriptView()->GetPane().SetText(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\ud638\ud55c</a>\r\n");
  ASSERT_TRUE(frame->GetScriptView()->SaveScript());
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\xC8\xA3\xC7\xD1</a>\r\n", ReadBytes(file));
  Close(frame, IDNO);
}

// Typed text the file's code page cannot hold is not lost: a file that
// declares no encoding is saved whole in UTF-8 and the Message pane says
// so; one that declares its code page is not saved (a box and the Message
// pane say why) and stays modified.
TEST_F(ScriptDocTest, TypedTextTheCodePageCannotHoldIsNotLost) {
  const std::wstring thai = L"\u0e01";  // in neither code page
  struct Case {
    LPCWSTR name;
    std::string bytes;
    BOOL saved;
    std::string after;  // the file after the save
    LPCWSTR said;       // in the Message pane
  } const cases[] = {
      {L"ansityped.js", "var s = \"caf\xE9\";\r\n", TRUE, "var s = \"caf\xC3\xA9\";\r\n// \xE0\xB8\x81\r\n",
       L"holds characters that its code page 1252 cannot hold: it is saved in UTF-8."},
      {L"krtyped.xml", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\xC7\xD1</a>\r\n", FALSE,
       "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a>\xC7\xD1</a>\r\n",
       L"is not saved: it holds characters that code page 949, which the file declares, cannot hold."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    fs::path file = folder->path() / c.name;
    CScriptFrame* frame = OpenWritten(file, c.bytes);
    ASSERT_NE(frame, nullptr);
    CScriptView* view = frame->GetScriptView();
    const CString typed = PaneText(view->GetPane()) + (L"// " + thai + L"\r\n").c_str();
    view->GetPane().SetText(typed);
    g_pMainFrame->GetOutputBar()->ClearPane(g_pMainFrame->GetOutputBar()->GetPane(kPaneMessage));
    {
      vqtest::MessageBoxAnswerer boxes(IDOK);
      EXPECT_EQ(c.saved, view->SaveScript());
      EXPECT_EQ(c.saved ? 0 : 1, boxes.Count());
      if (!c.saved) EXPECT_NE(std::wstring::npos, boxes.LastText().find(c.said)) << boxes.LastText();
    }
    EXPECT_NE(std::wstring::npos, MessagePaneText().find(c.said)) << MessagePaneText();
    EXPECT_EQ(!c.saved, view->IsModified() != FALSE);
    EXPECT_EQ(c.after, ReadBytes(file));
    Close(frame, IDNO);
    if (!c.saved) continue;
    // Opened again, the file shows what was typed; a save keeps UTF-8.
    frame = NxdOpenScriptWindow(nullptr, file.wstring().c_str());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(typed, PaneText(frame->GetScriptView()->GetPane()));
    ASSERT_TRUE(frame->GetScriptView()->SaveScript());
    EXPECT_EQ(c.after, ReadBytes(file));
    Close(frame, IDNO);
  }
}

// The script panes of a script window and of a form window show the script
// library's built-in function names as keywords, like the language's words.
TEST_F(ScriptDocTest, BuiltInFunctionNamesAreKeywords) {
  int count = 0;
  const _EXPR_FUNC_INFO* rows = Qz_ExprObject::GetIntFuncMap(&count);
  ASSERT_GT(count, 1);
  const std::wstring first = rows[0].name, last = rows[count - 1].name;
  const std::wstring text = L"var x = " + first + L"(1) + " + last + L"(2) + unknownName(3);\r\n";
  auto styleAt = [](CSciTE& pane, const std::wstring& all, const std::wstring& word) {
    pane.Send(4003 /*SCI_COLOURISE*/, 0, -1);
    return (int)pane.Send(2010 /*SCI_GETSTYLEAT*/, (WPARAM)all.find(word));
  };
  WriteBytes(ScriptFile(L"common.js"), CStringA(text.c_str()).GetString());
  ProjectScriptItem* item = ScriptRecord(L"common.js");
  ASSERT_NE(item, nullptr);
  item->m_strFileTime = NxdFileTimeText(item->m_strPath);
  CScriptFrame* frame = OpenScript(L"common.js");
  ASSERT_NE(frame, nullptr);
  CSciTE& pane = frame->GetScriptView()->GetPane();
  pane.SetText(text.c_str());
  const int keyword = styleAt(pane, text, L"var");
  EXPECT_EQ(5, keyword);
  EXPECT_EQ(keyword, styleAt(pane, text, first));
  EXPECT_EQ(keyword, styleAt(pane, text, last));
  EXPECT_NE(keyword, styleAt(pane, text, L"unknownName"));
  Close(frame, IDNO);

  CChildView* form = fwtest::OpenFormItem(Tree(), FindChild(Tree(), FindChild(Tree(), TVI_ROOT, L"Main"), L"main"));
  ASSERT_NE(form, nullptr);
  CSciTE& script = form->GetScriptPane();
  script.SetText(text.c_str());
  EXPECT_EQ(keyword, styleAt(script, text, first));
  EXPECT_EQ(keyword, styleAt(script, text, last));
  EXPECT_NE(keyword, styleAt(script, text, L"unknownName"));
  fwtest::CloseFormWindow(form);
}

// OK in Tools > Options styles the open script and form windows again: a
// new keyword colour reaches their script panes at once.
TEST_F(ScriptDocTest, OptionsOkStylesTheOpenWindowsAgain) {
  // The command writes the options file and the deploy profiles of the
  // program folder: they are put back afterwards.
  const fs::path optionsFile = theApp.m_place.OptionsPath();
  const fs::path profiles = fs::path(theApp.m_place.programFolder) / L"Nxd_Deploy.xml";
  const bool hadOptions = fs::exists(optionsFile), hadProfiles = fs::exists(profiles);
  const std::string optionsBytes = hadOptions ? ReadBytes(optionsFile) : "";
  const std::string profileBytes = hadProfiles ? ReadBytes(profiles) : "";
  const NxdOptions before = theApp.m_options;

  ProjectScriptItem* item = ScriptRecord(L"common.js");
  ASSERT_NE(item, nullptr);
  item->m_strFileTime = NxdFileTimeText(item->m_strPath);
  CScriptFrame* frame = OpenScript(L"common.js");
  ASSERT_NE(frame, nullptr);
  CChildView* form = fwtest::OpenFormItem(Tree(), FindChild(Tree(), FindChild(Tree(), TVI_ROOT, L"Main"), L"main"));
  ASSERT_NE(form, nullptr);
  CSciTE* panes[] = {&frame->GetScriptView()->GetPane(), &form->GetScriptPane()};
  const COLORREF chosen = RGB(0x12, 0x9A, 0x56);
  for (CSciTE* pane : panes) ASSERT_NE((LRESULT)chosen, pane->Send(2481 /*SCI_STYLEGETFORE*/, 5));

  theApp.m_options.fontRows[kStyleKeyword][kColForeColor] = L"#129A56";
  {
    vqtest::WindowQuery options;
    options.caption = L"Options";
    vqtest::DialogDriver ok(options, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDOK, 0); });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_OPTIONS);
    EXPECT_TRUE(ok.Driven());
  }
  for (CSciTE* pane : panes) EXPECT_EQ((LRESULT)chosen, pane->Send(2481 /*SCI_STYLEGETFORE*/, 5));

  fwtest::CloseFormWindow(form);
  Close(frame, IDNO);
  theApp.m_options = before;
  NxdSetEditorOptions(&theApp.m_options);
  if (hadOptions) WriteBytes(optionsFile, optionsBytes);
  else fs::remove(optionsFile);
  if (hadProfiles) WriteBytes(profiles, profileBytes);
  else fs::remove(profiles);
}

// A script window in the main frame, for the eye.
TEST_F(ScriptDocTest, ScreenshotOfAScriptWindow) {
  WriteBytes(ScriptFile(L"common.js"),
             "// Shared helpers\r\nfunction init()\r\n{\r\n\tvar count = 10;\r\n\treturn \"ready\";\r\n}\r\n");
  ProjectScriptItem* item = ScriptRecord(L"common.js");
  ASSERT_NE(item, nullptr);
  item->m_strFileTime = NxdFileTimeText(item->m_strPath);
  CScriptFrame* frame = OpenScript(L"common.js");
  ASSERT_NE(frame, nullptr);
  frame->GetScriptView()->GetPane().ToggleLineMarker(2, MARKER_BOOKMARK, MASK_BOOKMARK);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"scriptdoc_window.png").wstring()));
}

}  // namespace

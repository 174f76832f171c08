// Documents and templates: matching paths with the designer's document
// strings, single-document templates opened invisibly and reused, reading and
// writing through archives (a failed save keeps the old file), the save
// prompt, the recent-file list, the command line and shell registration.
#include <gtest/gtest.h>
#include "frame_test_util.h"
#include <memory>

using namespace frametest;

namespace {

// Exercises documents, archives, templates, the command line, the recent-file list and shell
// registration against real files, windows, menus and registry keys. A small document class with a
// text and a number stands in for a program's own, and can be told to run out of disk space while
// saving. Files go to one folder named after the process, created on first use and shared by the
// tests. Several tests change the application object or the user's registry and put it back at
// their end, so those last steps matter as much as the checks.
std::wstring TempFolder() {
  static std::wstring folder = [] {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    std::wstring f = std::wstring(base) + L"vqdoctests-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(f.c_str(), nullptr);
    return f;
  }();
  return folder;
}

// Only builds the path; a test that needs the file to exist, or not to, arranges that itself.
std::wstring TempFile(const wchar_t* name) { return TempFolder() + L"\\" + name; }

// A file that can't be opened reads as an empty string, the same as an empty file. Denying nothing
// in the share mode lets it read beside another open handle.
std::string ReadBytes(const std::wstring& path) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) return std::string();
  std::string bytes((size_t)file.GetLength(), '\0');
  if (!bytes.empty()) file.Read(&bytes[0], (UINT)bytes.size());
  return bytes;
}

// Leaves out directories, and with them the "." and ".." entries. Counting before and after a
// failed save shows whether a temporary file was left behind.
int FilesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  int count = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) count++;
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return count;
}

// A document of a text and a number, written through an archive.
class CTextDoc : public CDocument {
  DECLARE_DYNCREATE(CTextDoc)
 public:
  CString m_text;
  int m_number = 0;
  // Zero means no limit, and GetFile then uses the ordinary file.
  UINT m_failWritesAfter = 0;  // > 0: the file refuses writes after that many bytes
  // Both directions must name the fields in the same order, as the archive stores no field names.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << m_text << m_number;
    else ar >> m_text >> m_number;
  }
  // Resets what Serialize stores; a field added there needs clearing here too, or a reused
  // document would show the previous one's value.
  void DeleteContents() override {
    m_text.Empty();
    m_number = 0;
  }
  CFile* GetFile(LPCWSTR path, UINT flags, CFileException* error) override;
};
IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

// A file on a disk that is full after some bytes.
class CFullDiskFile : public CFile {
 public:
  // Bytes that may still be written.
  UINT room;
  explicit CFullDiskFile(UINT bytes) : room(bytes) {}
  // Writes the part that fits before failing, as a real disk does. With 100 bytes of room, a write
  // of 60 succeeds and leaves 40; a write of 50 then stores 40 bytes and returns FALSE, and later
  // writes of any data fail as well.
  BOOL Write(const void* buffer, UINT count) override {
    if (count > room) {
      CFile::Write(buffer, room);
      room = 0;
      return FALSE;
    }
    room -= count;
    return CFile::Write(buffer, count);
  }
};

CFile* CTextDoc::GetFile(LPCWSTR path, UINT flags, CFileException* error) {
  // Only opening for writing gets the limited file, so a document with a limit can still load
  // normally.
  if (!m_failWritesAfter || !(flags & CFile::modeWrite)) return CDocument::GetFile(path, flags, error);
  auto* file = new CFullDiskFile(m_failWritesAfter);
  if (!file->Open(path, flags, error)) {
    // On failure nothing is handed to the caller, so the file object is freed here; error has the
    // reason from Open.
    delete file;
    return nullptr;
  }
  return file;
}

// Adds nothing to CView; the templates need a view class they can create at run time.
class CTextView : public CView {
  DECLARE_DYNCREATE(CTextView)
};
IMPLEMENT_DYNCREATE(CTextView, CView)

class CSdiFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSdiFrame)
};
IMPLEMENT_DYNCREATE(CSdiFrame, CFrameWnd)

TEST(DocTemplates, TheDesignersDocumentStringsChooseTheTemplate) {
  CDocManager manager;
  auto* form = new CMultiDocTemplate(IDR_FORM, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                     RUNTIME_CLASS(CTextView));
  auto* global = new CMultiDocTemplate(IDR_GLOBAL, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CTextView));
  auto* script = new CMultiDocTemplate(IDR_SCRIPT, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CTextView));
  manager.AddDocTemplate(form);
  manager.AddDocTemplate(global);
  manager.AddDocTemplate(script);
  CString part;
  ASSERT_TRUE(script->GetDocString(part, CDocTemplate::filterName));
  EXPECT_EQ(CString(L"Script Files (*.js;*.xml)"), part);
  // A part that is present but empty still counts as found: the call succeeds and gives an empty
  // text.
  EXPECT_TRUE(form->GetDocString(part, CDocTemplate::windowTitle));
  EXPECT_EQ(CString(), part);
  // The best template; a tie keeps the first registered.
  struct Case {
    const wchar_t* path;
    CDocTemplate* best;
    CDocTemplate::Confidence confidence;
  } cases[] = {{L"a.xml", form, CDocTemplate::yesAttemptNative},
               {L"a.js", script, CDocTemplate::yesAttemptNative},
               {L"A.JS", script, CDocTemplate::yesAttemptNative},
               {L"a.ds", global, CDocTemplate::yesAttemptNative},
               {L"a.sxml", form, CDocTemplate::yesAttemptForeign},
               {L"noextension", form, CDocTemplate::yesAttemptForeign}};
  for (const Case& c : cases) {
    CDocTemplate* best = nullptr;
    // Starting at noAttempt means a template that refuses the path is never chosen.
    CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
    for (POSITION pos = manager.GetFirstDocTemplatePosition(); pos;) {
      CDocTemplate* t = manager.GetNextDocTemplate(pos);
      CDocument* match = nullptr;
      CDocTemplate::Confidence confidence = t->MatchDocType(c.path, match);
      // The comparison must be strict: with >= a tie would go to the last template registered.
      if (confidence > bestConfidence) {
        bestConfidence = confidence;
        best = t;
      }
    }
    EXPECT_EQ(c.best, best) << c.path;
    EXPECT_EQ(c.confidence, bestConfidence) << c.path;
  }
  // A document open with that path: 5, and the document.
  auto* doc = static_cast<CTextDoc*>(script->CreateNewDocument());
  // FALSE keeps the path out of the recent-file list. No such file exists on the disk; the match
  // is made on the document's path alone, and again ignores case.
  doc->SetPathName(TempFile(L"open.js").c_str(), FALSE);
  CDocument* match = nullptr;
  EXPECT_EQ(CDocTemplate::yesAlreadyOpen, script->MatchDocType(TempFile(L"OPEN.JS").c_str(), match));
  EXPECT_EQ(doc, match);
  // This document never got a frame whose closing would end it, so the test deletes it.
  delete doc;
}

TEST(DocArchive, NumbersAndTextsComeBackAndAShortFileFails) {
  std::wstring path = TempFile(L"archive.bin");
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, 128);  // small buffer: several flushes
    // The values sit at the edges of their types: a negative int, a DWORD with all bits set and a
    // LONGLONG that needs more than 32 bits, so a wrong width or sign would show.
    ar << (BYTE)7 << (WORD)0xBEEF << -5 << (DWORD)0xFFFFFFFF << (LONGLONG)-1234567890123LL << 2.5 << true;
    // The last text has 300 characters, more than the 128-byte buffer holds, so it must be split
    // when written and put together again when read.
    ar << CString(L"") << CString(L"\x4E2D\x6587 text") << CString(L'x', 300);
    // Writes out what the buffer still holds while the file is open. The end of the block then
    // closes the file before it is opened for reading.
    ar.Close();
  }
  CFile file(path.c_str(), CFile::modeRead);
  CArchive ar(&file, CArchive::load, 128);
  BYTE b = 0;
  WORD w = 0;
  int i = 0;
  DWORD d = 0;
  LONGLONG ll = 0;
  double real = 0;
  bool flag = false;
  // Starts with a text so that reading an empty one is seen to replace it.
  CString empty(L"not empty"), text, longText;
  // The types and order must repeat those of the writing side exactly.
  ar >> b >> w >> i >> d >> ll >> real >> flag >> empty >> text >> longText;
  EXPECT_FALSE(ar.IsFailed());
  EXPECT_EQ(7, b);
  EXPECT_EQ(0xBEEF, w);
  EXPECT_EQ(-5, i);
  EXPECT_EQ(0xFFFFFFFFu, d);
  EXPECT_EQ(-1234567890123LL, ll);
  EXPECT_EQ(2.5, real);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(CString(L"\x4E2D\x6587 text"), text);
  EXPECT_EQ(CString(L'x', 300), longText);
  // Past the end: zero, the failure flag and a recorded end-of-file error.
  AfxClearLastException();
  // Starts at 99 so that the zero below proves the failed read did set it.
  int more = 99;
  ar >> more;
  EXPECT_EQ(0, more);
  EXPECT_TRUE(ar.IsFailed());
  auto* error = DYNAMIC_DOWNCAST(CFileException, AfxGetLastException());
  // The downcast gives null if the last error is of another type, and the test must stop before
  // using it.
  ASSERT_NE(nullptr, error);
  EXPECT_EQ(CFileException::endOfFile, error->m_cause);
}

TEST(DocArchive, ADamagedTextLengthFailsWithoutReadingOn) {
  std::wstring path = TempFile(L"damaged.bin");
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    // Claims 2147483632 characters with four bytes behind it. A reader that believed the length
    // would try to allocate gigabytes before noticing the end of the file.
    DWORD hugeLength = 0x7FFFFFF0;
    file.Write(&hugeLength, sizeof hugeLength);
    file.Write("abcd", 4);
  }
  CFile file(path.c_str(), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  // The old text must be gone after the failure; keeping it would look like a successful read.
  CString text(L"old");
  ar >> text;
  EXPECT_TRUE(ar.IsFailed());
  EXPECT_TRUE(text.IsEmpty());
}

class Documents : public ::testing::Test {
 protected:
  // Runs after a test stopped by a failed ASSERT too, so the next one doesn't start with a pointer
  // to a destroyed main window or with leftover temporary window objects.
  void TearDown() override {
    App().m_pMainWnd = nullptr;
    DrainQuit();
    AfxDeleteTempMaps();
  }
};

TEST_F(Documents, SavedDocumentsOpenAgainAndAFailedSaveKeepsTheOldFile) {
  // Answers the boxes the two failures below bring up, which would otherwise hold the test. Its
  // count runs on through the test, so the second failure waits for 2.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::wstring path = TempFile(L"doc.txtdoc");
  CTextDoc doc;
  // The document lives on the stack, so it must not delete itself when it is closed.
  doc.m_bAutoDelete = FALSE;
  doc.m_text = L"first";
  doc.m_number = 42;
  doc.SetModifiedFlag();
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  EXPECT_FALSE(doc.IsModified());
  // The bytes and the file count after the good save are the baseline for the failed one.
  std::string saved = ReadBytes(path);
  int files = FilesIn(TempFolder());

  CTextDoc again;
  again.m_bAutoDelete = FALSE;
  ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
  EXPECT_EQ(CString(L"first"), again.m_text);
  EXPECT_EQ(42, again.m_number);
  EXPECT_FALSE(again.IsModified());

  // The disk fills during the save: the old file stays whole, no stray file is left.
  doc.m_text = CString(L'y', 5000);
  // The text of 5000 characters can't fit in 100 bytes, so the write breaks off in the middle of
  // the data.
  doc.m_failWritesAfter = 100;
  doc.SetModifiedFlag();
  EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
  // The document must stay modified, or it could be closed without a prompt and the changes lost.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(saved, ReadBytes(path));
  EXPECT_EQ(files, FilesIn(TempFolder()));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(L"Failed to save document.", boxes.LastText());

  // A file that cannot be read fails with the file's error and keeps nothing half read.
  EXPECT_FALSE(again.OnOpenDocument(TempFile(L"missing.txtdoc").c_str()));
  ASSERT_TRUE(boxes.WaitForCount(2));
  // Looks only for the file's name, since the rest of the text depends on the error.
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"missing.txtdoc"));
}

TEST_F(Documents, SaveModifiedAsksOnlyForModifiedDocuments) {
  std::wstring path = TempFile(L"ask.txtdoc");
  ::DeleteFileW(path.c_str());
  CTextDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.SetPathName(path.c_str(), FALSE);
  EXPECT_EQ(CString(L"ask.txtdoc"), doc.GetTitle());
  // The answer says whether the caller may go on: "No" goes on without writing, "Cancel" stops,
  // and "Yes" goes on after a save. In the last case the document is unmodified, so no box appears
  // and nothing is written although IDYES is ready.
  struct Case {
    int button;
    BOOL modified;
    BOOL answer;
    bool asked;
    bool written;
  } cases[] = {{IDNO, TRUE, TRUE, true, false},
               {IDCANCEL, TRUE, FALSE, true, false},
               {IDYES, TRUE, TRUE, true, true},
               {IDYES, FALSE, TRUE, false, false}};
  for (const Case& c : cases) {
    ::DeleteFileW(path.c_str());
    // A new answerer for each case makes its count start again at zero.
    vqtest::MessageBoxAnswerer boxes(c.button);
    doc.SetModifiedFlag(c.modified);
    EXPECT_EQ(c.answer, doc.SaveModified()) << c.button;
    EXPECT_EQ(c.asked ? 1 : 0, boxes.Count());
    if (c.asked) {
      EXPECT_EQ(L"Save changes to ask.txtdoc?", boxes.LastText());
    }
    // The file was deleted at the top of the pass, so its existence means this pass wrote it.
    EXPECT_EQ(c.written, ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) << c.button;
  }
}

// The document manager of a program that starts its document invisibly.
class CInvisibleDocManager : public CDocManager {
 public:
  // Opens the first template without asking which one, passing no path for a new document and
  // FALSE for visible. At least one template must have been added before.
  void OnFileNew() override {
    auto* t = static_cast<CDocTemplate*>(m_templateList.GetHead());
    t->OpenDocumentFile(nullptr, FALSE);
  }
};

TEST_F(Documents, ASingleDocumentTemplateStartsInvisiblyAndReusesItsDocumentAndFrame) {
  // An application of its own document manager, as the simulator has.
  CDocManager* savedManager = App().m_pDocManager;
  // The application object is shared by the tests of this process; its own manager and command
  // line go back at the end.
  App().m_pDocManager = new CInvisibleDocManager;
  auto* sdi = new CSingleDocTemplate(IDR_SDI, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CSdiFrame),
                                     RUNTIME_CLASS(CTextView));
  App().AddDocTemplate(sdi);
  CCommandLineInfo info;
  LPWSTR savedLine = App().m_lpCmdLine;
  App().m_lpCmdLine = const_cast<LPWSTR>(L"");
  App().ParseCommandLine(info);
  EXPECT_EQ(CCommandLineInfo::FileNew, info.m_nShellCommand);
  // The FileNew command arrives at OnFileNew of the manager above, which is what keeps the new
  // frame hidden.
  ASSERT_TRUE(App().ProcessShellCommand(info));
  CWnd* main = App().m_pMainWnd;
  ASSERT_NE(nullptr, main);
  // The plain handle serves to show later that the same window was reused, and that it is gone
  // after closing, when the CWnd can no longer be relied on.
  HWND hMain = main->m_hWnd;
  EXPECT_FALSE(::IsWindowVisible(hMain)) << "started invisibly";
  CTextDoc* doc = static_cast<CTextDoc*>(sdi->m_pOnlyDoc);
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ(CString(L"Untitled"), doc->GetTitle());
  CString title;
  main->GetWindowText(title);
  EXPECT_EQ(CString(L"Untitled - Velquin320"), title);

  // The next document reuses both.
  std::wstring path = TempFile(L"second.txtdoc");
  {
    // A separate document writes the file, so the template's own document can get the text only by
    // loading it.
    CTextDoc writer;
    writer.m_bAutoDelete = FALSE;
    writer.m_text = L"second";
    ASSERT_TRUE(writer.OnSaveDocument(path.c_str()));
  }
  // The same pointer comes back: the open document is loaded anew, not replaced by a second one.
  EXPECT_EQ(doc, App().OpenDocumentFile(path.c_str()));
  EXPECT_EQ(CString(L"second"), doc->m_text);
  EXPECT_EQ(CString(L"second.txtdoc"), doc->GetTitle());
  EXPECT_EQ(hMain, App().m_pMainWnd->m_hWnd);
  main->GetWindowText(title);
  EXPECT_EQ(CString(L"second.txtdoc - Velquin320"), title);

  ::SendMessageW(hMain, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hMain));
  EXPECT_EQ(nullptr, sdi->m_pOnlyDoc) << "closing the frame closed the document";
  // The frame and its document are closed by now, so nothing still uses the template that goes
  // with this manager.
  delete App().m_pDocManager;
  App().m_pDocManager = savedManager;
  App().m_lpCmdLine = savedLine;
}

TEST(DocCommandLine, AnSdiProgramStartsInvisiblyThroughProcessShellCommand) {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe);
  // Keeps the trailing backslash. The demo program must lie in the same folder as the test
  // program.
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  // The quotes keep a folder name with spaces in one piece. The switch is one the parser doesn't
  // know, so the program should still start with a new document.
  std::wstring command = L"\"" + folder + L"mfcframe_sdidemo.exe\" -someswitch";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Its frame exists with its title, and stays hidden.
  HWND frame = nullptr;
  vqtest::PumpUntil([&] { return (frame = ::FindWindowW(nullptr, L"Untitled - Velquin320")) != nullptr; }, 10000);
  EXPECT_NE(nullptr, frame) << "the program made no frame";
  if (frame) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(frame, &owner);
    // Another window could carry the same title; the process id proves that the frame belongs to
    // the program started here.
    EXPECT_EQ(pi.dwProcessId, owner);
    // Waits a little so that a frame shown late, after its creation, is caught as well.
    vqtest::PumpFor(300);
    EXPECT_FALSE(::IsWindowVisible(frame));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
  }
  // Closing the hidden frame must end the whole program, not just the window.
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi.hProcess, 25000));
  // Starts at 1 so that a failed query can't pass for a clean exit.
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(0u, code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

TEST(DocCommandLine, ArgumentsBecomeShellCommands) {
  // Both "/" and "-" start a switch. With /pt the word after the file is the printer, and the
  // driver and port follow it. -Embedding sets its own flag and leaves the command at FileNew.
  struct Case {
    const wchar_t* line;
    int command;
    const wchar_t* file;
    const wchar_t* printer;
    BOOL embedded;
  } cases[] = {
      {L"", CCommandLineInfo::FileNew, L"", L"", FALSE},
      {L"\"c:\\my files\\a.xml\"", CCommandLineInfo::FileOpen, L"c:\\my files\\a.xml", L"", FALSE},
      {L"/p a.xml", CCommandLineInfo::FilePrint, L"a.xml", L"", FALSE},
      {L"/pt a.xml Printer Driver Port", CCommandLineInfo::FilePrintTo, L"a.xml", L"Printer", FALSE},
      {L"-Embedding", CCommandLineInfo::FileNew, L"", L"", TRUE},
      {L"/Regserver", CCommandLineInfo::AppRegister, L"", L"", FALSE},
      {L"-unregister", CCommandLineInfo::AppUnregister, L"", L"", FALSE},
      {L"-daemon -component", CCommandLineInfo::FileNew, L"", L"", FALSE},  // the program's own switches
  };
  LPWSTR savedLine = App().m_lpCmdLine;
  for (const Case& c : cases) {
    // A fresh object for each line, since parsing only adds to what it already holds.
    CCommandLineInfo info;
    App().m_lpCmdLine = const_cast<LPWSTR>(c.line);
    App().ParseCommandLine(info);
    EXPECT_EQ(c.command, info.m_nShellCommand) << c.line;
    EXPECT_EQ(CString(c.file), info.m_strFileName) << c.line;
    EXPECT_EQ(CString(c.printer), info.m_strPrinterName) << c.line;
    EXPECT_EQ(c.embedded, info.m_bRunEmbedded) << c.line;
  }
  // The pointer was aimed at the texts of the table above, which end with this test.
  App().m_lpCmdLine = savedLine;
}

TEST(DocRecentFiles, PathsOfDocumentsJoinTheListAndItsMenu) {
  // Room for four entries, of which two get used.
  App().LoadStdProfileSettings(4);
  ASSERT_NE(nullptr, App().m_pRecentFileList);
  CTextDoc doc;
  doc.m_bAutoDelete = FALSE;
  // Without FALSE as second argument the path joins the recent-file list. The files are never
  // created; the list holds only their paths.
  doc.SetPathName(TempFile(L"one.txtdoc").c_str());
  doc.SetPathName(TempFile(L"two & more.txtdoc").c_str());
  CRecentFileList& list = *App().m_pRecentFileList;
  // The newest path comes first.
  EXPECT_EQ(CString(TempFile(L"two & more.txtdoc").c_str()), list[0]);
  EXPECT_EQ(CString(TempFile(L"one.txtdoc").c_str()), list[1]);
  // The menu: the entries take the place of the first one's item.
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, ID_FILE_OPEN, L"&Open");
  ::AppendMenuW(menu, MF_STRING, ID_FILE_MRU_FILE1, L"Recent File");
  ::AppendMenuW(menu, MF_STRING, ID_APP_EXIT, L"E&xit");
  AfxUpdateMenuCmdUI(&App(), CMenu::FromHandle(menu), TRUE);
  // Open, two recent files and Exit: the placeholder was replaced by the first entry and the
  // second was inserted after it.
  ASSERT_EQ(4, ::GetMenuItemCount(menu));
  EXPECT_EQ((UINT)ID_FILE_MRU_FILE1, ::GetMenuItemID(menu, 1));
  // Entries have consecutive command ids counted from ID_FILE_MRU_FILE1, so the id tells which
  // entry was chosen.
  EXPECT_EQ((UINT)ID_FILE_MRU_FILE1 + 1, ::GetMenuItemID(menu, 2));
  EXPECT_EQ((UINT)ID_APP_EXIT, ::GetMenuItemID(menu, 3));
  wchar_t text[MAX_PATH] = {};
  ::GetMenuStringW(menu, 1, text, MAX_PATH, MF_BYPOSITION);
  // The number is the entry's accelerator key.
  EXPECT_EQ(0, wcsncmp(text, L"&1 ", 3)) << text;
  EXPECT_NE(nullptr, wcsstr(text, L"two && more.txtdoc")) << "an ampersand of a name is no accelerator";
  EXPECT_FALSE(::GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED);
  // Emptied: the item comes back with its own text, disabled.
  list.Remove(0);
  // The entries move up when one is removed, so taking index 0 twice empties the list.
  list.Remove(0);
  AfxUpdateMenuCmdUI(&App(), CMenu::FromHandle(menu), TRUE);
  ASSERT_EQ(3, ::GetMenuItemCount(menu));
  ::GetMenuStringW(menu, 1, text, MAX_PATH, MF_BYPOSITION);
  EXPECT_STREQ(L"Recent File", text);
  EXPECT_TRUE(::GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
  ::DestroyMenu(menu);
}

// Reads the unnamed value of a key, and only if it is a string. A missing key, another type or a
// text too long for the buffer all give an empty string.
CString DefaultOf(HKEY root, const CString& key) {
  wchar_t value[256] = {};
  // The size is in bytes: 510 of 512, which keeps one character back for the terminator.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  if (::RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return CString();
  return CString(value);
}

// The user's class, else the machine's.
CString ClassesDefault(const wchar_t* name) {
  CString user = DefaultOf(HKEY_CURRENT_USER, CString(L"Software\\Classes\\") + name);
  return user.IsEmpty() ? DefaultOf(HKEY_CLASSES_ROOT, name) : user;
}

TEST(DocShell, TypesAreRegisteredPerUserWithoutTakingExistingAssociations) {
  // Stands for an extension another program has already claimed. It must be in place before the
  // registration runs, which is then expected to leave it alone.
  const wchar_t kTaken[] = L"Software\\Classes\\.vqc";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kTaken, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, (const BYTE*)L"OtherApp.File", sizeof(L"OtherApp.File"));
  ::RegCloseKey(key);
  // What .xml opens with differs between machines, so it is compared with itself; where there is
  // no association, the check below is skipped.
  CString xmlBefore = ClassesDefault(L".xml");

  CDocManager manager;
  for (UINT id : {(UINT)IDR_SHELL_A, (UINT)IDR_SHELL_B, (UINT)IDR_FORM})
    manager.AddDocTemplate(new CMultiDocTemplate(id, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                                 RUNTIME_CLASS(CTextView)));
  manager.RegisterShellFileTypes(FALSE);
  EXPECT_EQ(CString(L"VqLayerTest.ShellA"), ClassesDefault(L".vqa"));
  EXPECT_EQ(CString(L"VqLayerTest.ShellB"), ClassesDefault(L".vqb"));
  EXPECT_EQ(CString(L"OtherApp.File"), ClassesDefault(L".vqc")) << "an existing association stays";
  if (!xmlBefore.IsEmpty()) {
    EXPECT_EQ(xmlBefore, ClassesDefault(L".xml")) << "the system's association of .xml stays";
  }
  EXPECT_EQ(CString(L"ShellA Document"), ClassesDefault(L"VqLayerTest.ShellA"));
  CString command = ClassesDefault(L"VqLayerTest.ShellA\\shell\\open\\command");
  // The quotes around %1 make a path with spaces arrive as one argument.
  EXPECT_NE(-1, command.Find(L"\"%1\""));
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // Found at position 0: the command begins with this program's full path in quotes.
  EXPECT_EQ(0, command.Find(CString(L"\"") + exe + L"\""));
  // Nothing went to the machine's keys.
  HKEY machine = nullptr;
  // The open has to fail, which shows that registering needs no rights to the machine's part of
  // the registry.
  EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\VqLayerTest.ShellA", 0, KEY_READ,
                                           &machine));

  manager.UnregisterShellFileTypes();
  // Unregistering takes away the entries made above.
  EXPECT_EQ(CString(), ClassesDefault(L".vqa"));
  EXPECT_EQ(CString(), ClassesDefault(L"VqLayerTest.ShellB"));
  // The other program's association survives unregistering as well.
  EXPECT_EQ(CString(L"OtherApp.File"), ClassesDefault(L".vqc"));
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kTaken);
}

}  // namespace

// Module records, the resource chain with clashing ids, extension modules and
// their window classes, and the bare-process probe.
#include "test_dlls.h"
#include "test_ids.h"

namespace {

// Checks where resources, window classes and module records are found while the test DLLs are
// loaded, switched to and freed. Small helpers look up a dialog, its caption or a string under the
// resource handle in force, so a test sets the handle or module state first and then compares what
// they return. The unload test repeats load, use and free to catch leftovers, and the last test
// runs a separate program and judges its exit code.
HINSTANCE Program() { return GetModuleHandleW(nullptr); }
HINSTANCE DialogHandle() { return AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_CLASH), RT_DIALOG); }
// The caption of dialog 133 as the chain finds it.
CString DialogCaption() {
  HINSTANCE h = DialogHandle();
  if (!h) return L"";
  // The dialog is made only to read its caption. Its procedure handles no message and returns
  // FALSE, which leaves everything to the default dialog handling.
  HWND dlg = CreateDialogParamW(h, MAKEINTRESOURCEW(IDD_CLASH), nullptr,
                                [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  if (!dlg) return L"";
  WCHAR caption[64] = {};
  GetWindowTextW(dlg, caption, 64);
  DestroyWindow(dlg);
  return caption;
}

CString Text(UINT id) {
  CString s;
  // The result is ignored: a failed load leaves s empty, so a missing id comes back as empty text.
  s.LoadString(id);
  return s;
}

TEST(ResourceChain, ClashingIdsResolveByTheLookupOrder) {
  LoadedDll ext(kExtensionDll);
  LoadedDll regular(kRegularDll);
  ASSERT_TRUE(ext.module() && regular.module());
  HMODULE chain[8];
  ASSERT_GE(AfxGetResourceChain(chain, 8), 1);
  // The regular DLL was loaded later but does not take the front place.
  EXPECT_EQ(chain[0], ext.module()) << "the newest extension comes first";

  struct Row {
    const char* situation;
    HINSTANCE current;  // the resource handle during the lookup
    HINSTANCE dialogFrom;
    const wchar_t* caption;
    const wchar_t* clashText;
    const wchar_t* extOnlyText;
  } rows[] = {
      {"not switched", Program(), Program(), L"Program dialog", L"clash from the program",
       L"only the extension has this"},
      {"switched to the extension", ext.module(), ext.module(), L"Extension dialog", L"clash from the extension",
       L"only the extension has this"},
      {"switched to the regular DLL", regular.module(), regular.module(), L"Regular DLL dialog",
       L"clash from the regular DLL", L"only the extension has this"},
  };
  for (const Row& row : rows) {
    HINSTANCE previous = AfxGetResourceHandle();
    // Only the resource handle changes here, not the module state. The clashing ids follow the
    // handle, while the string that only the extension has is found through the chain in all three
    // rows.
    AfxSetResourceHandle(row.current);
    EXPECT_EQ(AfxGetResourceHandle(), row.current) << row.situation;
    EXPECT_EQ(DialogHandle(), row.dialogFrom) << row.situation;
    EXPECT_EQ(DialogCaption(), row.caption) << row.situation;
    EXPECT_EQ(Text(IDS_CLASH), row.clashText) << row.situation;
    EXPECT_EQ(Text(IDS_EXT_ONLY), row.extOnlyText) << row.situation;
    AfxSetResourceHandle(previous);
  }
  EXPECT_EQ(AfxGetResourceHandle(), Program());

  // The extension runs in the program's scope; switching around its own
  // dialogs gives it its own resources.
  CString s;
  EXPECT_TRUE(ext.Get<LoadTextFn>("LoadText")(IDS_CLASH, s));
  EXPECT_EQ(s, L"clash from the program");
  EXPECT_TRUE(ext.Get<LoadOwnTextFn>("LoadOwnText")(IDS_CLASH, s));
  EXPECT_EQ(s, L"clash from the extension");
  EXPECT_EQ(ext.Get<FindDialogFn>("FindDialog")(), Program());
  // The regular DLL in its own scope sees its own first.
  EXPECT_TRUE(regular.Get<LoadTextFn>("LoadText")(IDS_CLASH, s));
  EXPECT_EQ(s, L"clash from the regular DLL");
  EXPECT_EQ(regular.Get<FindDialogFn>("FindDialog")(), regular.module());
  // The regular DLL's own resources come first, but an id they lack must still be found through
  // the chain from inside its scope.
  EXPECT_TRUE(regular.Get<LoadTextFn>("LoadText")(IDS_EXT_ONLY, s));
  EXPECT_EQ(s, L"only the extension has this");
}

TEST(ResourceChain, TheLayerComesLast) {
  // The program has no text for the two parse ids, so the lookup runs through to the layer. The
  // idle message is an id of the same kind that the program does define, and the program is
  // searched earlier.
  EXPECT_EQ(Text(AFX_IDP_PARSE_INT), L"Please enter an integer.");
  EXPECT_EQ(Text(AFX_IDP_PARSE_RANGE), L"Please enter a value between %1 and %2.");
  EXPECT_EQ(Text(AFX_IDS_IDLEMESSAGE), L"Program idle") << "a program's own standard text wins";
  EXPECT_EQ(AfxFindStringResourceHandle(AFX_IDP_PARSE_INT), AfxGetLayerInstance());
  for (UINT cursor : {AFX_IDC_VSPLITBAR, AFX_IDC_HSPLITBAR}) {
    // LoadCursorW works on cursor groups, so the lookup has to ask for RT_GROUP_CURSOR to find the
    // module that it can load from.
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(cursor), RT_GROUP_CURSOR);
    EXPECT_EQ(h, AfxGetLayerInstance());
    HCURSOR c = LoadCursorW(h, MAKEINTRESOURCEW(cursor));
    EXPECT_NE(c, nullptr);
  }
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(4321), RT_DIALOG), nullptr);
  CString missing = L"kept";
  // A failed load must not touch the target; the Text helper depends on this for its empty result.
  EXPECT_FALSE(missing.LoadString(4321));
  EXPECT_EQ(missing, L"kept");
  WCHAR buffer[8];
  // The size of 8 includes the null, so "clash from the program" is cut to 7 characters, and the
  // return value is the length after the cut.
  EXPECT_EQ(AfxLoadString(IDS_CLASH, buffer, 8), 7);
  EXPECT_STREQ(buffer, L"clash f");
}

class ModuleUnload : public ::testing::TestWithParam<TestDll> {};

// Plug-ins are loaded and freed again and again: each unload must take the
// module out of the chain and unregister its classes, or the next load
// would find a class with a dead window procedure.
TEST_P(ModuleUnload, LeavesNoEntryAndNoClass) {
  bool ext = IsExtensionDll(GetParam());
  // The program's own class of the same attributes outlives the module's.
  LPCWSTR programClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  ASSERT_NE(programClass, nullptr);
  CString programName(programClass);
  // The later rounds are the point of the loop: whatever the first unload left behind shows up
  // when the same DLL comes in again.
  for (int load = 0; load < 3; ++load) {
    LoadedDll dll(GetParam());
    ASSERT_NE(dll.module(), nullptr);
    HMODULE module = dll.module();
    EXPECT_FALSE(dll.Get<ClassExistsFn>("ClassExists")()) << "load " << load << ": a class left from before";
    ASSERT_TRUE(dll.Get<RegisterClassFn>("RegisterExtClass")());
    EXPECT_TRUE(AfxIsClassRecorded(EXT_CLASS_NAME, module));
    HWND w = CreateWindowExW(0, EXT_CLASS_NAME, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    ASSERT_NE(w, nullptr);
    // The answer comes from the window procedure in the DLL, which shows that the class leads to
    // the code loaded in this round.
    EXPECT_EQ(SendMessageW(w, WM_APP, 0, 0), EXT_WINDOW_ANSWER);
    // The window has to go before the DLL is freed, since its procedure lives there and Windows
    // does not unregister a class that still has windows.
    DestroyWindow(w);
    if (ext) {
      EXPECT_EQ(Text(IDS_EXT_ONLY), L"only the extension has this");
    }
    // A generated class the module asked for: made for its scope's instance
    // (the program's for an extension module), and the module's own.
    HINSTANCE instance = nullptr;
    LPCWSTR generated = dll.Get<RegisterGeneratedClassFn>("RegisterGeneratedClass")(&instance);
    ASSERT_NE(generated, nullptr);
    // Copied while the module is loaded, because the name is still needed for the lookups after
    // Free.
    CString generatedName(generated);
    EXPECT_EQ(instance, ext ? Program() : module);
    // The program's class has the same style and cursor, and for the extension even the same
    // instance. If the two shared a name, unloading the module would either leave its class behind
    // or take the program's away.
    EXPECT_NE(generatedName, programName) << "load " << load;
    w = CreateWindowExW(0, generatedName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    EXPECT_NE(w, nullptr) << "load " << load;
    DestroyWindow(w);

    dll.Free();
    HMODULE chain[8];
    int n = AfxGetResourceChain(chain, 8);
    // The second bound keeps the loop inside the array whatever count comes back.
    for (int i = 0; i < n && i < 8; ++i) EXPECT_NE(chain[i], module);
    EXPECT_FALSE(AfxIsClassRecorded(EXT_CLASS_NAME, module));
    EXPECT_EQ(Text(IDS_EXT_ONLY), L"") << "no stale entry answers";
    WNDCLASSW wc;
    // This asks Windows, and the next check asks the layer's own record; the class must be gone
    // from both. The handle of a freed DLL serves only as a key here.
    EXPECT_FALSE(GetClassInfoW(instance, generatedName, &wc)) << "load " << load << ": the generated class is left";
    EXPECT_FALSE(AfxIsClassRecorded(generatedName, instance));
    // The unload may take only the module's classes, so the program's must survive each round.
    EXPECT_TRUE(GetClassInfoW(Program(), programName, &wc));
  }
}

INSTANTIATE_TEST_SUITE_P(TestDlls, ModuleUnload, ::testing::Values(kExtensionDll, kRegularDll));

TEST(ModuleRecords, ARegularDllHasItsOwnScope) {
  LoadedDll regular(kRegularDll);
  ASSERT_NE(regular.module(), nullptr);
  // With no switch in force, the current state, the application's state and the program's static
  // state are one and the same record.
  AFX_MODULE_STATE* program = AfxGetModuleState();
  EXPECT_EQ(program, AfxGetAppModuleState());
  EXPECT_EQ(program, AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetInstanceHandle(), Program());
  // The export switches on entry and returns the DLL's record; by the time the pointer arrives
  // here the program's scope is back.
  AFX_MODULE_STATE* dll = regular.Get<ModuleStateFn>("ModuleState")();
  ASSERT_NE(dll, nullptr);
  EXPECT_NE(dll, program);
  EXPECT_EQ(dll->m_hCurrentInstanceHandle, regular.module());
  EXPECT_TRUE(dll->m_bDLL);
  EXPECT_EQ(dll, AfxModuleStateFromInstance(regular.module()));
  EXPECT_EQ(regular.Get<ResourceHandleFn>("ResourceHandle")(), regular.module());
  EXPECT_EQ(AfxGetModuleState(), program) << "the scope is restored after the call";
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    // The switch lasts until the end of the enclosing block, so the braces decide how long the
    // DLL's scope holds.
    AFX_MANAGE_STATE(dll);
    EXPECT_EQ(AfxGetModuleState(), dll);
    EXPECT_EQ(AfxGetInstanceHandle(), regular.module());
    EXPECT_NE(AfxGetModuleThreadState(), nullptr);
    AFX_MODULE_THREAD_STATE* inner = AfxGetModuleThreadState();
    {
      AFX_MANAGE_STATE(program);
      EXPECT_NE(AfxGetModuleThreadState(), inner) << "one record per module scope and thread";
    }
    // Leaving the nested block must bring back the same thread record as before, not a fresh one.
    EXPECT_EQ(AfxGetModuleThreadState(), inner);
  }
  EXPECT_EQ(AfxGetModuleState(), program);
  // The address of a function in the program is enough to find the program's record.
  EXPECT_EQ(AfxModuleStateFromAddress(reinterpret_cast<const void*>(&Program)), program);
}

TEST(WindowClasses, RegisteredPerModuleAndGenerated) {
  LPCWSTR name = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(wcsncmp(name, L"Afx:", 4), 0);
  // Both sides are plain pointers, so this compares addresses: the layer must hand out the same
  // name pointer again.
  EXPECT_EQ(AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW)), name) << "same attributes, same class";
  // Wrapped in CString to compare the characters instead of the addresses.
  EXPECT_NE(CString(AfxRegisterWndClass(CS_HREDRAW)), CString(name));
  WNDCLASSW wc;
  ASSERT_TRUE(GetClassInfoW(Program(), name, &wc));
  EXPECT_EQ(wc.style, (UINT)CS_DBLCLKS);
  HWND w = CreateWindowExW(0, name, L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, Program(), nullptr);
  EXPECT_NE(w, nullptr);
  DestroyWindow(w);

  WNDCLASSW own = {};
  own.lpfnWndProc = DefWindowProcW;
  own.hInstance = Program();
  own.lpszClassName = L"MflTestOwnClass";
  EXPECT_TRUE(AfxRegisterClass(&own));
  EXPECT_TRUE(AfxRegisterClass(&own)) << "already registered counts as success";
  // Two generated classes, one for each style, and the named one make 3; the repeated
  // registrations add nothing. The program class left by ModuleUnload has the attributes of the
  // first, so it does not raise the count. Another class registered for the program elsewhere in
  // the run would.
  EXPECT_EQ(AfxUnregisterModuleClasses(Program()), 3);
  EXPECT_FALSE(GetClassInfoW(Program(), L"MflTestOwnClass", &wc));
}

TEST(ModuleRecords, TheProbeOfABareProcessMakesNoWindowAndNoThread) {
  CString dir = ProgramFolder();
  CString command;
  command.Format(L"\"%smfc_probe_host.exe\" MfcLayer80U.dll mfc_test_ext.dll mfc_test_regular.dll", dir.GetString());
  // The probe's result lies between 0 and 7, so 99 shows that no exit code was stored.
  DWORD code = 99;
  ASSERT_NO_FATAL_FAILURE(RunProgram(command, dir, &code));
  // The codes are bits that add up: 5 would mean a failed load and a new thread.
  EXPECT_EQ(code, 0u) << "1: a thread was made, 2: a window, 4: a load failed";
}

}  // namespace

// Shared parts of the container tests: a host window with a form, a tab
// that records the events it fires and answers them as a test script would,
// and the fixture images.
#pragma once

#include "Qz_MultiLineTabWin32.h"

#include <qz/QzFormWin32.h>

#include <map>
#include <string>
#include <vector>

namespace ctest {

// A form in a top-level window, recording what its components report.
class HostForm : public Qz_MainForm {
 public:
  HostForm(int width, int height, const wchar_t* title = L"Container host");
  ~HostForm() override;
  HWND Top() const { return m_top; }
  int IsSystemLogMode() override { return logMode; }
  void OnSystemError(Qz_Result& r) override;
  Qz_ImageItemList* GetImageList() override { return &images; }
  // The project's registry as the designer's projects give it: the
  // multi-line tab comes from the module the running program answers for.
  int FindComponentEntry(const wchar_t* regId, Qz_WString& className, Qz_WString& module, Qz_WString& style,
                         Qz_VariableList* props) override;
  int logMode = 1;
  // One entry per reported result: its message codes, and its first
  // message's source name and texts.
  std::vector<std::vector<UINT>> reports;
  std::vector<std::vector<std::wstring>> texts;
  Qz_ImageItemList images;

 private:
  HWND m_top;
};

// One fired event: its id and its arguments as integers (texts as they are).
struct FiredEvent {
  int id;
  std::vector<std::wstring> args;
};

class RecordingTab : public Qz_MultiLineTab {
 public:
  int FireEvent(int id, Qz_VariantList* args, Qz_Variant* result) override;
  // Scripted answers per event id: the FireEvent result and the result
  // variant handed back.
  struct Answer {
    int rc = 0;
    Qz_Variant value;
  };
  std::map<int, Answer> answers;
  std::vector<FiredEvent> fired;
  int Count(int id) const;
  std::vector<int> Ids() const;
};

// Makes a tab in the form from its element text ("<MultiLineTab ...>
// <Contents>...</Contents></MultiLineTab>"); design 0 runs it.
RecordingTab* MakeTab(HostForm& form, const wchar_t* elementXml, RECT r, int design = 0);
void FreeTab(RecordingTab* tab);

// The caption of a button read through TCM_GETITEM.
std::wstring ItemText(HWND tab, int i);
std::vector<std::wstring> ItemTexts(HWND tab);
// A strip of four cells of the given colours (cell w x h), as BMP bytes.
Qz_Buffer StripBmp(int cellWidth, int height, const COLORREF colors[4]);

}  // namespace ctest

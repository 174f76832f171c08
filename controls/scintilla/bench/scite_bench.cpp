// The script of sci_bench through the script editor control: loading as
// UTF-16, colouring with the script lexer, and its Replace All of "var" by
// "let", each next to the same step on a plain window of the same
// component in the same run (the UTF-8 text by SCI_SETTEXT, SCI_COLOURISE,
// the target messages). Prints the best time of each and the ratio
// control / component.
//   scite_bench [rounds]      (default 10: a round is short, and loading
//                             5 MB is much at the mercy of the machine)
#include <mossglen/SciTE.h>

#include <string>

#include <ILexer.h>
#include <Lexilla.h>
#include <Scintilla.h>

#include "BenchScript.h"
#include "Scintilla320.h"

namespace {

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp(L"SciTEBench") {}
};
CBenchApp theApp;

using scibench::Clock;
using scibench::Ms;

std::wstring Utf16(const std::string& utf8) {
  std::wstring text(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &text[0], (int)text.size());
  text.resize(n > 0 ? n : 0);
  return text;
}

struct Times {
  double load = -1, colour = -1, replace = -1;
  int replaced = 0;
  long bytes = 0;
  void Keep(double l, double c, double r) {
    load = scibench::Best(load, l);
    colour = scibench::Best(colour, c);
    replace = scibench::Best(replace, r);
  }
};

const char kWords[] = "function var for return";

// The component alone, set up as sci_bench sets it up.
bool ComponentRound(const std::string& script, Times& best) {
  HWND w = CreateWindowExW(WS_EX_CLIENTEDGE, VQ_SCINTILLA_CLASS, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                           700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!w) return false;
  const auto send = [w](UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(w, msg, wp, lp); };
  send(SCI_SETCODEPAGE, SC_CP_UTF8);
  send(SCI_STYLESETFONT, STYLE_DEFAULT, (LPARAM) "DejaVu Sans Mono");
  send(SCI_STYLECLEARALL);
  auto t = Clock::now();
  send(SCI_SETTEXT, 0, (LPARAM)script.c_str());
  const double load = Ms(t);
  best.bytes = (long)send(SCI_GETLENGTH);

  send(SCI_SETILEXER, 0, (LPARAM)CreateLexer("cpp"));
  send(SCI_SETKEYWORDS, 0, (LPARAM)kWords);
  t = Clock::now();
  send(SCI_COLOURISE, 0, -1);
  const double colour = Ms(t);

  t = Clock::now();
  const int replaced = scibench::ReplaceVarsThroughTarget(w);
  best.Keep(load, colour, Ms(t));
  best.replaced = replaced;
  DestroyWindow(w);
  return true;
}

bool ControlRound(const std::wstring& script, Times& best) {
  CSciTE sci;
  if (!sci.Create(L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0)) return false;
  sci.Init(2);
  sci.SetCodePage(65001);
  sci.SetFontname(STYLE_DEFAULT, L"DejaVu Sans Mono");
  sci.StyleClearAll();
  auto t = Clock::now();
  sci.SetText(script.c_str());
  const double load = Ms(t);
  best.bytes = sci.GetLength();

  sci.SetKeyWords((LONG_PTR)kWords);
  sci.SetLexer(3);
  t = Clock::now();
  sci.Refresh();
  const double colour = Ms(t);

  sci.SetSearchflags(SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
  t = Clock::now();
  best.replaced = sci.ReplaceAll(L"var", L"let", FALSE);
  best.Keep(load, colour, Ms(t));
  sci.DestroyWindow();
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = scibench::Rounds(argc, argv, 10);
  CoInitialize(nullptr);
  if (!CSciTE::RegisterClasses()) {
    std::fprintf(stderr, "the editing component's classes could not be registered\n");
    return 1;
  }
  const std::string utf8 = scibench::MakeScript(scibench::kScriptBytes);
  const std::wstring utf16 = Utf16(utf8);
  Times control, component;
  // In turn, who goes first changing every round, so that both see the
  // same state of the machine.
  for (int r = 0; r < rounds; ++r) {
    const bool componentFirst = r % 2 == 0;
    if ((componentFirst && !ComponentRound(utf8, component)) || !ControlRound(utf16, control) ||
        (!componentFirst && !ComponentRound(utf8, component))) {
      std::fprintf(stderr, "no editor window\n");
      return 1;
    }
  }
  std::printf("script editor control CSciTE against its component Scintilla320\n");
  std::printf("script: %ld and %ld bytes, best of %d rounds; times in ms\n", control.bytes, component.bytes, rounds);
  scibench::PrintHeader("CSciTE", "component");
  scibench::PrintRow("load (ms):", control.load, component.load);
  scibench::PrintRow("colour (ms):", control.colour, component.colour);
  scibench::PrintRow("replace all (ms):", control.replace, component.replace);
  std::printf("replaced: %d and %d\n", control.replaced, component.replaced);
  CoUninitialize();
  return control.replaced == component.replaced && control.bytes == component.bytes ? 0 : 2;
}

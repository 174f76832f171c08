// The same 5 MB script as sci_bench, through the script editor control:
// loading as UTF-16, colouring with the script lexer, and its Replace All of
// "var" by "let", with the time of each step.
#include <mossglen/SciTE.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <Scintilla.h>

namespace {

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp(L"SciTEBench") {}
};
CBenchApp theApp;

std::wstring MakeScript(size_t chars) {
  const std::wstring block =
      L"// \uACC4\uC0B0 \uD568\uC218: total of the order lines\n"
      L"function total(lines) {\n"
      L"    var sum = 0;\n"
      L"    for (var i = 0; i < lines.length; i++) {\n"
      L"        var line = lines[i];\n"
      L"        sum += line.price * line.count; /* \uD569\uACC4 */\n"
      L"    }\n"
      L"    return \"total: \" + sum;\n"
      L"}\n\n";
  std::wstring text;
  text.reserve(chars + block.size());
  while (text.size() < chars) text += block;
  return text;
}

double Ms(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int wmain() {
  CoInitialize(nullptr);
  if (!CSciTE::RegisterClasses()) {
    std::fprintf(stderr, "the editing component's classes could not be registered\n");
    return 1;
  }
  CSciTE sci;
  if (!sci.Create(L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0)) {
    std::fprintf(stderr, "no editor window\n");
    return 1;
  }
  sci.Init(2);
  sci.SetCodePage(65001);
  sci.SetFontname(STYLE_DEFAULT, L"DejaVu Sans Mono");
  sci.StyleClearAll();
  // Same byte count as sci_bench's script (its UTF-8 form is 5 MB and a bit).
  const std::wstring script = MakeScript((5u << 20) * 247 / 257);
  auto t = std::chrono::steady_clock::now();
  sci.SetText(script.c_str());
  std::printf("component: CSciTE on Scintilla320\nscript: %ld bytes\n", sci.GetLength());
  std::printf("load:        %8.1f ms\n", Ms(t));

  static const char words[] = "function var for return";
  sci.SetKeyWords((LONG_PTR)words);
  sci.SetLexer(3);
  t = std::chrono::steady_clock::now();
  sci.Refresh();
  std::printf("colour:      %8.1f ms\n", Ms(t));

  sci.SetSearchflags(SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
  t = std::chrono::steady_clock::now();
  const int replaced = sci.ReplaceAll(L"var", L"let", FALSE);
  std::printf("replace all: %8.1f ms (%d)\n", Ms(t), replaced);
  sci.DestroyWindow();
  CoUninitialize();
  return 0;
}

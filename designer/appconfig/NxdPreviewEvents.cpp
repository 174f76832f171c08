// The preview events' output lines (see NxdPreviewEvents.h).
#include "NxdPreviewEvents.h"

#include <qz/QzResult.h>

#include "NxdShellServices.h"

// The url is printed before the type, the reverse of the parameter order.
void NxdPrintPreviewLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) {
  Qz_WString why;
  result.GetMessageStr(why);
  CString line;
  line.Format(L"Load Error(Project): %s ,%s, %s", url.GetString(), type.GetString(), why.GetString());
  GetShellServices()->PrintMessage(line);
}

// The code appears as eight hex digits, so a negative result such as -2147467259 reads 0x80004005.
void NxdPrintPreviewError(int code, const Qz_WString& text) {
  CString line;
  line.Format(L"Error(Project): 0x%08x, %s", code, text.GetString());
  GetShellServices()->PrintMessage(line);
}

void NxdPrintPreviewText(const Qz_WString& text, int flag) {
  // Text with a nonzero flag is dropped without a trace in the output.
  if (!flag) GetShellServices()->PrintMessage(text.GetString());
}

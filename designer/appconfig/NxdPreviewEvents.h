// The output lines of a preview's platform events, shared by the editors
// whose previews run on the platform (style and component template).
#pragma once
#include <mfclayer.h>

class Qz_WString;
class Qz_Result;

// "Load Error(Project): %s ,%s, %s": the address, the item and the result's message.
void NxdPrintPreviewLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result);
// "Error(Project): 0x%08x, %s".
void NxdPrintPreviewError(int code, const Qz_WString& text);
// A text of the platform, unless its flag is set.
void NxdPrintPreviewText(const Qz_WString& text, int flag);

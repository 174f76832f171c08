// The Windows clipboard under the registered format "qzGridctse", shared by
// every layout window of every process.
#pragma once

#include "QzGridCtseOwner.h"

#include <windows.h>

class QzGridWinClipboard : public QzGridClipboardPort {
 public:
  QzGridWinClipboard();
  UINT GetFormat() const { return m_format; }

  int PutText(const wchar_t* text) override;
  int GetText(Qz_WString& text) override;
  int HasData() override;
  void EmptyIfOurs() override;

 private:
  UINT m_format;
};

// "What's New ?": the pages of the page file (its first Contents element
// read as a dataset, one page a row, the address in the column "url"), one
// page at a time with a counter and Next, and a check box that turns off
// the showing at start-up. The window shows the pages in the system's web
// browser control; the pages, the counter and the setting are worked out
// here without a window.
#pragma once

#include <mfclayer.h>
#include <qz/QzDataset.h>

#include <functional>
#include <memory>
#include <string>

class NxdWhatsNewPages {
 public:
  // Reads the page file (relative to programFolder unless absolute); 0 when
  // it is missing, does not read or parse, or has no rows.
  int Load(const wchar_t* pageFile, const wchar_t* programFolder);
  int GetCount() const { return m_pages.GetRowCount(); }
  // The page's address: a text holding "http" as it is, else a path made
  // absolute against the program folder; empty outside the pages.
  std::wstring Address(int page) const;
  // "%d of %d".
  std::wstring Counter(int page) const;
  int Next(int page) const { return GetCount() > 0 ? (page + 1) % GetCount() : 0; }

 private:
  Qz_Dataset m_pages;
  std::wstring m_folder;
};

// What the window reads and writes of the designer's options.
struct NxdWhatsNewSettings {
  std::wstring pageFile;    // "whatsnew"
  int showAtStart = 1;      // "show_whatsnew"
  std::wstring programFolder;
  // Stores the new "show_whatsnew" and writes the options file; FALSE when
  // the file could not be written.
  std::function<BOOL(int)> saveShowAtStart;
};

class CBrowserWnd : public CWnd {};

class CDlgWhatsNew : public CDialog {
 public:
  explicit CDlgWhatsNew(const NxdWhatsNewSettings& settings);
  ~CDlgWhatsNew() override;
  // -1 without pages (nothing is shown), else the window's answer.
  INT_PTR DoModal() override;
  int GetCurrentPage() const { return m_nCurPage; }
  // The address the browser was last sent to (empty: none).
  const std::wstring& GetNavigated() const { return m_navigated; }
  BOOL HasBrowser() const { return m_pWebBrowser != nullptr; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void CreateBrowser();
  void ShowPage(int page);
  CRect BrowserPlace();

  NxdWhatsNewSettings m_settings;
  NxdWhatsNewPages m_pages;
  CBrowserWnd m_browser;
  struct IWebBrowser2* m_pWebBrowser = nullptr;
  int m_nCurPage = -1;
  std::wstring m_navigated;
  std::vector<WORD> m_template;
};

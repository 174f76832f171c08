// The Device Manager: the one editor of the device list "nxd_device.xml".
// It edits a copy of the designer's list; OK replaces the designer's list
// and writes the file (a failed write is told and keeps the dialog open).
#pragma once
#include <mfclayer.h>

#include <qz/QzXml.h>

#include <string>

class CDlgDeviceManager : public CDialog {
 public:
  // deviceXml: the designer's device list, replaced at OK; path: its file.
  CDlgDeviceManager(std::string& deviceXml, LPCWSTR path, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The preset device (from the Device page or the wizard).
  CString m_strRequested, m_strWidth, m_strHeight;

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, 1184); }
  Qz_DOMElement* Devices();
  Qz_DOMElement* ElementOf(int item) const;
  int InsertItem(Qz_DOMElement* device);
  int FindItem(LPCWSTR text, BOOL partial) const;
  void Select(int item);
  void ShowDevice(int item);
  void StoreDevice(int item);
  void OnAddDevice();
  void OnDeleteDevice();
  Qz_DOMElement* AppendDevice(LPCWSTR name, LPCWSTR width, LPCWSTR height);

  std::string& m_deviceXml;
  CString m_strPath;
  Qz_XmlDOM m_copy;
  int m_nCurrent = -1;
  BOOL m_bStarting = TRUE;
  BOOL m_bMessageShown = FALSE;
};

// CQzVqInstaller3: the window wrapper of the platform's installer control,
// created by the control's class identifier; every call is one dispatch call
// by DISPID.
#pragma once

#include <mfclayer.h>

class CQzVqInstaller3 : public CWnd {
 public:
  // The members the updater uses.
  enum Member {
    kRun = 2, kStop = 6, kTp = 8, kLf = 9, kWd = 10, kHt = 11, kKey = 14, kVersion = 17, kUpdateUrl = 19,
    kComponentFolder = 20, kLaunch = 23, kFlag24 = 24, kDevice = 25, kCheck = 29, kG = 33, kProgramFolder = 34,
    kSC = 36, kText37 = 37
  };

  BOOL Create(CWnd* parent, UINT id, const RECT& rect, DWORD style);

  void Run() { InvokeHelper(kRun, DISPATCH_METHOD, nullptr); }
  void Stop() { InvokeHelper(kStop, DISPATCH_METHOD, nullptr); }
  // Whether there is something to install.
  BOOL Check();
  void Note(LPCWSTR text) { InvokeHelper(22, DISPATCH_METHOD, nullptr, text); }

  void PutLong(DISPID id, long value) { SetProperty(id, VT_I4, value); }
  void PutString(DISPID id, LPCWSTR value) { SetProperty(id, VT_BSTR, value); }
  // TRUE goes as all bits set.
  void PutBool(DISPID id, BOOL value) { SetProperty(id, VT_BOOL, value ? true : false); }
  CString GetString(DISPID id) const;
  BOOL GetBool(DISPID id) const;
};

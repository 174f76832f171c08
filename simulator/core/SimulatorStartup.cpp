/*
 * Works out start-up values from command-line and registry texts: the key and its window, the
 * identity, and where the frame goes. SimulatorSplitKey yields the window handle that
 * SimulatorSendStarted can notify. The functions keep no state between calls.
 */
#include "SimulatorStartup.h"

#include <qz/QzBaseLib.h>

#include <cstring>
#include <cwchar>

namespace {
bool IsMax(const std::wstring& s) { return _wcsicmp(s.c_str(), L"MAX") == 0; }
}  // namespace

SimulatorKey SimulatorSplitKey(const std::wstring& k) {
  SimulatorKey out;
  out.key = k;
  const size_t semi = k.find(L';');
  // "Demo1;1234" gives key "Demo1" and window 1234; ";1234" stays whole as the key, with no
  // window.
  if (semi != std::wstring::npos && semi > 0) {
    out.notify = (HWND)(INT_PTR)_wtoi(k.c_str() + semi + 1);
    out.key = k.substr(0, semi);
  }
  if (out.key.empty()) out.key = L"Demo";
  return out;
}

std::wstring SimulatorIdentity(const std::wstring& sk, const std::wstring& key) {
  std::wstring identity;
  if (!sk.empty()) {
    std::string narrow(sk.begin(), sk.end());  // Base64 is ASCII
    Qz_Buffer bytes;
    const int n = bytes.DecodeBase64(narrow.c_str(), (int)narrow.size());
    if (n > 0) {
      // Two bytes make one UTF-16 unit; an odd last byte is dropped.
      std::wstring decoded((size_t)n / 2, L'\0');
      if (!decoded.empty()) memcpy(&decoded[0], bytes.GetData(), decoded.size() * sizeof(wchar_t));
      identity = decoded + L"_";
    }
  }
  return identity + key;
}

int SimulatorSendStarted(HWND notify) {
  if (!notify || !::IsWindow(notify)) return 0;
  DWORD_PTR answer = 0;
  // The result tells only that the call completed in time; the receiver's answer is not looked at.
  return ::SendMessageTimeoutW(notify, kSimulatorStartedMessage, 1, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               kStartedSendTimeoutMs, &answer)
             ? 1
             : 0;
}

SimulatorPlacement SimulatorComputePlacement(const SimulatorPlacementInput& in) {
  SimulatorPlacement p;
  // Negative means no usable size: either text is "MAX" or a number is below 0.
  int w = -1, h = -1;
  if (!IsMax(in.wd) && !IsMax(in.ht)) {
    w = _wtoi(in.wd.c_str());
    h = _wtoi(in.ht.c_str());
  }
  int left = _wtoi(in.lf.c_str()), top = _wtoi(in.tp.c_str());
  const int workW = in.work.right - in.work.left, workH = in.work.bottom - in.work.top;
  if (w >= 0 && h >= 0) {
    if (w > 0 && h > 0) {
      // 1024 by 768 with ax 16 and ay 39 gives 1028 by 738. A size with a 0 in it leaves cx and cy
      // at 0.
      p.cx = (DWORD)(w + in.ax - 12);
      p.cy = (DWORD)(h + in.ay - 69);
    }
  } else if (in.monitor.right == in.work.right || IsMax(in.wd) || IsMax(in.ht)) {
    p.cx = p.cy = kMaximisedMarker;
  } else {
    p.cx = (DWORD)workW;
    p.cy = (DWORD)workH;
  }
  // -1 asks for centring: 1028 in a work area 1920 wide gives 446. A frame wider than the area,
  // the maximised marker included, gets 0.
  if (left == -1 && p.cx > 0) left = workW > (int)p.cx ? (workW - (int)p.cx) / 2 : 0;
  if (top == -1 && p.cy > 0) top = workH > (int)p.cy ? (workH - (int)p.cy) / 2 : 0;
  if (left >= 0 && top >= 0) {
    p.x = (DWORD)left;
    p.y = (DWORD)top;
  }
  return p;
}

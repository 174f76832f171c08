// The command state a frame's update handlers give (or, without one, whether
// a handler exists), asked the way the framework asks before it shows a menu.
#pragma once
#include "MainFrm.h"

inline BOOL FrameCommandEnabled(CCmdTarget* target, UINT id) {
  struct Probe : CCmdUI {
    BOOL enabled = FALSE;
    void Enable(BOOL on) override {
      enabled = on;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCWSTR) override {}
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(target, TRUE);
  return probe.enabled;
}

// What the form and Global document frames share: they open over the whole
// MDI client, join the host's document windows, and the first document
// window of the client is shown maximised.
#pragma once
#include <mfclayer.h>

#include "NxdDocumentWindows.h"
#include "NxdFormWindowHost.h"

inline void NxdDocFrameWholeClient(CREATESTRUCT& cs) {
  cs.x = cs.y = 0;
  cs.cx = cs.cy = 32767;
}

// The frame joins the host's document windows (added is set when it does)
// and the host's design mode is set.
inline void NxdDocFrameJoinHost(INxdFormWindowHost* host, INxdDocFrame* frame, BOOL& added, BOOL designActive) {
  if (!host) return;
  if (NxdDocumentWindows* windows = host->GetDocumentWindows()) {
    windows->AddChildFrame(frame);
    added = TRUE;
  }
  host->SetDesignActive(designActive);
}

// The first document window of the MDI client is shown maximised.
inline int NxdDocFrameShowCommand(HWND frame, int showCommand) {
  HWND client = frame ? ::GetParent(frame) : nullptr;
  if (client && ::GetWindow(client, GW_CHILD) == frame && ::GetWindow(frame, GW_HWNDNEXT) == nullptr)
    return SW_SHOWMAXIMIZED;
  return showCommand;
}

// The main frame's Design commands: tab order, align, size, space and
// position of the selection, z-order, the Tab/Div container commands and
// Lock Controls, with their enable rules, and the event functions of the
// active form that the design surface's pop-up menu offers. The commands
// act on the design page of the active form window through the interfaces
// below; the form view implements them over its Qz_NxdFormDlg (see
// NxdFormDlgSurface.h), the tests with stand-ins.
#pragma once
#include <mfclayer.h>

#include "NxdEditRouting.h"

class Qz_NxdCompList;
class Qz_NxdCompItem;
class ProjectFormItem;
class ProjectRecord;
class Qz_Buffer;

// The command ids of the Design menu, the align toolbar and the design
// surface's pop-up menus.
enum : UINT {
  kCmdTabOrder = 32031,
  kCmdTabOrderEditor = 32112,
  kCmdAlignFirst = 32035,
  kCmdAlignLast = 32050,
  kCmdPositionFirst = 32045,  // Position > ...: 32045 to 32050
  kCmdSpaceHorizontal = 32043,
  kCmdSpaceVertical = 32044,
  kCmdBringToFront = 32059,
  kCmdSendToBack = 32060,
  kCmdSelectAllInContainer = 50004,
  kCmdContainerTabOrder = 32079,
  kCmdLockControls = 32156,
};

// What an align command asks of the design page: AlignSelection(code), or
// SpaceEvenly(code) for the two spacing commands (0 horizontal, 1 vertical).
struct NxdAlignAction {
  BOOL space;
  int code;
};
// FALSE for ids outside 32035 to 32050.
BOOL NxdGetAlignAction(UINT id, NxdAlignAction& action);

// The align toolbar's buttons in order, 0 a separator.
extern const UINT kNxdAlignToolbarButtons[15];

// The design page's operations the Design commands use.
class INxdDesignSurface {
 public:
  virtual ~INxdDesignSurface() = default;
  virtual void ToggleTabOrderMode() = 0;
  virtual void EditTabOrder() = 0;
  virtual void AlignSelection(int code) = 0;
  virtual void SpaceEvenly(int vertical) = 0;
  virtual void BringToFront() = 0;
  virtual void SendToBack() = 0;
  virtual void SelectAllInContainer() = 0;
  virtual void ToggleContainerTabOrder() = 0;
  // The selection (the first is the primary component).
  virtual int GetSelectedCount() = 0;
  // The object of the first selected component as the object list keeps
  // it (its wrapper), null without a selection.
  virtual void* GetFirstSelected() = 0;
};

// What a form view offers besides INxdDocView: its design page, its
// designer object list, its lock-controls flag, its form record and its
// form XML. The form view implements both interfaces.
class INxdFormDesignView {
 public:
  virtual ~INxdFormDesignView() = default;
  virtual INxdDesignSurface* GetDesignSurface() = 0;
  virtual Qz_NxdCompList* GetObjectList() = 0;
  virtual BOOL IsLockControls() = 0;
  virtual void SetLockControls(BOOL locked) = 0;
  // The form record (its owner is the application group), null without one.
  virtual ProjectFormItem* GetFormItem() = 0;
  // The form as form XML in the form's code page with its event script in
  // the Window element's Script child; script receives the script text.
  // FALSE when the form cannot be written.
  virtual BOOL BuildFormXml(Qz_Buffer& xml, CString& script) = 0;
};

// The form view side of a document view, null for other views.
INxdFormDesignView* NxdFormDesignViewOf(INxdDocView* view);

// What the rules read of the main frame.
class INxdDesignHost {
 public:
  virtual ~INxdDesignHost() = default;
  // The frame's close sequence has passed the document check.
  virtual BOOL IsClosing() = 0;
  // A form's Design page is the active view.
  virtual BOOL IsDesignActive() = 0;
  // The debug control's state: 0 none (or idle), else running or stopped.
  virtual int GetDebugState() = 0;
  // The active MDI child's frame, null when none or not a document.
  virtual INxdDocFrame* GetActiveChild() = 0;
  virtual ProjectRecord* GetCurrentProject() = 0;
};

struct NxdCommandState {
  BOOL enabled;
  BOOL checked;
};

class NxdDesignCommands {
 public:
  NxdDesignCommands(NxdEditTargets& targets, INxdDesignHost& host) : m_t(targets), m_host(host) {}

  // Runs the command; nothing when its window or page condition fails.
  void Run(UINT id);
  // The enable (and check) state of a command with a rule of its own (Tab
  // Order Editor and the two container commands have none).
  NxdCommandState GetState(UINT id);

  // The rules.
  BOOL DesignRule();
  BOOL AlignRule(UINT id);
  BOOL ZOrderRule();
  NxdCommandState LockRule();

  // The event functions of the active form, "name(parameters)" each once:
  // with entry set only that entry's events, else every entry's in list
  // order (entry then holds each in turn). 1 when it ran, 0 without an
  // active form window.
  int GetFormEventFunctions(CStringArray& list, Qz_NxdCompItem*& entry);

  // The active child when it is a form frame with a view, else null.
  INxdFormDesignView* ActiveFormWindow(INxdDocView** view = nullptr);
  // The design page of the active form when its view shows the Design page.
  INxdDesignSurface* ActiveDesignForm();

 private:
  void ToggleLockControls();
  NxdEditTargets& m_t;
  INxdDesignHost& m_host;
};

// Adds the event functions of one entry to the list (each text once).
void NxdAddEventFunctions(Qz_NxdCompItem* entry, CStringArray& list);

// Message maps: constant tables of entries, each with a plain thunk function
// generated from the handler's own type. The thunk casts the target object to
// the class that declared the map and calls the handler with the unpacked
// message parameters; a handler of the wrong signature does not compile.
// No member-function pointer is stored or converted anywhere.
#pragma once
#include "export.h"
#include "geometry.h"
#include <commctrl.h>
#include <type_traits>

// Turns window messages, commands and notifications into typed calls of member functions. The map
// macros build a constant table per class, whose rows pair a message, code and id range with a
// thunk, and each map links to that of its base class. A caller packs a request into an AfxMsgCall
// and hands it to a row's thunk together with the target; the thunk unpacks the parameters and
// calls the handler. For window messages the outcome travels back in the call record, while for
// commands and notifications the thunk's own return value tells whether the request was handled.
// Handler signatures are checked when the table is compiled, so dispatch needs no type
// information.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
// Handlers take CPoint by value and AFX_PT constructs one, so a forward declaration is not enough
// for them; the full class must be visible where the crackers are used. The other classes here
// appear in the signatures only as pointers.
class CPoint;

#ifndef afx_msg
#define afx_msg
#endif

// The layer's own window messages.
#define WM_SIZEPARENT 0x0361
// These numbers lie in the block from 0x0360 to 0x037F that the Windows headers name WM_AFXFIRST
// to WM_AFXLAST. It is below WM_USER (0x0400), so an application's own WM_USER + n messages cannot
// collide with them. Each number must stay distinct, since a map row identifies its message by
// number alone.
#define WM_SETMESSAGESTRING 0x0362
// None of these messages has an ON_WM_ macro below. A class that wants one names it in ON_MESSAGE,
// and its handler gets wParam and lParam raw and returns an LRESULT.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

// Reflected messages are looked up as message + WM_REFLECT_BASE.
#define WM_REFLECT_BASE 0xBC00
#ifndef WM_CTLCOLOR
// Win32 splits this message into one per control type (WM_CTLCOLOREDIT, WM_CTLCOLORBTN and so on).
// Maps use this single number for all of them, and the control type travels in AfxMsgCall::nCode.
// The reflected form is 0x0019 + 0xBC00 = 0xBC19.
#define WM_CTLCOLOR 0x0019
#endif
// Marks an entry for a registered message (its number is read at dispatch time).
#define AFX_REGISTERED_MESSAGE 0xC000

// Command codes of OnCmdMsg.
#ifndef CN_COMMAND
#define CN_COMMAND 0
#endif
#ifndef CN_UPDATE_COMMAND_UI
// AFX_MSG_ENTRY casts this to int, so the row holds -1. A real WM_COMMAND notification code is the
// high word of wParam, from 0 to 65535, and therefore never equals it. That lets update rows share
// WM_COMMAND and the id with ordinary command rows.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#endif
// As an int this is -6, but the literal itself is unsigned. Cast it before an ordered comparison
// or before widening it to 64 bits, where it would become 4294967290 and not -6.
#define CN_EVENT 0xFFFFFFFA
// Already an int, unlike the two codes above, and negative as well, so it too stays clear of the
// 16-bit notification codes.
#define CN_OLECOMMAND ((int)(-3))

// Everything a thunk needs to call a handler and hand back its result.
struct AfxMsgCall {
  // The crackers never read this field: the table row has already fixed which message a thunk
  // serves. A handler shared by several messages is not told which one arrived.
  UINT message;    // the window message (WM_COMMAND and WM_NOTIFY for commands)
  // Often two values in one. For WM_MOUSEWHEEL the low word holds the key flags and the high word
  // a signed distance: 0xFF88 goes through short and reaches the handler as -120, where a plain
  // UINT would give 65416.
  WPARAM wParam;
  // Holds a pointer, a handle or two packed words, depending on the message. The crackers cast it
  // without a check, so a sender that passes a wrong pointer for, say, WM_CREATE hands it straight
  // to the handler.
  LPARAM lParam;
  // Passed on to the range and EX handlers, so that one function serving ids 100 to 109 can tell
  // which was meant. Plain ON_COMMAND handlers take no argument and do not see it.
  UINT nID;        // the command or control id
  // WM_CTLCOLOR needs this extra slot because wParam already carries the device context and lParam
  // the control's window.
  int nCode;       // the notification or command code; the control type of WM_CTLCOLOR
  // The update and notification crackers answer FALSE when this is null, so the handler is not run
  // and the request counts as not handled. A non-null pointer is cast unchecked; its type must
  // match the kind of row that is called. Command crackers ignore it.
  void* pExtra;    // CCmdUI* for update requests, AFX_NOTIFY* for notifications
  // Crackers for void handlers leave this as the caller set it, so it needs a value before the
  // call. WM_DRAWITEM and WM_MEASUREITEM are the exceptions: their crackers store TRUE after the
  // handler returns. Commands and notifications do not write here; a notification's result goes
  // through AFX_NOTIFY::pResult.
  LRESULT result;  // the window message's result
};

// A thunk answers, for commands and notifications, whether it handled the
// request; for window messages it stores the result and answers TRUE.
typedef LRESULT (*AFX_PMSGTHUNK)(CCmdTarget* target, AfxMsgCall& call);

// One row of a map. The macros fill it by position, so the order of the fields must match
// AFX_MSG_ENTRY, ON_REGISTERED_MESSAGE and the closing row in END_MESSAGE_MAP; moving a field
// means changing all three.
struct AFX_MSGMAP_ENTRY {
  // Reflected rows have numbers of their own: WM_NOTIFY (0x004E) becomes 0xBC4E and WM_COMMAND
  // (0x0111) becomes 0xBD11. A control's reflected handler is thus never confused with a parent's
  // handler for the same notification. Zero stands in the closing row.
  UINT nMessage;             // window message, WM_COMMAND, WM_NOTIFY, + WM_REFLECT_BASE, or AFX_REGISTERED_MESSAGE
  // Signed, because common control codes are negative: NM_CLICK is stored as -2. CN_COMMAND and
  // BN_CLICKED are both 0, so ON_COMMAND and ON_BN_CLICKED with the same id and handler give
  // identical rows. Rows for window messages hold 0 here.
  int nCode;                 // notification or command code
  // Rows for window messages and for reflected notifications name no id and hold 0 in both id
  // fields.
  UINT nID;                  // first control or command id
  // Inclusive. Single-id macros repeat the first id here, so one range test, nID <= id && id <=
  // nLastID, covers both kinds of row: ON_COMMAND(100, ...) gives 100 to 100 and
  // ON_COMMAND_RANGE(100, 109, ...) matches ten ids.
  UINT nLastID;              // last id of the range
  // Null except in ON_REGISTERED_MESSAGE rows. RegisterWindowMessage yields its number only at run
  // time, so the row keeps the variable's address, and a number assigned after the table is built
  // is still seen. The variable must live as long as the map, which means a global or static one.
  const UINT* pnRegistered;  // the variable with the registered message's number
  // The handler is a template argument of the thunk, which leaves an ordinary function pointer
  // here. The name given must not be overloaded, since the compiler could not choose which one to
  // bind. A virtual handler is still called virtually, so an override in a derived class runs
  // through the base's row. Null only in the closing row.
  AFX_PMSGTHUNK pfnThunk;
};

// Each class has one, built inside its GetThisMessageMap as a function-local static, and it lives
// until the program or module ends. Nobody frees it.
struct AFX_MSGMAP {
  // Gives the map one step up the class chain. It must be the static GetThisMessageMap and not the
  // virtual GetMessageMap, which would answer the object's most derived map again, so that a walk
  // up the chain would never advance. Holding a function and not a map address also lets the base
  // class live in another module.
  const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
  // The first row. No count is kept, so a walk has to stop at the all-zero row that
  // END_MESSAGE_MAP appends; a table without it would be read past its end.
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg when it is only asked whether a handler exists.
struct AFX_CMDHANDLERINFO {
  // The object whose map holds the row. This is a plain pointer that does not keep the object
  // alive.
  CCmdTarget* pTarget;
  // Points into the static table of the target's class or of one of its bases, so it must not be
  // freed or changed.
  const AFX_MSGMAP_ENTRY* pEntry;
};

// The extra record of a routed notification.
struct AFX_NOTIFY {
  // The handler writes the notification's result here. The notification crackers test only the
  // AFX_NOTIFY pointer itself, not this member, so the handler receives whatever it holds.
  LRESULT* pResult;
  // Often the head of a larger record, such as NMLISTVIEW for list view codes; the handler casts
  // it according to the notification code its row names.
  NMHDR* pNMHDR;
};

// ---------------------------------------------------------------------------
// Handler type checks

template <class M>
struct AfxMemberFn;
// Splits a member-function type into its class and its plain signature. Only non-const members
// match; a const or reference-qualified handler finds just the undefined primary template and
// fails to compile.
template <class C, class R, class... A>
struct AfxMemberFn<R (C::*)(A...)> {
  // The class that declares the member, which is not always the one written in the map:
  // &CMyView::OnSize has type void (CWnd::*)(UINT, int, int) when OnSize is inherited from CWnd.
  typedef C Class;
  // The signature without the class, so void (CMyView::*)(UINT, CPoint) becomes void(UINT, CPoint)
  // and can be compared with the type that a cracker states.
  typedef R Fn(A...);
};
// Since C++17, which the template <auto F> thunks require anyway, noexcept is part of a function's
// type. Without this second form a noexcept handler would match no specialization.
template <class C, class R, class... A>
struct AfxMemberFn<R (C::*)(A...) noexcept> {
  typedef C Class;
  // Drops the noexcept, so such a handler compares equal to the same expected signature as an
  // ordinary one.
  typedef R Fn(A...);
};

// T is the map's class, M the type of the handler pointer and Expected the signature the cracker
// needs. It is evaluated inside a static_assert in each cracker's Call, so the checks cost nothing
// at run time and happen once for each pair of class and handler.
template <class T, class M, class Expected>
constexpr bool AfxCheckHandler() {
  // The match is exact, and types that would merely convert are refused. An OnTimer(UINT) passes
  // in a 32-bit build, where UINT_PTR is the same type, but fails in a 64-bit one. The return type
  // counts too: a BOOL handler does not fit ON_COMMAND, only ON_COMMAND_EX.
  static_assert(std::is_same<typename AfxMemberFn<M>::Fn, Expected>::value,
                "the message handler does not have the signature its map entry needs");
  // A base is accepted and not just T itself, because naming an inherited handler yields a pointer
  // to a member of the base. A class counts as its own base here, so handlers declared in T pass
  // as well.
  static_assert(std::is_base_of<typename AfxMemberFn<M>::Class, T>::value,
                "the message handler belongs to a class that is not a base of the map's class");
  // The cracker casts CCmdTarget* down to T* with static_cast, which needs this relation. That
  // cast is not checked at run time, so whoever calls a thunk must pass an object that really is a
  // T, as one found through its own map chain is.
  static_assert(std::is_base_of<CCmdTarget, T>::value, "a message map needs a CCmdTarget class");
  // Reached only if all three checks hold; a failed one stops the compilation first, so false is
  // never returned.
  return true;
}

// One cracker per handler signature. Body: `p` is the target as T*, `m` the call.
#define AFX_DEFINE_CRACKER(name, signature, ...)                              \
  struct name {                                                               \
    template <class T, auto F>                                                \
    static LRESULT Call(CCmdTarget* target, AfxMsgCall& m) {                  \
      static_assert(AfxCheckHandler<T, decltype(F), signature>(), "");        \
      T* p = static_cast<T*>(target);                                         \
      (void)m;                                                                \
      __VA_ARGS__                                                             \
    }                                                                         \
  };

// Helpers the crackers use (defined with CWnd, CDC and CMenu).
AFX_API CWnd* AFXAPI AfxWndFromHandle(HWND hWnd);
// Wraps the device context that arrives in wParam for WM_ERASEBKGND and for both forms of
// WM_CTLCOLOR.
AFX_API CDC* AFXAPI AfxDCFromHandle(HDC hDC);
// The menu comes in wParam for WM_INITMENUPOPUP but in lParam for WM_MENUCHAR. WM_MENUSELECT does
// not use this function; its handler gets the raw HMENU.
AFX_API CMenu* AFXAPI AfxMenuFromHandle(HMENU hMenu);
// For WM_HSCROLL and WM_VSCROLL, lParam is null when the window's own standard scroll bar is used
// and a handle only for a scroll bar control, so this function is regularly called with null.
AFX_API CScrollBar* AFXAPI AfxScrollBarFromHandle(HWND hWnd);
// AfxCrkMDIActivate compares the result with lParam, the child being activated, to work out the
// handler's first argument: TRUE for the child gaining activation, FALSE for the one losing it.
// The map's class must therefore derive from CWnd.
AFX_API HWND AFXAPI AfxHwndOf(const CWnd* wnd);  // null-safe
// An update handler handled the request unless it called ContinueRouting.
AFX_API void AFXAPI AfxCmdUIResetRouting(CCmdUI* ui);
// Read right after the handler returns, and becomes the thunk's answer. AfxCrkUpdate resets the
// mark before calling the handler, because one left by an earlier handler that saw the same CCmdUI
// would otherwise be taken for this one's.
AFX_API BOOL AFXAPI AfxCmdUIHandled(const CCmdUI* ui);
// The casts through short keep the sign. On a monitor left of the primary one, x may arrive as
// 0xFFF6, which must become -10 and not 65526. The argument is evaluated twice, so pass it
// something without side effects.
#define AFX_PT(lp) CPoint((int)(short)LOWORD(lp), (int)(short)HIWORD(lp))
// Takes a WPARAM or an LPARAM, since messages differ in where they put the window: WM_SETFOCUS
// uses wParam, WM_ACTIVATE lParam, and WM_MDIACTIVATE both.
#define AFX_WND(h) AfxWndFromHandle((HWND)(h))

// Commands, updates and notifications.
AFX_DEFINE_CRACKER(AfxCrkCommand, void(), (p->*F)(); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkCommandEx, BOOL(UINT), return (p->*F)(m.nID);)
AFX_DEFINE_CRACKER(AfxCrkCommandRange, void(UINT), (p->*F)(m.nID); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkUpdate, void(CCmdUI*), CCmdUI* ui = (CCmdUI*)m.pExtra; if (!ui) return FALSE;
                   AfxCmdUIResetRouting(ui);
                   (p->*F)(ui); return AfxCmdUIHandled(ui);)
AFX_DEFINE_CRACKER(AfxCrkNotify, void(NMHDR*, LRESULT*),
                   AFX_NOTIFY* n = (AFX_NOTIFY*)m.pExtra; if (!n) return FALSE; (p->*F)(n->pNMHDR, n->pResult); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNotifyRange, void(UINT, NMHDR*, LRESULT*),
                   AFX_NOTIFY* n = (AFX_NOTIFY*)m.pExtra; if (!n) return FALSE; (p->*F)(m.nID, n->pNMHDR, n->pResult); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNotifyEx, BOOL(UINT, NMHDR*, LRESULT*),
                   AFX_NOTIFY* n = (AFX_NOTIFY*)m.pExtra; if (!n) return FALSE; return (p->*F)(m.nID, n->pNMHDR, n->pResult);)
AFX_DEFINE_CRACKER(AfxCrkNotifyReflectEx, BOOL(NMHDR*, LRESULT*),
                   AFX_NOTIFY* n = (AFX_NOTIFY*)m.pExtra; if (!n) return FALSE; return (p->*F)(n->pNMHDR, n->pResult);)
AFX_DEFINE_CRACKER(AfxCrkCommandReflectEx, BOOL(), return (p->*F)();)
AFX_DEFINE_CRACKER(AfxCrkCtlColorReflect, HBRUSH(CDC*, UINT),
                   return (LRESULT)(p->*F)(AfxDCFromHandle((HDC)m.wParam), (UINT)m.nCode);)

// Window messages: the result goes into m.result.
AFX_DEFINE_CRACKER(AfxCrkMessage, LRESULT(WPARAM, LPARAM), m.result = (p->*F)(m.wParam, m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkVoid, void(), (p->*F)(); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkCreate, int(LPCREATESTRUCT), m.result = (LRESULT)(p->*F)((LPCREATESTRUCT)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNcCreate, BOOL(LPCREATESTRUCT), m.result = (LRESULT)(p->*F)((LPCREATESTRUCT)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkSize, void(UINT, int, int),
                   (p->*F)((UINT)m.wParam, (int)(short)LOWORD(m.lParam), (int)(short)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMove, void(int, int),
                   (p->*F)((int)(short)LOWORD(m.lParam), (int)(short)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkEraseBkgnd, BOOL(CDC*), m.result = (p->*F)(AfxDCFromHandle((HDC)m.wParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkTimer, void(UINT_PTR), (p->*F)((UINT_PTR)m.wParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkWnd, void(CWnd*), (p->*F)(AFX_WND(m.wParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkCaptureChanged, void(CWnd*), (p->*F)(AFX_WND(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkActivate, void(UINT, CWnd*, BOOL),
                   (p->*F)((UINT)LOWORD(m.wParam), AFX_WND(m.lParam), (BOOL)HIWORD(m.wParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMouseActivate, int(CWnd*, UINT, UINT),
                   m.result = (p->*F)(AFX_WND(m.wParam), (UINT)LOWORD(m.lParam), (UINT)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkBoolBool, BOOL(BOOL), m.result = (p->*F)((BOOL)m.wParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkShowWindow, void(BOOL, UINT), (p->*F)((BOOL)m.wParam, (UINT)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkEnable, void(BOOL), (p->*F)((BOOL)m.wParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkContextMenu, void(CWnd*, CPoint), (p->*F)(AFX_WND(m.wParam), AFX_PT(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMouse, void(UINT, CPoint), (p->*F)((UINT)m.wParam, AFX_PT(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMouseWheel, BOOL(UINT, short, CPoint),
                   m.result = (p->*F)((UINT)LOWORD(m.wParam), (short)HIWORD(m.wParam), AFX_PT(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkKey, void(UINT, UINT, UINT),
                   (p->*F)((UINT)m.wParam, (UINT)LOWORD(m.lParam), (UINT)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkSysCommand, void(UINT, LPARAM), (p->*F)((UINT)m.wParam, m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkSetCursor, BOOL(CWnd*, UINT, UINT),
                   m.result = (p->*F)(AFX_WND(m.wParam), (UINT)LOWORD(m.lParam), (UINT)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMinMax, void(MINMAXINFO*), (p->*F)((MINMAXINFO*)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNcCalcSize, void(BOOL, NCCALCSIZE_PARAMS*),
                   (p->*F)((BOOL)m.wParam, (NCCALCSIZE_PARAMS*)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNcHitTest, LRESULT(CPoint), m.result = (p->*F)(AFX_PT(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkNcMouse, void(UINT, CPoint), (p->*F)((UINT)m.wParam, AFX_PT(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkScroll, void(UINT, UINT, CScrollBar*),
                   (p->*F)((UINT)LOWORD(m.wParam), (UINT)HIWORD(m.wParam), AfxScrollBarFromHandle((HWND)m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkGetDlgCode, UINT(), m.result = (LRESULT)(p->*F)(); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkCtlColor, HBRUSH(CDC*, CWnd*, UINT),
                   m.result = (LRESULT)(p->*F)(AfxDCFromHandle((HDC)m.wParam), AFX_WND(m.lParam), (UINT)m.nCode); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkDrawItem, void(int, LPDRAWITEMSTRUCT),
                   (p->*F)((int)m.wParam, (LPDRAWITEMSTRUCT)m.lParam); m.result = TRUE; return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMeasureItem, void(int, LPMEASUREITEMSTRUCT),
                   (p->*F)((int)m.wParam, (LPMEASUREITEMSTRUCT)m.lParam); m.result = TRUE; return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkCopyData, BOOL(CWnd*, COPYDATASTRUCT*),
                   m.result = (p->*F)(AFX_WND(m.wParam), (COPYDATASTRUCT*)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkWindowPos, void(WINDOWPOS*), (p->*F)((WINDOWPOS*)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkQueryDragIcon, HCURSOR(), m.result = (LRESULT)(p->*F)(); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkInitMenuPopup, void(CMenu*, UINT, BOOL),
                   (p->*F)(AfxMenuFromHandle((HMENU)m.wParam), (UINT)LOWORD(m.lParam), (BOOL)HIWORD(m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMenuSelect, void(UINT, UINT, HMENU),
                   (p->*F)((UINT)LOWORD(m.wParam), (UINT)HIWORD(m.wParam), (HMENU)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMenuChar, LRESULT(UINT, UINT, CMenu*),
                   m.result = (p->*F)((UINT)LOWORD(m.wParam), (UINT)HIWORD(m.wParam), AfxMenuFromHandle((HMENU)m.lParam)); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkSettingChange, void(UINT, LPCWSTR), (p->*F)((UINT)m.wParam, (LPCWSTR)m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkParentNotify, void(UINT, LPARAM), (p->*F)((UINT)m.wParam, m.lParam); return TRUE;)
AFX_DEFINE_CRACKER(AfxCrkMDIActivate, void(BOOL, CWnd*, CWnd*),
                   (p->*F)((HWND)m.lParam == AfxHwndOf(p), AFX_WND(m.lParam), AFX_WND(m.wParam)); return TRUE;)

// ---------------------------------------------------------------------------
// Declaring and defining maps

#define DECLARE_MESSAGE_MAP()                                  \
 protected:                                                    \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();         \
  virtual const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                       \
    typedef theClass ThisClass;                                                  \
    typedef baseClass TheBaseClass;                                              \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                   \
  { 0, 0, 0, 0, nullptr, nullptr }                                                          \
  }                                                                                         \
  ;                                                                                         \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                       \
  }

#define AFX_MSG_ENTRY(msg, code, id, last, cracker, fn) \
  {(UINT)(msg), (int)(code), (UINT)(id), (UINT)(last), nullptr, &cracker::Call<ThisClass, fn>},

// Commands and notifications. Handlers are named as &Class::Member.
#define ON_COMMAND(id, fn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxCrkCommand, fn)
#define ON_COMMAND_EX(id, fn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxCrkCommandEx, fn)
#define ON_COMMAND_RANGE(first, last, fn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, first, last, AfxCrkCommandRange, fn)
#define ON_COMMAND_EX_RANGE(first, last, fn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, first, last, AfxCrkCommandEx, fn)
#define ON_UPDATE_COMMAND_UI(id, fn) AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AfxCrkUpdate, fn)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) \
  AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, first, last, AfxCrkUpdate, fn)
#define ON_CONTROL(code, id, fn) AFX_MSG_ENTRY(WM_COMMAND, code, id, id, AfxCrkCommand, fn)
#define ON_CONTROL_RANGE(code, first, last, fn) AFX_MSG_ENTRY(WM_COMMAND, code, first, last, AfxCrkCommandRange, fn)
#define ON_NOTIFY(code, id, fn) AFX_MSG_ENTRY(WM_NOTIFY, code, id, id, AfxCrkNotify, fn)
#define ON_NOTIFY_RANGE(code, first, last, fn) AFX_MSG_ENTRY(WM_NOTIFY, code, first, last, AfxCrkNotifyRange, fn)
#define ON_NOTIFY_EX(code, id, fn) AFX_MSG_ENTRY(WM_NOTIFY, code, id, id, AfxCrkNotifyEx, fn)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn) AFX_MSG_ENTRY(WM_NOTIFY, code, first, last, AfxCrkNotifyEx, fn)

// Reflected to the control that sent them.
#define ON_NOTIFY_REFLECT(code, fn) AFX_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, code, 0, 0, AfxCrkNotify, fn)
#define ON_NOTIFY_REFLECT_EX(code, fn) AFX_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, code, 0, 0, AfxCrkNotifyReflectEx, fn)
#define ON_CONTROL_REFLECT(code, fn) AFX_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, code, 0, 0, AfxCrkCommand, fn)
#define ON_CONTROL_REFLECT_EX(code, fn) \
  AFX_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, code, 0, 0, AfxCrkCommandReflectEx, fn)
#define ON_WM_CTLCOLOR_REFLECT() \
  AFX_MSG_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxCrkCtlColorReflect, &ThisClass::CtlColor)

// Control notification shorthands.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)

// Any message, and registered messages.
#define ON_MESSAGE(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, AfxCrkMessage, fn)
#define ON_REGISTERED_MESSAGE(var, fn) \
  {AFX_REGISTERED_MESSAGE, 0, 0, 0, &(var), &AfxCrkMessage::Call<ThisClass, fn>},

// The classic window messages, each with its classic handler name.
#define AFX_WM(msg, cracker, name) AFX_MSG_ENTRY(msg, 0, 0, 0, cracker, &ThisClass::name)
#define ON_WM_CREATE() AFX_WM(WM_CREATE, AfxCrkCreate, OnCreate)
#define ON_WM_NCCREATE() AFX_WM(WM_NCCREATE, AfxCrkNcCreate, OnNcCreate)
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, AfxCrkVoid, OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, AfxCrkVoid, OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, AfxCrkVoid, OnClose)
#define ON_WM_PAINT() AFX_WM(WM_PAINT, AfxCrkVoid, OnPaint)
#define ON_WM_NCPAINT() AFX_WM(WM_NCPAINT, AfxCrkVoid, OnNcPaint)
#define ON_WM_CANCELMODE() AFX_WM(WM_CANCELMODE, AfxCrkVoid, OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() AFX_WM(WM_SYSCOLORCHANGE, AfxCrkVoid, OnSysColorChange)
#define ON_WM_SIZE() AFX_WM(WM_SIZE, AfxCrkSize, OnSize)
#define ON_WM_MOVE() AFX_WM(WM_MOVE, AfxCrkMove, OnMove)
#define ON_WM_ERASEBKGND() AFX_WM(WM_ERASEBKGND, AfxCrkEraseBkgnd, OnEraseBkgnd)
#define ON_WM_TIMER() AFX_WM(WM_TIMER, AfxCrkTimer, OnTimer)
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, AfxCrkWnd, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM(WM_KILLFOCUS, AfxCrkWnd, OnKillFocus)
#define ON_WM_ACTIVATE() AFX_WM(WM_ACTIVATE, AfxCrkActivate, OnActivate)
#define ON_WM_MOUSEACTIVATE() AFX_WM(WM_MOUSEACTIVATE, AfxCrkMouseActivate, OnMouseActivate)
#define ON_WM_NCACTIVATE() AFX_WM(WM_NCACTIVATE, AfxCrkBoolBool, OnNcActivate)
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, AfxCrkShowWindow, OnShowWindow)
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, AfxCrkEnable, OnEnable)
#define ON_WM_CONTEXTMENU() AFX_WM(WM_CONTEXTMENU, AfxCrkContextMenu, OnContextMenu)
#define ON_WM_LBUTTONDOWN() AFX_WM(WM_LBUTTONDOWN, AfxCrkMouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM(WM_LBUTTONUP, AfxCrkMouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM(WM_LBUTTONDBLCLK, AfxCrkMouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM(WM_RBUTTONDOWN, AfxCrkMouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM(WM_RBUTTONUP, AfxCrkMouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM(WM_RBUTTONDBLCLK, AfxCrkMouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM(WM_MBUTTONDOWN, AfxCrkMouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM(WM_MBUTTONUP, AfxCrkMouse, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WM(WM_MBUTTONDBLCLK, AfxCrkMouse, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_WM(WM_MOUSEMOVE, AfxCrkMouse, OnMouseMove)
#define ON_WM_MOUSEWHEEL() AFX_WM(WM_MOUSEWHEEL, AfxCrkMouseWheel, OnMouseWheel)
#define ON_WM_KEYDOWN() AFX_WM(WM_KEYDOWN, AfxCrkKey, OnKeyDown)
#define ON_WM_KEYUP() AFX_WM(WM_KEYUP, AfxCrkKey, OnKeyUp)
#define ON_WM_CHAR() AFX_WM(WM_CHAR, AfxCrkKey, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM(WM_SYSKEYDOWN, AfxCrkKey, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM(WM_SYSKEYUP, AfxCrkKey, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM(WM_SYSCHAR, AfxCrkKey, OnSysChar)
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, AfxCrkSysCommand, OnSysCommand)
#define ON_WM_SETCURSOR() AFX_WM(WM_SETCURSOR, AfxCrkSetCursor, OnSetCursor)
#define ON_WM_GETMINMAXINFO() AFX_WM(WM_GETMINMAXINFO, AfxCrkMinMax, OnGetMinMaxInfo)
#define ON_WM_NCCALCSIZE() AFX_WM(WM_NCCALCSIZE, AfxCrkNcCalcSize, OnNcCalcSize)
#define ON_WM_NCHITTEST() AFX_WM(WM_NCHITTEST, AfxCrkNcHitTest, OnNcHitTest)
#define ON_WM_NCLBUTTONDOWN() AFX_WM(WM_NCLBUTTONDOWN, AfxCrkNcMouse, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_WM(WM_NCLBUTTONUP, AfxCrkNcMouse, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_WM(WM_NCLBUTTONDBLCLK, AfxCrkNcMouse, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_WM(WM_NCRBUTTONDOWN, AfxCrkNcMouse, OnNcRButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_WM(WM_NCMOUSEMOVE, AfxCrkNcMouse, OnNcMouseMove)
#define ON_WM_HSCROLL() AFX_WM(WM_HSCROLL, AfxCrkScroll, OnHScroll)
#define ON_WM_VSCROLL() AFX_WM(WM_VSCROLL, AfxCrkScroll, OnVScroll)
#define ON_WM_GETDLGCODE() AFX_WM(WM_GETDLGCODE, AfxCrkGetDlgCode, OnGetDlgCode)
#define ON_WM_CTLCOLOR() AFX_WM(WM_CTLCOLOR, AfxCrkCtlColor, OnCtlColor)
#define ON_WM_DRAWITEM() AFX_WM(WM_DRAWITEM, AfxCrkDrawItem, OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM(WM_MEASUREITEM, AfxCrkMeasureItem, OnMeasureItem)
#define ON_WM_COPYDATA() AFX_WM(WM_COPYDATA, AfxCrkCopyData, OnCopyData)
#define ON_WM_CAPTURECHANGED() AFX_WM(WM_CAPTURECHANGED, AfxCrkCaptureChanged, OnCaptureChanged)
#define ON_WM_WINDOWPOSCHANGING() AFX_WM(WM_WINDOWPOSCHANGING, AfxCrkWindowPos, OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM(WM_WINDOWPOSCHANGED, AfxCrkWindowPos, OnWindowPosChanged)
#define ON_WM_QUERYDRAGICON() AFX_WM(WM_QUERYDRAGICON, AfxCrkQueryDragIcon, OnQueryDragIcon)
#define ON_WM_INITMENUPOPUP() AFX_WM(WM_INITMENUPOPUP, AfxCrkInitMenuPopup, OnInitMenuPopup)
#define ON_WM_MENUSELECT() AFX_WM(WM_MENUSELECT, AfxCrkMenuSelect, OnMenuSelect)
#define ON_WM_MENUCHAR() AFX_WM(WM_MENUCHAR, AfxCrkMenuChar, OnMenuChar)
#define ON_WM_SETTINGCHANGE() AFX_WM(WM_SETTINGCHANGE, AfxCrkSettingChange, OnSettingChange)
#define ON_WM_PARENTNOTIFY() AFX_WM(WM_PARENTNOTIFY, AfxCrkParentNotify, OnParentNotify)
#define ON_WM_MDIACTIVATE() AFX_WM(WM_MDIACTIVATE, AfxCrkMDIActivate, OnMDIActivate)

// The script debugger's wire protocol, shared by the designer's link
// (QzDebugLib320U) and every debuggee: the messages a debuggee sends to the
// link's window, the command and reply codes, and the debug context block
// that the debuggee keeps in its own memory.
//
// A debuggee is started with "-D <event name>:<link window> <arguments>";
// the window is the signed decimal of its 32-bit significant value (readers
// sign-extend). The debuggee announces its context block with WM_COPYDATA
// DEBUGMSG_CONTEXT (the block's 8-byte address), then waits on the named
// event for asynchronous commands. Every report carries the debuggee's
// reporting window in wParam, the window the block names: the link takes
// reports from that window only. Synchronous queries run on a thread the
// link creates in the debuggee at the block's entry address, with the
// block's address as the thread argument; the thread answers in place in
// the control buffer.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// WM_COPYDATA codes (dwData) sent by the debuggee; wParam is the reporting
// window that its context block names.
enum {
  DEBUGMSG_CONTEXT = 100,  // lpData: the context block's address, 8 bytes
  DEBUGMSG_OUTPUT = 200,   // lpData: text (bounded by cbData), see QZDEBUG_CONTEXT_VERSION
  DEBUGMSG_STOPPED = 500,  // lpData: text "source,line", the same way
  DEBUGMSG_ENDED = 900     // no data
};

// Asynchronous commands: written into the control buffer, released by the event.
enum {
  DEBUGCMD_GO = 600,
  DEBUGCMD_STEPOVER = 610,
  DEBUGCMD_STEPIN = 620,
  DEBUGCMD_STEPOUT = 630,
  DEBUGCMD_RUNTO = 640  // value: line, text: source
};

// Synchronous commands and their reply codes.
enum {
  DEBUGCMD_INIT = 100,           DEBUGREP_INIT = 100,
  DEBUGCMD_ADDBREAK = 200,       DEBUGREP_ADDBREAK = 210,
  DEBUGCMD_DELBREAK = 220,       DEBUGREP_DELBREAK = 230,
  DEBUGCMD_GETAPPNAME = 300,     DEBUGREP_GETAPPNAME = 310,
  DEBUGCMD_GETPOSITION = 400,    DEBUGREP_GETPOSITION = 401,
  DEBUGCMD_GETSOURCELEN = 410,   DEBUGREP_GETSOURCELEN = 411,
  DEBUGCMD_GETSOURCEPART = 420,  DEBUGREP_GETSOURCEPART = 421,
  DEBUGCMD_GETCALLCOUNT = 430,   DEBUGREP_GETCALLCOUNT = 431,
  DEBUGCMD_GETCALLINFO = 440,    DEBUGREP_GETCALLINFO = 441,
  DEBUGCMD_MOVECALLPOINT = 450,  DEBUGREP_MOVECALLPOINT = 451,
  DEBUGCMD_GETVARCOUNT = 460,    DEBUGREP_GETVARCOUNT = 461,
  DEBUGCMD_GETVARVALUE = 470,    DEBUGREP_GETVARVALUE = 471,
  DEBUGCMD_GETEXPRVALUE = 500,   DEBUGREP_GETEXPRVALUE = 510
};

enum {
  QZDEBUG_TEXT_UNITS = 128,         // UTF-16 units of the control text
  QZDEBUG_MAX_COMMAND_TEXT = 126,   // characters a command may carry
  QZDEBUG_MAX_REPLY_TEXT = 127,     // characters a reply can carry
  // The block's version tells how the texts of reports 200 and 500 are
  // written: UTF-8 from version 4 on; a debuggee of version 3 writes them
  // in its ANSI code page, and the link still reads them so.
  QZDEBUG_CONTEXT_VERSION = 4,
  QZDEBUG_CONTEXT_VERSION_ANSI = 3
};

#pragma pack(push, 1)
// The command record: in a reply, code is the reply code and value the result.
struct Qz_DebugControlData {
  int32_t code;
  int32_t value;
  wchar_t text[QZDEBUG_TEXT_UNITS];  // zero-terminated
};

// The debuggee's context block (packed, little-endian).
struct Qz_DebugContextBlock {
  char magic[4];          // "QZDB"
  uint32_t version;       // QZDEBUG_CONTEXT_VERSION
  uint32_t processId;     // the debuggee's process id
  uint64_t window;        // the debuggee's reporting window (the wParam of its reports)
  uint64_t entry;         // address of the query thread's start routine
  uint8_t reserved2[76];
  Qz_DebugControlData control;
};
#pragma pack(pop)

static_assert(sizeof(Qz_DebugControlData) == 264, "control record is 264 bytes");
static_assert(offsetof(Qz_DebugControlData, text) == 8, "control text at +8");
static_assert(offsetof(Qz_DebugContextBlock, processId) == 8, "process id at +8");
static_assert(offsetof(Qz_DebugContextBlock, window) == 12, "reporting window at +12");
static_assert(offsetof(Qz_DebugContextBlock, entry) == 20, "entry address at +20");
static_assert(offsetof(Qz_DebugContextBlock, control) == 104, "control buffer at +104");
static_assert(sizeof(Qz_DebugContextBlock) == 368, "context block is 368 bytes");

#define QZDEBUG_CONTEXT_MAGIC "QZDB"
// The link's named event: the link object's address (hexadecimal) and the
// designer's process id.
#define QZDEBUG_EVENT_FORMAT L"QzEvt%llx_%d"

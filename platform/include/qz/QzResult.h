// Results and messages of QzClassLib320U, and protected text for stored
// passwords.
//
// A Qz_Result collects messages (a code, the reporting source and line, up
// to five argument texts). Its code is the first non-zero code it was given,
// whether set directly or with a message. Message codes are 32-bit: the high
// nibble 8 marks an error and 2 a question, the next 12 bits name the area,
// the low 16 bits are the number.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

enum { QZ_RESULT_MAX_ARGS = 5 };

class QZCLASS_API Qz_ResultMsg {
 public:
  Qz_ResultMsg() : code(0), line(0), argc(0), source(), args() {}
  UINT code;
  int line;
  int argc;
  Qz_WString source;
  Qz_WString args[QZ_RESULT_MAX_ARGS];
};

class QZCLASS_API Qz_ResultMsgHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_ResultMsgHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_ResultMsg", sizeof(Qz_ResultMsg), 32) {}
  static Qz_ResultMsgHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // by code
};

class QZCLASS_API Qz_Result {
 public:
  Qz_Result();

  // Adds a message; the arguments stop at the first null. The result's code
  // becomes the message's code when it has none yet. Answers the message
  // count.
  int AddMsg(UINT code, const wchar_t* source, int line, const wchar_t* a1 = nullptr,
             const wchar_t* a2 = nullptr, const wchar_t* a3 = nullptr, const wchar_t* a4 = nullptr,
             const wchar_t* a5 = nullptr);
  // Sets the code unless the result has one already (the first wins).
  void SetCode(UINT code);
  UINT GetCode() const { return m_code; }
  int IsError() const { return m_code != 0; }

  int GetCount() const { return m_msgs.Count(); }
  // 0 / "" / 0 outside the list.
  UINT GetMsgCode(int i) const;
  const Qz_WString& GetSource(int i) const;
  int GetLine(int i) const;
  int GetArgCount(int i) const;
  const Qz_WString& GetArg(int i, int j) const;
  const Qz_ResultMsg* GetMsg(int i) const;
  void Clear();

  // The messages as lines "[code],text" (option 0, separator ",").
  int GetMessageStr(Qz_WString& out, UINT cp = 0) const;

 private:
  UINT m_code;
  Qz_ObjList m_msgs;
};

// One row of a message table that a library adds to the catalogue.
struct Qz_MsgTableRow {
  UINT code;
  const wchar_t* text;
};

class QZCLASS_API Qz_MsgView {
 public:
  // Adds a library's message table (rows sorted by code, kept by the
  // caller for the process's life). Its texts are found before the
  // catalogue's own. Answers 1, or 0 when the table was added already or
  // there is no room (eight tables).
  static int AddMsgTable(const Qz_MsgTableRow* rows, int count);
  // Formats every message of the result as one line, lines joined by CR LF:
  // "[XXXXXXXX]" + sep + text, without the code and sep with option bit 0x2;
  // with quote the text is enclosed in quoteChar; arguments beyond the
  // text's placeholders follow, each after sep; with option bit 0x1 the
  // line ends with sep + source + sep + line. Other option bits are ignored.
  // A result with a code but no messages gives the code's line. Answers the
  // line count. The catalogue is English; cp only matters to narrow output.
  static int GetMsgStr(UINT cp, Qz_WString& out, const Qz_Result& result, int option,
                       const wchar_t* sep, int quote, wchar_t quoteChar);
  static int GetMsgStr(const Qz_Result& result, Qz_WString& out, UINT cp, int option,
                       const wchar_t* sep);
  // The catalogue text with %1..%5 replaced by the arguments (missing ones
  // give ""); "Unknown message" for a code the catalogue lacks. Answers 1
  // when the code is known.
  static int FormatMsg(UINT code, int argc, const Qz_WString* args, Qz_WString& out,
                       int* placeholdersUsed = nullptr);
  // The raw catalogue text, or null.
  static const wchar_t* FindText(UINT code);
};

// The catalogue text of a code with its placeholders removed.
QZCLASS_API Qz_WString Qz_ErrorMsg(UINT code, UINT cp = 0);

// The messages of service log lines: a code and its arguments as text.
class QZCLASS_API Qz_LogMsgList {
 public:
  // The catalogue text of code with %1..%5 filled from args (argc of them;
  // missing ones give ""). An unknown code gives "[0x%08X]" and, after a
  // blank, the arguments joined by ", ". Answers 1 when the code is known.
  // The catalogue is English; cp only matters to narrow output.
  int GetMsg(UINT code, int argc, const wchar_t* const* args, UINT cp, Qz_WString& out) const;
};

// ---------------------------------------------------------------------------
// Protected text
// ---------------------------------------------------------------------------

// "{DPAPI}" + Base64 of the data-protection blob (current user, no entropy,
// no user interface) over the UTF-8 bytes of plain. An empty plain text gives
// an empty out. Answers 1, or 0 (out empty) when protection fails.
QZCLASS_API int QzProtectText(const wchar_t* plain, Qz_WString& out);
// Answers 1 when the value was protected (with the marker, or as bare Base64
// that unprotects) and plain holds the text; 0 when it is clear text (plain
// is a copy of stored); -1 when the marker is present but the value does not
// unprotect (plain is empty).
QZCLASS_API int QzUnprotectText(const wchar_t* stored, Qz_WString& plain);

// Values of QzClassLib320U: date and time, variants, argument lists and
// variable lists.
//
// Values are copied by value and every copy is independent. Variable names
// are unique without regard to letter case and keep the case they were
// given. Decimal numbers in every text form use "." whatever the locale.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

// ---------------------------------------------------------------------------
// Qz_DateTime: a local date and time to the millisecond
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_DateTime {
 public:
  // 1970-01-01 00:00:00.
  Qz_DateTime();
  // Answers 1, or 0 (value unchanged) for fields outside their ranges
  // (years 1 to 9999).
  int Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
          int millisecond = 0);

  // The current local time to the millisecond.
  static Qz_DateTime GetTickCount();

  // "yyyyMMddHHmmssfff": 17 digits, one text per millisecond.
  Qz_WString ToString() const;
  // The value in a format: yyyy, yy, MM, M, dd, d, HH, H, hh, h (12-hour),
  // mm, m, ss, s, fff and tt (AM or PM) are replaced, text in '...' and
  // every other character are written as they are. The whole formats "d",
  // "t", "T", "g" and "G" stand for "yyyy-MM-dd", "HH:mm", "HH:mm:ss",
  // "yyyy-MM-dd HH:mm" and "yyyy-MM-dd HH:mm:ss". Null or "" gives ToString().
  Qz_WString ToString(const wchar_t* fmt) const;
  // The value text: "yyyy-MM-dd HH:mm:ss", with ".fff" when the
  // milliseconds are not 0.
  Qz_WString ToValueString() const;
  // Reads yyyy-MM-dd, yyyy/MM/dd or yyyyMMdd, each with an optional time
  // ("HH:mm[:ss[.fff]]" after a blank or "T"), and yyyyMMddHHmmss[fff].
  // Answers 1, or 0 with the value unchanged.
  int FromString(const wchar_t* text);

  // The OLE date: days since 1899-12-30, the time as the fraction.
  DATE GetVariantTime() const;
  // Answers 1, or 0 for a value outside the years 1 to 9999.
  int SetVariantTime(DATE d);
  int ToSystemTime(SYSTEMTIME* out) const;
  int FromSystemTime(const SYSTEMTIME& st);
  // FILETIME of the same clock reading (no time-zone shift).
  int ToFileTime(FILETIME* out) const;
  int FromFileTime(const FILETIME& ft);

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetMillisecond() const;

  bool operator==(const Qz_DateTime& o) const { return m_ms == o.m_ms; }
  bool operator!=(const Qz_DateTime& o) const { return m_ms != o.m_ms; }
  bool operator<(const Qz_DateTime& o) const { return m_ms < o.m_ms; }

 private:
  friend class Qz_Variant;
  struct Fields;
  void Split(Fields& f) const;
  INT64 m_ms;  // milliseconds since 1899-12-30 00:00:00
};

// ---------------------------------------------------------------------------
// Qz_Variant
// ---------------------------------------------------------------------------

// Type codes (the COM numbering).
enum {
  QZ_VT_EMPTY = 0,
  QZ_VT_NULL = 1,
  QZ_VT_INT = 3,       // 32-bit integer
  QZ_VT_DOUBLE = 5,
  QZ_VT_CURRENCY = 6,  // 64-bit integer of 1/10000 units
  QZ_VT_DATE = 7,
  QZ_VT_STRING = 8,
  QZ_VT_OBJECT = 9,    // a pointer, not owned, never converted or stored
  QZ_VT_BINARY = 13
};

class QZCLASS_API Qz_Variant {
 public:
  Qz_Variant();
  Qz_Variant(const wchar_t* text);
  explicit Qz_Variant(int v);
  explicit Qz_Variant(double v);
  Qz_Variant(const Qz_Variant& other);
  ~Qz_Variant();
  Qz_Variant& operator=(const Qz_Variant& other);
  Qz_Variant& operator=(const wchar_t* text) { SetStr(text); return *this; }

  void SetEmpty();
  void SetNull();
  // A null text gives an empty text value (type 8).
  void SetStr(const wchar_t* text, int n = -1);
  // Shares the text (all of it, a zero among it).
  void SetStr(const Qz_WString& text);
  void SetInt(int v);
  void SetDouble(double v);
  // Rounded to 1/10000.
  void SetCurrency(double v);
  void SetCurrencyUnits(INT64 units);
  void SetDate(const Qz_DateTime& v);
  void SetObject(void* p);
  void SetBinary(const Qz_Buffer& bytes);

  int GetType() const { return m_type; }
  int IsEmpty() const { return m_type == QZ_VT_EMPTY; }
  int IsNull() const { return m_type == QZ_VT_NULL; }

  // The value text: integers "%d", doubles at most 15 significant digits,
  // currency with up to four decimals, dates as Qz_DateTime::ToValueString,
  // binary bytes read as text of the ANSI code page; "" for empty, null and
  // objects.
  Qz_WString ToString() const;
  int ToInteger() const;
  double ToDouble() const;
  // Text is read as a date text, a number as an OLE date; anything else
  // gives the default date.
  Qz_DateTime ToDateTime() const;
  // Binary as it is; text (and the text of any other value) as bytes of the
  // ANSI code page.
  Qz_Buffer ToBuffer() const;

  // Direct access to the payloads (0 / empty when the type differs).
  const Qz_WString& GetStr() const;
  INT64 GetCurrencyUnits() const { return m_type == QZ_VT_CURRENCY ? m_u.cy : 0; }
  void* GetObjectPtr() const { return m_type == QZ_VT_OBJECT ? m_u.p : nullptr; }

  // The type name of the constant grids: STRING, INTEGER, DECIMAL,
  // CURRENCY, DATE, BLOB or OBJECT.
  const wchar_t* GetTypeString() const;
  static const wchar_t* GetTypeString(int type);
  // Sets the value from a type name and a text: STRING; INTEGER, INT or
  // NUMBER; DECIMAL or DOUBLE; CURRENCY; DATE; BLOB or BINARY (the text's
  // bytes); "[null]" as the text gives empty whatever the type; unknown
  // names give text. Answers 1, or 0 (value empty) for a date text that
  // does not read.
  int SetTyped(const wchar_t* typeName, const wchar_t* text);

  // Empty and null equal each other; otherwise the types and the values
  // must be equal (texts with case).
  bool operator==(const Qz_Variant& o) const;
  bool operator!=(const Qz_Variant& o) const { return !(*this == o); }

  // A shared empty variant.
  static const Qz_Variant& EmptyVariant();

 private:
  void Reset(int type);
  int m_type;
  union {
    INT32 i;
    double d;
    INT64 cy;
    INT64 ms;  // date: milliseconds since 1899-12-30
    void* p;
  } m_u;
  Qz_WString m_text;
  Qz_Buffer m_bin;
};

class QZCLASS_API Qz_VariantHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_VariantHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_Variant", sizeof(Qz_Variant), 128) {}
  static Qz_VariantHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // 0 when equal
};

// ---------------------------------------------------------------------------
// Qz_VariantList: an argument list
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_VariantList : public Qz_ObjList {
 public:
  Qz_VariantList();
  // Answers the index, -1 on failure.
  int Add(const Qz_Variant& v);
  // Null outside the list.
  Qz_Variant* GetItem(int i);
  const Qz_Variant* GetItem(int i) const;
};

// ---------------------------------------------------------------------------
// Qz_VariableList: named variants
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_Variable {
 public:
  Qz_Variable() : name(), value() {}
  Qz_WString name;
  Qz_Variant value;
};

class QZCLASS_API Qz_VariableHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr Qz_VariableHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("Qz_Variable", sizeof(Qz_Variable), 128) {}
  static Qz_VariableHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override;  // names, without case
};

// An ordered list of (name, variant). The default keeps insertion order; a
// sorted list keeps name order. A name that exists gets its value replaced
// in place, keeping its position.
class QZCLASS_API Qz_VariableList : public Qz_ObjList {
 public:
  explicit Qz_VariableList(int sorted = 0);
  // A copy shares the items until one side changes.
  Qz_VariableList(const Qz_VariableList& other);
  Qz_VariableList& operator=(const Qz_VariableList& other);

  // Answer the index, or -1 for an empty name.
  int Add(const wchar_t* name, const Qz_Variant& v);
  int AddStr(const wchar_t* name, const wchar_t* text);
  int AddInt(const wchar_t* name, int v);

  int FindId(const wchar_t* name) const;
  // The value, or a shared empty variant that callers must not write.
  const Qz_Variant& GetSafeItem(const wchar_t* name) const;
  const Qz_Variant& GetSafeItem(int i) const;
  // The value (writable), or null.
  Qz_Variant* GetItem(const wchar_t* name);
  Qz_Variant* GetItem(int i);
  const Qz_Variant* GetItem(int i) const;
  // The name at i; the shared empty string outside the list.
  const Qz_WString& Id(int i) const;

  int Delete(int i, int n = 1);
  void Assign(const Qz_VariableList& other);

  // Reads "name=value" items separated by blanks or tabs; quotes group an
  // item (inside double quotes \" is a quote and \\ a backslash). Items
  // without "=" are skipped. Answers the number of pairs read.
  int SetStr(const wchar_t* text);
  // Writes the pairs joined by one blank; a value holding a blank, a tab, a
  // quote or "=" is double-quoted, with \" and \\ inside the quotes.
  // Answers the length.
  int GetStr(Qz_WString& out) const;

 private:
  // An unsorted list of more than a few names keeps their positions in a
  // hash index, made by Add and kept by it; a list changed otherwise (it
  // no longer has the count the index covers) is searched item by item
  // until the next Add makes the index again.
  int IndexFind(const wchar_t* name) const;
  Qz_NameIndex m_index;
};

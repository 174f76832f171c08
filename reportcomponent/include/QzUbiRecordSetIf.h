// The record set through which the report viewer reads a dataset of a form:
// the dual interface IQz_UbiRecordSet (nine methods after IDispatch, in this
// order of slots) and the identifiers of its class and type library.
//
// Answers (HRESULTs 0 = S_OK and 1 = S_FALSE, told apart by the number):
//   the four moves and GetColumnCount: 1 done, 0 not possible;
//   GetValueByName, GetValueByOrder, GetColumnIndex, GetColumnName: 0 value
//   given, 1 not possible.
// Values come as VT_EMPTY, VT_BSTR or a byte array (VT_ARRAY | VT_UI1);
// out values belong to the caller.
#pragma once

#include <oaidl.h>

inline constexpr GUID IID_IQz_UbiRecordSet = {0xF9278441, 0x813A, 0x4965, {0xB7, 0x24, 0xAA, 0xC6, 0x73, 0xE6, 0xD8, 0xD6}};
inline constexpr GUID CLSID_Qz_UbiRecordSet = {0xC69DCA12, 0xFA77, 0x4F49, {0xBA, 0xD6, 0xF6, 0xA0, 0x18, 0x78, 0x5C, 0x64}};
inline constexpr GUID LIBID_Qz_RecordSetLib = {0xB174BC63, 0x5AB6, 0x4E57, {0x8B, 0x3A, 0xD4, 0xF0, 0x02, 0x85, 0x87, 0xF0}};
inline constexpr GUID APPID_Qz_RecordSet = {0x9FF5369C, 0x8477, 0x4284, {0xAC, 0xFA, 0xCB, 0xBB, 0xA4, 0xA7, 0xDD, 0xFE}};

// The dispatch ids of the nine methods (1 to 9, in the order of the slots).
enum {
  QZ_UBIRS_GETVALUEBYNAME = 1,
  QZ_UBIRS_GETVALUEBYORDER,
  QZ_UBIRS_MOVEBEFOREFIRST,
  QZ_UBIRS_MOVEAFTERLAST,
  QZ_UBIRS_MOVENEXT,
  QZ_UBIRS_MOVEPREVIOUS,
  QZ_UBIRS_GETCOLUMNCOUNT,
  QZ_UBIRS_GETCOLUMNINDEX,
  QZ_UBIRS_GETCOLUMNNAME
};

struct IQz_UbiRecordSet : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE GetValueByName(long row, BSTR column, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueByOrder(long order, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveBeforeFirst() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveAfterLast() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;
  virtual HRESULT STDMETHODCALLTYPE MovePrevious() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColumnCount(long* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColumnIndex(BSTR column, long* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColumnName(long order, BSTR* name) = 0;
};

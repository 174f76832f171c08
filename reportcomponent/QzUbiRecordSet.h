// Qz_UbiRecordSet: the COM object through which the report viewer reads a
// dataset of a form, row by row with a cursor (-1 before the first row, n
// after the last), by column name or by column order. It copies nothing:
// every call reads the dataset as it is. It holds the dataset weakly, by its
// object handle, so a record set that the viewer keeps after the form or
// the dataset is gone answers "no dataset" instead of reading freed memory.
// Single-threaded: all calls come on the thread that made it.
#pragma once

#include <QzUbiRecordSetIf.h>
#include <qz/QzScriptLib.h>

class Qz_UbiRecordSet : public IQz_UbiRecordSet {
 public:
  // A new record set with no reference yet (the creator takes the first
  // through QueryInterface) and no dataset.
  static Qz_UbiRecordSet* CreateInstance();
  // Attaches the dataset object when it has a table (cursor -1); otherwise
  // the record set stays without dataset.
  void AttachDataset(Qz_ExprDataset* dataset);
  int GetCursor() const { return m_nCursor; }
  // Record sets alive in this module (each holds the module's lock).
  static int GetLiveCount();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch, on the registered type library (the module carries none).
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* argErr) override;

  // IQz_UbiRecordSet
  STDMETHODIMP GetValueByName(long row, BSTR column, VARIANT* value) override;
  STDMETHODIMP GetValueByOrder(long order, VARIANT* value) override;
  STDMETHODIMP MoveBeforeFirst() override;
  STDMETHODIMP MoveAfterLast() override;
  STDMETHODIMP MoveNext() override;
  STDMETHODIMP MovePrevious() override;
  STDMETHODIMP GetColumnCount(long* count) override;
  STDMETHODIMP GetColumnIndex(BSTR column, long* index) override;
  STDMETHODIMP GetColumnName(long order, BSTR* name) override;

  // The COM form of a dataset value: VT_EMPTY, a byte array for binary,
  // else a string of the value's text. out is overwritten, not cleared.
  static void ToComValue(const Qz_Variant& value, VARIANT* out);

 private:
  Qz_UbiRecordSet();
  virtual ~Qz_UbiRecordSet();
  Qz_UbiRecordSet(const Qz_UbiRecordSet&) = delete;
  Qz_UbiRecordSet& operator=(const Qz_UbiRecordSet&) = delete;
  // The attached dataset object while it lives, else null.
  Qz_ExprDataset* Dataset() const;
  // Its table, or null.
  Qz_Dataset* Table() const;
  HRESULT LoadTypeInfo();

  ULONG m_nRefs;
  UINT m_nDataset;  // the dataset object's handle; 0 for none
  int m_nCursor;
  ITypeInfo* m_pTypeInfo;
};

// Inside the kit: the reference counting and QueryInterface of a small COM
// object with one interface, counted among the module's live objects.
#pragma once

#include <qz/QzAxKit.h>

template <class I>
class QzAxUnknown : public I {
 public:
  explicit QzAxUnknown(REFIID iid) : m_iid(iid) { QzAxServer::ObjectCreated(); }
  QzAxUnknown(const QzAxUnknown&) = delete;
  QzAxUnknown& operator=(const QzAxUnknown&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == m_iid) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
  }

 protected:
  virtual ~QzAxUnknown() { QzAxServer::ObjectDestroyed(); }

 private:
  LONG m_refs = 1;
  IID m_iid;
};

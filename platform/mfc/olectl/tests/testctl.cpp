// A small in-process ActiveX control on the platform's kit for the layer's
// hosting tests: properties, methods, events with by-reference arguments and
// the ambient properties it saw.
#include <qz/QzAxKit.h>

#include "testctl_ids.h"

namespace {

// The name table passed to the base class. A new member needs an entry here to be found by name
// and a case in OnInvoke to be answered.
const QzAxMember kMembers[] = {
    {L"Caption", TESTCTL_CAPTION}, {L"Count", TESTCTL_COUNT},       {L"Add", TESTCTL_ADD},
    {L"Ask", TESTCTL_ASK},         {L"UserMode", TESTCTL_USERMODE}, {L"LastLong", TESTCTL_LASTLONG},
    {L"LastText", TESTCTL_LASTTEXT}, {L"BackColor", TESTCTL_BACKCOLOR}, {L"Move", TESTCTL_MOVE},
    {L"Unmapped", TESTCTL_UNMAPPED}, {L"Fail", TESTCTL_FAIL},
};

// These three helpers overwrite the variant without clearing it, so they must be given one that
// owns nothing.
void SetLong(VARIANT* v, long x) {
  v->vt = VT_I4;
  v->lVal = x;
}
void SetBool(VARIANT* v, bool x) {
  v->vt = VT_BOOL;
  v->boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
}
// Allocates a string that whoever holds the variant has to clear.
void SetText(VARIANT* v, const std::wstring& s) {
  v->vt = VT_BSTR;
  v->bstrVal = SysAllocString(s.c_str());
}

class TestControl : public QzAxControl {
 public:
  TestControl()
      : QzAxControl(CLSID_MfcTestControl, DIID_MfcTestControlEvents, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0]))) {}

 protected:
  // Reads the ambient values once, when the site is set, so a later change in the container is not
  // seen.
  void OnSiteSet() override {
    VARIANT v;
    if (GetAmbient(DISPID_AMBIENT_USERMODE, &v)) {
      m_userMode = (v.vt == VT_BOOL) ? (v.boolVal != VARIANT_FALSE ? 1 : 0) : -2;
      VariantClear(&v);
    }
    if (GetAmbient(DISPID_AMBIENT_BACKCOLOR, &v)) {
      // The colour may arrive in another numeric type. If it cannot be converted, m_backColor
      // keeps its -1.
      if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) m_backColor = v.lVal;
      VariantClear(&v);
    }
  }

  // Index 0 of args is the first argument as the caller wrote it, and the new value of a property
  // put is the last one.
  HRESULT OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring* error) override {
    bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    switch (dispid) {
      case TESTCTL_CAPTION:
        if (put) m_caption = args.Text(args.Count() - 1);
        else SetText(result, m_caption);
        return S_OK;
      case TESTCTL_COUNT:
        if (put) m_count = args.Long(args.Count() - 1);
        else SetLong(result, m_count);
        return S_OK;
      case TESTCTL_ADD:
        if (args.Count() != 2) return DISP_E_BADPARAMCOUNT;
        SetLong(result, args.Long(0) + args.Long(1));
        return S_OK;
      case TESTCTL_ASK: {
        // Starts as false, so without a handler for the event the method answers false.
        VARIANT_BOOL answer = VARIANT_FALSE;
        VARIANT ask[3];
        SetText(&ask[0], args.Text(0));
        SetLong(&ask[1], 7);
        ask[2].vt = VT_BOOL | VT_BYREF;
        ask[2].pboolVal = &answer;
        FireEvent(TESTEVT_ASK, ask, 3);
        // Only the string needs clearing; the other two variants hold a number and a pointer to a
        // local.
        VariantClear(&ask[0]);
        long value = 1;
        BSTR text = SysAllocString(L"before");
        VARIANT change[2];
        change[0].vt = VT_I4 | VT_BYREF;
        change[0].plVal = &value;
        change[1].vt = VT_BSTR | VT_BYREF;
        change[1].pbstrVal = &text;
        FireEvent(TESTEVT_CHANGE, change, 2);
        m_lastLong = value;
        // A handler may leave a null BSTR, which is a valid empty string but must not be assigned
        // to a std::wstring.
        m_lastText = text ? text : L"";
        // Frees what text points to now. If a handler replaced the string, it has already freed
        // the first one.
        SysFreeString(text);
        // The comparison is exact: a plain 1 written into the slot would not count, so the sink
        // has to convert TRUE to VARIANT_TRUE.
        SetBool(result, answer == VARIANT_TRUE);
        return S_OK;
      }
      case TESTCTL_USERMODE:
        SetLong(result, m_userMode);
        return S_OK;
      case TESTCTL_LASTLONG:
        SetLong(result, m_lastLong);
        return S_OK;
      case TESTCTL_LASTTEXT:
        SetText(result, m_lastText);
        return S_OK;
      case TESTCTL_BACKCOLOR:
        SetLong(result, m_backColor);
        return S_OK;
      case TESTCTL_MOVE: {
        VARIANT move[4];
        move[0].vt = VT_I2;
        move[0].iVal = 1;
        move[1].vt = VT_I2;
        move[1].iVal = 4;
        SetLong(&move[2], 30);
        SetLong(&move[3], 40);
        SetLong(result, FireEvent(DISPID_MOUSEMOVE, move, 4));
        return S_OK;
      }
      case TESTCTL_UNMAPPED:
        SetLong(result, FireEvent(TESTEVT_UNMAPPED, nullptr, 0));
        return S_OK;
      case TESTCTL_FAIL:
        *error = L"broken on purpose";
        // The failure code goes with the text set above, and the caller receives both as a
        // dispatch exception.
        return E_FAIL;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::wstring m_caption;
  long m_count = 0;
  long m_userMode = -1;  // -1: not asked, -2: not a boolean
  long m_backColor = -1;
  long m_lastLong = 0;
  std::wstring m_lastText;
};

QzAxControl* Make() { return new TestControl; }

const QzAxClass kClasses[] = {{&CLSID_MfcTestControl, TESTCTL_PROGID, L"Framework layer test control", &Make}};

}  // namespace

QZAX_DEFINE_SERVER(kClasses)

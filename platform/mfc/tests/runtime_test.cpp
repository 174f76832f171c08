// Run-time classes, dynamic creation, geometry and error records.
#include "test_dlls.h"

namespace first {
// Tests class records, points and rectangles, stored errors and socket start-up. Two namespaces
// each declare a class of the same name, so the tests can show that type checks compare records
// and not text. The error tests build on the AfxThrow functions storing a record for the calling
// thread and then returning; they read it with AfxGetLastException and clear it before they end.
class CSameName : public CObject {
  DECLARE_DYNCREATE(CSameName)
};
IMPLEMENT_DYNCREATE(CSameName, CObject)
}  // namespace first

namespace second {
// Shares its bare name with the class in first but is only DYNAMIC: its record supports type
// checks, not creation.
class CSameName : public CObject {
  DECLARE_DYNAMIC(CSameName)
 public:
  CSameName() {}
};
IMPLEMENT_DYNAMIC(CSameName, CObject)
class CDerived : public CSameName {
  DECLARE_DYNCREATE(CDerived)
};
IMPLEMENT_DYNCREATE(CDerived, CSameName)
}  // namespace second

namespace {

TEST(RuntimeClasses, IdentityIsTheRecordNotTheName) {
  first::CSameName a;
  second::CDerived d;
  // The macros store the name without its namespace, so the texts are equal although the records
  // differ.
  EXPECT_STREQ(RUNTIME_CLASS(first::CSameName)->m_lpszClassName, RUNTIME_CLASS(second::CSameName)->m_lpszClassName);
  EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(first::CSameName)));
  EXPECT_FALSE(a.IsKindOf(RUNTIME_CLASS(second::CSameName)));
  EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(second::CSameName)));
  EXPECT_FALSE(d.IsKindOf(RUNTIME_CLASS(first::CSameName)));
  EXPECT_EQ(d.GetRuntimeClass()->GetBaseClass(), RUNTIME_CLASS(second::CSameName));
  EXPECT_EQ(RUNTIME_CLASS(second::CDerived)->m_nObjectSize, (int)sizeof(second::CDerived));
  CStringArray array;
  EXPECT_TRUE(array.IsKindOf(RUNTIME_CLASS(CStringArray)));
  EXPECT_FALSE(array.IsKindOf(RUNTIME_CLASS(CObArray)));
  // The downcast checks the records as IsKindOf does, so an object of the other class with the
  // same name gives null.
  EXPECT_EQ(DYNAMIC_DOWNCAST(second::CSameName, &a), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(second::CSameName, &d), &d);
}

TEST(RuntimeClasses, CreateObjectOnlyForCreatableClasses) {
  CObject* made = RUNTIME_CLASS(second::CDerived)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(second::CDerived)));
  // The object belongs to the caller of CreateObject.
  delete made;
  // A class without the DYNCREATE macros has no creation function in its record, so the result is
  // null. CFile is such a class too.
  EXPECT_EQ(RUNTIME_CLASS(second::CSameName)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CFile)->CreateObject(), nullptr);
}

TEST(Geometry, PointsFromMessagesAndRectangles) {
  // MAKELPARAM packs two 16-bit halves, and each must be read back as signed: -5 is stored as
  // FFFB, which would be 65531 if taken as unsigned.
  CPoint p(MAKELPARAM(-5, -300));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, -300);
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  // The right and bottom edges lie outside the rectangle, so x may run from 10 to 109.
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
  CRect inverted(50, 50, 10, 0);
  // A left side greater than the right counts as empty; NormalizeRect then swaps the sides, which
  // turns (50, 50, 10, 0) into (10, 0, 50, 50).
  EXPECT_TRUE(inverted.IsRectEmpty());
  inverted.NormalizeRect();
  EXPECT_EQ(inverted, CRect(10, 0, 50, 50));
  CRect both;
  EXPECT_TRUE(both.IntersectRect(r, inverted));
  EXPECT_EQ(both, CRect(10, 20, 50, 50));
  both.UnionRect(r, inverted);
  EXPECT_EQ(both, CRect(10, 0, 110, 70));
  r.InflateRect(5, 5);
  r.DeflateRect(1, 2, 3, 4);
  // Inflating (10, 20, 110, 70) by 5 gives (5, 15, 115, 75). Deflating takes 1 and 2 off the left
  // and top and 3 and 4 off the right and bottom.
  EXPECT_EQ(r, CRect(6, 17, 112, 71));
  r.OffsetRect(CPoint(-6, -17));
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
  EXPECT_EQ(r.BottomRight() - r.TopLeft(), CSize(106, 54));
  EXPECT_TRUE(CRect().IsRectNull());
  // The types stand in for the Win32 structures in API calls, so a further field or a virtual
  // function would break them.
  static_assert(sizeof(CRect) == sizeof(RECT) && sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE));
}

// One error case. A null text means that the wording is left open and only has to be non-empty.
struct ThrowRow {
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*raise)();
  CRuntimeClass* kind;
  const wchar_t* text;
};

TEST(ErrorRecords, ThrowRecordsAndReturns) {
  const ThrowRow rows[] = {
      {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException), L"Out of memory."},
      {[] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException), L"A required resource was unavailable."},
      {[] { AfxThrowInvalidArgException(); }, RUNTIME_CLASS(CInvalidArgException), L"An invalid argument was encountered."},
      {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException), nullptr},
      {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException), nullptr},
      {[] { AfxThrowFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"C:\\x\\gone.txt"); },
       RUNTIME_CLASS(CFileException), L"C:\\x\\gone.txt was not found."},
      {[] { AfxThrowOleException(E_NOINTERFACE); }, RUNTIME_CLASS(COleException), nullptr},
      {[] { AfxThrowOleDispatchException(0, L"The call failed"); }, RUNTIME_CLASS(COleDispatchException), L"The call failed"},
      {[] { AfxThrowInternetException(7, 12007); }, RUNTIME_CLASS(CInternetException), nullptr},
  };
  for (const ThrowRow& row : rows) {
    // Cleared for each row, so that a record left by the row before cannot pass for this one.
    AfxClearLastException();
    row.raise();  // returns: nothing is thrown
    CException* e = AfxGetLastException();
    ASSERT_NE(e, nullptr) << row.kind->m_lpszClassName;
    EXPECT_TRUE(e->IsKindOf(row.kind)) << row.kind->m_lpszClassName;
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
    WCHAR text[256] = {};
    EXPECT_TRUE(e->GetErrorMessage(text, 256)) << row.kind->m_lpszClassName;
    if (row.text) {
      EXPECT_STREQ(text, row.text);
    } else {
      EXPECT_NE(text[0], 0) << row.kind->m_lpszClassName;
    }
  }
  AfxClearLastException();
  EXPECT_EQ(AfxGetLastException(), nullptr);
  // FALSE marks an object that must not delete itself, as it lives on the stack. The base class
  // has no message of its own: the call reports failure yet still fills the buffer with a default
  // text.
  CException bare(FALSE);
  WCHAR text[64];
  EXPECT_FALSE(bare.GetErrorMessage(text, 64));
  EXPECT_STREQ(text, L"Unknown CException\n");
}

TEST(ErrorRecords, EachThreadHasItsOwn) {
  AfxThrowUserException();
  CException* mine = AfxGetLastException();
  // Starts as a non-null pointer, so the null expected below must have been written by the thread.
  CException* seen = mine;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    *static_cast<CException**>(p) = AfxGetLastException();
    // Stored after the look at the empty record; it must stay with this thread and leave the
    // record of the starting thread alone.
    AfxThrowMemoryException();
    return 0;
  }, &seen, 0, nullptr);
  // The thread writes into a local variable of this test, so the wait has to come before seen is
  // read.
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(AfxGetLastException(), mine);
  AfxClearLastException();
}

TEST(Sockets, StartOncePerProcess) {
  EXPECT_TRUE(AfxSocketInit());
  EXPECT_TRUE(AfxSocketInit());
  // Creating a socket fails until Winsock has been started, so this shows that the calls above did
  // start it.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(s, INVALID_SOCKET);
  closesocket(s);
}

}  // namespace

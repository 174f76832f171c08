// QzFakeCc320U.dll: a stand-in of the ClearCase automation server for the
// adaptor's tests, an in-process server under the application's class id
// whose objects are reached by member name only, over the fake VOB of
// FakeVob.h. Every call is logged to "ccauto.log" in QZ_STANDIN_DIR.
//
// Application: Version(path) (none for a path of a view that is no
// element), CheckedOutFile(path), Element(path), CreateElement(path,
// comment, makePath, type), CreateCheckedOutFileQuery, View(path). A version
// (a checked-out file is one too): IsCheckedOut, IsDifferent, CheckOut(state,
// comment, 0, 0, 0, keepTime), CheckedOutRecord (User, Host), Path,
// CheckIn(comment, 0, "", 1), UnCheckOut(keepState: 0 keeps a copy, 1
// removes it). Element: RemoveName(comment, 1), RemoveElement(comment).
// Query: PathArray, User, PathSelect (0: the paths themselves), OwnerOnly
// (1: only the user's check-outs), Apply. View: IsSnapShot.
#include "FakeDispatch.h"
#include "FakeVob.h"

#include <oleauto.h>

using namespace fakeauto;

namespace {

// Answers automation calls by member name through a small family of objects. CApplication is the
// entry and hands out versions, elements, views and queries; an applied query gives a CCollection,
// whose items are versions again. Versions and elements hold only a normalized path and go to the
// fake VOB on each call, so two objects for one path see the same state. An error text from fakecc
// becomes a failed call through CC_TRY, and a name that matches no branch gives
// DISP_E_MEMBERNOTFOUND.
const CLSID kApplicationClsid = {0xB22C7EFB, 0x5A5E, 0x11D3, {0xB1, 0xCD, 0x00, 0xC0, 0x4F, 0x8E, 0xCE, 0x2F}};
const wchar_t kLog[] = L"ccauto.log";

void Log(const std::wstring& line) { LogLine(kLog, line); }

// Answers the stand-in's own error text as a failure of the call.
#define CC_TRY(object, text)                        \
  do {                                              \
    std::wstring failure_ = (text);                 \
    if (!failure_.empty()) return (object)->Fail(failure_); \
  } while (0)

// Holds copies of the user and host taken when the record was asked for, so a later check-in does
// not change a record already handed out.
class CRecord : public CFakeDispatch {
 public:
  CRecord(std::wstring user, std::wstring host) : m_user(std::move(user)), m_host(std::move(host)) {}

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
    if (name == L"user") ResultText(result, m_user);
    else if (name == L"host") ResultText(result, m_host);
    else return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  }

 private:
  std::wstring m_user, m_host;
};

// Stands for a path, not for one fixed version number: after a check-in the same object reports
// the new state.
class CVersion : public CFakeDispatch {
 public:
  explicit CVersion(std::wstring path) : m_path(fakecc::Normal(path)) {}
  HRESULT Raise(const std::wstring& text) { return Fail(text); }

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    // Read anew for every member, before the name is looked at, so once the element is erased even
    // an unknown name fails with the text below.
    fakecc::Element e = fakecc::Read(m_path);
    if (!e.exists) return Fail(L"Element \"" + m_path + L"\" no longer exists.");
    if (name == L"path") {
      ResultText(result, m_path);
    } else if (name == L"ischeckedout") {
      ResultBool(result, e.checkedOut);
    } else if (name == L"isdifferent") {
      ResultBool(result, fakecc::Differs(m_path, e));
    } else if (name == L"checkedoutrecord") {
      // An element that is not checked out has no record, so a null object goes into the result.
      ResultObject(result, e.checkedOut ? new CRecord(e.user, e.host) : nullptr);
    } else if (name == L"checkout") {
      // A missing argument counts as 0. Only state 1 asks for an unreserved check-out; 0 and other
      // values give a reserved one.
      long state = args.size() > 0 ? ArgLong(args[0]) : 0;
      // Logged before the attempt, so a refused check-out leaves its line too. The comment and the
      // sixth argument go to the log alone and do not reach the fake VOB.
      Log(L"CheckOut " + m_path + L" state=" + std::to_wstring(state) + L" comment=" +
          (args.size() > 1 ? ArgText(args[1]) : L"") + L" ptime=" + (args.size() > 5 ? ArgText(args[5]) : L""));
      CC_TRY(this, fakecc::CheckOut(m_path, state != 1));
      // The caller gets a new object for the same path; this one stays usable as well.
      ResultObject(result, new CVersion(m_path));
    } else if (name == L"checkin") {
      Log(L"CheckIn " + m_path + L" comment=" + (args.empty() ? L"" : ArgText(args[0])));
      CC_TRY(this, fakecc::CheckIn(m_path));
      ResultObject(result, new CVersion(m_path));
    } else if (name == L"uncheckout") {
      // Without an argument the state is 0, which keeps a copy. The log shows the number as
      // received, so "keep=0" means that "<path>.keep" is written for a file.
      long keepState = args.empty() ? 0 : ArgLong(args[0]);
      Log(L"UnCheckOut " + m_path + L" keep=" + std::to_wstring(keepState));
      CC_TRY(this, fakecc::UnCheckOut(m_path, keepState == 0));
      ResultObject(result, new CVersion(m_path));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  std::wstring m_path;
};

class CElement : public CFakeDispatch {
 public:
  explicit CElement(std::wstring path) : m_path(fakecc::Normal(path)) {}

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT*) override {
    // The comment is only logged. No result is set by either member, since both answer just
    // success or failure.
    std::wstring comment = args.empty() ? L"" : ArgText(args[0]);
    if (name == L"removename") {
      Log(L"RemoveName " + m_path + L" comment=" + comment);
      CC_TRY(this, fakecc::RemoveName(m_path));
    } else if (name == L"removeelement") {
      Log(L"RemoveElement " + m_path + L" comment=" + comment);
      CC_TRY(this, fakecc::RemoveElement(m_path));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  std::wstring m_path;
};

// The kind is fixed when CApplication creates the view object and is not read again later.
class CView : public CFakeDispatch {
 public:
  explicit CView(bool snapshot) : m_snapshot(snapshot) {}

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
    if (name != L"issnapshot") return DISP_E_MEMBERNOTFOUND;
    ResultBool(result, m_snapshot);
    return S_OK;
  }

 private:
  bool m_snapshot;
};

// Holds the paths found by one Apply. Check-outs made or ended afterwards do not change its count.
class CCollection : public CFakeDispatch {
 public:
  explicit CCollection(std::vector<std::wstring> paths) : m_paths(std::move(paths)) {}

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"count") {
      ResultLong(result, (long)m_paths.size());
    } else if (name == L"item") {
      long index = args.empty() ? 0 : ArgLong(args[0]);
      // Items count from 1: with two paths, 1 and 2 are valid, and 2 gives m_paths[1]. A missing
      // index becomes 0 and fails here.
      if (index < 1 || index > (long)m_paths.size()) return Fail(L"Index out of range.", DISP_E_BADINDEX);
      ResultObject(result, new CVersion(m_paths[index - 1]));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  std::vector<std::wstring> m_paths;
};

// Collects its criteria through property puts, in whatever order they come, and uses them in
// Apply. They stay set afterwards, so Apply can run again with only some of them changed.
class CQuery : public CFakeDispatch {
 protected:
  HRESULT Member(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override {
    // The criteria can only be set: reading one falls through to DISP_E_MEMBERNOTFOUND.
    bool put = (flags & DISPATCH_PROPERTYPUT) != 0 && !args.empty();
    if (name == L"patharray" && put) {
      // Cleared before the check of the new value, so a refused array leaves the query with no
      // paths.
      m_paths.clear();
      VARIANT* v = args.back();
      // The type must match exactly; an array of strings (VT_ARRAY | VT_BSTR) is refused.
      if (v->vt != (VT_ARRAY | VT_VARIANT) || !v->parray) return Fail(L"PathArray needs an array of variants.", E_INVALIDARG);
      // These starting bounds make the loop run zero times when the real ones cannot be read. The
      // array's own lower bound is used, so arrays from 0 and from 1 both work.
      LONG low = 0, high = -1;
      SafeArrayGetLBound(v->parray, 1, &low);
      SafeArrayGetUBound(v->parray, 1, &high);
      for (LONG i = low; i <= high; ++i) {
        VARIANT element;
        // VariantClear below runs even when the element could not be fetched, so the variant must
        // be valid from the start. On success it holds a copy, which that call frees.
        VariantInit(&element);
        if (SUCCEEDED(SafeArrayGetElement(v->parray, &i, &element))) m_paths.push_back(ArgText(&element));
        VariantClear(&element);
      }
    } else if (name == L"user" && put) {
      m_user = ArgText(args.back());
    } else if (name == L"pathselect" && put) {
      m_pathSelect = ArgLong(args.back());
    } else if (name == L"owneronly" && put) {
      m_ownerOnly = ArgLong(args.back());
    } else if (name == L"apply") {
      // PathSelect appears only in this line; whatever its value, just the listed paths are looked
      // up, not the files below them.
      std::wstring line = L"Query user=" + m_user + L" pathselect=" + std::to_wstring(m_pathSelect) +
                          L" owneronly=" + std::to_wstring(m_ownerOnly);
      std::vector<std::wstring> found;
      for (const std::wstring& path : m_paths) {
        line += L" " + path;
        // One path outside a view fails the whole query, and no partial collection is returned.
        if (fakecc::ViewOf(path).empty()) return Fail(L"Unable to access \"" + path + L"\": not in a view.");
        fakecc::Element e = fakecc::Read(path);
        // OwnerOnly 0 takes check-outs of all users. Otherwise the name must match the User that
        // was put, ignoring case; the process's own user plays no part.
        if (e.checkedOut && (!m_ownerOnly || _wcsicmp(e.user.c_str(), m_user.c_str()) == 0))
          found.push_back(fakecc::Normal(path));
      }
      // Comes after the loop because the line lists the paths as they are visited, so an Apply
      // that failed above logs nothing.
      Log(line);
      ResultObject(result, new CCollection(found));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  std::vector<std::wstring> m_paths;
  std::wstring m_user;
  long m_pathSelect = 0, m_ownerOnly = 0;
};

class CApplication : public CFakeDispatch {
 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    std::wstring path = args.empty() ? L"" : fakecc::Normal(ArgText(args[0]));
    // Answered before the view check, as a query takes no path.
    if (name == L"createcheckedoutfilequery") {
      ResultObject(result, new CQuery());
      return S_OK;
    }
    bool snapshot = false;
    if (name == L"version" || name == L"checkedoutfile" || name == L"element" || name == L"createelement" ||
        name == L"view") {
      // Also fills snapshot, which the view branch passes on to CView.
      if (fakecc::ViewOf(path, &snapshot).empty())
        return Fail(L"Unable to access \"" + path + L"\": not in a view.");
    }
    // A path without a section gives exists and checkedOut false, so the branches below need no
    // separate test for a missing section.
    fakecc::Element e = fakecc::Read(path);
    if (name == L"version") {
      ResultObject(result, e.exists ? new CVersion(path) : nullptr);
    } else if (name == L"checkedoutfile") {
      if (!e.checkedOut) return Fail(L"Element \"" + path + L"\" is not checked out.");
      ResultObject(result, new CVersion(path));
    } else if (name == L"element") {
      if (!e.exists) return Fail(L"\"" + path + L"\" is not a ClearCase element.");
      ResultObject(result, new CElement(path));
    } else if (name == L"createelement") {
      // Leaving out the third argument means that missing folders are not created.
      bool makePath = args.size() > 2 && ArgLong(args[2]) != 0;
      Log(L"CreateElement " + path + L" comment=" + (args.size() > 1 ? ArgText(args[1]) : L"") + L" mkpath=" +
          std::to_wstring(makePath) + L" type=" + (args.size() > 3 && ArgMissing(args[3]) ? L"missing" : L"given"));
      CC_TRY(this, fakecc::MakeElement(path, makePath));
      ResultObject(result, new CVersion(path));
    } else if (name == L"view") {
      ResultObject(result, new CView(snapshot));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }
};

IDispatch* CreateApplication() { return new CApplication(); }

}  // namespace

FAKEAUTO_INPROC_SERVER(kApplicationClsid, CreateApplication, nullptr,
                       L"Velquin test stand-in of a version-control application")

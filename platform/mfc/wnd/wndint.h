// Inside the layer: the per-thread handle maps of windows, device contexts,
// GDI objects, menus and image lists.
#pragma once
#include "mfclayer/wnd.h"
#include <unordered_map>
#include <vector>

namespace afxwnd {

// A permanent and a temporary map from a handle to its wrapper object.
template <class T>
struct HandleMap {
  std::unordered_map<void*, T*> permanent;
  std::unordered_map<void*, T*> temporary;

  T* LookupPermanent(void* h) const {
    auto it = permanent.find(h);
    return it == permanent.end() ? nullptr : it->second;
  }
  T* LookupTemporary(void* h) const {
    auto it = temporary.find(h);
    return it == temporary.end() ? nullptr : it->second;
  }
  void SetPermanent(void* h, T* object) { permanent[h] = object; }
  void RemovePermanent(void* h, T* object) {
    auto it = permanent.find(h);
    if (it != permanent.end() && it->second == object) permanent.erase(it);
  }
  // The permanent object, else a temporary made by make() and given the handle by bind().
  template <class Make, class Bind>
  T* FromHandle(void* h, Make make, Bind bind) {
    if (!h) return nullptr;
    if (T* p = LookupPermanent(h)) return p;
    if (T* p = LookupTemporary(h)) return p;
    T* p = make(h);
    bind(p, h);
    temporary[h] = p;
    return p;
  }
  // Deletes the temporaries; unbind() clears the handle first so that the
  // destructor leaves the system object alone.
  template <class Unbind>
  void DeleteTemporaries(Unbind unbind) {
    std::unordered_map<void*, T*> old;
    old.swap(temporary);
    for (auto& entry : old) {
      unbind(entry.second);
      delete entry.second;
    }
  }
};

struct ThreadMaps {
  HandleMap<CWnd> wnd;
  HandleMap<CDC> dc;
  HandleMap<CGdiObject> gdi;
  HandleMap<CMenu> menu;
  HandleMap<CImageList> imageList;
};

// The calling thread's maps; null when it has none and create is false.
ThreadMaps* Maps(bool create = true);

// The top-level window of hWnd along the parent chain (not the owner chain).
HWND TopLevelOf(HWND hWnd);

// While a modal window runs: disables the owner's top window and the root
// owner above it (the main frame of a floating pane or of a modeless
// dialog), each only when it is enabled, and enables them again at Restore
// or at the end of its life. except is left to a system modal loop that
// disables that window itself.
class ModalOwners {
 public:
  explicit ModalOwners(HWND owner, HWND except = nullptr);
  ~ModalOwners() { Restore(); }
  ModalOwners(const ModalOwners&) = delete;
  ModalOwners& operator=(const ModalOwners&) = delete;
  void Restore();
  // The owner's top window (the one to activate afterwards), or null.
  HWND Top() const { return m_top; }

 private:
  HWND m_top = nullptr;
  HWND m_disabled[2] = {};
};

// Offers a key message of window self (a dialog about to hand its keys to
// the dialog manager, which takes them all) to the main window's
// PreTranslateMessage, unless self is the main window or a modal window has
// disabled it.
BOOL OfferKeyToMainWindow(HWND self, MSG* pMsg);

// Calls the window object's procedure in the module scope of the window.
LRESULT CallInWindowScope(CWnd* wnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace afxwnd

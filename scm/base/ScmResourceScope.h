#pragma once
// Makes a plug-in's own module the framework's resource handle for as long as
// the scope lives, so that its dialogs and strings load from it; the handle
// that was current comes back at the end.
#include <mfclayer/module.h>

class CScmResourceScope {
 public:
  explicit CScmResourceScope(HINSTANCE module) : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
  ~CScmResourceScope() { AfxSetResourceHandle(m_previous); }
  CScmResourceScope(const CScmResourceScope&) = delete;
  CScmResourceScope& operator=(const CScmResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

// The frame object the test modules hand out for "PLATFORMCOMPONENT": a
// polymorphic object whose first field is the component mark (1 for a
// component, 0 for a protocol adaptor), as a probe reads it.
#pragma once

#include <stdint.h>

class FrameTestObject {
 public:
  virtual ~FrameTestObject() {}
  int IsComponentObject() const { return m_nComponentMark != 0; }
  int32_t m_nComponentMark = 0;
};

# Fails when a header defines a virtual function in the class body: classes
# exported from a DLL keep every virtual function in the DLL, so that each
# module sees the same one.
#   cmake -DHEADERS="a.h;b.h" -P NoInlineVirtuals.cmake
set(_found 0)
foreach(_header ${HEADERS})
  file(READ ${_header} _text)
  # Comments and string literals say nothing about the code.
  string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
  string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" _text "${_text}")
  # A declaration that says virtual or override and is followed by a body.
  string(REGEX MATCHALL "virtual[^;{}]*[;{]" _virtuals "${_text}")
  string(REGEX MATCHALL "\\)[^;{}()]*(override|final)[^;{}()]*[;{]" _overrides "${_text}")
  foreach(_decl ${_virtuals} ${_overrides})
    if(_decl MATCHES "{$")
      string(REGEX REPLACE "[ \t\r\n]+" " " _decl "${_decl}")
      message(SEND_ERROR "${_header}: a virtual function with its body in the class: ${_decl}")
      set(_found 1)
    endif()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "virtual functions belong in the source files")
endif()

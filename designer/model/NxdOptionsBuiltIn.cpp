// The built-in copy of the options file; the program's resource script
// carries the same text as HTML resource 192.
#include "NxdOptions.h"

// Hands out one constant XML document as a plain char pointer to a string literal, so nothing is
// allocated, the text lives as long as the program, and a caller must neither free nor change it.
// The design_info values equal the initial values in NxdOptions (gridsize 8, undomax 1024), so a
// default changed in one place needs the same change in the other. The font_info elements follow
// the order of NxdStyleRow, General to XmlValue. Sections left out, such as toolbar_info and
// print_info, get no value from this text.
const char* NxdBuiltInOptions() {
  // The adjacent literals join into one string at compile time, so a comma between two lines would
  // break the return value. Each piece carries its own CR LF, since the source's line breaks add
  // none. The text is pure ASCII and so valid under the declared utf-8; euc-kr is only an option
  // value here, not the encoding of these bytes.
  return
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<options>\r\n"
    "\t<general_info autoopen=\"0\" makebak=\"0\" defcharset=\"euc-kr\"/>\r\n"
    "\t<update_info updatechk=\"0\" updateask=\"0\" updateurl=\"\"/>\r\n"
    "\t<design_info dots=\"1\" fitto=\"1\" undomax=\"1024\" chkvent=\"0\" gridsize=\"8\"/>\r\n"
    "\t<font_info>\r\n"
    "\t\t<General name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"WINDOWTEXT\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Message name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"WINDOWTEXT\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Script name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"WINDOWTEXT\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Keyword name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"blue\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Comment name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"1\" underline=\"0\" strikeout=\"0\" forecolor=\"darkolivegreen\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Number name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"darkred\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<String name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"darkmagenta\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<Xml name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"WINDOWTEXT\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<XmlTag name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"blue\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<XmlComment name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"1\" underline=\"0\" strikeout=\"0\" forecolor=\"darkolivegreen\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<XmlAttribute name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"mediumslateblue\" backcolor=\"WINDOW\"/>\r\n"
    "\t\t<XmlValue name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" forecolor=\"darkred\" backcolor=\"WINDOW\"/>\r\n"
    "\t</font_info>\r\n"
    "\t<Adaptors>\r\n"
    "\t\t<Adaptor Name=\"Server\" Module=\"WqAdaptVqServer\"/>\r\n"
    "\t\t<Adaptor Name=\"Local\" Module=\"WqAdaptMdb\"/>\r\n"
    "\t\t<Adaptor Name=\"Http\" Module=\"WqAdaptHttp\"/>\r\n"
    "\t</Adaptors>\r\n"
    "</options>\r\n"
;
}

// The form script the debugger's tests run, in the designer's own debug
// route and through the simulator.
#pragma once

namespace debugtest {

// The form's script; the comments give the line numbers the test uses.
inline constexpr char kScript[] =
    "var g = 7;\n"                          // 1
    "trace('start');\n"                     // 2
    "function inner(n) {\n"                 // 3
    "  var k = n * 2;\n"                    // 4
    "  return k + 1;\n"                     // 5
    "}\n"                                   // 6
    "function outer(x, y) {\n"              // 7
    "  var a = 5;\n"                        // 8
    "  var r = inner(x);\n"                 // 9
    "  trace('r is ' + r);\n"               // 10
    "  return inner(r) + a;\n"              // 11
    "}\n"                                   // 12
    "var total = outer(1, 'two');\n"        // 13
    "trace('total is ' + total);\n"         // 14
    "Edit0.Text = 'total ' + total;\n"      // 15
    "trace(Edit0.Text);\n";                 // 16

}  // namespace debugtest

// The script of the editor benchmarks: blocks of a small function with
// Korean comments, repeated to the size asked, as UTF-8.
#pragma once
#include <string>

namespace scibench {

inline std::string MakeScript(size_t bytes) {
    const std::string block =
        "// \xEA\xB3\x84\xEC\x82\xB0 \xED\x95\xA8\xEC\x88\x98: total of the order lines\n"
        "function total(lines) {\n"
        "    var sum = 0;\n"
        "    for (var i = 0; i < lines.length; i++) {\n"
        "        var line = lines[i];\n"
        "        sum += line.price * line.count; /* \xED\x95\xA9\xEA\xB3\x84 */\n"
        "    }\n"
        "    return \"total: \" + sum;\n"
        "}\n\n";
    std::string text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    return text;
}

// The size of the script of both benchmarks.
constexpr size_t kScriptBytes = 5u << 20;

// The best (smallest) of two times; a negative time counts as none yet.
inline double Best(double kept, double fresh) {
    return kept < 0 || fresh < kept ? fresh : kept;
}

} // namespace scibench

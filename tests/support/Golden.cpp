#include "tests/support/Golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#ifndef FISKEL_TESTS_DIR
#error "FISKEL_TESTS_DIR must name the tests folder of the source tree"
#endif

namespace testsupport {

namespace {

std::string visible(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// The lines of a byte string, each with its own line end kept.
std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < s.size()) {
        const auto end = s.find('\n', start);
        const auto stop = end == std::string::npos ? s.size() : end + 1;
        lines.push_back(s.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

} // namespace

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const auto e = linesOf(expected), a = linesOf(actual);
    for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        const std::string el = i < e.size() ? e[i] : "<end of file>";
        const std::string al = i < a.size() ? a[i] : "<end of file>";
        if (el != al) {
            std::ostringstream m;
            m << "line " << i + 1 << " differs\n  expected: " << visible(el) << "\n  actual:   " << visible(al);
            if (i < e.size() && i < a.size()) {
                std::size_t col = 0;
                while (col < el.size() && col < al.size() && el[col] == al[col])
                    ++col;
                m << "\n  first differing byte at column " << col + 1;
            }
            return m.str();
        }
    }
    return "the files differ";
}

::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& relativePath) {
    const std::string path = std::string(FISKEL_TESTS_DIR) + "/" + relativePath;
    if (const char* u = std::getenv("FISKEL_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return ::testing::AssertionFailure() << "golden file " << relativePath << " written anew";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden file " << relativePath;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string d = FirstDifference(s.str(), actual);
    if (d.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << relativePath << ": " << d;
}

} // namespace testsupport

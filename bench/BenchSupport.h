// What every benchmark program shares: the demo database's connection text, found through the
// file scripts/bench points FISKEL_DB_INFO at, the line a written file is reported with, and the
// peak-memory line printed at the end.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

inline std::string conninfo(const char* benchName) {
    const char* path = std::getenv("FISKEL_DB_INFO");
    if (!path)
        throw std::runtime_error(std::string("FISKEL_DB_INFO is not set: run through scripts/bench ") + benchName);
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error(std::string("cannot read ") + path);
    return line + " dbname=fiskel_demo";
}

// One file a run wrote: its title, lines, bytes and the run's wall time.
inline void printFile(const char* title, const std::string& path, double seconds) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    std::printf("%-44s %6ld lines %9zu bytes %8.3f s\n", title, static_cast<long>(std::count(b.begin(), b.end(), '\n')),
                b.size(), seconds);
}

inline void printPeakRss() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS %.1f MB\n", static_cast<double>(u.ru_maxrss) / 1024.0);
}

} // namespace bench

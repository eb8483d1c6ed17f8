// What every benchmark program shares: the demo database's connection text, found through the
// file scripts/bench points FISKEL_DB_INFO at, and the peak-memory line printed at the end.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

inline void printPeakRss() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS %.1f MB\n", static_cast<double>(u.ru_maxrss) / 1024.0);
}

} // namespace bench

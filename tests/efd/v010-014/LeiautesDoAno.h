// The five layouts of 2016 to 2020 by their COD_VER, each with the March of its year, as the
// 2016–2020 block tests walk them.
#pragma once

#include "efd/v010-014/Leiautes.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace efd010test {

struct Leiaute {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const char* mes; // March of the layout's year
};

inline const std::vector<Leiaute>& leiautes() {
    static const std::vector<Leiaute> v = {
        {"010", efd218::Leiaute218, "2016-03"}, {"011", efd219::Leiaute219, "2017-03"},
        {"012", efd221::Leiaute221, "2018-03"}, {"013", efd301::Leiaute301, "2019-03"},
        {"014", efd303::Leiaute303, "2020-03"},
    };
    return v;
}

inline const Leiaute& de(const std::string& codVer) {
    for (const auto& l : leiautes())
        if (codVer == l.codVer) return l;
    throw std::out_of_range(codVer);
}

} // namespace efd010test

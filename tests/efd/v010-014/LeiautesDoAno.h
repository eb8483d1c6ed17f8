// The five layouts of 2016 to 2020 by their COD_VER, each with the March of its year, as the
// 2016–2020 block tests walk them.
#pragma once

#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD218.h"
#include "efd/v010-014/U_ExportacaoEFD219.h"
#include "efd/v010-014/U_ExportacaoEFD221.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"
#include "efd/v010-014/U_ExportacaoEFD303.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace efd010test {

// The window of a code for company 1: its assessment, the period's days and the file's path.
using AbreJanela = TF_ExportacaoEFD* (*)(int, text::DateTime, text::DateTime, const std::string&);
template <class F>
TF_ExportacaoEFD* abre(int id, text::DateTime inicio, text::DateTime fim, const std::string& caminho) {
    return ui::CreateForm<F>(nullptr, 1, id, 0, inicio, fim, caminho, db::Variant());
}

struct Leiaute {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const char* mes; // March of the layout's year
    AbreJanela janela;
};

inline const std::vector<Leiaute>& leiautes() {
    static const std::vector<Leiaute> v = {
        {"010", efd218::Leiaute218, "2016-03", abre<TF_ExportacaoEFD218>},
        {"011", efd219::Leiaute219, "2017-03", abre<TF_ExportacaoEFD219>},
        {"012", efd221::Leiaute221, "2018-03", abre<TF_ExportacaoEFD221>},
        {"013", efd301::Leiaute301, "2019-03", abre<TF_ExportacaoEFD301>},
        {"014", efd303::Leiaute303, "2020-03", abre<TF_ExportacaoEFD303>},
    };
    return v;
}

inline const Leiaute& de(const std::string& codVer) {
    for (const auto& l : leiautes())
        if (codVer == l.codVer) return l;
    throw std::out_of_range(codVer);
}

} // namespace efd010test

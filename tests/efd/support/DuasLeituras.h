#pragma once
// A month written both ways: every source under a parent's lines read once per parent row, then
// the sources read for the month merged into their parents' walks. The two files must be the same
// line for line; the golden tests of every block write their months through here.
#include "efd/engine/Execucao.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace efdtest {

// The first line where the two files differ, with both versions; empty when they are the same.
inline std::string PrimeiraDiferenca(const std::string& porPai, const std::string& doMes) {
    std::istringstream a(porPai), b(doMes);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool temA = static_cast<bool>(std::getline(a, la));
        const bool temB = static_cast<bool>(std::getline(b, lb));
        if (!temA && !temB) return {};
        if (!temA || !temB || la != lb)
            return "line " + std::to_string(n) + ": per parent \"" + (temA ? la : "(end)") + "\", for the month \"" +
                   (temB ? lb : "(end)") + "\"";
    }
}

// Runs the layout per parent and then for the month; returns the file of the month's read, which is
// the run the exporter makes.
inline std::string GeraNasDuasLeituras(const efd::Layout& layout, db::Database& banco, efd::ParametrosExecucao p) {
    p.leituraPorPai = true;
    efd::Execucao(layout, banco, p).Executa();
    const std::string porPai = testsupport::readFile(p.caminho);
    p.leituraPorPai = false;
    efd::Execucao(layout, banco, p).Executa();
    const std::string doMes = testsupport::readFile(p.caminho);
    EXPECT_EQ(PrimeiraDiferenca(porPai, doMes), "")
        << "the sources read for the month differ from their reads per parent";
    return doMes;
}

} // namespace efdtest

// The fixture month of the 2011 layout (COD_VER 004): December 2011 of the head office and its branch
// in one file (scratch key 1 holds both), whole against its golden copy, written both ways, with the
// field counts of the 2011 layout, block 9 and the declared references checked.
#include "efd/v002-004/Leiaute203.h"
#include "tests/efd/v002-004/MesDoGrupo.h"

#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Mes004 : public efd203test::MesDoGrupo {
protected:
    Mes004() : MesDoGrupo("efd004_mes_") {}

    void SetUp() override {
        MesDoGrupo::SetUp();
        usaLeiaute(efd203::Leiaute203(), "2011-12-01");
    }
};

// The session on the branch: the header (0000, 0005) is still the head office's.
TEST_F(Mes004, December2011OfTwoCompanies) {
    const int id = mesDoGrupo("2011-12");
    exec("SELECT pkg_norda.set_empresa(2)");
    const std::string arquivo = geraVerificado(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v002-004/golden/EFD-203.txt"));
    VerificaRegrasDoMes(arquivo);
    // C114 under its C110 alone.
    EXPECT_EQ(efd009test::C114SemC110(arquivo), std::vector<std::string>{});
    ASSERT_FALSE(linhas(arquivo, "0000").empty());
    EXPECT_EQ(linhas(arquivo, "0000")[0][1], "004");
    // The header is the head office's, whoever the session's company is.
    EXPECT_EQ(linhas(arquivo, "0000")[0][5], "FRIGORIFICO VALE DO ARARIPE LTDA");
    exec("SELECT pkg_norda.set_empresa(NULL)");
}

} // namespace

#include "frame/GrupoEmpresas.h"

#include "tests/frame/FrameDbFixture.h"

namespace {

class GrupoEmpresasTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa BETWEEN 901 AND 905");
        exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual) VALUES"
             " (901, 'Matriz', '12.345.678/0001-90', '28.123.456-7'),"
             " (902, 'Filial', ' 12.345.678/0001-90 ', '28.123.456-7 '),"
             " (903, 'Outra IE', '12.345.678/0001-90', '28.999.999-9'),"
             " (904, 'Sem IE', '98.765.432/0001-10', NULL),"
             " (905, 'Sem IE 2', '98.765.432/0001-10', NULL)");
    }

    std::vector<std::string> grupo(int empresa, const std::string& sql) {
        auto q = query("SELECT codigo_empresa FROM norda_fis.empresa WHERE codigo_empresa IN (" + sql +
                       ") ORDER BY codigo_empresa");
        q->ParamByName("CODIGO_EMPRESA").AsInteger(empresa);
        q->Open();
        std::vector<std::string> out;
        for (q->First(); !q->Eof(); q->Next())
            out.push_back(q->Fields(0).AsString());
        return out;
    }
};

TEST_F(GrupoEmpresasTest, SameTrimmedCnpjAndRegistrationMakeOneGroup) {
    using V = std::vector<std::string>;
    EXPECT_EQ(grupo(901, frame::SqlGrupoEmpresas()), (V{"901", "902"}));
    EXPECT_EQ(grupo(902, frame::SqlGrupoEmpresas()), (V{"901", "902"}));
    EXPECT_EQ(grupo(903, frame::SqlGrupoEmpresas()), (V{"903"}));
    EXPECT_EQ(grupo(904, frame::SqlGrupoEmpresas()), (V{"904"})) << "no registration: a group of its own";
    EXPECT_EQ(grupo(999, frame::SqlGrupoEmpresas()), V{});
}

TEST_F(GrupoEmpresasTest, TheParameterNameIsTheCallers) {
    auto q = query("SELECT COUNT(*) FROM norda_fis.empresa WHERE codigo_empresa IN (" +
                   frame::SqlGrupoEmpresas("v_empresa") + ")");
    q->ParamByName("v_empresa").AsInteger(901);
    q->Open();
    EXPECT_EQ(q->Fields(0).AsString(), "2");
}

TEST_F(GrupoEmpresasTest, DeclaringCompaniesLeaveOutTheBranchesButNeverTheRunsCompany) {
    exec("INSERT INTO norda_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (901, 902)");
    using V = std::vector<std::string>;
    EXPECT_EQ(grupo(901, frame::SqlEmpresasDeclarantes()), (V{"901"}));
    EXPECT_EQ(grupo(902, frame::SqlEmpresasDeclarantes()), (V{"901", "902"}));
}

} // namespace

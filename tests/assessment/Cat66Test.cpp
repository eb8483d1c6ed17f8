// The CAT 66/2018 pages of the workbench on the real server: when they show, what the comparison
// keeps of each half, when the database computes the adjustments (and when never), and what the
// computation writes.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <string>

namespace {

using testsupport::Situacao;

constexpr const char* kFalhaCat66 = "pkg_apuracao_icms.atualiza_portaria_cat66";

class Cat66Test : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_fis.portaria_cat66_codigo");
        exec("INSERT INTO norda_fis.portaria_cat66_codigo VALUES ('000', 'S', 'SP90090001', 'DIFERENCA GIA SAIDAS'), "
             "('000', 'E', 'SP90090002', 'DIFERENCA GIA ENTRADAS')");
        exec("UPDATE norda_fis.empresa SET gera_registro_c197_pcat66 = 1, gera_registro_d197_pcat66 = 0");
        falha("");
        apuracao(1, 4, "2024-03-01");
        apuracao(2, 9, "2024-03-01");
    }
    void TearDown() override {
        falha("");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        ApuracaoTest::TearDown();
    }
    void falha(const std::string& rotina) { exec("SELECT set_config('norda.falhar', '" + rotina + "', false)"); }

    // Opens a CAT page as the clerk's click on its tab does.
    static void abreSaidas(TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet2);
        d.PageControlSaidas->SetActivePage(d.TbsPortariaCat66Saidas);
        d.pgDebitosChange(d.PageControlSaidas);
    }
    static void abreEntradas(TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet3);
        d.PageControlEntradas->SetActivePage(d.TbsPortariaCat66Entradas);
        d.PageControlEntradasChange(d.PageControlEntradas);
    }
    // The comparison's rows as "document CFOP accounting-value gia/c190 divergence".
    static std::string linhas(db::Query& q) {
        std::string s;
        for (q.First(); !q.Eof(); q.Next())
            s += (s.empty() ? "" : " | ") + q.FieldByName("DOCUMENTO").AsString() + " " +
                 q.FieldByName("CFOP").AsString() + " " + q.FieldByName("VALOR_CONTABIL").AsString() + " " +
                 q.FieldByName("VALOR_ICMS_GIA").AsString() + "/" + q.FieldByName("VALOR_ICMS").AsString() + " " +
                 q.FieldByName("DIVERGENCIA_PORTARIA_CAT").AsString();
        q.First();
        return s;
    }
    std::string ajustes() {
        std::string s;
        for (const auto& l : column(
                 "SELECT n.documento || ' ' || a.cfop || ' ' || a.cst || ' ' || a.tipo_ajuste || ' ' || a.cod_ajuste "
                 "|| ' ' || a.base_calculo_icms || ' ' || a.valor_icms || ' ' || a.outros_valores || ' ' || "
                 "o.descricao FROM norda_nfe.nota_fiscal_ajuste a JOIN norda_nfe.nota_fiscal n USING "
                 "(id_nota_fiscal) JOIN norda_fis.observacao_livro o USING (id_observacao_livro) ORDER BY 1"))
            s += (s.empty() ? "" : " | ") + l;
        return s;
    }

    testsupport::Fixture fx;
};

TEST_F(Cat66Test, ThePagesShowWhenTheCompanyGeneratesEitherRecord) {
    const std::pair<int, int> casos[] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& [c197, d197] : casos) {
        exec("UPDATE norda_fis.empresa SET gera_registro_c197_pcat66 = " + std::to_string(c197) +
             ", gera_registro_d197_pcat66 = " + (d197 ? "1" : "NULL"));
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            EXPECT_EQ(d.TbsPortariaCat66Saidas->TabVisible(), c197 + d197 > 0) << c197 << d197;
            EXPECT_EQ(d.TbsPortariaCat66Entradas->TabVisible(), c197 + d197 > 0) << c197 << d197;
        });
    }
}

// Nothing to compare, adjustments already there, a closed month: the package is never called (it
// would fail here).
TEST_F(Cat66Test, WhenThePageDoesNotCompute) {
    falha(kFalhaCat66);
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        abreSaidas(d);
        EXPECT_TRUE(d.Qr_DebitoPortariaCAT.Active());
        EXPECT_TRUE(d.Qr_DebitoPortariaCAT.IsEmpty());
        EXPECT_FALSE(d.Lbl_DebitoProcessamentoCAT->Visible());
    });
    const long nota =
        fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-28", .entrada = "2024-04-02"}).item().id();
    exec("INSERT INTO norda_fis.observacao_livro (id_observacao_livro, id_nota_fiscal, descricao) VALUES (900, " +
         std::to_string(nota) + ", 'AJUSTE DIGITADO')");
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, cfop, cst, "
         "tipo_ajuste, cod_ajuste, decricao, base_calculo_icms, valor_icms, outros_valores) VALUES (1, " +
         std::to_string(nota) + ", 900, 5101, '000', 'PC', 'SP90090001', 'DIGITADO', 250, 42.5, 0)");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        abreSaidas(d);
        ASSERT_EQ(d.Qr_DebitoPortariaCAT.RecordCount(), 1);
        EXPECT_EQ(d.Qr_DebitoPortariaCAT.FieldByName("EXITE_C197_D197").AsInteger(), 1);
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/0 Sim");
        // The stored adjustment of the row under the cursor, with its values as money.
        ASSERT_EQ(d.Qr_DebitoPortariaC197D197.RecordCount(), 1);
        EXPECT_EQ(d.Qr_DebitoPortariaC197D197.FieldByName("COD_AJUSTE").AsString(), "SP90090001");
        EXPECT_EQ(d.Qr_DebitoPortariaC197D197.FieldByName("DOCUMENTO").AsString(), "101");
        EXPECT_EQ(d.Qr_DebitoPortariaC197D197.FieldByName("VALOR_ICMS").DisplayText(), "42,50");
        EXPECT_EQ(d.Grd_DebitoPortariaCAT->ActiveView()->CellText(
                      0, *d.View_DebitoPortariaCAT->ColumnByFieldName("BASE_CALCULO_GIA")),
                  "250,00");
    });
    // Closed with no adjustment: shows the comparison, neither saves the row nor computes.
    exec("DELETE FROM norda_nfe.nota_fiscal_ajuste");
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA' "
         "WHERE id_apuracao_icms = 1");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.MainTable->FieldByName("NOME_CONTADOR").AsString("OUTRA CONTADORA");
        abreSaidas(d);
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/0 Não");
        d.AtualizarPortariaCAT66(4, 1, text::makeDateTime(2024, 3, 1), text::makeDateTime(2024, 3, 31), "S");
        EXPECT_EQ(value("SELECT nome_contador FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"), "CONTADORA");
    });
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.nota_fiscal_ajuste"), "0");
}

TEST_F(Cat66Test, WhatEachHalfKeeps) {
    // Issued in March, out in April: the GIA's only. Issued and out in March: both, one row.
    fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-28", .entrada = "2024-04-02"}).item();
    fx.notaSaida({.empresa = 4, .numero = "102", .emissao = "2024-03-05"}).item();
    // Issued in February, out in March: the C190's only.
    fx.notaSaida({.empresa = 5, .numero = "103", .emissao = "2024-02-27", .entrada = "2024-03-01"}).item();
    // Cancelled: the GIA drops it and so does C190; consigned returns and interstate sales to SP (GIA
    // code 26) are not the GIA's.
    fx.notaSaida({.empresa = 4, .numero = "104", .emissao = "2024-03-06", .situacao = Situacao::Cancelada}).item();
    fx.notaSaida({.empresa = 4, .uf = "SP", .numero = "105", .emissao = "2024-03-07"}).item({.cfop = "6102"});
    // 5927 only for a company in SP.
    fx.notaSaida({.empresa = 4, .numero = "106", .emissao = "2024-03-08"}).item({.cfop = "5927"});
    fx.notaSaida({.empresa = 9, .numero = "107", .emissao = "2024-03-08"}).item({.cfop = "5927", .aliquotaIcms = "18"});
    // Two lines of one note, CFOP and CST; one carries nothing the GIA counts: the halves' accounting
    // values differ, so two rows.
    const long dupla = fx.notaSaida({.empresa = 4, .numero = "108", .emissao = "2024-03-09"})
                           .item({.quantidade = "4", .valorUnitario = "50.00"})
                           .item({.quantidade = "1", .valorUnitario = "30.00"})
                           .id();
    exec("UPDATE norda_ven.item_saida_produto SET base_calculo_icms = 0, valor_icms = 0, valor_icms_outras = -30 "
         "WHERE id_nota_fiscal = " +
         std::to_string(dupla) + " AND numero_item = 2");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        // No code for 5927's CST would compute nothing; the computation itself is checked below.
        falha(kFalhaCat66);
        exec("DELETE FROM norda_fis.portaria_cat66_codigo");
        d.Qr_DebitoPortariaCAT.Open();
        // By company, CST, CFOP and note (the two rows of 108 in either order).
        std::string s = linhas(d.Qr_DebitoPortariaCAT);
        const std::string a = "108 5101 200 34/0 Não | 108 5101 230 0/34 Não";
        const std::string b = "108 5101 230 0/34 Não | 108 5101 200 34/0 Não";
        if (const auto k = s.find(b); k != std::string::npos) s.replace(k, b.size(), a);
        EXPECT_EQ(s, "101 5101 250 42,5/0 Não | 102 5101 250 42,5/42,5 Não | " + a +
                         " | 106 5927 250 0/42,5 Não | 105 6102 250 0/30 Não | 103 5101 250 0/42,5 Não");
    });
    // Incoming from SP (7%): a purchase between states is not the GIA's, a CT-e with a 6xxx CFOP is.
    fx.notaEntrada({.empresa = 4, .uf = "SP", .numero = "201", .emissao = "2024-03-05"}).item({.cfop = "2102"});
    fx.notaEntrada({.empresa = 4, .uf = "SP", .modelo = "57", .numero = "202", .emissao = "2024-03-05"})
        .item({.cfop = "6101"});
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.Qr_CreditoPortariaCAT.Open();
        EXPECT_EQ(linhas(d.Qr_CreditoPortariaCAT), "201 2102 250 0/17,5 Não | 202 6101 250 17,5/17,5 Não");
    });
    altera(
        2,
        [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.Qr_DebitoPortariaCAT.Open();
            EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "107 5927 250 45/45 Não");
        },
        9);
}

TEST_F(Cat66Test, TheFirstOpeningComputesTheAdjustmentsOfAnOpenMonth) {
    fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-28", .entrada = "2024-04-02"}).item();
    fx.notaSaida({.empresa = 4, .numero = "102", .emissao = "2024-03-05"}).item();
    fx.notaEntrada({.empresa = 4, .numero = "201", .emissao = "2024-03-02", .entrada = "2024-03-03"}).item();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.MainTable->FieldByName("NOME_CONTADOR").AsString("OUTRA CONTADORA");
        abreSaidas(d);
        // The row was saved first and is back in edit; the label is gone.
        EXPECT_EQ(value("SELECT nome_contador FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
                  "OUTRA CONTADORA");
        EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        EXPECT_FALSE(d.Lbl_DebitoProcessamentoCAT->Visible());
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/0 Sim | 102 5101 250 42,5/42,5 Não");
        EXPECT_EQ(d.Qr_DebitoPortariaCAT.FieldByName("EXITE_C197_D197").AsInteger(), 1);
        // The adjustment of the row under the cursor; the next row has none.
        ASSERT_EQ(d.Qr_DebitoPortariaC197D197.RecordCount(), 1);
        EXPECT_EQ(d.Qr_DebitoPortariaC197D197.FieldByName("BASE_CALCULO_ICMS").AsString(), "250");
        d.Qr_DebitoPortariaCAT.Next();
        EXPECT_TRUE(d.Qr_DebitoPortariaC197D197.IsEmpty());
        // Opening again reads nothing new; the incoming page computes its own kind.
        abreSaidas(d);
        abreEntradas(d);
        EXPECT_EQ(linhas(d.Qr_CreditoPortariaCAT), "201 1101 250 42,5/42,5 Não");
    });
    EXPECT_EQ(ajustes(), "101 5101 000 PC SP90090001 250.00 42.50 250.00 Ajustes da Portaria CAT 66/2018");
}

TEST_F(Cat66Test, AFailedComputationLeavesThePageToTryAgain) {
    fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-28", .entrada = "2024-04-02"}).item();
    falha(kFalhaCat66);
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_THROW(abreSaidas(d), std::exception);
        EXPECT_FALSE(d.Qr_DebitoPortariaCAT.Active());
        EXPECT_FALSE(d.Lbl_DebitoProcessamentoCAT->Visible());
        EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        falha("");
        abreSaidas(d);
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/0 Sim");
    });
}

// After a run both comparisons are read again while the pages show (what the run changed shows).
TEST_F(Cat66Test, TheRunReadsBothComparisonsAgain) {
    fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-05"}).item();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        abreSaidas(d);
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/42,5 Não");
        EXPECT_FALSE(d.Qr_CreditoPortariaCAT.Active());
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, cfop, cst, tipo_ajuste) "
             "SELECT 1, id_nota_fiscal, 5101, '000', 'PC' FROM norda_nfe.nota_fiscal");
        clica(d.btnApurar);
        EXPECT_EQ(linhas(d.Qr_DebitoPortariaCAT), "101 5101 250 42,5/42,5 Sim");
        EXPECT_TRUE(d.Qr_CreditoPortariaCAT.Active());
    });
}

// The routine on its own: what it replaces, which notes count by the company's two flags, what it
// refuses.
TEST_F(Cat66Test, TheRoutineReplacesItsAdjustmentsAndRefusesWhatItCannotDo) {
    fx.notaSaida({.empresa = 4, .numero = "101", .emissao = "2024-03-28", .entrada = "2024-04-02"}).item();
    // A transport document issued in March and out in April belongs to block D.
    fx.notaSaida({.empresa = 4, .modelo = "57", .numero = "301", .emissao = "2024-03-29", .entrada = "2024-04-01"})
        .item({.cfop = "5101"});
    auto calcula = [&](const char* tipo) {
        exec(std::string("SELECT pkg_apuracao_icms.atualiza_portaria_cat66(4, 1, DATE '2024-03-01', DATE '2024-03-31', "
                         "1, '") +
             tipo + "')");
    };
    calcula("S");
    calcula("S");
    EXPECT_EQ(ajustes(), "101 5101 000 PC SP90090001 250.00 42.50 250.00 Ajustes da Portaria CAT 66/2018");
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.observacao_livro"), "1");
    // D197 only: the transport document alone.
    exec("UPDATE norda_fis.empresa SET gera_registro_c197_pcat66 = 0, gera_registro_d197_pcat66 = 1");
    calcula("S");
    EXPECT_EQ(ajustes(), "301 5101 000 PC SP90090001 250.00 42.50 250.00 Ajustes da Portaria CAT 66/2018");
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.observacao_livro"), "1");
    // The incoming kind leaves the outgoing adjustments alone.
    calcula("E");
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.nota_fiscal_ajuste"), "1");
    const std::pair<const char*, const char*> recusas[] = {
        {"SELECT pkg_apuracao_icms.atualiza_portaria_cat66(4, 1, DATE '2024-03-01', DATE '2024-03-31', 1, 'X')",
         "Tipo de nota X inválido"},
        {"SELECT pkg_apuracao_icms.atualiza_portaria_cat66(4, 77, DATE '2024-03-01', DATE '2024-03-31', 1, 'S')",
         "Apuração 77 não encontrada"},
    };
    for (const auto& [sql, texto] : recusas) {
        try {
            exec(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(texto), std::string::npos) << e.what();
        }
    }
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA'");
    EXPECT_THROW(calcula("S"), std::exception);
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.nota_fiscal_ajuste"), "1");
}

} // namespace

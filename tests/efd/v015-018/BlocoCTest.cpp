// Block C of the 3.1.6 file: a small month of invoices whole, byte for byte, each line with the
// field count of the published layout, and the rules of its document, item and total lines.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::Fixture;
using testsupport::Situacao;

class BlocoCTest : public efdtest::Mes316Test {
protected:
    BlocoCTest()
        : Mes316Test("efd316_blococ_",
                     ", norda_fin.titulo_receber, norda_ven.pedido, norda_fin.pdv, norda_fis.tipo_totalizador_ecf,"
                     " norda_fis.tabela_obrigacao_icms",
                     {"norda_fis.sq_observacao_livro"}) {}


    // The note issued on that day (DDMMYYYY).
    static const Nota& nota(const std::vector<Nota>& ns, const std::string& dia) {
        for (const auto& n : ns)
            if (n.c100[9] == dia) return n;
        throw std::runtime_error("no note of " + dia);
    }

    // The fixture month: a purchase with a material without product and an item of quantity 0, a
    // sale the company issued with two tax situations, a cancelled sale, a consumer note (65) and a
    // model 01 purchase.
    int mes() {
        const int id = apuracao();
        const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
        fx.notaEntrada({.emissao = "2024-03-04", .entrada = "2024-03-05"})
            .item({.quantidade = "12.34567", .valorUnitario = "25.10"})
            .item({.quantidade = "0"})
            .item({.material = sal, .quantidade = "4", .valorUnitario = "62.50"});
        fx.notaSaida({.emissao = "2024-03-06"}).item().item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaSaida({.emissao = "2024-03-07", .situacao = Situacao::Cancelada}).item();
        fx.notaSaida({.modelo = "65", .emissao = "2024-03-08"}).item({.quantidade = "2"});
        const long importacao =
            fx.notaEntrada({.modelo = "01", .emissao = "2024-03-09"}).item({.quantidade = "3", .valorUnitario = "10.00"}).id();
        exec("UPDATE norda_nfe.nota_fiscal SET importacao = 1, cod_doc_imp = 0,"
             " numero_declaracao_importacao = '2403456789' WHERE id_nota_fiscal = " + std::to_string(importacao));
        familiaC100(id);
        grupos();
        return id;
    }

    // The terminals: an ECF of series ECF1 and a SAT equipment.
    void terminais() {
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (1, 1, 'CAIXA 1', 'ECF1', 4, 'ECF-IF MP-4000 TH FI', 'BE091010100011200456', '001', NULL),"
             " (2, 1, 'CAIXA SAT', NULL, 26, NULL, NULL, '002', '900001234')");
    }

    // A CF-e sold through the SAT terminal.
    testsupport::NotaBuilder cfe(testsupport::NotaDados d) {
        d.modelo = "59";
        auto nb = fx.notaSaida(d);
        nb.item({.quantidade = "3", .valorUnitario = "12.00"});
        exec("INSERT INTO norda_pdv.cupom VALUES (" + std::to_string(nb.id()) + ", " + std::to_string(nb.id()) + ", 2)");
        return nb;
    }

    // The other groups of the block: a day with two Z reductions of the ECF (coupons 50, 150 and 250
    // and an untaxed one of a series no terminal has: the file cannot list it while the assessment
    // counts its ICMS, so a taxed one is the inconsistency report's case), a day with a reduction and
    // no coupon, a bought electricity bill and a cancelled one, and two CF-e of the company (profile
    // A), one cancelled.
    void grupos() {
        terminais();
        exec("INSERT INTO norda_fis.tipo_totalizador_ecf VALUES (1, '01T1700', 'TRIBUTADO ICMS 17%', 1),"
             " (2, 'F1', 'SUBSTITUICAO TRIBUTARIA', 0)");
        exec("INSERT INTO norda_fis.reducao_z VALUES (1, 1, 1, '2024-03-15', 1, 31, 100, 150120.00, 120.00),"
             " (2, 1, 1, '2024-03-15', 1, 32, 200, 150620.00, 500.00), (3, 1, 1, '2024-03-16', 1, 33, 210, 150620.00, 0)");
        exec("INSERT INTO norda_fis.reducao_z_item VALUES (1, 1, 1, 100.00), (2, 1, 2, 20.00), (3, 2, 1, 480.00),"
             " (4, 2, 1, 20.00)");
        for (const char* numero : {"50", "150", "250"})
            fx.notaSaida({.modelo = "2D", .serie = "ECF1", .numero = numero, .emissao = "2024-03-15"})
                .item({.quantidade = "2", .valorUnitario = "30.00"});
        fx.notaSaida({.modelo = "2D", .serie = "XX9", .numero = "60", .emissao = "2024-03-15"})
            .item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});

        fx.notaEntrada({.modelo = "06", .serie = "U", .emissao = "2024-03-04", .entrada = "2024-03-06"})
            .item({.quantidade = "1", .valorUnitario = "380.00"});
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_ligacao = 3, cod_grupo_tensao = '8' WHERE modelo = '06'");
        fx.notaEntrada({.modelo = "06", .serie = "U", .emissao = "2024-03-20", .situacao = Situacao::Cancelada}).item();

        cfe({.emissao = "2024-03-18"}).observacao("VENDA AO CONSUMIDOR\r\nPROGRAMA DE FIDELIDADE");
        cfe({.emissao = "2024-03-19", .situacao = Situacao::Cancelada});
    }

    // The rest of the C100 family: a consumer sale to another state (C101), a sale with the poverty
    // fund in one of its two groups (C191), a model 01 sale with two titles, volumes, an ISSQN row, a
    // delivery place and a returned purchase (C110 to C172), and a purchase from another state with
    // a rate difference (a special debit, as the assessment pays it apart) of a material without
    // product whose plain observation is followed by a presumed-credit adjustment's (C195, C197).
    void familiaC100(int apuracao) {
        exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1 WHERE id_apuracao_icms = " +
             std::to_string(apuracao));
        const long interestadual = fx.notaSaida({.uf = "SP", .emissao = "2024-03-11"})
                                       .item({.valorFcp = "2.50", .difalDestino = "15.00", .aliquotaInternaDestino = "18"})
                                       .id();
        exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = 2.50, valor_icms_inter_uf_rem = 3.75"
             " WHERE id_nota_fiscal = " + std::to_string(interestadual));
        fx.notaSaida({.emissao = "2024-03-12"}).item({.valorFcp = "1.99"}).item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});

        const long devolvida = fx.notaEntrada({.emissao = "2024-03-01", .entrada = "2024-03-02"}).item({.quantidade = "2"}).id();
        const long venda = fx.notaSaida({.modelo = "01", .emissao = "2024-03-13", .observacoes = "Entrega na fazenda\r\nSanta Rita"})
                               .item({.quantidade = "5"})
                               .id();
        const std::string v = std::to_string(venda);
        exec("UPDATE norda_nfe.nota_fiscal SET placa_veiculo = 'HRT4J21', uf_placa = 'MS', quantidade_volumes = 4.6,"
             " peso_bruto = 1210.5, peso_liquido = 1200 WHERE id_nota_fiscal = " + v);
        exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + v + ", " + std::to_string(devolvida) + ")");
        exec("INSERT INTO norda_ven.pedido (id_pedido, id_cidade_entrega) VALUES (70, 1)");
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, id_pedido) VALUES (" + v + ", 70)");
        exec("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, base_calculo,"
             " imposto_debitado) VALUES (" + v + ", 11, 200, 10)");
        exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fin.titulo_receber VALUES (9001, 501, 801, '2024-04-10', 62.50),"
             " (9002, 501, 801, '2024-05-10', 62.50), (9003, 502, 801, '2024-04-20', 20.00)");
        exec("INSERT INTO norda_fin.relacionamento_titulo_receber VALUES (9001, " + v + "), (9002, " + v + "),"
             " (9003, " + v + ")");

        const long tinta = fx.material({.descricao = "TINTA ACRILICA", .unidade = "UN", .ncm = "32091010", .tipoItem = 7});
        const long difal = fx.notaEntrada({.uf = "SP", .emissao = "2024-03-14"})
                               .item({.material = tinta, .quantidade = "2", .valorUnitario = "100.00", .cfop = "2556",
                                      .aliquotaIcms = "12", .valorDiferencial = "10.00", .codAjusteDifal = "MS70000001"})
                               .observacao("Dif. Aliquota no vr de R$ 10,00")
                               .observacao("Credito presumido de carne bovina")
                               .id();
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro,"
             " tipo_ajuste, cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
             " SELECT " + std::to_string(apuracao) + ", o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001',"
             " 'CREDITO PRESUMIDO CARNE', 7, 200, 14, 0 FROM norda_fis.observacao_livro o"
             " WHERE o.id_nota_fiscal = " + std::to_string(difal) + " AND o.descricao LIKE 'Credito%'");
    }
};

TEST_F(BlocoCTest, TheMonthsInvoicesWhole) {
    const int id = mes();
    // Assessed and closed by the run; the ICMS owed needs its obligation for the closing.
    efd010test::ApuraEFecha(database, id, "2024-03");
    const std::string arquivo = gera(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-blocoC.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
}

// The sources read for the month (gera compares the whole file with the reads per note): each one
// has lines in the month and is opened once for the writer's walk of the notes, twice when block
// 0's participants pre-pass reads it too.
TEST_F(BlocoCTest, EachSourceReadForTheMonthIsOpenedOncePerWalkOfTheNotes) {
    verificaLidasDoMes(mes(), {{"Q_RegistroC190", 1}, {"Q_RegistroC101", 1}, {"Q_RegistroC170", 1}, {"Q_RegistroC110", 1},
                               {"Q_RegistroC113", 2}, {"Q_RegistroC115", 1}, {"Q_RegistroC160", 2}, {"Q_RegistroC191", 1},
                               {"Q_RegistroC195", 1}, {"Q_RegistroC197", 1}, {"Q_RegistroC590", 1},
                               {"Q_RegistroC120", 1}, {"Q_RegistroC130", 1}, {"Q_RegistroC172", 1},
                               {"Q_RegistroC140", 1}, {"Q_RegistroC141", 1}});
}

// The bills the company issued (profile A) list their items in C510, numbered per bill, and their
// totals per tax situation in C590; both are read for the month.
TEST_F(BlocoCTest, TheItemsOfTheUtilityBillsTheCompanyIssued) {
    const int id = apuracao();
    exec("UPDATE norda_fis.empresa SET perfil_efd = 'A'");
    fx.notaSaida({.modelo = "06", .serie = "U", .numero = "10", .emissao = "2024-03-05"})
        .item({.cfop = "5101"})
        .item({.cfop = "5101", .cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
    fx.notaSaida({.modelo = "06", .serie = "U", .numero = "11", .emissao = "2024-03-06"}).item({.cfop = "5101"});
    const std::string arquivo = gera(id);
    std::vector<std::string> numeros;
    for (const auto& l : linhas(arquivo, "C510"))
        numeros.push_back(l[1]);
    EXPECT_EQ(numeros, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(linhas(arquivo, "C590").size(), 3u);
    EXPECT_EQ(linhas(arquivo, "C500").size(), 2u);
    verificaLidasDoMes(id, {{"Q_RegistroC510", 1}, {"Q_RegistroC590", 1}});
}

// Model 01 purchases with payable titles: the instalments keep their numbers over the note, and
// one due before the note under a supplier's advance is due on the note's date.
TEST_F(BlocoCTest, ThePayableTitlesOfModel01Purchases) {
    const int id = apuracao();
    const long semAdiantamento = fx.notaEntrada({.modelo = "01", .emissao = "2024-03-09"}).item().id();
    const long comAdiantamento = fx.notaEntrada({.modelo = "01", .emissao = "2024-03-11"}).item().id();
    exec("DELETE FROM norda_fin.titulo_pagar WHERE id_titulo_pagar IN (7001, 7002)");
    exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fin.titulo_pagar VALUES (7001, 601, 801, '2024-05-05', 100.00),"
         " (7002, 602, 801, '2024-03-01', 30.00)");
    exec("INSERT INTO norda_fin.adiantamento_fornecedor VALUES (1, 7002)");
    exec("INSERT INTO norda_mat.vencimentos_nota VALUES (1, " + std::to_string(semAdiantamento) +
         ", 7001, '2024-04-05', 50.00), (2, " + std::to_string(semAdiantamento) + ", 7001, '2024-05-05', 50.00),"
         " (3, " + std::to_string(comAdiantamento) + ", 7002, '2024-03-01', 30.00)");
    const auto ns = notas(gera(id));
    using L = std::vector<std::vector<std::string>>;
    EXPECT_EQ(nota(ns, "09032024").de("C141"),
              (L{{"C141", "1", "05042024", "100,00"}, {"C141", "2", "05052024", "100,00"}}));
    EXPECT_EQ(nota(ns, "11032024").de("C141"), (L{{"C141", "1", "11032024", "30,00"}}));
    EXPECT_EQ(nota(ns, "11032024").de("C140").size(), 1u);
}

// The published layout's field counts (REG included) for every line of the block.
TEST_F(BlocoCTest, EveryLineHasTheFieldsOfTheLayout) {
    const std::string arquivo = gera(mes());
    const std::map<std::string, std::size_t> esperados = {
        {"C001", 2}, {"C100", 29}, {"C101", 4},  {"C110", 3},  {"C113", 10}, {"C115", 10}, {"C120", 6},
        {"C130", 8}, {"C140", 7},  {"C141", 4},  {"C160", 7},  {"C170", 38}, {"C172", 4},  {"C190", 12},
        {"C191", 4}, {"C195", 3},  {"C197", 8},  {"C400", 5},  {"C405", 7},  {"C410", 3},  {"C420", 5},
        {"C460", 10}, {"C470", 11}, {"C490", 8}, {"C500", 40}, {"C590", 11}, {"C800", 17}, {"C850", 8},
        {"C855", 3}, {"C990", 2}};
    for (const auto& [registro, n] : esperados) {
        const auto ls = linhas(arquivo, registro);
        EXPECT_FALSE(ls.empty()) << registro;
        for (const auto& l : ls)
            EXPECT_EQ(l.size(), n) << registro;
    }
}

TEST_F(BlocoCTest, TheRulesOfTheDocumentLines) {
    const std::string arquivo = gera(mes());
    EXPECT_EQ(linhas(arquivo, "C001"), (std::vector<std::vector<std::string>>{{"C001", "0"}}));
    const auto ns = notas(arquivo);
    ASSERT_EQ(ns.size(), 10u);
    for (const auto& n : ns) {
        const auto& c = n.c100;
        SCOPED_TRACE(c[7]);
        if (c[5] == "02") {
            // Cancelled: nothing from DT_DOC on, and no item-based children.
            EXPECT_FALSE(c[8].empty());
            for (std::size_t i = 9; i < c.size(); ++i)
                EXPECT_EQ(c[i], "") << i;
            EXPECT_TRUE(n.filhos.empty());
        } else if (c[4] == "65") {
            EXPECT_EQ(c[3], "");   // COD_PART
            EXPECT_EQ(c[16], "9"); // IND_FRT
            for (std::size_t i : {22, 23, 24, 25, 26, 27, 28})
                EXPECT_EQ(c[i], "") << i;
            EXPECT_TRUE(n.de("C170").empty());
            EXPECT_EQ(n.de("C190").size(), 1u);
        } else {
            EXPECT_FALSE(c[3].empty());
            EXPECT_FALSE(c[9].empty());
        }
        // Only the note of another state's consumer declares the states' shares.
        EXPECT_EQ(n.de("C101").size(), c[9] == "11032024" ? 1u : 0u);
    }
    // The purchase: two of its three items, the one of quantity 0 skipped without using a number.
    const auto c170 = nota(ns, "04032024").de("C170");
    ASSERT_EQ(c170.size(), 2u);
    EXPECT_EQ(c170[0][1], "1");
    EXPECT_EQ(c170[0][4], "12,34500");
    EXPECT_EQ(c170[1][1], "2");
    EXPECT_EQ(c170[1][2], "M1");
    // The own sale has no items in the file but its two groups; the purchase's item of quantity 0,
    // which C170 leaves out, has no analytic line of its own (none would have an item of its rate).
    EXPECT_TRUE(nota(ns, "06032024").de("C170").empty());
    EXPECT_EQ(nota(ns, "06032024").de("C190").size(), 2u);
    EXPECT_EQ(nota(ns, "04032024").de("C190").size(), 1u);
}

TEST_F(BlocoCTest, TheChildrenOfTheDocuments) {
    const std::string arquivo = gera(mes());
    const auto ns = notas(arquivo);
    using L = std::vector<std::vector<std::string>>;
    // The states' shares of the consumer sale to SP, as the sender declares them.
    EXPECT_EQ(nota(ns, "11032024").de("C101"), (L{{"C101", "2,50", "15,00", "3,75"}}));
    // The poverty fund under its own group only, and none where C101 declares it.
    const auto& fcp = nota(ns, "12032024");
    ASSERT_EQ(fcp.filhos.size(), 3u);
    EXPECT_EQ(fcp.filhos[0][0], "C190");
    EXPECT_EQ(fcp.filhos[0][1], "000");
    EXPECT_EQ(fcp.filhos[1], (std::vector<std::string>{"C191", "1,99", "0,00", "0,00"}));
    EXPECT_EQ(fcp.filhos[2][1], "040");
    EXPECT_TRUE(nota(ns, "11032024").de("C191").empty());

    // The model 01 sale: its observation opens the referenced documents; the first title of two
    // and its instalments, numbered over all the note's instalments (the other title's falls
    // between them); the volumes; one C172 under its item.
    const auto& venda = nota(ns, "13032024");
    std::vector<std::string> ordem;
    for (const auto& f : venda.filhos)
        ordem.push_back(f[0]);
    EXPECT_EQ(ordem, (std::vector<std::string>{"C110", "C113", "C115", "C130", "C140", "C141", "C141", "C160", "C170",
                                               "C172", "C190"}));
    EXPECT_EQ(venda.de("C140")[0][4], "501");
    EXPECT_EQ(venda.de("C141"), (L{{"C141", "1", "10042024", "62,50"}, {"C141", "3", "10052024", "62,50"}}));
    EXPECT_EQ(venda.de("C160"), (L{{"C160", venda.c100[3], "HRT4J21", "5", "1210,50", "1200,00", "MS"}}));
    EXPECT_EQ(venda.de("C113")[0][8], "01032024");

    // The purchase with the rate difference: the plain observation takes the note's DIFAL line,
    // the presumed-credit adjustment's observation only its own line.
    const auto& difal = nota(ns, "14032024");
    ASSERT_EQ(difal.de("C195").size(), 2u);
    EXPECT_EQ(difal.filhos.end()[-4][0], "C195");
    EXPECT_EQ(difal.filhos.end()[-3], (std::vector<std::string>{"C197", "MS70000001", "", "M3", "200,00", "5,00",
                                                                 "10,00", "0,00"}));
    EXPECT_EQ(difal.filhos.end()[-2][0], "C195");
    EXPECT_EQ(difal.filhos.end()[-1][1], "MS10990001");

    // The sale's participant goes through the C160 pre-pass into key 13 and reaches 0150.
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 13 AND numero = " + venda.c100[3]), "1");
    EXPECT_FALSE(linhas(arquivo, "0150").empty());
    bool em0150 = false;
    for (const auto& l : linhas(arquivo, "0150"))
        em0150 = em0150 || l[1] == venda.c100[3];
    EXPECT_TRUE(em0150);
}

// The documents a note refers to are written only under its observation (C110): the same return
// without observations gets no C113.
TEST_F(BlocoCTest, ObservationsGateTheReferencedDocuments) {
    const int id = apuracao();
    const long compra = fx.notaEntrada({.emissao = "2024-03-01", .entrada = "2024-03-02"}).item().id();
    for (const char* obs : {"DEVOLUCAO PARCIAL", ""}) {
        const long devolucao =
            fx.notaSaida({.emissao = std::string(*obs ? "2024-03-05" : "2024-03-06"), .finalidade = 4,
                          .observacoes = obs})
                .item({.quantidade = "1"})
                .id();
        exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + std::to_string(devolucao) + ", " +
             std::to_string(compra) + ")");
    }
    const auto ns = notas(gera(id));
    const auto& comObservacao = nota(ns, "05032024");
    ASSERT_EQ(comObservacao.de("C110").size(), 1u);
    ASSERT_EQ(comObservacao.de("C113").size(), 1u);
    EXPECT_EQ(comObservacao.de("C113")[0][8], "01032024");
    EXPECT_TRUE(nota(ns, "06032024").de("C110").empty());
    EXPECT_TRUE(nota(ns, "06032024").de("C113").empty());
}

// A cancelled note stands alone whatever it carries: no tax rows, titles, volumes, import
// declaration or book observations under it (the layout admits no line under a cancelled note).
TEST_F(BlocoCTest, ACancelledNoteHasNoLinesUnderIt) {
    const int id = apuracao();
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1");
    const long venda = fx.notaSaida({.modelo = "01", .emissao = "2024-03-13", .situacao = Situacao::Cancelada,
                                     .observacoes = "VENDA CANCELADA"})
                           .item({.quantidade = "5"})
                           .observacao("Credito presumido de carne bovina")
                           .id();
    const std::string v = std::to_string(venda);
    exec("UPDATE norda_nfe.nota_fiscal SET placa_veiculo = 'HRT4J21', uf_placa = 'MS', quantidade_volumes = 4"
         " WHERE id_nota_fiscal = " + v);
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + v + ")");
    exec("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, base_calculo,"
         " imposto_debitado) VALUES (" + v + ", 11, 200, 10)");
    exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fin.titulo_receber VALUES (9001, 501, 801, '2024-04-10', 62.50)");
    exec("INSERT INTO norda_fin.relacionamento_titulo_receber VALUES (9001, " + v + ")");
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_nota_fiscal, id_observacao_livro, tipo_ajuste, cod_ajuste,"
         " base_calculo_icms, valor_icms) SELECT id_nota_fiscal, id_observacao_livro, 'PC', 'MS10990001', 100, 7"
         " FROM norda_fis.observacao_livro WHERE id_nota_fiscal = " + v);
    const long importacao = fx.notaEntrada({.modelo = "01", .emissao = "2024-03-09", .situacao = Situacao::Cancelada})
                                .item({.quantidade = "3", .valorUnitario = "10.00"})
                                .id();
    exec("UPDATE norda_nfe.nota_fiscal SET importacao = 1, cod_doc_imp = 0, numero_declaracao_importacao = '2403456789'"
         " WHERE id_nota_fiscal = " + std::to_string(importacao));
    const std::string arquivo = gera(id);
    const auto ns = notas(arquivo);
    ASSERT_EQ(ns.size(), 2u);
    for (const auto& n : ns) {
        SCOPED_TRACE(n.c100[7]);
        EXPECT_EQ(n.c100[5], "02");
        EXPECT_TRUE(n.filhos.empty());
    }
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
}

// A purchase of an earlier month given back: its supplier has no document of the month, but C113
// names it, so 0150 declares it.
TEST_F(BlocoCTest, TheSupplierOfAPurchaseOfAnEarlierMonthGivenBackIsDeclared) {
    const int id = apuracao();
    const long compra = fx.notaEntrada({.emissao = "2024-02-10", .entrada = "2024-02-11"}).item().id();
    const long devolucao =
        fx.notaSaida({.emissao = "2024-03-05", .finalidade = 4, .observacoes = "DEVOLUCAO DA COMPRA DE FEVEREIRO"})
            .item({.quantidade = "1"})
            .id();
    exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + std::to_string(devolucao) + ", " +
         std::to_string(compra) + ")");
    const std::string arquivo = gera(id);
    const std::string fornecedor =
        value("SELECT id_entidade FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " + std::to_string(compra));
    const auto c113 = nota(notas(arquivo), "05032024").de("C113");
    ASSERT_EQ(c113.size(), 1u);
    EXPECT_EQ(c113[0][3], fornecedor);
    EXPECT_EQ(c113[0][8], "10022024");
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// The documents a note refers to beyond the returned ones: a cattle settlement's purchase and its
// producers' notes under the settlement's price complement (C113), and under a note typed by hand
// at a terminal the consumer note it stands for (C113), the terminal's coupon (C114) or the CF-e
// (C116).
TEST_F(BlocoCTest, TheDocumentsOfSettlementsAndTerminalsANoteRefersTo) {
    const int id = apuracao();
    terminais();
    const auto campo = [&](const char* coluna, long nota) {
        return value(std::string("SELECT ") + coluna + " FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " +
                     std::to_string(nota));
    };
    // The settlement: its purchase (J) and the complement (C), whose order holds a producer's paper
    // note (model 4, a sale from the producer's side), an electronic one (5) issued under the
    // company's own CNPJ as a purchase, and one of model 7, which is no document of this record.
    const long compra = fx.notaEntrada({.emissao = "2024-03-02"}).item().id();
    const long complemento =
        fx.notaEntrada({.emissao = "2024-03-05", .finalidade = 2, .observacoes = "COMPLEMENTO DE PRECO DO ACERTO 1"})
            .item({.quantidade = "1"})
            .id();
    const std::string chaveProdutor = "50240247391258000120550020000000881000000882";
    acertoDeGado(compra, complemento,
                 {{.numero = "4711", .modelo = 4, .emissao = "2024-02-27"},
                  {.numero = "88", .modelo = 5, .serie = "2", .emissao = "2024-02-28", .cpfCnpj = "47.391.258/0001-20",
                   .cfop = 1101, .chave = chaveProdutor},
                  {.numero = "99", .modelo = 7, .emissao = "2024-02-28"}});

    // Typed by hand at the ECF: the NFC-e behind it and the coupon 4120; at the SAT terminal: the CF-e.
    const long nfce = fx.notaSaida({.modelo = "65", .emissao = "2024-03-20"}).item().id();
    const long digitada = fx.notaSaida({.emissao = "2024-03-21", .observacoes = "VENDA DO CUPOM 4120"}).item().id();
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, numero_cupom, data_cupom, digitada,"
         " id_nota_fiscal_referenciada) VALUES (" + std::to_string(digitada) + ", 1, '4120', '2024-03-20', 1, " +
         std::to_string(nfce) + ")");
    const long cupom = cfe({.emissao = "2024-03-22"}).id();
    const long digitadaSat = fx.notaSaida({.emissao = "2024-03-23", .observacoes = "VENDA DO CF-E"}).item().id();
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, digitada, id_nota_fiscal_referenciada)"
         " VALUES (" + std::to_string(digitadaSat) + ", 2, 1, " + std::to_string(cupom) + ")");

    const std::string arquivo = gera(id);
    const auto ns = notas(arquivo);
    using L = std::vector<std::vector<std::string>>;
    const std::string participante = campo("id_entidade", complemento);
    EXPECT_EQ(nota(ns, "05032024").de("C113"),
              (L{{"C113", "1", "1", participante, "04", "1", "", "4711", "27022024", ""},
                 {"C113", "0", "0", participante, "55", "2", "", "88", "28022024", chaveProdutor},
                 {"C113", "0", "1", campo("id_entidade", compra), "55", "1", "", campo("documento", compra), "02032024",
                  campo("chave_acesso", compra)}}));
    // The purchase has no observations, so nothing under it.
    EXPECT_TRUE(nota(ns, "02032024").de("C110").empty());
    EXPECT_TRUE(nota(ns, "02032024").de("C113").empty());

    const auto& manual = nota(ns, "21032024");
    EXPECT_EQ(manual.de("C113"),
              (L{{"C113", "1", "0", "", "65", "1", "", campo("documento", nfce), "20032024", campo("chave_acesso", nfce)}}));
    EXPECT_EQ(manual.de("C114"), (L{{"C114", "2D", "BE091010100011200456", "001", "4120", "20032024"}}));
    EXPECT_TRUE(manual.de("C116").empty());
    const auto& sat = nota(ns, "23032024");
    EXPECT_EQ(sat.de("C116"),
              (L{{"C116", "59", "900001234", campo("chave_acesso", cupom), campo("documento", cupom), "22032024"}}));
    EXPECT_TRUE(sat.de("C113").empty());
    EXPECT_TRUE(sat.de("C114").empty());

    for (const auto& [registro, n] : std::map<std::string, std::size_t>{{"C113", 10}, {"C114", 6}, {"C116", 6}})
        for (const auto& l : linhas(arquivo, registro))
            EXPECT_EQ(l.size(), n) << registro;
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));

    // A terminal whose model is not recorded still gives its coupon, under the fiscal printer's model.
    exec("UPDATE norda_fin.pdv SET id_modelo_documento_efd = NULL WHERE id_pdv = 1");
    EXPECT_EQ(nota(notas(gera(id)), "21032024").de("C114"),
              (L{{"C114", "2D", "BE091010100011200456", "001", "4120", "20032024"}}));
}

// An electric-energy adjustment's observation (EE) is followed by its own adjustments, one line per
// code, description and product, and by none of the note's; the plain observation of the note
// still takes the note's rate difference.
TEST_F(BlocoCTest, AnElectricEnergyAdjustmentTakesItsOwnLines) {
    const int id = apuracao();
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
    const std::string outro = fx.produto({.descricao = "ENERGIA ELETRICA INDUSTRIAL", .unidade = "KWH", .ncm = "27160000"});
    const std::string carne = fx.produto({.descricao = "CARNE BOVINA DESOSSADA RESFRIADA"});
    const long nota = fx.notaEntrada({.uf = "SP", .emissao = "2024-03-14"})
                          .item({.produto = carne, .cfop = "2556", .aliquotaIcms = "12", .valorDiferencial = "10.00",
                                 .codAjusteDifal = "MS10000001"})
                          .observacao("ICMS DA ENERGIA ELETRICA")
                          .observacao("OBSERVACAO GERAL")
                          .id();
    const std::string n = std::to_string(nota);
    const std::string longa(260, 'E');
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,"
         " cod_ajuste, decricao, codigo_produto, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
         " SELECT " + std::to_string(id) + ", o.id_nota_fiscal, o.id_observacao_livro, 'EE', 'MS40000001', x.d, x.p,"
         " 0, x.b, x.v, x.o FROM norda_fis.observacao_livro o,"
         " (VALUES ('" + longa + "', '" + carne + "', 100, 17, 0), ('" + longa + "', '" +
         carne + "', 50, 8.5, 1), ('ENERGIA', '" + outro + "', 30, 5.1, 0)) x(d, p, b, v, o)"
         " WHERE o.id_nota_fiscal = " + n + " AND o.descricao LIKE 'ICMS%'");
    const std::string arquivo = gera(id);
    const auto ns = notas(arquivo);
    std::vector<std::vector<std::string>> c19x;
    for (const auto& f : BlocoCTest::nota(ns, "14032024").filhos)
        if (f[0] == "C195" || f[0] == "C197") c19x.push_back(f);
    using L = std::vector<std::vector<std::string>>;
    EXPECT_EQ(c19x, (L{{"C195", "000001", "ICMS DA ENERGIA ELETRICA"},
                       {"C197", "MS40000001", "ENERGIA", outro, "30,00", "0,00", "5,10", "0,00"},
                       {"C197", "MS40000001", longa.substr(0, 247), carne, "150,00", "0,00", "25,50", "1,00"},
                       {"C195", "000002", "OBSERVACAO GERAL"},
                       {"C197", "MS10000001", "", carne, "250,00", "5,00", "10,00", "0,00"}}));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// CAT 66: where a note's lines carry more than its GIA, the adjustment's amounts are below zero; the
// layout has no negative amounts and the GIA's columns are never below zero, so C197 and D197 write
// zero. An adjustment above zero keeps its amounts.
TEST_F(BlocoCTest, ACat66AdjustmentBelowZeroIsWrittenAsZero) {
    const int id = apuracao();
    const long venda = fx.notaSaida({.emissao = "2024-03-14"}).item().observacao("CAT 66 A MAIOR").observacao("CAT 66 A MENOR").id();
    const long frete = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88121", .emissao = "2024-03-15"})
                           .item({.quantidade = "1", .valorUnitario = "420.00"})
                           .observacao("CAT 66 DO FRETE")
                           .id();
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,"
         " cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
         " SELECT " + std::to_string(id) + ", o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'SP90090104', 'CAT 66',"
         " 18, x.b, x.v, x.o FROM norda_fis.observacao_livro o JOIN (VALUES ('CAT 66 A MAIOR', 100, 18, 120),"
         " ('CAT 66 A MENOR', -100, -18, -120), ('CAT 66 DO FRETE', -420, -50.4, -420)) x(d, b, v, o) ON x.d = o.descricao"
         " WHERE o.id_nota_fiscal IN (" + std::to_string(venda) + ", " + std::to_string(frete) + ")");
    const std::string arquivo = gera(id);
    using L = std::vector<std::vector<std::string>>;
    EXPECT_EQ(linhas(arquivo, "C197"), (L{{"C197", "SP90090104", "CAT 66", "", "100,00", "18,00", "18,00", "120,00"},
                                          {"C197", "SP90090104", "CAT 66", "", "0,00", "18,00", "0,00", "0,00"}}));
    EXPECT_EQ(linhas(arquivo, "D197"), (L{{"D197", "SP90090104", "CAT 66", "", "0,00", "18,00", "0,00", "0,00"}}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// A line that names only its material is declared, in C170 and in 0200, under the material's
// principal product; a material without product under "M" and its code, a line of cattle bought
// under the material its species is received as, and a line with a product of its own under that
// product.
TEST_F(BlocoCTest, AMaterialsLineIsDeclaredAsItsPrincipalProduct) {
    const int id = apuracao();
    const std::string milho = fx.produto({.descricao = "MILHO EM GRAOS", .ncm = "10059010"});
    const std::string material =
        value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + milho + "'");
    // Another product of the same material, not its principal one, with a lower code.
    exec("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, principal) VALUES"
         " ('A0001', " + material + ", 'MILHO ENSACADO', 0)");
    const long sal = fx.material({.descricao = "SAL GROSSO", .ncm = "25010019", .tipoItem = 1});
    const long boi = fx.material({.descricao = "BOI GORDO", .unidade = "CB", .ncm = "01022990"});
    exec("INSERT INTO norda_pec.especie VALUES (1, 'BOVINO', " + std::to_string(boi) + ")");
    const long compra = fx.notaEntrada({.emissao = "2024-03-04"})
                            .item({.material = std::stol(material), .quantidade = "100"})
                            .item({.material = sal})
                            .item({.material = boi, .quantidade = "2"})
                            .id();
    exec("UPDATE norda_mat.item_entrada SET codigo_material = NULL, id_especie = 1 WHERE id_nota_fiscal = " +
         std::to_string(compra) + " AND codigo_material = " + std::to_string(boi));
    fx.notaSaida({.modelo = "01", .emissao = "2024-03-05"}).item({.produto = "A0001"});

    const std::string arquivo = gera(id);
    const auto ns = notas(arquivo);
    std::vector<std::vector<std::string>> itens;
    for (const char* dia : {"04032024", "05032024"})
        for (const auto& l : nota(ns, dia).de("C170"))
            itens.push_back({l[2], l[3]});
    const std::string m = "M" + std::to_string(sal), b = "M" + std::to_string(boi);
    EXPECT_EQ(itens, (std::vector<std::vector<std::string>>{
                         {milho, "MILHO EM GRAOS"}, {m, "SAL GROSSO"}, {b, "BOI GORDO"}, {"A0001", "MILHO ENSACADO"}}));
    std::vector<std::string> declarados;
    for (const auto& l : linhas(arquivo, "0200"))
        declarados.push_back(l[1]);
    EXPECT_EQ(declarados, (std::vector<std::string>{"A0001", m, b, milho}));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// Which C195 lines of a note are followed by C197 lines: an adjustment's observation by its own,
// the first plain one by the note's, a later plain one by none. A plain observation sorted after an
// adjustment's still gets the note's lines (they were lost when the first observation's lines
// counted for the note).
TEST_F(BlocoCTest, TheAdjustmentsFollowTheFirstObservationAndEachAdjustmentsOwn) {
    struct Caso {
        const char* nome;
        std::vector<bool> ajuste; // per observation, in order: tied to a PC adjustment
        std::vector<std::string> esperado;
    };
    const std::vector<Caso> casos = {
        {"two plain", {false, false}, {"C195", "C197", "C195"}},
        {"plain then PC", {false, true}, {"C195", "C197", "C195", "C197"}},
        {"PC then plain", {true, false}, {"C195", "C197", "C195", "C197"}},
        {"PC, plain, plain", {true, false, false}, {"C195", "C197", "C195", "C197", "C195"}},
        {"one plain", {false}, {"C195", "C197"}},
    };
    const int id = apuracao();
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1");
    for (std::size_t c = 0; c < casos.size(); ++c) {
        auto nb = fx.notaEntrada({.uf = "SP", .emissao = "2024-03-1" + std::to_string(c)})
                      .item({.cfop = "2556", .aliquotaIcms = "12", .valorDiferencial = "10.00",
                             .codAjusteDifal = "MS10000001"});
        for (std::size_t i = 0; i < casos[c].ajuste.size(); ++i) {
            nb.observacao("OBSERVACAO " + std::to_string(i + 1));
            if (casos[c].ajuste[i])
                exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_nota_fiscal, id_observacao_livro, tipo_ajuste,"
                     " cod_ajuste, base_calculo_icms, valor_icms) SELECT id_nota_fiscal, max(id_observacao_livro),"
                     " 'PC', 'MS10990001', 100, 7 FROM norda_fis.observacao_livro WHERE id_nota_fiscal = " +
                     std::to_string(nb.id()) + " GROUP BY id_nota_fiscal");
        }
    }
    const auto ns = notas(gera(id));
    for (std::size_t c = 0; c < casos.size(); ++c) {
        SCOPED_TRACE(casos[c].nome);
        std::vector<std::string> regs;
        for (const auto& f : nota(ns, "1" + std::to_string(c) + "032024").filhos)
            if (f[0] == "C195" || f[0] == "C197") regs.push_back(f[0]);
        EXPECT_EQ(regs, casos[c].esperado);
    }
}

// Profile A writes each CF-e (C800); profiles B and C a summary per model, equipment, day and
// company (C860), whose first and last numbers are compared as numbers, with the day's totals and
// observations.
TEST_F(BlocoCTest, TheCfeOfProfileAAgainstProfilesBAndC) {
    for (const char* perfil : {"A", "B", "C"}) {
        SCOPED_TRACE(perfil);
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv CASCADE");
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        const int id = apuracao();
        exec(std::string("UPDATE norda_fis.empresa SET perfil_efd = '") + perfil + "'");
        terminais();
        cfe({.numero = "999", .emissao = "2024-03-18"}).observacao("PROGRAMA DE FIDELIDADE");
        cfe({.numero = "1000", .emissao = "2024-03-18"}).observacao("PROGRAMA DE FIDELIDADE");
        const std::string arquivo = gera(id);
        EXPECT_EQ(linhas(arquivo, "C001")[0][1], "0");
        // The observations of C855 and C895 are those 0460 declares.
        EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
        if (std::string(perfil) == "A") {
            EXPECT_EQ(linhas(arquivo, "C800").size(), 2u);
            EXPECT_EQ(linhas(arquivo, "C855").size(), 2u);
            EXPECT_TRUE(linhas(arquivo, "C860").empty());
            continue;
        }
        EXPECT_TRUE(linhas(arquivo, "C800").empty());
        using L = std::vector<std::vector<std::string>>;
        EXPECT_EQ(linhas(arquivo, "C860"), (L{{"C860", "59", "900001234", "18032024", "999", "1000"}}));
        EXPECT_EQ(linhas(arquivo, "C890"), (L{{"C890", "000", "5101", "17,00", "72,00", "72,00", "12,24", ""}}));
        // One line per text, under its last id.
        const auto c895 = linhas(arquivo, "C895");
        ASSERT_EQ(c895.size(), 1u);
        EXPECT_EQ(c895[0], (std::vector<std::string>{"C895", "000002", "PROGRAMA DE FIDELIDADE"}));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

// With three reductions of a terminal in one day each coupon falls under one reduction: the one
// with the lowest COO at or above its number, or the last when it is above them all.
TEST_F(BlocoCTest, ThreeReductionsOfADayListEachCouponOnce) {
    const int id = apuracao();
    terminais();
    exec("INSERT INTO norda_fis.reducao_z VALUES (1, 1, 1, '2024-03-15', 1, 31, 100, 1, 1),"
         " (2, 1, 1, '2024-03-15', 1, 32, 200, 1, 1), (3, 1, 1, '2024-03-15', 1, 33, 300, 1, 1)");
    for (const char* numero : {"50", "150", "250", "350"})
        fx.notaSaida({.modelo = "2D", .serie = "ECF1", .numero = numero, .emissao = "2024-03-15"}).item();
    std::vector<std::vector<std::string>> porReducao;
    for (const auto& l : efdtest::Linhas(gera(id))) {
        if (l.empty()) continue;
        if (l[0] == "C405") porReducao.push_back({});
        if (l[0] == "C460") porReducao.back().push_back(l[3]);
    }
    EXPECT_EQ(porReducao, (std::vector<std::vector<std::string>>{{"50"}, {"150"}, {"250", "350"}}));
}

// The opener says the block has documents when any of its five groups has one.
TEST_F(BlocoCTest, AnyGroupGivesTheBlockItsDocuments) {
    struct Caso {
        const char* nome;
        std::function<void()> documento;
    };
    const std::vector<Caso> casos = {
        {"coupon", [&] {
             exec("INSERT INTO norda_fis.reducao_z VALUES (1, 1, 1, '2024-03-15', 1, 31, 100, 1, 1)");
             fx.notaSaida({.modelo = "2D", .serie = "ECF1", .numero = "50", .emissao = "2024-03-15"}).item();
         }},
        {"utility bill", [&] { fx.notaEntrada({.modelo = "06", .emissao = "2024-03-04"}).item(); }},
        {"CF-e, profile A", [&] { cfe({.emissao = "2024-03-18"}); }},
        {"CF-e, profile B", [&] {
             exec("UPDATE norda_fis.empresa SET perfil_efd = 'B'");
             cfe({.emissao = "2024-03-18"});
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv CASCADE");
        const int id = apuracao();
        terminais();
        caso.documento();
        const std::string arquivo = gera(id);
        EXPECT_EQ(linhas(arquivo, "C001")[0][1], "0");
        EXPECT_TRUE(linhas(arquivo, "C100").empty());
        EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 2 AND caracter LIKE 'C1%'"), "0");
    }
}

} // namespace

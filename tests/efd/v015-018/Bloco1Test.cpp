// Block 1 of the 3.1.6 file: a month with an indirect export, card and bank receipts and a
// contingency run, whole and byte for byte, each line with the field count of the published
// layout; and the block's cases.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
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

namespace {

namespace fs = std::filesystem;
using testsupport::Situacao;
using Linhas = std::vector<std::vector<std::string>>;

class Bloco1Test : public efdtest::Mes316Test {
protected:
    Bloco1Test()
        : Mes316Test("efd316_bloco1_",
                     ", norda_ven.invoice, norda_ven.ordem_venda, norda_fin.pdv, norda_fin.agencia,"
                     " norda_ven.categoria_pedido, norda_fin.especie_movimento, norda_fin.historico_bancario,"
                     " norda_mat.categoria_nota_entrada") {}

    // The lines of block 1, from 1001 to 1990.
    static Linhas bloco1(const std::string& arquivo) {
        auto todas = efdtest::Linhas(arquivo);
        std::erase_if(todas, [](const auto& l) { return l.empty() || l[0].size() != 4 || l[0][0] != '1'; });
        return todas;
    }

    long exportacao(bool indireta = true) { return efdtest::MesDosBlocos(database, fx, "2024-03").exportacao(indireta); }

    // Card receipts of the month's NFC-e: two through the CREDPAG operator, one of them sold on a
    // marketplace, and one through REDECARTAO; a receipt of another month and a cancelled one.
    void cartoes() {
        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1");
        const long credpag = fx.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        const long rede = fx.entidade({.nome = "REDECARTAO MEIOS DE PAGAMENTO LTDA"});
        const long mercado = fx.entidade({.nome = "MERCADO DO CAMPO MARKETPLACE LTDA", .documento = "26.417.853/0001-17"});
        (void)mercado;
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, cnpj_intermediador)"
             " VALUES (5, 'VENDA MARKETPLACE', '26417853000117')");
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) + "), (2, 'REDE', " +
             std::to_string(rede) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa VALUES (11, 1, 'CREDITO', 2.5), (12, 1, 'DEBITO', 1.2), (21, 2, 'CREDITO', 2.9)");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (1, 1, 'CAIXA LOJA')");
        int cupom = 0;
        auto recebe = [&](const char* emissao, std::vector<std::pair<int, const char*>> pagos, Situacao s = Situacao::Autorizada,
                          bool marketplace = false) {
            const long n = fx.notaSaida({.modelo = "65", .serie = "2", .emissao = emissao, .situacao = s})
                               .item({.quantidade = "2", .valorUnitario = "50.00"})
                               .id();
            if (marketplace)
                exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 5 WHERE id_nota_fiscal = " +
                     std::to_string(n));
            ++cupom;
            exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" + std::to_string(cupom) +
                 ", " + std::to_string(n) + ", 1)");
            for (auto [tarifa, valor] : pagos)
                exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (" + std::to_string(cupom * 10 + tarifa % 10) + ", " +
                     std::to_string(cupom) + ", " + std::to_string(tarifa) + ", " + valor + ")");
        };
        recebe("2024-03-05", {{11, "60.00"}, {12, "40.00"}});
        recebe("2024-03-31 18:40:00", {{11, "100.00"}}, Situacao::Autorizada, true);
        recebe("2024-03-14", {{21, "72.35"}});
        recebe("2024-04-01", {{21, "100.00"}});
        recebe("2024-03-20", {{11, "100.00"}}, Situacao::Cancelada);
    }

    // The bank credits and the value added of the month (tests/efd/support/MesDosBlocos.h).
    efdtest::MesDosBlocos marco() { return efdtest::MesDosBlocos(database, fx, "2024-03"); }
    void banco() { marco().banco(); }

    // For the inconsistency report: the REDECARTAO coupon sold through an intermediary whose CNPJ no
    // entity has, and two agencies with bank accounts, one with a wrong CNPJ and one without any.
    void intermediarioEAgencias() {
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, cnpj_intermediador)"
             " VALUES (6, 'VENDA APLICATIVO', '11.444.777/0001-61')");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 6 WHERE id_nota_fiscal ="
             " (SELECT id_nota_fiscal FROM norda_pdv.cupom WHERE id_cupom = 3)");
        exec("INSERT INTO norda_fin.agencia (codigo_agencia, nome, cnpj, endereco, bairro, id_cidade) VALUES"
             " ('0777', 'BANCO DO PANTANAL - AG CORUMBA', '07.237.373/0001-21', 'RUA AQUIDAUANA 10', 'CENTRO', 1),"
             " ('0888', 'COOPERATIVA DE CREDITO RURAL', NULL, 'RUA BARAO 5', 'CENTRO', 1)");
        exec("INSERT INTO norda_fin.conta_bancaria VALUES (2, '0777', '777-1'), (3, '0888', '888-2')");
    }
    std::string valorAdicionado() { return marco().valorAdicionado(); }

    // Contingency: NF-e 1201 to 1204 of series 1 issued on security forms (form 2) under
    // authorisation 2024/0045, 1203 cancelled afterwards, numbers 1205 and 1206 voided (and 1190
    // to 1191 early in the month, outside the run); and NF-e
    // 3001 of series 3 in FS-DA (form 5) without an authorisation.
    void contingencia() {
        for (const char* numero : {"1201", "1202", "1203", "1204"})
            fx.notaSaida({.numero = numero, .emissao = "2024-03-22",
                          .situacao = std::string(numero) == "1203" ? Situacao::Cancelada : Situacao::Autorizada})
                .item();
        fx.notaSaida({.serie = "3", .numero = "3001", .emissao = "2024-03-25"}).item();
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE documento LIKE '120_'");
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 5 WHERE documento = '3001'");
        exec("INSERT INTO norda_ven.parametros_nfe_contingencia VALUES (1, 1, '1', '2024/0045', '2024-03-01', NULL)");
        exec("INSERT INTO norda_mat.inutilizacao_nfe VALUES (1, 1, '1', 1205, 1206, '2024-03-23'),"
             " (2, 1, '1', 1190, 1191, '2024-03-02')");
    }
};

TEST_F(Bloco1Test, AMonthOfExportsReceiptsAndContingencyMatchesItsGoldenFile) {
    const int id = apuracao();
    exportacao();
    valorAdicionado();
    cartoes();
    banco();
    contingencia();
    apuraEFecha(id);
    const std::string arquivo = gera(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-bloco1.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    // The published layout's field counts (REG included).
    const std::map<std::string, std::size_t> campos = {{"1001", 2}, {"1010", 14}, {"1100", 12}, {"1105", 7},
                                                       {"1110", 10}, {"1400", 4}, {"1601", 6}, {"1700", 8}, {"1710", 3},
                                                       {"1990", 2}};
    for (const auto& l : bloco1(arquivo)) {
        ASSERT_TRUE(campos.count(l[0])) << l[0];
        EXPECT_EQ(l.size(), campos.at(l[0])) << l[0];
    }
}

// Each group added in turn: its indicator turns to "S" and the block grows by its lines.
TEST_F(Bloco1Test, TheIndicatorsOf1010FollowTheGroupsThatHaveLines) {
    struct Caso {
        const char* nome;
        std::function<void()> acrescenta;
        std::vector<std::string> esperado; // IND_EXP, IND_VA, IND_CART, IND_FORM
        const char* fechamento;
    };
    const std::vector<Caso> casos = {
        {"nothing", [] {}, {"N", "N", "N", "N"}, "3"},
        {"a bank credit", [this] { banco(); }, {"N", "N", "S", "N"}, "4"},
        {"an export", [this] { exportacao(); }, {"S", "N", "S", "N"}, "11"},
        {"two contingency runs", [this] { contingencia(); }, {"S", "N", "S", "S"}, "15"},
        {"card receipts", [this] { cartoes(); }, {"S", "N", "S", "S"}, "18"},
    };
    const int id = apuracao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.acrescenta();
        const std::string arquivo = gera(id);
        const auto l1010 = linhas(arquivo, "1010");
        ASSERT_EQ(l1010.size(), 1u);
        EXPECT_EQ((std::vector<std::string>{l1010[0][1], l1010[0][5], l1010[0][7], l1010[0][8]}), c.esperado);
        EXPECT_EQ(linhas(arquivo, "1001"), (Linhas{{"1001", "0"}}));
        EXPECT_EQ(linhas(arquivo, "1990"), (Linhas{{"1990", c.fechamento}}));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

TEST_F(Bloco1Test, AContingencyRunEndsAtItsLastNumberAndListsItsVoidedNumbers) {
    const int id = apuracao();
    contingencia();
    // Inside series 1's numbers but not its documents: a number of series 3 voided, and an own
    // entry note cancelled in contingency by the Dourados plant (same CNPJ, a registration of its own).
    exec("INSERT INTO norda_mat.inutilizacao_nfe VALUES (3, 1, '3', 1202, 1202, '2024-03-23')");
    const int dourados = fx.empresa({.cnpj = value("SELECT cgc FROM norda_fis.empresa WHERE codigo_empresa = 1")});
    const long entrada = fx.notaEntrada({.empresa = dourados, .numero = "1204", .emissao = "2024-03-22",
                                         .emitente = 0, .situacao = Situacao::Cancelada})
                             .item()
                             .id();
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE id_nota_fiscal = " + std::to_string(entrada));
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "1700"), (Linhas{{"1700", "02", "55", "1", "", "1201", "1206", "2024/0045"},
                                              {"1700", "01", "55", "3", "", "3001", "3001", "0"}}));
    EXPECT_EQ(linhas(arquivo, "1710"), (Linhas{{"1710", "1203", "1203"}, {"1710", "1205", "1206"}}));
}

TEST_F(Bloco1Test, ADirectExportWritesItsNotesWithoutPurchases) {
    const int id = apuracao();
    exportacao(false);
    const std::string arquivo = gera(id);
    const auto l1100 = linhas(arquivo, "1100");
    ASSERT_EQ(l1100.size(), 1u);
    EXPECT_EQ(l1100[0][4], "0");
    EXPECT_EQ(linhas(arquivo, "1105").size(), 3u);
    EXPECT_TRUE(linhas(arquivo, "1110").empty());
}

TEST_F(Bloco1Test, ThePurchasesOfAnIndirectExportBelongToTheirContainerAndProductAndAreDeclared) {
    const int id = apuracao();
    const long trading = exportacao();
    const std::string arquivo = gera(id);
    // Under each 1105 line, up to the next: its product's purchases of its container only.
    std::map<std::string, std::vector<std::string>> compras; // "num_doc/cod_item" -> 1110 QTD UNID
    std::string atual;
    for (const auto& l : bloco1(arquivo)) {
        if (l[0] == "1105") atual = l[3] + "/" + l[6];
        if (l[0] == "1110") compras[atual].push_back(l[8] + " " + l[9]);
    }
    const auto l1105 = linhas(arquivo, "1105");
    ASSERT_EQ(l1105.size(), 3u);
    const std::string propria = l1105[0][3], comprada = l1105[1][3];
    EXPECT_TRUE(compras[propria + "/" + l1105[0][6]].empty());
    EXPECT_EQ(compras[comprada + "/" + l1105[1][6]], (std::vector<std::string>{"8500,5 KG", "25 CX"}));
    EXPECT_EQ(compras[comprada + "/" + l1105[2][6]], (std::vector<std::string>{"4000 KG"}));
    // The trading supplier is a participant, and the boxes only the purchase uses are a unit.
    EXPECT_TRUE(temLinha(arquivo, "0150", 1, std::to_string(trading)));
    EXPECT_TRUE(temLinha(arquivo, "0190", 1, "CX"));
    // The exported items left in February: 0200 still declares them.
    for (const auto& l : l1105)
        EXPECT_TRUE(temLinha(arquivo, "0200", 1, l[6])) << l[6];
}

TEST_F(Bloco1Test, CancelledExportNotesCountOnlyWhenTheAssessmentSaysSo) {
    const int id = apuracao();
    exportacao();
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1 WHERE data_emissao = '2024-02-27'");
    EXPECT_EQ(linhas(gera(id), "1105").size(), 1u);
    exec("UPDATE norda_fis.apuracao_icms SET considera_nota_cancelada_1100 = 1");
    EXPECT_EQ(linhas(gera(id), "1105").size(), 3u);
    // Cleared on 2 April: by the clearance date the invoice is April's.
    exec("UPDATE norda_fis.apuracao_icms SET utiliza_data_averbacao_1100 = 1");
    EXPECT_TRUE(linhas(gera(id), "1100").empty());
}

// An export whose notes name no product has no 1105 line: the validator refuses an 1100 without
// its notes, so the run leaves that declaration out, says so in the report, and 1010 tells an
// export only while some declaration is written.
TEST_F(Bloco1Test, AnExportWithoutNotesIsLeftOutAndListedInTheReport) {
    const int id = apuracao();
    exportacao(false);
    const long nota = fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = "2024-03-05"})
                          .item({.quantidade = "100", .valorUnitario = "8.00", .cfop = "7101"})
                          .id();
    exec("UPDATE norda_nfe.item_nota SET codigo_produto = NULL WHERE id_nota_fiscal = " + std::to_string(nota));
    exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES (74, " +
         std::to_string(nota) + ", 'F', 160)");
    exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp,"
         " data_bl, data_averbacao_sd, numero_bl, tipo_declaracao_exp, data_declaracao_exp, id_ordem_venda) VALUES"
         " (52, 1, '24/0312399-001', '2240312399', '2024-03-14', '2024-03-20', 'BL-778899', 0, '2024-03-10', 74)");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, exportacao_indireta,"
         " codigo_fornecedor_ind) VALUES (63, 52, 74, 'F', 0, NULL)");
    const auto exportacoes = [&] {
        return relatorio({"RELATORIO", "CODIGO", "NOME", "RG_INSCRICAO", "CONTADOR"}, "Invoice");
    };
    const Linhas listada = {{"Exportações sem Itens de Notas Fiscais de Exportação (Registro 1105): Registro 1100 não "
                             "Gerado",
                             "52", "2240312399", "BL-778899", "1"}};

    std::string arquivo = gera(id);
    const auto l1100 = linhas(arquivo, "1100");
    ASSERT_EQ(l1100.size(), 1u);
    EXPECT_EQ(l1100[0][2], "2240312345");
    EXPECT_EQ(linhas(arquivo, "1105").size(), 3u);
    EXPECT_EQ(linhas(arquivo, "1010")[0][1], "S");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(exportacoes(), listada);

    // The other export gone, the file has none; a second run lists the invoice once.
    exec("DELETE FROM norda_ven.container WHERE id_invoice = 51");
    arquivo = gera(id);
    EXPECT_TRUE(linhas(arquivo, "1100").empty());
    EXPECT_TRUE(linhas(arquivo, "1105").empty());
    EXPECT_EQ(linhas(arquivo, "1010")[0][1], "N");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(exportacoes(), listada);
}

TEST_F(Bloco1Test, CardAndBankTotalsNameDeclaredParticipants) {
    const int id = apuracao();
    cartoes();
    banco();
    const std::string arquivo = gera(id);
    const auto l1601 = linhas(arquivo, "1601");
    ASSERT_EQ(l1601.size(), 4u);
    for (const auto& l : l1601) {
        EXPECT_TRUE(temLinha(arquivo, "0150", 1, l[1])) << l[1];
        if (!l[2].empty()) {
            EXPECT_TRUE(temLinha(arquivo, "0150", 1, l[2])) << l[2];
        }
        EXPECT_EQ(l[4], "0,00");
        EXPECT_EQ(l[5], "0,00");
    }
    // The bank: the deposit and the titles' gross amounts, the agency's CNPJ as a number.
    EXPECT_EQ(l1601.back(), (std::vector<std::string>{"1601", "7237373000120", "", "1749,90", "0,00", "0,00"}));
}

// The report lists the receipts sold through an intermediary no entity has the CNPJ of, and the
// agencies of card-receipt credits whose CNPJ is missing or wrong; a right CNPJ lists nothing.
TEST_F(Bloco1Test, TheReportListsUnknownIntermediariesAndAgenciesWithoutAValidCnpj) {
    const int id = apuracao();
    (void)id;
    cartoes();
    banco();
    intermediarioEAgencias();
    exec("INSERT INTO norda_fin.movimento_bancario VALUES (6, 1, 2, 1, 1, '2024-03-11', 'R', 10.00),"
         " (7, 1, 3, 1, 1, '2024-03-12', 'R', 20.00), (8, 1, 3, 1, 1, '2024-03-13', 'R', 30.00),"
         " (9, 1, 2, 1, 1, '2024-04-02', 'R', 40.00)");
    auto listas = relatorio({"RELATORIO", "COLUNA_DETALHE", "CODIGO", "NOME", "RG_INSCRICAO", "CONTADOR"});
    std::sort(listas.begin(), listas.end());
    EXPECT_EQ(listas, (std::vector<std::vector<std::string>>{
                          {"Agência do Intermediador com CNPJ inválido ", "CNPJ", "0777", "BANCO DO PANTANAL - AG CORUMBA",
                           "07.237.373/0001-21", "1"},
                          {"Agência do Intermediador sem Cadastro de CNPJ  ", " ", "0888", "COOPERATIVA DE CREDITO RURAL",
                           "", "2"},
                          {"CNPJ do Intermediador sem Cadastro de Entidade", "Categoria Saída", "3", "11.444.777/0001-61",
                           "VENDA APLICATIVO", "1"}}));
}

// Each of the report's seven lists heads its columns with its own titles: an entity and a material
// the run marked, an incoming line without NCM, an ECF note of an unknown series, a rate difference
// without adjustment code, an unknown intermediary and the two agencies.
TEST_F(Bloco1Test, EachListOfTheReportCarriesItsColumnTitles) {
    (void)apuracao();
    cartoes();
    banco();
    intermediarioEAgencias();
    exec("INSERT INTO norda_fin.movimento_bancario VALUES (6, 1, 2, 1, 1, '2024-03-11', 'R', 10.00),"
         " (7, 1, 3, 1, 1, '2024-03-12', 'R', 20.00)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, gera_registro_0200)"
         " VALUES (7, 'SERVICOS INDUSTRIAIS', 1)");
    const long entidade = fx.entidade({.nome = "FRIGORIFICO PAULISTA LTDA"});
    const long ecf = fx.notaSaida({.modelo = "2D", .serie = "ECF9", .emissao = "2024-03-10"}).item().id();
    const long difal = fx.notaEntrada({.uf = "SP", .emissao = "2024-03-08"}).item({.valorDiferencial = "12.00"}).id();
    const long servico = fx.notaEntrada({.emissao = "2024-03-15"}).id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 7 WHERE id_nota_fiscal IN (" +
         std::to_string(servico) + ", " + std::to_string(difal) + ")");
    exec("INSERT INTO norda_ven.produto (codigo_produto, descricao) VALUES ('SV01', 'DESOSSA TERCEIRIZADA')");
    exec("INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_produto, descricao, unidade_medida,"
         " cfop, quantidade, valor_unitario, total_item, valor_contabil) VALUES (" +
         std::to_string(servico) + ", 1, 'SV01', 'DESOSSA TERCEIRIZADA', 'KG', 1101, 100, 2.5, 250, 250)");
    exec("INSERT INTO norda.clausula_in (chave, numero, caracter)"
         " SELECT 7, id_entidade, NULL FROM norda_ven.entidade WHERE codigo_entidade = " +
         std::to_string(entidade) +
         " UNION ALL SELECT 8, min(codigo_material), NULL FROM norda_mat.material"
         " UNION ALL SELECT 9, NULL, 'DESOSSA TERCEIRIZADA'"
         " UNION ALL SELECT 12, " + std::to_string(ecf) + ", NULL UNION ALL SELECT 16, " + std::to_string(difal) +
         ", NULL");
    std::vector<std::vector<std::string>> titulos;
    for (auto& t : relatorio({"RELATORIO", "COLUNA_CODIGO", "COLUNA_NOME", "COLUNA_DETALHE", "COLUNA_UF"}))
        if (std::find(titulos.begin(), titulos.end(), t) == titulos.end()) titulos.push_back(std::move(t));
    // In the report's order: by the code column's title.
    EXPECT_EQ(titulos,
              (std::vector<std::vector<std::string>>{
                  {"CNPJ do Intermediador sem Cadastro de Entidade", "Cupom", "CNPJ", "Categoria Saída", " "},
                  {"Agência do Intermediador com CNPJ inválido ", "Código", "Nome", "CNPJ", " "},
                  {"Agência do Intermediador sem Cadastro de CNPJ  ", "Código", "Nome", " ", " "},
                  {"Inconsistências Inscrição Estadual", "Código", "Nome", "Inscrição", "UF"},
                  {"Inconsistências NCM", "Código", "Nome", " ", " "},
                  {"Notas de Entrada com Diferencial de Alíquota aonde na Categoria não está Parametrizado o Código de "
                   "Ajuste",
                   "Nota Entrada", "Serie Nota", "Categoria Entrada", " "},
                  {"Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF",
                   "Número Nota Saída", "Serie Nota ", " ", " "}}));
}

TEST_F(Bloco1Test, TheValueAddedListsTheDipamCategoriesPerItemAndMunicipality) {
    const int id = apuracao();
    const std::string couro = valorAdicionado();
    std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "1400"), (Linhas{{"1400", "MS000101", "5003702", "8400,50"},
                                              {"1400", "MS000101", "5006606", "5100,00"},
                                              {"1400", "MS000601", "5003702", "850,00"},
                                              {"1400", couro, "5003702", "420,00"}}));
    EXPECT_EQ(linhas(arquivo, "1010")[0][5], "S");
    EXPECT_TRUE(temLinha(arquivo, "0200", 1, couro));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));

    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 2");
    arquivo = gera(id);
    EXPECT_TRUE(linhas(arquivo, "1400").empty());
    EXPECT_EQ(linhas(arquivo, "1010")[0][5], "N");
}

} // namespace

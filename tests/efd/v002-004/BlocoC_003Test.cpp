// Block C of the 2010 file (COD_VER 003) over the 2011 one: the text line of a participant's note
// is its text for the tax authority, C100 has no coupon form and no voided numbers, a purchase's
// amounts and lines are as stored, the totals name the observations 0460 declares, and the utility
// bills name their text for the tax authority and classify a line by its own material.
#include "efd/v002-004/Leiaute003.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class BlocoC003Test : public efdtest::Mes316Test {
protected:
    BlocoC003Test()
        : Mes316Test("efd003_bloco_c_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido,"
                                        " norda_mat.inutilizacao_nfe, norda_fis.configuracao_exercicio,"
                                        " norda_fis.classificacao_item_nfe") {}

    void SetUp() override {
        Mes316Test::SetUp();
        // A message of the run is a failure of the test, not a dialog left waiting.
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        usaLeiaute(efd003::Leiaute003(), "2010-12-01");
        empresaPrincipal();
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc) VALUES (1, 2010, '2010-01-01', '2010-12-31',"
             " 'MARTA ELISA CAVALCANTI', '529.982.247-25', 'MS-012345/O-8')");
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1)");
        // Sales of model 01 (1), sales standing for a printer's coupon (4), consumer notes of model 02
        // (2) and utility bills the company issues (6); purchases (1) and bought utility bills (3).
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd)"
             " VALUES (1, 'VENDA', 1), (2, 'VENDA A CONSUMIDOR', 3), (4, 'VENDA DE CUPOM', 1), (6, 'ENERGIA', 7)");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1, efd_registroc110 = 1, efd_registroc170 = 1,"
             " efd_registroc190 = 1 WHERE sequencial_categoria_pedido IN (1, 4)");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc114 = 1 WHERE sequencial_categoria_pedido = 4");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc300 = 1, efd_registroc310 = 1, efd_registroc320 = 1,"
             " efd_registroc321 = 1, efd_registroc350 = 1, efd_registroc370 = 1, efd_registroc390 = 1"
             " WHERE sequencial_categoria_pedido = 2");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc500 = 1, efd_registroc510 = 1, efd_registroc590 = 1"
             " WHERE sequencial_categoria_pedido = 6");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " id_modelo_documento_efd) VALUES (1, 'COMPRA', NULL), (3, 'ENERGIA ELETRICA', 7)");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc100 = 1, efd_registroc110 = 1,"
             " efd_registroc170 = 1, efd_registroc190 = 1 WHERE sequencial_categoria_entrada = 1");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc500 = 1, efd_registroc590 = 1"
             " WHERE sequencial_categoria_entrada = 3");
        // Block 0 declares what the block names, the texts and observations among it.
        for (const char* tabela : {"norda_ven.categoria_pedido", "norda_mat.categoria_nota_entrada"})
            exec(std::string("UPDATE ") + tabela + " SET efd_registro0150 = 1, efd_registro0190 = 1,"
                 " efd_registro0200 = 1, efd_registro0400 = 1, efd_registro0450 = 1, efd_registro0460 = 1");
    }

    void categoria(long nota, int saida, int categoria) {
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET ") +
             (saida ? "sequencial_categoria_pedido" : "sequencial_categoria_entrada") + " = " +
             std::to_string(categoria) + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    // The note's two texts (empty: none).
    void textos(long nota, const std::string& fisco, const std::string& complementar) {
        auto q = query("UPDATE norda_nfe.nota_fiscal SET informacoes_adicionais_fisco = nullif(:fisco, ''),"
                       " observacoes = nullif(:obs, '') WHERE id_nota_fiscal = :id");
        q->ParamByName("fisco").AsVariant(db::Variant(fisco));
        q->ParamByName("obs").AsVariant(db::Variant(complementar));
        q->ParamByName("id").AsInteger(nota);
        q->ExecSQL();
    }

    // The file, checked: block 9, the field counts of block C and the codes block 0 declares.
    std::string arquivo(int id) {
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(camposForaDoLeiaute(a), Textos{});
        EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
        return a;
    }
    // The file's C100 notes by number (NUM_DOC).
    static std::map<std::string, Nota> porNumero(const std::string& arquivo) {
        std::map<std::string, Nota> out;
        for (auto& n : notas(arquivo)) out[n.c100[7]] = n;
        return out;
    }
    static std::string codigo(long id) {
        std::string s = std::to_string(id % 1000000);
        return std::string(6 - s.size(), '0') + s;
    }
    // COD_OBS of each 0460 line, with its text.
    static std::map<std::string, std::string> observacoes(const std::string& arquivo) {
        std::map<std::string, std::string> out;
        for (const auto& l : linhas(arquivo, "0460")) out[l[1]] = l[2];
        return out;
    }

    ui::ScriptedDialogs dialogs;

private:
    // The lines of block C whose field count is not their record's in the published layout of 2010,
    // which has the block C records of 2011 but C114 and the fiscal printers'.
    static Textos camposForaDoLeiaute(const std::string& arquivo) {
        static const std::map<std::string, std::size_t> publicado = {
            {"C001", 2},  {"C100", 29}, {"C110", 3},  {"C113", 9},  {"C115", 10}, {"C120", 6},  {"C130", 8},
            {"C140", 7},  {"C141", 4},  {"C160", 7},  {"C170", 37}, {"C172", 4},  {"C190", 12}, {"C300", 11},
            {"C310", 2},  {"C320", 9},  {"C321", 10}, {"C350", 12}, {"C370", 7},  {"C390", 9},  {"C500", 27},
            {"C510", 21}, {"C590", 11}, {"C990", 2}};
        Textos fora;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0][0] != 'C') continue;
            const auto it = publicado.find(l[0]);
            if (it == publicado.end() || it->second != l.size()) fora.push_back(l[0] + " " + std::to_string(l.size()));
        }
        return fora;
    }
};

// The text line (C110) of a note a third party issued is its text for the tax authority, as 0450
// declares it, and only such a note has one; the complementary text plays no part. An own note has
// none, whatever its texts.
TEST_F(BlocoC003Test, TheTextLineIsTheTextForTheAuthorityOfAThirdPartysNote) {
    const int id = insereApuracao();
    struct Caso {
        const char* numero;
        bool saida;
        const char* fisco;
        const char* complementar;
        const char* c110; // TXT_COMPL; none: no C110
    };
    const Caso casos[] = {
        {"7001", false, "ICMS DIFERIDO\r\nART. 12", "ENTREGA NA FAZENDA", "ICMS DIFERIDO  ART. 12"},
        {"7002", false, "", "ENTREGA NA FAZENDA", nullptr},
        {"7003", false, "  \r\n ", "", nullptr},
        {"7004", false, "SUSPENSO", "", "SUSPENSO"},
        {"101", true, "ICMS DIFERIDO", "ENTREGA NA FAZENDA", nullptr},
    };
    std::map<std::string, long> ids;
    for (const auto& c : casos) {
        const long nota =
            c.saida ? fx.notaSaida({.empresa = 1, .numero = c.numero, .emissao = "2010-12-06"}).item({}).id()
                    : fx.notaEntrada({.empresa = 1, .numero = c.numero, .emissao = "2010-12-06", .emitente = 1})
                          .item({})
                          .id();
        categoria(nota, c.saida, 1);
        textos(nota, c.fisco, c.complementar);
        ids[c.numero] = nota;
    }
    const std::string a = arquivo(id);
    auto notas = porNumero(a);
    std::map<std::string, std::string> textos0450;
    for (const auto& l : linhas(a, "0450")) textos0450[l[1]] = l[2];
    for (const auto& c : casos) {
        const auto& n = notas.at(c.numero);
        const auto c110 = n.de("C110");
        if (!c.c110) {
            EXPECT_TRUE(c110.empty()) << c.numero;
            continue;
        }
        ASSERT_EQ(c110.size(), 1u) << c.numero;
        EXPECT_EQ(c110[0][1], codigo(ids[c.numero])) << c.numero;
        EXPECT_EQ(c110[0][2], c.c110) << c.numero;
        EXPECT_EQ(textos0450[c110[0][1]], c.c110) << c.numero;
    }
    EXPECT_EQ(notas.at("101").c100[2], "0");
}

// C100 has two forms: a cancelled note up to its number, any other whole (a sale of a category that
// stands for a printer's coupon is a note in force, "00"); no voided NF-e number is written. A
// producer's purchase declares its lines' ICMS as stored in C100 and C190, whatever the company's
// books print.
TEST_F(BlocoC003Test, TheFormsOfC100AndAProducersPurchase) {
    const int id = insereApuracao();
    categoria(fx.notaSaida({.empresa = 1, .numero = "102", .emissao = "2010-12-06",
                            .situacao = testsupport::Situacao::Cancelada})
                  .item({})
                  .id(),
              1, 1);
    categoria(fx.notaSaida({.empresa = 1, .numero = "103", .emissao = "2010-12-07"}).item({}).id(), 1, 4);
    exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
         " numero_final, data_criacao) VALUES (1, 1, '1', 150, 150, '2010-12-14')");
    const long produtor = fx.notaEntrada({.empresa = 1, .numero = "7101", .emissao = "2010-12-08", .emitente = 1})
                              .item({.quantidade = "4", .valorUnitario = "12.50", .cfop = "2101", .cst = "000",
                                     .aliquotaIcms = "12"})
                              .id();
    categoria(produtor, 0, 1);
    exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE' WHERE id_nota_fiscal = " + std::to_string(produtor));
    exec("INSERT INTO norda_pec.parametros (codigo_empresa, imprime_imposto_livros) VALUES (1, 0)");

    const std::string a = arquivo(id);
    auto notas = porNumero(a);
    EXPECT_EQ(notas.size(), 3u);
    EXPECT_EQ(notas.count("150"), 0u);
    const auto& cancelada = notas.at("102").c100;
    EXPECT_EQ(cancelada[5], "02");
    EXPECT_EQ(cancelada[3], "");
    for (std::size_t f = 8; f < cancelada.size(); ++f) EXPECT_EQ(cancelada[f], "") << f;
    const auto& cupom = notas.at("103").c100;
    EXPECT_EQ(cupom[5], "00");
    EXPECT_EQ(cupom[9], "07122010");  // DT_DOC
    EXPECT_EQ(cupom[10], "07122010"); // DT_E_S
    EXPECT_EQ(cupom[11], "250,00");   // VL_DOC
    EXPECT_EQ(cupom[21], "42,50");    // VL_ICMS
    const auto& compra = notas.at("7101");
    EXPECT_EQ(compra.c100[20], "50,00"); // VL_BC_ICMS
    EXPECT_EQ(compra.c100[21], "6,00");  // VL_ICMS
    const auto c190 = compra.de("C190");
    ASSERT_EQ(c190.size(), 1u);
    EXPECT_EQ(c190[0][1], "000");
    EXPECT_EQ(c190[0][2], "2101");
    EXPECT_EQ(c190[0][3], "12,00");
    EXPECT_EQ(c190[0][5], "50,00");
    EXPECT_EQ(c190[0][6], "6,00");
}

// C190 of a purchase: the operation's value is its lines' totals with their freight and ST (so the
// note's C190 lines add up to its VL_DOC), its ST that of every line; COD_OBS the purchase's
// observation, the line 0460 declares. A sale that no consumer total summarises names none.
TEST_F(BlocoC003Test, ThePurchasesTotalsAndTheirObservation) {
    const int id = insereApuracao();
    const long compra = fx.notaEntrada({.empresa = 1, .numero = "7201", .emissao = "2010-12-09", .emitente = 1})
                            .item({.quantidade = "3", .valorUnitario = "10.005", .frete = "5.00", .valorSt = "2.50"})
                            .item({.quantidade = "1", .valorUnitario = "20.00", .baseSt = "20.00", .aliquotaSt = "17",
                                   .valorSt = "1.00"})
                            .id();
    categoria(compra, 0, 1);
    textos(compra, "", "MERCADORIA\r\nEM TRANSITO");
    const long venda = fx.notaSaida({.empresa = 1, .numero = "104", .emissao = "2010-12-09"}).item({}).id();
    categoria(venda, 1, 1);
    textos(venda, "", "PEDIDO 55");

    const std::string a = arquivo(id);
    auto notas = porNumero(a);
    const auto c190 = notas.at("7201").de("C190");
    ASSERT_EQ(c190.size(), 1u);
    EXPECT_EQ(c190[0][4], "58,52"); // VL_OPR: 30,02 + 5,00 + 2,50 + 20,00 + 1,00
    EXPECT_EQ(notas.at("7201").c100[11], c190[0][4]); // VL_DOC
    EXPECT_EQ(c190[0][8], "3,50");  // VL_ICMS_ST
    EXPECT_EQ(c190[0][11], codigo(compra));
    EXPECT_EQ(observacoes(a)[codigo(compra)], "MERCADORIA  EM TRANSITO");
    for (const auto& l : notas.at("104").de("C190")) EXPECT_EQ(l[11], "");
}

// The consumer notes' totals name the observation of their group: C320 the greatest note of its
// summary with a complementary text, C390 its note's when it has one; each the COD_OBS of a 0460
// line, whose text is that note's.
TEST_F(BlocoC003Test, TheConsumerTotalsNameTheObservationsOf0460) {
    const int id = insereApuracao();
    std::vector<long> vendas;
    for (const auto& [numero, texto] :
         {std::pair{"501", "RETIRADA NO BALCAO"}, std::pair{"502", "ENTREGA NA FAZENDA"}, std::pair{"503", ""}}) {
        const long nota = fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .numero = numero,
                                        .emissao = "2010-12-09"})
                              .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"})
                              .id();
        categoria(nota, 1, 2);
        textos(nota, "", texto);
        vendas.push_back(nota);
    }
    const std::string a = arquivo(id);
    const auto obs = observacoes(a);
    const auto c320 = linhas(a, "C320");
    ASSERT_EQ(c320.size(), 1u);
    EXPECT_EQ(c320[0][8], codigo(vendas[1]));
    EXPECT_EQ(obs.at(c320[0][8]), "ENTREGA NA FAZENDA");
    const auto c390 = linhas(a, "C390");
    ASSERT_EQ(c390.size(), 3u);
    EXPECT_EQ(c390[0][8], codigo(vendas[0]));
    EXPECT_EQ(obs.at(c390[0][8]), "RETIRADA NO BALCAO");
    EXPECT_EQ(c390[1][8], codigo(vendas[1]));
    EXPECT_EQ(c390[2][8], "");
}

// A sale whose C100 totals a daily summary also counts (C300, C320) names its observation in C190
// only when 0460 declares it: the summary's observation is its greatest note's, and the other
// notes of the summary have no 0460 line.
TEST_F(BlocoC003Test, ASalesTotalNamesOnlyAnObservationOf0460) {
    const int id = insereApuracao();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registroc100, efd_registroc170, efd_registroc190, efd_registroc300, efd_registroc320,"
         " efd_registroc321, efd_registro0150, efd_registro0190, efd_registro0200, efd_registro0400,"
         " efd_registro0460) VALUES (7, 'VENDA NO BALCAO', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
    std::vector<long> vendas;
    for (const auto& [numero, texto] : {std::pair{"106", "RETIRA NO DEPOSITO"}, std::pair{"107", "ENTREGA EM CASA"}}) {
        const long nota = fx.notaSaida({.empresa = 1, .numero = numero, .emissao = "2010-12-13"})
                              .item({.cfop = "5102"})
                              .id();
        categoria(nota, 1, 7);
        textos(nota, "", texto);
        vendas.push_back(nota);
    }
    const std::string a = arquivo(id);
    EXPECT_EQ(observacoes(a), (std::map<std::string, std::string>{{codigo(vendas[1]), "ENTREGA EM CASA"}}));
    const auto c320 = linhas(a, "C320");
    ASSERT_EQ(c320.size(), 1u);
    EXPECT_EQ(c320[0][8], codigo(vendas[1]));
    auto notas = porNumero(a);
    ASSERT_EQ(notas.at("106").de("C190").size(), 1u);
    EXPECT_EQ(notas.at("106").de("C190")[0][11], "");
    ASSERT_EQ(notas.at("107").de("C190").size(), 1u);
    EXPECT_EQ(notas.at("107").de("C190")[0][11], codigo(vendas[1]));
}

// A purchase's line is written whatever the products of its material: one whose material's only
// product is not the main one has its C170 line, under the material's code.
TEST_F(BlocoC003Test, APurchasesLineWithoutAMainProduct) {
    const int id = insereApuracao();
    const std::string produto = fx.produto({.descricao = "COURO SALGADO"});
    exec("UPDATE norda_ven.produto SET principal = 0 WHERE codigo_produto = '" + produto + "'");
    const long compra = fx.notaEntrada({.empresa = 1, .numero = "7301", .emissao = "2010-12-10", .emitente = 1})
                            .item({.produto = produto, .quantidade = "7"})
                            .id();
    categoria(compra, 0, 1);
    const std::string material = value(
        "SELECT CAST(codigo_material AS varchar) FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");

    const std::string a = arquivo(id);
    const auto c170 = porNumero(a).at("7301").de("C170");
    ASSERT_EQ(c170.size(), 1u);
    EXPECT_EQ(c170[0][1], "1");
    EXPECT_EQ(c170[0][2], "M" + material);
    EXPECT_EQ(c170[0][4], "7,00000");
}

// The utility bills: C500 names the bill's text for the tax authority whenever it has one (not its
// complementary text), the code of its 0450 line; C510 classifies a line by its own material, not by
// its product's, and a line without a material is not written.
TEST_F(BlocoC003Test, TheUtilityBillsTextAndTheirLinesClasses) {
    const int id = insereApuracao();
    exec("INSERT INTO norda_fis.classificacao_item_nfe (id_classificacao_item_nfe, codigo, descricao)"
         " VALUES (1, '0101', 'CONSUMO'), (2, '0601', 'DEMANDA')");
    std::vector<long> compradas;
    for (const auto& [numero, fisco] :
         {std::pair{"88123", "ICMS RECOLHIDO\r\nPELA DISTRIBUIDORA"}, std::pair{"88124", ""}}) {
        const long conta = fx.notaEntrada({.empresa = 1, .modelo = "06", .numero = numero, .emissao = "2010-12-15",
                                           .emitente = 1})
                               .item({.quantidade = "1", .valorUnitario = "430.00", .cfop = "1252"})
                               .id();
        categoria(conta, 0, 3);
        textos(conta, fisco, "CONTA DE NOVEMBRO");
        compradas.push_back(conta);
    }
    const std::string energia = fx.produto({.descricao = "ENERGIA ELETRICA"});
    const long demanda = fx.material({.descricao = "DEMANDA CONTRATADA"});
    const long vendida = fx.notaSaida({.empresa = 1, .modelo = "06", .numero = "9001", .emissao = "2010-12-16"})
                             .item({.produto = energia, .quantidade = "100", .valorUnitario = "0.50", .cfop = "5101"})
                             .item({.produto = energia, .quantidade = "10", .valorUnitario = "2.00", .cfop = "5101"})
                             .id();
    categoria(vendida, 1, 6);
    // The company's own bill names its text for the tax authority too, which 0450 then declares.
    textos(vendida, "ICMS DIFERIDO", "");
    // The product sold on an invoice too, whose C170 line block 0 declares the item and unit for.
    categoria(fx.notaSaida({.empresa = 1, .numero = "105", .emissao = "2010-12-16"})
                  .item({.produto = energia, .quantidade = "50", .valorUnitario = "0.50"})
                  .id(),
              1, 1);
    exec("UPDATE norda_mat.material SET id_classificacao_item_nfe = 1 WHERE codigo_material ="
         " (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + energia + "')");
    exec("UPDATE norda_mat.material SET id_classificacao_item_nfe = 2 WHERE codigo_material = " +
         std::to_string(demanda));
    exec("UPDATE norda_nfe.item_nota SET codigo_material = " + std::to_string(demanda) +
         " WHERE id_nota_fiscal = " + std::to_string(vendida) + " AND numero_item = 1");
    exec("UPDATE norda_nfe.item_nota SET codigo_material = NULL WHERE id_nota_fiscal = " + std::to_string(vendida) +
         " AND numero_item = 2");

    const std::string a = arquivo(id);
    std::map<std::string, std::vector<std::string>> c500;
    for (const auto& l : linhas(a, "C500")) c500[l[9]] = l;
    ASSERT_EQ(c500.size(), 3u);
    EXPECT_EQ(c500.at("88123")[22], codigo(compradas[0]));
    EXPECT_EQ(c500.at("88124")[22], "");
    EXPECT_EQ(c500.at("9001")[22], codigo(vendida));
    std::map<std::string, std::string> textos0450;
    for (const auto& l : linhas(a, "0450")) textos0450[l[1]] = l[2];
    EXPECT_EQ(textos0450, (std::map<std::string, std::string>{
                              {codigo(compradas[0]), "ICMS RECOLHIDO  PELA DISTRIBUIDORA"},
                              {codigo(vendida), "ICMS DIFERIDO"}}));
    const auto c510 = linhas(a, "C510");
    ASSERT_EQ(c510.size(), 1u);
    EXPECT_EQ(c510[0][1], "1");
    EXPECT_EQ(c510[0][2], "P" + energia);
    EXPECT_EQ(c510[0][3], "0601");
}

} // namespace

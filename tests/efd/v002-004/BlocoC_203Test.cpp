// Block C of the 2011 file (COD_VER 004) from the raw notes of the companies of scratch key 1: each
// record fed by the switches of the note's category, the three forms of C100 by the document's
// situation, the C300 and C350 summaries of the consumer notes of model 02 before the fiscal
// printers, and a month with no C100 note whose other groups are still written.
#include "efd/v002-004/Leiaute203.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class BlocoC203Test : public efdtest::Mes316Test {
protected:
    BlocoC203Test()
        : Mes316Test("efd203_bloco_c_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido, norda_fin.pdv,"
                                        " norda_mat.inutilizacao_nfe, norda_fin.titulo_receber,"
                                        " norda_fis.configuracao_exercicio") {}

    void SetUp() override {
        Mes316Test::SetUp();
        // A message of the run is a failure of the test, not a dialog left waiting.
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        usaLeiaute(efd203::Leiaute203(), "2011-12-01");
        empresaPrincipal();
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc) VALUES (1, 2011, '2011-01-01', '2011-12-31',"
             " 'MARTA ELISA CAVALCANTI', '529.982.247-25', 'MS-012345/O-8')");
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1)");
        // The sales category of model 55 (24), the consumer notes' of model 02 (3), a sale standing
        // for a printer's coupon, the purchases' and the utility bills'.
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd)"
             " VALUES (1, 'VENDA', 24), (2, 'VENDA A CONSUMIDOR', 3), (4, 'VENDA DE CUPOM', 24)");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1, efd_registroc110 = 1, efd_registroc170 = 1,"
             " efd_registroc190 = 1 WHERE sequencial_categoria_pedido IN (1, 4)");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc114 = 1 WHERE sequencial_categoria_pedido = 4");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc300 = 1, efd_registroc310 = 1, efd_registroc320 = 1,"
             " efd_registroc321 = 1, efd_registroc350 = 1, efd_registroc370 = 1, efd_registroc390 = 1"
             " WHERE sequencial_categoria_pedido = 2");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (1, 'COMPRA'), (3, 'ENERGIA ELETRICA')");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc100 = 1, efd_registroc170 = 1,"
             " efd_registroc190 = 1 WHERE sequencial_categoria_entrada = 1");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc500 = 1, efd_registroc590 = 1"
             " WHERE sequencial_categoria_entrada = 3");
        // Block 0 declares what the block names.
        for (const char* tabela : {"norda_ven.categoria_pedido", "norda_mat.categoria_nota_entrada"})
            exec(std::string("UPDATE ") + tabela + " SET efd_registro0150 = 1, efd_registro0190 = 1,"
                 " efd_registro0200 = 1, efd_registro0400 = 1, efd_registro0450 = 1");
    }

    void categoria(long nota, int saida, int categoria) {
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET ") +
             (saida ? "sequencial_categoria_pedido" : "sequencial_categoria_entrada") + " = " +
             std::to_string(categoria) + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }

    ui::ScriptedDialogs dialogs;

    // The lines whose field count is not their record's in the published layout of 2011.
    static Textos camposForaDoLeiaute(const std::string& arquivo) {
        // Block C of the Guia Prático of layouts 2.0.3 and 2.0.4 (2011), REG included.
        static const std::map<std::string, std::size_t> publicado = {
            {"C001", 2},  {"C100", 29}, {"C110", 3},  {"C113", 9},  {"C114", 6},  {"C115", 10}, {"C120", 6},
            {"C130", 8},  {"C140", 7},  {"C141", 4},  {"C160", 7},  {"C170", 37}, {"C172", 4},  {"C190", 12},
            {"C300", 11}, {"C310", 2},  {"C320", 9},  {"C321", 10}, {"C350", 12}, {"C370", 7},  {"C390", 9},
            {"C400", 5},  {"C405", 7},  {"C410", 3},  {"C420", 5},  {"C460", 10}, {"C470", 11}, {"C490", 8},
            {"C500", 27}, {"C510", 21}, {"C590", 11}, {"C990", 2}};
        Textos fora;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0][0] != 'C') continue;
            const auto it = publicado.find(l[0]);
            if (it == publicado.end() || it->second != l.size()) fora.push_back(l[0] + " " + std::to_string(l.size()));
        }
        return fora;
    }

    // The lines of block C, C001 to C990.
    static Textos blocoC(const std::string& arquivo) {
        Textos out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0][0] != 'C') continue;
            std::string t;
            for (const auto& c : l) t += c + "|";
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(BlocoC203Test, NotesByTheirCategorySituationAndModelWithTheConsumerSummaries) {
    const int id = insereApuracao();
    // A sale of model 55 the company issued: its key, goods 0,00 and no items.
    categoria(fx.notaSaida({.empresa = 1, .numero = "101", .emissao = "2011-12-05"}).item({}).id(), 1, 1);
    // A cancelled sale: up to its number.
    categoria(fx.notaSaida({.empresa = 1, .numero = "102", .emissao = "2011-12-06", .situacao = testsupport::Situacao::Cancelada})
                  .item({})
                  .id(),
              1, 1);
    // A sale for a printer's coupon (situation 08) with its values, and its C114 from a printer
    // without a model.
    const long cupom = fx.notaSaida({.empresa = 1, .numero = "103", .emissao = "2011-12-07"}).item({}).id();
    categoria(cupom, 1, 4);
    exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, numero_serie, codigo_pdv, serie_nota)"
         " VALUES (7, 1, ' BE0909SC55000012345 ', '001', 'ECF')");
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, numero_cupom, data_cupom) VALUES (" +
         std::to_string(cupom) + ", 7, '4321', '2011-12-07')");
    exec("UPDATE norda_nfe.nota_fiscal SET observacoes = 'CUPOM FISCAL 4321' WHERE id_nota_fiscal = " +
         std::to_string(cupom));
    // A voided NF-e number.
    exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
         " numero_final, data_criacao) VALUES (1, 1, '1', 150, 150, '2011-12-14')");
    // A supplier's NF-e, with its items.
    categoria(fx.notaEntrada({.empresa = 1, .numero = "7001", .emissao = "2011-12-02", .entrada = "2011-12-03"})
                  .item({.quantidade = "4", .valorUnitario = "12.50"})
                  .id(),
              0, 1);
    // The consumer notes of model 02 of series D on the 9th: 501 and 503 in force, 502 cancelled.
    for (const auto& [numero, situacao] :
         {std::pair{"501", testsupport::Situacao::Autorizada}, std::pair{"502", testsupport::Situacao::Cancelada},
          std::pair{"503", testsupport::Situacao::Autorizada}})
        categoria(fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .numero = numero, .emissao = "2011-12-09",
                                .situacao = situacao})
                      .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"})
                      .id(),
                  1, 2);
    // Coupons of the printer on the 12th, under its Z reduction: one in force, one cancelled.
    exec("INSERT INTO norda_fis.tipo_totalizador_ecf (id_tipo_totalizador_ecf, codigo, descricao, possui_carga_tributaria)"
         " VALUES (71, '01T1700', 'TRIBUTADO 17%', 1), (72, 'F1', 'SUBSTITUICAO', 0) ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,"
         " grande_total, venda_bruta) VALUES (9, 1, 7, '2011-12-12 20:00', 1, 12, 88, 15060.00, 60.00)");
    exec("INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf,"
         " valor_acumulado) VALUES (91, 9, 71, 60.00), (92, 9, 72, 0)");
    for (const auto& [numero, situacao] :
         {std::pair{"881", testsupport::Situacao::Autorizada}, std::pair{"882", testsupport::Situacao::Cancelada}})
        categoria(fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF", .numero = numero, .emissao = "2011-12-12",
                                .situacao = situacao})
                      .item({.quantidade = "2", .valorUnitario = "30.00", .cfop = "5102"})
                      .id(),
                  1, 5);
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registroc400, efd_registro0150, efd_registro0190, efd_registro0200)"
         " VALUES (5, 'CUPOM FISCAL', NULL, 1, 1, 1, 1)");
    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(camposForaDoLeiaute(arquivo), Textos{});
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});
    EXPECT_EQ(blocoC(arquivo), (Textos{
        "C001|0|",
        // The supplier's note, its items and totals.
        "C100|0|1|1004|55|00|1|7001||02122011|03122011|50,00|0|0,00|0,00|50,00|1|0,00|0,00|0,00|50,00|8,50|0,00|0,00||0,83|3,80|0,00|0,00|",
        "C170|1|M1|CARNE BOVINA DESOSSADA RESFRIADA|4,00000|KG|50,00|0,00|1|000|1101|1101|50,00|17,00|8,50|0,00||0,00|0|||"
        "0,00||0,00|||1,65|0|1,6500|0,83|||7,60|0|7,6000|3,80||",
        "C190|000|1101|17,00|50,00|50,00|8,50|0,00|0,00|0,00|0,00||",
        // The company's own NF-e: its key, goods 0,00, no items.
        "C100|1|0|1001|55|00|1|101|50111247391258000120550010000001011007998325|05122011|05122011|250,00|0|0,00|0,00|0,00|1|"
        "0,00|0,00|0,00|250,00|42,50|0,00|0,00||4,13|19,00|0,00|0,00|",
        "C190|000|5101|17,00|250,00|250,00|42,50|0,00|0,00|0,00|0,00||",
        // Cancelled: alone, up to its number.
        "C100|1|0||55|02|1|102||||||||||||||||||||||",
        // Situation 08: its key, dates and values as a note in force (its C190's sums), its coupon
        // from a printer without a model.
        "C100|1|0|1003|55|08|1|103|50111247391258000120550010000001031008156705|07122011|07122011|250,00|0|0,00|0,00|"
        "0,00|1|0,00|0,00|0,00|250,00|42,50|0,00|0,00||4,13|19,00|0,00|0,00|",
        "C110|000003|CUPOM FISCAL 4321|",
        "C114|2D|BE0909SC55000012345|001|4321|07122011|",
        "C190|000|5101|17,00|250,00|250,00|42,50|0,00|0,00|0,00|0,00||",
        // The voided number.
        "C100|1|0||55|05|1|150||||||||||||||||||||||",
        // The day's summary of series D: 501 to 503, 502 cancelled and not in the totals.
        "C300|02|D||501|503|09122011|60,00|1,00|4,56||",
        "C310|502|",
        "C320|000|5102|17,00|60,00|60,00|10,20|0,00||",
        "C321|P00001|4,000|KG|60,00|0,00|60,00|10,20|1,00|4,56|",
        "C350|D||501|09122011|30001005000108|30,00|30,00|0,00|0,50|2,28||",
        "C370|1|P00001|2,000|KG|30,00|0,00|",
        "C390|000|5102|17,00|30,00|30,00|5,10|0,00||",
        "C350|D||503|09122011|30001007000199|30,00|30,00|0,00|0,50|2,28||",
        "C370|1|P00001|2,000|KG|30,00|0,00|",
        "C390|000|5102|17,00|30,00|30,00|5,10|0,00||",
        // The printer by its series, its reduction of the 12th with its totalizers and coupons (of a
        // category without a model: "2D"); the cancelled coupon without date, values or items, and
        // no part of C410's PIS and COFINS, which are those of the coupon in force.
        "C400|2D||BE0909SC55000012345|001|",
        "C405|12122011|1|12|88|15060,00|60,00|",
        "C410|0,99|4,56|",
        "C420|01T1700|60,00|1|1 - TRIBUTADO 17%|",
        "C420|F1|0,00|||",
        "C460|2D|00|881|12122011|60,00|0,99|4,56|||",
        "C470|P00001|2,000|000|KG|60,00|000|5102|17,00|0,99|4,56|",
        "C460|2D|02|882|||||||",
        "C490|000|5102|17,00|60,00|60,00|10,20||",
        "C990|32|"}));
}

// The pick-up place of a sale's C115 is the company that issued the note, whichever company of the
// file it is; C115 follows the note's C110 line, and a note without one has none.
TEST_F(BlocoC203Test, ThePickUpPlaceOfC115IsTheNotesOwnCompany) {
    const int id = insereApuracao();
    const int filial = fx.empresa({.codigo = 2, .razaoSocial = "CURTUME VALE DO ARARIPE LTDA"});
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 2)");
    exec("UPDATE norda_ven.categoria_pedido SET efd_registroc115 = 1 WHERE sequencial_categoria_pedido = 1");
    exec("INSERT INTO norda_ven.pedido (id_pedido, id_cidade_entrega) VALUES (31, 2)");
    for (const auto& [numero, texto] : {std::pair{"201", "ENTREGA NA\r\nFAZENDA"}, std::pair{"202", ""}}) {
        const long nota = fx.notaSaida({.empresa = filial, .numero = numero, .emissao = "2011-12-20", .emitente = 1,
                                        .observacoes = texto})
                              .item({})
                              .id();
        categoria(nota, 1, 1);
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, id_pedido) VALUES (" + std::to_string(nota) + ", 31)");
    }
    const std::string arquivo = gera(id);
    EXPECT_EQ(camposForaDoLeiaute(arquivo), Textos{});
    const std::string cnpjFilial = value("SELECT translate(cgc, './-', '') FROM norda_fis.empresa WHERE codigo_empresa = 2");
    const std::string ieFilial =
        value("SELECT translate(inscricao_estadual, './-', '') FROM norda_fis.empresa WHERE codigo_empresa = 2");
    const auto c115 = linhas(arquivo, "C115");
    ASSERT_EQ(c115.size(), 1u);
    EXPECT_EQ(c115[0][2], cnpjFilial);
    EXPECT_EQ(c115[0][3], ieFilial);
    EXPECT_NE(cnpjFilial, value("SELECT translate(cgc, './-', '') FROM norda_fis.empresa WHERE codigo_empresa = 1"));
    // The text's line break is a blank, as in its 0450 line.
    EXPECT_EQ(linhas(arquivo, "C110"), (std::vector<Textos>{{"C110", linhas(arquivo, "0450").at(0)[1], "ENTREGA NA FAZENDA"}}));
    // The note without a text has neither C110 nor C115.
    for (const auto& n : notas(arquivo)) {
        const bool comTexto = n.c100[7] == "201";
        EXPECT_EQ(n.de("C110").size(), comTexto ? 1u : 0u) << n.c100[7];
        EXPECT_EQ(n.de("C115").size(), comTexto ? 1u : 0u) << n.c100[7];
    }
}

// Without a C100 note the other groups are still written, and C001 says the block moves: here a
// utility bill alone.
TEST_F(BlocoC203Test, AMonthWithoutC100NotesStillHasItsOtherGroups) {
    const int id = insereApuracao();
    const long conta = fx.notaEntrada({.empresa = 1, .modelo = "06", .numero = "88123", .emissao = "2011-12-15"})
                           .item({.quantidade = "1", .valorUnitario = "430.00", .cfop = "1102"})
                           .id();
    categoria(conta, 0, 3);
    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(camposForaDoLeiaute(arquivo), Textos{});
    EXPECT_EQ(blocoC(arquivo), (Textos{"C001|0|",
                                       "C500|0|1|1001|06|00|1|||88123|15122011|15122011|430,00|0,00|430,00|0,00|0,00|0,00|"
                                       "430,00|73,10|0,00|0,00||7,10|32,68|||",
                                       "C590|000|1102|17,00|430,00|430,00|73,10|0,00|0,00|0,00||", "C990|4|"}));
}

// A utility bill the branch sold is listed by the file's profile, the header company's as 0000
// writes it, whatever the branch's own: under a head office without profile (B) the branch's sold
// bill is left out though the branch is of profile A; under a head office of profile A it is listed.
TEST_F(BlocoC203Test, ASoldUtilityBillFollowsTheFilesProfile) {
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 2)");
    exec("UPDATE norda_fis.empresa SET perfil_efd = CASE codigo_empresa WHEN 2 THEN 'A' END");
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, efd_registroc500,"
         " efd_registroc590) VALUES (5, 'ENERGIA VENDIDA', 1, 1)");
    exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao)"
         " VALUES (5258, 'VENDA DE ENERGIA ELETRICA A NAO CONTRIBUINTE', 'S') ON CONFLICT DO NOTHING");
    const int id = insereApuracao();
    const long vendida = fx.notaSaida({.empresa = 2, .modelo = "06", .numero = "77001", .emissao = "2011-12-15"})
                             .item({.quantidade = "1", .valorUnitario = "90.00", .cfop = "5258"})
                             .id();
    categoria(vendida, 1, 5);
    for (const auto& [perfil, numeros] : {std::pair<const char*, Textos>{"NULL", {}}, {"'A'", {"77001"}}}) {
        SCOPED_TRACE(perfil);
        exec(std::string("UPDATE norda_fis.empresa SET perfil_efd = ") + perfil + " WHERE codigo_empresa = 1");
        Textos c500;
        for (const auto& l : linhas(gera(id), "C500")) c500.push_back(l.at(9));
        EXPECT_EQ(c500, numeros);
    }
}

} // namespace

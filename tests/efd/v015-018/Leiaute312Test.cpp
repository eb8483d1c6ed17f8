// Layout 3.1.2 (COD_VER 017): a 2023 month of blocks 0 and C whole, byte for byte, against the same
// month through layout 3.1.6, and its window.
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD312.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class Leiaute312Test : public efdtest::Mes316Test {
protected:
    Leiaute312Test()
        : Mes316Test("efd312_", ", norda_fin.pdv, norda_fis.substituto_tributario, norda_fis.tabela_obrigacao_icms", {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
    }

    // Adjustments of type `tipo` of the note's observations whose text begins with `prefixo`.
    void ajustes(int apuracao, long nota, const std::string& tipo, const std::string& prefixo,
                 const std::string& produto = {}) {
        efdtest::MesDosBlocos(database, fx, inicio().substr(0, 7)).ajustes(apuracao, nota, tipo, prefixo, produto);
    }

    // Two SAT terminals of the company.
    void terminais() {
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (2, 1, 'CAIXA SAT 1', NULL, 26, NULL, NULL, '002', '900001234'),"
             " (3, 1, 'CAIXA SAT 2', NULL, 26, NULL, NULL, '003', '900005678')");
    }
    // A CF-e of one of the terminals, with the day's observation.
    void cfe(int pdv, const std::string& numero, const std::string& emissao) {
        auto nb = fx.notaSaida({.modelo = "59", .numero = numero, .emissao = emissao});
        nb.item({.quantidade = "3", .valorUnitario = "12.00"});
        nb.observacao("PROGRAMA DE FIDELIDADE");
        exec("INSERT INTO norda_pdv.cupom VALUES (" + std::to_string(nb.id()) + ", " + std::to_string(nb.id()) + ", " +
             std::to_string(pdv) + ")");
    }

    // The fixture month, March 2023 of a company of profile B: an incoming note that refers to a sale
    // and a purchase of the month and has no observation; a sale with a plain observation and two of
    // CAT 66 adjustments, and one whose CAT 66 observation comes first; a sale of two groups, the
    // poverty fund in one; a consumer note (65); an electricity purchase whose observation carries
    // electric-energy adjustments; an incoming ST note the company issued itself from another state;
    // the CF-e of one day from two SAT terminals.
    int mes() {
        const int id = apuracao();
        exec("UPDATE norda_fis.empresa SET perfil_efd = 'B', gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1 WHERE id_apuracao_icms = " + std::to_string(id));

        const long vendida = fx.notaSaida({.emissao = "2023-03-02"}).item({.quantidade = "4"}).id();
        const long comprada = fx.notaEntrada({.emissao = "2023-03-03"}).item({.quantidade = "6"}).id();
        const long referencia = fx.notaEntrada({.emissao = "2023-03-06"}).item({.quantidade = "2"}).id();
        exec("INSERT INTO norda_mat.nota_entrada_documentos (id_nota_fiscal, nota_saida_relacionada,"
             " nota_entrada_relacionada) VALUES (" + std::to_string(referencia) + ", " + std::to_string(vendida) +
             ", NULL), (" + std::to_string(referencia) + ", NULL, " + std::to_string(comprada) + ")");

        const long tres = fx.notaSaida({.emissao = "2023-03-07"})
                              .item()
                              .observacao("MERCADORIA ENTREGUE NO DESTINATARIO")
                              .observacao("CAT 66 PRIMEIRO AJUSTE")
                              .observacao("CAT 66 SEGUNDO AJUSTE")
                              .id();
        ajustes(id, tres, "PC", "CAT 66");
        const long antes = fx.notaSaida({.emissao = "2023-03-08"})
                               .item()
                               .observacao("CAT 66 DA PRIMEIRA OBSERVACAO")
                               .observacao("VENDA PARA ENTREGA FUTURA")
                               .id();
        ajustes(id, antes, "PC", "CAT 66");

        fx.notaSaida({.emissao = "2023-03-09"}).item({.valorFcp = "1.99"}).item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaSaida({.modelo = "65", .emissao = "2023-03-10"}).item({.quantidade = "2"});

        const std::string energia = fx.produto({.descricao = "ENERGIA ELETRICA INDUSTRIAL", .unidade = "KWH", .ncm = "27160000"});
        const long luz = fx.notaEntrada({.emissao = "2023-03-13"})
                             .item({.quantidade = "1", .valorUnitario = "380.00"})
                             .observacao("ICMS DA ENERGIA ELETRICA")
                             .id();
        ajustes(id, luz, "EE", "ICMS DA ENERGIA", energia);

        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'SP', demo.inscricao_estadual('SP', 13579246))");
        fx.notaEntrada({.uf = "SP", .emissao = "2023-03-14", .emitente = 0})
            .item({.baseSt = "100.00", .aliquotaSt = "18", .valorSt = "6.00"});

        terminais();
        cfe(2, "101", "2023-03-20");
        cfe(3, "201", "2023-03-20");
        cfe(2, "102", "2023-03-20");
        return id;
    }
};

// The window of code 017: the 3.1.6 window's design over layout 3.1.2.
TEST_F(Leiaute312Test, TheWindowOfLayout312) {
    const int id = apuracao();
    auto* f = ui::CreateForm<TF_ExportacaoEFD312>(nullptr, 1, id, 0, *text::strToDateTime("2023-03-01"),
                                                  *text::strToDateTime("2023-03-31"), "  " + (pasta / "EFD.txt").string(),
                                                  db::Variant());
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 3.1.2");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD312");
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    EXPECT_TRUE(f->cxdDataBase->Enabled());
    f->Release();
}

} // namespace

namespace {

// Blocks 0 and C of the month as layout 3.1.2 writes them; blocks D to 1 as layout 3.1.6 does.
TEST_F(Leiaute312Test, TheMonthOfBlocks0AndCWhole) {
    const int id = mes();
    // Assessed and closed by the run; the ICMS owed needs its obligation for the closing.
    efd010test::ApuraEFecha(database, id, "2023-03");
    const std::string arquivo = gera(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-312-blocos0C.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
}

} // namespace

namespace {

// The same month through layout 3.1.6: the lines in which the two files differ, each from one of
// the differences of layout 3.1.2.
TEST_F(Leiaute312Test, TheSameMonthThroughLayout316DiffersInTheDifferencesOf312) {
    const int id = mes();
    const std::string de312 = gera(id);
    usaLeiaute(efd316::Leiaute316(), "2023-03-01");
    const std::string de316 = gera(id);
    using L = std::vector<std::string>;
    EXPECT_EQ(efdtest::SoEm(de312, de316),
              (L{// 0015 takes the incoming ST note the company issued itself from Sao Paulo, and block E's
                 // E300 and E310 follow the states of 0015
                 "0015|SP|135792465469|",
                 // the incoming note that refers to a sale and a purchase has complementary information
                 // without observations, and C113 lists the two documents under its C110
                 "0450|000003|NOTA SUPRIMENTOS REFERENCIADA|", "C110|000003|NOTA SUPRIMENTOS REFERENCIADA|",
                 "C113|1|0|1001|55|1||1001|02032023|50230347391258000120550010000010011079269321|",
                 "C113|0|1|1002|55|1||1003|03032023|50230330001002000166550010000010031079427700|",
                 // block E sums the C197 lines of the month (the three CAT 66 credits) and lists the
                 // states of 0015
                 "E110|0,00|0,00|0,00|0,00|0,00|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                 "E200|SP|01032023|31032023|", "E210|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                 "E300|SP|01032023|31032023|",
                 "E310|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}));
    EXPECT_EQ(efdtest::SoEm(de316, de312),
              (L{// 3.1.6 sets apart the observation of the electric-energy adjustment, writes its C197
                 // line and declares its product and unit; 3.1.2 writes that observation as a plain one
                 "0190|KWH|QUILOWATT-HORA|", "0200|P00002|ENERGIA ELETRICA INDUSTRIAL|||KWH|04|27160000||27||||",
                 "C197|MS40000001|ICMS DA ENERGIA ELETRICA|P00002|100,00|12,00|12,00|0,00|",
                 // and block E sums that adjustment's debit with the CAT 66 credits
                 "E110|0,00|12,00|0,00|0,00|0,00|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}));
}

// The C195 and C197 lines of one note (C195 lines by their text, C197 lines by their description).
Linhas observacoes(const std::string& arquivo, const std::string& dia) {
    Linhas out;
    bool nota = false;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == "C100") nota = l.size() > 9 && l[9] == dia;
        if (nota && (l[0] == "C195" || l[0] == "C197")) out.push_back({l[0], l[2]});
    }
    return out;
}

// The run's cases of layout 3.1.2.
TEST_F(Leiaute312Test, TheRunsCases) {
    struct Caso {
        const char* nome;
        std::function<void()> verifica;
    };
    const std::vector<Caso> casos = {
        {"without the company's CEP city: the two messages, no file, the earlier file kept, the run failed",
         [&] {
             const int id = apuracao();
             exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
             const std::string caminho = (pasta / "EFD-1.txt").string();
             std::ofstream(caminho, std::ios::binary) << "ANTERIOR\r\n";
             ui::ScriptedDialogs dialogs;
             dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
             auto* f = ui::CreateForm<TF_ExportacaoEFD312>(nullptr, 1, id, 0, *text::strToDateTime("2023-03-01"),
                                                           *text::strToDateTime("2023-03-31"), caminho, db::Variant());
             dialogs.expectError(efd316::kSemConfiguracao);
             dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
             EXPECT_THROW(f->B_ImprimeClick(nullptr), ui::SilentAbort);
             EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
             EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
             EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
             f->Free();
         }},
        {"a 2024 period through layout 3.1.2 writes 017", [&] {
             usaLeiaute(efd312::Leiaute312(), "2024-03-01");
             const std::string arquivo = gera(apuracao());
             EXPECT_EQ(linhas(arquivo, "0000")[0][1], "017");
             usaLeiaute(efd316::Leiaute316(), "2024-03-01");
             EXPECT_EQ(linhas(gera(insereApuracao()), "0000")[0][1], "018");
         }},
        {"C197: a plain observation and two of CAT 66, one of CAT 66 first, two plain ones", [&] {
             const int id = apuracao();
             const long tres = fx.notaSaida({.emissao = "2023-03-07"})
                                   .item()
                                   .observacao("OBSERVACAO GERAL")
                                   .observacao("CAT 66 PRIMEIRO")
                                   .observacao("CAT 66 SEGUNDO")
                                   .id();
             ajustes(id, tres, "PC", "CAT 66");
             const long antes = fx.notaSaida({.emissao = "2023-03-08"})
                                    .item()
                                    .observacao("CAT 66 ANTES")
                                    .observacao("OBSERVACAO DEPOIS")
                                    .id();
             ajustes(id, antes, "PC", "CAT 66");
             // A FUNDERSUL sale: its note-wide line goes under its first plain observation only, and
             // its two equal items are one line of their sum.
             exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1");
             const long planas = fx.notaSaida({.emissao = "2023-03-09"})
                                     .item()
                                     .item()
                                     .observacao("PRIMEIRA PLANA")
                                     .observacao("SEGUNDA PLANA")
                                     .id();
             exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 3.50 WHERE id_nota_fiscal = " +
                  std::to_string(planas));
             const std::string arquivo = gera(id);
             EXPECT_EQ(observacoes(arquivo, "07032023"),
                       (Linhas{{"C195", "OBSERVACAO GERAL"}, {"C195", "CAT 66 PRIMEIRO"}, {"C197", "CAT 66 PRIMEIRO"},
                               {"C195", "CAT 66 SEGUNDO"}, {"C197", "CAT 66 SEGUNDO"}}));
             EXPECT_EQ(observacoes(arquivo, "08032023"),
                       (Linhas{{"C195", "CAT 66 ANTES"}, {"C197", "CAT 66 ANTES"}, {"C195", "OBSERVACAO DEPOIS"}}));
             EXPECT_EQ(observacoes(arquivo, "09032023"),
                       (Linhas{{"C195", "PRIMEIRA PLANA"}, {"C197", ""}, {"C195", "SEGUNDA PLANA"}}));
             Linhas fundersul;
             for (const auto& l : efdtest::Linhas(arquivo))
                 if (l.size() > 6 && l[0] == "C197" && l[1] == "MS70000002") fundersul.push_back({l[3], l[6]});
             ASSERT_EQ(fundersul.size(), 1u);
             EXPECT_EQ(fundersul[0][1], "7,00");
         }},
        {"two SAT terminals on one day, in both layouts: each C860 line its own C890 and C895", [&] {
             for (const efd::Layout* leiaute : {&efd312::Leiaute312(), &efd316::Leiaute316()}) {
                 SCOPED_TRACE(leiaute->nome);
                 exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv CASCADE");
                 usaLeiaute(*leiaute, leiaute == &efd312::Leiaute312() ? "2023-03-01" : "2024-03-01");
                 const int id = apuracao();
                 exec("UPDATE norda_fis.empresa SET perfil_efd = 'B'");
                 terminais();
                 const std::string dia = inicio().substr(0, 8) + "20";
                 cfe(2, "101", dia);
                 cfe(3, "201", dia);
                 exec("UPDATE norda_fis.observacao_livro SET descricao = 'SEGUNDO TERMINAL'"
                      " WHERE id_nota_fiscal = (SELECT max(id_nota_fiscal) FROM norda_nfe.nota_fiscal)");
                 Linhas sob;
                 for (const auto& l : efdtest::Linhas(gera(id)))
                     if (!l.empty() && (l[0] == "C860" || l[0] == "C890" || l[0] == "C895"))
                         sob.push_back({l[0], l[0] == "C860" ? l[2] : l[0] == "C895" ? l[2] : l[4]});
                 EXPECT_EQ(sob, (Linhas{{"C860", "900001234"}, {"C890", "36,00"}, {"C895", "PROGRAMA DE FIDELIDADE"},
                                        {"C860", "900005678"}, {"C890", "36,00"}, {"C895", "SEGUNDO TERMINAL"}}));
             }
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv CASCADE");
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
        caso.verifica();
    }
}

} // namespace

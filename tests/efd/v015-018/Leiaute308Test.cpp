// Layout 3.0.8 (COD_VER 016, the months of 2022): its window and the run's cases of blocks 0 and C
// against layout 3.1.2, each month written both ways.
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/U_ExportacaoEFD308.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/frame/FormBasesSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class Leiaute308Test : public efdtest::Mes316Test {
protected:
    Leiaute308Test()
        : Mes316Test("efd308_", ", norda_fin.pdv", {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }

    // The month's file, with a consistent block 9 and the field counts of its layout.
    std::string arquivo(int id) {
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        return a;
    }

    // Some fields of each line of one record.
    static Linhas campos(const std::string& arquivo, const std::string& registro, const std::vector<size_t>& quais) {
        Linhas out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::vector<std::string> c;
            for (size_t i : quais) c.push_back(i < l.size() ? l[i] : "(none)");
            out.push_back(c);
        }
        return out;
    }

    // A CF-e of a SAT terminal of the company, with an observation.
    void cfe(const std::string& numero) {
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (2, 1, 'CAIXA SAT 1', NULL, 26, NULL, NULL, '002', '900001234') ON CONFLICT DO NOTHING");
        auto nb = fx.notaSaida({.modelo = "59", .numero = numero, .emissao = "2022-12-20"});
        nb.item({.quantidade = "3", .valorUnitario = "12.00"});
        nb.observacao("PROGRAMA DE FIDELIDADE");
        exec("INSERT INTO norda_pdv.cupom VALUES (" + std::to_string(nb.id()) + ", " + std::to_string(nb.id()) + ", 2)");
    }
};

// The window of code 016: the 3.1.6 window's design over layout 3.0.8.
TEST_F(Leiaute308Test, TheWindowOfLayout308) {
    const int id = apuracao();
    auto* f = ui::CreateForm<TF_ExportacaoEFD308>(nullptr, 1, id, 0, *text::strToDateTime("2022-12-01"),
                                                  *text::strToDateTime("2022-12-31"), "  " + (pasta / "EFD.txt").string(),
                                                  db::Variant());
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 3.0.8");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD308");
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    // Six lists: no agency of the card receipts.
    EXPECT_EQ(f->Q_Inscricao.SQL.Text().find("Agência do Intermediador"), std::string::npos);
    EXPECT_NE(f->Q_Inscricao.SQL.Text().find("CNPJ do Intermediador sem Cadastro de Entidade"), std::string::npos);
    f->Release();
}

// The run's cases of layout 3.0.8.
TEST_F(Leiaute308Test, TheRunsCases) {
    struct Caso {
        const char* nome;
        std::function<void()> verifica;
    };
    const std::vector<Caso> casos = {
        {"016 in 0000", [&] { EXPECT_EQ(linhas(arquivo(apuracao()), "0000")[0][1], "016"); }},
        {"the voided NF-e numbers by their range's operation, else by their series; the NFC-e ones outgoing; "
         "after the notes, by model, series and number, blank from the key on",
         [&] {
             const int id = apuracao();
             exec("INSERT INTO norda_ven.parametros (codigo_empresa, serie, serie_devolucao_entrada,"
                  " serie_dev_materia_prima, serie_nfse, serie_materia_prima, serie_devolucao_saida)"
                  " VALUES (1, '1', '5', '6', '7', '2', '3')");
             exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
                  " numero_final, data_criacao, indicador_operacao) VALUES"
                  " (1, 1, '1', 101, 102, '2022-12-05', NULL),"  // sales: outgoing
                  " (2, 1, '2', 201, 201, '2022-12-05', NULL),"  // raw material bought: incoming
                  " (3, 1, '3', 301, 301, '2022-12-31 18:00', NULL),"  // returned sales: incoming
                  " (4, 1, '2', 202, 202, '2022-12-06', 1),"     // the range says outgoing
                  " (5, 1, '7', 701, 701, '2022-12-06', NULL),"  // services: outgoing
                  " (6, 1, '9', 901, 901, '2022-12-06', NULL),"  // no series of the company: outgoing
                  " (7, 1, '1', 100, 100, '2022-11-30', NULL)");  // another month
             exec("INSERT INTO norda_pdv.inutilizacao_nfce VALUES (1, 1, '4', 11, 11, '2022-12-07')");
             fx.notaSaida({.emissao = "2022-12-08"}).item();
             const std::string a = arquivo(id);
             const Linhas c100s = campos(a, "C100", {1, 2, 4, 5, 6, 7});
             ASSERT_EQ(c100s.size(), 9u);
             EXPECT_EQ(c100s[0][3], "00");
             EXPECT_EQ(Linhas(c100s.begin() + 1, c100s.end()),
                       (Linhas{{"1", "0", "55", "05", "1", "101"},
                               {"1", "0", "55", "05", "1", "102"},
                               {"0", "0", "55", "05", "2", "201"},
                               {"1", "0", "55", "05", "2", "202"},
                               {"0", "0", "55", "05", "3", "301"},
                               {"1", "0", "55", "05", "7", "701"},
                               {"1", "0", "55", "05", "9", "901"},
                               {"1", "0", "65", "05", "4", "11"}}));
             const auto c100 = linhas(a, "C100");
             EXPECT_EQ(c100[1], (std::vector<std::string>{"C100", "1", "0", "", "55", "05", "1", "101", "", "", "", "",
                                                          "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                          "", ""}));
             // Nothing under a voided number: the lines after the note's are its own.
             const auto ns = notas(a);
             for (size_t i = 1; i < ns.size(); ++i) EXPECT_TRUE(ns[i].filhos.empty()) << i;
         }},
        {"a denied note: its key kept, blank from the date on, nothing under it; 3.1.2 leaves it out", [&] {
             const int id = apuracao();
             fx.notaSaida({.emissao = "2022-12-08", .situacao = testsupport::Situacao::Denegada})
                 .item()
                 .observacao("NOTA DENEGADA");
             fx.notaSaida({.emissao = "2022-12-09"}).item();
             const std::string a = arquivo(id);
             const auto ns = notas(a);
             ASSERT_EQ(ns.size(), 2u);
             const auto& negada = ns[0].c100;
             EXPECT_EQ(negada[5], "04");
             EXPECT_EQ(negada[3], "");
             EXPECT_EQ(negada[8].size(), 44u);
             for (size_t i = 9; i < negada.size(); ++i) EXPECT_EQ(negada[i], "") << i;
             EXPECT_TRUE(ns[0].filhos.empty());
             EXPECT_FALSE(ns[1].de("C190").empty());
             usaLeiaute(efd312::Leiaute312(), "2022-12-01");
             EXPECT_EQ(campos(gera(id), "C100", {5}), (Linhas{{"00"}}));
         }},
        {"C197: two lines of one presumed-credit rate summed, under the first observation; a CAT 66 "
         "observation is a plain one and its adjustments are not written",
         [&] {
             const int id = apuracao();
             // The sale's presumed credit goes to C197, once: the assessment enters it.
             exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 1"
                  " WHERE id_apuracao_icms = " + std::to_string(id));
             const long nota = fx.notaSaida({.emissao = "2022-12-12"})
                                   .item({.quantidade = "10", .valorUnitario = "25.00"})
                                   .item({.quantidade = "10", .valorUnitario = "25.00"})
                                   .observacao("CREDITO PRESUMIDO NAS SAIDAS INTERNAS")
                                   .observacao("CAT 66 AJUSTE DA VENDA")
                                   .id();
             exec("UPDATE norda_ven.item_saida_produto SET aliquota_credito_presumido = 7, base_credito_presumido = 250,"
                  " valor_credito_presumido = 17.50, cod_ajuste_credito_presumido = 'MS10000001'"
                  " WHERE id_nota_fiscal = " + std::to_string(nota));
             efdtest::MesDosBlocos(database, fx, "2022-12").ajustes(id, nota, "PC", "CAT 66");
             const std::string a = arquivo(id);
             Linhas obs;
             const auto ns = notas(a);
             ASSERT_FALSE(ns.empty());
             for (const auto& l : ns[0].filhos)
                 if (l[0] == "C195") obs.push_back({l[0], l[2]});
                 else if (l[0] == "C197") obs.push_back({l[0], l[1], l[4], l[5], l[6], l[7]});
             EXPECT_EQ(obs, (Linhas{{"C195", "CREDITO PRESUMIDO NAS SAIDAS INTERNAS"},
                                    {"C197", "MS10000001", "500,00", "7,00", "35,00", "0,00"},
                                    {"C195", "CAT 66 AJUSTE DA VENDA"}}));
         }},
        {"no C855 under a CF-e of profile A, no C895 under a day of profile B, no count rows; no CF-e text in 0460",
         [&] {
             const int id = apuracao();
             cfe("101");
             std::string a = arquivo(id);
             EXPECT_EQ(linhas(a, "C800").size(), 1u);
             EXPECT_FALSE(linhas(a, "C850").empty());
             EXPECT_TRUE(linhas(a, "C855").empty());
             EXPECT_TRUE(linhas(a, "0460").empty());
             exec("UPDATE norda_fis.empresa SET perfil_efd = 'B'");
             a = arquivo(id);
             EXPECT_EQ(linhas(a, "C860").size(), 1u);
             EXPECT_FALSE(linhas(a, "C890").empty());
             EXPECT_TRUE(linhas(a, "C895").empty());
             for (const auto& l : linhas(a, "9900")) EXPECT_TRUE(l[1] != "C855" && l[1] != "C895") << l[1];
             EXPECT_FALSE(leiaute().tem("Q_RegistroC855"));
             EXPECT_FALSE(leiaute().tem("Q_RegistroC895"));
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv CASCADE");
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
        caso.verifica();
    }
}

} // namespace

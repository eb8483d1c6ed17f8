// Blocks D and 1 of layout 3.1.2 (COD_VER 017), case by case on small 2023 months, each written
// both ways and beside the same month through layout 3.1.6: block D is 3.1.6's, while 1400 counts
// the transport notes of any sales category and 1601's bank credits are the receivables' alone.
#include "efd/engine/Execucao.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;
using Textos = std::vector<std::string>;

class BlocosD1312Test : public efdtest::Mes316Test {
protected:
    BlocosD1312Test() : Mes316Test("efd312_d1_", tabelas(), {"norda_fis.sq_observacao_livro"}) {}

    // What the cases fill beyond the documents, emptied before each.
    static std::string tabelas() {
        return ", norda_fin.pdv, norda_fin.agencia, norda_ven.categoria_pedido, norda_fin.especie_movimento,"
               " norda_fin.historico_bancario, norda_ven.invoice, norda_ven.ordem_venda";
    }

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
    }
    efdtest::MesDosBlocos marco() { return efdtest::MesDosBlocos(database, fx, "2023-03"); }

    // The month through layout 3.1.2, then through 3.1.6; both pass the block-9 and field-count checks.
    struct Arquivos {
        std::string de312, de316;
    };
    Arquivos geraNosDois(int id) {
        auto [deste, doPai] = geraTambemPor(id, efd316::Leiaute316());
        return {deste, doPai};
    }

    // The lines of one block (its letter or digit), each as its fields joined by "|".
    static Textos bloco(const std::string& arquivo, char letra) {
        Textos out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0][0] != letra) continue;
            std::string t;
            for (const auto& c : l)
                t += c + "|";
            out.push_back(t);
        }
        return out;
    }
    // The D195 and D197 lines under a document: each D195 by its text, each D197 by its code.
    static Textos observacoes(const DocumentoD100& d) {
        Textos out;
        for (const auto& l : d.filhos)
            if (l[0] == "D195" || l[0] == "D197") out.push_back(l[0] + " " + l[l[0] == "D195" ? 2 : 1]);
        return out;
    }
    static bool temLinha(const std::string& arquivo, const std::string& registro, const std::string& campo1) {
        for (const auto& l : linhas(arquivo, registro))
            if (l.size() > 1 && l[1] == campo1) return true;
        return false;
    }

    // A CT-e the company issued from Dourados to Tres Lagoas, of one service line.
    long cteEmitido(const std::string& numero, const std::string& valor, const std::string& produto = {}) {
        const long nota = fx.notaSaida({.modelo = "57", .numero = numero, .emissao = "2023-03-05"})
                              .item({.produto = produto, .quantidade = "1", .valorUnitario = valor, .servico = true})
                              .id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2 WHERE id_nota_fiscal = " + std::to_string(nota));
        marco().cte(nota, "2", "3");
        return nota;
    }

    // The month writes 1400: the state's cities have GIA codes, the company has book parameters, and
    // its sales category 43 ("FRETE") has the DIPAM code MS000601; category 44 has none.
    void valorAdicionado(int id) {
        exec("UPDATE norda_fin.cidade SET codigo_gia = CAST(id_cidade AS varchar) WHERE uf = 'MS'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 1 WHERE id_apuracao_icms = " + std::to_string(id));
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1)");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (43, 'FRETE'),"
             " (44, 'FRETE AVULSO')");
        exec("INSERT INTO norda_fis.parametro_dipam VALUES (3, 1, NULL, 43, 'MS000601')");
    }

    // The company reports 1601 and account 1's credits of history 1 (the four origins switched as
    // `origens` says: 1 on, 0 off): a manual deposit (B) of 1.250,00; a receivables' credit (R) of
    // 520,00 that settled a title of 300,00 and a cheque of 199,90; a transfer (O) of 80,00 and a
    // statement credit (C) of 60,00.
    void creditosBancarios(int origens) {
        const std::string o = std::to_string(origens);
        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1, mov_manuais_1601 = " + o +
             ", mov_receber_1601 = " + o + ", mov_contra_partida_1601 = " + o + ", mov_extrato_1601 = " + o);
        marco().contaBancaria();
        exec("INSERT INTO norda_fin.movimento_bancario VALUES (1, 1, 1, 1, 1, '2023-03-07', 'B', 1250.00),"
             " (2, 1, 1, 1, 1, '2023-03-18', 'R', 520.00), (3, 1, 1, 1, 1, '2023-03-20', 'O', 80.00),"
             " (4, 1, 1, 1, 1, '2023-03-21', 'C', 60.00)");
        exec("INSERT INTO norda_fin.movimento_bancario_recebimento VALUES (1, 2, 'T', 300.00), (2, 2, 'C', 199.90)");
    }

    void limpa() {
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal" + tabelas() + " CASCADE");
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
    }

    struct Caso {
        const char* nome;
        std::function<void()> verifica;
    };
    void executa(const std::vector<Caso>& casos) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            limpa();
            caso.verifica();
        }
    }
};

// Block D keeps 3.1.6's D195 and D197: each observation once, a presumed-credit (CAT 66) one with
// its own adjustments under it (the 2023 hook binds the observation too, so those adjustments,
// which C197 of the same file writes, are not lost), the document's rate difference and FUNDERSUL
// once under its first observation; and D190's base reduction as every amount.
TEST_F(BlocosD1312Test, BlockDIsThatOf316) {
    executa({
        {"an outgoing CT-e with FUNDERSUL, a plain and a CAT 66 observation: its adjustments of type PC "
         "write their D197 line, FUNDERSUL once",
         [&] {
             const int id = apuracao();
             const std::string frete = fx.produto({.descricao = "FRETE RODOVIARIO DE CARGA", .unidade = "SV"});
             const long cte =
                 fx.notaSaida({.modelo = "57", .numero = "3101", .emissao = "2023-03-05"})
                     .item({.produto = frete, .quantidade = "1", .valorUnitario = "1500.00", .servico = true})
                     .observacao("FRETE CONFORME CONTRATO 12/2023")
                     .observacao("CAT 66 CREDITO PRESUMIDO DO FRETE")
                     .id();
             exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 12.34 WHERE id_nota_fiscal = " +
                  std::to_string(cte));
             marco().cte(cte, "2", "3");
             marco().ajustes(id, cte, "PC", "CAT 66");
             const auto a = geraNosDois(id);
             const auto d = documentos(a.de312).at("3101");
             EXPECT_EQ(observacoes(d), (Textos{"D195 FRETE CONFORME CONTRATO 12/2023", "D197 MS70000002",
                                               "D195 CAT 66 CREDITO PRESUMIDO DO FRETE", "D197 MS10990001"}));
             EXPECT_EQ(d.de("D197"), (Linhas{{"D197", "MS70000002", "", frete, "0,00", "0,00", "12,34", "0,00"},
                                             {"D197", "MS10990001", "CAT 66 CREDITO PRESUMIDO DO FRETE", "", "100,00",
                                              "12,00", "12,00", "0,00"}}));
             EXPECT_EQ(bloco(a.de312, 'D'), bloco(a.de316, 'D'));
         }},
        {"an incoming CT-e with a rate difference, its CAT 66 observation first: the difference once, "
         "under that first observation",
         [&] {
             const int id = apuracao();
             exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I'");
             const long cte = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88120", .emissao = "2023-03-02"})
                                  .item({.quantidade = "1",
                                         .valorUnitario = "420.00",
                                         .valorDiferencial = "42.00",
                                         .codAjusteDifal = "MS10000002"})
                                  .observacao("CAT 66 CREDITO PRESUMIDO")
                                  .observacao("DIF. ALIQUOTA NO VR DE R$ 42,00")
                                  .id();
             marco().ajustes(id, cte, "PC", "CAT 66");
             const auto a = geraNosDois(id);
             const auto d = documentos(a.de312).at("88120");
             EXPECT_EQ(observacoes(d), (Textos{"D195 CAT 66 CREDITO PRESUMIDO", "D197 MS10000002", "D197 MS10990001",
                                               "D195 DIF. ALIQUOTA NO VR DE R$ 42,00"}));
             EXPECT_EQ(d.de("D197")[0][6], "42,00") << "the company books the difference as ICMS";
             EXPECT_EQ(bloco(a.de312, 'D'), bloco(a.de316, 'D'));
         }},
        {"a base reduction above 100.000,00 in D190",
         [&] {
             const int id = apuracao();
             const long cte = cteEmitido("3150", "250000.00");
             exec("UPDATE norda_nfe.item_nota SET valor_reducao_base_calculo = 123456.78 WHERE id_nota_fiscal = " +
                  std::to_string(cte));
             const auto a = geraNosDois(id);
             const auto d190 = documentos(a.de312).at("3150").de("D190");
             ASSERT_EQ(d190.size(), 1u);
             EXPECT_EQ(d190[0][4], "250000,00");
             EXPECT_EQ(d190[0][7], "123456,78");
             EXPECT_EQ(bloco(a.de312, 'D'), bloco(a.de316, 'D'));
         }},
        {"a cancelled CT-e with a CAT 66 observation stands alone",
         [&] {
             const int id = apuracao();
             const long cte = fx.notaSaida({.modelo = "57",
                                            .numero = "3160",
                                            .emissao = "2023-03-06",
                                            .situacao = testsupport::Situacao::Cancelada})
                                  .item({.quantidade = "1", .valorUnitario = "800.00", .servico = true})
                                  .observacao("CAT 66 CREDITO PRESUMIDO")
                                  .id();
             marco().ajustes(id, cte, "PC", "CAT 66");
             const auto a = geraNosDois(id);
             const auto d = documentos(a.de312).at("3160");
             EXPECT_EQ(d.d100[5], "02");
             EXPECT_TRUE(d.filhos.empty()) << d.filhos.size() << " lines under it";
             EXPECT_EQ(bloco(a.de312, 'D'), bloco(a.de316, 'D'));
         }},
        {"a month of communication bills only, one of them cancelled: D001 says the block has data, no "
         "D100, the cancelled bill with its number and date only and nothing under it",
         [&] {
             const int id = apuracao();
             fx.notaSaida({.modelo = "21", .serie = "U", .numero = "501", .emissao = "2023-03-20"})
                 .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"});
             fx.notaSaida({.modelo = "21",
                           .serie = "U",
                           .numero = "502",
                           .emissao = "2023-03-21",
                           .situacao = testsupport::Situacao::Cancelada})
                 .item({.quantidade = "1", .valorUnitario = "60.00", .cfop = "5303"});
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de312, "D001"), (Linhas{{"D001", "0"}}));
             EXPECT_TRUE(linhas(a.de312, "D100").empty());
             Textos d500;
             for (const auto& l : efdtest::Linhas(a.de312))
                 if (!l.empty() && (l[0] == "D500" || l[0] == "D510" || l[0] == "D590"))
                     d500.push_back(l[0] + " " + (l[0] == "D500" ? l[8] : l[1]));
             EXPECT_EQ(d500, (Textos{"D500 501", "D510 1", "D590 000", "D500 502"}));
             const auto cancelada = linhas(a.de312, "D500").at(1);
             EXPECT_EQ(cancelada[5], "02");
             EXPECT_EQ(cancelada[9], "21032023");
             for (std::size_t i : {3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23})
                 EXPECT_EQ(cancelada[i], "") << i;
             EXPECT_EQ(bloco(a.de312, 'D'), bloco(a.de316, 'D'));
         }},
    });
}

// 1400 counts a CT-e whatever its sales category: the category's DIPAM code names its line, else the
// product, which 0200 declares with its unit in 0190 (block 0 reads the same source). Layout 3.1.6
// counts only the categories with a DIPAM parameter.
TEST_F(BlocosD1312Test, ValueAddedOfTransportNotesOfAnySalesCategory) {
    executa({
        {"a CT-e of a category without DIPAM parameter beside one with its DIPAM code",
         [&] {
             const int id = apuracao();
             valorAdicionado(id);
             const std::string frete = fx.produto({.descricao = "FRETE RODOVIARIO DE CARGA", .unidade = "SV"});
             const long comCodigo = cteEmitido("3201", "850.00");
             const long semParametro = cteEmitido("3202", "300.00", frete);
             exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 43 WHERE id_nota_fiscal = " +
                  std::to_string(comCodigo));
             exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 44 WHERE id_nota_fiscal = " +
                  std::to_string(semParametro));
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de312, "1400"),
                       (Linhas{{"1400", "MS000601", "5003702", "850,00"}, {"1400", frete, "5003702", "300,00"}}));
             EXPECT_EQ(linhas(a.de316, "1400"), (Linhas{{"1400", "MS000601", "5003702", "850,00"}}));
             EXPECT_TRUE(temLinha(a.de312, "0200", frete));
             EXPECT_TRUE(temLinha(a.de312, "0190", "SV"));
             EXPECT_FALSE(temLinha(a.de316, "0200", frete));
             EXPECT_FALSE(temLinha(a.de316, "0190", "SV"));
             EXPECT_EQ(linhas(a.de312, "1010")[0][5], "S");
         }},
        {"a CT-e without a sales category",
         [&] {
             const int id = apuracao();
             valorAdicionado(id);
             cteEmitido("3203", "120.00");
             const auto a = geraNosDois(id);
             const auto l1400 = linhas(a.de312, "1400");
             ASSERT_EQ(l1400.size(), 1u);
             EXPECT_EQ(l1400[0][3], "120,00");
             EXPECT_TRUE(temLinha(a.de312, "0200", l1400[0][1]));
             EXPECT_TRUE(linhas(a.de316, "1400").empty());
             EXPECT_EQ(linhas(a.de316, "1010")[0][5], "N");
         }},
        {"an assessment that does not write 1400",
         [&] {
             const int id = apuracao();
             valorAdicionado(id);
             exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 0");
             cteEmitido("3204", "120.00");
             const auto a = geraNosDois(id);
             EXPECT_TRUE(linhas(a.de312, "1400").empty());
             EXPECT_EQ(linhas(a.de312, "1010")[0][5], "N");
         }},
    });
}

// 1601's bank credits in 3.1.2 are the receivables' (origin "R") alone, by the titles and cheques
// they settled, whatever the company's origin switches; 3.1.6 takes the origins the company
// switches on, each with its own value. The agency is a participant of 0150 either way, and the
// totals are plain pt-BR numbers.
TEST_F(BlocosD1312Test, BankCreditsOfTheReceivablesAlone) {
    const std::string agencia = "7237373000120";
    executa({
        {"every origin switched on",
         [&] {
             const int id = apuracao();
             creditosBancarios(1);
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de312, "1601"), (Linhas{{"1601", agencia, "", "499,90", "0,00", "0,00"}}));
             EXPECT_EQ(linhas(a.de316, "1601"), (Linhas{{"1601", agencia, "", "1889,90", "0,00", "0,00"}}));
             EXPECT_TRUE(temLinha(a.de312, "0150", agencia));
         }},
        {"every origin switched off",
         [&] {
             const int id = apuracao();
             creditosBancarios(0);
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de312, "1601"), (Linhas{{"1601", agencia, "", "499,90", "0,00", "0,00"}}));
             EXPECT_TRUE(temLinha(a.de312, "0150", agencia));
             EXPECT_EQ(linhas(a.de312, "1010")[0][7], "S");
             EXPECT_TRUE(linhas(a.de316, "1601").empty());
             EXPECT_FALSE(temLinha(a.de316, "0150", agencia));
             EXPECT_EQ(linhas(a.de316, "1010")[0][7], "N");
         }},
        {"a receivables' credit that settled nothing",
         [&] {
             const int id = apuracao();
             creditosBancarios(1);
             exec("DELETE FROM norda_fin.movimento_bancario_recebimento");
             const auto a = geraNosDois(id);
             EXPECT_TRUE(linhas(a.de312, "1601").empty());
             EXPECT_EQ(linhas(a.de316, "1601"), (Linhas{{"1601", agencia, "", "1390,00", "0,00", "0,00"}}));
         }},
    });
}

// The exports are 3.1.6's: an export whose declaration is not of type 0 writes no registration
// number or date; its notes and the purchases of its indirect container as 3.1.6 writes them.
TEST_F(BlocosD1312Test, ExportsAsIn316) {
    executa({
        {"a declaration of type 1",
         [&] {
             const int id = apuracao();
             marco().exportacao();
             exec("UPDATE norda_ven.invoice SET tipo_declaracao_exp = 1");
             const auto a = geraNosDois(id);
             const auto l1100 = linhas(a.de312, "1100");
             ASSERT_EQ(l1100.size(), 1u);
             EXPECT_EQ(l1100[0][1], "1");
             EXPECT_EQ(l1100[0][5], "");
             EXPECT_EQ(l1100[0][6], "");
             EXPECT_EQ(l1100[0][8], "12032023") << "the bill of lading's date";
             EXPECT_EQ(linhas(a.de312, "1105").size(), 3u);
             EXPECT_EQ(linhas(a.de312, "1110").size(), 3u);
             EXPECT_EQ(bloco(a.de312, '1'), bloco(a.de316, '1'));
         }},
    });
}

} // namespace

// Blocks D, K and 1 of layout 3.0.8 (COD_VER 016, the months of 2022), case by case on small
// months, each written both ways and beside the same month through layout 3.1.2 (017), whose line
// each difference is checked against.
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;
using Textos = std::vector<std::string>;

class Leiaute308BlocosTest : public efdtest::Mes316Test {
protected:
    // The same table list goes to the base class here and into the TRUNCATE of `limpa`, so a table
    // that a new case fills directly is added in one place, `tabelas`.
    Leiaute308BlocosTest() : Mes316Test("efd308_dk1_", tabelas(), {"norda_fis.sq_observacao_livro"}) {}

    // What the cases fill beyond the documents, emptied before each.
    static std::string tabelas() {
        // The text starts with a comma because `limpa` appends it straight after
        // `norda_nfe.nota_fiscal`. Tables that refer to these by foreign key need no entry, since
        // the TRUNCATE there ends in CASCADE.
        return ", norda_fin.pdv, norda_fin.agencia, norda_ven.categoria_pedido, norda_fin.especie_movimento,"
               " norda_fin.historico_bancario, norda_mat.categoria_nota_entrada, norda_fis.inutilizacao_cte,"
               " norda_pdv.cartao_operadora";
    }

    void SetUp() override {
        Mes316Test::SetUp();
        // The layout under test and the first day of its month. `limpa` repeats this call, so the
        // two must stay the same.
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }
    // Gives a new helper over the same database and `fx` on each call. What one call inserts is
    // still there for the next, so cases can call it several times for one month.
    efdtest::MesDosBlocos dezembro() { return efdtest::MesDosBlocos(database, fx, "2022-12"); }

    // The month through layout 3.0.8, then through 3.1.2; both pass the block-9 and field-count checks.
    struct Arquivos {
        std::string de308, de312;
    };
    Arquivos geraNosDois(int id) {
        // The pair comes with the file of the layout in use first and that of the layout passed as
        // argument second. Swapping the names would turn every comparison in the tests around.
        auto [deste, doPai] = geraTambemPor(id, efd312::Leiaute312());
        return {deste, doPai};
    }

    // The lines of records whose code begins with `prefixo`, each as its fields joined by "|".
    static Textos registros(const std::string& arquivo, const std::string& prefixo) {
        Textos out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            // `rfind` with position 0 matches only at the start, so "D100" picks one record and
            // "K" picks the whole block.
            if (l.empty() || l[0].rfind(prefixo, 0) != 0) continue;
            std::string t;
            for (const auto& c : l)
                t += c + "|";
            // Each field is followed by a bar, the last included, so a record can be told by its
            // code plus bar, as `BlockK` does with "K010|".
            out.push_back(t);
        }
        return out;
    }
    // The D195 and D197 lines under a document: each D195 by its text, each D197 by its code.
    static Textos observacoes(const DocumentoD100& d) {
        Textos out;
        // The order of the file is kept, so in the result a D197 stands right after the D195 it
        // belongs to. The FUNDERSUL case depends on this to tell under which observation an
        // adjustment falls.
        for (const auto& l : d.filhos)
            if (l[0] == "D195" || l[0] == "D197") out.push_back(l[0] + " " + l[l[0] == "D195" ? 2 : 1]);
        return out;
    }
    // Looks at the first field after the record code: the counted record in a 9900, the
    // participant's code in a 0150. The size check keeps a line with nothing but its code from
    // being read past its end.
    static bool temLinha(const std::string& arquivo, const std::string& registro, const std::string& campo1) {
        for (const auto& l : linhas(arquivo, registro))
            if (l.size() > 1 && l[1] == campo1) return true;
        return false;
    }

    // A transport document the company issued (a CT-e, or the model given) from Dourados to Tres
    // Lagoas, of one service line, with its CT-e row.
    long cteEmitido(const std::string& numero, const std::string& modelo = "57",
                    testsupport::Situacao situacao = testsupport::Situacao::Autorizada) {
        const long nota =
            fx.notaSaida(
                  {.empresa = 1, .modelo = modelo, .numero = numero, .emissao = "2022-12-05", .situacao = situacao})
                .item({.quantidade = "1", .valorUnitario = "1500.00", .servico = true})
                .id();
        // The origin is set by SQL once the note exists, because the builder call above does not
        // give it. City 2 is Dourados here, as in `compraDeProdutor`, and it matches the "2"
        // passed to `cte` below.
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2 WHERE id_nota_fiscal = " + std::to_string(nota));
        dezembro().cte(nota, "2", "3");
        return nota;
    }

    // NFC-e card receipts of the month through the CREDPAG operator: 100,00 on credit.
    long cartoes() {
        // The operator is an entity of its own, and its code is returned because the 1601 line and
        // the 0150 participant are both expected under it.
        const long credpag = fx.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa VALUES (11, 1, 'CREDITO', 2.5)");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (1, 1, 'CAIXA LOJA')");
        // 2 units at 50.00 make 100.00, the same amount as the card receipt inserted below. The
        // note's id then ties the coupon to it.
        const long n = fx.notaSaida({.modelo = "65", .serie = "2", .emissao = "2022-12-05"})
                           .item({.quantidade = "2", .valorUnitario = "50.00"})
                           .id();
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (1, " + std::to_string(n) +
             ", 1)");
        exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (11, 1, 11, 100.00)");
        return credpag;
    }

    // A receivables' credit (R) of 520,00 on account 1 that settled a title of 300,00 and a cheque
    // of 199,90, of a history the company reports.
    void creditoBancario() {
        exec("UPDATE norda_fis.empresa SET mov_receber_1601 = 1");
        // Comes before the movement, which is entered on account 1.
        dezembro().contaBancaria();
        exec("INSERT INTO norda_fin.movimento_bancario VALUES (2, 1, 1, 1, 1, '2022-12-18', 'R', 520.00)");
        // The two settled amounts add up to 499.90, deliberately not the 520.00 of the movement.
        // The expected 1601 line thus shows which of the two figures the layout reports.
        exec("INSERT INTO norda_fin.movimento_bancario_recebimento VALUES (1, 2, 'T', 300.00), (2, 2, 'C', 199.90)");
    }

    // The month writes 1400: the state's cities have GIA codes and the company has book parameters;
    // the cattle category 41 has the DIPAM code MS000101, category 45 no DIPAM parameter.
    void valorAdicionado(int id) {
        // Each city of the state gets its own id as GIA code, so running this again in a later
        // case changes nothing.
        exec("UPDATE norda_fin.cidade SET codigo_gia = CAST(id_cidade AS varchar) WHERE uf = 'MS'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 1 WHERE id_apuracao_icms = " + std::to_string(id));
        // A row for company 1 may be there already, and the conflict clause keeps it as it is.
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (41, 'COMPRA DE GADO DE PRODUTOR'), (45, 'COMPRA DE LENHA DE PRODUTOR')");
        // Only category 41 gets a row. Category 45 is left without one on purpose, as the case
        // about the product's own code needs it.
        exec("INSERT INTO norda_fis.parametro_dipam VALUES (1, 1, 41, NULL, 'MS000101')");
    }
    // A note of a producer of Dourados of the category and origin given, its lines as they are.
    long compraDeProdutor(int categoria, const std::string& origem, std::vector<testsupport::ItemDados> itens) {
        // Each call creates another producer, so two purchases in one case come from different
        // people of the same city. Totals by city must therefore add up across participants.
        const long produtor = fx.entidade({.tipo = 'F', .nome = "JOAO PEDRO DE ALMEIDA"});
        exec("UPDATE norda_ven.entidade SET id_cidade = 2 WHERE codigo_entidade = " + std::to_string(produtor));
        auto nb = fx.notaEntrada({.entidade = produtor, .emissao = "2022-12-06"});
        for (const auto& i : itens)
            nb.item(i);
        // Origin and category are written after the lines, straight on the note, as the builder is
        // not given them.
        exec("UPDATE norda_nfe.nota_fiscal SET origem = '" + origem + "', sequencial_categoria_entrada = " +
             std::to_string(categoria) + " WHERE id_nota_fiscal = " + std::to_string(nb.id()));
        return nb.id();
    }

    // `SetUp` runs once per TEST_F, not once per case, so this puts the shared database back to a
    // known start. Companies go too, which is why each case begins by calling `apuracao` again.
    void limpa() {
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal" + tabelas() + " CASCADE");
        // With `false` as third argument the next value drawn is 1 itself, not 2, so observation
        // numbers start alike in each case.
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }

    struct Caso {
        const char* nome;
        std::function<void()> verifica;
    };
    // Clears before each case rather than after, so the first one starts from the same state as
    // the others. A failed EXPECT lets the remaining cases run, and the trace puts the case's name
    // in the message. An ASSERT inside a case would leave only that lambda.
    void executa(const std::vector<Caso>& casos) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            limpa();
            caso.verifica();
        }
    }
};

TEST_F(Leiaute308BlocosTest, BlockD) {
    executa({
        {"the CT-e numbers voided in the month by the group's companies, after the documents, by series and "
         "number: outgoing CT-e of COD_SIT 05, blank but for the fields that name them (IND_FRT too) and nothing "
         "under them; 017 has none",
         [&] {
             const int id = apuracao();
             // Company 2 names company 1 as its head office and so belongs to the group. Company
             // 3, created next, names none, and its voided number must stay out.
             fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
             fx.empresa({.codigo = 3, .razaoSocial = "TRANSPORTES OUTRO GRUPO LTDA"});
             cteEmitido("3101");
             // The rows are out of order so that the sorting is really tested. Four belong in the
             // file; 300 is left out because it was voided on 30 November, and 900 because company
             // 3 is of another group. Company 2's 700, voided in the afternoon of 31 December,
             // checks that the last day counts in full.
             exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (1, '3', '000451', '2022-12-05 10:00'),"
                  " (1, '1', '000452', '2022-12-05 10:00'), (1, '1', '000451', '2022-12-05 10:00'),"
                  " (2, '1', '000700', '2022-12-31 17:00'),"
                  " (1, '1', '000300', '2022-11-30 23:00'), (3, '1', '000900', '2022-12-10')");
             const auto a = geraNosDois(id);
             // One issued document plus the four voided numbers.
             EXPECT_EQ(registros(a.de308, "D100").size(), 5u);
             const auto d100 = linhas(a.de308, "D100");
             EXPECT_EQ(d100[0][8], "3101");
             Linhas inutilizadas;
             for (std::size_t i = 1; i < d100.size(); ++i)
                 inutilizadas.push_back({d100[i][6], d100[i][8]});
             // Series comes before company in the order: 700 of company 2 stands ahead of series 3
             // of company 1. The leading zeros of the stored numbers are gone, "000451" becoming
             // "451".
             EXPECT_EQ(inutilizadas, (Linhas{{"1", "451"}, {"1", "452"}, {"1", "700"}, {"3", "451"}}));
             // Comparing the whole line also fixes its length at 25 fields, so a missing trailing
             // blank would fail.
             EXPECT_EQ(d100[1],
                       (std::vector<std::string>{"D100", "1", "0", "",  "57", "05", "1", "", "451", "", "", "", "",
                                                 "",     "",  "",  "",  "",   "",   "",  "", "",       "", "", ""}));
             // Nothing under a voided number: the document's lines are all before them.
             const auto docs = documentos(a.de308);
             // 451 is not looked up because it occurs in series 1 and in series 3, while
             // `documentos` finds a document by its number alone.
             for (const char* n : {"452", "700"})
                 EXPECT_TRUE(docs.at(n).filhos.empty()) << n;
             EXPECT_FALSE(docs.at("3101").de("D190").empty());
             EXPECT_EQ(registros(a.de312, "D100").size(), 1u);
             EXPECT_EQ(linhas(a.de308, "D001"), (Linhas{{"D001", "0"}}));
             // 1710 reads the same numbers as ranges: a run of one company, series and moment.
             EXPECT_EQ(value("SELECT string_agg(codigo_empresa || '/' || serie || ' ' || numero_inicial || '-' ||"
                             " numero_final, ', ' ORDER BY codigo_empresa, serie, numero_inicial)"
                             " FROM norda_fis.cte_inutilizacao"),
                       "1/1 300-300, 1/1 451-452, 1/3 451-451, 2/1 700-700, 3/1 900-900");
         }},
        {"a month whose only D100 lines are voided CT-e numbers: D001 says the block has data",
         [&] {
             const int id = apuracao();
             exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (1, '1', '000452', '2022-12-05 10:00')");
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de308, "D001"), (Linhas{{"D001", "0"}}));
             EXPECT_EQ(linhas(a.de308, "D100").size(), 1u);
             // The same month has nothing for block D in 017, so its opening record carries the
             // opposite flag.
             EXPECT_EQ(linhas(a.de312, "D001"), (Linhas{{"D001", "1"}}));
         }},
        {"a denied CT-e (04): its key kept, the participant and everything from DT_DOC on blank, nothing "
         "under it; 017 leaves it out",
         [&] {
             const int id = apuracao();
             cteEmitido("3102", "57", testsupport::Situacao::Denegada);
             // An authorised document beside the denied one shows that the blanking and the
             // missing D190 concern only the latter.
             cteEmitido("3103");
             const auto a = geraNosDois(id);
             const auto d = documentos(a.de308);
             const auto& negado = d.at("3102").d100;
             EXPECT_EQ(negado[5], "04");
             EXPECT_EQ(negado[3], "");
             EXPECT_EQ(negado[9].size(), 44u);
             // Runs to the end of the line, whatever its length, from the field just after the
             // 44-character key.
             for (std::size_t i = 10; i < negado.size(); ++i)
                 EXPECT_EQ(negado[i], "") << i;
             EXPECT_TRUE(d.at("3102").filhos.empty());
             EXPECT_FALSE(d.at("3103").de("D190").empty());
             const auto d312 = documentos(a.de312);
             EXPECT_EQ(d312.count("3102"), 0u);
             EXPECT_EQ(d312.at("3103").d100, d.at("3103").d100);
         }},
        {"a CT-e OS (67): no key and no D190 in 016; 017 writes both",
         [&] {
             const int id = apuracao();
             cteEmitido("3104", "67");
             const auto a = geraNosDois(id);
             const auto d308 = documentos(a.de308).at("3104");
             const auto d312 = documentos(a.de312).at("3104");
             EXPECT_EQ(d308.d100[4], "67");
             EXPECT_EQ(d308.d100[9], "");
             EXPECT_EQ(d308.d100[12], "") << "TP_CT-e goes with the key";
             EXPECT_TRUE(d308.de("D190").empty());
             EXPECT_EQ(d312.d100[9].size(), 44u);
             EXPECT_EQ(d312.d100[12], "0");
             EXPECT_EQ(d312.de("D190").size(), 1u);
             // The municipalities keep 017's rule.
             EXPECT_EQ(d308.d100[23], d312.d100[23]);
             EXPECT_EQ(d308.d100[24], d312.d100[24]);
             // Without this, the two comparisons above would also pass if both layouts left the
             // municipality blank.
             EXPECT_NE(d308.d100[23], "");
         }},
        {"a CT-e with FUNDERSUL, a plain and a CAT 66 observation: in 016 both are plain, FUNDERSUL once under "
         "the first; 017 writes the CAT 66 adjustment under its observation",
         [&] {
             const int id = apuracao();
             // The order of the two observations matters: FUNDERSUL is expected under whichever
             // comes first, here the plain one.
             const long cte = fx.notaSaida({.modelo = "57", .numero = "3105", .emissao = "2022-12-05"})
                                  .item({.quantidade = "1", .valorUnitario = "1500.00", .servico = true})
                                  .observacao("FRETE CONFORME CONTRATO 12/2022")
                                  .observacao("CAT 66 CREDITO PRESUMIDO DO FRETE")
                                  .id();
             exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 12.34 WHERE id_nota_fiscal = " +
                  std::to_string(cte));
             dezembro().cte(cte, "2", "3");
             // Ties the adjustment to this period and document by the text "CAT 66", which is how
             // the second observation begins.
             dezembro().ajustes(id, cte, "PC", "CAT 66");
             const auto a = geraNosDois(id);
             EXPECT_EQ(observacoes(documentos(a.de308).at("3105")),
                       (Textos{"D195 FRETE CONFORME CONTRATO 12/2022", "D197 MS70000002",
                               "D195 CAT 66 CREDITO PRESUMIDO DO FRETE"}));
             EXPECT_EQ(observacoes(documentos(a.de312).at("3105")),
                       (Textos{"D195 FRETE CONFORME CONTRATO 12/2022", "D197 MS70000002",
                               "D195 CAT 66 CREDITO PRESUMIDO DO FRETE", "D197 MS10990001"}));
         }},
        {"a denied communication bill (D500 04) is a line of 016; 017 leaves it out",
         [&] {
             const int id = apuracao();
             fx.notaSaida({.modelo = "21", .serie = "U", .numero = "501", .emissao = "2022-12-20"})
                 .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"});
             const long negada = fx.notaSaida({.modelo = "21", .serie = "U", .numero = "502", .emissao = "2022-12-21"})
                                     .item({.quantidade = "1", .valorUnitario = "60.00", .cfop = "5303"})
                                     .id();
             // Here the denial is given by the status code 110 on the note, not by the builder's
             // `situacao` as for the CT-e. The expected COD_SIT is 04 all the same.
             exec("UPDATE norda_nfe.nota_fiscal SET codigo_status_sefaz = 110 WHERE id_nota_fiscal = " +
                  std::to_string(negada));
             const auto a = geraNosDois(id);
             Linhas d500;
             for (const auto& l : linhas(a.de308, "D500"))
                 d500.push_back({l[5], l[8]});
             EXPECT_EQ(d500, (Linhas{{"00", "501"}, {"04", "502"}}));
             EXPECT_EQ(linhas(a.de312, "D500").size(), 1u);
             // The bill that both layouts write must be the same in each field, so the denied line
             // is the only difference in D500.
             EXPECT_EQ(linhas(a.de308, "D500")[0], linhas(a.de312, "D500")[0]);
         }},
    });
}

// Block K has no K010, and K235's substitute input is blank as in 017; the rest of the block is 017's.
TEST_F(Leiaute308BlocosTest, BlockK) {
    empresaPrincipal();
    // Company 2 is of the group and company 3 is not, yet 017 is expected to write a single K010
    // below.
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
    const int id = insereApuracao(1);
    efdtest::MesDosBlocos mes = dezembro();
    mes.estoque();
    mes.producao();
    const auto a = geraNosDois(id);
    EXPECT_TRUE(linhas(a.de308, "K010").empty());
    // The record must also be gone from the block 9 totals, not just from block K.
    EXPECT_FALSE(temLinha(a.de308, "9900", "K010"));
    EXPECT_EQ(linhas(a.de312, "K010").size(), 1u);
    const auto k235 = linhas(a.de308, "K235");
    // An ASSERT, since the loop below would pass without checking anything if there were no K235
    // at all.
    ASSERT_FALSE(k235.empty());
    for (const auto& l : k235) {
        // Stops the test before `l[4]` is read from a shorter line.
        ASSERT_EQ(l.size(), 5u);
        EXPECT_EQ(l[4], "") << l[2];
    }
    Textos k312 = registros(a.de312, "K");
    // K010 is taken out of 017's lines because 016 lacks it, and K990 out of both because its
    // count differs for that very reason. What remains must match line by line and in the same
    // order.
    std::erase_if(k312, [](const std::string& l) { return l.rfind("K010|", 0) == 0 || l.rfind("K990|", 0) == 0; });
    Textos k308 = registros(a.de308, "K");
    std::erase_if(k308, [](const std::string& l) { return l.rfind("K990|", 0) == 0; });
    EXPECT_EQ(k308, k312);
    // The closing count of 016 is lower by exactly one, the missing K010.
    EXPECT_EQ(std::stoi(linhas(a.de308, "K990")[0][1]) + 1, std::stoi(linhas(a.de312, "K990")[0][1]));
}

TEST_F(Leiaute308BlocosTest, Block1) {
    executa({
        {"1601 of the card receipts of a company that does not switch 1601 on; 017 writes none",
         [&] {
             const int id = apuracao();
             // `gerar_registro_1601` is not set in this case, unlike the next, and that alone
             // keeps the card line out of 017.
             const long credpag = cartoes();
             const auto a = geraNosDois(id);
             EXPECT_EQ(linhas(a.de308, "1601"), (Linhas{{"1601", std::to_string(credpag), "", "100,00", "0,00", "0,00"}}));
             // The block 1 index must agree with the 1601 line, and the operator must be
             // registered as a participant, as checked next.
             EXPECT_EQ(linhas(a.de308, "1010")[0][7], "S");
             EXPECT_TRUE(temLinha(a.de308, "0150", std::to_string(credpag)));
             EXPECT_TRUE(linhas(a.de312, "1601").empty());
         }},
        {"1601 without the bank credits: 017 adds the agency's line",
         [&] {
             const int id = apuracao();
             // Switched on so that 017 writes 1601 as well and the bank line is the only
             // difference left.
             exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1");
             const long credpag = cartoes();
             creditoBancario();
             const auto a = geraNosDois(id);
             const Linhas cartao{{"1601", std::to_string(credpag), "", "100,00", "0,00", "0,00"}};
             EXPECT_EQ(linhas(a.de308, "1601"), cartao);
             // With no 1601 line naming the agency, 016 must not list it among the participants
             // either.
             EXPECT_FALSE(temLinha(a.de308, "0150", "7237373000120"));
             Linhas em312 = cartao;
             // 300.00 of the title plus 199.90 of the cheque give 499,90; the movement's 520.00
             // does not appear.
             em312.push_back({"1601", "7237373000120", "", "499,90", "0,00", "0,00"});
             EXPECT_EQ(linhas(a.de312, "1601"), em312);
         }},
        {"1400: an item bought in two units in one city is one line; a producer's note "
         "of a category without DIPAM parameter counts by its product; a supply entry (ES) does not",
         [&] {
             const int id = apuracao();
             valorAdicionado(id);
             // The two kinds of cattle have different units, KG and UN, but will share category 41
             // and so the code MS000101.
             const std::string boi = fx.produto({.descricao = "BOI GORDO", .unidade = "KG"});
             const std::string vaca = fx.produto({.descricao = "VACA GORDA", .unidade = "UN"});
             const std::string lenha = fx.produto({.descricao = "LENHA DE EUCALIPTO", .unidade = "M3"});
             // 480 x 10.00 = 4800.00 and 1 x 3900.50 add up to 8700.50 for Dourados.
             compraDeProdutor(41, "FE",
                              {{.produto = boi, .quantidade = "480", .valorUnitario = "10.00"},
                               {.produto = vaca, .quantidade = "1", .valorUnitario = "3900.50"}});
             compraDeProdutor(45, "FE", {{.produto = lenha, .quantidade = "12", .valorUnitario = "35.00"}});
             // 100 x 10.00 = 1000.00, in the same category and city as the first purchase, so only
             // the origin ES can keep it out of the total.
             compraDeProdutor(41, "ES", {{.produto = boi, .quantidade = "100", .valorUnitario = "10.00"}});
             const auto a = geraNosDois(id);
             // 016 joins the cattle in one line of 8700,50 and gives the wood, 12 x 35.00 =
             // 420,00, under its product code because category 45 has no parameter.
             EXPECT_EQ(linhas(a.de308, "1400"),
                       (Linhas{{"1400", "MS000101", "5003702", "8700,50"}, {"1400", lenha, "5003702", "420,00"}}));
             // 017 differs twice: it counts the ES entry, 8700.50 + 1000.00 = 9700.50, and leaves
             // out the wood.
             EXPECT_EQ(linhas(a.de312, "1400"), (Linhas{{"1400", "MS000101", "5003702", "9700,50"}}));
             EXPECT_EQ(linhas(a.de308, "1010")[0][5], "S");
         }},
    });
}

} // namespace

// The 2009 file (COD_VER 002), blocks 0 and C, for two companies of December 2009: the profile B,
// 0015 and 0150 read from the notes with the registrations as they come (nothing checked, nothing
// staged), C176 after a sale's items, the shapes of C120, C190, C390 and C500 of that layout, C590's
// observation code and the item totals summed before they are truncated.
#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/Leiaute202.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class Bloco0C_202Test : public efdtest::Mes316Test {
public:
    Bloco0C_202Test()
        : Mes316Test("efd202_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido,"
                                " norda_fis.configuracao_exercicio, norda_fis.substituto_tributario") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd202::Leiaute202(), "2009-12-01");
    }

    static std::string modelo(const char* codigo) {
        return std::string("(SELECT md.id_modelo_documento_efd FROM norda_fis.modelo_documento_efd md"
                           " WHERE md.codigo = '") + codigo + "')";
    }

    // Companies 1 (profile A in its register) and 2 in the file's list, the accountant's fiscal year
    // of company 1, and the categories:
    // - sales of model 01: 51 with C176's switch, 52 without it and without 0015's; 53 the consumer
    //   notes of model 02 (C300 to C390); 54 sold utility bills of model 06;
    // - purchases: 41 of model 01 (C110 with 0450, C113 and C120 among them), 43 the utility bills of model 06;
    // all booked, with the switches of block 0's records and of 0460.
    void empresas() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc)"
             " VALUES (1, 2009, '2009-01-01', '2009-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25', 'MS-012345/O-8')");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd)"
             " VALUES (51, 'VENDA', " + modelo("01") + "), (52, 'VENDA SEM RESSARCIMENTO', " + modelo("01") + "),"
             " (53, 'VENDA AO CONSUMIDOR', " + modelo("02") + "), (54, 'FORNECIMENTO DE ENERGIA', " + modelo("06") + ")");
        exec("UPDATE norda_ven.categoria_pedido SET livro_fiscal = 1, efd_registro0015 = 1, efd_registro0150 = 1,"
             " efd_registro0190 = 1, efd_registro0200 = 1, efd_registro0460 = 1");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1, efd_registroc170 = 1, efd_registroc172 = 1,"
             " efd_registroc176 = 1, efd_registroc190 = 1 WHERE sequencial_categoria_pedido = 51");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1, efd_registroc170 = 1, efd_registroc172 = 1,"
             " efd_registroc190 = 1, efd_registro0015 = 0 WHERE sequencial_categoria_pedido = 52");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc300 = 1, efd_registroc310 = 1, efd_registroc320 = 1,"
             " efd_registroc321 = 1, efd_registroc350 = 1, efd_registroc370 = 1, efd_registroc390 = 1"
             " WHERE sequencial_categoria_pedido = 53");
        exec("UPDATE norda_ven.categoria_pedido SET efd_registroc500 = 1, efd_registroc590 = 1"
             " WHERE sequencial_categoria_pedido = 54");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " id_modelo_documento_efd) VALUES (41, 'COMPRA', " + modelo("01") + "), (43, 'ENERGIA ELETRICA', " +
             modelo("06") + ")");
        exec("UPDATE norda_mat.categoria_nota_entrada SET livro_fiscal = 1, efd_registro0015 = 1,"
             " efd_registro0150 = 1, efd_registro0190 = 1, efd_registro0200 = 1, efd_registro0460 = 1");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc100 = 1, efd_registroc110 = 1,"
             " efd_registroc113 = 1, efd_registroc120 = 1, efd_registroc170 = 1, efd_registroc190 = 1,"
             " efd_registro0450 = 1 WHERE sequencial_categoria_entrada = 41");
        exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registroc500 = 1, efd_registroc590 = 1"
             " WHERE sequencial_categoria_entrada = 43");
    }
    void categoria(long nota, int categoria) {
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = CASE tipo_documento WHEN 1 THEN " +
             std::to_string(categoria) + " END, sequencial_categoria_entrada = CASE tipo_documento WHEN 0 THEN " +
             std::to_string(categoria) + " END WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    // The file of the month through the 2009 layout, which passes the block-9 and reference checks.
    std::string gera202(int id) {
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
        return a;
    }
    static Textos de(const std::string& arquivo, const std::string& registro) {
        Textos out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::string t;
            for (std::size_t i = 1; i < l.size(); ++i) t += (i > 1 ? "|" : "") + l[i];
            out.push_back(t);
        }
        return out;
    }
    static std::string codigo(long id) {
        std::string s = std::to_string(id % 1000000);
        return std::string(6 - s.size(), '0') + s;
    }
    // The records under a note, in their order.
    static Textos registros(const Nota& n) {
        Textos out;
        for (const auto& f : n.filhos) out.push_back(f[0]);
        return out;
    }
    static const Nota& nota(const std::vector<Nota>& notas, const std::string& numero) {
        const auto it = std::find_if(notas.begin(), notas.end(), [&](const Nota& n) { return n.c100[7] == numero; });
        if (it == notas.end()) throw std::runtime_error("no C100 of number " + numero);
        return *it;
    }
};

// The layout itself: COD_VER 002, the keys it clears, C176 after C170 among C100's records, no
// staging of 0015 and 0150.
TEST_F(Bloco0C_202Test, TheLayoutsRecordsAndKeys) {
    const efd::Layout& l = efd202::Leiaute202();
    EXPECT_EQ(l.codVer(), "002");
    EXPECT_EQ(l.chavesLimpas, (std::vector<int>{2, 10, 11}));
    const auto& filhos = l.registro("Q_RegistroC100").filhos;
    const auto c170 = std::find(filhos.begin(), filhos.end(), "Q_RegistroC170");
    ASSERT_NE(c170, filhos.end());
    ASSERT_NE(c170 + 1, filhos.end());
    EXPECT_EQ(*(c170 + 1), "Q_RegistroC176");
    for (const char* fora : {"Q_inscricao_estadual_0015", "Q_Inscricao_0150"}) EXPECT_FALSE(l.tem(fora)) << fora;
    for (const auto& f : l.fontes())
        EXPECT_EQ(l.expande(l.registro(f).sql).find("temp_inscricao"), std::string::npos) << f;
    const auto semPasso = [](const std::vector<efd::Passo>& passos) {
        for (const auto& p : passos)
            if (p.nome == "inscricoes0015" || p.nome == "inscricoes0150") return false;
        return true;
    };
    EXPECT_TRUE(semPasso(l.preparacao));
    for (const auto& b : l.blocos) EXPECT_TRUE(semPasso(b.passos)) << b.letra;
}

// Block 0 of both companies:
// - 0000 carries the profile B though company 1's register says A;
// - sales under ST to buyers of São Paulo (two, of both companies) and of Paraná give one 0015 line
//   per state with company 1's own registration there; an ST sale to Rio de Janeiro of a category
//   without 0015's switch and one within the state give none;
// - a participant of two notes is declared once, with the registration of its earlier note as the
//   note has it, though it is not a valid one;
// - a purchase of an item without NCM: nothing goes to keys 7, 8 or 9.
TEST_F(Bloco0C_202Test, TheProfileTheStatesAndTheParticipantsOfBlock0) {
    empresas();
    exec("INSERT INTO norda_fis.substituto_tributario VALUES (1, 'SP', '123.456.789.110'), (1, 'PR', '90.123.456-78'),"
         " (1, 'RJ', '12.345.678'), (2, 'SP', '999.888.777.666')");
    const long sp1 = fx.entidade({.uf = "SP", .nome = "ATACADO PAULISTA LTDA"});
    const long sp2 = fx.entidade({.uf = "SP", .nome = "MERCADO CAMPINAS LTDA"});
    const long pr = fx.entidade({.uf = "PR", .nome = "FRIGORIFICO CURITIBA LTDA"});
    const long rj = fx.entidade({.uf = "RJ", .nome = "ACOUGUE CARIOCA LTDA"});
    const long ms = fx.entidade({.nome = "DISTRIBUIDORA PANTANAL LTDA"});
    const auto st = [&](int empresa, long entidade, const char* dia, int cat) {
        categoria(fx.notaSaida({.empresa = empresa, .entidade = entidade, .modelo = "01", .emissao = dia})
                      .item({.baseSt = "300.00", .aliquotaSt = "18.00", .valorSt = "9.00"})
                      .id(),
                  cat);
    };
    st(1, sp1, "2009-12-03", 51);
    st(2, sp2, "2009-12-04", 51);
    st(1, pr, "2009-12-05", 51);
    st(1, rj, "2009-12-06", 52);
    st(1, ms, "2009-12-07", 51);
    const long mais = fx.notaSaida({.empresa = 1, .entidade = ms, .modelo = "01", .emissao = "2009-12-20"}).item({}).id();
    categoria(mais, 51);
    exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '28.999.999-0' WHERE tipo_documento = 1 AND id_entidade = " +
         std::to_string(ms) + " AND id_nota_fiscal <> " + std::to_string(mais));
    const std::string sebo = fx.produto({.descricao = "SEBO BOVINO INDUSTRIAL", .ncm = ""});
    categoria(fx.notaEntrada({.empresa = 1, .modelo = "01", .emissao = "2009-12-14"})
                  .item({.produto = sebo, .quantidade = "100", .valorUnitario = "3.00"})
                  .id(),
              41);

    const std::string a = gera202(insereApuracao());
    const auto l0000 = linhas(a, "0000");
    ASSERT_EQ(l0000.size(), 1u);
    EXPECT_EQ(l0000[0].at(1), "002");
    EXPECT_EQ(l0000[0].at(13), "B");
    EXPECT_EQ(de(a, "0015"), (Textos{"PR|9012345678", "SP|123456789110"}));
    Textos participantes;
    for (const auto& l : linhas(a, "0150")) participantes.push_back(l.at(1));
    std::vector<long> esperados{sp1, sp2, pr, rj, ms};
    Textos unicos;
    for (const auto& p : participantes)
        if (std::find(unicos.begin(), unicos.end(), p) == unicos.end()) unicos.push_back(p);
    EXPECT_EQ(unicos.size(), participantes.size()) << a;
    for (long p : esperados)
        EXPECT_NE(std::find(participantes.begin(), participantes.end(), std::to_string(p)), participantes.end()) << p;
    for (const auto& l : linhas(a, "0150"))
        if (l.at(1) == std::to_string(ms)) {
            EXPECT_EQ(l.size(), 13u);
            EXPECT_EQ(l.at(6), "289999990");
        }
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave IN (7, 8, 9)"), "0");
    // Block 0's records end the block; C500 takes no sale under the profile B.
    for (const char* fora : {"0300", "0305", "0500", "0600"}) EXPECT_TRUE(linhas(a, fora).empty()) << fora;
}

// C176 after a sale's item section: the last booked entry of its goods under substitution up to the
// sale's day, the one of that sale; a sale of a category without C176's switch and the purchases
// themselves have none. A sale of model 01 writes C172 after each C170.
TEST_F(Bloco0C_202Test, TheLastEntryOfTheGoodsAfterEachSalesItems) {
    empresas();
    const long fornecedor = fx.entidade({.nome = "CURTUME PANTANAL LTDA"});
    const long outro = fx.entidade({.nome = "GRAXARIA SUL LTDA"});
    const std::string sebo = fx.produto({.descricao = "SEBO BOVINO INDUSTRIAL"});
    const auto compra = [&](long entidade, const char* numero, const char* dia, testsupport::ItemDados item) {
        const long n = fx.notaEntrada({.empresa = 1, .entidade = entidade, .modelo = "01", .numero = numero,
                                       .emissao = dia, .entrada = dia})
                           .item(item)
                           .id();
        categoria(n, 41);
        return n;
    };
    // The beef under ST on the 3rd (10 at 20,00, base 240,00) and on the 8th (4 at 25,00, base
    // 120,00); without ST on the 4th; the suet under ST on the 9th.
    compra(fornecedor, "7001", "2009-12-03",
           {.quantidade = "10", .valorUnitario = "20.00", .baseSt = "240.00", .aliquotaSt = "17.00", .valorSt = "6.80"});
    compra(outro, "7002", "2009-12-04", {.quantidade = "6", .valorUnitario = "21.00"});
    compra(outro, "7003", "2009-12-08",
           {.quantidade = "4", .valorUnitario = "25.00", .baseSt = "120.00", .aliquotaSt = "17.00", .valorSt = "3.40"});
    compra(fornecedor, "7004", "2009-12-09",
           {.produto = sebo, .quantidade = "50", .valorUnitario = "3.00", .baseSt = "180.00", .aliquotaSt = "17.00",
            .valorSt = "5.10"});
    // Two sales of beef of category 51 (the 5th, two lines; the 10th), one of category 52.
    const auto venda = [&](const char* numero, const char* dia, int cat, int itens) {
        auto n = fx.notaSaida({.empresa = 1, .modelo = "01", .numero = numero, .emissao = dia});
        for (int i = 0; i < itens; ++i) n.item({.quantidade = "2", .valorUnitario = "30.00"});
        categoria(n.id(), cat);
    };
    venda("101", "2009-12-05", 51, 2);
    venda("102", "2009-12-10", 51, 1);
    venda("103", "2009-12-10", 52, 1);

    const std::string a = gera202(insereApuracao());
    const auto ns = notas(a);
    const Nota& v1 = nota(ns, "101");
    EXPECT_EQ(registros(v1), (Textos{"C170", "C172", "C170", "C172", "C176", "C190"}));
    EXPECT_EQ(v1.de("C176"), (std::vector<Textos>{{"C176", "01", "7001", "1", "03122009", std::to_string(fornecedor),
                                                   "10,000", "20,000", "24,000"}}));
    const Nota& v2 = nota(ns, "102");
    EXPECT_EQ(registros(v2), (Textos{"C170", "C172", "C176", "C190"}));
    EXPECT_EQ(v2.de("C176"), (std::vector<Textos>{{"C176", "01", "7003", "1", "08122009", std::to_string(outro),
                                                   "4,000", "25,000", "30,000"}}));
    EXPECT_EQ(registros(nota(ns, "103")), (Textos{"C170", "C172", "C190"}));
    for (const char* c : {"7001", "7002", "7003", "7004"}) EXPECT_TRUE(nota(ns, c).de("C176").empty()) << c;
    EXPECT_EQ(linhas(a, "C176").size(), 2u);
}

// The purchases' records: of two notes with a text, of origins DS and DE, only the DE one has C113;
// a note with PIS on two lines has one C120 of five fields (type 1, the note's number, its lines'
// sums); C100's series as stored; C190 ends at VL_IPI.
TEST_F(Bloco0C_202Test, TheReturnsImportsAndSummariesOfThePurchases) {
    empresas();
    const auto compra = [&](const char* numero, const char* serie, const char* origem) {
        const long n = fx.notaEntrada({.empresa = 1, .modelo = "01", .serie = serie, .numero = numero,
                                       .emissao = "2009-12-07", .observacoes = "MERCADORIA DEVOLVIDA"})
                           .item({.quantidade = "3", .valorUnitario = "10.00"})
                           .item({.quantidade = "1", .valorUnitario = "7.77"})
                           .id();
        categoria(n, 41);
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET origem = '") + origem +
             "', informacoes_adicionais_fisco = observacoes WHERE id_nota_fiscal = " + std::to_string(n));
        return n;
    };
    compra("8001", "1", "DS");
    const long de = compra("8002", "1 A", "DE");

    const std::string a = gera202(insereApuracao());
    const auto ns = notas(a);
    EXPECT_TRUE(nota(ns, "8001").de("C113").empty()) << a;
    const auto c113 = nota(ns, "8002").de("C113");
    ASSERT_EQ(c113.size(), 1u);
    EXPECT_EQ(c113[0].at(7), "8002");
    EXPECT_EQ(nota(ns, "8002").c100.at(6), "1 A");
    for (const char* numero : {"8001", "8002"}) {
        const auto c120 = nota(ns, numero).de("C120");
        ASSERT_EQ(c120.size(), 1u) << numero;
        EXPECT_EQ(c120[0].size(), 5u);
        EXPECT_EQ(c120[0].at(1), "1");
        EXPECT_EQ(c120[0].at(2), numero);
    }
    const auto soma = [&](const char* coluna) {
        return value("SELECT replace(to_char(trunc(sum(" + std::string(coluna) +
                     "), 2), 'FM9999999999999990.00'), '.', ',') FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
                     std::to_string(de));
    };
    const auto c120 = nota(ns, "8002").de("C120").at(0);
    EXPECT_EQ(c120.at(3), soma("valor_pis"));
    EXPECT_EQ(c120.at(4), soma("valor_cofins"));
    EXPECT_NE(c120.at(3), "0,00");
    ASSERT_FALSE(linhas(a, "C190").empty());
    for (const auto& l : linhas(a, "C190")) EXPECT_EQ(l.size(), 11u);
}

// The consumer notes and the utility bills, through the 2009 layout and the 2010 one:
// - two lines of 0,005 of one consumer note: C320's and C390's VL_OPR 0,01 (the 2010 file 0,02),
//   each C370 0,00; C390 ends with an empty COD_OBS;
// - a bill with a complementary text: C590 names its 0460 line; a cancelled bill's C500 has 25
//   fields, the fourteen after DT_DOC empty, and no C590; a sold bill is not written under the
//   profile B.
TEST_F(Bloco0C_202Test, TheTruncatedTotalsAndTheBillsObservations) {
    empresas();
    const long consumidor = fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .numero = "501",
                                          .emissao = "2009-12-09", .observacoes = "ENTREGA NA FAZENDA"})
                                .item({.quantidade = "1", .valorUnitario = "0.005", .cfop = "5102"})
                                .item({.quantidade = "1", .valorUnitario = "0.005", .cfop = "5102"})
                                .id();
    categoria(consumidor, 53);
    exec("UPDATE norda_nfe.item_nota SET total_item = 0.005, base_calculo_icms = 0, valor_icms = 0"
         " WHERE id_nota_fiscal = " + std::to_string(consumidor));
    const long conta = fx.notaEntrada({.empresa = 1, .modelo = "06", .numero = "88123", .emissao = "2009-12-15",
                                       .observacoes = "LEITURA DE NOVEMBRO"})
                           .item({.quantidade = "1", .valorUnitario = "430.00", .cfop = "1252"})
                           .id();
    categoria(conta, 43);
    const long cancelada = fx.notaEntrada({.empresa = 1, .modelo = "06", .numero = "88124", .emissao = "2009-12-16",
                                           .situacao = testsupport::Situacao::Cancelada})
                               .item({.quantidade = "1", .valorUnitario = "120.00", .cfop = "1252"})
                               .id();
    categoria(cancelada, 43);
    categoria(fx.notaSaida({.empresa = 1, .modelo = "06", .numero = "9001", .emissao = "2009-12-17"})
                  .item({.quantidade = "1", .valorUnitario = "50.00", .cfop = "5102"})
                  .id(),
              54);

    const int id = insereApuracao();
    const std::string a = gera202(id);
    const auto c320 = linhas(a, "C320");
    ASSERT_EQ(c320.size(), 1u) << a;
    EXPECT_EQ(c320[0].at(4), "0,01");
    const auto c390 = linhas(a, "C390");
    ASSERT_EQ(c390.size(), 1u);
    EXPECT_EQ(c390[0].size(), 9u);
    EXPECT_EQ(c390[0].at(4), "0,01");
    EXPECT_EQ(c390[0].at(8), "");
    const auto c370 = linhas(a, "C370");
    ASSERT_EQ(c370.size(), 2u);
    for (const auto& l : c370) EXPECT_EQ(l.at(5), "0,00");

    const auto c500 = linhas(a, "C500");
    ASSERT_EQ(c500.size(), 2u) << a;
    for (const auto& l : c500) {
        EXPECT_EQ(l.size(), 25u);
        EXPECT_EQ(l.at(1), "0");
    }
    const auto cancelado = std::find_if(c500.begin(), c500.end(), [](const Textos& l) { return l.at(9) == "88124"; });
    ASSERT_NE(cancelado, c500.end());
    EXPECT_EQ(cancelado->at(5), "02");
    EXPECT_EQ(cancelado->at(10), "16122009");
    for (std::size_t i = 11; i < 25; ++i) EXPECT_EQ(cancelado->at(i), "") << i;
    const auto c590 = linhas(a, "C590");
    // The bill bought alone: the cancelled one has no line under it.
    ASSERT_EQ(c590.size(), 1u);
    EXPECT_EQ(c590[0].size(), 11u);
    EXPECT_EQ(c590[0].back(), codigo(conta));
    const Textos l0460 = de(a, "0460");
    EXPECT_NE(std::find(l0460.begin(), l0460.end(), codigo(conta) + "|LEITURA DE NOVEMBRO"), l0460.end()) << a;
    for (const auto& l : c590) {
        if (l.back().empty()) continue;
        EXPECT_NE(std::find_if(l0460.begin(), l0460.end(),
                               [&](const std::string& t) { return t.rfind(l.back() + "|", 0) == 0; }),
                  l0460.end())
            << l.back();
    }

    // The 2010 file rounds each line before it sums them.
    usaLeiaute(efd003::Leiaute003(), "2009-12-01");
    const std::string a003 = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(a003));
    ASSERT_EQ(linhas(a003, "C390").size(), 1u);
    EXPECT_EQ(linhas(a003, "C390")[0].at(4), "0,02");
    EXPECT_EQ(linhas(a003, "C320").at(0).at(4), "0,02");
}

// A consumer note totalled by C350 and C390 alone (its category has no C300 or C320), with a
// complementary text: C390 names no observation in this layout, so 0460 declares none for it; the
// observation pass takes only the summaries' notes.
TEST_F(Bloco0C_202Test, AConsumerNotesTotalDeclaresNoObservation) {
    empresas();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " livro_fiscal, efd_registro0150, efd_registro0190, efd_registro0200, efd_registro0460, efd_registroc350,"
         " efd_registroc370, efd_registroc390) VALUES (55, 'VENDA AO CONSUMIDOR DO BALCAO', " + modelo("02") +
         ", 1, 1, 1, 1, 1, 1, 1, 1)");
    const long venda = fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .numero = "501",
                                     .emissao = "2009-12-09", .observacoes = "RETIRADA NO BALCAO"})
                           .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"})
                           .id();
    categoria(venda, 55);
    const int id = insereApuracao();
    const std::string a = gera202(id);
    ASSERT_EQ(linhas(a, "C350").size(), 1u) << a;
    const auto c390 = linhas(a, "C390");
    ASSERT_EQ(c390.size(), 1u);
    EXPECT_EQ(c390[0].back(), "");
    EXPECT_EQ(de(a, "0460"), Textos{}) << a;
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 3 AND numero = " + std::to_string(venda)), "0");
}

} // namespace

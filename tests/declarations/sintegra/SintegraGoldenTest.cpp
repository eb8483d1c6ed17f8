#include "tests/declarations/sintegra/SintegraFixture.h"
#include "tests/support/Golden.h"
#include "platform/text/Strings.h"
#include "tests/support/SmallDisk.h"

#include <map>
#include <set>

namespace {

using namespace sintegratest;
using testsupport::MatchesGolden;
using testsupport::readFile;

// The type of a line as record 90 counts it.
std::string tipo(const std::string& linha) {
    return linha.substr(0, 2);
}

// Every line is 126 characters, each pair of record 90 is the number of lines of its type, the
// grand total the number of lines; the second 90 line is the last.
// Every product code of a 77 line has its 75 line, and with "Tipo 54, 75" cleared (`so77`) the 75
// lines are those products only.
void verificaProdutos77(const std::vector<std::string>& linhas, bool so77) {
    std::set<std::string> de77, de75;
    for (const std::string& l : linhas) {
        if (tipo(l) == "77") de77.insert(text::Trim(l.substr(40, 11)));
        if (tipo(l) == "75") de75.insert(text::Trim(l.substr(18, 14)));
    }
    de77.erase("");
    for (const std::string& p : de77)
        EXPECT_TRUE(de75.count(p)) << "77 product " << p << " has no 75 line";
    if (so77) {
        EXPECT_EQ(de75, de77);
    }
}

void verificaTotais(const std::vector<std::string>& linhas) {
    ASSERT_GE(linhas.size(), 4u);
    std::map<std::string, int> porTipo;
    for (const auto& l : linhas) {
        EXPECT_EQ(l.size(), 126u) << l;
        ++porTipo[tipo(l)];
    }
    const std::string& a = linhas[linhas.size() - 2];
    const std::string& b = linhas.back();
    ASSERT_EQ(tipo(a), "90");
    ASSERT_EQ(tipo(b), "90");
    for (const std::string* l : {&a, &b})
        for (std::size_t p = 30; p + 10 <= (l == &a ? 120u : 90u); p += 10) {
            const std::string t = l->substr(p, 2);
            EXPECT_EQ(std::stoi(l->substr(p + 2, 8)), porTipo[t]) << "type " << t;
        }
    EXPECT_EQ(b.substr(90, 2), "99");
    EXPECT_EQ(std::stoi(b.substr(92, 8)), static_cast<int>(linhas.size()));
}

class SintegraGoldenTest : public SintegraTest {
protected:
    // The MS month: sales with an accessory expense and under substitution, a cancelled sale, a complementary note, a
    // transport document without its book row, a telecommunication note, cash-register sales, an
    // export; purchases with freight and with IPI, a purchase typed without lines, a cattle purchase; stock at
    // the base date; a voided CT-e number; the software house's settings.
    void mesMS() {
        const long sp = participante("SP", 'J', "60.746.948/0001-12", "110.042.490.114");
        const long ms = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
        const long produtor = participante("MS", 'F', "123.456.789-09", "123.456.789-SSP/MS");
        const std::string boi = fx.produto({.descricao = "BOI GORDO", .unidade = "CB", .ncm = "01022990"});
        const std::string carne = fx.produto({.descricao = "CARNE BOVINA\r\nDESOSSADA RESFRIADA"});
        const std::string sebo = fx.produto({.descricao = "SEBO BOVINO", .ncm = "15021019"});

        fx.notaSaida({.empresa = kMS, .entidade = sp, .numero = "5001", .emissao = "2024-03-04"})
            .item({.produto = carne, .quantidade = "100", .valorUnitario = "30.00"})
            .item({.produto = sebo, .quantidade = "40", .valorUnitario = "4.50"});
        exec("UPDATE norda_ven.item_saida_produto SET despesas_acessorias = 12.30 WHERE numero_item = 2");
        fx.notaSaida({.empresa = kMS, .entidade = ms, .numero = "5002", .emissao = "2024-03-05",
                      .situacao = testsupport::Situacao::Cancelada})
            .item({.produto = carne});
        fx.notaSaida({.empresa = kMS, .entidade = ms, .numero = "5003", .emissao = "2024-03-06", .finalidade = 2})
            .item({.produto = carne, .quantidade = "0", .valorUnitario = "0", .baseIcms = "150.00"});
        fx.notaSaida({.empresa = kMS, .entidade = sp, .modelo = "57", .numero = "871", .emissao = "2024-03-07"})
            .item({.quantidade = "1", .valorUnitario = "850.00", .cfop = "6353"});
        fx.notaSaida({.empresa = kMS, .entidade = ms, .modelo = "22", .serie = "U", .numero = "12",
                      .emissao = "2024-03-08"})
            .item({.quantidade = "1", .valorUnitario = "99.90", .cfop = "5303"});
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, operacao)"
             " VALUES (91, 'VENDA BALCAO', 'V') ON CONFLICT (sequencial_categoria_pedido) DO UPDATE SET operacao = 'V'");
        for (const char* numero : {"301", "302"}) {
            const long n = fx.notaSaida({.empresa = kMS, .modelo = "02", .serie = "D1", .numero = numero,
                                         .emissao = "2024-03-09"})
                               .item({.produto = sebo, .quantidade = "2", .valorUnitario = "5.00"})
                               .id();
            exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 91 WHERE id_nota_fiscal = " +
                 std::to_string(n));
        }
        const long exterior = participante("EX", 'E', "00000000000");
        const long exportacao = fx.notaSaida({.empresa = kMS, .entidade = exterior, .numero = "5010",
                                              .emissao = "2024-03-20"})
                                    .item({.produto = carne, .quantidade = "1000", .valorUnitario = "28.00",
                                           .cfop = "7101", .aliquotaIcms = "0"})
                                    .id();
        exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, codigo_pais) VALUES (1, " +
             std::to_string(exportacao) + ", 160)");
        exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_sd, data_sd,"
             " data_aprovacao_documento, numero_bl, data_bl, data_averbacao_sd) VALUES (1, 302, '24/0123456-001',"
             " '2240012345-6', '2024-03-18', '2024-03-19', 'MAEU240312', '2024-03-22', '2024-03-25')");
        exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda) VALUES (1, 1, 1)");

        fx.notaEntrada({.empresa = kMS, .entidade = sp, .numero = "44001", .emissao = "2024-03-02",
                        .entrada = "2024-03-03"})
            .item({.produto = sebo, .quantidade = "500", .valorUnitario = "3.00", .frete = "80.00"});
        fx.notaEntrada({.empresa = kMS, .entidade = ms, .numero = "44002", .emissao = "2024-03-11"});
        // Packaging bought with IPI from SP, and a sale to SP under substitution.
        fx.notaEntrada({.empresa = kMS, .entidade = sp, .numero = "44003", .emissao = "2024-03-14"})
            .item({.produto = sebo, .quantidade = "100", .valorUnitario = "2.00", .aliquotaIpi = "10"});
        fx.notaSaida({.empresa = kMS, .entidade = sp, .numero = "5004", .emissao = "2024-03-15"})
            .item({.produto = carne, .quantidade = "10", .valorUnitario = "30.00", .baseSt = "390.00",
                   .aliquotaSt = "18", .valorSt = "34.20"});
        const long gado = fx.notaEntrada({.empresa = kMS, .entidade = produtor, .modelo = "04", .numero = "7788",
                                          .emissao = "2024-03-12"})
                              .item({.produto = boi, .quantidade = "18", .valorUnitario = "3150.00",
                                     .cfop = "1101", .aliquotaIcms = "0"})
                              .id();
        const std::string g = std::to_string(gado);
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'F', id_propriedade_rural = 1 WHERE id_nota_fiscal = " + g);
        exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, inscricao_produtor) VALUES"
             " (1, 'FAZENDA BOA VISTA', '283001234') ON CONFLICT (id_propriedade_rural) DO NOTHING");
        exec("INSERT INTO norda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_nota_fiscal)"
             " VALUES (1, 302, " + g + ")");
        exec("INSERT INTO norda_pec.recebimento_gado VALUES (1, 1)");
        exec("INSERT INTO norda_pec.pesagem_gado VALUES (1, 1)");
        exec("INSERT INTO norda_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado,"
             " id_propriedade_rural, numero_nota_fiscal_produtor) VALUES (1, 1, 1, '000123')");

        exec("INSERT INTO norda_ven.parametros (codigo_empresa, tabela_preco_estoque) VALUES (302, 7)");
        exec("UPDATE norda_ven.produto SET sequencial_produto = 40 WHERE codigo_produto = '" + carne + "'");
        exec("INSERT INTO norda_mat.posicao_estoque SELECT 302, codigo_material, '2024-03-31', 1250.5"
             " FROM norda_ven.produto WHERE codigo_produto = '" + carne + "'");
        exec("INSERT INTO norda_ven.preco_tabela VALUES (7, 40, '2024-01-01', 27.35)");
        exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (302, '1', '000900', '2024-03-15')");
        exec("UPDATE norda.config_norda SET sintegra_sf_nome = 'SOFTFISCAL SISTEMAS LTDA',"
             " sintegra_sf_cnpj = '11222333000181', sintegra_sf_cpf_tecnico = '12345678909',"
             " sintegra_sf_fone = '67999990000', sintegra_sf_email = 'suporte@softfiscal.com.br'");
    }

    // The SP month of the GRF mode: a GRF-flagged purchase of three items with its book row, carrier
    // and plate; a sale and a transport document (both left out); a voided CT-e number.
    long mesSPGRF() {
        const long rj = participante("RJ", 'J', "33.000.167/0001-01", "81.234.567");
        const std::string a = fx.produto({.descricao = "EMBALAGEM A"});
        const std::string b = fx.produto({.descricao = "EMBALAGEM B"});
        const std::string c = fx.produto({.descricao = "EMBALAGEM C"});
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, registro_88_grf)"
             " VALUES (10, 'COMPRA GRF', 1)");
        const long n = fx.notaEntrada({.empresa = kSP, .entidade = rj, .numero = "88001", .emissao = "2024-03-13",
                                       .entrada = "2024-03-14"})
                           .item({.produto = a, .quantidade = "10", .valorUnitario = "2.00", .baseSt = "30.00",
                                  .aliquotaSt = "18", .valorSt = "5.40"})
                           .item({.produto = b, .quantidade = "20", .valorUnitario = "3.00"})
                           .item({.produto = c, .quantidade = "30", .valorUnitario = "4.00"})
                           .id();
        const std::string id = std::to_string(n);
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 10, placa_veiculo = 'ABC 1D23',"
             " uf_placa = 'RJ' WHERE id_nota_fiscal = " + id);
        exec("INSERT INTO norda_mat.fornecedor (id_entidade) VALUES (" + std::to_string(rj) +
             ") ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_ven.transportadora (id_transportadora, nome, cgc, uf, inscricao_estadual,"
             " placa_veiculo, uf_placa) VALUES (1, 'TRANSPORTES RAPIDO LTDA', '04.252.011/0001-10', 'SP',"
             " '110.042.490.114', 'XYZ9A88', 'SP') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.modalidade_transporte VALUES (1, 1, 'RODOVIARIO', 1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro, tipo_frete, id_transportadora,"
             " id_modalidade_transporte) VALUES (" + id + ", '2024-03-14', 'F', 1, 1)");
        exec("INSERT INTO norda_fis.produto_sefaz_grf SELECT codigo_material, 'SEFAZ' || codigo_material"
             " FROM norda_ven.produto WHERE codigo_produto = '" + a + "'");
        fx.notaSaida({.empresa = kSP, .entidade = rj, .numero = "9001"}).item({.produto = a});
        fx.notaSaida({.empresa = kSP, .entidade = rj, .modelo = "57", .numero = "9002"})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6353"});
        exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (301, '2', '001234567', '2024-03-21')");
        return n;
    }
};

TEST_F(SintegraGoldenTest, MatoGrossoDoSulMonthWithItemsInventoryAndBothLists) {
    mesMS();
    auto* f = forma(kMS);
    f->CheckBox1->SetChecked(true);
    f->CheckBox2->SetChecked(true);
    f->Edit_Data_Base->SetDate(text::makeDateTime(2024, 3, 31));
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(MatchesGolden(bytes, "declarations/sintegra/golden/Sintegra-MS-03.txt"));
    verificaTotais(linhas(arquivo()));
    verificaProdutos77(linhas(arquivo()), false);
    EXPECT_TRUE(MatchesGolden(readFile(lista(TF_ExportacaoSintegra::kArquivoInconsistencia54)),
                              "declarations/sintegra/golden/Inconsistencia-Registro54.txt"));
    EXPECT_TRUE(MatchesGolden(readFile(lista(TF_ExportacaoSintegra::kArquivoInconsistencia71)),
                              "declarations/sintegra/golden/Inconsistencia-Registro71.txt"));
    EXPECT_TRUE(f->b_Inconsistencia->Visible());

    // A second run with the options cleared counts none of their lines, whatever the first counted;
    // the record-54 list of the first run stays.
    f->CheckBox1->SetChecked(false);
    f->CheckBox2->SetChecked(false);
    gera(*f);
    const auto l = linhas(arquivo());
    verificaTotais(l);
    for (const auto& linha : l)
        EXPECT_TRUE(tipo(linha) != "54" && tipo(linha) != "74") << linha;
    verificaProdutos77(l, true);
    EXPECT_TRUE(std::filesystem::exists(lista(TF_ExportacaoSintegra::kArquivoInconsistencia54)));
    f->Release();
}

TEST_F(SintegraGoldenTest, SaoPauloMonthInGrfMode) {
    mesSPGRF();
    auto* f = forma(kSP);
    ASSERT_TRUE(f->CheckBox3->Visible());
    f->CheckBox3->SetChecked(true);
    gera(*f);
    EXPECT_TRUE(MatchesGolden(readFile(arquivo()), "declarations/sintegra/golden/Sintegra-SP-GRF-03.txt"));
    const auto l = linhas(arquivo());
    verificaTotais(l);
    std::vector<std::string> c, d, setenta;
    for (const auto& linha : l) {
        if (linha.starts_with("88C")) c.push_back(linha);
        if (linha.starts_with("88D")) d.push_back(linha);
        if (linha.starts_with("70")) setenta.push_back(linha);
    }
    EXPECT_EQ(c.size(), 3u);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], d[1]);
    EXPECT_EQ(d[1], d[2]);
    // Only the voided CT-e number: the company's own transport document is left out.
    ASSERT_EQ(setenta.size(), 1u);
    EXPECT_EQ(setenta[0].substr(125), "4");
    f->Release();
}

TEST_F(SintegraGoldenTest, SaoPauloGrfMonthWhoseEntriesAreAllCancelled) {
    const long n = mesSPGRF();
    exec("UPDATE norda_nfe.nota_fiscal SET codigo_status_sefaz = 101 WHERE id_nota_fiscal = " + std::to_string(n));
    auto* f = forma(kSP);
    f->CheckBox3->SetChecked(true);
    gera(*f);
    EXPECT_TRUE(MatchesGolden(readFile(arquivo()), "declarations/sintegra/golden/Sintegra-SP-GRF-cancelado-03.txt"));
    const auto l = linhas(arquivo());
    verificaTotais(l);
    int m = 0;
    for (const auto& linha : l)
        if (linha.starts_with("88")) {
            EXPECT_EQ(linha.substr(0, 17), "88M61585865000151");
            ++m;
        }
    EXPECT_EQ(m, 1);
    f->Release();
}

// No GRF entry at all: the one 88 M line takes the declarant's CNPJ and stays whole.
TEST_F(SintegraGoldenTest, GrfMonthWithoutEntriesWritesAWholeNoMovementLine) {
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, registro_88_grf)"
         " VALUES (10, 'COMPRA GRF', 1)");
    auto* f = forma(kSP);
    f->CheckBox3->SetChecked(true);
    gera(*f);
    const auto l = linhas(arquivo());
    verificaTotais(l);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[2], "88M61585865000151Sem Movimento de Entradas/Saidas  " + std::string(75, ' '));
    f->Release();
}

// The accountant of the head company's fiscal year that holds the period's end, with the entity of
// the same name.
TEST_F(SintegraGoldenTest, TheAccountantOfTheHeadCompanysFiscalYear) {
    fx.empresa({.codigo = 303, .uf = "MS", .razaoSocial = "FRIGORIFICO PANTANAL MATRIZ S/A",
                .cnpj = "03.774.819/0002-85", .inscricao = "28.346.218-1"});
    exec("INSERT INTO norda_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (303, 302)");
    exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
         " contador_nome, contador_crc) VALUES (303, 2024, '2024-01-01', '2024-12-31', 'MARIA CONTADORA',"
         " 'MS-012345'), (303, 2023, '2023-01-01', '2023-12-31', 'JOAO ANTIGO', 'MS-000001')");
    const long e = fx.entidade({.tipo = 'F', .nome = "MARIA CONTADORA", .documento = "529.982.247-25"});
    exec("UPDATE norda_ven.entidade SET telefone = '(67) 3321-4000', email = 'maria@contab.com.br'"
         " WHERE codigo_entidade = " + std::to_string(e));
    auto* f = forma(kMS);
    gera(*f);
    std::vector<std::string> ec;
    for (const auto& linha : linhas(arquivo()))
        if (linha.starts_with("88EC")) ec.push_back(linha);
    ASSERT_EQ(ec.size(), 1u);
    EXPECT_EQ(ec[0], "88ECMARIA CONTADORA" + std::string(24, ' ') + "52998224725MS-012345 06733214000" +
                         "maria@contab.com.br" + std::string(31, ' ') + "1");
    f->Release();
}

} // namespace

// Layout 3.0.6 (COD_VER 015, the months of 2021): its window and the run's cases, each difference
// from layout 3.0.8 beside 3.0.8's line, each month written both ways.
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/U_ExportacaoEFD306.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/frame/FormBasesSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;
using testsupport::Situacao;

class Leiaute306Test : public efdtest::Mes316Test {
protected:
    Leiaute306Test()
        : Mes316Test("efd306_",
                     ", norda_fin.pdv, norda_pdv.cartao_operadora, norda_pec.pecuarista, norda_mat.almoxarifado,"
                     " norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie, norda_pec.ordem_compra_gado,"
                     " norda_pcp.tabela_pcp, norda_pcp.linha_producao, norda_pcp.grupo_produto, norda_ven.item_pedido,"
                     " norda_mat.familia",
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
    }

    // The month's file through layout 3.0.6, with a consistent block 9 and the field counts of 015.
    std::string arquivo(int id) {
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        return a;
    }
    // The same month through layout 3.0.8 (its 0000 says 016).
    std::string arquivo308(int id) {
        usaLeiaute(efd308::Leiaute308(), "2021-12-01");
        const std::string a = gera(id);
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        return a;
    }

    // Some fields of each line of one record.
    static Linhas campos(const std::string& arquivo, const std::string& registro, const std::vector<size_t>& quais) {
        Linhas out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::vector<std::string> c;
            for (size_t i : quais)
                c.push_back(i < l.size() ? l[i] : "(none)");
            out.push_back(c);
        }
        return out;
    }

    // Card receipts of the month's NFC-e through two operators: CREDPAG by credit (60,00 and 100,00)
    // and debit (40,00) cards, REDE by credit (72,35); a receipt of January, a cancelled note's and
    // one of a fee of no type.
    void cartoes() {
        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1");
        const long credpag = fx.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        const long rede = fx.entidade({.nome = "REDECARTAO MEIOS DE PAGAMENTO LTDA"});
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) +
             "), (2, 'REDE', " + std::to_string(rede) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa (id_cartao_tarifa, id_cartao_operadora, descricao, percentual_tarifa,"
             " tipo_tarifa) VALUES (11, 1, 'CREDITO', 2.5, 'C'), (12, 1, 'DEBITO', 1.2, 'D'),"
             " (21, 2, 'CREDITO', 2.9, 'C'), (22, 2, 'VOUCHER', 3, NULL)");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (1, 1, 'CAIXA LOJA')");
        int cupom = 0;
        auto recebe = [&](const char* emissao, std::vector<std::pair<int, const char*>> pagos,
                          Situacao s = Situacao::Autorizada) {
            const long n = fx.notaSaida({.modelo = "65", .serie = "2", .emissao = emissao, .situacao = s})
                               .item({.quantidade = "2", .valorUnitario = "50.00"})
                               .id();
            ++cupom;
            exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" +
                 std::to_string(cupom) + ", " + std::to_string(n) + ", 1)");
            for (auto [tarifa, valor] : pagos)
                exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (" + std::to_string(cupom * 10 + tarifa % 10) +
                     ", " + std::to_string(cupom) + ", " + std::to_string(tarifa) + ", " + valor + ")");
        };
        recebe("2021-12-05", {{11, "60.00"}, {12, "40.00"}});
        recebe("2021-12-31 18:40:00", {{11, "100.00"}});
        recebe("2021-12-14", {{21, "72.35"}, {22, "10.00"}});
        recebe("2022-01-01", {{21, "100.00"}});
        recebe("2021-12-20", {{11, "100.00"}}, Situacao::Cancelada);
    }
};

// The window of code 015: the 3.1.6 window's design over layout 3.0.6, with six lists of
// inconsistencies (no intermediary of 1601's receipts, no bank agency; the entries without their code).
TEST_F(Leiaute306Test, TheWindowOfLayout306) {
    const int id = apuracao();
    auto* f = ui::CreateForm<TF_ExportacaoEFD306>(nullptr, 1, id, 0, *text::strToDateTime("2021-12-01"),
                                                  *text::strToDateTime("2021-12-31"),
                                                  "  " + (pasta / "EFD.txt").string(), db::Variant());
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 3.0.6");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD306");
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    const std::string sql = f->Q_Inscricao.SQL.Text();
    EXPECT_EQ(sql.find("CNPJ do Intermediador sem Cadastro de Entidade"), std::string::npos);
    EXPECT_EQ(sql.find("Agência do Intermediador"), std::string::npos);
    std::size_t listas = 0;
    for (std::size_t p = sql.find("UNION ALL"); p != std::string::npos; p = sql.find("UNION ALL", p + 1))
        ++listas;
    // The first five lists, the entries E111 writes without an adjustment code, the accounts the
    // records name that the plan does not hold and the exports without their notes.
    EXPECT_EQ(listas + 1, 8u);
    EXPECT_NE(sql.find("Lançamentos da Apuração sem Código de Ajuste da EFD"), std::string::npos);
    EXPECT_NE(sql.find("Contas Contábeis Informadas nos Registros e não Cadastradas no Plano de Contas"),
              std::string::npos);
    EXPECT_NE(sql.find("Exportações sem Itens de Notas Fiscais de Exportação (Registro 1105)"), std::string::npos);
    f->Release();
}

// The run's cases of layout 3.0.6, each against 3.0.8's line.
TEST_F(Leiaute306Test, TheRunsCases) {
    struct Caso {
        const char* nome;
        std::function<void()> verifica;
    };
    const std::vector<Caso> casos = {
        {"015 in 0000; 016 through 3.0.8",
         [&] {
             const int id = apuracao();
             EXPECT_EQ(linhas(arquivo(id), "0000")[0][1], "015");
             EXPECT_EQ(linhas(arquivo308(id), "0000")[0][1], "016");
         }},
        {"1600 per operator by the fee's type in place of 1601 per operator and intermediary; IND_CART from it; "
         "the operators in 0150",
         [&] {
             const int id = apuracao();
             cartoes();
             const std::string a = arquivo(id);
             const std::string credpag =
                 value("SELECT codigo_entidade FROM norda_pdv.cartao_operadora WHERE id_cartao_operadora = 1");
             const std::string rede =
                 value("SELECT codigo_entidade FROM norda_pdv.cartao_operadora WHERE id_cartao_operadora = 2");
             EXPECT_EQ(linhas(a, "1600"),
                       (Linhas{{"1600", credpag, "160,00", "40,00"}, {"1600", rede, "72,35", "0,00"}}));
             EXPECT_TRUE(linhas(a, "1601").empty());
             EXPECT_EQ(linhas(a, "1010")[0][7], "S");
             EXPECT_TRUE(temLinha(a, "0150", 1, credpag));
             EXPECT_TRUE(temLinha(a, "0150", 1, rede));
             const std::string b = arquivo308(id);
             EXPECT_TRUE(linhas(b, "1600").empty());
             EXPECT_EQ(campos(b, "1601", {1, 3}), (Linhas{{credpag, "200,00"}, {rede, "82,35"}}));
             // Without receipts: no 1600 and IND_CART "N".
             exec("DELETE FROM norda_pdv.cupom_recebimento");
             const std::string c = arquivo(id);
             EXPECT_TRUE(linhas(c, "1600").empty());
             EXPECT_EQ(linhas(c, "1010")[0][7], "N");
             EXPECT_FALSE(temLinha(c, "0150", 1, credpag));
         }},
        {"0150: a producer's registration by the property with the producer's CNPJ as recorded, for incoming "
         "participants only; 016 also by the digits, the note's property and the outgoing customer's; "
         "an address cut to 60 in both",
         [&] {
             const int id = apuracao();
             const long exato = fx.entidade({.tipo = 'F', .nome = "PRODUTOR EXATO"});
             const long digitos = fx.entidade({.tipo = 'F', .nome = "PRODUTOR DIGITOS"});
             const long cliente = fx.entidade({.tipo = 'F', .nome = "PRODUTOR CLIENTE"});
             const std::string longo(70, 'R');
             exec("UPDATE norda_ven.entidade SET cpf_cnpj = '529.982.247-25', endereco = '" + longo + "', bairro = '" +
                  std::string(60, 'B') + "' WHERE codigo_entidade = " + std::to_string(digitos));
             for (long e : {exato, digitos, cliente})
                 exec("INSERT INTO norda_pec.pecuarista (id_entidade, tipo_pessoa) VALUES (" + std::to_string(e) +
                      ", 'F')");
             exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, id_entidade, cnpj,"
                  " inscricao_produtor) SELECT 1, 'SITIO EXATO', e.codigo_entidade, e.cpf_cnpj, '283000011'"
                  " FROM norda_ven.entidade e WHERE e.codigo_entidade = " +
                  std::to_string(exato));
             exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, id_entidade, cnpj,"
                  " inscricao_produtor) VALUES (2, 'SITIO DIGITOS', " +
                  std::to_string(digitos) + ", '52998224725', '283000022')");
             exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, id_entidade, cnpj,"
                  " inscricao_produtor) SELECT 3, 'SITIO CLIENTE', e.codigo_entidade, e.cpf_cnpj, '283000033'"
                  " FROM norda_ven.entidade e WHERE e.codigo_entidade = " +
                  std::to_string(cliente));
             fx.notaEntrada({.entidade = exato, .emissao = "2021-12-03"}).item();
             fx.notaEntrada({.entidade = digitos, .emissao = "2021-12-04"}).item();
             fx.notaSaida({.entidade = cliente, .emissao = "2021-12-05"}).item();
             const auto ies = [&](const std::string& a) {
                 Linhas out;
                 for (long e : {exato, digitos, cliente})
                     for (const auto& l : linhas(a, "0150"))
                         if (l[1] == std::to_string(e)) out.push_back({l[1], l[6]});
                 return out;
             };
             const std::string a = arquivo(id), b = arquivo308(id);
             EXPECT_EQ(ies(a), (Linhas{{std::to_string(exato), "283000011"},
                                       {std::to_string(digitos), ""},
                                       {std::to_string(cliente), ""}}));
             EXPECT_EQ(ies(b), (Linhas{{std::to_string(exato), "283000011"},
                                       {std::to_string(digitos), "283000022"},
                                       {std::to_string(cliente), "283000033"}}));
             for (const std::string& f : {a, b})
                 for (const auto& l : linhas(f, "0150"))
                     if (l[1] == std::to_string(digitos)) {
                         EXPECT_EQ(l[9], std::string(60, 'R'));
                         EXPECT_EQ(l[12], std::string(60, 'B'));
                     }
         }},
        {"0200: an item without material has no inventory unit; 016 takes its line's",
         [&] {
             const int id = apuracao();
             const std::string servico = fx.produto({.descricao = "SERVICO DE DESOSSA"});
             const long nota = fx.notaEntrada({.emissao = "2021-12-07"}).item({.produto = servico}).id();
             exec("UPDATE norda_ven.produto SET codigo_material = NULL WHERE codigo_produto = '" + servico + "'");
             exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('SV', 'SERVICO')"
                  " ON CONFLICT DO NOTHING");
             exec("UPDATE norda_nfe.item_nota SET codigo_material = NULL, unidade_medida = 'SV' WHERE id_nota_fiscal "
                  "= " +
                  std::to_string(nota));
             const auto unid = [&](const std::string& a) {
                 for (const auto& l : linhas(a, "0200"))
                     if (l[1] == servico) return l[5];
                 return std::string("(none)");
             };
             EXPECT_EQ(unid(arquivo(id)), "");
             EXPECT_EQ(unid(arquivo308(id)), "SV");
         }},
        {"0220: only the units with a conversion, with its greatest factor, without bar code; 016 every unit of "
         "the lines (factor 1 without a conversion) with its bar code",
         [&] {
             const int id = apuracao();
             exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('CX', 'CAIXA'),"
                  " ('PC', 'PECA') ON CONFLICT DO NOTHING");
             const long nota = fx.notaEntrada({.emissao = "2021-12-09"}).item().item().item().id();
             const std::string material = value(
                 "SELECT codigo_material FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + std::to_string(nota) +
                 " AND numero_item = 1");
             exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao)"
                  " VALUES (" +
                  material + ", 'CX', 18.5)");
             exec("UPDATE norda_nfe.item_nota SET unidade_medida = CASE numero_item WHEN 1 THEN 'CX' WHEN 2 THEN 'PC'"
                  " ELSE unidade_medida END, codigo_gtin = '7891234567895' WHERE id_nota_fiscal = " +
                  std::to_string(nota));
             EXPECT_EQ(linhas(arquivo(id), "0220"), (Linhas{{"0220", "CX", "18,5"}}));
             EXPECT_EQ(linhas(arquivo308(id), "0220"),
                       (Linhas{{"0220", "CX", "18,5", "7891234567895"}, {"0220", "PC", "1", "7891234567895"}}));
         }},
        {"0460: an observation's line feed is a blank, as in 016",
         [&] {
             const int id = apuracao();
             fx.notaSaida({.emissao = "2021-12-10"}).item().observacao("PRIMEIRA LINHA\nSEGUNDA LINHA\r\nTERCEIRA");
             const Linhas esperadas{{"PRIMEIRA LINHA SEGUNDA LINHA  TERCEIRA"}};
             EXPECT_EQ(campos(arquivo(id), "0460", {2}), esperadas);
             EXPECT_EQ(campos(arquivo308(id), "0460", {2}), esperadas);
         }},
        {"C113: the incoming note a sale gives back, though another company took it in; 016 only the same company's",
         [&] {
             const int id = apuracao();
             const long compra =
                 fx.notaEntrada({.numero = "4711", .emissao = "2021-11-20", .entrada = "2021-11-22"}).item().id();
             const long devolucao =
                 fx.notaSaida({.emissao = "2021-12-06", .finalidade = 4, .observacoes = "DEVOLUCAO DA NOTA 4711"})
                     .item()
                     .id();
             exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + std::to_string(devolucao) + ", " +
                  std::to_string(compra) + ")");
             fx.empresa(
                 {.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .cnpj = "47391258000120"});
             exec("UPDATE norda_nfe.nota_fiscal SET codigo_empresa = 2 WHERE id_nota_fiscal = " +
                  std::to_string(compra));
             EXPECT_EQ(campos(arquivo(id), "C113", {1, 2, 4, 7, 8}), (Linhas{{"0", "1", "55", "4711", "20112021"}}));
             EXPECT_TRUE(linhas(arquivo308(id), "C113").empty());
         }},
        {"C170: its amounts and rates truncated; 016 rounds them",
         [&] {
             const auto& r306 = efd306::Leiaute306().registro("Q_RegistroC170").campos;
             const auto& r308 = efd308::Leiaute308().registro("Q_RegistroC170").campos;
             ASSERT_EQ(r306.formatos.size(), 38u);
             ASSERT_EQ(r308.formatos.size(), 38u);
             // VL_DESC, the ICMS, ST, IPI, PIS and COFINS bases, rates and values.
             const struct {
                 std::size_t campo;
                 const char* valor;
                 const char* truncado;
                 const char* arredondado;
             } valores[] = {{7, "1.005", "1,00", "1,01"},        {12, "100.019", "100,01", "100,02"},
                            {13, "17.005", "17,00", "17,01"},    {14, "17.006", "17,00", "17,01"},
                            {15, "50.555", "50,55", "50,56"},    {16, "12.125", "12,12", "12,13"},
                            {17, "2.999", "2,99", "3,00"},       {21, "80.005", "80,00", "80,01"},
                            {22, "5.005", "5,00", "5,01"},       {23, "4.005", "4,00", "4,01"},
                            {26, "1.65555", "1,6555", "1,6556"}, {29, "1.655", "1,65", "1,66"},
                            {32, "7.60005", "7,6000", "7,6001"}, {35, "7.605", "7,60", "7,61"}};
             for (const auto& v : valores) {
                 SCOPED_TRACE(v.campo);
                 EXPECT_EQ(r306.formatos[v.campo].format(std::string(v.valor)), v.truncado);
                 EXPECT_EQ(r308.formatos[v.campo].format(std::string(v.valor)), v.arredondado);
             }
             // The rest alike: the quantity, the item's value, the codes.
             for (std::size_t i : {1, 4, 6, 9, 10, 11})
                 EXPECT_EQ(r306.formatos[i].format(std::string("3.14159")),
                           r308.formatos[i].format(std::string("3.14159")))
                     << i;
         }},
        {"C197: a purchase's rate difference only by its category's adjustment code, and no presumed credit; the "
         "FUNDERSUL of a sale; 016 also by the note's code and with the sale's presumed credit",
         [&] {
             const int id = apuracao();
             // 016's C197 carries the sale's presumed credit once: the assessment enters it.
             exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 1"
                  " WHERE id_apuracao_icms = " + std::to_string(id));
             exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
             const long outra = fx.entidade({.uf = "SP"});
             fx.notaEntrada({.entidade = outra, .uf = "SP", .emissao = "2021-12-02"})
                 .item({.valorDiferencial = "25.00", .codAjusteDifal = "MS10990002"})
                 .observacao("DIFERENCIAL DE ALIQUOTA");
             const long venda = fx.notaSaida({.emissao = "2021-12-12"})
                                    .item({.quantidade = "10", .valorUnitario = "25.00"})
                                    .observacao("CREDITO PRESUMIDO E FUNDERSUL")
                                    .id();
             exec(
                 "UPDATE norda_ven.item_saida_produto SET aliquota_credito_presumido = 7, base_credito_presumido = 250,"
                 " valor_credito_presumido = 17.50, cod_ajuste_credito_presumido = 'MS10000001', valor_fundersul = 3.10"
                 " WHERE id_nota_fiscal = " +
                 std::to_string(venda));
             const std::string produto = linhas(arquivo(id), "C170").at(0)[2];
             EXPECT_EQ(campos(arquivo(id), "C197", {1, 3, 6}), (Linhas{{"MS70000002", produto, "3,10"}}));
             EXPECT_EQ(campos(arquivo308(id), "C197", {1, 3, 6}), (Linhas{{"MS10990002", produto, "25,00"},
                                                                          {"MS10000001", "", "17,50"},
                                                                          {"MS70000002", produto, "3,10"}}));
         }},
        {"C500: the company's own bill of a profile other than B, whatever its model, in 33 fields; 016 only a "
         "profile A company's bills of 06, 28 and 29",
         [&] {
             const int id = apuracao();
             exec("UPDATE norda_fis.empresa SET perfil_efd = 'C'");
             exec("INSERT INTO norda_mat.natureza_operacao VALUES (5252, 'VENDA DE ENERGIA ELETRICA', 'S', NULL)"
                  " ON CONFLICT DO NOTHING");
             fx.notaSaida({.modelo = "06", .emissao = "2021-12-15"}).item();
             const auto a = linhas(arquivo(id), "C500");
             ASSERT_EQ(a.size(), 1u);
             EXPECT_EQ(a[0].size(), 33u);
             EXPECT_EQ(a[0][4], "06");
             EXPECT_TRUE(linhas(arquivo308(id), "C500").empty());
             exec("UPDATE norda_fis.empresa SET perfil_efd = 'B'");
             EXPECT_TRUE(linhas(arquivo(id), "C500").empty());
         }},
        {"D100: the cities of a CT-e only, none of an outgoing freight note (08); 016 both",
         [&] {
             const int id = apuracao();
             fx.notaSaida({.modelo = "08", .numero = "801", .emissao = "2021-12-08"})
                 .item({.quantidade = "1", .valorUnitario = "800.00", .cfop = "5353", .servico = true});
             fx.notaSaida({.modelo = "57", .numero = "5701", .emissao = "2021-12-09"})
                 .item({.quantidade = "1", .valorUnitario = "900.00", .servico = true});
             const auto municipios = [](const std::string& a) {
                 Linhas out;
                 for (const auto& l : linhas(a, "D100"))
                     out.push_back({l[4], l[23].empty() ? "" : "ORIG", l[24].empty() ? "" : "DEST"});
                 return out;
             };
             EXPECT_EQ(municipios(arquivo(id)), (Linhas{{"57", "ORIG", "DEST"}, {"08", "", ""}}));
             EXPECT_EQ(municipios(arquivo308(id)), (Linhas{{"57", "ORIG", "DEST"}, {"08", "ORIG", "DEST"}}));
         }},
        {"D195: an observation of three blanks and 250 characters cut as it stands to 247 (244 once the line "
         "trims the blanks); 016 trims it before the cut (247)",
         [&] {
             const int id = apuracao();
             fx.notaEntrada({.modelo = "57", .numero = "88121", .emissao = "2021-12-12"})
                 .item({.quantidade = "1", .valorUnitario = "300.00"})
                 .observacao("   " + std::string(250, 'X'));
             EXPECT_EQ(campos(arquivo(id), "D195", {2}), (Linhas{{std::string(244, 'X')}}));
             EXPECT_EQ(campos(arquivo308(id), "D195", {2}), (Linhas{{std::string(247, 'X')}}));
         }},
        {"D197: a CT-e bought with a rate difference only by its category's adjustment code; 016 by the note's",
         [&] {
             const int id = apuracao();
             exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I'");
             const long transportadora = fx.entidade({.uf = "SP"});
             fx.notaEntrada({.entidade = transportadora, .uf = "SP", .modelo = "57", .emissao = "2021-12-03"})
                 .item({.quantidade = "1",
                        .valorUnitario = "500.00",
                        .valorDiferencial = "25.00",
                        .codAjusteDifal = "MS10990003"})
                 .observacao("DIFERENCIAL DE ALIQUOTA DO FRETE");
             EXPECT_FALSE(linhas(arquivo(id), "D195").empty());
             EXPECT_TRUE(linhas(arquivo(id), "D197").empty());
             EXPECT_EQ(campos(arquivo308(id), "D197", {1, 6}), (Linhas{{"MS10990003", "25,00"}}));
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv, norda_pdv.cartao_operadora,"
             " norda_pec.pecuarista, norda_mat.conversao_unidade CASCADE");
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
        caso.verifica();
    }
}

// Block K of a production month: K230 with an order started in November (its own days and a plain
// QTD_ENC), K220 without the carcasses booked on a purchase issued in November, and no reprocessing;
// 016 moves the start into the period, formats QTD_ENC, dates the purchase by its entry and writes
// K260 and K265.
TEST_F(Leiaute306Test, BlockKAgainst308) {
    empresaPrincipal();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
    const int id = insereApuracao(1);
    efdtest::MesDosBlocos dezembro(database, fx, "2021-12");
    dezembro.estoque();
    const efdtest::Producao p = dezembro.producao();
    exec("UPDATE norda_pcp.tabela_pcp SET data_programacao = '2021-11-29 07:00' WHERE id_tabela_pcp = 101");
    exec("UPDATE norda_nfe.nota_fiscal SET data_emissao = '2021-11-30' WHERE id_nota_fiscal ="
         " (SELECT i.id_nota_fiscal FROM norda_mat.item_entrada i"
         "    JOIN norda_mat.item_entrada_composto c ON c.id_item_nota = i.id_item_nota"
         "   WHERE c.id_item_entrada_composto = 1)");
    const std::string a = arquivo(id), b = arquivo308(id);
    const auto k230 = [&](const std::string& f) {
        Linhas out;
        for (const auto& l : linhas(f, "K230"))
            if (l[4] == p.contra) out.push_back({l[1], l[2], l[5]});
        return out;
    };
    EXPECT_EQ(k230(a), (Linhas{{"29112021", "06122021", "50"}}));
    EXPECT_EQ(k230(b), (Linhas{{"01122021", "06122021", "50,000"}}));
    const auto carcacas = [&](const std::string& f) {
        std::size_t n = 0;
        for (const auto& l : linhas(f, "K220"))
            if (l[2] == p.boi) ++n;
        return n;
    };
    EXPECT_EQ(carcacas(a), 0u);
    EXPECT_EQ(carcacas(b), 1u);
    EXPECT_TRUE(linhas(a, "K260").empty());
    EXPECT_TRUE(linhas(a, "K265").empty());
    EXPECT_FALSE(linhas(b, "K260").empty());
    EXPECT_FALSE(linhas(b, "K265").empty());
    EXPECT_FALSE(efd306::Leiaute306().tem("Q_RegistroK260"));
    EXPECT_FALSE(efd306::Leiaute306().tem("Q_RegistroK265"));
}

} // namespace

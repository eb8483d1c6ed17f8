// The fixture month of the 2011 layout (COD_VER 004): December 2011 of the head office and its branch
// in one file (scratch key 1 holds both), whole against its golden copy, written both ways, with the
// field counts of the 2011 layout, block 9 and the declared references checked.
#include "efd/v002-004/Leiaute203.h"
#include "tests/efd/v005-009/Mes009Test.h"

#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class Mes004 : public efd009test::Mes009Test {
protected:
    Mes004()
        : Mes009Test("efd004_mes_", ", norda_ven.categoria_pedido, norda_fis.inventario_efd, norda_mat.familia,"
                                    " norda_mat.estoque, norda_mat.saldo_almoxarifado, norda_pcp.custo_produto,"
                                    " norda_fis.configuracao_exercicio") {}

    void SetUp() override {
        Mes009Test::SetUp();
        usaLeiaute(efd203::Leiaute203(), "2011-12-01");
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    }

    ui::ScriptedDialogs dialogs;

    // The record switches of a category: `registros` of the 2011 file's list, each put to 1.
    void liga(const std::string& tabela, const std::string& chave, int categoria,
              const std::vector<std::string>& registros) {
        std::string sets;
        for (const auto& r : registros) sets += (sets.empty() ? "" : ", ") + std::string("efd_registro") + r + " = 1";
        exec("UPDATE " + tabela + " SET " + sets + " WHERE " + chave + " = " + std::to_string(categoria));
    }
    // The categories of the 2011 file, by the kind of document: goods (block 0's records and the C100
    // group), the sale billed on a coupon (C114 too), the consumer notes of model 02 summed by day (the
    // C300 group) or one by one (C350), the printers' coupons (C400), the utility bills (C500), the
    // transports (D100) and the communication services (D500); the categories the month brought with
    // it are goods'. `cupom` is the sale billed on a coupon.
    void categorias(long cupom) {
        const std::vector<std::string> base{"0015", "0150", "0190", "0200", "0220", "0400", "0450", "1105", "1400"};
        const auto com = [&](std::vector<std::string> r) {
            r.insert(r.begin(), base.begin(), base.end());
            return r;
        };
        const std::vector<std::string> c100{"c100", "c110", "c113", "c115", "c120", "c130", "c140",
                                            "c141", "c160", "c170", "c172", "c190"};
        std::vector<std::string> c114 = c100;
        c114.push_back("c114");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES"
             " (9101, 'VENDA'), (9102, 'VENDA COM CUPOM FISCAL'), (9103, 'VENDA A CONSUMIDOR - RESUMO'),"
             " (9104, 'VENDA A CONSUMIDOR'), (9105, 'CUPOM FISCAL'), (9106, 'ENERGIA'), (9107, 'TRANSPORTE'),"
             " (9108, 'COMUNICACAO') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (9001, 'COMPRA'), (9006, 'ENERGIA'), (9007, 'TRANSPORTE'), (9008, 'COMUNICACAO') ON CONFLICT DO NOTHING");
        const std::string pedido = "norda_ven.categoria_pedido", chavePedido = "sequencial_categoria_pedido";
        const std::string entrada = "norda_mat.categoria_nota_entrada", chaveEntrada = "sequencial_categoria_entrada";
        for (const auto& c : column("SELECT sequencial_categoria_pedido FROM norda_ven.categoria_pedido"
                                    " WHERE sequencial_categoria_pedido NOT BETWEEN 9102 AND 9108"))
            liga(pedido, chavePedido, std::stoi(c), com(c100));
        for (const auto& c : column("SELECT sequencial_categoria_entrada FROM norda_mat.categoria_nota_entrada"
                                    " WHERE sequencial_categoria_entrada NOT BETWEEN 9006 AND 9008"))
            liga(entrada, chaveEntrada, std::stoi(c), com(c100));
        liga(pedido, chavePedido, 9102, com(c114));
        liga(pedido, chavePedido, 9103, com({"c300", "c310", "c320", "c321"}));
        liga(pedido, chavePedido, 9104, com({"c350", "c370", "c390"}));
        liga(pedido, chavePedido, 9105, com({"c400"}));
        for (const auto& [t, k, p] : {std::tuple{pedido, chavePedido, 9100}, std::tuple{entrada, chaveEntrada, 9000}}) {
            liga(t, k, p + 6, com({"c500", "c510", "c590"}));
            liga(t, k, p + 7, com({"d100", "d110", "d120", "d130", "d160", "d162", "d190"}));
            liga(t, k, p + 8, com({"d500", "d510", "d590"}));
        }
        const std::string porModelo = " WHEN modelo IN ('06', '28') THEN 6"
                                      " WHEN modelo IN ('07', '08', '8B', '09', '10', '11', '26', '27', '57') THEN 7"
                                      " WHEN modelo IN ('21', '22') THEN 8";
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 9100 + CASE"
             " WHEN modelo = '02' AND serie = 'D1' THEN 3 WHEN modelo = '02' THEN 4 WHEN modelo = '2D' THEN 5"
             " WHEN id_nota_fiscal = " + std::to_string(cupom) + " THEN 2" + porModelo + " ELSE 1 END"
             " WHERE tipo_documento = 1 AND sequencial_categoria_pedido IS NULL");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 9000 + CASE" + porModelo +
             " ELSE 1 END WHERE tipo_documento = 0 AND sequencial_categoria_entrada IS NULL");
    }

    // The month of the later layouts' fixture for the head office, and what the 2011 file adds: the
    // branch (company 2) with its own sales, among them one to a buyer the head office sells to
    // too, a purchase, and its sales to consumers on model-02 notes, a day's series of three (the
    // second cancelled) summed in C300 and one to a named buyer in C350; a sale of the head office
    // billed on a printer's coupon. The month's assessment covers both (one registration), beside it
    // the ICMS-ST assessments of its states (tipo 'S'). The categories by kind of document
    // (categorias). Returns the month's assessment.
    int mes2011() {
        const int id = mes("2011-12", [&](int) {
            const long comum = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade"
                                               " WHERE nome = 'SUPERMERCADOS PANTANAL LTDA'"));
            fx.notaSaida({.empresa = 2, .entidade = comum, .emissao = "2011-12-07"})
                .item({.quantidade = "40", .valorUnitario = "18.50", .aliquotaIpi = "10"});
            // The branch's sale to São Paulo with ICMS-ST, where it is a registered substitute too.
            const long paulista = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade"
                                                  " WHERE nome = 'ATACADO PAULISTA DE CARNES LTDA'"));
            exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
                 " VALUES (2, 'SP', demo.inscricao_estadual('SP', 24680135))");
            fx.notaSaida({.empresa = 2, .entidade = paulista, .emissao = "2011-12-09"})
                .item({.quantidade = "20", .valorUnitario = "20.00", .baseSt = "500.00", .aliquotaSt = "18"});
            // A head office's sale billed on a printer's coupon (situation 08), with its C114.
            const long cupom =
                fx.notaSaida({.empresa = 1, .entidade = comum, .numero = "1190", .emissao = "2011-12-13"})
                    .item({.quantidade = "4", .valorUnitario = "25.00"})
                    .id();
            fx.notaEntrada({.empresa = 2, .emissao = "2011-12-08"}).item({.quantidade = "12", .valorUnitario = "9.00"});
            for (const char* numero : {"201", "202", "203"})
                fx.notaSaida({.empresa = 2,
                              .modelo = "02",
                              .serie = "D1",
                              .numero = numero,
                              .emissao = "2011-12-14",
                              .situacao = std::string(numero) == "202" ? testsupport::Situacao::Cancelada
                                                                        : testsupport::Situacao::Autorizada})
                    .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"});
            const long consumidor = fx.entidade({.tipo = 'F', .nome = "MARIA APARECIDA DOS SANTOS"});
            fx.notaSaida({.empresa = 2, .entidade = consumidor, .modelo = "02", .serie = "D2", .numero = "301",
                          .emissao = "2011-12-16"})
                .item({.quantidade = "3", .valorUnitario = "21.00", .cfop = "5102"});
            categorias(cupom);
            exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, numero_cupom, data_cupom)"
                 " SELECT " + std::to_string(cupom) + ", min(id_pdv), '4321', timestamp '2011-12-13 10:00'"
                 "   FROM norda_fin.pdv"
                 " ON CONFLICT (id_nota_fiscal) DO UPDATE SET sequencial_pdv = excluded.sequencial_pdv,"
                 " numero_cupom = excluded.numero_cupom, data_cupom = excluded.data_cupom");
            // The accountant of the head office's fiscal year.
            exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
                 " contador_nome, contador_cpf, contador_crc, contador_email, cnpj_escritorio_contabil,"
                 " cep_escritorio_contabil, end_escritorio_contabil, num_escritorio_contabil,"
                 " bairro_escritorio_contabil, fone_escritorio_contabil)"
                 " VALUES (1, 2011, '2011-01-01', '2011-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25',"
                 " 'MS-012345/O-8', 'marta@horizonte.com.br', '11.222.333/0001-81', '79002-000', 'RUA DOM AQUINO',"
                 " '210', 'CENTRO', '(67) 3322-4455')");
        });
        // The ICMS-ST assessments of the month, one per state (tipo 'S'), as the group kept them in 2011.
        value("SELECT demo.apuracoes_st(" + std::to_string(id) + ")");
        // The file's companies, as the window's check leaves them.
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        return id;
    }
};

// The session on the branch: the header (0000, 0005) is still the head office's.
TEST_F(Mes004, December2011OfTwoCompanies) {
    const int id = mes2011();
    exec("SELECT pkg_norda.set_empresa(2)");
    const std::string arquivo = geraVerificado(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v002-004/golden/EFD-203.txt"));
    ASSERT_FALSE(linhas(arquivo, "0000").empty());
    EXPECT_EQ(linhas(arquivo, "0000")[0][1], "004");
    // The header is the head office's, whoever the session's company is.
    EXPECT_EQ(linhas(arquivo, "0000")[0][5], "FRIGORIFICO VALE DO ARARIPE LTDA");
    exec("SELECT pkg_norda.set_empresa(NULL)");
}

} // namespace

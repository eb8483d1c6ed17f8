// The fixture month of the files that list the head office and its branch (the layouts of 2011 and
// before): a month of the later layouts' fixture for the head office, what the branch adds, the
// categories by kind of document, the assessment of both and the file's companies in scratch key 1.
// The golden months of those layouts write it.
#pragma once

#include "tests/efd/v005-009/Mes009Test.h"

#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaTotais.h"

#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace efd203test {

class MesDoGrupo : public efd009test::Mes009Test {
protected:
    // `outrasTabelas`: what an older layout's month fills beyond the group's month (", a, b").
    explicit MesDoGrupo(std::string prefixo, const std::string& outrasTabelas = {})
        : Mes009Test(std::move(prefixo), ", norda_ven.categoria_pedido, norda_fis.inventario_efd, norda_mat.familia,"
                                         " norda_mat.estoque, norda_mat.saldo_almoxarifado, norda_pcp.custo_produto,"
                                         " norda_fis.configuracao_exercicio" +
                                             outrasTabelas) {}

    void SetUp() override {
        Mes009Test::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    }

    ui::ScriptedDialogs dialogs;

    // The record switches of a category: `registros` of the file's list, each put to 1.
    void liga(const std::string& tabela, const std::string& chave, int categoria,
              const std::vector<std::string>& registros) {
        std::string sets;
        for (const auto& r : registros) sets += (sets.empty() ? "" : ", ") + std::string("efd_registro") + r + " = 1";
        exec("UPDATE " + tabela + " SET " + sets + " WHERE " + chave + " = " + std::to_string(categoria));
    }
    // The categories of the file, by the kind of document: goods (block 0's records and the C100
    // group), the sale billed on a coupon (C114 too), the consumer notes of model 02 summed by day (the
    // C300 group) or one by one (C350), the printers' coupons (C400), the utility bills (C500), the
    // transports (D100: the CT-e, the road consignment notes and the transport service notes, each under
    // a category of its model, whose model D100 writes) and the communication services (D500); the
    // categories the month brought with it are goods'. `cupom` is the sale billed on a coupon; every
    // category also has the switches of `outros` (an older layout's records).
    void categorias(long cupom, const std::vector<std::string>& outros = {}) {
        std::vector<std::string> base{"0015", "0150", "0190", "0200", "0220", "0400", "0450", "1105", "1400"};
        base.insert(base.end(), outros.begin(), outros.end());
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
             " (9108, 'COMUNICACAO'), (9110, 'TRANSPORTE - NOTA FISCAL DE SERVICO'),"
             " (9111, 'TRANSPORTE - CONHECIMENTO RODOVIARIO') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (9001, 'COMPRA'), (9006, 'ENERGIA'), (9007, 'TRANSPORTE'), (9008, 'COMUNICACAO'),"
             " (9010, 'TRANSPORTE - NOTA FISCAL DE SERVICO'), (9011, 'TRANSPORTE - CONHECIMENTO RODOVIARIO')"
             " ON CONFLICT DO NOTHING");
        for (const auto& [pedido, entrada, modelo] :
             {std::tuple{9107, 9007, "57"}, std::tuple{9110, 9010, "07"}, std::tuple{9111, 9011, "08"}}) {
            const std::string md = "(SELECT id_modelo_documento_efd FROM norda_fis.modelo_documento_efd WHERE codigo = '" +
                                   std::string(modelo) + "')";
            exec("UPDATE norda_ven.categoria_pedido SET id_modelo_documento_efd = " + md +
                 " WHERE sequencial_categoria_pedido = " + std::to_string(pedido));
            exec("UPDATE norda_mat.categoria_nota_entrada SET id_modelo_documento_efd = " + md +
                 " WHERE sequencial_categoria_entrada = " + std::to_string(entrada));
        }
        const std::string pedido = "norda_ven.categoria_pedido", chavePedido = "sequencial_categoria_pedido";
        const std::string entrada = "norda_mat.categoria_nota_entrada", chaveEntrada = "sequencial_categoria_entrada";
        for (const auto& c : column("SELECT sequencial_categoria_pedido FROM norda_ven.categoria_pedido"
                                    " WHERE sequencial_categoria_pedido NOT BETWEEN 9102 AND 9108"
                                    "   AND sequencial_categoria_pedido NOT IN (9110, 9111)"))
            liga(pedido, chavePedido, std::stoi(c), com(c100));
        for (const auto& c : column("SELECT sequencial_categoria_entrada FROM norda_mat.categoria_nota_entrada"
                                    " WHERE sequencial_categoria_entrada NOT BETWEEN 9006 AND 9008"
                                    "   AND sequencial_categoria_entrada NOT IN (9010, 9011)"))
            liga(entrada, chaveEntrada, std::stoi(c), com(c100));
        liga(pedido, chavePedido, 9102, com(c114));
        liga(pedido, chavePedido, 9103, com({"c300", "c310", "c320", "c321"}));
        liga(pedido, chavePedido, 9104, com({"c350", "c370", "c390"}));
        liga(pedido, chavePedido, 9105, com({"c400"}));
        for (const auto& [t, k, p] : {std::tuple{pedido, chavePedido, 9100}, std::tuple{entrada, chaveEntrada, 9000}}) {
            liga(t, k, p + 6, com({"c500", "c510", "c590"}));
            for (const int d100 : {7, 10, 11})
                liga(t, k, p + d100, com({"d100", "d110", "d120", "d130", "d160", "d162", "d190"}));
            liga(t, k, p + 8, com({"d500", "d510", "d590"}));
        }
        const std::string porModelo = " WHEN modelo IN ('06', '28') THEN 6 WHEN modelo = '07' THEN 10"
                                      " WHEN modelo = '08' THEN 11"
                                      " WHEN modelo IN ('8B', '09', '10', '11', '26', '27', '57') THEN 7"
                                      " WHEN modelo IN ('21', '22') THEN 8";
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 9100 + CASE"
             " WHEN modelo = '02' AND serie = 'D1' THEN 3 WHEN modelo = '02' THEN 4 WHEN modelo = '2D' THEN 5"
             " WHEN id_nota_fiscal = " + std::to_string(cupom) + " THEN 2" + porModelo + " ELSE 1 END"
             " WHERE tipo_documento = 1 AND sequencial_categoria_pedido IS NULL");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 9000 + CASE" + porModelo +
             " ELSE 1 END WHERE tipo_documento = 0 AND sequencial_categoria_entrada IS NULL");
    }

    // The month `m` ("2011-12") of the later layouts' fixture for the head office, and what a file of
    // both establishments adds: the branch (company 2) with its own sales, among them one to a buyer
    // the head office sells to too, a purchase, and its sales to consumers on model-02 notes, a day's
    // series of three (the second cancelled) summed in C300 and one to a named buyer in C350; a sale of
    // the head office billed on a printer's coupon. The month's assessment covers both (one
    // registration), beside it the ICMS-ST assessments of its states (tipo 'S'). `doMes` adds what an
    // older layout's month has, before the categories are given (its notes without one get theirs by
    // kind); `outros` are the switches of that layout's own records, which every category gets.
    // Returns the month's assessment.
    int mesDoGrupo(const std::string& m, const std::function<void()>& doMes = {},
                   const std::vector<std::string>& outros = {}) {
        const std::string ano = m.substr(0, 4);
        const auto dia = [&](const char* d) { return m + "-" + d; };
        const int id = mes(m, [&](int) {
            const long comum = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade"
                                               " WHERE nome = 'SUPERMERCADOS PANTANAL LTDA'"));
            fx.notaSaida({.empresa = 2, .entidade = comum, .emissao = dia("07")})
                .item({.quantidade = "40", .valorUnitario = "18.50", .aliquotaIpi = "10"});
            // The branch's sale to São Paulo with ICMS-ST, where it is a registered substitute too.
            const long paulista = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade"
                                                  " WHERE nome = 'ATACADO PAULISTA DE CARNES LTDA'"));
            exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
                 " VALUES (2, 'SP', demo.inscricao_estadual('SP', 24680135))");
            fx.notaSaida({.empresa = 2, .entidade = paulista, .emissao = dia("09")})
                .item({.quantidade = "20", .valorUnitario = "20.00", .baseSt = "500.00", .aliquotaSt = "18"});
            // A head office's sale billed on a printer's coupon (situation 08), with its C114.
            const long cupom = fx.notaSaida({.empresa = 1, .entidade = comum, .numero = "1190", .emissao = dia("13")})
                                   .item({.quantidade = "4", .valorUnitario = "25.00"})
                                   .id();
            fx.notaEntrada({.empresa = 2, .emissao = dia("08")}).item({.quantidade = "12", .valorUnitario = "9.00"});
            for (const char* numero : {"201", "202", "203"})
                fx.notaSaida({.empresa = 2,
                              .modelo = "02",
                              .serie = "D1",
                              .numero = numero,
                              .emissao = dia("14"),
                              .situacao = std::string(numero) == "202" ? testsupport::Situacao::Cancelada
                                                                        : testsupport::Situacao::Autorizada})
                    .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"});
            const long consumidor = fx.entidade({.tipo = 'F', .nome = "MARIA APARECIDA DOS SANTOS"});
            fx.notaSaida({.empresa = 2, .entidade = consumidor, .modelo = "02", .serie = "D2", .numero = "301",
                          .emissao = dia("16")})
                .item({.quantidade = "3", .valorUnitario = "21.00", .cfop = "5102"});
            if (doMes) doMes();
            categorias(cupom, outros);
            livrosDosTransportes();
            exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, numero_cupom, data_cupom)"
                 " SELECT " + std::to_string(cupom) + ", min(id_pdv), '4321', timestamp '" + dia("13") + " 10:00'"
                 "   FROM norda_fin.pdv"
                 " ON CONFLICT (id_nota_fiscal) DO UPDATE SET sequencial_pdv = excluded.sequencial_pdv,"
                 " numero_cupom = excluded.numero_cupom, data_cupom = excluded.data_cupom");
            // The accountant of the head office's fiscal year.
            exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
                 " contador_nome, contador_cpf, contador_crc, contador_email, cnpj_escritorio_contabil,"
                 " cep_escritorio_contabil, end_escritorio_contabil, num_escritorio_contabil,"
                 " bairro_escritorio_contabil, fone_escritorio_contabil)"
                 " VALUES (1, " + ano + ", '" + ano + "-01-01', '" + ano + "-12-31', 'MARTA ELISA CAVALCANTI',"
                 " '529.982.247-25', 'MS-012345/O-8', 'marta@horizonte.com.br', '11.222.333/0001-81', '79002-000',"
                 " 'RUA DOM AQUINO', '210', 'CENTRO', '(67) 3322-4455')");
        });
        // The ICMS-ST assessments of the month, one per state (tipo 'S'), as the group kept them then.
        value("SELECT demo.apuracoes_st(" + std::to_string(id) + ")");
        // The file's companies, as the window's check leaves them.
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        return id;
    }

    // The month's transport documents (the notes of the categories that feed D100) in the books, as
    // the host books every note and as the layouts of 2011 and before read them: an incoming one booked
    // the day it arrived, an outgoing one with its exit, each with its ICMS rows, one per CFOP and rate
    // of its lines (taxed where the lines carry ICMS, else other); and an outgoing CT-e with the freight
    // bill it was issued from, whose key D100 writes.
    void livrosDosTransportes() {
        const std::string transportes =
            "SELECT n.id_nota_fiscal, n.tipo_documento FROM norda_nfe.nota_fiscal n"
            "  LEFT JOIN norda_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
            "  LEFT JOIN norda_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = n.sequencial_categoria_pedido"
            " WHERE coalesce(ce.efd_registrod100, cp.efd_registrod100, 0) = 1";
        exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)"
             " SELECT n.id_nota_fiscal, n.data_saida_entrada FROM norda_nfe.nota_fiscal n"
             "  WHERE n.id_nota_fiscal IN (SELECT id_nota_fiscal FROM (" + transportes + ") t WHERE tipo_documento = 0)"
             " ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal)"
             " SELECT id_nota_fiscal FROM (" + transportes + ") t WHERE tipo_documento = 1 ON CONFLICT DO NOTHING");
        for (const auto& [tabela, nota, imposto, tipo] :
             {std::tuple{"norda_mat.tributacao_entrada", "sequencial_nota_entrada", "imposto_creditado", 0},
              std::tuple{"norda_fis.tributacao_saida", "sequencial_nota_saida", "imposto_debitado", 1}})
            exec(std::string("INSERT INTO ") + tabela + " (" + nota + ", codigo_tipo_imposto, codigo_tipo_tributacao,"
                 " codigo_natureza_operacao, aliquota, base_calculo, " + imposto + ")"
                 " SELECT i.id_nota_fiscal, 1, CASE WHEN sum(i.valor_icms) > 0 THEN 1 ELSE 3 END, i.cfop,"
                 "        i.aliquota_icms, sum(i.base_calculo_icms), sum(i.valor_icms)"
                 "   FROM norda_nfe.item_nota i JOIN (" + transportes + ") t ON t.id_nota_fiscal = i.id_nota_fiscal"
                 "  WHERE t.tipo_documento = " + std::to_string(tipo) +
                 "  GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms");
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, codigo_empresa,"
             " serie, data_emissao, valor_frete)"
             " SELECT 100 + row_number() OVER (ORDER BY n.id_nota_fiscal), n.id_nota_fiscal, CAST(n.documento AS numeric),"
             "        n.codigo_empresa, n.serie, n.data_emissao, n.valor_total"
             "   FROM norda_nfe.nota_fiscal n WHERE n.modelo = '57' AND n.tipo_documento = 1"
             "    AND n.id_nota_fiscal IN (SELECT id_nota_fiscal FROM (" + transportes + ") t)"
             "    AND NOT EXISTS (SELECT 1 FROM norda_pec.frete_ctrc f WHERE f.sequencial_nota_saida_frete = n.id_nota_fiscal)");
    }

    // Notes issued in contingency (form 2) in the month `m`: the head office's 601 and 602 (cancelled)
    // of series 9 on the 20th, under an authorisation from the month's first day, and the branch's 900
    // on the 21st, each sold to `comprador`. Their category is given with the month's.
    void contingencia(const std::string& m, long comprador) {
        for (const auto& [empresa, numero, dia] :
             {std::tuple{1, "601", "20"}, std::tuple{1, "602", "20"}, std::tuple{2, "900", "21"}})
            fx.notaSaida({.empresa = empresa, .entidade = comprador, .serie = "9", .numero = numero,
                          .emissao = m + "-" + dia,
                          .situacao = std::string(numero) == "602" ? testsupport::Situacao::Cancelada
                                                                    : testsupport::Situacao::Autorizada})
                .item({.quantidade = "8", .valorUnitario = "25.00"});
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE tipo_documento = 1 AND serie = '9'");
        exec("INSERT INTO norda_ven.parametros_nfe_contingencia (id_parametros_nfe_contingencia, codigo_empresa,"
             " serie, numero_autorizacao, data_inicio) VALUES (1, 1, '9', '123456', '" + m + "-01')");
    }

    // The texts of the older layouts' files: the complementary texts (observacoes) of the branch's
    // consumer note 203 of the daily series, of its note 301 to a named consumer and of the telephone
    // bill, and the texts for the tax authority of the purchase from Pernambuco (a third party's
    // note) and of the telephone and electricity bills.
    void textos() {
        exec("UPDATE norda_nfe.nota_fiscal SET observacoes = 'ENTREGA NO BALCAO DA DESOSSA'"
             " WHERE modelo = '02' AND serie = 'D1' AND documento = '203'");
        exec("UPDATE norda_nfe.nota_fiscal SET observacoes = 'RETIRADA PELA CONSUMIDORA NA LOJA'"
             " WHERE modelo = '02' AND serie = 'D2' AND documento = '301'");
        exec("UPDATE norda_nfe.nota_fiscal SET observacoes = 'CONTA DO MES DE NOVEMBRO',"
             " informacoes_adicionais_fisco = 'SERVICO DE COMUNICACAO TRIBUTADO PELO ICMS'"
             " WHERE modelo = '22' AND documento = '1234567'");
        exec("UPDATE norda_nfe.nota_fiscal"
             " SET informacoes_adicionais_fisco = 'FORNECIMENTO DE ENERGIA ELETRICA A ESTABELECIMENTO INDUSTRIAL'"
             " WHERE modelo = '06'");
        exec("UPDATE norda_nfe.nota_fiscal n SET informacoes_adicionais_fisco = 'DOCUMENTO EMITIDO NOS TERMOS DO"
             " RICMS/PE' FROM norda_ven.entidade e"
             " WHERE e.codigo_entidade = n.id_entidade AND e.nome = 'DISTRIBUIDORA RECIFE LTDA' AND n.tipo_documento = 0");
    }

    // The month's import (model 01) booked under a category of imports of that model, whose
    // declaration C120 lists.
    void importacao() {
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, importacao,"
             " id_modelo_documento_efd)"
             " SELECT 9002, 'IMPORTACAO', 1, md.id_modelo_documento_efd FROM norda_fis.modelo_documento_efd md"
             " WHERE md.codigo = '01'");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 9002"
             " WHERE tipo_documento = 0 AND importacao = 1");
    }

    // The codes block 0 declares in record `cadastro` (its second field).
    static std::set<std::string> declarados(const std::string& arquivo, const std::string& cadastro) {
        std::set<std::string> out;
        for (const auto& l : linhas(arquivo, cadastro))
            if (l.size() > 1) out.insert(l[1]);
        return out;
    }

    // The participants 0150 declares that no record of the file names (their codes).
    static std::vector<std::string> participantesSemUso(const std::string& arquivo) {
        std::vector<std::string> out;
        for (const auto& r : efdtest::ParticipantesSemUso(efdtest::Linhas(arquivo))) out.push_back(r.valor);
        return out;
    }

    // The observation codes 0460 declares that no record of the file names.
    static std::vector<std::string> observacoesSemUso(const std::string& arquivo) {
        const auto todas = efdtest::Linhas(arquivo);
        std::set<std::string> nomeadas;
        for (const auto& l : todas)
            for (const auto& u : efdtest::UsosDeCadastro())
                if (!l.empty() && l[0] == u.registro && std::string(u.cadastro) == "0460" && l.size() > u.campo &&
                    !l[u.campo].empty())
                    nomeadas.insert(l[u.campo]);
        std::vector<std::string> out;
        for (const auto& l : todas)
            if (l.size() > 1 && l[0] == "0460" && !nomeadas.count(l[1])) out.push_back(l[1]);
        return out;
    }

    // The validator's rules each month of these layouts keeps: no line under a cancelled bill, each
    // note's VL_IPI what its C190 lines carry; each note's C190 lines and its C100's goods add the
    // values its item lines write; amounts with their two decimals; every participant 0150 declares
    // named by a record (a consumer's or a day's summary note, a transport note D100 does not take,
    // names none), and every observation 0460 declares (2009's C190 has no COD_OBS: no goods purchase's).
    static void VerificaRegrasDoMes(const std::string& arquivo) {
        EXPECT_EQ(efd009test::SobCancelados(arquivo, "C500", 5, 9, {"C510", "C590"}), std::vector<std::string>{});
        EXPECT_EQ(efd009test::IpiForaDoC190(arquivo), std::vector<std::string>{});
        EXPECT_EQ(efdtest::FalhasTotais(arquivo, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
        EXPECT_EQ(efdtest::ValoresSemDuasCasas(arquivo), std::vector<std::string>{});
        EXPECT_EQ(participantesSemUso(arquivo), std::vector<std::string>{});
        EXPECT_EQ(observacoesSemUso(arquivo), std::vector<std::string>{});
    }

    // The observation codes (COD_OBS) of the records named, each by its field (REG is field 0): those
    // 0460 does not declare ("record code"), and how many lines of each record name one.
    struct Observacoes {
        std::vector<std::string> naoDeclaradas;
        std::map<std::string, int> nomeadas;
    };
    static Observacoes observacoes(const std::string& arquivo,
                                   const std::vector<std::pair<std::string, std::size_t>>& campos) {
        Observacoes o;
        const std::set<std::string> l0460 = declarados(arquivo, "0460");
        for (const auto& [registro, campo] : campos) {
            o.nomeadas[registro] = 0;
            for (const auto& l : linhas(arquivo, registro)) {
                if (l.size() <= campo || l[campo].empty()) continue;
                ++o.nomeadas[registro];
                if (!l0460.count(l[campo])) o.naoDeclaradas.push_back(registro + " " + l[campo]);
            }
        }
        return o;
    }
};

} // namespace efd203test

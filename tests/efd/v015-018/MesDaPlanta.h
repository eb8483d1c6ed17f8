#pragma once
// The December month of the plant that the 3.0.6 and 3.0.8 month tests write, a year apart: what
// both months hold alike, on the days of the test's own month.
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"

#include <string>
#include <utility>
#include <vector>

namespace efdtest {

class MesDaPlanta : public Mes316Test {
protected:
    // `tabelas` and `sequencias`: what the test fills beyond what both months fill.
    MesDaPlanta(std::string prefixoPasta, const std::string& tabelas = {}, std::vector<std::string> sequencias = {})
        : Mes316Test(std::move(prefixoPasta),
                     ", norda_fin.pdv, norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote,"
                     " norda_pec.especie, norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_pdv.cartao_operadora,"
                     " norda_mat.categoria_nota_entrada, norda_fis.parametro_livros" +
                         tabelas,
                     comObservacoes(std::move(sequencias))) {}

    MesDosBlocos dezembro() { return MesDosBlocos(database, fx, inicio().substr(0, 7)); }

    // The plant (1), its deboning branch (2, same CNPJ and state registration), its Dourados plant
    // (3, same CNPJ, a registration of its own) and the assessment of the plant's month, its id. The
    // plant sells two equal lines of a presumed credit under the observation `observacao` and a
    // CAT 66 one (the credit's history `historicoDoCredito`, when not 0), has a note denied and a
    // CF-e of its SAT terminal with an observation, voided NF-e numbers of its sales series (one
    // range outgoing by its series, one incoming by the range's operation) and an NFC-e number; the
    // Dourados plant voided an NF-e number.
    int vendasDoMes(const std::string& observacao, int historicoDoCredito = 0) {
        MesDosBlocos mes = dezembro();
        empresaPrincipal();
        const int id = insereApuracao(1);
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa(
            {.codigo = 3, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DOURADOS", .cnpj = "47391258000120"});
        // The sales' presumed credit goes to C197, once: the assessment enters it ("Outros Créditos").
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 1"
             " WHERE id_apuracao_icms = " + std::to_string(id));

        const long credito = fx.notaSaida({.empresa = 1, .numero = "5101", .emissao = mes.dia("05")})
                                 .item({.quantidade = "10", .valorUnitario = "25.00"})
                                 .item({.quantidade = "10", .valorUnitario = "25.00"})
                                 .observacao(observacao)
                                 .observacao("CAT 66 AJUSTE DA VENDA")
                                 .id();
        exec("UPDATE norda_ven.item_saida_produto SET aliquota_credito_presumido = 7, base_credito_presumido = 250,"
             " valor_credito_presumido = 17.50, cod_ajuste_credito_presumido = 'MS10000001'" +
             (historicoDoCredito ? ", id_historico_cred_presumido = " + std::to_string(historicoDoCredito)
                                 : std::string()) +
             " WHERE id_nota_fiscal = " + std::to_string(credito));
        mes.ajustes(id, credito, "PC", "CAT 66");
        fx.notaSaida(
              {.empresa = 1, .numero = "5102", .emissao = mes.dia("08"), .situacao = testsupport::Situacao::Denegada})
            .item()
            .observacao("NOTA DENEGADA");

        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (2, 1, 'CAIXA SAT 1', NULL, 26, NULL, NULL, '002', '900001234')");
        auto cfe = fx.notaSaida({.empresa = 1, .modelo = "59", .numero = "101", .emissao = mes.dia("20")});
        cfe.item({.quantidade = "3", .valorUnitario = "12.00"}).observacao("PROGRAMA DE FIDELIDADE");
        exec("INSERT INTO norda_pdv.cupom VALUES (" + std::to_string(cfe.id()) + ", " + std::to_string(cfe.id()) +
             ", 2)");

        exec(
            "INSERT INTO norda_ven.parametros (codigo_empresa, serie, serie_devolucao_entrada, serie_dev_materia_prima,"
            " serie_nfse, serie_materia_prima, serie_devolucao_saida) VALUES (1, '1', '5', '6', '7', '2', '3')");
        exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
             " numero_final, data_criacao, indicador_operacao) VALUES"
             " (1, 1, '1', 5110, 5111, '" +
             mes.dia("14") + "', NULL), (2, 1, '2', 801, 801, '" + mes.dia("15") + "', 0), (3, 3, '1', 7010, 7010, '" +
             mes.dia("16") + "', NULL)");
        exec("INSERT INTO norda_pdv.inutilizacao_nfce VALUES (1, 1, '4', 31, 31, '" + mes.dia("17") + "')");
        return id;
    }

    // A CT-e the plant issued, CT-e numbers voided by the plant and by the Dourados plant, and the
    // stock at the month's end (tests/efd/support/MesDosBlocos.h).
    void ctesEEstoque(MesDosBlocos& mes) {
        const long cte = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3101", .emissao = mes.dia("05")})
                             .item({.quantidade = "1", .valorUnitario = "1500.00", .servico = true})
                             .id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2 WHERE id_nota_fiscal = " + std::to_string(cte));
        mes.cte(cte, "2", "3");
        exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (1, '1', '003102', '" + mes.dia("06 10:00") +
             "'), (3, '1', '000900', '" + mes.dia("10 09:00") + "')");
        mes.estoque();
    }

private:
    static std::vector<std::string> comObservacoes(std::vector<std::string> sequencias) {
        sequencias.insert(sequencias.begin(), "norda_fis.sq_observacao_livro");
        return sequencias;
    }
};

} // namespace efdtest

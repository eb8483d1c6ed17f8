// Block D of the 3.1.6 file: a small month of transport documents whole, byte for byte, each line
// with the field count of the published layout, and the rules of the document and total lines.
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::Fixture;
using testsupport::Situacao;
using Linhas = std::vector<std::vector<std::string>>;

class BlocoDTest : public efdtest::Mes316Test {
protected:
    BlocoDTest() : Mes316Test("efd316_blocod_", ", norda_fis.conta_contabil", {"norda_fis.sq_observacao_livro"}) {}

    int apuracao() { return Mes316Test::apuracao("TRANSPORTADORA PANTANAL CARGAS LTDA"); }

    // A CT-e the company issued for a note, starting and ending in the given cities.
    void cte(long nota, const std::string& inicio, const std::string& fim) {
        efdtest::MesDosBlocos(database, fx, "2024-03").cte(nota, inicio, fim);
    }

    // The fixture month: an interstate CT-e the company issued to a consumer in SP (with the two
    // states' shares), a cancelled CT-e, a freight bill (08) with a CST 190 and a CST 090 row of one
    // CFOP and rate and a taxed row, and a CT-e bought from a carrier of SP, issued in February and
    // entered in March.
    int mes() {
        const int id = apuracao();
        exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'O'");
        const long interestadual =
            fx.notaSaida({.uf = "SP", .modelo = "57", .numero = "3101", .emissao = "2024-03-05",
                          .observacoes = "FRETE CONFORME CONTRATO 12/2024"})
                .item({.quantidade = "1", .valorUnitario = "1500.00", .difalDestino = "60.00",
                       .aliquotaInternaDestino = "18", .servico = true})
                .observacao("Recolhimento da contribuição destinada ao FUNDERSUL")
                .observacao("  CARGA REFRIGERADA\r\nTEMPERATURA -18 C  ")
                .id();
        // No share of the sender's state since 2019; its poverty fund, and the presumed credit FEEF
        // is charged on.
        exec("UPDATE norda_nfe.item_nota SET valor_icms_inter_uf_rem = 0, valor_fcp_uf_destino = 15.00,"
             " cod_cta_item = '3.1.01.002', valor_fundersul = 12.34, valor_credito_presumido = 36.00"
             " WHERE id_nota_fiscal = " + std::to_string(interestadual));
        exec("UPDATE norda_nfe.nota_fiscal SET modalidade_frete = 1 WHERE id_nota_fiscal = " +
             std::to_string(interestadual));
        cte(interestadual, "2", "7");
        const long cancelado =
            fx.notaSaida({.modelo = "57", .numero = "3102", .emissao = "2024-03-06", .situacao = Situacao::Cancelada})
                .item({.quantidade = "1", .valorUnitario = "800.00", .servico = true})
                .id();
        cte(cancelado, "1", "3");
        const long conhecimento = fx.notaSaida({.modelo = "08", .serie = "U", .numero = "77", .emissao = "2024-03-07"})
                                      .item({.quantidade = "1", .valorUnitario = "200.00", .cfop = "5353", .servico = true})
                                      .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "5353", .cst = "190",
                                             .servico = true})
                                      .item({.quantidade = "1", .valorUnitario = "50.00", .cfop = "5353", .cst = "090",
                                             .servico = true})
                                      .id();
        // The exempt rows keep a base and rate in the host; the file gives them none.
        exec("UPDATE norda_nfe.item_nota SET aliquota_icms = 17, base_calculo_icms = total_item"
             " WHERE cst_icms IN ('190', '090') AND id_nota_fiscal = " + std::to_string(conhecimento));
        exec("UPDATE norda_nfe.nota_fiscal SET modalidade_frete = 0 WHERE id_nota_fiscal = " +
             std::to_string(conhecimento));
        // Its freight bill: a producer's cattle from Dourados to a slaughterhouse in Tres Lagoas, with
        // the sale note it carries.
        const long remetente = fx.entidade({.tipo = 'F'});
        const long destinatario = fx.entidade({});
        exec("UPDATE norda_ven.entidade SET cep = '79800000' WHERE codigo_entidade = " + std::to_string(remetente));
        exec("UPDATE norda_ven.entidade SET cep = '79600000' WHERE codigo_entidade = " + std::to_string(destinatario));
        const long carregada = fx.notaSaida({.entidade = destinatario, .emissao = "2024-03-07"}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET quantidade_volumes = 18.7, peso_bruto = 8450.5, peso_liquido = 8400"
             " WHERE id_nota_fiscal = " + std::to_string(carregada));
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, id_cidade_coleta,"
             " data_emissao, valor_frete, sequencial_nota_saida, id_entidade_remetente, id_entidade_destinatario,"
             " id_cidade_entrega, placa, uf_placa, quempaga, valor_total, valor_sec_cat, valor_despacho, valor_pedagio,"
             " valor_outros) VALUES (1, " + std::to_string(conhecimento) + ", 77, 2, '2024-03-07', 350, " +
             std::to_string(carregada) + ", " + std::to_string(remetente) + ", " + std::to_string(destinatario) +
             ", 3, ' HRT4J21 ', 'MS', 0, 350, 5, 10, 12.5, 2.5)");
        const long comprado =
            fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88120", .emissao = "2024-02-28", .entrada = "2024-03-02"})
                .item({.quantidade = "1", .valorUnitario = "420.00", .valorDiferencial = "42.00",
                       .codAjusteDifal = "MS10000002"})
                .observacao("Dif. Aliquota no vr de R$ 42,00")
                .observacao("Credito presumido do frete")
                .id();
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro,"
             " tipo_ajuste, cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
             " SELECT " + std::to_string(id) + ", o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001',"
             " 'CREDITO PRESUMIDO FRETE', 7, 420, 29.4, 0 FROM norda_fis.observacao_livro o"
             " WHERE o.id_nota_fiscal = " + std::to_string(comprado) + " AND o.descricao LIKE 'Credito%'");
        // A rate difference without an adjustment code on the note or its category: no D197, the
        // check lists it.
        semCodigo = fx.notaEntrada({.uf = "PR", .modelo = "57", .numero = "4410", .emissao = "2024-03-12"})
                        .item({.quantidade = "1", .valorUnitario = "300.00", .valorDiferencial = "30.00"})
                        .observacao("Dif. Aliquota no vr de R$ 30,00")
                        .id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 6, id_cidade_destino = 1, modalidade_frete = 2"
             " WHERE id_nota_fiscal = " + std::to_string(comprado));
        // A telephone bill of two accounts and a communication bill the company issued.
        const long telefone = fx.notaEntrada({.modelo = "22", .serie = "UN", .numero = "1234567", .emissao = "2024-03-08",
                                              .entrada = "2024-03-11"})
                                  .item({.quantidade = "1", .valorUnitario = "250.00", .cfop = "1303"})
                                  .item({.quantidade = "1", .valorUnitario = "80.00", .cfop = "1303"})
                                  .id();
        exec("UPDATE norda_nfe.item_nota SET cod_cta_item = CASE numero_item WHEN 1 THEN '3.2.05.001' ELSE '3.2.05.004' END"
             " WHERE id_nota_fiscal = " + std::to_string(telefone));
        // The accounts the CT-e and the bill name are of the company's plan.
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (41, '3.1.01.002', 'FRETES   SOBRE VENDAS', '2020-05-04', '04'),"
             "        (42, '3.2.05.004', 'TELEFONIA MOVEL', '2020-05-04', '04')");
        fx.notaSaida({.modelo = "21", .serie = "U", .numero = "501", .emissao = "2024-03-20"})
            .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"});
        // Entered in April: next month's.
        fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88121", .emissao = "2024-03-29", .entrada = "2024-04-01"})
            .item();
        apuracaoDoMes(id);
        return id;
    }

    // The month's assessments, assessed and closed by the run from the documents, beside what the
    // clerk typed on them: the ICMS assessment's manual debit (with its process and the document it
    // refers to) and DIFAL credit, the FEEF and FUNDERSUL the run charges (the clerk moved the
    // FUNDERSUL's due date), the payment data; the substitution of PR (the company's substitute
    // registration there) with a credit and a debit beside a sale and a return; DIFAL and
    // poverty-fund rows of SP, of the CT-e to its consumer; the IPI of two purchases with a credit
    // and a debit; February's credits carried into March.
    void apuracaoDoMes(int id) {
        const std::string a = std::to_string(id);
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)"
             " VALUES (9001, '000', 'ICMS A RECOLHER'), (9002, '001', 'ICMS DA SUBSTITUICAO TRIBUTARIA'),"
             " (9003, '090', 'OUTRAS OBRIGACOES') ON CONFLICT DO NOTHING");
        // The funds are paid outside the assessment, under their special-debit codes.
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia,"
             " codigo_subitem) VALUES (9101, 'OUTROS DEBITOS - DIFERENCA DE INVENTARIO  ', 'D', 0, 0, 1, NULL),"
             " (9102, 'CREDITO DO DIFERENCIAL DE ALIQUOTA', 'C', 0, 0, 1, NULL), (9103, 'FEEF', 'D', 0, 1, 1, 'MS050001'),"
             " (9104, 'FUNDERSUL', 'D', 0, 1, 1, 'MS050002'), (9105, 'ST - OUTROS CREDITOS', 'C', 0, 0, 1, NULL),"
             " (9106, 'ST - OUTROS DEBITOS', 'D', 0, 0, 1, NULL), (9107, 'DIFAL - OUTROS DEBITOS', 'D', 0, 0, 1, NULL)"
             " ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, codigo_ajuste, tipo, estorno) VALUES"
             " (9151, 'CREDITO DE IPI - DEVOLUCAO', '010', 'C', 0), (9152, 'DEBITO DE IPI - RESSARCIMENTO', '101', 'D', 0)"
             " ON CONFLICT DO NOTHING");
        // February, closed: 50,00 of ICMS and 10,00 of IPI carried.
        const std::string fevereiro = value(
            "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final,"
            " saldo_credor_transportar, data_fechamento, usuario_fechamento) VALUES"
            " (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2024-02-01', '2024-02-29', 50.00, '2024-03-05', 'FISCAL')"
            " RETURNING id_apuracao_icms");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, saldo_credor_transportar) VALUES (" +
             fevereiro + ", 1, 10.00)");
        // The payment data of the ICMS owed; FEEF 10% of the outgoing lines' presumed credit (the
        // CT-e's); FUNDERSUL 1% of the CT-e's CFOP.
        exec("UPDATE norda_fis.apuracao_icms SET data_vencimento_recolher = '2024-04-10', codigo_receita_efd = '000',"
             " id_tabela_obrigacao_icms = 9001 WHERE id_apuracao_icms = " + a);
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, id_tabela_obrigacao_fundersul, aliquota_feef,"
             " id_historico_feef, aliquota_fundersul, id_historico_fundersul) VALUES (1, 9003, 10, 9103, 1, 9104)");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 6353)");
        // The clerk's entries, and the FUNDERSUL entry of an earlier run whose due date the clerk moved.
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, observacao, origem, automatico, tipo_ajuste, data_vencimento) VALUES"
             " (9201, " + a + ", 9101, 'MS000002', 120.00, NULL, NULL, 0, NULL, NULL),"
             " (9202, " + a + ", 9102, 'MS020005', 15.30, NULL, 'M', 1, 'DA', NULL),"
             " (9204, " + a + ", 9104, 'MS050002', 0, NULL, 'U', 1, NULL, '2024-04-15')");
        exec("INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item,"
             " documento_arrecadacao, numero_processo, origem_processo, descricao, descricao_complementar) VALUES"
             " (9301, 9201, NULL, '0801234-56.2024.8.12.0001', '1', 'ACAO DECLARATORIA', 'DIFERENCA APURADA NO INVENTARIO')");
        const long fornecedor = fx.entidade({.uf = "GO", .nome = "DISTRIBUIDORA CERRADO LTDA"});
        const std::string diesel = fx.produto({.descricao = "OLEO DIESEL S10", .unidade = "L", .ncm = "27101921"});
        exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item,"
             " id_entidade_emitente, numero_documento, tipo, serie, subserie, emissao, chave_acesso, modelo) VALUES"
             " (9401, 9201, " + std::to_string(fornecedor) + ", 4521, 'E', '1', '2', '2024-03-12', NULL, 1)");
        exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material,"
             " valor_ajuste) SELECT 9501, 9401, p.codigo_material, 120.00 FROM norda_ven.produto p"
             " WHERE p.codigo_produto = '" + diesel + "'");
        // A sale with substitution to a customer in PR, where the company has a substitute
        // registration (a return from another customer there follows the purchases); the clerk's
        // entries and payment data on the state's row.
        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'PR', '9023456781')"
             " ON CONFLICT DO NOTHING");
        fx.notaSaida({.uf = "PR", .emissao = "2024-03-21"}).item({.baseSt = "300.00", .aliquotaSt = "19"});
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, id_tabela_obrigacao_icms,"
             " codigo_receita_efd, data_vencimento_recolher) VALUES (9601, " + a + ", 'PR', 9002, '100099', '2024-04-09')");
        exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st,"
             " id_historico_icms, codigo_ajuste, valor) VALUES (9701, 9601, 9106, 'PR100001', 20.00),"
             " (9702, 9601, 9105, 'PR120001', 10.00)");
        // SP's rate difference and poverty fund of the CT-e to its consumer, with a debit entry.
        exec("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, codigo_receita_efd,"
             " data_vencimento_recolher, id_tabela_obrigacao_icms) VALUES"
             " (9801, " + a + ", 'SP', 'D', '100102', '2024-04-09', 9002),"
             " (9802, " + a + ", 'SP', 'F', '100129', '2024-04-09', 9002)");
        exec("INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal, id_historico_icms,"
             " codigo_ajuste, valor) VALUES (9851, 9801, 9107, 'SP200001', 5.00)");
        // Two purchases with IPI of one CFOP: the first note of two rows counts its total once.
        fx.notaEntrada({.emissao = "2024-03-13"})
            .item({.quantidade = "4", .valorUnitario = "100.00", .aliquotaIpi = "10"})
            .item({.quantidade = "2", .valorUnitario = "100.00", .aliquotaIpi = "10"});
        fx.notaEntrada({.emissao = "2024-03-18"}).item({.quantidade = "1", .valorUnitario = "300.00", .aliquotaIpi = "5"});
        // The return from PR, of a sale with substitution.
        exec("INSERT INTO norda_mat.natureza_operacao VALUES (2410, 'DEVOLUCAO DE VENDA DE PRODUCAO DO ESTABELECIMENTO"
             " EM OPERACAO COM PRODUTO SUJEITO A ST', 'E', NULL) ON CONFLICT DO NOTHING");
        fx.notaEntrada({.uf = "PR", .emissao = "2024-03-25", .finalidade = 4})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "2410", .baseSt = "120.00", .aliquotaSt = "19",
                   .valorSt = "10.80"});
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (" + a + ", 1)");
        exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
             " observacao) VALUES (9901, " + a + ", 9151, 8.50, E'Devolucao de venda\r\nnota 321'),"
             " (9902, " + a + ", 9152, 3.00, 'Ressarcimento')");
        apuraEFecha(id);
    }

    // A transport note (07) the company issued, of two service rows of `produto`.
    long notaDeTransporte(const std::string& numero, const std::string& emissao, const std::string& produto) {
        return fx.notaSaida({.modelo = "07", .numero = numero, .emissao = emissao})
            .item({.produto = produto, .quantidade = "1", .valorUnitario = "300.00", .cfop = "5353", .servico = true})
            .item({.produto = produto, .quantidade = "1", .valorUnitario = "120.00", .cfop = "5353", .servico = true})
            .id();
    }
    // A freight bill of a transport document, a trip between two cities (ids) in a vehicle of MS.
    void viagem(long documento, int coleta, int entrega, const std::string& placa) {
        const std::string n = std::to_string(++fretes_);
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc,"
             " id_cidade_coleta, id_cidade_entrega, placa, uf_placa, data_emissao, valor_frete) VALUES (" +
             n + ", " + std::to_string(documento) + ", " + n + ", " + std::to_string(coleta) + ", " +
             std::to_string(entrega) + ", '" + placa + "', 'MS', '2024-03-05', 100)");
    }

    long semCodigo = 0;

private:
    int fretes_ = 10;
};

TEST_F(BlocoDTest, TheMonthsTransportDocumentsWhole) {
    const std::string arquivo = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-blocoD.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
}

// An account of the plan without its creation date is dated the period's last day: a date of today
// would pass the file's DT_FIN, which the validator refuses.
TEST_F(BlocoDTest, AnAccountWithoutItsCreationDateIsDatedThePeriodsEnd) {
    const int id = mes();
    exec("UPDATE norda_fis.conta_contabil SET data_criacao = NULL WHERE conta = '3.1.01.002'");
    const std::string arquivo = gera(id);
    const auto contas = linhas(arquivo, "0500");
    ASSERT_FALSE(contas.empty());
    EXPECT_EQ(contas[0][1], "31032024");
    EXPECT_EQ(contas[0][5], "3.1.01.002");
}

// The published layout's field counts (REG included) for every line of the block.
// The accounts the documents name (the CT-e's D100 and the telephone bill's D500): 0500 declares
// the one the company's plan holds, as the plan has it; one taken out of the plan is no 0500 line
// (no account is made up) and the run's report lists it.
TEST_F(BlocoDTest, TheAccountsTheDocumentsNameAreDeclaredFromThePlan) {
    const int id = mes();
    exec("DELETE FROM norda_fis.conta_contabil WHERE conta = '3.2.05.004'");
    const std::string arquivo = gera(id);
    std::set<std::string> nomeadas;
    for (const char* r : {"D100", "D500"})
        for (const auto& l : linhas(arquivo, r))
            if (!l[22].empty()) nomeadas.insert(l[22]);
    EXPECT_EQ(nomeadas, (std::set<std::string>{"3.1.01.002", "3.2.05.004"}));
    EXPECT_EQ(linhas(arquivo, "0500"),
              (Linhas{{"0500", "04052020", "04", "A", "4", "3.1.01.002", "FRETES SOBRE VENDAS"}}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));

    EXPECT_EQ(relatorio({"RELATORIO", "CODIGO", "CONTADOR"}, "Conta"), (Linhas{{"Contas Contábeis Informadas nos Registros e não Cadastradas no Plano de Contas",
                               "3.2.05.004", "1"}}));
}

TEST_F(BlocoDTest, EveryLineHasTheFieldsOfTheLayout) {
    const std::string arquivo = gera(mes());
    for (const auto& [registro, n] : std::map<std::string, std::size_t>{
             {"D001", 2}, {"D100", 25}, {"D101", 4}, {"D130", 14}, {"D160", 8}, {"D162", 10}, {"D190", 9}, {"D195", 3}, {"D197", 8}, {"D500", 24},
             {"D510", 20}, {"D590", 11}, {"D990", 2}, {"E001", 2}, {"E100", 3}, {"E110", 15}, {"E111", 4},
             {"E112", 6}, {"E113", 10}, {"E116", 10}, {"E200", 4}, {"E210", 15}, {"E220", 4}, {"E250", 10},
             {"E300", 4}, {"E310", 22}, {"E311", 4}, {"E316", 10}, {"E500", 4}, {"E510", 6}, {"E520", 8},
             {"E530", 7}, {"E990", 2}}) {
        const auto ls = linhas(arquivo, registro);
        EXPECT_FALSE(ls.empty()) << registro;
        for (const auto& l : ls)
            EXPECT_EQ(l.size(), n) << registro;
    }
}

TEST_F(BlocoDTest, TheRulesOfTheDocumentsAndTheirTotals) {
    const std::string arquivo = gera(mes());
    EXPECT_EQ(linhas(arquivo, "D001"), (Linhas{{"D001", "0"}}));
    const auto ds = documentos(arquivo);
    ASSERT_EQ(ds.size(), 5u); // the CT-e entered in April is not this month's

    // The interstate CT-e: its key from the CT-e row, cities of its start and end, freight by the
    // sender ("1" from 0), D101 and D190, no D110 or D120.
    const auto& e = ds.at("3101").d100;
    EXPECT_EQ(e[1], "1");
    EXPECT_EQ(e[2], "0");
    EXPECT_EQ(e[9].size(), 44u);
    EXPECT_EQ(e[12], "0");
    EXPECT_EQ(e[16], "2");
    EXPECT_EQ(e[21], "000001") << "the note's observation, declared in 0450";
    EXPECT_EQ(e[22], "3.1.01.002");
    EXPECT_EQ(e[23], "5003702");
    EXPECT_EQ(e[24], "3509502");
    EXPECT_EQ(ds.at("3101").de("D101"), (Linhas{{"D101", "15,00", "60,00", "0,00"}}));
    EXPECT_EQ(ds.at("3101").de("D190").size(), 1u);
    EXPECT_TRUE(ds.at("3101").de("D110").empty());
    EXPECT_TRUE(ds.at("3101").de("D120").empty());

    // The cancelled CT-e: number and key, nothing else, and no D190.
    const auto& c = ds.at("3102");
    EXPECT_EQ(c.d100[5], "02");
    EXPECT_EQ(c.d100[9].size(), 44u);
    for (std::size_t i : {3, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        EXPECT_EQ(c.d100[i], "") << i;
    EXPECT_TRUE(c.filhos.empty());

    // The freight bill: no key, the company's city as origin, the participant's as destination;
    // CST 190 and 090 in one line with "090" and no base; the document's base is its D190 lines'.
    const auto& b = ds.at("77");
    EXPECT_EQ(b.d100[18], "200,00");
    EXPECT_EQ(b.d100[19], "34,00");
    EXPECT_EQ(b.d100[9], "");
    EXPECT_EQ(b.d100[12], "");
    EXPECT_EQ(b.d100[16], "1");
    EXPECT_EQ(b.d100[23], "5002704");
    EXPECT_EQ(b.de("D190"), (Linhas{{"D190", "000", "5353", "17,00", "200,00", "200,00", "34,00", "0,00", ""},
                                     {"D190", "090", "5353", "17,00", "150,00", "0,00", "0,00", "0,00", ""}}));
    EXPECT_TRUE(b.de("D101").empty());
    EXPECT_EQ(b.de("D130"), (Linhas{{"D130", "", "", "1", "5003702", "5008305", "HRT4J21", "350,00", "5,00", "10,00",
                                      "12,50", "2,50", "350,00", "MS"}}));
    ASSERT_EQ(b.de("D160").size(), 1u);
    const auto d160 = b.de("D160")[0];
    EXPECT_EQ(d160[3], "") << "a natural person gives no registration";
    EXPECT_EQ(d160[4], "5003702");
    EXPECT_EQ(d160[6].empty(), false);
    EXPECT_EQ(d160[7], "5008305");
    ASSERT_EQ(b.de("D162").size(), 1u);
    EXPECT_EQ(b.de("D162")[0][1], "55");
    EXPECT_EQ(b.de("D162")[0][7], "18");
    EXPECT_EQ(b.de("D162")[0][8], "8450,50");
    EXPECT_TRUE(ds.at("3101").de("D130").empty());
    EXPECT_TRUE(ds.at("3101").de("D160").empty());

    // The CT-e bought: its own key, dated by its entry, cities as the document names them, no
    // exempt value.
    const auto& a = ds.at("88120").d100;
    EXPECT_EQ(a[1], "0");
    EXPECT_EQ(a[2], "1");
    EXPECT_EQ(a[9].size(), 44u);
    EXPECT_EQ(a[10], "28022024");
    EXPECT_EQ(a[11], "02032024");
    EXPECT_EQ(a[16], "0");
    EXPECT_EQ(a[20], "0,00");
    EXPECT_EQ(a[23], "3550308");
    EXPECT_EQ(a[24], "5002704");
}

// A cancelled document stands alone, whatever hangs on it in the host: a CT-e and a road consignment
// note, both cancelled, each with a freight bill carrying a sale note and a presumed-credit
// observation, write their D100 and nothing under it; the regular note beside them keeps its lines.
TEST_F(BlocoDTest, ACancelledDocumentHasNoLinesUnderIt) {
    const int id = apuracao();
    const long carregada = fx.notaSaida({.emissao = "2024-03-04"}).item().id();
    const long regular = fx.notaSaida({.modelo = "08", .serie = "U", .numero = "70", .emissao = "2024-03-05"})
                             .item({.quantidade = "1", .valorUnitario = "90.00", .cfop = "5353", .servico = true})
                             .id();
    std::vector<long> cancelados;
    for (const auto& [modelo, numero] : {std::pair{"57", "3201"}, std::pair{"08", "71"}})
        cancelados.push_back(fx.notaSaida({.modelo = modelo, .serie = "U", .numero = numero, .emissao = "2024-03-06",
                                           .situacao = Situacao::Cancelada})
                                 .item({.quantidade = "1", .valorUnitario = "500.00", .cfop = "5353", .servico = true})
                                 .observacao("Credito presumido do frete")
                                 .id());
    int frete = 20;
    for (const long documento : {cancelados[0], cancelados[1], regular}) {
        const std::string n = std::to_string(++frete);
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc,"
             " id_cidade_coleta, id_cidade_entrega, data_emissao, valor_frete, sequencial_nota_saida) VALUES (" +
             n + ", " + std::to_string(documento) + ", " + n + ", 2, 3, '2024-03-06', 500, " +
             std::to_string(carregada) + ")");
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro,"
             " tipo_ajuste, cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
             " SELECT " + std::to_string(id) + ", o.id_nota_fiscal, o.id_observacao_livro, 'PC', 'MS10990001',"
             " 'CREDITO PRESUMIDO FRETE', 7, 500, 35, 0 FROM norda_fis.observacao_livro o"
             " WHERE o.id_nota_fiscal = " + std::to_string(documento));
    }
    const std::string arquivo = gera(id);
    const auto ds = documentos(arquivo);
    for (const char* numero : {"3201", "71"}) {
        ASSERT_EQ(ds.count(numero), 1u) << numero;
        EXPECT_EQ(ds.at(numero).d100[5], "02") << numero;
        EXPECT_TRUE(ds.at(numero).filhos.empty()) << numero << ": " << ds.at(numero).filhos.size() << " lines under it";
    }
    EXPECT_EQ(ds.at("70").de("D162").size(), 1u);
    EXPECT_EQ(ds.at("70").de("D190").size(), 1u);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// Transport notes (07) the company issued: their service rows numbered (D110), then one line per
// distinct trip of their freight bills (D120: cities, plate cut to 7 characters, its state), under
// the document in D100's order (the number as text: "1000" before "900").
TEST_F(BlocoDTest, TransportNotesWithTheirServicesAndFreightBills) {
    const int id = apuracao();
    const std::string frete = fx.produto({.descricao = "FRETE RODOVIARIO", .unidade = "UN"});
    const long novecentos = notaDeTransporte("900", "2024-03-04", frete);
    const long mil = notaDeTransporte("1000", "2024-03-05", frete);
    viagem(novecentos, 2, 3, " HRT4J21 ");
    viagem(novecentos, 1, 5, "ABC1D234");
    viagem(novecentos, 2, 3, "HRT4J21"); // the same trip again
    viagem(mil, 4, 1, "QWE9R87");

    const std::string arquivo = gera(id);
    std::vector<std::string> numeros;
    for (const auto& l : linhas(arquivo, "D100"))
        numeros.push_back(l[8]);
    EXPECT_EQ(numeros, (std::vector<std::string>{"1000", "900"}));
    const auto ds = documentos(arquivo);
    EXPECT_EQ(ds.at("900").de("D110"), (Linhas{{"D110", "1", frete, "300,00", "0,00"}, {"D110", "2", frete, "120,00", "0,00"}}));
    EXPECT_EQ(ds.at("900").de("D120"), (Linhas{{"D120", "5002704", "5003207", "ABC1D23", "MS"},
                                               {"D120", "5003702", "5008305", "HRT4J21", "MS"}}));
    EXPECT_EQ(ds.at("1000").de("D120"), (Linhas{{"D120", "5006606", "5002704", "QWE9R87", "MS"}}));
    EXPECT_EQ(ds.at("1000").de("D190"), (Linhas{{"D190", "000", "5353", "17,00", "420,00", "420,00", "71,40", "0,00", ""}}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    // The services D110 names are items of 0200.
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
}

// The sources of block D read for the month (gera compares them with the reads per document), each
// opened once for D100's walk: the fixture month with a transport note and its freight bill.
TEST_F(BlocoDTest, EachSourceReadForTheMonthIsOpenedOncePerWalkOfTheDocuments) {
    const int id = mes();
    viagem(notaDeTransporte("950", "2024-03-08", fx.produto({.descricao = "FRETE RODOVIARIO"})), 2, 3, "HRT4J21");
    verificaLidasDoMes(id,
                       {{"Q_RegistroD110", 1}, {"Q_RegistroD120", 1}, {"Q_RegistroD190", 1}, {"Q_RegistroD195", 1}});
}

// The observations of a document and their adjustments: FUNDERSUL and the rate difference once,
// under the first observation; a presumed-credit adjustment under its own.
TEST_F(BlocoDTest, TheAdjustmentsOfADocumentAreWrittenOnce) {
    const std::string arquivo = gera(mes());
    const auto ds = documentos(arquivo);

    const auto& venda = ds.at("3101").filhos;
    std::vector<std::string> codigos;
    for (const auto& l : venda)
        if (l[0] == "D195" || l[0] == "D197") codigos.push_back(l[0] == "D195" ? "D195" : l[1]);
    EXPECT_EQ(codigos, (std::vector<std::string>{"D195", "MS70000002", "D195"}));
    const auto fundersul = ds.at("3101").de("D197").at(0);
    EXPECT_EQ((std::vector<std::string>(fundersul.begin() + 4, fundersul.end())),
              (std::vector<std::string>{"0,00", "0,00", "12,34", "0,00"}));
    EXPECT_EQ(ds.at("3101").de("D195").at(1)[2], "CARGA REFRIGERADA  TEMPERATURA -18 C");

    const auto& compra = ds.at("88120");
    codigos.clear();
    for (const auto& l : compra.filhos)
        if (l[0] == "D195" || l[0] == "D197") codigos.push_back(l[0] == "D195" ? "D195" : l[1]);
    EXPECT_EQ(codigos, (std::vector<std::string>{"D195", "MS10000002", "D195", "MS10990001"}));
    const auto difal = compra.de("D197").at(0);
    EXPECT_EQ((std::vector<std::string>(difal.begin() + 4, difal.end())),
              (std::vector<std::string>{"420,00", "10,00", "0,00", "42,00"}))
        << "the company books the difference under other values";

    EXPECT_EQ(ds.at("4410").de("D195").size(), 1u);
    EXPECT_TRUE(ds.at("4410").de("D197").empty());
    EXPECT_EQ(value("SELECT string_agg(CAST(numero AS varchar), ',') FROM norda.clausula_in WHERE chave = 16"),
              std::to_string(semCodigo));
}

// A bill of two accounts is one line (the layout allows no two lines of one document) with the
// bill's whole value, the larger account code as D100 takes it, and totals over both accounts; only
// bills the company issued list their items.
TEST_F(BlocoDTest, TheCommunicationBills) {
    const std::string arquivo = gera(mes());
    Linhas d500;
    std::map<std::string, Linhas> abaixo;
    std::string atual;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == "D500") {
            d500.push_back(l);
            atual = l[8];
        } else if (l[0] == "D510" || l[0] == "D590") {
            abaixo[atual].push_back(l);
        }
    }
    ASSERT_EQ(d500.size(), 2u);
    EXPECT_EQ(d500[0][8], "1234567");
    EXPECT_EQ(d500[0][11], "330,00");
    EXPECT_EQ(d500[0][13], "330,00");
    EXPECT_EQ(d500[0][22], "3.2.05.004");
    EXPECT_EQ(d500[0][23], "1");
    ASSERT_EQ(abaixo["1234567"].size(), 1u);
    EXPECT_EQ(abaixo["1234567"][0][0], "D590");
    EXPECT_EQ(abaixo["1234567"][0][4], "330,00");
    EXPECT_EQ(abaixo["501"].size(), 2u);
    EXPECT_EQ(abaixo["501"][0][0], "D510");
    EXPECT_EQ(abaixo["501"][1][0], "D590");
    // No two lines share the document's key fields (IND_OPER to DT_DOC but COD_SIT).
    std::set<std::vector<std::string>> chaves;
    for (const auto& l : d500)
        EXPECT_TRUE(chaves.insert({l[1], l[2], l[3], l[4], l[6], l[7], l[8], l[9]}).second) << l[8];
}

// Counts go to block 9 only for records that wrote lines; a month without transport documents
// says so in D001.
TEST_F(BlocoDTest, AMonthWithoutTransportDocuments) {
    const int id = apuracao();
    fx.notaSaida({.emissao = "2024-03-05"}).item();
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "D001"), (Linhas{{"D001", "1"}}));
    EXPECT_EQ(linhas(arquivo, "D990"), (Linhas{{"D990", "2"}}));
    for (const auto& l : linhas(arquivo, "9900"))
        EXPECT_TRUE(l[1] == "D001" || l[1] == "D990" || l[1][0] != 'D') << l[1];
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

} // namespace

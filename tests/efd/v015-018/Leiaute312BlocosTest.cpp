// Layout 3.1.2 (COD_VER 017), blocks D to 1: a 2023 month of transport documents, assessments, CIAP,
// production and block-1 data, assessed and closed by the run's own routines and written whole, byte
// for byte; and the same month through layout 3.1.6, line by line.
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class Leiaute312BlocosTest : public efdtest::Mes316Test {
protected:
    Leiaute312BlocosTest()
        : Mes316Test("efd312_blocos_",
                     ", norda_fis.substituto_tributario, norda_fis.bem, norda_fis.historico_icms,"
                     " norda_fis.historico_ipi, norda_fis.tabela_obrigacao_icms, norda_fis.parametro_livros,"
                     " norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                     " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_fin.agencia, norda_ven.categoria_pedido,"
                     " norda_fin.especie_movimento, norda_fin.historico_bancario, norda_mat.categoria_nota_entrada,"
                     " norda_ger.objeto_custo, norda_fis.categoria_bem, norda_fis.conta_contabil",
                     {"norda_fis.sq_observacao_livro", "norda_fis.sq_apuracao_icms_st"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-05-01");
    }

    efdtest::MesDosBlocos maio() { return efdtest::MesDosBlocos(database, fx, "2023-05"); }
    std::string dia(const std::string& d) { return maio().dia(d); }

    // The fixture month, May 2023 of the plant (with its deboning branch and a company of another
    // group), the assessment asking for block K and the value added:
    // - block D: a CT-e bought from a carrier of SP with a rate difference, and a CT-e the company
    //   issued with FUNDERSUL and a base reduction of 120.000,00, each with a plain observation and
    //   one of a presumed-credit (CAT 66) adjustment; the value added's CT-e of a category with a
    //   DIPAM code and another of a category without one;
    // - block E: a sale with substitution to PR (a substitute registration there), whose state row
    //   the clerk gives an amount outside the assessment; a debit entry without origin with a
    //   process and a document; two purchases of one total, CFOP and IPI situation; an IPI debit
    //   entry of the month and an IPI credit entry of its first half;
    // - block G: an asset with its instalment;
    // - block K: the stock and the production month (joint contract production of two products
    //   closed on one day, a reprocessing order weighed on its own item, a joint deboning whose
    //   products have no technical sheet);
    // - block 1: bank movements of origins "B", "R" and "C".
    // Then "&Apurar" and "Fechar" through the run's own routines.
    int mes() {
        empresaPrincipal();
        const int id = insereApuracao(1);
        const std::string a = std::to_string(id);
        auto m = maio();
        // The company books the CT-es' rate difference as a special debit and pays it by its own
        // obligation (E116).
        exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I',"
             " gera_registro_e116_difal = 1 WHERE codigo_empresa = 1");

        // Block D.
        const long comprado = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "77310", .emissao = dia("02"),
                                              .entrada = dia("03")})
                                  .item({.quantidade = "1", .valorUnitario = "640.00", .valorDiferencial = "64.00",
                                         .codAjusteDifal = "MS70000001"})
                                  .observacao("FRETE DE MATERIA-PRIMA DE SAO PAULO")
                                  .observacao("CAT 66 CREDITO DO FRETE DE ENTRADA")
                                  .id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 6, id_cidade_destino = 1 WHERE id_nota_fiscal = " +
             std::to_string(comprado));
        m.ajustes(id, comprado, "PC", "CAT 66");
        const long emitido = fx.notaSaida({.modelo = "57", .numero = "3201", .emissao = dia("08"),
                                           .observacoes = "CARGA FRIGORIFICADA"})
                                 .item({.quantidade = "1", .valorUnitario = "180000.00", .cfop = "5353", .cst = "020",
                                        .baseIcms = "60000.00", .servico = true})
                                 .observacao("TRANSPORTE DE CARGA FRIGORIFICADA")
                                 .observacao("CAT 66 CREDITO DO FRETE DE SAIDA")
                                 .id();
        exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 45.60, valor_reducao_base_calculo = 120000.00"
             " WHERE id_nota_fiscal = " + std::to_string(emitido));
        m.cte(emitido, "1", "2");
        m.ajustes(id, emitido, "PC", "CAT 66");

        // Block E.
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)"
             " VALUES (9001, '000', 'ICMS A RECOLHER'), (9002, '001', 'ICMS DA SUBSTITUICAO TRIBUTARIA')");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
             " VALUES (9101, 'OUTROS DEBITOS - DIFERENCA DE INVENTARIO', 'D', 0, 0, 1)");
        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'PR', '9023456781')");
        fx.notaSaida({.uf = "PR", .emissao = dia("21")}).item({.baseSt = "300.00", .aliquotaSt = "19"});
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, observacao, origem, automatico) VALUES (9201, " + a +
             ", 9101, 'MS000002', 120.00, NULL, NULL, 0)");
        exec("INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item,"
             " documento_arrecadacao, numero_processo, origem_processo, descricao, descricao_complementar) VALUES"
             " (9301, 9201, NULL, '0801234-56.2023.8.12.0001', '1', 'ACAO DECLARATORIA', 'DIFERENCA APURADA NO INVENTARIO')");
        const long fornecedor = fx.entidade({.uf = "GO", .nome = "DISTRIBUIDORA CERRADO LTDA"});
        const std::string diesel = fx.produto({.descricao = "OLEO DIESEL S10", .unidade = "L", .ncm = "27101921"});
        exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item,"
             " id_entidade_emitente, numero_documento, tipo, serie, subserie, emissao, chave_acesso, modelo) VALUES"
             " (9401, 9201, " + std::to_string(fornecedor) + ", 4521, 'E', '1', '2', '" + dia("12") + "', NULL, 1)");
        exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material,"
             " valor_ajuste) SELECT 9501, 9401, p.codigo_material, 120.00 FROM norda_ven.produto p"
             " WHERE p.codigo_produto = '" + diesel + "'");
        for (const char* d : {"15", "16"})
            fx.notaEntrada({.emissao = dia(d)}).item({.quantidade = "3", .valorUnitario = "100.00", .aliquotaIpi = "10"});
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, codigo_ajuste, tipo, estorno) VALUES"
             " (9151, 'CREDITO DE IPI - DEVOLUCAO', '010', 'C', 0), (9152, 'DEBITO DE IPI - RESSARCIMENTO', '101', 'D', 0)");
        const std::string parcial = parcialDe(a);
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (" + a + ", 1), (" + parcial +
             ", 1)");
        exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
             " observacao) VALUES (9901, " + a + ", 9152, 3.00, 'Ressarcimento'),"
             " (9902, " + parcial + ", 9151, 5.00, E'Devolucao de venda \\r\\nda quinzena')");

        // Block G: a machine of a cost centre, with its account (0500), function and useful life (0305).
        m.bem(fx.entidade({.nome = "REFRIGERACAO INDUSTRIAL CERRADO LTDA"}), 601, "IMOB-0101", "2022-05-10", "4800.00",
              13, "100.00");
        m.maquinasDaCamara("601", "RESFRIAMENTO DE CARCACAS");

        // Block 1: the value added, with a CT-e of a category without DIPAM parameter.
        m.valorAdicionado();
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES"
             " (44, 'FRETE DE TERCEIROS')");
        const long semDipam = fx.notaSaida({.modelo = "57", .emissao = dia("10")})
                                  .item({.quantidade = "1", .valorUnitario = "310.00", .servico = true})
                                  .id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2, sequencial_categoria_pedido = 44"
             " WHERE id_nota_fiscal = " + std::to_string(semDipam));
        exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida) VALUES (900, " + std::to_string(semDipam) + ")");
        // The CT-e rows of the value added carry their documents' keys.
        exec("UPDATE norda_fis.cte c SET chave_acesso = n.chave_acesso FROM norda_nfe.nota_fiscal n"
             " WHERE n.id_nota_fiscal = c.sequencial_nota_saida AND c.chave_acesso IS NULL");
        // Block K: the group's other companies first, so that the documents above are the plant's.
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        m.estoque();
        m.consumoDaPropriaProducao(m.producao());
        // Block 1: the bank.
        m.banco();

        apuraEFecha(id);
        return id;
    }

    // "&Apurar" the day after the month, the clerk's payment data of the month and of the states the
    // run found, the amount the clerk gives PR outside the assessment, and "Fechar".
    void apuraEFecha(int id) {
        const std::string a = std::to_string(id);
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 9001, codigo_receita_efd = '000',"
             " data_vencimento_recolher = '2023-06-12' WHERE id_apuracao_icms = " + a);
        value("SELECT demo.apura_mes(" + a + ", timestamp '2023-06-01 09:00')");
        exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 9002, codigo_receita_efd = '100099',"
             " data_vencimento_recolher = '2023-06-09', valor_icms_extra_apuracao_st = 17.50"
             " WHERE id_apuracao_icms = " + a);
        value("SELECT demo.fecha_mes(" + a + ", timestamp '2023-06-05 16:00')");
    }
};

// The month whole, with every difference of blocks D to 1 that layout 3.1.2 declares; its block E
// ties with its documents by the guide's rules: the CT-es' CAT 66 credits (D197) are in the balance
// the run assessed, and their rate difference and FUNDERSUL, special debits, each have an E116.
TEST_F(Leiaute312BlocosTest, TheMonthOfBlocksDTo1Whole) {
    const std::string arquivo = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-312-blocosD1.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

// The same month through layout 3.1.6: every line in which the two files differ, each from a
// difference layout 3.1.2 declares for blocks E (ST outside the assessment), K (offal's day, joint
// deboning of products with a technical sheet) and 1 (1400 of any sales category, 1601 of receivables);
// what 3.1.2 keeps of 3.1.6 (D195 once per observation, D197's FUNDERSUL code and its lines once,
// D190's base reduction, E112/E113 under their E111, E510 per document, E530's debits and credits,
// K265 without the reprocessed item, K255's empty substitute) gives no line.
TEST_F(Leiaute312BlocosTest, TheSameMonthThroughLayout316DiffersInTheDifferencesOf312) {
    const int id = mes();
    const std::string de312 = gera(id);
    usaLeiaute(efd316::Leiaute316(), "2023-05-01");
    const std::string de316 = gera(id);
    using L = std::vector<std::string>;
    EXPECT_EQ(efdtest::SoEm(de312, de316),
              (L{// block E: PR's extra-assessment ST of 17,50 is neither E210's special debit nor paid by E250
                 "E210|1|0,00|0,00|0,00|0,00|0,00|27,00|0,00|0,00|27,00|0,00|27,00|0,00|0,00|",
                 "E250|001|27,00|09062023|100099|||||052023|",
                 // block K: the offal of the striploin is dated on its group's production of the 6th, not on
                 // the slaughter of the 5th
                 "K235|06052023|P00015|2,000||",
                 // 1400 counts the CT-e of the sales category without DIPAM parameter, named by its product
                 "1400|P00001|5003702|310,00|",
                 // 1601's bank credits are the receivables' alone: the titles and cheques they settled
                 "1601|7237373000120||499,90|0,00|0,00|"}));
    EXPECT_EQ(efdtest::SoEm(de316, de312),
              (L{// the same E210, E250 and K235 as 3.1.6 writes them: the extra-assessment ST as DEB_ESP_ST
                 // and paid by E250, the offal dated on the slaughter
                 "E210|1|0,00|0,00|0,00|0,00|0,00|27,00|0,00|0,00|27,00|0,00|27,00|0,00|17,50|",
                 "E250|001|44,50|09062023|100099|||||052023|", "K235|05052023|P00015|2,000||",
                 // the joint deboning consumes nothing in 3.1.2, as neither joint product has a
                 // technical sheet
                 "K292|P00012|40,000|",
                 // 3.1.6 adds the manual deposit (origin "B") the company switches on
                 "1601|7237373000120||1749,90|0,00|0,00|"}));
}

// CIAP instalments in a month without outgoing value: no share to apply, IND_PER_SAI 0,0000.
TEST_F(Leiaute312BlocosTest, CiapInstalmentsOfAMonthWithoutOutgoingValue) {
    empresaPrincipal();
    const int id = insereApuracao();
    maio().bem(fx.entidade({}), 601, "IMOB-0101", "2022-05-10", "4800.00", 13, "100.00");
    EXPECT_EQ(linhas(gera(id), "G110"),
              (Linhas{{"G110", "01052023", "31052023", "4800,00", "100,00", "0,00", "0,00", "0,0000", "0,00", "0,00"}}));
}

} // namespace

#pragma once
// The block-1 pieces of a fixture month `mes` ("2020-03") of company 1 that no other block writes
// about: a direct export of goods billed the month before, the card receipts of an NFC-e and the
// value added of a producer's purchase of the month. Rows go through the test's own session
// (`banco`), documents through the fixture's builders. The indirect export is MesDosBlocos's.
#include "platform/db/Database.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/support/Fixture.h"

#include <string>
#include <utility>

namespace efdtest {

class MesDoBloco1 {
public:
    MesDoBloco1(db::Database& banco, testsupport::Fixture& fx, std::string mes)
        : banco_(banco), fx_(fx), mes_(std::move(mes)) {}

    // A direct export: invoice 52 shipped on the 5th (bill of lading BL-550101) under a simplified
    // declaration (type 1), registered on the 9th, with two containers of the company's own tongue
    // billed on two notes of the month before. The container of the first id holds the later note,
    // whose access key is the greater. Its order names a supplier and a purchase of the tongue in
    // pieces, though the export is not indirect. Returns that supplier.
    long exportacaoDireta() {
        auto& fx = fx_;
        MesDosBlocos blocos(banco_, fx_, mes_);
        const std::string antes = blocos.outroMes(-1);
        const long parceiro = fx.entidade({.nome = "FRIGORIFICO PARCEIRO DO PANTANAL LTDA"});
        const std::string lingua = fx.produto({.descricao = "LINGUA BOVINA CONGELADA", .unidade = "KG"});
        const long primeira = fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = antes + "-15"})
                                  .item({.produto = lingua, .quantidade = "5000", .valorUnitario = "18.00", .cfop = "7101"})
                                  .id();
        const long segunda = fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = antes + "-16"})
                                 .item({.produto = lingua, .quantidade = "3000", .valorUnitario = "18.00", .cfop = "7101"})
                                 .id();
        // Their keys as the company's NF-e of their month, with their check digits.
        exec("UPDATE norda_nfe.nota_fiscal n SET chave_acesso = demo.chave_acesso(e.uf, n.data_emissao, e.cgc, '55',"
             " n.serie, n.documento) FROM norda_fis.empresa e WHERE e.codigo_empresa = n.codigo_empresa"
             " AND n.id_nota_fiscal IN (" + std::to_string(primeira) + ", " + std::to_string(segunda) + ")");
        exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES"
             " (74, " + std::to_string(primeira) + ", 'F', 160), (75, " + std::to_string(segunda) + ", 'F', 160)");
        exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp,"
             " data_bl, data_averbacao_sd, numero_bl, tipo_declaracao_exp, data_declaracao_exp, id_ordem_venda) VALUES"
             " (52, 1, '20/0305555-001', '2200305555', '" + blocos.dia("05") + "', '" + blocos.dia("09") +
             "', 'BL-550101', 1, '" + blocos.dia("03") + "', 74)");
        exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, exportacao_indireta,"
             " codigo_fornecedor_ind) VALUES (63, 52, 75, 'F', 0, " + std::to_string(parceiro) + "),"
             " (64, 52, 74, 'F', 0, NULL)");
        const long compra = fx.notaEntrada({.empresa = 1, .entidade = parceiro, .emissao = antes + "-10"})
                                .item({.produto = lingua, .quantidade = "120", .cfop = "1501"})
                                .id();
        exec("INSERT INTO norda_ven.container_export_indireta VALUES (4, 63, " + std::to_string(compra) + ", '" + lingua +
             "', 120, 'PC')");
        return parceiro;
    }

    // The cash register of the card receipts, beside those of block C's coupons.
    static constexpr int kCaixa = 9;

    // The card receipts of the NFC-e `nota` (its coupon 1 at the cash register kCaixa): 60,00 by
    // credit and 40,00 by debit through the CREDPAG operator.
    void cartoes(long nota) {
        const long credpag = fx_.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa (id_cartao_tarifa, id_cartao_operadora, descricao, percentual_tarifa,"
             " tipo_tarifa) VALUES (11, 1, 'CREDITO', 2.5, 'C'), (12, 1, 'DEBITO', 1.2, 'D')");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (" + std::to_string(kCaixa) +
             ", 1, 'CAIXA LOJA')");
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (1, " + std::to_string(nota) +
             ", " + std::to_string(kCaixa) + ")");
        exec("INSERT INTO norda_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, id_cartao_tarifa, valor,"
             " id_cartao_operadora) VALUES (11, 1, 11, 60.00, 1), (12, 1, 12, 40.00, 1)");
    }

    // The value added of the assessment `id`: 1400 switched on, the GIA codes of the state's cities
    // and the producers' purchases of the note `nota` (origin FE) in the category of the state's
    // code MS000101.
    void valorAdicionado(int id, long nota) {
        exec("UPDATE norda_fin.cidade SET codigo_gia = CAST(id_cidade AS varchar) WHERE uf = 'MS'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 1 WHERE id_apuracao_icms = " + std::to_string(id));
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (41, 'COMPRA DE PRODUTOR') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fis.parametro_dipam VALUES (1, 1, 41, NULL, 'MS000101') ON CONFLICT DO NOTHING");
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE', sequencial_categoria_entrada = 41 WHERE id_nota_fiscal = " +
             std::to_string(nota));
    }

private:
    void exec(const std::string& sql) { banco_.Execute(sql); }

    db::Database& banco_;
    testsupport::Fixture& fx_;
    std::string mes_;
};

} // namespace efdtest

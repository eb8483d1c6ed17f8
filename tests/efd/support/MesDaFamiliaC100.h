#pragma once
// The notes of the golden month of 2016 to 2020 whose children differ by layout (C101 to C197), for
// the month `mes` ("2016-03") of company 1 after MesDoBloco0::grupo: freight modes 1 and 2, the
// situations 02, 03 and 08, a sale with the poverty fund in one of its two groups, a return of a
// purchase of the month before and of a sale of the month, a cattle settlement's price complement
// whose text has a line break and whose producers' notes are of models 4 and 7, and a model 01
// purchase with two titles, one of them under a supplier's advance, an item that truncates to
// nothing, one of 2.5 and one with its account; and, apart, the notes of the adjustments (`ajustes`)
// and of the two states' shares (`partilhas`). Rows go through the test's own session (`banco`),
// documents through the fixture's builders.
#include "platform/db/Database.h"
#include "tests/support/Fixture.h"

#include <string>
#include <utility>

namespace efdtest {

class MesDaFamiliaC100 {
public:
    MesDaFamiliaC100(db::Database& banco, testsupport::Fixture& fx, std::string mes)
        : banco_(banco), fx_(fx), mes_(std::move(mes)) {}

    void notas() {
        auto& fx = fx_;
        const long cliente = fx.entidade({.nome = "CHURRASCARIA LAGO DO AMOR LTDA"});
        const long fornecedor = fx.entidade({.nome = "EMBALAGENS CAMPO GRANDE LTDA"});
        const long pecuarista = fx.entidade({.tipo = 'F', .nome = "ANTONIO CARLOS DE MELO"});

        // Freight by the addressee (1) on a purchase, by a third party (2) on a sale.
        const long porDestinatario =
            fx.notaEntrada({.empresa = 1, .entidade = fornecedor, .emissao = dia("13")}).item().id();
        const long porTerceiro = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("13")}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET modalidade_frete = CASE id_nota_fiscal WHEN " +
             std::to_string(porDestinatario) + " THEN 1 ELSE 2 END WHERE id_nota_fiscal IN (" +
             std::to_string(porDestinatario) + ", " + std::to_string(porTerceiro) + ")");

        // A sale cancelled (02), one cancelled out of time (03) and one under a special regime (08).
        fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("14"),
                      .situacao = testsupport::Situacao::Cancelada})
            .item();
        const long foraDePrazo = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("14"),
                                               .situacao = testsupport::Situacao::Cancelada})
                                     .item()
                                     .id();
        exec("UPDATE norda_nfe.nota_fiscal SET escrituracao_extemporanea = 1 WHERE id_nota_fiscal = " +
             std::to_string(foraDePrazo));
        const long especial = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("14")}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET regime_especial_norma_especifica = 1 WHERE id_nota_fiscal = " +
             std::to_string(especial));

        // The poverty fund on the taxed group of a sale, not on its deferred one.
        fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("15")})
            .item({.valorFcp = "2.50"})
            .item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});

        // A return of a purchase of the month before (its supplier has no other line in the file)
        // and of a sale of the month.
        const long antiga = fx.notaEntrada({.empresa = 1, .emissao = mesAnterior("20")}).item().id();
        const long vendida = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = dia("16")}).item().id();
        const long devolucao = fx.notaSaida({.empresa = 1,
                                             .entidade = cliente,
                                             .emissao = dia("17"),
                                             .finalidade = 4,
                                             .observacoes = "DEVOLUCAO DE MERCADORIAS"})
                                   .item({.quantidade = "1"})
                                   .id();
        exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + std::to_string(devolucao) + ", " +
             std::to_string(antiga) + "), (" + std::to_string(devolucao) + ", " + std::to_string(vendida) + ")");

        // The cattle settlement of order 20: its purchase and its price complement, the producer's
        // paper note (04) and one of model 7, from a rural property without a CNPJ.
        const long compra =
            fx.notaEntrada({.empresa = 1, .entidade = pecuarista, .emissao = dia("18")}).item().id();
        const long complemento = fx.notaEntrada({.empresa = 1,
                                                 .entidade = pecuarista,
                                                 .emissao = dia("19"),
                                                 .finalidade = 2,
                                                 .observacoes = "COMPLEMENTO DE PRECO\r\nDO ACERTO 20"})
                                     .item({.quantidade = "1"})
                                     .id();
        const std::string c = std::to_string(compra), k = std::to_string(complemento);
        exec("INSERT INTO norda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_nota_fiscal)"
             " VALUES (20, 1, " + c + ")");
        exec("INSERT INTO norda_pec.acerto VALUES (20, 20)");
        exec("INSERT INTO norda_pec.acerto_nota_fiscal VALUES (20, " + c + ", 'J', NULL), (20, " + k + ", 'C', 7)");
        exec("INSERT INTO norda_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado,"
             " numero_nota_fiscal_produtor, modelo, serie, data_emissao, cpf_cnpj, cfop, chave_acesso) VALUES"
             " (20, 20, '4711', 4, '1', '" + dia("17") + "', '529.982.247-25', 5101, NULL),"
             " (21, 20, '4712', 7, '1', '" + dia("17") + "', '529.982.247-25', 5101, NULL)");

        // A model 01 purchase of three items, the first of a quantity that truncates to nothing, the
        // last with its account, and two titles, the first under a supplier's advance.
        const long titulos = fx.notaEntrada({.empresa = 1, .entidade = fornecedor, .modelo = "01", .emissao = dia("21")})
                                 .item({.quantidade = "0.0004"})
                                 .item({.quantidade = "2.5", .valorUnitario = "40.00"})
                                 .item({.quantidade = "1", .valorUnitario = "30.00"})
                                 .id();
        const std::string t = std::to_string(titulos);
        exec("UPDATE norda_nfe.item_nota SET cod_cta_item = '1.2.03.001' WHERE numero_item = 3 AND id_nota_fiscal = " + t);
        exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fin.titulo_pagar VALUES (7101, 811, 801, '" + dia("15") + "', 60.00),"
             " (7102, 812, 801, '" + dia("28") + "', 70.00)");
        exec("INSERT INTO norda_fin.adiantamento_fornecedor VALUES (71, 7101)");
        exec("INSERT INTO norda_mat.vencimentos_nota VALUES (71, " + t + ", 7101, '" + dia("15") + "', 60.00),"
             " (72, " + t + ", 7102, '" + dia("28") + "', 70.00)");
    }

    // The adjustments of notes (C197), on the 4th to the 6th, the company writing them and counting
    // the rate difference as ICMS: purchase 401 from São Paulo for use and consumption (no ICMS
    // credit) with a rate difference of two equal items (12,00 each), its category with the adjustment code MS70000001,
    // a free observation and the rate difference's; purchase 402 with a rate difference of 8,00 whose
    // category has no code; and sale 403 with FUNDERSUL (3,21) and its observation.
    struct Ajustes {
        long comCodigo, semCodigo, fundersul;
    };
    Ajustes ajustes() {
        auto& fx = fx_;
        exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I' WHERE codigo_empresa = 1");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, codigo_ajuste_dif_aliquota)"
             " VALUES (501, NULL), (502, 'MS70000001') ON CONFLICT DO NOTHING");
        Ajustes a{};
        a.comCodigo = fx.notaEntrada({.empresa = 1, .uf = "SP", .numero = "401", .emissao = dia("04")})
                          .item({.cfop = "2556", .baseIcms = "0", .valorDiferencial = "12.00"})
                          .item({.cfop = "2556", .baseIcms = "0", .valorDiferencial = "12.00"})
                          .observacao("OUTRA OBSERVACAO")
                          .observacao("Dif. Aliquota no vr de 24,00")
                          .id();
        a.semCodigo = fx.notaEntrada({.empresa = 1, .uf = "SP", .numero = "402", .emissao = dia("05")})
                          .item({.cfop = "2556", .baseIcms = "0", .valorDiferencial = "8.00"})
                          .observacao("Dif. Aliquota no vr de 8,00")
                          .id();
        a.fundersul = fx.notaSaida({.empresa = 1, .numero = "403", .emissao = dia("06")}).item().observacao("FUNDERSUL").id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = CASE id_nota_fiscal WHEN " +
             std::to_string(a.comCodigo) + " THEN 502 ELSE 501 END WHERE id_nota_fiscal IN (" +
             std::to_string(a.comCodigo) + ", " + std::to_string(a.semCodigo) + ")");
        exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 3.21 WHERE id_nota_fiscal = " + std::to_string(a.fundersul));
        return a;
    }

    // The two states' shares of interstate notes to and from consumers who are not taxpayers: sale
    // 601 of the plant's own production to one in São Paulo (poverty fund 1,00, São Paulo's share
    // 15,00, the company's 5,00) and return 602 of such a sale by one in Paraná on the company's own
    // entry note, which carries the shares as the sale did (poverty fund 2,00, Paraná's share 20,00,
    // the company's 5,00), each the consumer's state's poverty fund.
    std::pair<long, long> partilhas() {
        auto& fx = fx_;
        const long paulista = fx.entidade({.uf = "SP", .tipo = 'F', .nome = "MARIANA COSTA FERREIRA"});
        const long paranaense = fx.entidade({.uf = "PR", .tipo = 'F', .nome = "RAFAEL SOUZA LIMA"});
        const long venda = fx.notaSaida({.empresa = 1, .entidade = paulista, .numero = "601", .emissao = dia("04")})
                               .item({.cfop = "6107", .valorFcp = "1.00", .difalDestino = "15.00",
                                      .aliquotaInternaDestino = "18"})
                               .id();
        const long devolucao = fx.notaEntrada({.empresa = 1, .entidade = paranaense, .numero = "602",
                                               .emissao = dia("05"), .emitente = 0, .finalidade = 4})
                                   .item({.cfop = "2201", .valorFcp = "2.00", .difalDestino = "20.00",
                                          .aliquotaInternaDestino = "18"})
                                   .id();
        exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total,"
             " valor_icms_inter_uf_rem = 5.00 WHERE id_nota_fiscal IN (" + std::to_string(venda) + ", " +
             std::to_string(devolucao) + ")");
        return {venda, devolucao};
    }

private:
    std::string dia(const std::string& d) const { return mes_ + "-" + d; }
    // That day of the month before.
    std::string mesAnterior(const std::string& d) const {
        const int ano = std::stoi(mes_.substr(0, 4)), mes = std::stoi(mes_.substr(5, 2));
        const int a = mes == 1 ? ano - 1 : ano, m = mes == 1 ? 12 : mes - 1;
        return std::to_string(a) + "-" + (m < 10 ? "0" : "") + std::to_string(m) + "-" + d;
    }
    void exec(const std::string& sql) { banco_.Execute(sql); }

    db::Database& banco_;
    testsupport::Fixture& fx_;
    std::string mes_;
};

} // namespace efdtest

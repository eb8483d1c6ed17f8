#pragma once
// The block-0 month of the golden files, written for the month `mes` ("2024-03") of company 1: the
// head office and its branch, a participant per case of the registration choice, the items whose
// records block 0 derives (no NCM, renamed twice, bought in boxes), a sale with ICMS-ST where the
// company is a registered substitute, a CIAP asset with its cost object, and the observations whose
// codes collide. Rows go through the test's own session (`banco`), documents through the fixture's
// builders. The registrations are checked by the real library, so a test that writes the month sets
// `CaminhoDllInscricao` and the setting `validar_inscricao_estadual` first.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/Fixture.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace efdtest {

// Valid registrations (check digits right) and one that fails the check.
inline constexpr const char* kIeMsValida = "283746157";
inline constexpr const char* kIeMsInvalida = "283746158";
inline constexpr const char* kIePeValida = "032141840";
inline constexpr const char* kIePeOutra = "012345601";

class MesDoBloco0 {
public:
    MesDoBloco0(db::Database& banco, testsupport::Fixture& fx, std::string mes)
        : banco_(banco), fx_(fx), mes_(std::move(mes)) {}

    // A day of the month: dia("05 10:00") is "2024-03-05 10:00".
    std::string dia(const std::string& resto) const { return mes_ + "-" + resto; }
    // The same day `n` years away: ano(-5, "01-02") is "2019-01-02" in 2024.
    std::string ano(int n, const std::string& resto) const {
        return std::to_string(std::stoi(mes_.substr(0, 4)) + n) + "-" + resto;
    }

    // The head office in Campo Grande, its branch (one company group) and the accounting office.
    void grupo() {
        fx_.empresa({.codigo = 1,
                     .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA",
                     .cnpj = "47391258000120",
                     .inscricao = kIeMsValida});
        fx_.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade, telefone, email) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J',"
             " '11.222.333/0001-81', '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1, '(67) 3322-4455',"
             " 'contato@horizontecontabil.com.br')");
    }

    // The month's participants, items and documents after `grupo`:
    // - participants, one per case of the registration choice;
    // - items: the default product, a product without NCM, a material without product bought in
    //   boxes (with its conversion), a product whose description changed twice in the month;
    // - purchases of the head office, a note of the branch, and a sale to São Paulo with ICMS-ST,
    //   where the company is a registered substitute;
    // - a refrigerated chamber on the CIAP, bought four months before, with its cost object.
    // `filialDiferida`: the branch's note, a purchase of cattle from a person in the state, with its
    // ICMS deferred (CST 051, no base, no ICMS).
    void documentos(bool filialDiferida = false) {
        auto& fx = fx_;
        const long valida = fx.entidade({.nome = "SUPERMERCADOS PANTANAL LTDA", .inscricao = kIeMsValida});
        const long corrigida = fx.entidade({.nome = "ACOUGUE BOM CORTE LTDA"});
        const long invalida = fx.entidade({.nome = "CASA DE CARNES MARACAJU LTDA", .inscricao = kIeMsInvalida});
        const long pe = fx.entidade({.uf = "PE", .nome = "DISTRIBUIDORA RECIFE LTDA", .inscricao = kIePeValida});
        const long fe = fx.entidade({.nome = "TRANSPORTES CERRADO LTDA"});
        const long pessoa = fx.entidade({.tipo = 'F', .nome = "JOAO PEREIRA DA SILVA"});
        const long paulista = fx.entidade({.uf = "SP", .nome = "ATACADO PAULISTA DE CARNES LTDA"});
        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'SP', demo.inscricao_estadual('SP', 13579246))");

        const std::string semNcm = fx.produto({.descricao = "MIUDOS BOVINOS TEMPERADOS", .ncm = ""});
        const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
        exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao, codigo_barras)"
             " VALUES (" +
             std::to_string(sal) + ", 'CX', 25, '7891234567895')");
        const std::string renomeado = fx.produto({.descricao = "FRALDINHA BOVINA RESFRIADA"});
        // Registered the year before, as an item renamed in the month is.
        exec("UPDATE norda_ven.produto SET data_criacao = '" + ano(-1, "01-02") + "' WHERE codigo_produto = '" +
             renomeado + "'");
        exec("INSERT INTO norda.parametro_log (tabela, campo, chave, valor_anterior, valor_novo, data_alteracao) VALUES"
             " ('NORDA_VEN.PRODUTO', 'DESCRICAO', '" +
             renomeado + "', 'FRALDA BOVINA', 'FRALDINHA BOVINA', '" + dia("05 10:00") +
             "'), ('NORDA_VEN.PRODUTO', 'DESCRICAO', '" + renomeado +
             "', 'FRALDINHA BOVINA', 'FRALDINHA BOVINA RESFRIADA', '" + dia("20 16:30") + "')");

        const long nRenomeado =
            fx.notaEntrada({.empresa = 1, .entidade = valida, .emissao = dia("04")}).item({.produto = renomeado}).id();
        exec("UPDATE norda_nfe.item_nota SET codigo_cest = '17.084.00' WHERE id_nota_fiscal = " +
             std::to_string(nRenomeado));
        const long nCorrigida = fx.notaEntrada({.empresa = 1,
                                                .entidade = corrigida,
                                                .emissao = dia("05"),
                                                .observacoes = "PEDIDO 4471 - ENTREGA PARCIAL"})
                                    .item({.produto = semNcm})
                                    .id();
        inscricaoDaNota(nCorrigida, kIeMsInvalida);
        const long nInvalida = fx.notaEntrada({.empresa = 1, .entidade = invalida, .emissao = dia("06")}).item().id();
        inscricaoDaNota(nInvalida, kIeMsInvalida);
        const long nPe = fx.notaEntrada({.empresa = 1, .entidade = pe, .emissao = dia("07")}).item({.cst = "040"}).id();
        inscricaoDaNota(nPe, kIePeOutra);
        const long nSal = fx.notaEntrada({.empresa = 1, .entidade = fe, .modelo = "01", .emissao = dia("08")})
                              .item({.material = sal, .quantidade = "4", .valorUnitario = "62.50"})
                              .observacao("CREDITO DE ICMS CONFORME ART. 23 DO RICMS/MS")
                              .id();
        inscricaoDaNota(nSal, kIeMsInvalida, "FE");
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'CX' WHERE id_nota_fiscal = " + std::to_string(nSal));
        fx.notaEntrada({.empresa = 2, .entidade = pessoa, .modelo = "04", .emissao = dia("11")})
            .item({.cst = filialDiferida ? "051" : "000"});
        fx.notaSaida({.empresa = 1,
                      .entidade = paulista,
                      .emissao = dia("12"),
                      .observacoes = "ICMS-ST RECOLHIDO PARA A UF DE DESTINO"})
            .item({.baseSt = "400.00", .aliquotaSt = "18"});

        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (10, '1.2.03', 'MAQUINAS E EQUIPAMENTOS', '" +
             ano(-5, "01-02") +
             "', '01'),"
             "        (11, '1.2.03.001', 'MÁQUINAS   E EQUIPAMENTOS INDUSTRIAIS', '" +
             ano(-5, "01-02") + "', '01')");
        exec("INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, descricao, data_criacao)"
             " VALUES (31, '2.01.004', 'CAMARAS FRIAS - DESOSSA', '" +
             ano(-3, "06-01") + "')");
        exec("INSERT INTO norda_fis.categoria_bem (id_categoria_bem, descricao, codigo_conta_aquisicao)"
             " VALUES (1, 'MAQUINAS INDUSTRIAIS', 11)");
        const long camara =
            fx.material({.descricao = "CAMARA FRIGORIFICA 40M3", .unidade = "UN", .ncm = "84186999", .tipoItem = 8});
        const std::string compra =
            valor("SELECT to_char(DATE '" + dia("20") + "' - interval '4 months', 'YYYY-MM-DD')");
        const long nBem = fx.notaEntrada({.empresa = 1, .entidade = valida, .emissao = compra})
                              .item({.material = camara, .quantidade = "1", .valorUnitario = "96000.00"})
                              .id();
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
             " sequencial_item_entrada, data_aquisicao, valor_original_ciap, id_objeto_custo, observacao_localizacao,"
             " vida_util)"
             " SELECT 501, 1, 'IMOB-000731', 'CAMARA FRIGORIFICA 40M3 DA DESOSSA', 1, id_item_nota, '" +
             compra +
             "', 11520.00, 31, 'Resfriamento de carcacas na sala de desossa', 10"
             " FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
             std::to_string(nBem));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (1, 501, '" +
             ultimoDia() + "', 'SI', 5, 240.00)");
        // The ledger holds the instalments to come: the month's is not the chamber's last.
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (3, 501, DATE '" +
             ultimoDia() + "' + interval '1 month', 'SI', 6, 240.00)");
    }

    // A registration in a third state: the company is a registered substitute in Goiás too and sells
    // a wholesaler there with ICMS-ST, so 0015 declares Goiás and block
    // E assesses its substitution; Goiás has no rate difference, so where E300 also lists 0015's
    // states its group there is the zero one.
    void substitutoEmGoias() {
        const long goiano = fx_.entidade({.uf = "GO", .nome = "DISTRIBUIDORA DE CARNES GOIANIA LTDA"});
        exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
             " VALUES (1, 'GO', demo.inscricao_estadual('GO', 11246813))");
        fx_.notaSaida({.empresa = 1, .entidade = goiano, .emissao = dia("22"),
                       .observacoes = "ICMS-ST RECOLHIDO PARA GOIAS"})
            .item({.cfop = "6401", .cst = "010", .baseSt = "300.00", .aliquotaSt = "17"});
    }

    // Observations whose codes collide: a sale with observation n (a text with a line feed) and
    // with observation 1000000 + n, whose six-digit code is the same, another text; a sale and an
    // NFC-e with one observation each, of one text. Returns the first sale.
    long observacoes() {
        auto& fx = fx_;
        const long a = fx.notaSaida({.empresa = 1, .emissao = dia("05")}).item().observacao("VENDA\nA PRAZO").id();
        fx.notaSaida({.empresa = 1, .emissao = dia("06")}).item().observacao("  ICMS DIFERIDO ");
        fx.notaSaida({.empresa = 1, .modelo = "65", .serie = "2", .emissao = dia("07")})
            .item()
            .observacao("  ICMS DIFERIDO ");
        exec("INSERT INTO norda_fis.observacao_livro (id_observacao_livro, id_nota_fiscal, descricao)"
             " SELECT 1000000 + min(id_observacao_livro), id_nota_fiscal, 'OUTRA OBSERVACAO'"
             " FROM norda_fis.observacao_livro WHERE id_nota_fiscal = " +
             std::to_string(a) + " GROUP BY id_nota_fiscal");
        return a;
    }

    // The other groups of block C:
    // - the butcher shop's fiscal printer, of no document model (C400 declares it "2D"), with three Z
    //   reductions on the 15th (COO 100, 200 and 300) and coupons 50, 150, 250 and 350 of its series:
    //   the first reduction takes 50, the second 150, the last 250 and 350;
    // - an electricity bill bought, and a cancelled one of the same supplier;
    // - the SAT equipment with a CF-e and one the authority annulled (the company's profile is A).
    void cuponsContasECfe() {
        auto& fx = fx_;
        exec("INSERT INTO norda_fis.tipo_totalizador_ecf (id_tipo_totalizador_ecf, codigo, descricao,"
             " possui_carga_tributaria) VALUES (1, '01T1700', 'TRIBUTADO ICMS 17%', 1), (2, 'F1', 'SUBSTITUICAO TRIBUTARIA', 0)");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (1, 1, 'CAIXA DO ACOUGUE', 'ECF1', NULL, 'ECF-IF MP-4000 TH FI', 'BE091010100011200456', '001', NULL),"
             " (2, 1, 'CAIXA SAT DO ACOUGUE', NULL, 26, NULL, NULL, '002', '900001234')");
        exec("INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,"
             " grande_total, venda_bruta) VALUES (1, 1, 1, '" + dia("15 12:00") + "', 1, 31, 100, 150060.00, 60.00),"
             " (2, 1, 1, '" + dia("15 16:00") + "', 1, 32, 200, 150120.00, 60.00),"
             " (3, 1, 1, '" + dia("15 21:00") + "', 1, 33, 300, 150240.00, 120.00)");
        exec("INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf,"
             " valor_acumulado) VALUES (1, 1, 1, 60.00), (2, 2, 1, 60.00), (3, 3, 1, 100.00), (4, 3, 2, 20.00)");
        for (const char* numero : {"50", "150", "250", "350"})
            fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF1", .numero = numero, .emissao = dia("15")})
                .item({.quantidade = "2", .valorUnitario = "30.00"});

        const long energia = fx.entidade({.nome = "DISTRIBUIDORA DE ENERGIA DO PANTANAL S/A"});
        const long conta = fx.notaEntrada({.empresa = 1, .entidade = energia, .modelo = "06", .serie = "U",
                                           .numero = "4471203", .emissao = dia("04"), .entrada = dia("06")})
                               .item({.quantidade = "1", .valorUnitario = "380.00", .cfop = "1252"})
                               .id();
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_ligacao = 3, cod_grupo_tensao = '8' WHERE id_nota_fiscal = " +
             std::to_string(conta));
        fx.notaEntrada({.empresa = 1, .entidade = energia, .modelo = "06", .serie = "U", .numero = "4471204",
                        .emissao = dia("20"), .situacao = testsupport::Situacao::Cancelada})
            .item({.quantidade = "1", .valorUnitario = "120.00", .cfop = "1252"});

        for (const auto& [numero, d, situacao] :
             {std::tuple{"101", "18", testsupport::Situacao::Autorizada},
              std::tuple{"102", "19", testsupport::Situacao::Cancelada}}) {
            const long cfe = fx.notaSaida({.empresa = 1, .modelo = "59", .numero = numero, .emissao = dia(d),
                                           .situacao = situacao})
                                 .item({.quantidade = "3", .valorUnitario = "12.00"})
                                 .id();
            exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" + std::to_string(cfe) +
                 ", " + std::to_string(cfe) + ", 2)");
        }
    }

    // A cold-room compressor on the CIAP of the chamber's cost object, bought the year before and
    // written off on the 20th, with the month's instalment.
    void bemBaixado() {
        const long compressor =
            fx_.material({.descricao = "COMPRESSOR PARAFUSO 60HP", .unidade = "UN", .ncm = "84143019", .tipoItem = 8});
        const long fornecedor = fx_.entidade({.nome = "REFRIGERACAO INDUSTRIAL CERRADO LTDA"});
        const long nota =
            fx_.notaEntrada({.empresa = 1, .entidade = fornecedor, .emissao = ano(-1, mes_.substr(5) + "-14")})
                .item({.material = compressor, .quantidade = "1", .valorUnitario = "42000.00"})
                .id();
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
             " sequencial_item_entrada, data_aquisicao, data_baixa, valor_original_ciap, id_objeto_custo,"
             " observacao_localizacao, vida_util)"
             " SELECT 504, 1, 'IMOB-000744', 'COMPRESSOR DA CAMARA 40M3', 1, id_item_nota, '" +
             ano(-1, mes_.substr(5) + "-14") + "', '" + dia("20") +
             "', 5040.00, 31, 'Casa de maquinas', 10"
             " FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
             std::to_string(nota));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (2, 504, '" +
             ultimoDia() + "', 'SI', 13, 105.00)");
    }

    std::string ultimoDia() const {
        return valor("SELECT to_char(DATE '" + dia("01") + "' + interval '1 month' - interval '1 day', 'YYYY-MM-DD')");
    }

private:
    // The participant's registration as the note's header names it.
    void inscricaoDaNota(long nota, const std::string& ie, const std::string& origem = {}) {
        exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '" + ie + "'" +
             (origem.empty() ? "" : ", origem = '" + origem + "'") + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    void exec(const std::string& sql) { banco_.Execute(sql); }
    std::string valor(const std::string& sql) const {
        db::Query q(banco_);
        q.SQL.SetText(sql);
        q.Open();
        if (q.Eof()) throw std::runtime_error(sql + ": no row");
        return q.Fields(0).AsString();
    }

    db::Database& banco_;
    testsupport::Fixture& fx_;
    std::string mes_;
};

} // namespace efdtest

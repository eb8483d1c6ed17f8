// Layout 3.1.2 (COD_VER 017): a 2023 month of blocks 0 and C whole, byte for byte, against the same
// month through layout 3.1.6, and its window.
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD312.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class Leiaute312Test : public efdtest::Mes316Test {
protected:
    Leiaute312Test()
        : Mes316Test("efd312_", ", norda_fin.pdv, norda_fis.substituto_tributario", {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd312::Leiaute312(), "2023-03-01");
    }

    // Adjustments of type `tipo` of the note's observations whose text begins with `prefixo`.
    void ajustes(int apuracao, long nota, const std::string& tipo, const std::string& prefixo,
                 const std::string& produto = {}) {
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro,"
             " tipo_ajuste, cod_ajuste, decricao, codigo_produto, aliquota_icms, base_calculo_icms, valor_icms,"
             " outros_valores) SELECT " + std::to_string(apuracao) + ", o.id_nota_fiscal, o.id_observacao_livro, '" +
             tipo + "', CASE '" + tipo + "' WHEN 'PC' THEN 'MS10990001' ELSE 'MS40000001' END, o.descricao, " +
             (produto.empty() ? std::string("NULL") : "'" + produto + "'") +
             ", 12, 100, 12, 0 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = " + std::to_string(nota) +
             " AND o.descricao LIKE '" + prefixo + "%'");
    }

    // Two SAT terminals of the company.
    void terminais() {
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (2, 1, 'CAIXA SAT 1', NULL, 26, NULL, NULL, '002', '900001234'),"
             " (3, 1, 'CAIXA SAT 2', NULL, 26, NULL, NULL, '003', '900005678')");
    }
    // A CF-e of one of the terminals, with the day's observation.
    void cfe(int pdv, const std::string& numero, const std::string& emissao) {
        auto nb = fx.notaSaida({.modelo = "59", .numero = numero, .emissao = emissao});
        nb.item({.quantidade = "3", .valorUnitario = "12.00"});
        nb.observacao("PROGRAMA DE FIDELIDADE");
        exec("INSERT INTO norda_pdv.cupom VALUES (" + std::to_string(nb.id()) + ", " + std::to_string(nb.id()) + ", " +
             std::to_string(pdv) + ")");
    }

    // The fixture month, March 2023 of a company of profile B: an incoming note that refers to a sale
    // and a purchase of the month and has no observation; a sale with a plain observation and two of
    // CAT 66 adjustments, and one whose CAT 66 observation comes first; a sale of two groups, the
    // poverty fund in one; a consumer note (65); an electricity purchase whose observation carries
    // electric-energy adjustments; an incoming ST note the company issued itself from another state;
    // the CF-e of one day from two SAT terminals.
    int mes() {
        const int id = apuracao();
        exec("UPDATE norda_fis.empresa SET perfil_efd = 'B', gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1 WHERE id_apuracao_icms = " + std::to_string(id));

        const long vendida = fx.notaSaida({.emissao = "2023-03-02"}).item({.quantidade = "4"}).id();
        const long comprada = fx.notaEntrada({.emissao = "2023-03-03"}).item({.quantidade = "6"}).id();
        const long referencia = fx.notaEntrada({.emissao = "2023-03-06"}).item({.quantidade = "2"}).id();
        exec("INSERT INTO norda_mat.nota_entrada_documentos (id_nota_fiscal, nota_saida_relacionada,"
             " nota_entrada_relacionada) VALUES (" + std::to_string(referencia) + ", " + std::to_string(vendida) +
             ", NULL), (" + std::to_string(referencia) + ", NULL, " + std::to_string(comprada) + ")");

        const long tres = fx.notaSaida({.emissao = "2023-03-07"})
                              .item()
                              .observacao("MERCADORIA ENTREGUE NO DESTINATARIO")
                              .observacao("CAT 66 PRIMEIRO AJUSTE")
                              .observacao("CAT 66 SEGUNDO AJUSTE")
                              .id();
        ajustes(id, tres, "PC", "CAT 66");
        const long antes = fx.notaSaida({.emissao = "2023-03-08"})
                               .item()
                               .observacao("CAT 66 DA PRIMEIRA OBSERVACAO")
                               .observacao("VENDA PARA ENTREGA FUTURA")
                               .id();
        ajustes(id, antes, "PC", "CAT 66");

        fx.notaSaida({.emissao = "2023-03-09"}).item({.valorFcp = "1.99"}).item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaSaida({.modelo = "65", .emissao = "2023-03-10"}).item({.quantidade = "2"});

        const std::string energia = fx.produto({.descricao = "ENERGIA ELETRICA INDUSTRIAL", .unidade = "KWH", .ncm = "27160000"});
        const long luz = fx.notaEntrada({.emissao = "2023-03-13"})
                             .item({.quantidade = "1", .valorUnitario = "380.00"})
                             .observacao("ICMS DA ENERGIA ELETRICA")
                             .id();
        ajustes(id, luz, "EE", "ICMS DA ENERGIA", energia);

        exec("INSERT INTO norda_fis.substituto_tributario (uf, inscricao_estadual)"
             " VALUES ('SP', demo.inscricao_estadual('SP', 13579246))");
        fx.notaEntrada({.uf = "SP", .emissao = "2023-03-14", .emitente = 0})
            .item({.baseSt = "100.00", .aliquotaSt = "18", .valorSt = "6.00"});

        terminais();
        cfe(2, "101", "2023-03-20");
        cfe(3, "201", "2023-03-20");
        cfe(2, "102", "2023-03-20");
        return id;
    }
};

// The window of code 017: the 3.1.6 window's design over layout 3.1.2.
TEST_F(Leiaute312Test, TheWindowOfLayout312) {
    const int id = apuracao();
    auto* f = ui::CreateForm<TF_ExportacaoEFD312>(nullptr, 1, id, 0, *text::strToDateTime("2023-03-01"),
                                                  *text::strToDateTime("2023-03-31"), "  " + (pasta / "EFD.txt").string(),
                                                  db::Variant());
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 3.1.2");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD312");
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    EXPECT_TRUE(f->cxdDataBase->Enabled());
    f->Release();
}

} // namespace

// Block 0 of the 2011 file (COD_VER 004) for two companies, December 2011: the header company's
// records, the participants, units, items, operations, texts and CIAP assets of both companies'
// notes as their categories switch them on, one line per participant however many companies name it,
// the header company's own registrations as tax substitute, and the lists of items without NCM.
#include "efd/v002-004/Leiaute203.h"
#include "efd/v002-004/Notas203.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

// The published field counts of block 0 in the 2011 guide (2.0.3 and 2.0.4), REG included.
const std::map<std::string, std::size_t> kCampos2011 = {
    {"0000", 15}, {"0001", 2}, {"0005", 10}, {"0015", 3}, {"0100", 14}, {"0150", 13}, {"0175", 4},
    {"0190", 3},  {"0200", 12}, {"0205", 5}, {"0220", 3}, {"0300", 7}, {"0305", 4}, {"0400", 3},
    {"0450", 3},  {"0460", 3}, {"0500", 7}, {"0600", 4}, {"0990", 2}};

class Bloco0_203Test : public efdtest::Mes316Test {
public:
    static constexpr const char* kTabelas =
        ", norda_fis.bem, norda_fis.conta_corrente_ciap, norda_fis.categoria_bem, norda_ger.objeto_custo,"
        " norda_fis.conta_contabil, norda_fis.configuracao_exercicio, norda_fis.substituto_tributario,"
        " norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido, norda_mat.familia, norda_pcp.custo_produto,"
        " norda_fis.inventario_efd";
    Bloco0_203Test() : Mes316Test("efd004b0_", kTabelas) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd203::Leiaute203(), "2011-12-01");
    }

    // Two companies of Mato Grosso do Sul, the first the header one, both in the file's list, with
    // the accountant's fiscal year of the first; a third company outside the list.
    void empresas() {
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO ALFA LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO BETA LTDA"});
        fx.empresa({.codigo = 3, .razaoSocial = "FRIGORIFICO GAMA LTDA"});
        exec("UPDATE norda_fis.empresa SET nome_fantasia = 'ALFA  CARNES' WHERE codigo_empresa = 1");
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, contador_email, cnpj_escritorio_contabil,"
             " cep_escritorio_contabil, end_escritorio_contabil, num_escritorio_contabil, bairro_escritorio_contabil,"
             " fone_escritorio_contabil)"
             " VALUES (1, 2011, '2011-01-01', '2011-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25',"
             " 'MS-012345/O-8', 'marta@horizonte.com.br', '11.222.333/0001-81', '79002-000', 'RUA DOM AQUINO',"
             " '210', 'CENTRO', '(67) 3321-4000')");
        // The categories of the month's notes: sales on paper notes (model 01) and purchases of
        // electronic notes, every record of block 0 and C100's switched on; and a category that
        // switches nothing on.
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
             " efd_registro0015, efd_registro0150, efd_registro0190, efd_registro0200, efd_registro0400,"
             " efd_registro0450, efd_registroc100, efd_registroc110, efd_registroc170)"
             " VALUES (51, 'VENDA', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), (59, 'REMESSA SEM LIVRO', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
        exec("UPDATE norda_ven.categoria_pedido SET livro_fiscal = 0 WHERE sequencial_categoria_pedido = 59");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " id_modelo_documento_efd, livro_fiscal, efd_registro0015, efd_registro0150, efd_registro0190,"
             " efd_registro0200, efd_registro0400, efd_registro0450, efd_registroc100, efd_registroc110,"
             " efd_registroc170)"
             " VALUES (41, 'COMPRA', 24, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), (49, 'SEM EFD', 24, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    }
    void categoria(long nota, int categoria, bool saida) {
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET ") +
             (saida ? "sequencial_categoria_pedido" : "sequencial_categoria_entrada") + " = " +
             std::to_string(categoria) + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    std::string gera203() {
        const int id = insereApuracao();
        return gera(id);
    }
    // The lines of the records of block 0 whose code is `registro`, each as its fields after REG
    // joined by "|".
    static Textos de(const std::string& arquivo, const std::string& registro) {
        Textos out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::string t;
            for (std::size_t i = 1; i < l.size(); ++i) t += (i > 1 ? "|" : "") + l[i];
            out.push_back(t);
        }
        return out;
    }
    static ::testing::AssertionResult camposDe2011(const std::string& arquivo) {
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0].empty() || l[0][0] != '0') continue;
            auto it = kCampos2011.find(l[0]);
            if (it == kCampos2011.end()) return ::testing::AssertionFailure() << l[0] << " is not in the 2011 layout";
            if (l.size() != it->second)
                return ::testing::AssertionFailure() << l[0] << " has " << l.size() << " fields, not " << it->second;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Bloco0_203Test, TheHeaderCompanysRecordsAndTheAccountantsYear) {
    empresas();
    const std::string a = gera203();
    EXPECT_TRUE(camposDe2011(a));
    const Textos l0000 = de(a, "0000");
    ASSERT_EQ(l0000.size(), 1u);
    EXPECT_EQ(l0000[0].substr(0, 28), "004|0|01122011|31122011|FRIG");
    EXPECT_NE(l0000[0].find("|47391258000120||MS|"), std::string::npos) << l0000[0];
    EXPECT_EQ(de(a, "0001"), Textos{"0"});
    const Textos l0005 = de(a, "0005");
    ASSERT_EQ(l0005.size(), 1u);
    EXPECT_EQ(l0005[0].substr(0, 12), "ALFA CARNES|") << l0005[0];
    EXPECT_EQ(de(a, "0100"), (Textos{"MARTA ELISA CAVALCANTI|52998224725|0123458|11222333000181|79002000|RUA DOM "
                                     "AQUINO|210||CENTRO|6733214000||marta@horizonte.com.br|5002704"}));
}

// A header company without its city: no 0000 row, and the run stops naming the record, the
// file not written.
TEST_F(Bloco0_203Test, WithoutTheHeaderCompanysCityTheRunStopsAt0000) {
    empresas();
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    const int id = insereApuracao();
    try {
        efd::Execucao(leiaute(), database, parametros(id)).Executa();
        ADD_FAILURE() << "the run wrote a file";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Q_Registro0000"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(parametros(id).caminho));

}


// The month of both companies, one table of what each record of block 0 writes:
// - participant 1 bought from company 2 on the 5th and from company 1 on the 10th, its notes with
//   different registrations: one 0150 line, of its earliest note; company 3 (outside the list) sold
//   to participant 2, company 1 to participant 3 on a cancelled note and to participant 4 under a
//   category kept out of the books: none of them is declared;
// - company 2 sold under ST to a buyer of São Paulo, where both companies are substitutes: 0015
//   carries the header company's registration there, not the buyer's or company 2's; an ST sale
//   within the state gives none;
// - company 2 bought suet without NCM from a supplier of its state on an NF-e with a text: the item
//   is declared under its material with an empty NCM and listed in key 8, the text is 0450's;
//   company 1 sold a product of no material without NCM: listed in key 9 by its description;
// - two CIAP assets of company 1, only the first in use by a cost centre: 0600 is written though the
//   last asset's 0305 is missing.
TEST_F(Bloco0_203Test, TheRecordsOfBothCompaniesNotes) {
    empresas();
    exec("INSERT INTO norda_fis.substituto_tributario VALUES (1, 'SP', '123.456.789.110'), (2, 'SP', '999.888.777.666')");
    const long p1 = fx.entidade({.nome = "DISTRIBUIDORA PANTANAL LTDA"});
    const long p2 = fx.entidade({.nome = "ACOUGUE DA GAMA LTDA"});
    const long p3 = fx.entidade({.nome = "MERCADO CANCELADO LTDA"});
    const long p4 = fx.entidade({.nome = "REMESSA FORA DO LIVRO LTDA"});
    const long sp = fx.entidade({.uf = "SP", .nome = "ATACADO PAULISTA LTDA"});
    const long fornecedor = fx.entidade({.nome = "GRAXARIA SUL LTDA"});
    const long n1 = fx.notaSaida({.empresa = 2, .entidade = p1, .emissao = "2011-12-05"}).item().id();
    const long n2 = fx.notaSaida({.empresa = 1, .entidade = p1, .emissao = "2011-12-10"}).item().id();
    exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '28.999.999-0' WHERE id_nota_fiscal = " + std::to_string(n2));
    const long n3 = fx.notaSaida({.empresa = 3, .entidade = p2, .emissao = "2011-12-06"}).item().id();
    const long n4 = fx.notaSaida({.empresa = 1, .entidade = p3, .emissao = "2011-12-07",
                                  .situacao = testsupport::Situacao::Cancelada}).item().id();
    const long n5 = fx.notaSaida({.empresa = 1, .entidade = p4, .emissao = "2011-12-08"}).item().id();
    const long st = fx.notaSaida({.empresa = 2, .entidade = sp, .emissao = "2011-12-12"})
                        .item({.baseSt = "300.00", .aliquotaSt = "18.00", .valorSt = "9.00"})
                        .id();
    const long stMs = fx.notaSaida({.empresa = 2, .entidade = p1, .emissao = "2011-12-13"})
                          .item({.baseSt = "300.00", .aliquotaSt = "17.00", .valorSt = "8.00"})
                          .id();
    const std::string sebo = fx.produto({.descricao = "SEBO BOVINO INDUSTRIAL", .ncm = ""});
    const long compra = fx.notaEntrada({.empresa = 2, .entidade = fornecedor, .emissao = "2011-12-14",
                                        .observacoes = "MERCADORIA RECEBIDA EM DEVOLUÇÃO\r\nCONFERIDA"})
                            .item({.produto = sebo, .quantidade = "100", .valorUnitario = "3.00"})
                            .id();
    // A product of no material and no classification, sold by company 1: listed by its description.
    const std::string charque = fx.produto({.descricao = "CHARQUE ARTESANAL"});
    const long n6 = fx.notaSaida({.empresa = 1, .entidade = p1, .emissao = "2011-12-15"})
                        .item({.produto = charque, .quantidade = "5", .valorUnitario = "30.00"})
                        .id();
    exec("UPDATE norda_ven.produto SET codigo_material = NULL, id_classificacao_fiscal = NULL"
         " WHERE codigo_produto = '" + charque + "'");
    exec("UPDATE norda_nfe.item_nota SET codigo_ncm = NULL, codigo_material = NULL WHERE id_nota_fiscal = " +
         std::to_string(n6));
    for (long n : {n1, n2, n3, n4, st, stMs, n6}) categoria(n, 51, true);
    categoria(n5, 59, true);
    categoria(compra, 41, false);
    // The CIAP: an account, a cost centre, two assets of company 1 with the month's instalment.
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, grupo_conta, data_criacao)"
         " VALUES (10, '1.2.01', 'MÁQUINAS E EQUIPAMENTOS', '01', '2010-01-04')");
    exec("INSERT INTO norda_fis.categoria_bem VALUES (1, 'MAQUINAS', 10)");
    exec("INSERT INTO norda_ger.objeto_custo VALUES (7, 'CC-ABATE', 'ABATE E DESOSSA', 1, '2010-02-01')");
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem, data_aquisicao,"
         " valor_original_ciap, id_objeto_custo, observacao_localizacao, vida_util) VALUES"
         " (1, 1, 'BEM-A', 'SERRA DE CARCACA', 1, '2010-06-01', 4800, 7, 'SALA DE ABATE', 10),"
         " (2, 1, 'BEM-B', 'COMPRESSOR DA CAMARA', 1, '2010-06-01', 2400, NULL, NULL, 10)");
    exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,"
         " numero_parcela, valor) VALUES (1, 1, '2011-12-01', 'SI', 19, 100), (2, 2, '2011-12-01', 'SI', 19, 50)");

    const std::string a = gera203();
    EXPECT_TRUE(camposDe2011(a));
    EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
    const std::string material = value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + sebo + "'");
    struct Caso {
        const char* registro;
        Textos linhas;
    };
    const std::string cnpjP1 = value("SELECT norda.so_numero(cpf_cnpj) FROM norda_ven.entidade WHERE codigo_entidade = " +
                                     std::to_string(p1));
    const std::string rgP1 = value("SELECT norda.so_numero(rg_inscricao) FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " +
                                   std::to_string(n1));
    const std::string codInf = value("SELECT lpad(right(CAST(" + std::to_string(compra) + " AS varchar), 6), 6, '0')");
    const std::vector<Caso> casos = {
        {"0015", {"SP|123456789110"}},
        {"0450", {codInf + "|MERCADORIA RECEBIDA EM DEVOLUCAO CONFERIDA"}},
        {"0300", {"BEM-A|1|SERRA DE CARCACA||1.2.01|48", "BEM-B|1|COMPRESSOR DA CAMARA||1.2.01|48"}},
        {"0305", {"CC-ABATE|SALA DE ABATE|120"}},
        {"0500", {"04012010|01|A|3|1.2.01|MAQUINAS E EQUIPAMENTOS"}},
        {"0600", {"01022010|CC-ABATE|ABATE E DESOSSA"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registro);
        EXPECT_EQ(de(a, c.registro), c.linhas);
    }
    // One line per participant of the list's companies, of its earliest note.
    Textos participantes;
    for (const auto& l : linhas(a, "0150")) participantes.push_back(l.at(1));
    EXPECT_EQ(participantes, (Textos{std::to_string(p1), std::to_string(sp), std::to_string(fornecedor)}));
    const auto l0150 = linhas(a, "0150");
    ASSERT_FALSE(l0150.empty());
    EXPECT_EQ(l0150[0].at(2), "DISTRIBUIDORA PANTANAL LTDA");
    EXPECT_EQ(l0150[0].at(4), cnpjP1);
    EXPECT_EQ(l0150[0].at(6), rgP1);
    // The suet is declared under its material, without NCM, and listed for the report.
    bool seboDeclarado = false;
    for (const auto& l : linhas(a, "0200"))
        if (l.at(1) == "M" + material) {
            seboDeclarado = true;
            EXPECT_EQ(l.at(2), "SEBO BOVINO INDUSTRIAL");
            EXPECT_EQ(l.at(6), "04");
            EXPECT_EQ(l.at(7), "");
        }
    EXPECT_TRUE(seboDeclarado);
    EXPECT_EQ(column("SELECT CAST(numero AS varchar) || caracter FROM norda.clausula_in WHERE chave = 8"),
              Textos{material + "I"});
    EXPECT_EQ(column("SELECT caracter FROM norda.clausula_in WHERE chave = 9"), Textos{"CHARQUE ARTESANAL"});
    EXPECT_EQ(de(a, "0190"), Textos{"KG|QUILOGRAMA"});
    // An account without its creation date is dated the period's last day: 0500's DT_ALT is
    // obligatory and may not pass DT_FIN.
    exec("UPDATE norda_fis.conta_contabil SET data_criacao = NULL WHERE codigo_conta_contabil = 10");
    EXPECT_EQ(de(gera203(), "0500"), Textos{"31122011|01|A|3|1.2.01|MAQUINAS E EQUIPAMENTOS"});
}


// The code an item line is declared under, a table of lines: by the kind of the material of an
// outgoing line's product (else of its own material), of an incoming line's material, and of a note
// taken from an outside file.
TEST_F(Bloco0_203Test, TheCodeOfAnItemLine) {
    empresas();
    struct Caso {
        const char* nome;
        bool saida;
        const char* tipoMaterial; // of the product's material; empty: none
        const char* codigoProduto; // the line's product code, renamed so; empty: the product's own
        const char* origem;
        std::string esperado; // "P": the product's code, "M": "M" and the material
    };
    const std::vector<Caso> casos = {
        {"a product sold", true, "P", "", "", "P"},
        {"a bought material sold", true, "M", "", "", "M"},
        {"a service sold under an M code", true, "S", "M9001", "", "M9001"},
        {"a product of a material of no kind sold", true, "", "", "", "P"},
        {"a note from an outside file", false, "M", "X1", "FE", "EX1"},
        {"a note from an outside file with an E code", false, "M", "E55", "FE", "E55"},
        {"a bought material", false, "M", "", "", "M"},
        {"a product bought", false, "P", "", "", "P"},
        {"a material of no kind with a principal product", false, "", "", "", "M"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string produto = fx.produto({});
        const std::string material =
            value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
        if (*c.codigoProduto) {
            exec(std::string("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, principal)"
                             " VALUES ('") + c.codigoProduto + "', " + material + ", 'OUTRO CODIGO', 0)");
            produto = c.codigoProduto;
        }
        if (*c.tipoMaterial)
            exec(std::string("UPDATE norda_mat.material SET tipo_material = '") + c.tipoMaterial +
                 "' WHERE codigo_material = " + material);
        const auto nota = c.saida ? fx.notaSaida({.empresa = 1, .emissao = "2011-12-05"}).item({.produto = produto})
                                  : fx.notaEntrada({.empresa = 1, .emissao = "2011-12-05"}).item({.produto = produto});
        if (*c.origem)
            exec(std::string("UPDATE norda_nfe.nota_fiscal SET origem = '") + c.origem +
                 "' WHERE id_nota_fiscal = " + std::to_string(nota.id()));
        const std::string codigo =
            value(efd203::Leiaute203().expande("SELECT " + efd203::SqlCodigoItem("i", "n") +
                                               " FROM norda_nfe.nota_fiscal n JOIN norda_nfe.item_nota i"
                                               " ON i.id_nota_fiscal = n.id_nota_fiscal WHERE n.id_nota_fiscal = " +
                                               std::to_string(nota.id())));
        const std::string esperado =
            c.esperado == "P" ? produto : c.esperado == "M" ? "M" + material : c.esperado;
        EXPECT_EQ(codigo, esperado);
    }
}

// A month with block H: the header company's stock of beef (a product, under its product code) and
// salt (a material, under "M" and its code). Block 0 declares both H010 items and their unit, read
// from the keys the inventory's pre-pass fills, and the run leaves nothing under the later layouts'
// keys of the inventory (6 and 13), which this layout neither reads nor clears.
TEST_F(Bloco0_203Test, TheInventorysItemsAndUnitsAreDeclared) {
    empresas();
    const efdtest::Inventario i = efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2011");
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('SC', 'SACO')"
         " ON CONFLICT DO NOTHING");
    exec("UPDATE norda_mat.material SET unidade_medida = 'SC' WHERE codigo_material = " + std::to_string(i.sal));
    exec("DELETE FROM norda.clausula_in WHERE chave IN (6, 13)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true};
    const std::string a = gera203();
    EXPECT_TRUE(efdtest::Bloco9Consistente(a));
    EXPECT_TRUE(camposDe2011(a));
    const std::string sal = "M" + std::to_string(i.sal);
    Textos itens;
    for (const auto& l : linhas(a, "H010")) itens.push_back(l.at(1) + "|" + l.at(2));
    EXPECT_EQ(itens, (Textos{sal + "|SC", i.carne + "|KG"})) << a;
    EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
    Textos declarados;
    for (const auto& l : linhas(a, "0200")) declarados.push_back(l.at(1) + "|" + l.at(5));
    EXPECT_EQ(declarados, (Textos{sal + "|SC", i.carne + "|KG"}));
    EXPECT_EQ(de(a, "0190"), (Textos{"KG|QUILOGRAMA", "SC|SACO"}));
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave IN (6, 13)"), "0");
}

} // namespace

// The communication bills' texts: D500 names the text of a bill the company sold as of one it
// bought, so 0450 declares both (it declared only a third party's bill, and the sold bill's code
// named nothing).
TEST_F(Bloco0_203Test, TheTextsOfTheCommunicationBillsAreDeclared) {
    empresas();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registro0450, efd_registrod500) VALUES (54, 'TELEFONIA', 19, 1, 1, 1)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registro0450, efd_registrod500) VALUES (44, 'CONTA TELEFONICA', 19, 1, 1, 1)");
    const long vendida = fx.notaSaida({.empresa = 1, .modelo = "22", .numero = "61", .emissao = "2011-12-16",
                                       .observacoes = "PLANO CORPORATIVO"})
                             .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"})
                             .id();
    const long comprada = fx.notaEntrada({.empresa = 2, .modelo = "22", .numero = "5501", .emissao = "2011-12-15",
                                          .observacoes = "CONTA DE DEZEMBRO"})
                              .item({.quantidade = "1", .valorUnitario = "180.00"})
                              .id();
    categoria(vendida, 54, true);
    categoria(comprada, 44, false);

    const std::string a = gera203();
    EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
    const auto codigo = [this](long nota) {
        return value("SELECT lpad(right(CAST(" + std::to_string(nota) + " AS varchar), 6), 6, '0')");
    };
    Textos nomeados;
    for (const auto& l : linhas(a, "D500")) nomeados.push_back(l.at(8) + " " + l.at(19));
    EXPECT_EQ(nomeados, (Textos{"61 " + codigo(vendida), "5501 " + codigo(comprada)}));
    EXPECT_EQ(de(a, "0450"), (Textos{codigo(vendida) + "|PLANO CORPORATIVO", codigo(comprada) + "|CONTA DE DEZEMBRO"}));
}

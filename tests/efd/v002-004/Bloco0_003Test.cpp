// Block 0 of the 2010 file (COD_VER 003) against 2011's over the same December 2010 of company 1:
// the header company's name and address and the natures' descriptions as kept; none of the units,
// items and suppliers of the records this layout has not (the fiscal printers' group, 1400, the
// CIAP) nor the unit of a sold line in its material's own unit that 1105 lists; the fiscal
// printers' sales' participants; the inventory's items by "P" and "M" codes, an item's unit its
// material's. Every participant, unit and item a line names is declared, and nothing is declared
// that no line names.
#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/Leiaute203.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class Bloco0_003Test : public efdtest::Mes316Test {
public:
    Bloco0_003Test()
        : Mes316Test("efd003b0_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido,"
                                  " norda_fis.configuracao_exercicio, norda_fis.inventario_efd") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd003::Leiaute003(), "2010-12-01");
        empresaPrincipal();
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc)"
             " VALUES (1, 2010, '2010-01-01', '2010-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25', "
             "'MS-012345/O-8')");
    }

    // A category of sales (`saida`) or purchases that books its notes and switches on the records named.
    void categoria(int codigo, bool saida, const Textos& registros) {
        std::string colunas, valores;
        for (const auto& r : registros) {
            colunas += ", efd_registro" + r;
            valores += ", 1";
        }
        exec(saida ? "INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, livro_fiscal" +
                         colunas + ") VALUES (" + std::to_string(codigo) + ", 'CATEGORIA " + std::to_string(codigo) +
                         "', 1" + valores + ")"
                   : "INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
                     " livro_fiscal" +
                         colunas + ") VALUES (" + std::to_string(codigo) + ", 'CATEGORIA " + std::to_string(codigo) +
                         "', 1" + valores + ")");
    }
    void naCategoria(long nota, int codigo, bool saida) {
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET ") +
             (saida ? "sequencial_categoria_pedido" : "sequencial_categoria_entrada") + " = " + std::to_string(codigo) +
             " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    void unidadeDaLinha(long nota, const std::string& unidade) {
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = '" + unidade +
             "' WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    std::string materialDe(const std::string& produto) {
        return value("SELECT CAST(codigo_material AS varchar) FROM norda_ven.produto WHERE codigo_produto = '" +
                     produto + "'");
    }

    // The codes a record of block 0 declares (its first field).
    static std::set<std::string> declarados(const std::string& arquivo, const std::string& registro) {
        std::set<std::string> out;
        for (const auto& l : linhas(arquivo, registro))
            out.insert(l.at(1));
        return out;
    }
    // The 0200 line of an item, its fields after REG.
    static std::vector<std::string> item(const std::string& arquivo, const std::string& codigo) {
        for (const auto& l : linhas(arquivo, "0200"))
            if (l.at(1) == codigo) return {l.begin() + 1, l.end()};
        return {};
    }

    // What block 0 declares (participants, units, items) that no line of the file names, each as
    // "record code": the fields that name them in the records of this layout.
    static Textos naoNomeados(const std::string& arquivo) {
        struct Uso {
            const char* registro;
            std::size_t campo; // REG is field 0
            const char* cadastro;
        };
        static const Uso usos[] = {
            {"0200", 5, "0190"}, {"0220", 1, "0190"}, {"C100", 3, "0150"},  {"C113", 3, "0150"}, {"C160", 1, "0150"},
            {"C170", 2, "0200"}, {"C170", 5, "0190"}, {"C321", 1, "0200"},  {"C321", 3, "0190"}, {"C370", 2, "0200"},
            {"C370", 4, "0190"}, {"C500", 3, "0150"}, {"C510", 2, "0200"},  {"C510", 5, "0190"}, {"C510", 17, "0150"},
            {"D100", 3, "0150"}, {"D110", 2, "0200"}, {"D130", 1, "0150"},  {"D130", 2, "0150"}, {"D500", 3, "0150"},
            {"D510", 2, "0200"}, {"D510", 5, "0190"}, {"D510", 16, "0150"}, {"H010", 1, "0200"}, {"H010", 2, "0190"},
            {"H010", 7, "0150"}, {"1105", 6, "0200"},
        };
        std::map<std::string, std::set<std::string>> nomeados;
        const auto todas = efdtest::Linhas(arquivo);
        for (const auto& l : todas)
            for (const auto& u : usos)
                if (!l.empty() && l[0] == u.registro && l.size() > u.campo && !l[u.campo].empty())
                    nomeados[u.cadastro].insert(l[u.campo]);
        Textos faltam;
        for (const auto& l : todas)
            if (!l.empty() && (l[0] == "0150" || l[0] == "0190" || l[0] == "0200") && !nomeados[l[0]].count(l.at(1)))
                faltam.push_back(l[0] + " " + l[1]);
        return faltam;
    }
    // The month through this layout and through 2011's, each file's block 9 consistent.
    std::pair<std::string, std::string> geraAmbos() {
        const int id = insereApuracao();
        const std::string de2010 = gera(id);
        usaLeiaute(efd203::Leiaute203(), inicio());
        const std::string de2011 = gera(id);
        usaLeiaute(efd003::Leiaute003(), inicio());
        EXPECT_TRUE(efdtest::Bloco9Consistente(de2011));
        return {de2010, de2011};
    }
    // The 2010 file: its block 9 holds, and block 0 declares what its lines name and nothing else.
    static void verificaDeclaracoes(const std::string& arquivo) {
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
        EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});
        EXPECT_EQ(naoNomeados(arquivo), Textos{});
    }
};

// The header company's fancy name and street and an operation's nature as the registers keep them,
// runs of blanks and all; 2011 makes each run one blank.
TEST_F(Bloco0_003Test, TheCompanysNameAndAddressAndTheNaturesAsKept) {
    exec("UPDATE norda_fis.empresa SET nome_fantasia = 'ALFA  CARNES', endereco = 'RUA  DOM   AQUINO'"
         " WHERE codigo_empresa = 1");
    const std::string natureza = value("SELECT descricao FROM norda_mat.natureza_operacao"
                                       " WHERE codigo_natureza_operacao = 1102");
    // The nature is the database's for the binary's later tests.
    struct Devolve {
        std::function<void()> devolve;
        ~Devolve() { devolve(); }
    } devolve{[this, natureza] {
        exec("UPDATE norda_mat.natureza_operacao SET descricao = '" + natureza +
             "' WHERE codigo_natureza_operacao = 1102");
    }};
    exec("UPDATE norda_mat.natureza_operacao SET descricao = 'COMPRA  PARA   COMERCIALIZACAO'"
         " WHERE codigo_natureza_operacao = 1102");
    categoria(41, false, {"0150", "0190", "0200", "0400", "c100", "c170"});
    const long compra = fx.notaEntrada({.empresa = 1, .emissao = "2010-12-06", .emitente = 1})
                            .item({.quantidade = "5", .valorUnitario = "20.00", .cfop = "1102"})
                            .id();
    naCategoria(compra, 41, false);

    const auto [de2010, de2011] = geraAmbos();
    verificaDeclaracoes(de2010);
    struct Caso {
        const char* registro;
        std::size_t campo;
        std::string em2010, em2011;
    };
    const std::vector<Caso> casos = {
        {"0005", 1, "ALFA  CARNES", "ALFA CARNES"},
        {"0005", 3, "RUA  DOM   AQUINO", "RUA DOM AQUINO"},
        {"0400", 2, "COMPRA  PARA   COMERCIALIZACAO", "COMPRA PARA COMERCIALIZACAO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.registro) + " field " + std::to_string(c.campo));
        const auto l2010 = linhas(de2010, c.registro), l2011 = linhas(de2011, c.registro);
        ASSERT_EQ(l2010.size(), 1u);
        ASSERT_EQ(l2011.size(), 1u);
        EXPECT_EQ(l2010[0].at(c.campo), c.em2010);
        EXPECT_EQ(l2011[0].at(c.campo), c.em2011);
    }
}

// A table of what 2011 declares from the records it has and this layout has not, each in a unit of
// its own: none of it is in the 2010 file, whose block 0 declares exactly what its lines name. The
// participant of a fiscal printer's sale booked as a note (C100) is in both.
TEST_F(Bloco0_003Test, NothingOfTheRecordsTheLayoutHasNot) {
    // A fiscal printer's sale, in pieces, booked under C100 without its items.
    categoria(52, true, {"0150", "0190", "0200", "c100", "c400"});
    const std::string linguica = fx.produto({.descricao = "LINGUICA TOSCANA"});
    const long cliente = fx.entidade({.nome = "MERCEARIA DO CUPOM LTDA"});
    const long cupom = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = "2010-12-03"})
                           .item({.produto = linguica, .quantidade = "4", .valorUnitario = "12.00"})
                           .id();
    naCategoria(cupom, 52, true);
    unidadeDaLinha(cupom, "PC");
    // A producer's note taken from an outside file, to an exempt buyer of Mato Grosso (1400), by the head.
    categoria(43, false, {"1400"});
    const std::string boi = fx.produto({.descricao = "BOI MAGRO"});
    const long gado = fx.notaEntrada({.empresa = 1, .emissao = "2010-12-04", .emitente = 1})
                          .item({.produto = boi, .quantidade = "3", .valorUnitario = "900.00"})
                          .id();
    naCategoria(gado, 43, false);
    unidadeDaLinha(gado, "CB");
    exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE', uf = 'MT', rg_inscricao = 'ISENTO' WHERE id_nota_fiscal = " +
         std::to_string(gado));
    // A freight bill collected in Cuiabá (1400), without item lines.
    categoria(53, true, {"0190", "0200", "1400"});
    const long frete = fx.notaSaida({.empresa = 1, .emissao = "2010-12-05"}).id();
    naCategoria(frete, 53, true);
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, id_cidade_coleta,"
         " data_emissao, valor_frete) VALUES (1, " +
         std::to_string(frete) + ", 77, 8, '2010-12-05', 350)");
    // A sale in its material's own unit, by the litre, whose material converts to it (1105).
    categoria(54, true, {"0190", "0220", "1105"});
    const std::string vinagre = fx.produto({.descricao = "VINAGRE DE ALCOOL", .unidade = "L"});
    const long exportada = fx.notaSaida({.empresa = 1, .emissao = "2010-12-06"})
                               .item({.produto = vinagre, .quantidade = "20", .valorUnitario = "2.00"})
                               .id();
    naCategoria(exportada, 54, true);
    unidadeDaLinha(exportada, "L");
    exec("UPDATE norda_mat.material SET unidade_medida = 'L' WHERE codigo_material = " + materialDe(vinagre));
    exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao) VALUES (" +
         materialDe(vinagre) + ", 'L', 1)");
    // An asset of the CIAP bought in June, its material kept by the ton, with the instalments of
    // November and December.
    const long fornecedor = fx.entidade({.nome = "METALURGICA DO ASSET LTDA"});
    const std::string serra = fx.produto({.descricao = "SERRA DE CARCACA"});
    const long aquisicao =
        fx.notaEntrada({.empresa = 1, .entidade = fornecedor, .emissao = "2010-06-10", .emitente = 1})
            .item({.produto = serra, .quantidade = "1", .valorUnitario = "4800.00"})
            .id();
    exec("UPDATE norda_mat.material SET unidade_medida = 'TON', tipo_material = 'M' WHERE codigo_material = " +
         materialDe(serra));
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
         " data_aquisicao, valor_original_ciap, vida_util)"
         " SELECT 1, 1, 'BEM-A', 'SERRA DE CARCACA', id_item_nota, '2010-06-10', 4800, 10"
         "   FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
         std::to_string(aquisicao));
    exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,"
         " numero_parcela, valor) VALUES (1, 1, '2010-11-01', 'SI', 5, 100), (2, 1, '2010-12-01', 'SI', 6, 100)");

    const auto [de2010, de2011] = geraAmbos();
    verificaDeclaracoes(de2010);
    struct Caso {
        const char* nome;
        const char* registro;
        std::string codigo;
    };
    const std::vector<Caso> casos = {
        {"the fiscal printer's item", "0200", linguica},
        {"the fiscal printer's unit", "0190", "PC"},
        {"1400's purchased item", "0200", "E" + boi},
        {"1400's unit", "0190", "CB"},
        {"1400's freight", "0200", "SERVICO TRANSPORTE"},
        {"1400's freight's unit", "0190", "UN"},
        {"1105's own unit", "0190", "L"},
        {"the asset's material", "0200", "M" + materialDe(serra)},
        {"the asset's unit", "0190", "TON"},
        {"the asset's supplier", "0150", std::to_string(fornecedor)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(declarados(de2011, c.registro).count(c.codigo)) << de2011;
        EXPECT_FALSE(declarados(de2010, c.registro).count(c.codigo)) << de2010;
    }
    // The printer's sale C100 books names its buyer, whom both layouts declare.
    EXPECT_TRUE(declarados(de2011, "0150").count(std::to_string(cliente))) << de2011;
    EXPECT_TRUE(declarados(de2010, "0150").count(std::to_string(cliente))) << de2010;
}

// The items of the 2010 file, a table: a product sold by the box whose material is kept by the
// kilogram is declared by its material's unit (2011: the box), which 0220 converts the box to; the
// inventory's products by "P" and their code whatever their material's kind and whether principal
// or not, described as the product; its materials by "M" and their code whatever their kind. Every
// unit an item or an inventory line names is declared.
TEST_F(Bloco0_003Test, TheItemsByTheirCodesAndTheirMaterialsUnits) {
    categoria(51, true, {"0150", "0190", "0200", "0220", "c100", "c170"});
    exec("UPDATE norda_ven.categoria_pedido SET id_modelo_documento_efd = (SELECT md.id_modelo_documento_efd"
         " FROM norda_fis.modelo_documento_efd md WHERE md.codigo = '01')");
    const std::string picanha = fx.produto({.descricao = "PICANHA RESFRIADA"});
    const long venda = fx.notaSaida({.empresa = 1, .modelo = "01", .emissao = "2010-12-08"})
                           .item({.produto = picanha, .quantidade = "3", .valorUnitario = "40.00", .cfop = "5101"})
                           .id();
    naCategoria(venda, 51, true);
    unidadeDaLinha(venda, "CX");
    exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao) VALUES (" +
         materialDe(picanha) + ", 'CX', 20)");
    // The inventory the clerk keeps: a second, not principal product of a bought material, by the
    // piece; a material of a product's kind, by the head.
    const std::string costela = fx.produto({.descricao = "COSTELA CONGELADA"});
    exec("UPDATE norda_mat.material SET tipo_material = 'M', nome = 'COSTELA BOVINA' WHERE codigo_material = " +
         materialDe(costela));
    exec("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, principal)"
         " VALUES ('CST-2', " +
         materialDe(costela) + ", 'COSTELA EM TIRAS', 0)");
    const std::string novilho = fx.produto({.descricao = "NOVILHO PRECOCE"});
    exec("UPDATE norda_mat.material SET tipo_material = 'P', nome = 'NOVILHO EM PE', unidade_medida = 'CB'"
         " WHERE codigo_material = " +
         materialDe(novilho));
    exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
         " cod_item, descricao, unid, qtd, vl_unit, vl_item) VALUES"
         " (1, '1', '2010-12-01', '2010-12-31', '2010-12-31', 'PCST-2', 'COSTELA EM TIRAS', 'PC', 12, 8, 96),"
         " (2, '1', '2010-12-01', '2010-12-31', '2010-12-31', 'M" +
         materialDe(novilho) + "', 'NOVILHO EM PE', 'CB', 2, 1500, 3000)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true, .editaItens = true, .inclusao = 1};

    const auto [de2010, de2011] = geraAmbos();
    verificaDeclaracoes(de2010);
    struct Caso {
        const char* nome;
        std::string codigo;
        std::string descricao, unidade, tipo;
    };
    const std::vector<Caso> casos = {
        {"a product sold by the box", "P" + picanha, "PICANHA RESFRIADA", "KG", "04"},
        {"an inventory product not principal of a bought material", "PCST-2", "COSTELA EM TIRAS", "KG", "04"},
        {"an inventory material of a product's kind", "M" + materialDe(novilho), "NOVILHO EM PE", "CB", "04"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto l = item(de2010, c.codigo);
        ASSERT_FALSE(l.empty()) << de2010;
        EXPECT_EQ(l.at(1), c.descricao);
        EXPECT_EQ(l.at(4), c.unidade);
        EXPECT_EQ(l.at(5), c.tipo);
    }
    EXPECT_EQ(item(de2011, picanha).at(4), "CX");
    EXPECT_NE(de2010.find("|0220|CX|20,000000|"), std::string::npos) << de2010;
    EXPECT_EQ(declarados(de2010, "0190"), (std::set<std::string>{"CB", "CX", "KG", "PC"}));
}

// Items and units only the lines of other groups name, each a product sold nowhere else: a transport
// document's service line (D110), a communication bill's line by the hour (D510) and a utility bill's
// line by the kilowatt-hour (C510). Block 0 declares each, in this layout and in 2011's, and the
// units those lines are in.
TEST_F(Bloco0_003Test, TheItemsAndUnitsOfTheTransportCommunicationAndUtilityLines) {
    exec("UPDATE norda_fis.empresa SET perfil_efd = 'A' WHERE codigo_empresa = 1");
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('H', 'HORA'), ('KWH', 'QUILOWATT HORA')"
         " ON CONFLICT DO NOTHING");
    struct Grupo {
        int categoria;
        int modelo; // the category's document model
        Textos registros;
        const char* modeloNota;
        const char* descricao;
        const char* unidade;
        bool servico;
    };
    const std::vector<Grupo> grupos = {
        {61, 8, {"0150", "0190", "0200", "d100", "d110"}, "07", "FRETE DE GADO", "UN", true},
        {62, 19, {"0150", "0190", "0200", "d500", "d510"}, "22", "SERVICO DE TELEFONIA", "H", false},
        {63, 7, {"0150", "0190", "0200", "c500", "c510"}, "06", "ENERGIA ELETRICA", "KWH", false},
    };
    Textos produtos;
    for (const auto& g : grupos) {
        categoria(g.categoria, true, g.registros);
        exec("UPDATE norda_ven.categoria_pedido SET id_modelo_documento_efd = " + std::to_string(g.modelo) +
             " WHERE sequencial_categoria_pedido = " + std::to_string(g.categoria));
        const std::string produto = fx.produto({.descricao = g.descricao});
        const long nota = fx.notaSaida({.empresa = 1, .modelo = g.modeloNota, .emissao = "2010-12-16"})
                              .item({.produto = produto, .quantidade = "2", .valorUnitario = "45.00", .cfop = "5303",
                                     .servico = g.servico})
                              .id();
        naCategoria(nota, g.categoria, true);
        unidadeDaLinha(nota, g.unidade);
        if (g.servico) exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(nota) + ")");
        produtos.push_back(produto);
    }

    const auto [de2010, de2011] = geraAmbos();
    for (const char* registro : {"D110", "D510", "C510"}) EXPECT_EQ(linhas(de2010, registro).size(), 1u) << registro;
    verificaDeclaracoes(de2010);
    EXPECT_EQ(efdtest::NaoDeclarados(de2011), Textos{});
    for (const auto& p : produtos) {
        EXPECT_TRUE(declarados(de2010, "0200").count("P" + p)) << p;
        EXPECT_TRUE(declarados(de2011, "0200").count(p)) << p;
    }
    for (const char* unidade : {"H", "KWH"}) {
        EXPECT_TRUE(declarados(de2010, "0190").count(unidade)) << unidade;
        EXPECT_TRUE(declarados(de2011, "0190").count(unidade)) << unidade;
    }
}

// Two consumer notes of one daily summary (C300, C320), the greater with an empty complementary text
// (kept as '', not null), the other with a text: the summary's observation is the note with a text,
// which key 3 holds, C320 names and 0460 declares; the empty one is no text anywhere.
TEST_F(Bloco0_003Test, AnEmptyObservationIsNoText) {
    categoria(71, true, {"0190", "0200", "0460", "c300", "c310", "c320", "c321"});
    exec("UPDATE norda_ven.categoria_pedido SET id_modelo_documento_efd = 3 WHERE sequencial_categoria_pedido = 71");
    std::vector<long> vendas;
    for (const auto& [numero, texto] : {std::pair{"501", "ENTREGA NA FAZENDA"}, std::pair{"502", ""}}) {
        const long nota = fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .numero = numero,
                                        .emissao = "2010-12-09"})
                              .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"})
                              .id();
        naCategoria(nota, 71, true);
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET observacoes = '") + texto +
             "' WHERE id_nota_fiscal = " + std::to_string(nota));
        vendas.push_back(nota);
    }
    ASSERT_EQ(value("SELECT count(*) FROM norda_nfe.nota_fiscal WHERE observacoes = ''"), "1");
    const auto [de2010, de2011] = geraAmbos();
    verificaDeclaracoes(de2010);
    const std::string s = std::to_string(vendas[0] % 1000000);
    const std::string codigo = std::string(6 - s.size(), '0') + s;
    const auto c320 = linhas(de2010, "C320");
    ASSERT_EQ(c320.size(), 1u) << de2010;
    EXPECT_EQ(c320[0][8], codigo);
    EXPECT_EQ(linhas(de2010, "0460"), (std::vector<std::vector<std::string>>{{"0460", codigo, "ENTREGA NA FAZENDA"}}));
}

} // namespace

// Block 0 of the layouts of 2016 to 2020 (COD_VER 010 to 014): the items and units each declares,
// and the faults the older exporters had that these layouts do not carry (the company's own
// registration in 0015, the earliest note of a participant, the cost centres of every asset, the
// inventory's units as H010 chooses them, the units of the assets written off in the period, a
// person with a 14-digit document). Every file names nothing block 0 does not declare.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "efd/v015-018/Bloco0_316.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Conjunto = std::set<std::string>;

using efd010test::de;
using efd010test::Leiaute;
using efd010test::leiautes;

class Bloco0010Test : public efdtest::Mes316Test {
protected:
    Bloco0010Test()
        : Mes316Test("efd010b0_",
                     ", norda_fis.bem, norda_fis.categoria_bem, norda_ger.objeto_custo, norda_fis.conta_contabil,"
                     " norda_fis.substituto_tributario, norda_fis.inventario_efd, norda_mat.conversao_unidade",
                     {"norda_fis.sq_observacao_livro"}) {}

    void usa(const Leiaute& l) { usaLeiaute(l.leiaute(), std::string(l.mes) + "-01"); }
    std::string dia(const Leiaute& l, const char* d) const { return std::string(l.mes) + "-" + d; }

    // The values of one field of one record's lines.
    static Conjunto campo(const std::string& arquivo, const std::string& registro, std::size_t n) {
        Conjunto out;
        for (const auto& l : linhas(arquivo, registro)) out.insert(l.at(n));
        return out;
    }
    // The 0200 line of an item, its fields.
    static std::vector<std::string> item(const std::string& arquivo, const std::string& codigo) {
        for (const auto& l : linhas(arquivo, "0200"))
            if (l.at(1) == codigo) return l;
        return {};
    }
};

// ---------------------------------------------------------------------------------------------
// 0200's sources

// The items of the notes whose observations C197 and D197 adjust, each alone on its note: a
// purchase with a rate difference the company issued itself (its lines are no C170), a sale's
// FUNDERSUL and a CT-e bought. 3.0.3 declares all three; 3.0.1 not the CT-e's (no D197); 2.0.21 and
// 2.0.19 not the sale's either; 2.0.18 none (no C197).
TEST_F(Bloco0010Test, TheItemsOfTheAdjustedObservationsEachLayoutDeclares) {
    struct Caso {
        const char* codVer;
        Conjunto declarados;
    };
    const std::vector<Caso> casos = {
        {"014", {"DIFAL", "FUNDERSUL", "FRETE"}}, {"013", {"DIFAL", "FUNDERSUL"}}, {"012", {"DIFAL"}},
        {"011", {"DIFAL"}},                       {"010", {}},
    };
    empresaPrincipal();
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, gerar_registro_d197 = 1");
    const std::string difal = fx.produto({.descricao = "DIFAL"});
    const std::string fundersul = fx.produto({.descricao = "FUNDERSUL"});
    const std::string frete = fx.produto({.descricao = "FRETE"});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        fx.notaEntrada({.emissao = dia(l, "04"), .emitente = 0})
            .item({.produto = difal, .valorDiferencial = "12.00"})
            .observacao("DIFERENCIAL DE ALIQUOTA");
        const long venda = fx.notaSaida({.emissao = dia(l, "05")}).item({.produto = fundersul}).observacao("FUNDERSUL").id();
        exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 3.21 WHERE id_nota_fiscal = " + std::to_string(venda));
        fx.notaEntrada({.modelo = "57", .emissao = dia(l, "06")})
            .item({.produto = frete, .quantidade = "1"})
            .observacao("FRETE DA COMPRA");
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        Conjunto declarados;
        for (const auto& [descricao, codigo] :
             std::vector<std::pair<std::string, std::string>>{{"DIFAL", difal}, {"FUNDERSUL", fundersul}, {"FRETE", frete}})
            if (!item(a, codigo).empty()) declarados.insert(descricao);
        EXPECT_EQ(declarados, c.declarados);
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// 2.0.18's item: UNID_INV is the unit of its earliest line (by the note's date, before the note's
// id), COD_GEN the NCM's first two digits; 0190 declares the lines' units, not the material's own
// besides. 2.0.19 on: the material's unit, its genre, and that unit in 0190.
TEST_F(Bloco0010Test, TheInventoryUnitAndGenreOf2016) {
    struct Caso {
        const char* codVer;
        const char* unidInv;
        const char* codGen;
        Conjunto unidades;
    };
    const std::vector<Caso> casos = {
        {"010", "CX", "25", {"CX", "SC"}},
        {"011", "KG", "30", {"CX", "KG", "SC"}},
        {"014", "KG", "30", {"CX", "KG", "SC"}},
    };
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('CX', 'CAIXA'), ('SC', 'SACO')"
         " ON CONFLICT DO NOTHING");
    empresaPrincipal();
    const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
    exec("UPDATE norda_mat.material SET codigo_genero = '30' WHERE codigo_material = " + std::to_string(sal));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        // The later note first: the earlier one has the greater id.
        const long saco = fx.notaEntrada({.emissao = dia(l, "08")}).item({.material = sal, .quantidade = "2"}).id();
        const long caixa = fx.notaEntrada({.emissao = dia(l, "04")}).item({.material = sal, .quantidade = "3"}).id();
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'SC' WHERE id_nota_fiscal = " + std::to_string(saco));
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'CX' WHERE id_nota_fiscal = " + std::to_string(caixa));
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        const auto i = item(a, "M" + std::to_string(sal));
        ASSERT_FALSE(i.empty());
        EXPECT_EQ(i.at(5), c.unidInv);
        EXPECT_EQ(i.at(9), c.codGen);
        EXPECT_EQ(campo(a, "0190", 1), c.unidades);
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------------------------------------
// The older exporters' faults, as one month through each layout

// The month: a sale to São Paulo with ST, where the company is a registered substitute and the
// client has a registration of its own; a supplier on two notes whose registrations differ, the
// later note typed first; two assets with CIAP movement, the last by code without a cost object,
// the first written off in the month and bought in pieces of a material kept in units; and a
// stored inventory in a unit no line uses. Case by case, in every layout:
// - 0015 lists the company's registration as substitute in SP as recorded, never the client's;
// - 0150 takes the supplier's registration from its earliest note by date, then id;
// - 0600 lists the first asset's cost centre though the last asset has none;
// - 0190 lists the inventory's unit only when H010 reads the stored inventory (the clerk edits it
//   and chose it), not for the radio group alone;
// - the asset written off in the month: 0200 lists its item and 0190 the unit it was bought in,
//   and the material's own unit the item is declared under (2.0.18: the line's unit, its own).
TEST_F(Bloco0010Test, TheMendedFaultsInEveryLayout) {
    struct Caso {
        const char* mend;
        bool editaInventario;
        std::function<void(const std::string& arquivo, const std::string& codVer)> verifica;
    };
    std::string inscricaoSP, inscricaoCliente, fornecedor, material;
    const std::vector<Caso> casos = {
        {"0015: the company's registration as substitute", false,
         [&](const std::string& a, const std::string&) {
             EXPECT_EQ(linhas(a, "0015"), (std::vector<std::vector<std::string>>{{"0015", "SP", inscricaoSP}}));
             EXPECT_EQ(campo(a, "0015", 2).count(inscricaoCliente), 0u);
         }},
        {"0150: the earliest note's registration", false,
         [&](const std::string& a, const std::string&) {
             std::vector<std::string> ie;
             for (const auto& l : linhas(a, "0150"))
                 if (l.at(1) == fornecedor) ie.push_back(l.at(6));
             EXPECT_EQ(ie, std::vector<std::string>{"283111112"});
         }},
        {"0600: the cost centre of any asset", false,
         [&](const std::string& a, const std::string&) {
             EXPECT_EQ(linhas(a, "0300").size(), 2u);
             EXPECT_EQ(linhas(a, "0305").size(), 1u);
             EXPECT_EQ(campo(a, "0600", 2), Conjunto{"2.01.004"});
         }},
        {"0190: the system's inventory, the stored one's unit left out", false,
         [&](const std::string& a, const std::string&) { EXPECT_EQ(campo(a, "0190", 1).count("XX"), 0u); }},
        {"0190: the stored inventory's unit", true,
         [&](const std::string& a, const std::string&) { EXPECT_EQ(campo(a, "0190", 1).count("XX"), 1u); }},
        {"0190 and 0200: the asset written off in the month", false,
         [&](const std::string& a, const std::string& codVer) {
             const auto i = item(a, material);
             ASSERT_FALSE(i.empty());
             EXPECT_EQ(i.at(5), codVer == "010" ? "PC" : "UN");
             EXPECT_EQ(campo(a, "0190", 1).count("PC"), 1u);
         }},
    };
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('PC', 'PECA'),"
         " ('XX', 'UNIDADE DO INVENTARIO') ON CONFLICT DO NOTHING");
    empresaPrincipal();
    inscricaoSP = value("SELECT demo.inscricao_estadual('SP', 13579246)");
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual) VALUES (1, 'SP', '" +
         inscricaoSP + "')");
    const long cliente = fx.entidade({.uf = "SP", .nome = "ATACADO PAULISTA DE CARNES LTDA"});
    inscricaoCliente = value("SELECT rg_inscricao FROM norda_ven.entidade WHERE codigo_entidade = " + std::to_string(cliente));
    const long f = fx.entidade({.nome = "FORNECEDOR DE DUAS NOTAS LTDA"});
    fornecedor = std::to_string(f);
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
         " VALUES (11, '1.2.03.001', 'MAQUINAS E EQUIPAMENTOS INDUSTRIAIS', '2015-01-02', '01')");
    exec("INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, descricao, data_criacao)"
         " VALUES (31, '2.01.004', 'CAMARAS FRIAS - DESOSSA', '2015-06-01')");
    exec("INSERT INTO norda_fis.categoria_bem (id_categoria_bem, descricao, codigo_conta_aquisicao)"
         " VALUES (1, 'MAQUINAS INDUSTRIAIS', 11)");
    const long camara = fx.material({.descricao = "CAMARA FRIGORIFICA 40M3", .unidade = "UN", .ncm = "84186999", .tipoItem = 8});
    material = "M" + std::to_string(camara);
    // Bought in pieces in 2015, before every month of these layouts.
    const long nBem = fx.notaEntrada({.emissao = "2015-11-20"})
                          .item({.material = camara, .quantidade = "4", .valorUnitario = "24000.00"})
                          .id();
    exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'PC' WHERE id_nota_fiscal = " + std::to_string(nBem));
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
         " sequencial_item_entrada, data_aquisicao, valor_original_ciap, id_objeto_custo, observacao_localizacao,"
         " vida_util)"
         " SELECT 501, 1, 'IMOB-000731', 'CAMARA FRIGORIFICA 40M3 DA DESOSSA', 1, id_item_nota, '2015-11-20',"
         " 11520.00, 31, 'Resfriamento de carcacas', 10"
         " FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + std::to_string(nBem));
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
         " data_aquisicao) VALUES (502, 1, 'IMOB-000999', 'SERRA DE FITA', 1, '2015-01-10')");
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal WHERE data_emissao >= DATE '2016-01-01'");
        exec("DELETE FROM norda_fis.conta_corrente_ciap");
        exec("DELETE FROM norda_fis.inventario_efd");
        fx.notaSaida({.entidade = cliente, .emissao = dia(l, "12")}).item({.baseSt = "400.00", .aliquotaSt = "18"});
        const long tardia = fx.notaEntrada({.entidade = f, .emissao = dia(l, "20")}).item().id();
        const long cedo = fx.notaEntrada({.entidade = f, .emissao = dia(l, "06")}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '283.222.223' WHERE id_nota_fiscal = " +
             std::to_string(tardia));
        exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '283.111.112' WHERE id_nota_fiscal = " +
             std::to_string(cedo));
        exec("UPDATE norda_fis.bem SET data_baixa = DATE '" + dia(l, "15") + "' WHERE id_bem = 501");
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (1, 501, DATE '" + dia(l, "15") + "', 'SI', 5, 240.00),"
             " (2, 502, DATE '" + dia(l, "31") + "', 'SI', 3, 80.00)");

        exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
             " cod_item, descricao, unid, qtd, vl_unit, vl_item, ind_prop)"
             " VALUES (1, '1', DATE '" + inicio() + "', DATE '" + fim() + "', DATE '" + fim() +
             "', '" + material + "', 'CAMARA', 'XX', 1, 10, 10, 0)");
        const int id = insereApuracao();
        for (const bool edita : {false, true}) {
            efd::ParametrosExecucao p = parametros(id);
            efd316::IncluiOpcoesInventario(p, {.geraBlocoH = true,
                                               .dataBase = *text::strToDateTime(fim()),
                                               .editaItens = edita,
                                               .inclusao = 1});
            const std::string a = efdtest::GeraNasDuasLeituras(leiaute(), database, p);
            EXPECT_TRUE(efdtest::Bloco9Consistente(a));
            EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
            for (const auto& c : casos)
                if (c.editaInventario == edita) {
                    SCOPED_TRACE(c.mend);
                    c.verifica(a, l.codVer);
                }
        }
    }
}

// 2.0.18 tells a participant's CNPJ from its CPF by its type alone: a person whose note carries a
// 14-digit document is written with it as CPF, and the run does not fail on the work table; the
// later layouts tell them by the document's length.
TEST_F(Bloco0010Test, APersonWithAFourteenDigitDocument) {
    struct Caso {
        const char* codVer;
        const char* cnpj;
        const char* cpf;
    };
    const std::vector<Caso> casos = {
        {"010", "", "11444777000161"}, {"011", "11444777000161", ""}, {"014", "11444777000161", ""}};
    empresaPrincipal();
    const long pessoa = fx.entidade({.tipo = 'F', .nome = "PESSOA DE DOCUMENTO LONGO", .documento = "11.444.777/0001-61"});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        fx.notaEntrada({.entidade = pessoa, .emissao = dia(l, "05")}).item();
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        std::vector<std::vector<std::string>> documentos;
        for (const auto& x : linhas(a, "0150"))
            if (x.at(1) == std::to_string(pessoa)) documentos.push_back({x.at(4), x.at(5)});
        EXPECT_EQ(documentos, (std::vector<std::vector<std::string>>{{c.cnpj, c.cpf}}));
    }
}

// A participant's name of 80 characters is written whole in 2016 to 2020 (the field holds 100; only
// the layouts from 2022 on cut it to 60); its address of 70 and its district of 60 are cut to the 60
// their fields hold, in every layout.
TEST_F(Bloco0010Test, AParticipantsLongNameIsWrittenWhole) {
    const std::string nome = "DISTRIBUIDORA DE CARNES E DERIVADOS DO CENTRO OESTE BRASILEIRO LTDA - FILIAL 022";
    const std::string endereco = "RODOVIA BR 163 KM 12 LOTEAMENTO INDUSTRIAL NORTE GALPAO 7 BLOCO B SALA";
    const std::string bairro = "DISTRITO INDUSTRIAL DE CAMPO GRANDE MATO GROSSO DO SUL CENTR";
    ASSERT_EQ(nome.size(), 80u);
    ASSERT_EQ(endereco.size(), 70u);
    ASSERT_EQ(bairro.size(), 60u);
    empresaPrincipal();
    const long fornecedor = fx.entidade({.nome = nome});
    exec("UPDATE norda_ven.entidade SET endereco = '" + endereco + "', bairro = '" + bairro +
         "' WHERE id_entidade = " + std::to_string(fornecedor));
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        usa(l);
        exec("DELETE FROM norda_nfe.nota_fiscal");
        fx.notaEntrada({.entidade = fornecedor, .emissao = dia(l, "05")}).item();
        const std::string a = gera(insereApuracao());
        std::vector<std::vector<std::string>> participante;
        for (const auto& x : linhas(a, "0150"))
            if (x.at(1) == std::to_string(fornecedor)) participante.push_back({x.at(2), x.at(9), x.at(12)});
        EXPECT_EQ(participante, (std::vector<std::vector<std::string>>{{nome, endereco.substr(0, 60), bairro}}));
    }
}

// ---------------------------------------------------------------------------------------------
// The published field counts of 010 to 014

// A line of one record under a 0000 of one COD_VER, with `campos` fields (REG included).
std::string arquivoCom(const std::string& codVer, const std::string& registro, std::size_t campos) {
    std::string l0000 = "|0000|" + codVer;
    for (int i = 2; i < 15; ++i) l0000 += "|";
    std::string linha = "|" + registro;
    for (std::size_t i = 1; i < campos; ++i) linha += "|x";
    return l0000 + "|\r\n" + linha + "|\r\n";
}

// Each COD_VER's table: the records and fields each year's layout added, and a record the COD_VER
// has not fails.
TEST(CamposPublicados010a014, WhatEachYearAdded) {
    struct Caso {
        const char* codVer;
        const char* registro;
        std::size_t campos;
        bool vale;
    };
    const Caso casos[] = {
        {"010", "0200", 12, true},  {"011", "0200", 12, false}, {"011", "0200", 13, true},
        {"010", "C113", 9, true},   {"011", "C113", 10, true},  {"010", "E310", 14, true},
        {"011", "E310", 22, true},  {"010", "K260", 7, false},  {"011", "K260", 7, true},
        {"011", "D100", 23, true},  {"012", "D100", 25, true},  {"011", "K220", 5, true},
        {"012", "K220", 6, true},   {"012", "C170", 37, true},  {"013", "C170", 38, true},
        {"012", "C191", 4, false},  {"013", "C191", 4, true},   {"012", "B001", 2, false},
        {"013", "B001", 2, true},   {"012", "1010", 10, true},  {"013", "1010", 13, true},
        {"014", "1010", 14, true},  {"013", "C500", 27, true},  {"014", "C500", 33, true},
        {"013", "0002", 2, false},  {"014", "0002", 2, true},   {"010", "D197", 8, true},
        {"013", "D197", 8, true},   {"014", "D197", 8, true},   {"013", "G140", 3, true},
        {"014", "G140", 9, true},   {"014", "0220", 3, true},   {"014", "1601", 6, false},
        {"014", "1600", 4, true},   {"014", "C855", 3, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(static_cast<bool>(efdtest::CamposDoLeiaute(arquivoCom(c.codVer, c.registro, c.campos))), c.vale)
            << c.codVer << " " << c.registro << " " << c.campos;
}

} // namespace

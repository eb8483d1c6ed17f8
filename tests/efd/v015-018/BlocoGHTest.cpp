// Blocks G and H of the 3.1.6 file: a month with CIAP assets, outgoing operations and an
// inventory, whole, byte for byte, from the system's values and from the clerk's stored rows; and
// the cases each block must get right.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::Fixture;

class BlocoGHTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        // Fresh numbering: the codes the file carries are the same whatever ran before.
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal, norda_fis.bem, norda_fis.inventario_efd,"
             " norda_mat.familia, norda_mat.almoxarifado, norda_fis.categoria_bem, norda_fis.conta_contabil,"
             " norda_ger.objeto_custo CASCADE");
        for (const char* s : {"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota", "norda_fis.sq_apuracao_icms"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
        pasta = fs::temp_directory_path() / ("efd316_blocogh_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override {
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    void grupo() {
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
    }

    // The month's assessment, its accountant's office with the e-mail 0100 gives.
    int apuracao() {
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, email)"
             " VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', '11.222.333/0001-81',"
             " 'contato@horizontecontabil.com.br') ON CONFLICT DO NOTHING");
        return std::stoi(value(efdtest::SqlApuracaoDoMes(1, "2024-03-01", "2024-03-31")));
    }

    // The month's assessment, assessed and closed by the run once its documents are in.
    int apurada() {
        const int id = apuracao();
        for (const auto& sql : efdtest::SqlsApuraEFecha(id, "2024-03-31")) value(sql);
        return id;
    }

    // An asset of the CIAP bought with its own note, with this month's instalment.
    void bem(int id, const std::string& codigo, const std::string& compra, const std::string& valorIcms, int parcela,
             const std::string& valorParcela, const std::string& baixa = {}) {
        efdtest::MesDosBlocos(database, fx, "2024-03")
            .bem(fornecedor, id, codigo, compra, valorIcms, parcela, valorParcela, baixa);
    }

    // Machines of the cold rooms with an instalment, one bought in the month, one written off in it; a
    // taxed sale, an untaxed one and an export.
    void mesCiap() {
        fornecedor = fx.entidade({.nome = "REFRIGERACAO INDUSTRIAL CERRADO LTDA"});
        bem(601, "IMOB-0101", "2023-05-10", "4800.00", 10, "100.00");
        bem(602, "IMOB-0102", "2024-03-05", "2400.00", 1, "50.00");
        bem(603, "IMOB-0103", "2020-01-10", "960.00", 48, "20.00", "2024-03-20");
        efdtest::MesDosBlocos(database, fx, "2024-03").maquinasDaCamara("601, 602, 603", "Sala de desossa");
        fx.notaSaida({.emissao = "2024-03-12"}).item({.quantidade = "20", .valorUnitario = "30.00"});
        fx.notaSaida({.emissao = "2024-03-13"}).item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        const long exportacao = fx.notaSaida({.uf = "MS", .emissao = "2024-03-14"}).item({.cst = "041"}).id();
        exec("UPDATE norda_nfe.nota_fiscal SET sub_operacao = 'exp' WHERE id_nota_fiscal = " +
             std::to_string(exportacao));
        exec("UPDATE norda_mat.item_entrada SET valor_icms = 0, base_calculo_icms = 0"
             " WHERE id_nota_fiscal = " +
             std::to_string(exportacao));
    }

    void inventario() {
        const auto i = efdtest::MontaInventario(fx, [this](const std::string& sql) { exec(sql); });
        // The account sistema() values the inventory under is of the company's plan.
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (801, '1.1.04.001', 'ESTOQUE DE PRODUTOS ACABADOS', '2020-01-02', '01') ON CONFLICT DO NOTHING");
        carne = i.carne;
        sal = i.sal;
        armazem = i.armazem;
    }

    efd::ParametrosExecucao parametros(int id, efd316::OpcoesInventario o, const std::string& nome = "EFD.txt") {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime("2024-03-01");
        p.dataFinal = *text::strToDateTime("2024-03-31");
        p.caminho = (pasta / nome).string();
        p.opcoes[efd316::kCodigoFinalidade] = 0;
        efd316::IncluiOpcoesInventario(p, o);
        return p;
    }

    std::string gera(int id, efd316::OpcoesInventario o = {}) {
        return efdtest::GeraNasDuasLeituras(efd316::Leiaute316(), database, parametros(id, o));
    }

    static efd316::OpcoesInventario sistema() {
        return {.geraBlocoH = true, .dataBase = *text::strToDateTime("2024-03-31"), .conta = "1.1.04.001"};
    }

    static std::vector<std::string> linhas(const std::string& arquivo, const std::string& registro) {
        std::vector<std::string> out;
        std::istringstream in(arquivo);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("|" + registro + "|", 0) == 0) out.push_back(l.substr(0, l.size() - 1));
        return out;
    }

    Fixture fx;
    fs::path pasta;
    long fornecedor = 0;
    long armazem = 0;
    std::string carne;
    long sal = 0;
};

TEST_F(BlocoGHTest, TheMonthFromTheSystemsValues) {
    grupo();
    mesCiap();
    inventario();
    const std::string arquivo = gera(apurada(), sistema());
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-blocosGH.txt"));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
}

// The clerk's stored rows replace the system's: edited quantity and value, an item added by hand.
TEST_F(BlocoGHTest, TheMonthFromTheStoredInventory) {
    grupo();
    mesCiap();
    inventario();
    const std::string s = "M" + std::to_string(sal);
    exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
         " cod_item, descricao, unid, qtd, vl_unit, vl_item, ind_prop, cod_part, codigo_almoxarifado) VALUES"
         " (1, '1', '2024-03-01', '2024-03-31', '2024-03-31', '" +
         carne +
         "', 'CONTRAFILE BOVINO RESFRIADO', 'KG',"
         "  1200, 31.5, 37800, 0, NULL, NULL),"
         " (2, '1', '2024-03-01', '2024-03-31', '2024-03-31', '" +
         carne +
         "', 'CONTRAFILE BOVINO RESFRIADO', 'KG',"
         "  800.25, 31.5, 25207.87, 1, '" +
         std::to_string(armazem) +
         "', '20'),"
         " (3, '1', '2024-03-01', '2024-03-31', '2024-03-31', '" +
         s +
         "', 'SAL GROSSO', 'KG', 300, 1.9, 570, 0,"
         "  NULL, NULL),"
         // another base date of the month is not this inventory
         " (4, '1', '2024-03-01', '2024-03-31', '2024-03-15', '" +
         s +
         "', 'SAL GROSSO', 'KG', 999, 1, 999, 0,"
         "  NULL, NULL)");
    auto o = sistema();
    o.editaItens = true;
    o.inclusao = 1;
    const std::string arquivo = gera(apurada(), o);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-blocosGH-armazenado.txt"));
}

TEST_F(BlocoGHTest, BlockHIsEmptyWhenOffOrWorthNothing) {
    grupo();
    inventario();
    const int id = apuracao();
    const std::vector<std::string> vazio{"|H001|1|", "|H990|2|"};
    auto blocoH = [&](const std::string& a) {
        auto h = linhas(a, "H001");
        for (const auto& l : linhas(a, "H005"))
            h.push_back(l);
        for (const auto& l : linhas(a, "H990"))
            h.push_back(l);
        return h;
    };
    EXPECT_EQ(blocoH(gera(id)), vazio) << "block H off";
    EXPECT_TRUE(linhas(gera(id), "H010").empty());

    exec("UPDATE norda_pcp.custo_produto SET custo = 0");
    exec("UPDATE norda_mat.material SET custo_mercado = 0");
    const std::string zero = gera(id, sistema());
    EXPECT_EQ(blocoH(zero), vazio) << "a zero total";
    EXPECT_TRUE(linhas(zero, "H010").empty());
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave IN (6, 10, 11, 13)"), "0");
}

TEST_F(BlocoGHTest, InventoryLinesCases) {
    grupo();
    inventario();
    const int id = apuracao();
    auto o = sistema();
    o.conta.clear();
    const auto h010 = linhas(gera(id, o), "H010");
    // Held in the cold room and in a third party's store: one line, own stock, no participant;
    // without an account, "246".
    EXPECT_EQ(h010, (std::vector<std::string>{"|H010|M2|KG|340,000|1,850000|629,00|0|||246|629,00|",
                                              "|H010|P00001|KG|2050,750|31,460000|64516,59|0|||246|64516,59|"}));
}

TEST_F(BlocoGHTest, BlockGCases) {
    grupo();
    const int id = apuracao();
    EXPECT_EQ(linhas(gera(id), "G001"), std::vector<std::string>{"|G001|1|"}) << "no CIAP";
    EXPECT_EQ(linhas(gera(id), "G990"), std::vector<std::string>{"|G990|2|"});

    fornecedor = fx.entidade({});
    bem(701, "IMOB-0201", "2020-01-10", "960.00", 48, "20.00", "2024-03-20");
    const std::string a = gera(id);
    // Without outgoing operations the share is zero, and so is the credit.
    EXPECT_EQ(linhas(a, "G110"),
              std::vector<std::string>{"|G110|01032024|31032024|960,00|20,00|0,00|0,00|0,0000|0,00|0,00|"});
    // The end of appropriation has no note; the exit has the asset's.
    std::vector<std::string> tipos;
    std::istringstream in(a);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("|G125|", 0) == 0)
            tipos.push_back("|G125|" + l.substr(25, 2));
        else if (l.rfind("|G130|", 0) == 0)
            tipos.push_back("|G130|");
    EXPECT_EQ(tipos, (std::vector<std::string>{"|G125|OT", "|G130|", "|G125|BA", "|G125|SI", "|G130|"}));
}

// Block 0 declares the assets G125 lists, their items and their suppliers, and no other: an asset
// bought a year before whose month's instalment is inactive has no G125 line unless it is written off
// in the month, and then no 0300, no 0200 of its item and no 0150 of its supplier either (the guide
// asks every item and participant block 0 declares to be named by another record, and 0300 is the
// register of the assets G125 lists). G110 still has the month's CIAP row.
TEST_F(BlocoGHTest, Block0DeclaresTheAssetsG125Lists) {
    grupo();
    const int id = apuracao();
    fornecedor = fx.entidade({.nome = "REFRIGERACAO INDUSTRIAL CERRADO LTDA"});
    bem(701, "IMOB-0301", "2023-02-10", "960.00", 13, "20.00");
    const std::string participante = "|0150|" + std::to_string(fornecedor) + "|";
    struct Caso {
        int ativo;
        const char* baixa;
        std::vector<std::string> g125;
    };
    for (const Caso& c : {Caso{1, "NULL", {"SI"}}, Caso{0, "NULL", {}}, Caso{0, "'2024-03-20'", {"BA", "SI"}}}) {
        exec("UPDATE norda_fis.conta_corrente_ciap SET ativo = " + std::to_string(c.ativo) + " WHERE id_bem = 701");
        exec(std::string("UPDATE norda_fis.bem SET data_baixa = ") + c.baixa + " WHERE id_bem = 701");
        const std::string a = gera(id);
        const std::string caso = std::to_string(c.ativo) + " " + c.baixa;
        std::vector<std::string> g125;
        for (const auto& l : linhas(a, "G125")) g125.push_back(l.substr(25, 2));
        EXPECT_EQ(g125, c.g125) << caso;
        EXPECT_EQ(linhas(a, "G110").size(), 1u) << caso;
        const std::size_t declarado = c.g125.empty() ? 0 : 1;
        EXPECT_EQ(linhas(a, "0300").size(), declarado) << caso;
        EXPECT_EQ(linhas(a, "0200").size(), declarado) << caso;
        EXPECT_EQ(a.find(participante) != std::string::npos, declarado == 1) << caso;
        EXPECT_TRUE(efdtest::Bloco9Consistente(a)) << caso;
    }
}

// Each valuation basis prices the product: its production cost, its average cost (the highest of
// the two establishments), the chosen price table, its last purchase.
TEST_F(BlocoGHTest, TheFourValuationBases) {
    grupo();
    inventario();
    const std::string material =
        value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + carne + "'");
    exec("INSERT INTO norda_mat.custo_medio_material (codigo_material, codigo_empresa, data, custo) VALUES (" +
         material + ", 1, '2024-01-01', 30.1234), (" + material + ", 2, '2024-01-01', 30.5)");
    exec("UPDATE norda_ven.produto SET sequencial_produto = 77 WHERE codigo_produto = '" + carne + "'");
    exec("INSERT INTO norda_ven.preco_tabela (tabela_preco, sequencial_produto, data_inicio, preco)"
         " VALUES (5, 77, '2024-01-01', 29.9), (6, 77, '2024-01-01', 99)");
    fx.notaEntrada({.emissao = "2024-03-20"}).item({.produto = carne, .valorUnitario = "28.75"});
    const int id = apuracao();
    const char* esperados[] = {"31,460000", "30,500000", "29,900000", "28,750000"};
    for (int custo = 0; custo < 4; ++custo) {
        SCOPED_TRACE(custo);
        auto o = sistema();
        o.custo = custo;
        o.tabelaPreco = 5;
        std::string unitario;
        for (const auto& l : linhas(gera(id, o), "H010"))
            if (l.rfind("|H010|" + carne + "|", 0) == 0) unitario = l.substr(l.find("|2050,750|") + 10, 9);
        EXPECT_EQ(unitario, esperados[custo]);
    }
}

// ---------------------------------------------------------------------------------------------
// Block 0's branches over the stock and the stored inventory

// The inventory units of 0190 (materials of key 6, products of key 10, as block K leaves them too)
// are those of items with stock the inventory counts: a family not printed gives none.
TEST_F(BlocoGHTest, InventoryUnitsComeFromCountedStockOnly) {
    grupo();
    inventario();
    const long luva = std::stol(value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'LUVA NITRILICA'"));
    efd::Layout l = efd::Layout::derive(efd316::Leiaute316());
    l.passo(efd::Passo::trabalho(efd316::kPrePassoBlocoK, [&](efd::Execucao& e) {
        for (long m : {sal, luva})
            efd::IncluiClausulaIN(e.Banco(), 6, db::Variant(std::to_string(m)), db::Variant(m));
        efd::IncluiClausulaIN(e.Banco(), 10, db::Variant(carne), db::Variant());
    }));
    const auto p = parametros(apuracao(), sistema());
    efd::Execucao e(l, database, p);
    e.Executa();
    const std::string a = testsupport::readFile(p.caminho);
    EXPECT_EQ(linhas(a, "0190"), std::vector<std::string>{"|0190|KG|QUILOGRAMA|"});
    // Block H off: the same keys give no inventory units.
    efd::Execucao semH(l, database, parametros(apuracao(), {}));
    semH.Executa();
    EXPECT_TRUE(linhas(testsupport::readFile(p.caminho), "0190").empty());
}

// A line of cattle bought names its species; 0200 declares the material the species is received as.
TEST_F(BlocoGHTest, ACattleLineIsItsSpeciesMaterial) {
    grupo();
    const long boi =
        fx.material({.descricao = "BOI GORDO PARA ABATE", .unidade = "CB", .ncm = "01022990", .tipoItem = 1});
    exec("INSERT INTO norda_pec.especie (id_especie, descricao, codigo_material_recebimento) VALUES (3, 'BOVINO', " +
         std::to_string(boi) + ")");
    const long nota = fx.notaEntrada({.emissao = "2024-03-18"}).item().id();
    exec("UPDATE norda_mat.item_entrada SET codigo_produto = NULL, codigo_material = NULL, id_especie = 3,"
         " descricao = 'BOVINOS MACHOS', unidade_medida = 'CB', codigo_ncm = '01022990' WHERE id_nota_fiscal = " +
         std::to_string(nota));
    const std::string a = gera(apuracao());
    EXPECT_EQ(linhas(a, "0200"), std::vector<std::string>{"|0200|M" + std::to_string(boi) +
                                                          "|BOI GORDO PARA ABATE|||CB|01|01022990||01||17,00||"});
}

} // namespace

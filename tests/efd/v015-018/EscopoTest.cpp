// The companies each layout's file covers: one source of every block, the check of the incoming
// notes before the file, the window's list of the receipts sold through an unknown intermediary and
// the inventory its editor loads, over four companies: the plant (1), its branch (2, same CNPJ
// and state registration), a plant of the same CNPJ in another registration (3) and a company of
// another CNPJ (4), each with its own documents, stock, asset and card receipts. Every layout covers
// the registration group (1 and 2), the companies the month's assessment counts: not company 3, an
// establishment of its own, nor company 4.
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Empresas = std::set<int>;

// The CFOP of each company's NF-e, which names it in E510.
const char* const kCfops[] = {"5101", "5102", "5401", "5405"};

class EscopoTest : public efdtest::Mes316Test {
protected:
    EscopoTest()
        : Mes316Test("efd_escopo_",
                     ", norda_mat.almoxarifado, norda_mat.familia, norda_fin.pdv, norda_pdv.cartao_operadora,"
                     " norda_ven.categoria_pedido, norda_fis.bem") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }

    // The four companies and what each has in December 2022; the assessment of company 1, block K
    // asked for.
    int mes() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3,
                    .uf = "MS",
                    .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DOURADOS",
                    .cnpj = "47391258000120"});
        fx.empresa({.codigo = 4, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        const int id = insereApuracao(1);
        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1, gerar_registro_c197 = 1");
        exec("INSERT INTO norda_mat.familia (codigo_familia, descricao, imprime_inventario) VALUES (1, 'CARNES', 1)");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, cnpj_intermediador)"
             " VALUES (5, 'VENDA MARKETPLACE', '26417853000117')");
        efdtest::MesDosBlocos dezembro(database, fx, "2022-12");
        const long fornecedor = fx.entidade({.nome = "METALURGICA CERRADO LTDA"});
        for (int c = 1; c <= 4; ++c) {
            const std::string n = std::to_string(c);
            // An NF-e with IPI to a client of its own, of a CFOP of its own.
            const long cliente = fx.entidade({.nome = "CLIENTE DA EMPRESA " + n});
            cliente_[cliente] = c;
            fx.notaSaida({.empresa = c, .entidade = cliente, .numero = "100" + n, .emissao = "2022-12-05"})
                .item({.cfop = kCfops[c - 1], .aliquotaIpi = "10"});
            // A CT-e.
            const long cte = fx.notaSaida({.empresa = c, .modelo = "57", .numero = "200" + n, .emissao = "2022-12-06"})
                                 .item({.quantidade = "1", .valorUnitario = "800.00", .servico = true})
                                 .id();
            dezembro.cte(cte, "1", "1");
            // Stock of a product of its own in a cold room of its own.
            const std::string produto = fx.produto({.descricao = "CORTE DA EMPRESA " + n});
            produto_[produto] = c;
            const std::string material =
                value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
            exec("UPDATE norda_mat.material SET tipo_material = 'P', codigo_familia = 1 WHERE codigo_material = " +
                 material);
            exec("INSERT INTO norda_mat.almoxarifado VALUES (" + n + ", 'CAMARA FRIA " + n + "', " + n + ", 0, NULL)");
            exec("INSERT INTO norda_mat.estoque VALUES (" + n + ", " + material + ")");
            exec("INSERT INTO norda_mat.saldo_almoxarifado VALUES (" + n + ", " + material + ", '2022-12-02', " +
                 std::to_string(100 * c) + ")");
            exec("INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo) VALUES ('" + produto +
                 "', '2022-01-01', 30)");
            // An asset of the CIAP with the month's instalment.
            const long compra =
                fx.notaEntrada({.empresa = c, .entidade = fornecedor, .emissao = "2021-06-10"})
                    .item({.material = fx.material(
                               {.descricao = "EQUIPAMENTO " + n, .unidade = "UN", .ncm = "84186999", .tipoItem = 8}),
                           .quantidade = "1",
                           .valorUnitario = "1000.00"})
                    .id();
            exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
                 " data_aquisicao, data_baixa, valor_original_ciap)"
                 " SELECT " +
                 n + ", " + n + ", 'BEM0" + n + "', 'EQUIPAMENTO " + n +
                 "', id_item_nota, '2021-06-10', NULL, 170"
                 "  FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
                 std::to_string(compra));
            exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
                 " tipo_movimento, numero_parcela, valor) VALUES (" +
                 n + ", " + n + ", '2022-12-31', 'SI', 19, 3.54)");
            // An incoming note with a rate difference and no adjustment code, which the checks before the
            // file list.
            fx.notaEntrada({.empresa = c, .entidade = fornecedor, .numero = "400" + n, .emissao = "2022-12-08"})
                .item({.valorDiferencial = "10.00"})
                .observacao("DIFERENCIAL DE ALIQUOTA");
            // A card receipt through an operator of its own, sold through a marketplace no entity is.
            const long operadora = fx.entidade({.nome = "OPERADORA DA EMPRESA " + n});
            operadora_[std::to_string(operadora)] = c;
            exec("INSERT INTO norda_pdv.cartao_operadora VALUES (" + n + ", 'OPERADORA " + n + "', " +
                 std::to_string(operadora) + ")");
            exec("INSERT INTO norda_pdv.cartao_tarifa (id_cartao_tarifa, id_cartao_operadora, descricao, "
                 "percentual_tarifa,"
                 " tipo_tarifa) VALUES (" +
                 n + ", " + n + ", 'CREDITO', 2.5, 'C')");
            exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (" + n + ", " + n + ", 'CAIXA " +
                 n + "')");
            const long nfce =
                fx.notaSaida({.empresa = c, .modelo = "65", .serie = "2", .numero = "300" + n, .emissao = "2022-12-07"})
                    .item({.quantidade = "2", .valorUnitario = "50.00"})
                    .id();
            exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 5 WHERE id_nota_fiscal = " +
                 std::to_string(nfce));
            exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" + n + ", " +
                 std::to_string(nfce) + ", " + n + ")");
            exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (" + n + ", " + n + ", " + n + ", 100.00)");
        }
        return id;
    }

    efd::ParametrosExecucao parametrosDoMes(int id) {
        efd::ParametrosExecucao p = parametros(id);
        efd316::IncluiOpcoesInventario(p, {.geraBlocoH = true, .dataBase = *text::strToDateTime("2022-12-31")});
        return p;
    }

    // The companies whose rows a record's lines show, by the field that names them.
    Empresas dasLinhas(const std::string& arquivo, const std::string& registro, std::size_t campo,
                       const std::function<int(const std::string&)>& empresaDe) {
        Empresas out;
        for (const auto& l : linhas(arquivo, registro))
            if (campo < l.size())
                if (const int c = empresaDe(l[campo])) out.insert(c);
        return out;
    }
    static int porSufixo(const std::string& prefixo, const std::string& valor) {
        return valor.size() == prefixo.size() + 1 && valor.rfind(prefixo, 0) == 0 ? valor.back() - '0' : 0;
    }
    template <class K> static int doMapa(const std::map<K, int>& m, const K& k) {
        auto it = m.find(k);
        return it == m.end() ? 0 : it->second;
    }

    std::map<long, int> cliente_;
    std::map<std::string, int> produto_;
    std::map<std::string, int> operadora_;
};

struct Fonte {
    const char* registro;
    std::function<Empresas(const std::string& arquivo)> empresas;
};

TEST_F(EscopoTest, EachLayoutCoversItsCompanies) {
    const int id = mes();
    const std::vector<Fonte> fontes = {
        {"0150",
         [&](const std::string& a) {
             return dasLinhas(a, "0150", 2, [](const std::string& v) { return porSufixo("CLIENTE DA EMPRESA ", v); });
         }},
        {"C100",
         [&](const std::string& a) {
             return dasLinhas(a, "C100", 7, [](const std::string& v) { return porSufixo("100", v); });
         }},
        {"D100",
         [&](const std::string& a) {
             return dasLinhas(a, "D100", 8, [](const std::string& v) { return porSufixo("200", v); });
         }},
        {"E510",
         [&](const std::string& a) {
             return dasLinhas(a, "E510", 1, [](const std::string& v) {
                 for (int c = 1; c <= 4; ++c)
                     if (v == kCfops[c - 1]) return c;
                 return 0;
             });
         }},
        {"G125",
         [&](const std::string& a) {
             return dasLinhas(a, "G125", 1, [](const std::string& v) { return porSufixo("BEM0", v); });
         }},
        {"H010",
         [&](const std::string& a) {
             return dasLinhas(a, "H010", 1, [&](const std::string& v) { return doMapa(produto_, v); });
         }},
        {"K200",
         [&](const std::string& a) {
             return dasLinhas(a, "K200", 2, [&](const std::string& v) { return doMapa(produto_, v); });
         }},
        // 1600 in 3.0.6
        {"1601",
         [&](const std::string& a) {
             Empresas e = dasLinhas(a, "1601", 1, [&](const std::string& v) { return doMapa(operadora_, v); });
             e.merge(dasLinhas(a, "1600", 1, [&](const std::string& v) { return doMapa(operadora_, v); }));
             return e;
         }},
    };
    struct Leiaute {
        const char* nome;
        const efd::Layout& layout;
        Empresas empresas;
        // The list of the receipts sold through an unknown intermediary: none in 3.0.6, which has no 1601.
        bool intermediador = true;
    } leiautes[] = {
        {"3.1.6", efd316::Leiaute316(), {1, 2}},
        {"3.1.2", efd312::Leiaute312(), {1, 2}},
        {"3.0.8", efd308::Leiaute308(), {1, 2}},
        {"3.0.6", efd306::Leiaute306(), {1, 2}, false},
    };
    for (const auto& l : leiautes) {
        const std::string arquivo = efdtest::GeraNasDuasLeituras(l.layout, database, parametrosDoMes(id));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo)) << l.nome;
        for (const auto& f : fontes)
            EXPECT_EQ(f.empresas(arquivo), l.empresas) << l.nome << " " << f.registro;

        // The window's list of the receipts sold through an intermediary no entity is.
        db::Query q(database);
        q.SQL.SetText(SqlInconsistenciasEFD316(l.layout));
        q.ParamByName("codigo_empresa").AsInteger(1);
        q.ParamByName("data_inicial").AsDateTime(*text::strToDateTime("2022-12-01"));
        q.ParamByName("data_final").AsDateTime(*text::strToDateTime("2022-12-31"));
        q.Open();
        Empresas intermediador, difal;
        for (; !q.Eof(); q.Next()) {
            const std::string relatorio = q.FieldByName("relatorio").AsString();
            const std::string codigo = q.FieldByName("codigo").AsString();
            if (relatorio == "CNPJ do Intermediador sem Cadastro de Entidade") intermediador.insert(std::stoi(codigo));
            if (relatorio.rfind("Notas de Entrada com Diferencial", 0) == 0) difal.insert(porSufixo("400", codigo));
        }
        EXPECT_EQ(intermediador, l.intermediador ? l.empresas : Empresas{}) << l.nome << " Q_Inscricao";
        EXPECT_EQ(difal, l.empresas) << l.nome << " Q_ValidaRegistroC197";

        // The inventory the window's editor loads from the stock.
        auto* f = ui::CreateForm<TF_ExportacaoEFD>(
            nullptr, l.layout, std::string("EFD"), std::string("F_EFD"), 1, id, 0, *text::strToDateTime("2022-12-01"),
            *text::strToDateTime("2022-12-31"), (pasta / "EFD.txt").string(), db::Variant());
        db::Query& inv = f->Inventario->Q_Inventario;
        inv.ParamByName("data_base").AsDateTime(*text::strToDateTime("2022-12-31"));
        inv.ParamByName("codigo_empresa").AsInteger(1);
        inv.ParamByName("data_inicial").AsDateTime(*text::strToDateTime("2022-12-01"));
        inv.ParamByName("data_final").AsDateTime(*text::strToDateTime("2022-12-31"));
        inv.ParamByName("custo").AsInteger(0);
        inv.ParamByName("sequencial_tabela_preco").AsFloat(0);
        inv.ParamByName("ultimo_processamento").AsString("N");
        inv.ParamByName("empresa").AsString("1");
        inv.ParamByName("situacao").AsString("B");
        inv.Open();
        Empresas inventario;
        for (; !inv.Eof(); inv.Next())
            inventario.insert(doMapa(produto_, inv.FieldByName("cod_item").AsString()));
        EXPECT_EQ(inventario, l.empresas) << l.nome << " Q_Inventario";
        f->Release();
    }
}

} // namespace

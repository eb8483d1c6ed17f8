// The month's item rows a run reads once at its start (efd316::kItensDoMes): inside the run they are
// the item views' rows of the company group's notes of the period, no more and no less, with those
// rows' notes one row each, and two sessions running at once each read their own month.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/support/Fixture.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Situacao;

// The month's notes in the work tables, from inside a run (first column of each row, as text).
std::vector<std::string> coluna(db::Database& banco, const std::string& sql) {
    db::Query q(banco);
    q.SQL.SetText(sql);
    q.Open();
    std::vector<std::string> out;
    for (; !q.Eof(); q.Next())
        out.push_back(q.Fields(0).AsVariant().isNull() ? "<null>" : q.Fields(0).AsVariant().toString());
    return out;
}

const char* const kNotasDoMes = "SELECT DISTINCT id_nota_fiscal FROM pg_temp.efd_nota_item_mes ORDER BY 1";

class ItensDoMesTest : public efdtest::Mes316Test {
protected:
    ItensDoMesTest() : Mes316Test("efd_itens_do_mes_") {}

    // 3.1.6 with a step before everything else that reads the work tables.
    static efd::Layout comPasso(std::function<void(efd::Execucao&)> acao) {
        efd::Layout l = efd::Layout::derive(efd316::Leiaute316());
        l.preparacao.insert(l.preparacao.begin(), efd::Passo::trabalho("le itens do mes", std::move(acao)));
        return l;
    }
};

TEST_F(ItensDoMesTest, TheWorkTablesHoldTheViewsRowsOfTheGroupsNotesOfTheMonth) {
    const int id = apuracao();
    const std::string inscricao = value("SELECT inscricao_estadual FROM norda_fis.empresa WHERE codigo_empresa = 1");
    // Company 3 is of company 1's group (same CNPJ and registration); company 2 is not.
    fx.empresa({.codigo = 3, .cnpj = "47391258000120", .inscricao = inscricao});
    fx.empresa({.codigo = 2});
    std::vector<std::string> doMes;
    const auto nota = [&](testsupport::NotaBuilder n, bool entra) {
        if (entra) doMes.push_back(std::to_string(n.id()));
    };
    nota(fx.notaEntrada({.empresa = 1, .emissao = "2024-02-27", .entrada = "2024-03-02"}).item().item(), true);
    nota(fx.notaEntrada({.empresa = 1, .emissao = "2024-03-30", .entrada = "2024-04-02"}).item(), true);
    nota(fx.notaEntrada({.empresa = 1, .emissao = "2024-02-20", .entrada = "2024-02-29"}).item(), false);
    nota(fx.notaSaida({.empresa = 1, .emissao = "2024-03-06"}).item().item({.cst = "040"}), true);
    nota(fx.notaSaida({.empresa = 1, .emissao = "2024-03-31"}).item(), true);
    nota(fx.notaSaida({.empresa = 1, .emissao = "2024-04-01"}).item(), false);
    // A cancelled note typed without items: its one row has no item columns.
    nota(fx.notaSaida({.empresa = 1, .emissao = "2024-03-08", .situacao = Situacao::Cancelada}), true);
    nota(fx.notaSaida({.empresa = 3, .emissao = "2024-03-15"}).item(), true);
    nota(fx.notaSaida({.empresa = 2, .emissao = "2024-03-15"}).item(), false);
    std::sort(doMes.begin(), doMes.end(), [](const auto& a, const auto& b) { return std::stol(a) < std::stol(b); });

    // Rows of the view `visao` of the group's notes issued or entered in March, over the columns the
    // work relation `tabela` keeps, less those of `tabela`, and the other way round: both empty.
    const auto diferencas = [](efd::Execucao& e, const std::string& tabela, const std::string& visao) {
        const std::string colunas = coluna(e.Banco(), "SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum)"
                                                      "  FROM pg_attribute WHERE attrelid = to_regclass('" +
                                                          tabela + "') AND attnum > 0 AND NOT attisdropped")
                                        .at(0);
        const std::string doPeriodo = "SELECT " + colunas + " FROM " + visao +
                                      " WHERE codigo_empresa IN (1, 3)"
                                      "   AND (data_emissao >= '2024-03-01' AND data_emissao < '2024-04-01'"
                                      "     OR data_saida_entrada >= '2024-03-01' AND data_saida_entrada < '2024-04-01')";
        return coluna(e.Banco(), "SELECT (SELECT count(*) FROM (SELECT * FROM " + tabela + " EXCEPT ALL " + doPeriodo +
                                     ") a) || ' ' || (SELECT count(*) FROM (" + doPeriodo +
                                     " EXCEPT ALL SELECT * FROM " + tabela + ") b)");
    };
    std::vector<std::string> notas, linhas, semItem, colunasGuardadas;
    std::vector<std::string> diferencaItens, diferencaSaidas, diferencaEntradas;
    std::vector<std::string> notasDaTabela, diferencaNotas, colunasDaNota, ordemDasNotas;
    const efd::Layout l = comPasso([&](efd::Execucao& e) {
        notas = coluna(e.Banco(), kNotasDoMes);
        linhas = coluna(e.Banco(), "SELECT count(*) FROM pg_temp.efd_nota_item_mes");
        semItem = coluna(e.Banco(), "SELECT count(*) FROM pg_temp.efd_nota_saida_mes WHERE id_item_nota IS NULL");
        // Of the views' columns, those the layout's texts name: the ICMS of a line, not the
        // Sintegra record a line belongs to.
        colunasGuardadas = coluna(e.Banco(), "SELECT attname FROM pg_attribute"
                                             " WHERE attrelid = to_regclass('pg_temp.efd_nota_saida_mes')"
                                             "   AND attname IN ('valor_icms', 'registro_50') ORDER BY 1");
        diferencaItens = diferencas(e, "pg_temp.efd_nota_item_mes", "norda_fis.v_nota_item_icms");
        diferencaSaidas = diferencas(e, "pg_temp.efd_nota_saida_mes", "norda_fis.v_nota_saida_icms");
        diferencaEntradas = diferencas(e, "pg_temp.efd_nota_entrada_mes", "norda_fis.v_nota_entrada_icms");
        // The note table: one row per note, its columns those of the note on the note's item rows,
        // and the note's number in C100's order.
        notasDaTabela = coluna(e.Banco(), "SELECT id_nota_fiscal FROM pg_temp.efd_nota_mes ORDER BY 1");
        const std::string daNota = coluna(e.Banco(), "SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum)"
                                                     "  FROM pg_attribute WHERE attrelid = 'pg_temp.efd_nota_mes'::regclass"
                                                     "   AND attnum > 0 AND NOT attisdropped AND attname <> 'ordem_nota'")
                                       .at(0);
        const std::string dosItens = "SELECT DISTINCT " + daNota + " FROM pg_temp.efd_nota_item_mes";
        diferencaNotas = coluna(e.Banco(), "SELECT (SELECT count(*) FROM (SELECT " + daNota +
                                               " FROM pg_temp.efd_nota_mes EXCEPT ALL " + dosItens +
                                               ") a) || ' ' || (SELECT count(*) FROM (" + dosItens + " EXCEPT ALL SELECT " +
                                               daNota + " FROM pg_temp.efd_nota_mes) b)");
        ordemDasNotas = coluna(e.Banco(), "SELECT string_agg(CAST(ordem_nota AS varchar), ' ' ORDER BY " +
                                              efd316::SqlChavesC100("n") + ") FROM pg_temp.efd_nota_mes n");
        colunasDaNota = coluna(e.Banco(), "SELECT attname FROM pg_attribute"
                                          " WHERE attrelid = 'pg_temp.efd_nota_mes'::regclass"
                                          "   AND attname IN ('observacoes', 'cod_sit', 'id_item_nota', 'valor_icms')"
                                          " ORDER BY 1");
    });
    efdtest::GeraNasDuasLeituras(l, database, parametros(id));

    EXPECT_EQ(notas, doMes);
    EXPECT_EQ(linhas, std::vector<std::string>{"8"});
    EXPECT_EQ(semItem, std::vector<std::string>{"1"});
    EXPECT_EQ(colunasGuardadas, std::vector<std::string>{"valor_icms"});
    const std::vector<std::string> nenhuma{"0 0"};
    EXPECT_EQ(diferencaItens, nenhuma);
    EXPECT_EQ(diferencaSaidas, nenhuma);
    EXPECT_EQ(diferencaEntradas, nenhuma);
    EXPECT_EQ(notasDaTabela, doMes);
    EXPECT_EQ(diferencaNotas, nenhuma);
    // Numbered 1 to 6 in C100's order, with no gaps or ties (their ids are in another order).
    EXPECT_EQ(ordemDasNotas, std::vector<std::string>{"1 2 3 4 5 6"});
    EXPECT_EQ(colunasDaNota, (std::vector<std::string>{"cod_sit", "observacoes"}));
    // They go with the run.
    EXPECT_EQ(value("SELECT count(*) FROM pg_class WHERE relname LIKE 'efd_nota%_mes'"
                    " AND relnamespace = pg_my_temp_schema()"),
              "0");
}

// Another clerk's run of another month happens in the middle of this one: each reads its own
// month's rows, and this file is what a run alone writes.
TEST_F(ItensDoMesTest, TwoSessionsRunningAtOnceEachReadTheirOwnMonth) {
    const int id = apuracao();
    const long marco = fx.notaSaida({.emissao = "2024-03-06"}).item().id();
    const long abril = fx.notaSaida({.emissao = "2024-04-10"}).item().id();
    const std::string sozinho = gera(id);

    db::Database outra("Outra_Base");
    outra.Params = {"SERVER NAME=" + testsupport::conninfo()};
    outra.Open();
    std::vector<std::string> daOutra, antes, depois;
    const efd::Layout daOutraSessao = comPasso([&](efd::Execucao& e) { daOutra = coluna(e.Banco(), kNotasDoMes); });
    const efd::Layout l = comPasso([&](efd::Execucao& e) {
        antes = coluna(e.Banco(), kNotasDoMes);
        auto p = parametros(id);
        p.dataInicial = *text::strToDateTime("2024-04-01");
        p.dataFinal = *text::strToDateTime("2024-04-30");
        p.caminho = (pasta / "EFD-abril.txt").string();
        efd::Execucao(daOutraSessao, outra, p).Executa();
        depois = coluna(e.Banco(), kNotasDoMes);
    });
    auto p = parametros(id);
    efd::Execucao(l, database, p).Executa();
    outra.Close();

    EXPECT_EQ(antes, std::vector<std::string>{std::to_string(marco)});
    EXPECT_EQ(depois, antes);
    EXPECT_EQ(daOutra, std::vector<std::string>{std::to_string(abril)});
    EXPECT_EQ(testsupport::readFile(p.caminho), sozinho);
}

// A run holds the month's work tables in temporary buffers of 128 MB; a session that has used a
// temporary table before keeps the size it has then (the server refuses another), and runs the
// month all the same.
TEST_F(ItensDoMesTest, ARunRaisesTheTemporaryBuffersUnlessTheSessionHasFixedThem) {
    const int id = apuracao();
    fx.notaSaida({.emissao = "2024-03-06"}).item();
    const std::string sozinho = gera(id);
    std::string tamanho;
    const efd::Layout l = comPasso([&](efd::Execucao& e) { tamanho = coluna(e.Banco(), "SHOW temp_buffers").at(0); });
    for (const bool usouAntes : {false, true}) {
        SCOPED_TRACE(usouAntes ? "a session that has used a temporary table" : "a new session");
        db::Database sessao("Sessao_Base");
        sessao.Params = {"SERVER NAME=" + testsupport::conninfo()};
        sessao.Open();
        if (usouAntes) {
            sessao.Execute("CREATE TEMPORARY TABLE rascunho (n integer)");
            sessao.Execute("INSERT INTO rascunho VALUES (1)");
        }
        auto p = parametros(id);
        efd::Execucao(l, sessao, p).Executa();
        sessao.Close();
        EXPECT_EQ(tamanho, usouAntes ? "8MB" : "128MB");
        EXPECT_EQ(testsupport::readFile(p.caminho), sozinho);
    }
}

} // namespace

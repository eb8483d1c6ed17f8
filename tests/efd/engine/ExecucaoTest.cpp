// The EFD engine on the real server: a small layout of its own walked into a file, block 9 built
// from the counts, the loop kinds, formats, gates, bindings, shared counters, assembled lines, the
// one transaction and the file that appears only when complete.
#include "efd/engine/Execucao.h"
#include "platform/io/AtomicFile.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using efd::Campos;
using efd::Laco;
using efd::Layout;
using efd::Passo;
using efd::Registro;
using text::FieldFormat;

Registro reg(std::string codigo, std::string fonte, std::string sql, Campos campos, Laco laco = Laco::CadaLinha) {
    return Registro::de(std::move(codigo), std::move(fonte), std::move(sql), std::move(campos), laco);
}

// Block 0 with a header, its opener and an item list with one child per item; block C not built
// (opener and closer only).
Layout pequeno() {
    Layout l;
    l.nome = "teste";
    l.chavesLimpas = {2, 77};
    l.com(reg("0000", "Q_0000", "SELECT '0000', :empresa::integer AS cod, 'A|B' AS nome, 7 AS aux",
              Campos::texto(3), Laco::LinhaSeHouver));
    l.parametro("Q_0000", "empresa", efd::empresa());
    l.com(reg("0001", "Q_0001", "SELECT '0001', '0'", Campos::texto(2), Laco::LinhaSemTeste));
    l.com(reg("0200", "Q_0200",
              "SELECT '0200', 'IT' || n, n * 1.5 AS qtd FROM generate_series(1, 3) n ORDER BY n",
              Campos::formatados({FieldFormat::text(), FieldFormat::text(), FieldFormat::decimal(3)})));
    l.registro("Q_0200").filhos = {"Q_0220"};
    l.com(reg("0220", "Q_0220", "SELECT '0220', 'UN', CAST(:item AS numeric) * 10 AS fator",
              Campos::texto(3)));
    l.parametro("Q_0220", "item", [](efd::Execucao& e) { return e.Coluna("Q_0200", "QTD"); });
    l.com(reg("C001", "Q_C001", "SELECT 'C001', CASE WHEN :tem_movimento = 1 THEN '0' ELSE '1' END",
              Campos::texto(2), Laco::LinhaSemTeste));
    l.parametro("Q_C001", "tem_movimento", efd::constante(0));
    l.blocos = {efd::Bloco{"0", {Passo::registro("Q_0000"), Passo::registro("Q_0001"), Passo::registro("Q_0200")}, {}, {}},
                efd::Bloco{"C", {Passo::registro("Q_C001")}, {}, {}}};
    return l;
}

class ExecucaoTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        pasta = fs::temp_directory_path() / ("efd_engine_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        caminho = (pasta / "EFD-01.txt").string();
    }
    void TearDown() override {
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    std::string executa(const Layout& l, bool leituraPorPai = false) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 42;
        p.caminho = caminho;
        p.leituraPorPai = leituraPorPai;
        efd::Execucao e(l, database, p);
        e.Executa();
        return testsupport::readFile(caminho);
    }
    void antigo() { std::ofstream(caminho, std::ios::binary) << "ARQUIVO ANTERIOR\r\n"; }
    std::vector<std::string> arquivosDaPasta() {
        std::vector<std::string> out;
        for (const auto& f : fs::directory_iterator(pasta))
            out.push_back(f.path().filename().string());
        return out;
    }

    fs::path pasta;
    std::string caminho;
};

TEST_F(ExecucaoTest, WritesTheTreeAndBuildsBlock9FromTheCounts) {
    const std::string arquivo = executa(pequeno());
    EXPECT_EQ(arquivo, "|0000|42|A B|\r\n"
                       "|0001|0|\r\n"
                       "|0200|IT1|1,500|\r\n"
                       "|0220|UN|15|\r\n"
                       "|0200|IT2|3,000|\r\n"
                       "|0220|UN|30|\r\n"
                       "|0200|IT3|4,500|\r\n"
                       "|0220|UN|45|\r\n"
                       "|0990|9|\r\n"
                       "|C001|1|\r\n"
                       "|C990|2|\r\n"
                       "|9001|0|\r\n"
                       "|9900|0000|1|\r\n"
                       "|9900|0001|1|\r\n"
                       "|9900|0200|3|\r\n"
                       "|9900|0220|3|\r\n"
                       "|9900|0990|1|\r\n"
                       "|9900|9001|1|\r\n"
                       "|9900|C001|1|\r\n"
                       "|9900|C990|1|\r\n"
                       "|9900|9900|11|\r\n"
                       "|9900|9990|1|\r\n"
                       "|9900|9999|1|\r\n"
                       "|9990|14|\r\n"
                       "|9999|25|\r\n");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    // The count rows stay behind, numbers as numbers, one per record type that wrote lines.
    EXPECT_EQ(column("SELECT caracter || '=' || numero::text || ':' || pg_typeof(numero)::text FROM norda.clausula_in"
                     " WHERE chave = 2 ORDER BY caracter COLLATE ucs_basic"),
              (std::vector<std::string>{"0000=1:numeric", "0001=1:numeric", "0200=3:numeric", "0220=3:numeric",
                                        "0990=1:numeric", "9001=1:numeric", "C001=1:numeric", "C990=1:numeric"}));
}

// A block whose gate fails is not in the file: neither its opener nor its closer, and no count row,
// so block 9 lists none of its records; the gate is read when the block's turn comes.
TEST_F(ExecucaoTest, AGatedBlockIsWrittenOnlyWhenItsGateHolds) {
    bool pedido = false;
    Layout l = pequeno();
    l.condicaoBloco("C", [&](efd::Execucao& e) { return pedido && e.Coluna("Q_0000", "AUX").toInt() == 7; });
    const std::string sem = executa(l);
    EXPECT_EQ(sem.find("C001"), std::string::npos);
    EXPECT_EQ(sem.find("C990"), std::string::npos);
    EXPECT_NE(sem.find("|0990|9|\r\n|9001|0|\r\n"), std::string::npos);
    EXPECT_TRUE(efdtest::Bloco9Consistente(sem));
    EXPECT_EQ(column("SELECT caracter FROM norda.clausula_in WHERE chave = 2 AND caracter LIKE 'C%'"),
              std::vector<std::string>{});
    pedido = true;
    EXPECT_EQ(executa(l), executa(pequeno()));
    EXPECT_THROW(l.condicaoBloco("K", [](efd::Execucao&) { return true; }), std::out_of_range);
}

TEST_F(ExecucaoTest, TwoRunsGiveTheSameBytes) {
    const Layout l = pequeno();
    EXPECT_EQ(executa(l), executa(l));
}

// Each loop kind over an empty, a one-row and a three-row source.
TEST_F(ExecucaoTest, LoopKinds) {
    struct Caso {
        Laco laco;
        int linhas;
        int esperadas;
    } casos[] = {
        {Laco::CadaLinha, 0, 0},    {Laco::CadaLinha, 3, 3},     {Laco::PrimeiraLinha, 0, 0},
        {Laco::PrimeiraLinha, 3, 1}, {Laco::LinhaSeHouver, 0, 0}, {Laco::LinhaSeHouver, 1, 1},
        {Laco::LinhaSemTeste, 1, 1},
    };
    for (const auto& c : casos) {
        Layout l = pequeno();
        l.com(reg("0400", "Q_0400", "SELECT '0400', n FROM generate_series(1, :n) n ORDER BY n", Campos::texto(2),
                  c.laco));
        l.parametro("Q_0400", "n", efd::constante(c.linhas));
        l.bloco("0").passos.push_back(Passo::registro("Q_0400"));
        const auto linhas = efdtest::Linhas(executa(l));
        const auto n = std::count_if(linhas.begin(), linhas.end(), [](const auto& f) { return f[0] == "0400"; });
        EXPECT_EQ(n, c.esperadas) << static_cast<int>(c.laco) << " over " << c.linhas << " rows";
    }
}

TEST_F(ExecucaoTest, AnEmptySourceThatMustHaveARowFailsTheRunAndKeepsTheEarlierFile) {
    Layout l = pequeno();
    l.sql("Q_0001", "SELECT '0001', '0' WHERE false");
    antigo();
    database.Execute("INSERT INTO norda.clausula_in (chave, numero) VALUES (77, 1)");
    EXPECT_THROW(executa(l), std::runtime_error);
    EXPECT_EQ(testsupport::readFile(caminho), "ARQUIVO ANTERIOR\r\n");
    EXPECT_EQ(arquivosDaPasta(), std::vector<std::string>{"EFD-01.txt"});
    // The run's work was rolled back with it: key 77, cleared at its start, is as it was.
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 77"), "1");
    EXPECT_FALSE(database.InTransaction());
}

// A disk that fills up at the file's last bytes: the run fails, its work is rolled back (key 77,
// cleared at its start, is as it was) and the earlier file stays, with nothing left beside it.
TEST_F(ExecucaoTest, AFullDiskAtTheEndCommitsNothing) {
    testsupport::SmallDisk disco(64 * 1024);
    if (!disco.mounted()) GTEST_SKIP() << disco.reason();
    caminho = disco.file("EFD-01.txt");
    io::writeFile(caminho, "ARQUIVO ANTERIOR\r\n");
    database.Execute("INSERT INTO norda.clausula_in (chave, numero) VALUES (77, 1)");
    disco.fillUp();
    try {
        executa(pequeno());
        ADD_FAILURE() << "the run reported no failure";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOSPC);
    }
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 77"), "1");
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(testsupport::readFile(caminho), "ARQUIVO ANTERIOR\r\n");
    EXPECT_EQ(disco.listing(), "EFD-01.txt");
}

TEST_F(ExecucaoTest, ASourceFailingMidRunLeavesNoFile) {
    Layout l = pequeno();
    l.sql("Q_0220", "SELECT '0220', 'UN', 1 / (CAST(:item AS numeric) - 3)");
    EXPECT_THROW(executa(l), db::Error);
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_TRUE(arquivosDaPasta().empty());
}

TEST_F(ExecucaoTest, AFolderThatRefusesTheFileFailsBeforeAnyWork) {
    caminho = (pasta / "nao-existe" / "EFD.txt").string();
    EXPECT_THROW(executa(pequeno()), EInOutError);
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ExecucaoTest, ValuesNeverAddAFieldOrALine) {
    Layout l = pequeno();
    l.com(reg("0450", "Q_0450",
              "SELECT '0450', E'  linha1\\r\\nlinha2|fim\\t ', ' | ', NULL, 1e20::numeric, 0.000001::float8, 12.50",
              Campos::texto(7), Laco::LinhaSemTeste));
    l.bloco("0").passos.push_back(Passo::registro("Q_0450"));
    const auto linhas = efdtest::Linhas(executa(l));
    const auto it = std::find_if(linhas.begin(), linhas.end(), [](const auto& f) { return f[0] == "0450"; });
    ASSERT_NE(it, linhas.end());
    // Plain numbers: the exact decimal with a comma, never an exponent, no trailing zeros.
    EXPECT_EQ(*it, (std::vector<std::string>{"0450", "linha1  linha2 fim", "", "", "100000000000000000000",
                                             "0,000001", "12,5"}));
}

TEST_F(ExecucaoTest, GatesBindingsSharedCountersAndAssembledLines) {
    Layout l = pequeno();
    // Two sources of one record, counted together.
    l.com(reg("K235", "Q_K235", "SELECT 'K235', 'A' UNION ALL SELECT 'K235', 'B' ORDER BY 2", Campos::texto(2)));
    l.com(reg("K235", "Q_K235_DESOSSA", "SELECT 'K235', 'C'", Campos::texto(2)));
    l.registro("Q_K235_DESOSSA").conta = "K235";
    // A gate reading the header's auxiliary column.
    l.com(reg("0300", "Q_0300", "SELECT '0300', 'nunca'", Campos::texto(2)));
    l.substituiCondicao("Q_0300", [](efd::Execucao& e) { return e.Coluna("Q_0000", "AUX").toInt() != 7; });
    Registro h005;
    h005.codigo = "H005";
    h005.fonte = "H005";
    h005.montada = [](efd::Execucao& e) {
        return std::vector<std::string>{"linhas antes " + std::to_string(e.LinhasBloco())};
    };
    l.com(h005);
    l.bloco("0").passos.push_back(Passo::registro("Q_0300"));
    l.bloco("0").passos.push_back(Passo::registro("Q_K235"));
    l.bloco("0").passos.push_back(Passo::registro("Q_K235_DESOSSA"));
    l.bloco("0").passos.push_back(Passo::registro("H005"));
    const std::string arquivo = executa(l);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(arquivo.find("0300"), std::string::npos);
    EXPECT_NE(arquivo.find("|K235|A|\r\n|K235|B|\r\n|K235|C|\r\n|H005|linhas antes 11|\r\n"), std::string::npos);
    EXPECT_NE(arquivo.find("|9900|K235|3|"), std::string::npos);
}

TEST_F(ExecucaoTest, ADerivedLayoutChangesOnlyItself) {
    const Layout pai = pequeno();
    const Layout filho = Layout::derive(pai).sem("Q_0220").campos("Q_0200", Campos::texto(2)).semBloco("C");
    const std::string arquivo = executa(filho);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(arquivo.find("0220"), std::string::npos);
    EXPECT_EQ(arquivo.find("C001"), std::string::npos);
    EXPECT_NE(arquivo.find("|0200|IT1|\r\n"), std::string::npos);
    EXPECT_TRUE(pai.tem("Q_0220"));
    EXPECT_EQ(pai.registro("Q_0200").filhos, std::vector<std::string>{"Q_0220"});
}

// A grandchild placed among the parent's children after a named sibling: under each item, every
// unit line first and then, once, the line that each unit line wrote under itself before. Naming a
// source the layout has not, or a sibling that is not a child of the parent, raises and changes
// nothing; placing a child the parent already writes moves it.
TEST_F(ExecucaoTest, AChildPlacedAfterANamedSibling) {
    Layout pai = pequeno();
    pai.sql("Q_0220", "SELECT '0220', 'UN' || k, CAST(:item AS numeric) * 10 AS fator"
                      "  FROM generate_series(1, 2) k ORDER BY k");
    pai.com(reg("0221", "Q_0221", "SELECT '0221', CAST(:item AS numeric) AS item", Campos::texto(2)));
    pai.parametro("Q_0221", "item", [](efd::Execucao& e) { return e.Coluna("Q_0200", "QTD"); });
    pai.filhos("Q_0220", {"Q_0221"});
    pai.com(reg("0230", "Q_0230", "SELECT '0230'", Campos::texto(1)));
    pai.filhos("Q_0200", {"Q_0220", "Q_0230"});

    Layout d = Layout::derive(pai);
    d.filhos("Q_0220", {}).filhoDepois("Q_0200", "Q_0220", "Q_0221");
    EXPECT_EQ(d.registro("Q_0200").filhos, (std::vector<std::string>{"Q_0220", "Q_0221", "Q_0230"}));
    EXPECT_EQ(pai.registro("Q_0200").filhos, (std::vector<std::string>{"Q_0220", "Q_0230"}));
    const std::string antes = executa(pai);
    const std::string depois = executa(d);
    EXPECT_NE(antes.find("|0200|IT1|1,500|\r\n|0220|UN1|15|\r\n|0221|1,5|\r\n|0220|UN2|15|\r\n|0221|1,5|\r\n"
                         "|0230|\r\n|0200|IT2|"),
              std::string::npos)
        << antes;
    EXPECT_NE(depois.find("|0200|IT1|1,500|\r\n|0220|UN1|15|\r\n|0220|UN2|15|\r\n|0221|1,5|\r\n|0230|\r\n"
                          "|0200|IT2|"),
              std::string::npos)
        << depois;
    EXPECT_TRUE(efdtest::Bloco9Consistente(depois));
    EXPECT_NE(depois.find("|9900|0221|3|"), std::string::npos);

    // Moved within the list, never twice.
    d.filhoDepois("Q_0200", "Q_0230", "Q_0221");
    EXPECT_EQ(d.registro("Q_0200").filhos, (std::vector<std::string>{"Q_0220", "Q_0230", "Q_0221"}));
    const std::vector<std::string> lista = d.registro("Q_0200").filhos;
    EXPECT_THROW(d.filhoDepois("Q_0200", "Q_0220", "Q_9999"), std::out_of_range);
    EXPECT_THROW(d.filhoDepois("Q_9999", "Q_0220", "Q_0221"), std::out_of_range);
    EXPECT_THROW(d.filhoDepois("Q_0200", "Q_0001", "Q_0221"), std::out_of_range);
    EXPECT_THROW(d.filhoDepois("Q_0200", "Q_0221", "Q_0221"), std::out_of_range);
    EXPECT_EQ(d.registro("Q_0200").filhos, lista);
}

// A source read for the month: opened once, each row written under the parent row of its key, the
// file its reads per parent give; "first row only" takes the first row of the key; the rows of a
// parent row the gate leaves out are read past, as the reads per parent never read them. A row no
// parent row takes (out of the parent's order, of no parent) fails the run instead of going missing;
// the reads per parent take the same text narrowed to each parent row's key, so they give the
// parent's file whatever the month's order.
TEST_F(ExecucaoTest, ASourceReadForTheMonthFollowsItsParentsWalk) {
    const auto doMes = [](const std::string& valores, const std::string& ordem, Laco laco = Laco::CadaLinha,
                          efd::Condicao condicao = {}) {
        Layout l = pequeno();
        l.sql("Q_0220", "SELECT '0220', 'UN', q * 10 + k, q AS qtd FROM unnest(ARRAY[" + valores +
                            "]) q, generate_series(0, :repete) k ORDER BY " + ordem + ", k");
        l.registro("Q_0220").parametros = {{"repete", efd::constante(laco == Laco::CadaLinha ? 0 : 1)}};
        l.registro("Q_0220").doMes = efd::LeituraDoMes{"Q_0200", {{"QTD", efd::coluna("Q_0200", "QTD")}}};
        l.laco("Q_0220", laco);
        l.substituiCondicao("Q_0220", std::move(condicao));
        return l;
    };
    const std::string porPai = executa(pequeno());

    int aberturas = 0;
    efd::Execucao::AoAbrir = [&](const std::string& fonte, db::Query&) { aberturas += fonte == "Q_0220"; };
    const std::string doMesmoJeito = executa(doMes("1.5, 3.0, 4.5", "q"));
    efd::Execucao::AoAbrir = nullptr;
    EXPECT_EQ(doMesmoJeito, porPai);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(executa(doMes("1.5, 3.0, 4.5", "q", Laco::PrimeiraLinha)), porPai);
    EXPECT_EQ(executa(doMes("1.5, 3.0, 4.5", "q", Laco::PrimeiraLinha), true), porPai);
    // The gate leaves out a parent row after the source's opening and one before it.
    for (const double fora : {3.0, 1.5}) {
        const auto gate = [fora](efd::Execucao& e) { return e.Coluna("Q_0200", "QTD").toDouble() != fora; };
        const std::string semLinha = executa(doMes("1.5, 3.0, 4.5", "q", Laco::CadaLinha, gate), true);
        EXPECT_EQ(semLinha.find("|0220|UN|" + std::to_string(static_cast<int>(fora * 10)) + "|"), std::string::npos);
        EXPECT_EQ(executa(doMes("1.5, 3.0, 4.5", "q", Laco::CadaLinha, gate)), semLinha) << fora;
    }
    // A walk whose gate leaves out every parent row leaves nothing for the next walk of the parent.
    Layout duasVoltas = doMes("1.5, 3.0, 4.5", "q", Laco::CadaLinha,
                              [](efd::Execucao& e) { return e.Numero("segundaVolta") == 1; });
    duasVoltas.bloco("0").passos.push_back(Passo::trabalho("segundaVolta", [](efd::Execucao& e) {
        e.Numero("segundaVolta") = 1;
    }));
    duasVoltas.bloco("0").passos.push_back(Passo::registro("Q_0200"));
    const std::string porPaiDuasVoltas = executa(duasVoltas, true);
    EXPECT_NE(porPaiDuasVoltas.find("|0200|IT3|4,500|\r\n|0200|IT1|1,500|\r\n|0220|UN|15|"), std::string::npos);
    EXPECT_EQ(executa(duasVoltas), porPaiDuasVoltas);

    struct Caso {
        const char* nome;
        Layout layout;
    } foraDePasso[] = {
        {"the parent's order reversed", doMes("1.5, 3.0, 4.5", "q DESC")},
        {"a key no parent row has", doMes("1.5, 3.0, 4.5, 6.0", "q")},
    };
    for (const auto& c : foraDePasso) {
        fs::remove(caminho);
        try {
            executa(c.layout);
            ADD_FAILURE() << c.nome << ": the run did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Q_0220 is out of step with Q_0200"), std::string::npos)
                << c.nome << ": " << e.what();
        }
        EXPECT_FALSE(fs::exists(caminho)) << c.nome;
        std::string porPaiDoCaso;
        EXPECT_NO_THROW(porPaiDoCaso = executa(c.layout, true)) << c.nome;
        EXPECT_EQ(porPaiDoCaso, porPai) << c.nome;
    }
}

// Named SQL fragments: the texts carry them by name and the run puts the layout's own in their
// place, in the month's read and in the reads per parent alike; a fragment may name another; a
// derived layout that sets one again changes its own file only; a name the layout has no fragment
// of fails the run before any query is made, and the target keeps what it had.
TEST_F(ExecucaoTest, NamedFragmentsGoIntoBothReads) {
    const std::string porPai = executa(pequeno());
    Layout l = pequeno();
    l.trecho("itens", "SELECT n FROM generate_series(1, 3) n").trecho("fator", "{{dez}}").trecho("dez", "10");
    l.sql("Q_0200", "SELECT '0200', 'IT' || n, n * 1.5 AS qtd FROM ({{itens}}) i(n) ORDER BY n");
    l.sql("Q_0220", "SELECT '0220', 'UN', q * {{fator}}, q AS qtd"
                    "  FROM (SELECT n * 1.5 AS q FROM ({{itens}}) i(n)) x ORDER BY q");
    l.registro("Q_0220").parametros.clear();
    l.registro("Q_0220").doMes = efd::LeituraDoMes{"Q_0200", {{"QTD", efd::coluna("Q_0200", "QTD")}}};
    EXPECT_EQ(executa(l), porPai);
    EXPECT_EQ(executa(l, true), porPai);

    Layout derivado = Layout::derive(l);
    derivado.trecho("itens", "SELECT 2");
    for (const bool leituraPorPai : {false, true}) {
        const std::string arquivo = executa(derivado, leituraPorPai);
        EXPECT_NE(arquivo.find("|0200|IT2|3,000|\r\n|0220|UN|30|\r\n|0990|5|"), std::string::npos) << arquivo;
        EXPECT_EQ(arquivo.find("IT1"), std::string::npos);
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
    EXPECT_EQ(executa(l), porPai);

    for (const bool leituraPorPai : {false, true}) {
        Layout semTrecho = l;
        semTrecho.sql("Q_0220", semTrecho.registro("Q_0220").sql + " {{desconhecido}}");
        antigo();
        try {
            executa(semTrecho, leituraPorPai);
            ADD_FAILURE() << "the run did not fail";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "layout teste has no SQL fragment desconhecido");
        }
        EXPECT_EQ(testsupport::readFile(caminho), "ARQUIVO ANTERIOR\r\n");
    }
}

TEST(Trechos, ExpandTheirNamesOnlyAndRefuseTheMalformed) {
    Layout l;
    l.nome = "teste";
    l.trecho("a", "x = 1").trecho("b", "({{a}} OR {{a}})").trecho("laco", "{{laco}}");
    EXPECT_EQ(l.expande("SELECT 1 WHERE {{b}} AND '{1,2}' <> '{}'"),
              "SELECT 1 WHERE (x = 1 OR x = 1) AND '{1,2}' <> '{}'");
    EXPECT_EQ(l.expande("SELECT 1"), "SELECT 1");
    EXPECT_EQ(efd::Trecho("a"), "{{a}}");
    EXPECT_THROW(l.expande("SELECT {{a"), std::invalid_argument);
    EXPECT_THROW(l.expande("SELECT {{laco}}"), std::invalid_argument);
    EXPECT_THROW(l.trecho("c"), std::out_of_range);
    EXPECT_FALSE(l.temTrecho("c"));
}

// A source the run tests for rows and then walks with the same values is read once (C100 after
// C001's test); with other values it is opened again.
TEST_F(ExecucaoTest, ASourceTestedForRowsIsWalkedWithoutASecondReading) {
    for (const bool outroValor : {false, true}) {
        Layout l = pequeno();
        l.sql("Q_0200", "SELECT '0200', 'IT' || n, n * 1.5 AS qtd FROM generate_series(1, :ate) n ORDER BY n");
        l.parametro("Q_0200", "ate", [outroValor](efd::Execucao& e) {
            return db::Variant(outroValor && e.Numero("testado") ? 2 : 3);
        });
        l.parametro("Q_C001", "tem_movimento", efd::indicador([](efd::Execucao& e) {
            const bool tem = e.TemLinhas("Q_0200");
            e.Numero("testado") = 1;
            return tem;
        }));
        l.bloco("C").passos.push_back(Passo::registro("Q_0200"));
        int aberturas = 0;
        efd::Execucao::AoAbrir = [&](const std::string& fonte, db::Query&) { aberturas += fonte == "Q_0200"; };
        const auto linhas = efdtest::Linhas(executa(l));
        efd::Execucao::AoAbrir = nullptr;
        // Block 0 walks it, C001 tests it, block C walks it.
        EXPECT_EQ(aberturas, outroValor ? 3 : 2) << outroValor;
        EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& f) { return f[0] == "0200"; }),
                  outroValor ? 5 : 6)
            << outroValor;
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), std::vector<std::string>{"C001", "0"}), linhas.end());
    }
}

// A source read twice in one run sees the same rows, whatever another session commits meanwhile.
TEST_F(ExecucaoTest, ASourceReadTwiceSeesTheSameRows) {
    exec("CREATE TABLE efd_teste_itens (n integer)");
    exec("INSERT INTO efd_teste_itens VALUES (1), (2)");
    Layout l = pequeno();
    l.sql("Q_0200", "SELECT '0200', 'IT' || n, n AS qtd FROM efd_teste_itens ORDER BY n");
    l.registro("Q_0200").filhos.clear();
    testsupport::OtherSession outro;
    int contados = 0;
    l.bloco("0").passos.insert(l.bloco("0").passos.begin() + 2, Passo::trabalho("conta", [&](efd::Execucao& e) {
        e.Percorre("Q_0200", [&](db::Query&) { ++contados; });
        outro.exec("INSERT INTO efd_teste_itens VALUES (3)");
    }));
    const auto linhas = efdtest::Linhas(executa(l));
    EXPECT_EQ(contados, 2);
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& f) { return f[0] == "0200"; }), 2);
    exec("DROP TABLE efd_teste_itens");
}

// Two clerks exporting at once: a whole run of another session happens in the middle of this one,
// and each file is what its run alone would give.
TEST_F(ExecucaoTest, TwoSessionsExportingAtOnceEachGetALoneRunsFile) {
    const std::string sozinho = executa(pequeno());
    db::Database outra("Outra_Base");
    outra.Params = {"SERVER NAME=" + testsupport::conninfo()};
    outra.Open();
    const std::string caminhoOutro = (pasta / "EFD-outro.txt").string();
    const Layout doOutro = pequeno();
    Layout l = pequeno();
    l.bloco("0").passos.insert(l.bloco("0").passos.begin() + 1, Passo::trabalho("outra sessao", [&](efd::Execucao&) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 42;
        p.caminho = caminhoOutro;
        efd::Execucao e(doOutro, outra, p);
        e.Executa();
    }));
    EXPECT_EQ(executa(l), sozinho);
    EXPECT_EQ(testsupport::readFile(caminhoOutro), sozinho);
    outra.Close();
}

TEST(LimpaValor, PipesAndControlCharactersBecomeBlanks) {
    EXPECT_EQ(efd::LimpaValor("A|B"), "A B");
    EXPECT_EQ(efd::LimpaValor("a\r\nb\tc\x7F"), "a  b c ");
    EXPECT_EQ(efd::LimpaValor("x\xC2\x85y"), "x y"); // U+0085, next line
    EXPECT_EQ(efd::LimpaValor("ação"), "ação");
}

} // namespace

/*
 * Writes small and large sheets to temporary files in both spreadsheet formats, reads them back
 * with a separate reader and compares cell kinds, values, number formats, bold and the total cell
 * count. Most round-trip tests walk one table that pairs each writer with its reader, so both
 * formats face the same expectations. The fixture hands out the paths and deletes the files
 * afterwards. Two further tests need no files: they check number mask conversion and date serials
 * directly.
 */
#include "platform/sheet/Planilha.h"

#include "tests/frame/LeitorPlanilha.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using leitor::Celula;

struct Formato {
    const char* extensao;
    std::function<void(const planilha::Planilha&, const std::string&)> grava;
    std::function<leitor::Planilha(const std::string&)> le;
};

// The loops below run once per entry, so a format added here must meet every expectation in them.
// The writer and reader of an entry must handle the same format.
const Formato kFormatos[] = {
    {".xls", planilha::GravaXls, leitor::leXls},
    {".xlsx", planilha::GravaXlsx, leitor::leXlsx},
};

class PlanilhaTest : public ::testing::Test {
protected:
    // Builds the path from the process id and the running test's name, so parallel runs and
    // different tests do not collide. It works only while a test is running, since it asks gtest
    // for the current one. The path is recorded before anything is written, so cleanup also covers
    // a write that fails halfway. Two calls with the same suffix in one test give the same path.
    std::string arquivo(const char* extensao) {
        const auto p =
            fs::temp_directory_path() / ("frame_planilha_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + extensao);
        criados.push_back(p);
        return p.string();
    }
    void TearDown() override {
        // A recorded path may never have become a file; fs::remove just returns false for it.
        for (const auto& p : criados)
            fs::remove(p);
    }
    std::vector<fs::path> criados;
};

// Row i of linhas lands on sheet row i + 1, because the captions take row 0. The cell numbers and
// the total count in the first test depend on this order, so a change here must be matched there.
planilha::Planilha amostra() {
    planilha::Planilha p;
    p.nome = "Notas";
    // Only Valor carries a mask; the dates get their format from the value itself, as the
    // expectations show.
    p.colunas = {{"Código", ""}, {"Razão social", ""}, {"Valor", "#,##0.00"}, {"Emissão", ""}, {"Ativo", ""}};
    using planilha::Linha;
    using planilha::TipoLinha;
    p.linhas = {
        Linha{TipoLinha::Grupo, 0, {db::Variant("UF: SP")}},
        Linha{TipoLinha::Grupo, 1, {db::Variant("Cidade: São Paulo")}},
        Linha{TipoLinha::Dados,
              2,
              {db::Variant(12), db::Variant("Comércio Ação €"), db::Variant(text::Decimal("1234.56")),
               db::Variant(text::makeDateTime(2024, 1, 31)), db::Variant(true)}},
        Linha{TipoLinha::Dados,
              2,
              {db::Variant(-3), db::Variant(""), db::Variant(0.29),
               db::Variant(text::makeDateTime(2024, 2, 29, 10, 30)), db::Variant(false)}},
        Linha{TipoLinha::Dados,
              2,
              {db::Variant(), db::Variant("Comércio Ação €"), db::Variant(), db::Variant(), db::Variant()}},
        Linha{TipoLinha::Rodape, 0, {db::Variant(), db::Variant("Total"), db::Variant(1234.85)}},
    };
    return p;
}

TEST_F(PlanilhaTest, CellsComeBackInTheirNativeKinds) {
    for (const auto& f : kFormatos) {
        SCOPED_TRACE(f.extensao);
        const std::string path = arquivo(f.extensao);
        f.grava(amostra(), path);
        const leitor::Planilha p = f.le(path);
        EXPECT_EQ(p.nome, "Notas");

        // Captions, bold.
        const char* titulos[] = {"Código", "Razão social", "Valor", "Emissão", "Ativo"};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(p.at(0, c).texto, titulos[c]);
            EXPECT_TRUE(p.at(0, c).negrito);
        }
        // Group headings, expanded, bold.
        EXPECT_EQ(p.at(1, 0).texto, "UF: SP");
        EXPECT_TRUE(p.at(1, 0).negrito);
        EXPECT_EQ(p.at(2, 0).texto, "Cidade: São Paulo");

        EXPECT_EQ(p.at(3, 0).tipo, Celula::Tipo::Numero);
        EXPECT_EQ(p.at(3, 0).numero, 12);
        EXPECT_FALSE(p.at(3, 0).negrito);
        EXPECT_EQ(p.at(3, 1).texto, "Comércio Ação €");
        EXPECT_EQ(p.at(3, 2).numero, 1234.56);
        EXPECT_EQ(p.at(3, 2).formato, "#,##0.00");
        EXPECT_EQ(p.at(3, 3).tipo, Celula::Tipo::Numero);
        // 1 January 2024 is serial 45292, and 30 days later gives 45322.
        EXPECT_EQ(p.at(3, 3).numero, 45322); // 31/01/2024
        EXPECT_EQ(p.at(3, 3).formato, "dd/mm/yyyy");
        EXPECT_EQ(p.at(3, 4).tipo, Celula::Tipo::Logico);
        EXPECT_TRUE(p.at(3, 4).logico);
        // The kind is checked for false as well, so that it cannot come back as the number 0.
        EXPECT_EQ(p.at(4, 4).tipo, Celula::Tipo::Logico);

        EXPECT_EQ(p.at(4, 0).numero, -3);
        EXPECT_FALSE(p.has(4, 1)); // an empty text
        // Compared exactly: 0.29 has no exact binary form, so a writer that stores numbers scaled
        // or shortened must still give back the same double.
        EXPECT_EQ(p.at(4, 2).numero, 0.29);
        // 29 February is 45322 + 29 = 45351, and 10:30 adds 10.5 / 24 = 0.4375 of a day. The time
        // part also switches the format to the longer one.
        EXPECT_DOUBLE_EQ(p.at(4, 3).numero, 45351 + 10.5 / 24);
        EXPECT_EQ(p.at(4, 3).formato, "dd/mm/yyyy hh:mm:ss");
        EXPECT_FALSE(p.at(4, 4).logico);

        // Null cells are left empty too; one text shared by two cells.
        EXPECT_FALSE(p.has(5, 0));
        EXPECT_FALSE(p.has(5, 2));
        EXPECT_EQ(p.at(5, 1).texto, "Comércio Ação €");

        EXPECT_EQ(p.at(6, 1).texto, "Total");
        EXPECT_TRUE(p.at(6, 2).negrito);
        EXPECT_EQ(p.at(6, 2).numero, 1234.85);
        // By row: captions, two group headings, then 5, 4 (empty text left out), 1 (only the text)
        // and 2 for the footer, 19 in all. A stray blank cell would break the sum.
        EXPECT_EQ(p.celulas.size(), 5u + 2u + 5u + 4u + 1u + 2u);
    }
}

// Enough distinct texts that the shared strings run over many CONTINUE records, and a stream
// large enough that the sector table needs more than the 109 sectors the header lists.
TEST_F(PlanilhaTest, ALargeXlsReadsBackWhole) {
    planilha::Planilha p;
    p.colunas = {{"Descrição", ""}, {"Quantidade", "0.000"}, {"Outra", ""}};
    // With the caption row this makes 65536 rows, the most an .xls sheet can hold.
    const int linhas = 65535;
    for (int i = 0; i < linhas; ++i)
        p.linhas.push_back({planilha::TipoLinha::Dados,
                            0,
                            {db::Variant("Produto número " + std::to_string(i) + " com descrição ção longa"),
                             db::Variant(i + 0.5), db::Variant("x" + std::to_string(i % 7))}});
    const std::string path = arquivo(".xls");
    planilha::GravaXls(p, path);
    // Each of the 109 sectors lists 128 sectors of 512 bytes, so the file must pass 7,143,424
    // bytes to need more. This guards the test itself against shrinking data.
    EXPECT_GT(fs::file_size(path), 109u * 128u * 512u);
    const auto back = leitor::leXls(path);
    ASSERT_EQ(back.celulas.size(), 3u * (linhas + 1));
    for (int i : {0, 1, 4096, 30000, linhas - 1}) {
        EXPECT_EQ(back.at(i + 1, 0).texto, "Produto número " + std::to_string(i) + " com descrição ção longa");
        EXPECT_EQ(back.at(i + 1, 1).numero, i + 0.5);
        EXPECT_EQ(back.at(i + 1, 2).texto, "x" + std::to_string(i % 7));
    }

    p.linhas.push_back(p.linhas.back()); // one row more than a sheet holds
    const std::string demais = arquivo("_demais.xls");
    EXPECT_THROW(planilha::GravaXls(p, demais), std::runtime_error);
    // A refused sheet must not leave a partial file behind.
    EXPECT_FALSE(fs::exists(demais));
    planilha::GravaXlsx(p, arquivo(".xlsx")); // the newer format takes it
}

TEST_F(PlanilhaTest, AnEmptyGridGivesItsCaptionsOnly) {
    planilha::Planilha p;
    p.colunas = {{"A", ""}};
    for (const auto& f : kFormatos) {
        const std::string path = arquivo(f.extensao);
        f.grava(p, path);
        const auto back = f.le(path);
        EXPECT_EQ(back.celulas.size(), 1u) << f.extensao;
        EXPECT_EQ(back.at(0, 0).texto, "A");
    }
}

TEST_F(PlanilhaTest, AFileThatCannotBeWrittenRaises) {
    for (const auto& f : kFormatos)
        EXPECT_THROW(f.grava(amostra(), std::string("/nonexistent-folder/x") + f.extensao), std::runtime_error)
            << f.extensao;
}

TEST(FormatoExcelTest, NumberMasksOfThePlatformAsSpreadsheetFormats) {
    struct Caso {
        const char *mascara, *excel;
    };
    // Extra leading # signs collapse, a bare leading comma becomes full thousands grouping, and
    // literal text ends up in double quotes, with the space before 'kg' joined into the same
    // literal. Empty sections, as in "0.00;;", are kept.
    const Caso casos[] = {
        {"###,##0.00", "#,##0.00"},
        {",0.00", "#,##0.00"},
        {"0.00", "0.00"},
        {"###############0.00", "0.00"},
        {"#,##0.000", "#,##0.000"},
        {"0", "0"},
        {"#", "#"},
        {"###,000", "#,000"},
        {"0.##", "0.##"},
        {"00000", "00000"},
        {",0.00;-,0.00", "#,##0.00;\"-\"#,##0.00"},
        {"0.00;;", "0.00;;"},
        {"R$ ,0.00", "\"R$ \"#,##0.00"},
        {"0.00 'kg'", "0.00\" kg\""},
        {"0.00E+00", "0.00E+00"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(planilha::FormatoExcel(c.mascara), c.excel) << c.mascara;
}

TEST(SerialDataTest, SpreadsheetDateSerials) {
    EXPECT_EQ(planilha::SerialData(text::makeDateTime(1899, 12, 30)), 0);
    // Day 0 is 30 December 1899, so 1 January 1900 is 2 and 1 March is 2 + 59 = 61.
    EXPECT_EQ(planilha::SerialData(text::makeDateTime(1900, 3, 1)), 61);
    EXPECT_EQ(planilha::SerialData(text::makeDateTime(2024, 1, 1, 12)), 45292.5);
}

} // namespace

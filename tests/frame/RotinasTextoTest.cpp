#include "frame/U_RotinasTexto.h"

#include "platform/text/Cp1252.h"
#include "tests/frame/FrameDbFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LineWriterTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        path = fs::temp_directory_path() / ("frame_linha_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    void TearDown() override {
        fs::remove(path);
        FrameDbTest::TearDown();
    }

    // The bytes one call writes for the first row of `sql`.
    std::string line(const std::string& sql, int quantidade, const std::string& separador, int tipo) {
        auto q = query(sql);
        q->Open();
        TextFile f;
        f.Rewrite(path.string());
        GravaLinhaArquivo(*q, quantidade, separador, f, tipo);
        f.CloseFile();
        return readBytes(path);
    }

    fs::path path;
};

struct LineCase {
    const char* what;
    const char* sql;
    int quantidade;
    const char* separador;
    int tipo;
    const char* expected;
};

const char* const kAbc = "select 'a' c1, 'b' c2, 'c' c3, 'd' c4";
const char* const kAbcFim = "select 'a' c1, 'b' c2, 'c' c3, '#FIM#' fim, 'aux' c5";
const char* const kBlanks = "select ' a ' c1, E'\\tb\\r' c2, ' c' c3, '#FIM#' fim";
const char* const kEmpty = "select 'a' c1, cast(null as varchar) c2, ' ' c3, 'd' c4";
const char* const kFimFirst = "select '#FIM#' fim, 'a' c1";

const LineCase kLines[] = {
    {"mode 0 counted: no separator after the last", kAbc, 3, "|", 0, "a|b|c\r\n"},
    {"mode 1 counted: leading and trailing separators", kAbc, 3, "|", 1, "|a|b|c|\r\n"},
    {"mode 9 counted: trailing separator only", kAbc, 3, "|", 9, "a|b|c|\r\n"},
    {"other mode counted", kAbc, 3, "|", 4, "a|b|c|\r\n"},
    {"counted mode stops at its count", kAbc, 1, "|", 1, "|a|\r\n"},
    {"mode 0 tag: every column followed by the separator", kAbcFim, 0, "|", 0, "a|b|c|\r\n"},
    {"mode 1 tag", kAbcFim, 0, "|", 1, "|a|b|c|\r\n"},
    {"mode 9 tag", kAbcFim, -1, "|", 9, "a|b|c|\r\n"},
    {"other mode tag", kAbcFim, 0, "|", 2, "a|b|c|\r\n"},
    {"tag first, mode 1: a single separator", kFimFirst, 0, "|", 1, "|\r\n"},
    {"tag first, mode 0: only the line end", kFimFirst, 0, "|", 0, "\r\n"},
    {"mode 1 trims blanks and control characters", kBlanks, 0, "|", 1, "|a|b|c|\r\n"},
    {"mode 9 trims", kBlanks, 3, "|", 9, "a|b|c|\r\n"},
    {"mode 0 keeps the blanks", kBlanks, 3, "|", 0, " a |\tb\r| c\r\n"},
    {"other modes keep the blanks", kBlanks, 0, "|", 3, " a |\tb\r| c|\r\n"},
    {"a blank separator: nothing trimmed, still leading", kBlanks, 3, " ", 1, "  a  \tb\r  c \r\n"},
    {"an empty separator with mode 1", kAbc, 2, "", 1, "ab\r\n"},
    {"Null and a single blank give empty fields", kEmpty, 4, "|", 1, "|a|||d|\r\n"},
    {"Null and a single blank untrimmed in mode 0", kEmpty, 4, "|", 0, "a|| |d\r\n"},
    {"a separator of several characters", kAbc, 2, "<>", 1, "<>a<>b<>\r\n"},
    {"numbers and dates in the platform's text",
     "select 12.50::numeric v1, 100 v2, 0.1::float8 v3, -3 v4, date '2024-01-31' v5,"
     " timestamp '2024-01-31 10:05:00' v6",
     6, "|", 1, "|12,5|100|0,1|-3|31/01/2024|31/01/2024 10:05:00|\r\n"},
    {"the tag is compared untrimmed", "select 'a' c1, ' #FIM# ' c2, 'b' c3, '#FIM#' c4", 0, "|", 1, "|a|#FIM#|b|\r\n"},
};

TEST_F(LineWriterTest, LineShapesOfEveryMode) {
    for (const auto& c : kLines) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(line(c.sql, c.quantidade, c.separador, c.tipo), c.expected);
    }
}

TEST_F(LineWriterTest, WritesCp1252) {
    EXPECT_EQ(line("select 'Ação' c1, 'São Paulo €' c2, 'Ç' c3", 3, "|", 1), "|A\xE7\xE3o|S\xE3o Paulo \x80|\xC7|\r\n");
}

TEST_F(LineWriterTest, ACharacterWithoutAnAnsiByteIsAnError) {
    EXPECT_THROW(line("select 'a' c1, 'seta →' c2", 2, "|", 1), text::EncodingError);
}

TEST_F(LineWriterTest, WritesTheCurrentRowWithoutMovingTheQuery) {
    auto q = query("select x::text c1, (x * 10)::text c2 from generate_series(1, 3) x order by x");
    q->Open();
    TextFile f;
    f.Rewrite(path.string());
    q->Next();
    GravaLinhaArquivo(*q, 2, "|", f, 1);
    GravaLinhaArquivo(*q, 2, "|", f, 1);
    EXPECT_EQ(q->RecNo(), 2);
    q->Next();
    GravaLinhaArquivo(*q, 2, "|", f, 1);
    f.CloseFile();
    EXPECT_EQ(readBytes(path), "|2|20|\r\n|2|20|\r\n|3|30|\r\n");
}

TEST_F(LineWriterTest, AForwardOnlyQueryWritesEveryRowAcrossItsBatches) {
    auto q = query("select x::text c1, (x * 10)::text c2, '#FIM#' fim from generate_series(1, 5) x order by x");
    q->UniDirectional = true;
    q->FetchRows = 2;
    TextFile f;
    f.Rewrite(path.string());
    for (q->Open(); !q->Eof(); q->Next())
        GravaLinhaArquivo(*q, 0, "|", f, 1);
    f.CloseFile();
    EXPECT_EQ(readBytes(path), "|1|10|\r\n|2|20|\r\n|3|30|\r\n|4|40|\r\n|5|50|\r\n");
}

// A count beyond the columns, or a tag query without its tag: the field-index error at the first
// missing column; what was written stays, without a line end.
TEST_F(LineWriterTest, AMissingColumnFailsAfterTheColumnsBeforeIt) {
    for (int quantidade : {5, 0}) {
        SCOPED_TRACE(quantidade);
        auto q = query("select 'a' c1, 'b' c2");
        q->Open();
        TextFile f;
        f.Rewrite(path.string());
        EXPECT_THROW(GravaLinhaArquivo(*q, quantidade, "|", f, 1), db::Error);
        f.CloseFile();
        EXPECT_EQ(readBytes(path), "|a|b|");
    }
}

TEST_F(LineWriterTest, AnIoErrorRaisesAtTheWrite) {
    auto q = query("select 'a' c1");
    q->Open();
    TextFile f;
    f.Rewrite("/dev/full");
    f.SetTextBuf(1);
    try {
        GravaLinhaArquivo(*q, 1, "|", f, 1);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOSPC);
    }
    // The file stays failed: nothing later is taken for written.
    EXPECT_THROW(f.Write("b"), EInOutError);
    EXPECT_THROW(f.CloseFile(), EInOutError);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(LineWriterTest, ABufferedFailureSurfacesAtClose) {
    TextFile f;
    f.Rewrite("/dev/full");
    f.WriteLn("|9999|1|");
    EXPECT_THROW(f.CloseFile(), EInOutError);
}

// Any row source: here one whose texts were formatted before they reach the writer.
class FormattedRow : public FonteLinha {
public:
    explicit FormattedRow(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    std::string TextoColuna(int indice) const override {
        if (indice < 0 || indice >= static_cast<int>(texts_.size())) throw std::out_of_range("column");
        return texts_[static_cast<std::size_t>(indice)];
    }

private:
    std::vector<std::string> texts_;
};

TEST_F(LineWriterTest, AnyRowSource) {
    TextFile f;
    f.Rewrite(path.string());
    GravaLinhaArquivo(FormattedRow({"C170", " 1 ", "1234,56", "#FIM#", "aux"}), 0, "|", f, 1);
    GravaLinhaArquivo(FormattedRow({"a", " b "}), 2, "|", f, 0);
    EXPECT_THROW(GravaLinhaArquivo(FormattedRow({"a"}), 2, "|", f, 1), std::out_of_range);
    f.CloseFile();
    EXPECT_EQ(readBytes(path), "|C170|1|1234,56|\r\na| b \r\n|a|");
}

TEST(TextFileTest, WritingAClosedFileRaises) {
    TextFile f;
    try {
        f.Write("x");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), EBADF);
    }
    EXPECT_THROW(TextFile().Rewrite("/nonexistent-folder/file.txt"), EInOutError);
    try {
        TextFile().Append("/nonexistent-folder/file.txt");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
}

TEST_F(LineWriterTest, RewriteReplacesAndAppendAddsAtTheEnd) {
    {
        TextFile f;
        f.Rewrite(path.string());
        f.WriteLn("first line that is long");
        f.CloseFile();
        f.Rewrite(path.string());
        f.WriteLn("one");
        f.CloseFile();
        f.Append(path.string());
        f.Write("two");
        f.WriteLn();
        f.CloseFile();
        f.Append(path.string());
        f.WriteLn("three");
        f.Rewrite(path.string() + ".b"); // closes the open file first
        f.WriteLn("b");
    } // never closed: abandoned, the earlier file (none here) stays
    EXPECT_EQ(readBytes(path), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(fs::exists(path.string() + ".b"));
}

struct PadCase {
    const char* texto;
    int tamanho;
    const char* expected;
};

TEST(TextRoutinesTest, CompletaDireita) {
    const PadCase cases[] = {
        {"  abc  ", 10, "abc       "}, {"abc", 3, "abc"}, {"abcdef", 3, "abcdef"},
        {"  abcdef  ", 4, "abcdef"},   {"", 2, "  "},     {"x", -1, "x"},
        {"ação", 6, "ação  "}, // characters, not bytes
        {"\tx ", 4, "\tx  "},  // only blanks are removed
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletaDireita(c.texto, c.tamanho), c.expected) << '"' << c.texto << "\" to " << c.tamanho;
}

TEST(TextRoutinesTest, BlanksOnly) {
    struct Case {
        const char *texto, *esquerda, *direita, *ambos;
    };
    const Case cases[] = {
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\t a \t", "\t a \t", "\t a \t", "\t a \t"},
        {" \ta\t ", "\ta\t ", " \ta\t", "\ta\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TiraBrancosEsquerda(c.texto), c.esquerda);
        EXPECT_EQ(TiraBrancosDireita(c.texto), c.direita);
        EXPECT_EQ(TiraBrancos(c.texto), c.ambos);
    }
}

TEST(TextRoutinesTest, RepeatedCharacters) {
    EXPECT_EQ(RepeteCaractere('0', 4), "0000");
    EXPECT_EQ(RepeteCaractere('0', 0), "");
    EXPECT_EQ(RepeteCaractere('0', -5), "");
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(Espacos(0), "");
    EXPECT_EQ(Espacos(-1), "");
}

TEST(TextRoutinesTest, DatesOfAMonth) {
    using text::makeDateTime;
    struct Case {
        text::DateTime data, primeiro, ultimo;
    };
    const Case cases[] = {
        {makeDateTime(2024, 2, 10, 15, 30), makeDateTime(2024, 2, 1), makeDateTime(2024, 2, 29)},
        {makeDateTime(2024, 2, 29), makeDateTime(2024, 2, 1), makeDateTime(2024, 2, 29)},
        {makeDateTime(2023, 2, 1), makeDateTime(2023, 2, 1), makeDateTime(2023, 2, 28)},
        {makeDateTime(2024, 1, 31, 23, 59, 59), makeDateTime(2024, 1, 1), makeDateTime(2024, 1, 31)},
        {makeDateTime(2023, 12, 15), makeDateTime(2023, 12, 1), makeDateTime(2023, 12, 31)},
        {makeDateTime(2024, 4, 30), makeDateTime(2024, 4, 1), makeDateTime(2024, 4, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::dateTimeToStr(c.data));
        EXPECT_EQ(PrimeiroDiaMes(c.data), c.primeiro);
        EXPECT_EQ(UltimoDiaMes(c.data), c.ultimo);
    }
}

TEST(TextRoutinesTest, DecodificaDataHora) {
    const auto d = DecodificaDataHora(text::makeDateTime(2024, 3, 7, 14, 5, 9, 123456));
    EXPECT_EQ(d.Ano, 2024);
    EXPECT_EQ(d.Mes, 3);
    EXPECT_EQ(d.Dia, 7);
    EXPECT_EQ(d.Hora, 14);
    EXPECT_EQ(d.Minuto, 5);
    EXPECT_EQ(d.Segundo, 9);
    EXPECT_EQ(d.Milissegundo, 123);
}

TEST(TextRoutinesTest, NvlReplacesOnlyNull) {
    EXPECT_EQ(NVL(db::Variant(), db::Variant(7)), db::Variant(7));
    EXPECT_EQ(NVL(db::Variant(0), db::Variant(7)), db::Variant(0));
    EXPECT_EQ(NVL(db::Variant(""), db::Variant("x")), db::Variant(""));
    EXPECT_TRUE(NVL(db::Variant(), db::Variant()).isNull());
}

} // namespace

#include "declarations/common/ArquivoDeclaracao.h"

#include "platform/text/Cp1252.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using declaracoes::ArquivoDeclaracao;
using declaracoes::Codificacao;
using declaracoes::OpcoesArquivo;
using testsupport::readFile;

class ArquivoDeclaracaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasta =
            std::filesystem::temp_directory_path() / ("arquivo_declaracao_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta);
        caminho = (pasta / "GIA.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    void antigo(const std::string& bytes) { std::ofstream(caminho, std::ios::binary) << bytes; }
    std::size_t arquivosNaPasta() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(pasta), {}));
    }

    std::filesystem::path pasta;
    std::string caminho;
};

TEST_F(ArquivoDeclaracaoTest, LinesEndWithCrLfInTheWorkstationCodePage) {
    ArquivoDeclaracao a(caminho);
    a.Linha("01ação");
    a.Linha("");
    a.Concluir();
    EXPECT_EQ(readFile(caminho), "01a\xE7\xE3o\r\n\r\n");
    EXPECT_EQ(a.Linhas(), 2);
}

TEST_F(ArquivoDeclaracaoTest, WithoutALineEndAfterTheLastLine) {
    ArquivoDeclaracao a(caminho, OpcoesArquivo{.fimNaUltimaLinha = false});
    a.Linha("10");
    a.Linha("90");
    a.Concluir();
    EXPECT_EQ(readFile(caminho), "10\r\n90");
}

TEST_F(ArquivoDeclaracaoTest, AppendingKeepsWhatTheFileHeld) {
    antigo("antes\r\n");
    ArquivoDeclaracao a(caminho, OpcoesArquivo{.acrescentar = true});
    a.Linha("depois");
    a.Concluir();
    EXPECT_EQ(readFile(caminho), "antes\r\ndepois\r\n");
}

TEST_F(ArquivoDeclaracaoTest, Latin1WithCharacterReferences) {
    ArquivoDeclaracao a(caminho, OpcoesArquivo{.codificacao = Codificacao::Latin1Xml});
    a.Linha("<razaosocial>Carnes São José &amp; Cia – Ltda</razaosocial>");
    a.Concluir();
    EXPECT_EQ(readFile(caminho), "<razaosocial>Carnes S\xE3o Jos\xE9 &amp; Cia &#8211; Ltda</razaosocial>\r\n");
}

TEST_F(ArquivoDeclaracaoTest, ARunThatStopsLeavesTheEarlierFileAndNoTemporaryFile) {
    antigo("arquivo do mês passado\r\n");
    {
        ArquivoDeclaracao a(caminho);
        a.Linha("01");
        EXPECT_THROW(a.Linha("Ω"), text::EncodingError);
    }
    EXPECT_EQ(readFile(caminho), "arquivo do mês passado\r\n");
    EXPECT_EQ(arquivosNaPasta(), 1u);
}

TEST_F(ArquivoDeclaracaoTest, ABadPathRaisesTheFileSystemsReason) {
    try {
        ArquivoDeclaracao a((pasta / "nao existe" / "GIA.txt").string());
        FAIL() << "no error";
    } catch (const io::FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o arquivo \"" +
                                             (pasta / "nao existe" / "GIA.txt").string() +
                                             "\": No such file or directory");
    }
}

TEST_F(ArquivoDeclaracaoTest, AFullDiskFailsAndKeepsTheEarlierFile) {
    testsupport::SmallDisk disco;
    if (!disco.mounted()) GTEST_SKIP() << disco.reason();
    const std::string alvo = disco.file("GIA.txt");
    std::ofstream(alvo, std::ios::binary) << "anterior\r\n";
    disco.fillUp();
    auto gera = [&] {
        ArquivoDeclaracao a(alvo);
        for (int i = 0; i < 20000; ++i)
            a.Linha(std::string(120, 'x'));
        a.Concluir();
    };
    EXPECT_THROW(gera(), io::FileError);
    EXPECT_EQ(readFile(alvo), "anterior\r\n");
    EXPECT_EQ(disco.listing(), "GIA.txt");
}

} // namespace

// A closed month of 2016 and of 2020 exported from the workbench's EFD button, as the clerk does it:
// the layout's window, "&Gerar Arquivo" inside it, then the workbench's save. A file generated is
// stamped and stored in the month's row; a run that fails (the company's postal code leads to no
// city) leaves the earlier file, the stamps and the stored file as they were.
#include "efd/v010-014/Exportadores.h"
#include "efd/v010-014/U_ExportacaoEFD218.h"
#include "efd/v010-014/U_ExportacaoEFD303.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/SmallDisk.h"

#include <QToolButton>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

class Bancada010Test : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        pasta = fs::temp_directory_path() / ("efd010-bancada-" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        efd::v010::RegistraExportadores(fabrica);
        exec("DELETE FROM norda_nfe.nota_fiscal");
    }
    void TearDown() override {
        fs::remove_all(pasta);
        ApuracaoTest::TearDown();
    }

    // The EFD button on the month, "&Gerar Arquivo" in the window it opens, then the workbench's
    // save.
    template <class F> void exporta(int id, const std::string& caminho) {
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.Exportadores = &fabrica;
            d.PageControl1->SetActivePage(d.TabSheet4);
            d.EdtSalvarEmEFD->SetText(caminho);
            bool abriu = false;
            quandoAberta<F>([&](F* f) {
                abriu = true;
                static_cast<QToolButton*>(f->B_Imprime)->click();
                f->Close();
            });
            d.SpeedButton10Click(nullptr);
            EXPECT_TRUE(abriu);
            d.B_Grava->Click();
        });
    }
    // The month's stamps and stored file ("-" for none).
    std::string carimbo(int id) {
        return value("SELECT coalesce(usuario_geracao_efd, '-') || ' ' || coalesce(to_char(data_geracao_efd,"
                     " 'YYYY-MM-DD HH24:MI'), '-') || ' ' || coalesce(length(arquivo_efd_fiscal)::text, '-')"
                     " FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }

    exportacao::Fabrica fabrica;
    fs::path pasta;
};

TEST_F(Bancada010Test, AFileGeneratedIsStampedAndStoredAFailedRunLeavesAllAsItWas) {
    apuracao(1, 4, "2016-03-01", true);
    apuracao(2, 4, "2020-03-01", true);
    exec("UPDATE norda_fis.apuracao_icms SET efd_clas_estab_ind = '00'");
    const std::string caminho2016 = (pasta / "EFD-2016-03.txt").string();
    const std::string caminho2020 = (pasta / "EFD-2020-03.txt").string();
    std::ofstream(caminho2016, std::ios::binary) << "ANTERIOR\r\n";

    // The company's postal code is none: the configuration message, then the failure; nothing moves.
    dialogs.expectError(efd316::kSemConfiguracao);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    exporta<TF_ExportacaoEFD218>(1, caminho2016);
    EXPECT_EQ(testsupport::readFile(caminho2016), "ANTERIOR\r\n");
    EXPECT_EQ(carimbo(1), "- - -");

    exec("UPDATE norda_fis.empresa SET cep = (SELECT min(p.cep) FROM norda_fin.cep p JOIN norda_fin.cidade c"
         " USING (id_cidade) WHERE c.uf = 'MS') WHERE codigo_empresa IN (4, 5)");
    for (const auto& [id, caminho, codVer] : {std::tuple{1, caminho2016, "010"}, std::tuple{2, caminho2020, "014"}}) {
        SCOPED_TRACE(codVer);
        dialogs.expectInformation("Processamento Concluído!");
        if (id == 1)
            exporta<TF_ExportacaoEFD218>(id, caminho);
        else
            exporta<TF_ExportacaoEFD303>(id, caminho);
        const std::string arquivo = testsupport::readFile(caminho);
        EXPECT_EQ(arquivo.substr(0, 10), std::string("|0000|") + codVer + "|");
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
        EXPECT_EQ(carimbo(id), "CLARA 2026-03-15 10:30 " + std::to_string(arquivo.size()));
        EXPECT_EQ(value("SELECT arquivo_efd_fiscal FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                        std::to_string(id)),
                  arquivo);
    }
}

} // namespace

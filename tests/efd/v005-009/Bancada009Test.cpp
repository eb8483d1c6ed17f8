// A closed month of 2015 (and one of 2014) exported from the workbench's EFD button, as the clerk does
// it: the 2.0.14 (2.0.13) window opens with the month's ledger account, the clerk chooses another,
// "&Gerar Arquivo", then the workbench's save: the file is stamped and stored and the account chosen
// kept with the month.
#include "efd/v005-009/Exportadores.h"
#include "efd/v005-009/U_ExportacaoEFD211.h"
#include "efd/v005-009/U_ExportacaoEFD213.h"
#include "efd/v005-009/U_ExportacaoEFD214.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/SmallDisk.h"

#include <QToolButton>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class Bancada009Test : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        pasta = fs::temp_directory_path() / ("efd009-bancada-" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        efd::v005::RegistraExportadores(fabrica);
        exec("DELETE FROM norda_nfe.nota_fiscal");
    }
    void TearDown() override {
        fs::remove_all(pasta);
        // The accounts name the company the next test's fixture removes.
        exec("UPDATE norda_fis.apuracao_icms SET codigo_conta_contabil = NULL");
        exec("DELETE FROM norda_fis.conta_contabil WHERE codigo_conta_contabil IN (811, 812)");
        exec("UPDATE norda_fis.apuracao_icms SET id_entidade_escritorio = NULL");
        exec("DELETE FROM norda_mat.fornecedor WHERE id_entidade = 901");
        exec("DELETE FROM norda_ven.entidade WHERE codigo_entidade = 901");
        ApuracaoTest::TearDown();
    }

    exportacao::Fabrica fabrica;
    fs::path pasta;

    // The month of `inicio` exported through window F of COD_VER `codVer`, the clerk choosing the
    // second account over the month's where the window has one (else the month keeps its own): the
    // file is stamped and stored, and the chosen account kept.
    template <class F>
    void exportaComConta(const std::string& inicio, const std::string& codVer, bool comConta = true) {
        apuracao(1, 4, inicio, true);
        exec("UPDATE norda_fis.empresa SET cep = (SELECT min(p.cep) FROM norda_fin.cep p JOIN norda_fin.cidade c"
             " USING (id_cidade) WHERE c.uf = 'MS') WHERE codigo_empresa = 4");
        exec("DELETE FROM norda_fis.conta_contabil WHERE codigo_conta_contabil IN (811, 812)");
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) VALUES"
             " (811, '1.1.04.001', 'ESTOQUE DE PRODUTOS ACABADOS', 4), (812, '1.1.04.002', 'ESTOQUE DE MATERIAIS', 4)");
        exec("UPDATE norda_fis.apuracao_icms SET codigo_conta_contabil = 811 WHERE id_apuracao_icms = 1");
        if (codVer == "007") {
            // The 2013 file asks for the accountant's office, a supplier with an e-mail.
            exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, email) VALUES"
                 " (901, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', 'contato@horizontecontabil.com.br')");
            exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (901, 'A')");
            exec("UPDATE norda_fis.apuracao_icms SET id_entidade_escritorio = 901 WHERE id_apuracao_icms = 1");
        }
        const std::string caminho = (pasta / ("EFD-" + inicio.substr(0, 7) + ".txt")).string();
        dialogs.expectInformation("Processamento Concluído!");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.Exportadores = &fabrica;
            d.PageControl1->SetActivePage(d.TabSheet4);
            d.EdtSalvarEmEFD->SetText(caminho);
            bool abriu = false;
            quandoAberta<F>([&](F* f) {
                abriu = true;
                EXPECT_EQ(f->DBEdtConta->Visible(), comConta);
                if (comConta) {
                    EXPECT_EQ(f->DBEdtConta->Text(), "1.1.04.001");
                    EXPECT_EQ(f->lblContaContabil->Caption(), "ESTOQUE DE PRODUTOS ACABADOS");
                    f->DBEdtConta->SetText("1.1.04.002");
                    f->Inventario->DBEdtContaExit(f->DBEdtConta);
                }
                static_cast<QToolButton*>(f->B_Imprime)->click();
                f->Close();
            });
            d.SpeedButton10Click(nullptr);
            EXPECT_TRUE(abriu);
            d.B_Grava->Click();
        });
        const std::string arquivo = testsupport::readFile(caminho);
        EXPECT_EQ(arquivo.substr(0, 10), "|0000|" + codVer + "|");
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
        EXPECT_EQ(value("SELECT usuario_geracao_efd || ' ' || length(arquivo_efd_fiscal) || ' ' ||"
                        " codigo_conta_contabil FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
                  "CLARA " + std::to_string(arquivo.size()) + (comConta ? " 812" : " 811"));
    }
};

TEST_F(Bancada009Test, TheFileIsStoredWithTheAccountChosenInTheWindow) {
    exportaComConta<TF_ExportacaoEFD214>("2015-03-01", "009");
}

TEST_F(Bancada009Test, The2014FileIsStoredWithTheAccountChosenInTheWindow) {
    exportaComConta<TF_ExportacaoEFD213>("2014-03-01", "008");
}

// The 2013 window has no account: the month keeps its own.
TEST_F(Bancada009Test, The2013FileIsStoredAndTheMonthKeepsItsAccount) {
    exportaComConta<TF_ExportacaoEFD211>("2013-03-01", "007", false);
}

} // namespace

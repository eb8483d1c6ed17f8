#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "tests/declarations/common/BancadaSupport.h"
#include "tests/declarations/sintegra/SintegraFixture.h"
#include "platform/text/Format.h"
#include "tests/support/SmallDisk.h"

#include <fstream>
#include <memory>

namespace {

using namespace sintegratest;
using testsupport::readFile;

// The Sintegra button of the workbench: the window is shown over it with the row's company, period,
// state and path; a generated file stamps the row and is stored with it, a failed run leaves both.
class SintegraBancadaTest : public SintegraTest {
protected:
    void SetUp() override {
        SintegraTest::SetUp();
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES (norda.usuario_sessao(), 302)");
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, 0, 0");
        exec("SET norda.agora = '2024-04-05 14:03:09'");
        declaracoes::RegistraExportadores(fabrica);
    }
    void TearDown() override {
        lista.reset();
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        SintegraTest::TearDown();
    }

    // A closed March of the MS company; its id.
    int mesFechado() {
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano, data_inicial,"
             " data_final, data_fechamento, usuario_fechamento, crc_contador, nome_contador, cpf_contador) VALUES"
             " (7001, 302, 'P', 3, 2024, '2024-03-01', '2024-03-31', DATE '2024-04-02', 'ANA', 'CRC-1',"
             " 'CONTADORA', 52998224725)");
        return 7001;
    }

    // Opens the month on the workbench, puts the path in and clicks the Sintegra tab's "Gerar Arquivo";
    // `janela` gets the Sintegra window shown over the workbench, which is closed afterwards.
    void geraNaBancada(int id, const std::function<void(TF_ExportacaoSintegra&)>& janela) {
        bool mostrada = false;
        bancadatest::GeraNaBancada(
            lista, fabrica, kMS, id,
            [&](TF_ApuracaoIcmsIPIDetalhe& d) {
                d.EdtSalvarEmSintegra->SetText(arquivo());
                d.SpeedButton12->Click();
            },
            [&](QWidget* w) {
                mostrada = w->objectName() == "F_ExportacaoSintegra" && F_ExportacaoSintegra;
                if (mostrada) janela(*F_ExportacaoSintegra);
            });
        EXPECT_TRUE(mostrada);
    }

    std::string selo(int id) {
        return value("SELECT coalesce(usuario_geracao_sintegra, '-') || ' ' ||"
                     " coalesce(to_char(data_geracao_sintegra, 'DD/MM/YYYY'), '-') FROM norda_fis.apuracao_icms"
                     " WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }
    // The stored file in hex, "-" when there is none.
    std::string guardado(int id) {
        return value("SELECT coalesce(encode(arquivo_sintegra, 'hex'), '-') FROM norda_fis.apuracao_icms"
                     " WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }
    static std::string hex(const std::string& bytes) {
        static const char* d = "0123456789abcdef";
        std::string r;
        for (unsigned char c : bytes)
            r += {d[c >> 4], d[c & 15]};
        return r;
    }

    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(SintegraBancadaTest, AGeneratedFileIsStampedAndStored) {
    const int id = mesFechado();
    geraNaBancada(id, [&](TF_ExportacaoSintegra& f) {
        EXPECT_EQ(f.v_empresa, kMS);
        EXPECT_EQ(f.v_uf_empresa, "MS");
        EXPECT_EQ(f.v_arquivo, arquivo());
        EXPECT_EQ(text::FormatDateTime("dd/mm/yyyy", f.v_data_final), "31/03/2024");
        dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
        f.B_Visualiza->Click();
    });
    const std::string bytes = readFile(arquivo());
    ASSERT_TRUE(bytes.starts_with("10")) << bytes;
    EXPECT_EQ(selo(id), value("SELECT norda.usuario_sessao()") + " 05/04/2024");
    EXPECT_EQ(guardado(id), hex(bytes));
}

// A run that fails in the window (the database refuses a query) stamps and stores nothing and leaves
// the earlier file.
TEST_F(SintegraBancadaTest, AFailedRunStampsAndStoresNothing) {
    const int id = mesFechado();
    std::ofstream(arquivo(), std::ios::binary) << "Sintegra de fevereiro";
    geraNaBancada(id, [&](TF_ExportacaoSintegra& f) {
        exec("SET norda.falhar = 'pkg_cte.ppl_inutilizacao_cte'");
        try {
            f.B_Visualiza->Click();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("falha simulada"), std::string::npos) << e.what();
        }
        exec("RESET norda.falhar");
    });
    EXPECT_EQ(selo(id), "- -");
    EXPECT_EQ(guardado(id), "-");
    EXPECT_EQ(readFile(arquivo()), "Sintegra de fevereiro");
}

} // namespace

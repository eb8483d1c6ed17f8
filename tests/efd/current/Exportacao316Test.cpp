// The 3.1.6 file of an empty month of the demo company, byte for byte, and the rules of its run.
#include "efd/current/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class Exportacao316Test : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        pasta = fs::temp_directory_path() / ("efd316_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        caminho = (pasta / "EFD-01.txt").string();
        // The demo company: an industrial meat processor of Campo Grande (MS), and its accounting office.
        exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf,"
             " perfil_efd, nome_fantasia, inscricao_municipal, cep, endereco, numero, bairro, fone, email)"
             " VALUES (1, 'FRIGORIFICO VALE DO ARARIPE LTDA', '47391258000120', '283746157', 'J', 'MS', 'A',"
             " 'FRIGORIFICO ARARIPE', '0045871', '79002000', 'RUA 14 DE JULHO', '1500', 'CENTRO',"
             " '(67) 3321-4500', 'fiscal@valedoararipe.com.br')");
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade, telefone, email) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J',"
             " '11.222.333/0001-81', '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1, '(67) 3322-4455',"
             " 'contato@horizontecontabil.com.br')");
    }
    void TearDown() override {
        exec("DELETE FROM norda_fis.apuracao_icms WHERE codigo_empresa = 1");
        exec("DELETE FROM norda_ven.entidade WHERE codigo_entidade = 900");
        exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa = 1");
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    // An empty month: no documents and no assessed values.
    int apuracao(const std::string& inicio, const std::string& fim, int empresa = 1) {
        return std::stoi(value(
            "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final,"
            " ano, mes, atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,"
            " valor_saida, valor_entrada, estorno_debito, estorno_credito, deducao, saldo_credor_periodo_anterior,"
            " saldo_devedor, imposto_recolher, saldo_credor_transportar, gera_bloco_k)"
            " VALUES (nextval('norda_fis.sq_apuracao_icms'), " +
            std::to_string(empresa) + ", 'P', '" + inicio + "', '" + fim + "', extract(year FROM DATE '" + inicio +
            "'), extract(month FROM DATE '" + inicio +
            "'), 0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,"
            " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) RETURNING id_apuracao_icms"));
    }

    std::string gera(int id, const std::string& inicio, const std::string& fim, int finalidade = 0) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime(inicio);
        p.dataFinal = *text::strToDateTime(fim);
        p.caminho = caminho;
        p.opcoes[efd316::kCodigoFinalidade] = finalidade;
        efd::Execucao e(efd316::Leiaute316(), database, p);
        e.Executa();
        return testsupport::readFile(caminho);
    }

    ui::ScriptedDialogs dialogs;
    fs::path pasta;
    std::string caminho;
};

TEST_F(Exportacao316Test, TheFileOfAnEmptyMonth) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string arquivo = gera(id, "2024-01-01", "2024-01-31");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/current/golden/EFD-316-mes-vazio.txt"));
}

TEST_F(Exportacao316Test, TheSameBytesWhateverTheLocaleSays) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string antes = gera(id, "2024-01-01", "2024-01-31");
    for (const char* local : {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"}) {
        const std::string anterior = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, local)) continue;
        const std::string depois = gera(id, "2024-01-01", "2024-01-31");
        std::setlocale(LC_ALL, anterior.c_str());
        EXPECT_EQ(testsupport::FirstDifference(antes, depois), "") << local;
    }
}

TEST_F(Exportacao316Test, LayoutVersionByThePeriodsFirstDayAndPurposeByTheOption) {
    struct Caso {
        std::string inicio, fim;
        int finalidade;
        std::string cabecalho;
    } casos[] = {
        {"2023-12-31", "2023-12-31", 0, "|0000|017|0|31122023|31122023|"},
        {"2024-01-01", "2024-01-31", 1, "|0000|018|1|01012024|31012024|"},
    };
    for (const auto& c : casos) {
        const int id = apuracao(c.inicio, c.fim);
        const std::string arquivo = gera(id, c.inicio, c.fim, c.finalidade);
        EXPECT_EQ(arquivo.rfind(c.cabecalho, 0), 0u) << arquivo.substr(0, 60);
    }
}

TEST_F(Exportacao316Test, APipeInACompanyNameBecomesABlank) {
    exec("UPDATE norda_fis.empresa SET razao_social = 'A|B' WHERE codigo_empresa = 1");
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string arquivo = gera(id, "2024-01-01", "2024-01-31");
    EXPECT_NE(arquivo.find("|01012024|31012024|A B|47391258000120|"), std::string::npos);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

TEST_F(Exportacao316Test, WithoutTheCompanysPostalCodeTheGuardStopsAndTheEarlierFileStays) {
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    const int id = apuracao("2024-01-01", "2024-01-31");
    std::ofstream(caminho, std::ios::binary) << "ANTERIOR\r\n";
    dialogs.expectError(efd316::kSemConfiguracao);
    EXPECT_THROW(gera(id, "2024-01-01", "2024-01-31"), ui::SilentAbort);
    EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
}

} // namespace

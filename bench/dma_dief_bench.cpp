// The DMA and the DIEF of a month of 100,000 generated item lines of the demo's São Paulo company,
// taken for a company of Bahia (DMA) and of Pará (DIEF) inside a transaction that is rolled back, so
// the demo stays as it was. Prints, per file, its lines, bytes and the wall time of the run, and the
// peak RSS at the end.
#include "bench/BenchSupport.h"
#include "assessment/Exportadores.h"
#include "declarations/dief/U_ExportacaoDIEF.h"
#include "declarations/dma/U_ExportacaoDMA.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// The assessment row and the path, as the workbench hands them to the DIEF window.
class Formularios : public exportacao::FormulariosApuracao {
public:
    explicit Formularios(std::string caminho) : caminho_(std::move(caminho)) {
        apuracao.SQL = "SELECT a.*, '01.00.00' AS versao_dief FROM norda_fis.apuracao_icms a"
                       " WHERE a.id_apuracao_icms = 990001";
        apuracao.CachedUpdates = true;
        apuracao.Open();
    }
    db::Query& QryEmpresa() override { return apuracao; }
    db::Query& Apuracao() override { return apuracao; }
    db::Variant EmpresaEscolhida() override { return db::Variant(3); }
    std::string SalvarEm(std::string_view) override { return caminho_; }
    db::Query apuracao{"Data_Base"};

private:
    std::string caminho_;
};

double segundos(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("dma_dief")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "dma_dief_bench";
    std::filesystem::create_directories(pasta);
    database.StartTransaction();
    database.Execute("SELECT count(*) FROM demo.gera_mes(3, DATE '2023-06-01', 100000)");
    database.Execute("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano,"
                     " data_inicial, data_final, valor_saida, valor_entrada)"
                     " VALUES (990001, 3, 'P', 6, 2023, '2023-06-01', '2023-06-30', 1000, 500)");
    ui::ScriptedDialogs dialogs;

    database.Execute("UPDATE norda_fis.empresa SET uf = 'BA', cep = '40020000' WHERE codigo_empresa = 3");
    {
        const std::string caminho = (pasta / "ADMA-06.txt").string();
        dialogs.expectInformation("Processamento Concluído!");
        auto* f = ui::CreateForm<TF_ExportacaoDMA>(nullptr, 3, 990001, text::makeDateTime(2023, 6, 1),
                                                   text::makeDateTime(2023, 6, 30), caminho);
        const auto inicio = std::chrono::steady_clock::now();
        f->GerarArquivo();
        bench::printFile("DMA, 100,000 item lines", caminho, segundos(inicio));
        f->Free();
    }

    database.Execute("UPDATE norda_fis.empresa SET uf = 'PA', cep = '66010000' WHERE codigo_empresa = 3");
    database.Execute("UPDATE norda_mat.natureza_operacao SET operacao_st_dief = '1'");
    database.Execute("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
                     " contador_nome) VALUES (3, 2023, '2023-01-01', '2023-12-31', 'CONTADORA')"
                     " ON CONFLICT (codigo_empresa, exercicio) DO UPDATE SET data_inicio = EXCLUDED.data_inicio,"
                     " contador_nome = EXCLUDED.contador_nome");
    {
        const std::string caminho = (pasta / "DIEF-06.txt").string();
        Formularios formularios(caminho);
        exportacao::setFormulariosApuracao(&formularios);
        dialogs.expectInformation("Arquivo DIEF gerado com sucesso!");
        F_ExportacaoDIEF = ui::CreateForm<TF_ExportacaoDIEF>(nullptr);
        double s = 0;
        QTimer::singleShot(0, [&] {
            const auto inicio = std::chrono::steady_clock::now();
            F_ExportacaoDIEF->B_VisualizaClick(nullptr);
            s = segundos(inicio);
            F_ExportacaoDIEF->Close();
        });
        F_ExportacaoDIEF->ShowModal();
        bench::printFile("DIEF, 100,000 item lines", caminho, s);
        F_ExportacaoDIEF->Free();
        F_ExportacaoDIEF = nullptr;
        exportacao::setFormulariosApuracao(nullptr);
    }
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

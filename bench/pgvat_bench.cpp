// The PGVAT file of the demo's São Paulo company taken for a company of Pernambuco (inside a
// transaction that is rolled back, so the demo stays as it was): its December 2024, then a month of
// 100,000 generated item lines, each participant's registration checked by the registration
// library. Prints, per file, its lines, bytes and the wall time of the run, and the peak RSS at the end.
#include "bench/BenchSupport.h"
#include "declarations/pgvat/U_ExportacaoPGVAT.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

int apuracao(int ano, int mes) {
    db::Query q("Data_Base");
    q.SQL = "SELECT id_apuracao_icms FROM norda_fis.apuracao_icms WHERE codigo_empresa = 3 AND tipo = 'P'"
            " AND ano = " + std::to_string(ano) + " AND mes = " + std::to_string(mes);
    q.Open();
    if (q.Eof()) throw std::runtime_error("no assessment of company 3 for that month");
    return static_cast<int>(q.Fields(0).AsInteger());
}

void gera(int ano, int mes, const std::string& caminho, const char* titulo) {
    ui::ScriptedDialogs dialogs;
    dialogs.expectInformation("Processamento Concluído!");
    const auto inicio = text::makeDateTime(ano, mes, 1);
    const auto fim = text::makeDateTime(mes == 12 ? ano + 1 : ano, mes % 12 + 1, 1) - std::chrono::hours(24);
    auto* f = ui::CreateForm<TF_ExportacaoPGVAT>(nullptr, 3, apuracao(ano, mes), inicio, fim, caminho);
    const auto t0 = std::chrono::steady_clock::now();
    f->B_ImprimeClick(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f->Free();
    bench::printFile(titulo, caminho, s);
    for (const auto& falha : dialogs.Failures())
        std::printf("  unexpected: %s\n", falha.c_str());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CaminhoDllInscricao = DLLINSC_DIR;
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("pgvat")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "pgvat_bench";
    std::filesystem::create_directories(pasta);
    database.StartTransaction();
    database.Execute("INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge)"
                     " VALUES (2611606, 'RECIFE', 'PE', 2611606) ON CONFLICT DO NOTHING");
    database.Execute("INSERT INTO norda_fin.cep (cep, id_cidade, logradouro, bairro)"
                     " VALUES ('50010000', 2611606, 'RUA DO IMPERADOR', 'SANTO ANTONIO') ON CONFLICT DO NOTHING");
    database.Execute("UPDATE norda_fis.empresa SET uf = 'PE', cep = '50010000' WHERE codigo_empresa = 3");
    database.Execute("UPDATE norda.config_norda SET validar_inscricao_estadual = 1");
    gera(2024, 12, (pasta / "PGVAT-12-2024.txt").string(), "December 2024 (demo)");
    database.Execute("SELECT count(*) FROM demo.gera_mes(3, DATE '2023-06-01', 100000)");
    database.Execute("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano,"
                     " data_inicial, data_final, valor_saida, valor_entrada)"
                     " VALUES (990003, 3, 'P', 6, 2023, '2023-06-01', '2023-06-30', 1000, 500)");
    gera(2023, 6, (pasta / "PGVAT-06-2023.txt").string(), "June 2023, 100,000 item lines");
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

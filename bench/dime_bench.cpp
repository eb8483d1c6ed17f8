// The DIME of the demo's dairy of Santa Catarina: its closed December 2024, then a month of 100,000
// generated item lines with their book entries and exits (made inside a transaction that is rolled
// back, so the demo stays as it was). Prints, per file, its lines, bytes and the wall time of the
// run, and the peak RSS at the end.
#include "bench/BenchSupport.h"
#include "declarations/dime/U_ExportacaoDIME.h"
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

constexpr int kEmpresa = 4;

int apuracao(int ano, int mes) {
    db::Query q("Data_Base");
    q.SQL = "SELECT id_apuracao_icms FROM norda_fis.apuracao_icms WHERE codigo_empresa = 4 AND tipo = 'P'"
            " AND ano = " + std::to_string(ano) + " AND mes = " + std::to_string(mes);
    q.Open();
    if (q.Eof()) throw std::runtime_error("the demo has no assessment of the dairy for that month");
    return static_cast<int>(q.Fields(0).AsInteger());
}

void gera(int ano, int mes, const std::string& caminho, const char* titulo) {
    ui::ScriptedDialogs dialogs;
    dialogs.expectInformation("Processamento Concluído!");
    const auto inicio = text::makeDateTime(ano, mes, 1);
    auto* f = ui::CreateForm<TF_ExportacaoDIME>(nullptr, kEmpresa, apuracao(ano, mes), inicio, inicio, caminho);
    const auto t0 = std::chrono::steady_clock::now();
    f->B_VisualizaClick(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f->Free();
    bench::printFile(titulo, caminho, s);
    for (const auto& falha : dialogs.Failures())
        std::printf("  unexpected: %s\n", falha.c_str());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("dime")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "dime_bench";
    std::filesystem::create_directories(pasta);
    gera(2024, 12, (pasta / "DIME-12-2024.txt").string(), "SC December 2024 (demo)");

    database.StartTransaction();
    database.Execute("SELECT count(*) FROM demo.gera_mes(4, DATE '2023-06-01', 100000)");
    database.Execute("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro)"
                     " SELECT n.id_nota_fiscal, greatest(n.data_saida_entrada, n.data_emissao)"
                     "   FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4 AND n.tipo_documento = 0"
                     "    AND n.data_saida_entrada >= '2023-06-01' AND n.data_saida_entrada < '2023-07-01'");
    database.Execute("INSERT INTO norda_mat.nota_saida (id_nota_fiscal)"
                     " SELECT n.id_nota_fiscal FROM norda_nfe.nota_fiscal n WHERE n.codigo_empresa = 4"
                     "    AND n.tipo_documento = 1 AND n.data_emissao >= '2023-06-01' AND n.data_emissao < '2023-07-01'");
    database.Execute("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano,"
                     " data_inicial, data_final, valor_saida, valor_entrada, total_debito, total_credito,"
                     " imposto_recolher) VALUES (990002, 4, 'P', 6, 2023, '2023-06-01', '2023-06-30', 1000, 500,"
                     " 1000, 500, 500)");
    gera(2023, 6, (pasta / "DIME-06-2023.txt").string(), "SC June 2023, 100,000 item lines");
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

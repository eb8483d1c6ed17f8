// The GIA of the demo database: the São Paulo company's December 2024 (0210 form) and the Mato Grosso
// do Sul company's November 2024, then a São Paulo month of 100,000 generated item lines (made inside
// a transaction that is rolled back, so the demo stays as it was). Prints, per file, its lines, bytes
// and the wall time of the generator, and the peak RSS at the end.
#include "bench/BenchSupport.h"
#include "declarations/gia/U_ExportacaoNovaGIA0210.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

void gera(int empresa, int ano, int mes, const std::string& caminho, const char* titulo) {
    ui::ScriptedDialogs dialogs;
    dialogs.expectInformation("Processamento Concluído!");
    auto* f = ui::CreateForm<TF_ExportacaoNovaGIA0210>(nullptr);
    f->v_empresa = empresa;
    f->v_data_inicial = text::makeDateTime(ano, mes, 1);
    f->v_data_final = text::makeDateTime(mes == 12 ? ano + 1 : ano, mes % 12 + 1, 1) - std::chrono::hours(24);
    f->v_arquivo = caminho;
    const auto inicio = std::chrono::steady_clock::now();
    f->B_VisualizaClick(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    f->Free();
    bench::printFile(titulo, caminho, s);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("gia")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "gia_bench";
    std::filesystem::create_directories(pasta);
    gera(3, 2024, 12, (pasta / "NOVAGIA-12-SP.txt").string(), "SP December 2024 (demo)");
    gera(1, 2024, 11, (pasta / "NOVAGIA-11-MS.txt").string(), "MS November 2024 (demo)");
    database.StartTransaction();
    database.Execute("SELECT count(*) FROM demo.gera_mes(3, DATE '2023-06-01', 100000)");
    gera(3, 2023, 6, (pasta / "NOVAGIA-06-SP.txt").string(), "SP June 2023, 100,000 item lines");
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

// The Sintegra file of the demo database: the Mato Grosso do Sul company's November 2024 with records
// 54, 74 and 75, then an MS month of 10,000 generated item lines with records 54 and 75 (made inside a
// transaction that is rolled back, so the demo stays as it was). Prints, per file, its lines, bytes
// and the wall time of the run, and the peak RSS at the end.
#include "bench/BenchSupport.h"
#include "declarations/sintegra/U_ExportacaoSintegra.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

void gera(int empresa, int ano, int mes, bool inventario, const std::string& caminho, const char* titulo) {
    ui::ScriptedDialogs dialogs;
    dialogs.expectInformation("Processamento Concluído!");
    auto* f = ui::CreateForm<TF_ExportacaoSintegra>(nullptr);
    f->v_empresa = empresa;
    f->v_data_inicial = text::makeDateTime(ano, mes, 1);
    f->v_data_final = text::makeDateTime(mes == 12 ? ano + 1 : ano, mes % 12 + 1, 1) - std::chrono::hours(24);
    f->v_arquivo = caminho;
    f->v_uf_empresa = "MS";
    f->CheckBox1->SetChecked(true);
    if (inventario) {
        f->CheckBox2->SetChecked(true);
        f->Edit_Data_Base->SetDate(f->v_data_final);
    }
    const auto inicio = std::chrono::steady_clock::now();
    f->B_VisualizaClick(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    f->Free();
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    std::printf("%-46s %6ld lines %9zu bytes %8.3f s\n", titulo,
                static_cast<long>(std::count(b.begin(), b.end(), '\n')) + 1, b.size(), s);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("sintegra")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "sintegra_bench";
    std::filesystem::create_directories(pasta);
    gera(1, 2024, 11, true, (pasta / "Sintegra-11-MS.txt").string(), "MS November 2024 (demo), 54/75 and 74");
    database.StartTransaction();
    database.Execute("SELECT count(*) FROM demo.gera_mes(1, DATE '2023-06-01', 10000)");
    gera(1, 2023, 6, false, (pasta / "Sintegra-06-MS.txt").string(), "MS June 2023, 10,000 item lines, 54/75");
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

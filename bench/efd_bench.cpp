// The EFD 3.1.6 file of the demo database: the MS company's November 2024, then a month of 100,000
// generated item lines of the same company group (made inside a transaction that is rolled back, so
// the demo stays as it was). Prints, per file, its lines, bytes, the block-0 lines and the wall time
// of the run, and the peak RSS at the end.
#include "bench/BenchSupport.h"
#include "efd/current/Bloco0_316.h"
#include "efd/current/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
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

void gera(db::Database& banco, int id, const std::string& caminho, const char* titulo) {
    db::Query q(banco);
    q.SQL.Add("SELECT codigo_empresa, data_inicial, data_final FROM norda_fis.apuracao_icms"
              " WHERE id_apuracao_icms = :id");
    q.ParamByName("id").AsInteger(id);
    q.Open();
    efd::ParametrosExecucao p;
    p.codigoEmpresa = static_cast<int>(q.FieldByName("CODIGO_EMPRESA").AsInteger());
    p.idApuracao = id;
    p.dataInicial = q.FieldByName("DATA_INICIAL").AsDateTime();
    p.dataFinal = q.FieldByName("DATA_FINAL").AsDateTime();
    p.caminho = caminho;
    p.opcoes[efd316::kCodigoFinalidade] = 0;
    p.opcoes[efd316::kEnviarInventario] = std::string("N");
    q.Close();
    // With EFD_BENCH_PASSOS set, the time of each step of every block is printed too.
    efd::Layout leiaute = efd::Layout::derive(efd316::Leiaute316());
    if (std::getenv("EFD_BENCH_PASSOS")) {
        for (const efd::Bloco& original : efd316::Leiaute316().blocos) {
            efd::Bloco b = original;
            for (auto& passo : b.passos) {
                const efd::Passo antes = passo;
                const std::string nome = b.letra + " " + (antes.fonte.empty() ? antes.nome : antes.fonte);
                passo = efd::Passo::trabalho(nome, [antes, nome](efd::Execucao& e) {
                    const auto t = std::chrono::steady_clock::now();
                    if (antes.condicao && !antes.condicao(e)) return;
                    if (!antes.fonte.empty())
                        e.Escreve(antes.fonte);
                    else if (antes.acao)
                        antes.acao(e);
                    std::printf("  %-30s %8.3f s\n", nome.c_str(),
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
                });
            }
            leiaute.comBloco(b);
        }
    }
    const auto inicio = std::chrono::steady_clock::now();
    efd::Execucao(leiaute, banco, p).Executa();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    long bloco0 = 0;
    std::istringstream linhas(b);
    for (std::string l; std::getline(linhas, l);)
        if (l.rfind("|0", 0) == 0) ++bloco0;
    std::printf("%-44s %6ld lines (block 0: %5ld) %9zu bytes %8.3f s\n", titulo,
                static_cast<long>(std::count(b.begin(), b.end(), '\n')), bloco0, b.size(), s);
}

int apuracao(db::Database& banco, const std::string& sql) {
    db::Query q(banco);
    q.SQL.Add(sql);
    q.Open();
    return static_cast<int>(q.Fields(0).AsInteger());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CaminhoDllInscricao = DLLINSC_DIR;
    ui::ScriptedDialogs dialogs;
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + bench::conninfo("efd")};
    database.Open();
    const auto pasta = std::filesystem::temp_directory_path() / "efd_bench";
    std::filesystem::create_directories(pasta);
    gera(database,
         apuracao(database, "SELECT id_apuracao_icms FROM norda_fis.apuracao_icms WHERE codigo_empresa = 1"
                            " AND tipo = 'P' AND data_inicial = DATE '2024-11-01'"),
         (pasta / "EFD-11-2024.txt").string(), "MS November 2024 (demo)");
    database.StartTransaction();
    database.Execute("SELECT count(*) FROM demo.gera_mes(1, DATE '2023-06-01', 100000)");
    const int id = apuracao(
        database, "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial,"
                  " data_final, ano, mes, atividade_preponderante, nome_contador, cpf_contador, crc_contador,"
                  " id_entidade_escritorio)"
                  " SELECT nextval('norda_fis.sq_apuracao_icms'), 1, 'P', DATE '2023-06-01', DATE '2023-06-30',"
                  " 2023, 6, atividade_preponderante, nome_contador, cpf_contador, crc_contador,"
                  " id_entidade_escritorio FROM norda_fis.apuracao_icms WHERE codigo_empresa = 1"
                  " AND data_inicial = DATE '2024-11-01' RETURNING id_apuracao_icms");
    gera(database, id, (pasta / "EFD-06-2023.txt").string(), "MS June 2023, 100,000 item lines");
    database.Rollback();
    bench::printPeakRss();
    std::printf("files in %s\n", pasta.c_str());
}

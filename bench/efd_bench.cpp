// The EFD 3.1.6 exporter on a month of 100,000 generated item lines against the least that month can
// cost. The database (fiskel_efd_bench, made by scripts/db bench-efd) holds the demo with a 100,000-item
// June 2023 and a 1,000-item May 2023 of company 1, each with its assessment.
//
// For each month the exporter window runs once first, in a child process, with every source it opens
// noted (text and parameters); that run is not timed. Then, twice over, the two sides take turns:
//   - the exporter: the window created as the workbench does, its generate button clicked with every
//     question answered No, in a child process whose peak RSS comes from wait4;
//   - the floor: for every source noted, one plain libpq query giving all the rows that source gave over
//     the run, each row written as one "|"-joined CP1252 line with CR LF. A source the run reads for the
//     month is opened once, so the floor runs that month-wide text once; a source still opened once per
//     parent row reads the parents' parameters in one go, through an unnest of them.
// The floor reads in one repeatable-read transaction, as the run does, and gives the run's work tables
// (the layout's first readings) their rows first, as the run does. Beside them, the month's raw base
// read: its notes, item lines, participants and products by plain COPY, best of two.
// It prints the time (best of two), lines and bytes of each side, the raw read and the exporter's
// ratio to it, the floor's share per source, the
// exporter's peak RSS on both months, the checks of the 100,000-item file (the golden tests' block-9
// checker; its C170 lines against the month's qualifying item lines, counted apart from the exporter;
// block E against its documents by the guide's rules, one line per rule; the golden tests' document
// totals, one line per rule) and, last, "ratio N":
// the exporter's time over the floor's on the 100,000-item month. It exits non-zero when a check
// fails. The exporter's 100,000-item file stays at out/bench/efd-100k.txt.
//
//   efd_bench                           the benchmark
//   efd_bench --child ID FILE [PLAN]    one run of the exporter (the bench starts itself so)
#include "bench/BenchSupport.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/OracleSql.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/support/VerificaTotais.h"

#include <QApplication>
#include <QToolButton>

#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double desde(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string conninfo() {
    return bench::conninfo("efd") + " dbname=fiskel_efd_bench";
}

// Every question answered No, every message acknowledged; what came is printed on stderr.
class Respostas : public ui::ScriptedDialogs {
protected:
    int show(const ui::Message& m) override {
        std::fprintf(stderr, "efd_bench: %s\n", ui::describe(m).c_str());
        return (m.buttons & ui::mbNo) ? ui::mrNo : ui::mrOk;
    }
};

// One source's openings over a run: its statement as the server gets it, and each opening's values.
struct Fonte {
    std::string nome;
    std::string texto;
    std::vector<unsigned> oids;
    std::vector<std::vector<std::optional<std::string>>> valores;
    double segundos = 0; // what its openings took in the noting run
};

void gravaTexto(std::ofstream& o, const std::string& s) {
    o << s.size() << '\n' << s;
}

std::string leTexto(std::ifstream& i) {
    std::size_t n = 0;
    i >> n;
    i.get();
    std::string s(n, '\0');
    i.read(s.data(), static_cast<std::streamsize>(n));
    return s;
}

void gravaPlano(const std::string& caminho, const std::vector<Fonte>& fontes) {
    std::ofstream o(caminho, std::ios::binary);
    o << fontes.size() << '\n';
    for (const auto& f : fontes) {
        gravaTexto(o, f.nome);
        gravaTexto(o, f.texto);
        o << f.oids.size() << '\n';
        for (unsigned oid : f.oids)
            o << oid << '\n';
        o << f.segundos << '\n' << f.valores.size() << '\n';
        for (const auto& linha : f.valores)
            for (const auto& v : linha) {
                o << (v ? 1 : 0) << '\n';
                if (v) gravaTexto(o, *v);
            }
    }
    if (!o) throw std::runtime_error("cannot write " + caminho);
}

std::vector<Fonte> lePlano(const std::string& caminho) {
    std::ifstream i(caminho, std::ios::binary);
    std::size_t n = 0;
    i >> n;
    std::vector<Fonte> fontes(n);
    for (auto& f : fontes) {
        f.nome = leTexto(i);
        f.texto = leTexto(i);
        std::size_t k = 0;
        i >> k;
        f.oids.resize(k);
        for (auto& oid : f.oids)
            i >> oid;
        std::size_t linhas = 0;
        i >> f.segundos >> linhas;
        f.valores.assign(linhas, std::vector<std::optional<std::string>>(k));
        for (auto& linha : f.valores)
            for (auto& v : linha) {
                int tem = 0;
                i >> tem;
                if (tem) v = leTexto(i);
            }
    }
    if (!i) throw std::runtime_error("cannot read " + caminho);
    return fontes;
}

// The child: the exporter window as the workbench creates it, its button clicked. With a plan path
// every source's openings are noted there. Prints the seconds the click took.
int filho(int id, const std::string& caminho, const char* plano) {
    int argc = 1;
    char nome[] = "efd_bench";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);
    CaminhoDllInscricao = DLLINSC_DIR;
    Respostas dialogs;
    db::Database banco("Data_Base");
    banco.Params = {"SERVER NAME=" + conninfo()};
    banco.Open();
    std::vector<Fonte> fontes;
    std::map<std::string, std::size_t> porTexto;
    if (plano) {
        efd::Execucao::AoAbrir = [&](const std::string& fonte, db::Query& q) {
            const auto tr = db::sql::translate(q.SQL.Text());
            if (tr.kind != db::sql::Kind::Plain) return;
            std::vector<unsigned> oids;
            std::vector<std::optional<std::string>> valores;
            for (const auto& p : tr.statement.params) {
                const auto w = db::toWire(q.ParamByName(p));
                oids.push_back(w.oid);
                valores.push_back(w.data);
            }
            auto [it, novo] = porTexto.emplace(tr.statement.text, fontes.size());
            if (novo) fontes.push_back({fonte, tr.statement.text, oids, {}, 0});
            fontes[it->second].valores.push_back(std::move(valores));
            // Opened here to time it (the run's own Open then finds it open): a source read whole
            // costs its rows, a forward-only one its first batch.
            const auto t = Clock::now();
            q.Open();
            fontes[it->second].segundos += desde(t);
        };
    }
    db::Query q(banco);
    q.SQL.SetText("SELECT codigo_empresa, data_inicial, data_final, codigo_conta_contabil, e.gera_bloco_1010_efd_fiscal"
                  "  FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e USING (codigo_empresa)"
                  " WHERE a.id_apuracao_icms = :id");
    q.ParamByName("id").AsInteger(id);
    q.Open();
    auto* f = ui::CreateForm<TF_ExportacaoEFD316>(
        nullptr, static_cast<int>(q.FieldByName("CODIGO_EMPRESA").AsInteger()), id,
        static_cast<int>(q.FieldByName("GERA_BLOCO_1010_EFD_FISCAL").AsInteger()),
        q.FieldByName("DATA_INICIAL").AsDateTime(), q.FieldByName("DATA_FINAL").AsDateTime(), caminho,
        q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
    q.Close();
    f->Show();
    const auto inicio = Clock::now();
    static_cast<QToolButton*>(f->B_Imprime)->click();
    const double s = desde(inicio);
    const bool gerado = f->Resultado() == frame::ResultadoExportacao::Gerado;
    f->Free();
    efd::Execucao::AoAbrir = nullptr;
    if (!gerado) {
        std::fprintf(stderr, "efd_bench: the exporter did not generate %s\n", caminho.c_str());
        return 1;
    }
    if (plano) gravaPlano(plano, fontes);
    std::printf("%.6f\n", s);
    return 0;
}

struct Contagem {
    long linhas = 0;
    long long bytes = 0;
};

Contagem contaArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    Contagem c;
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        const auto n = in.gcount();
        c.bytes += n;
        for (std::streamsize i = 0; i < n; ++i)
            c.linhas += buf[i] == '\n';
    }
    return c;
}

struct Rodada {
    double segundos = 0;
    double rssMb = 0;
};

// Starts this program as the child and waits for it; its peak RSS comes from wait4.
Rodada exportador(const std::string& eu, int id, const std::string& caminho, const char* plano) {
    const auto saida = std::filesystem::temp_directory_path() / ("efd_bench_filho_" + std::to_string(getpid()));
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::FILE* out = std::freopen(saida.c_str(), "w", stdout);
        if (!out) _exit(127);
        const std::string sid = std::to_string(id);
        std::vector<const char*> args{eu.c_str(), "--child", sid.c_str(), caminho.c_str()};
        if (plano) args.push_back(plano);
        args.push_back(nullptr);
        execv(eu.c_str(), const_cast<char* const*>(args.data()));
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    if (wait4(pid, &estado, 0, &uso) != pid) throw std::runtime_error("wait4 failed");
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error("the exporter's run failed (see above)");
    std::ifstream in(saida);
    Rodada r;
    in >> r.segundos;
    std::filesystem::remove(saida);
    r.rssMb = static_cast<double>(uso.ru_maxrss) / 1024.0;
    return r;
}

// What the floor runs for one source: the statement itself for a source opened once (a source read
// for the month, which the run opens once, among them), else the statement under a lateral join over
// its openings' values, bound as text arrays. A statement whose parameters stand where no lateral
// reference may (inside a subquery of its own FROM) runs as one prepared statement per opening
// instead. Openings with the same values are read once: their rows are the same.
struct Consulta {
    std::string nome;
    std::string texto;
    std::vector<unsigned> oids;
    std::vector<std::optional<std::string>> valores;
    std::string preparada;
    std::vector<std::vector<std::optional<std::string>>> porAbertura;
    std::string forma; // how the floor reads it, for the listing of its share
};

PGresult* exige(PGconn* c, PGresult* r, const std::string& oque) {
    const auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        std::string e = oque + ": " + PQerrorMessage(c);
        PQclear(r);
        throw std::runtime_error(e);
    }
    return r;
}

std::string elementoArray(const std::optional<std::string>& v) {
    if (!v) return "NULL";
    std::string s = "\"";
    for (char ch : *v) {
        if (ch == '"' || ch == '\\') s += '\\';
        s += ch;
    }
    return s + "\"";
}

// Whether the run opens the source first, to fill its work tables: the floor does too.
bool ehLeituraInicial(const std::string& fonte) {
    const auto& iniciais = efd316::Leiaute316().leiturasIniciais;
    return std::find(iniciais.begin(), iniciais.end(), fonte) != iniciais.end();
}

PGresult* executa(PGconn* c, const Consulta& q) {
    std::vector<const char*> v;
    for (const auto& x : q.valores)
        v.push_back(x ? x->c_str() : nullptr);
    return exige(c, PQexecParams(c, q.texto.c_str(), static_cast<int>(v.size()), q.oids.empty() ? nullptr : q.oids.data(),
                                 v.data(), nullptr, nullptr, 0),
                 q.nome);
}

std::vector<Consulta> consultas(PGconn* c, const std::vector<Fonte>& fontes) {
    std::vector<Consulta> r;
    std::map<unsigned, std::string> nomesTipo;
    static int preparadas = 0;
    // The sources that read the work tables are described with the tables filled, as the run reads them.
    PQclear(exige(c, PQexec(c, "BEGIN ISOLATION LEVEL REPEATABLE READ"), "begin"));
    PQclear(exige(c, PQexec(c, "SET LOCAL jit = off; SET LOCAL work_mem = '32MB'"), "settings"));
    PQclear(exige(c, PQexec(c, efd::kBuffersTemporarios), "settings"));
    for (const auto& fonte : fontes) {
        Fonte f = fonte;
        f.valores.clear();
        for (const auto& v : fonte.valores)
            if (std::find(f.valores.begin(), f.valores.end(), v) == f.valores.end()) f.valores.push_back(v);
        const std::string aberturas = std::to_string(fonte.valores.size()) + " openings" +
                                      (f.valores.size() < fonte.valores.size()
                                           ? ", " + std::to_string(f.valores.size()) + " distinct"
                                           : std::string());
        if (f.valores.size() == 1 || f.oids.empty()) {
            r.push_back({f.nome, f.texto, f.oids, f.oids.empty() ? decltype(Consulta::valores){} : f.valores[0], {}, {},
                         "once (" + aberturas + ")"});
            if (ehLeituraInicial(f.nome)) PQclear(executa(c, r.back()));
            continue;
        }
        // The types the server gives the parameters where they stand.
        PQclear(exige(c, PQprepare(c, "", f.texto.c_str(), static_cast<int>(f.oids.size()), f.oids.data()),
                      f.nome + " (prepare)"));
        PGresult* d = exige(c, PQdescribePrepared(c, ""), f.nome + " (describe)");
        std::vector<std::string> tipos;
        for (int i = 0; i < PQnparams(d); ++i) {
            const unsigned oid = PQparamtype(d, i);
            auto& nome = nomesTipo[oid];
            if (nome.empty()) {
                const std::string s = std::to_string(oid);
                const char* v[] = {s.c_str()};
                PGresult* t = exige(c, PQexecParams(c, "SELECT format_type($1::oid, NULL)", 1, nullptr, v, nullptr,
                                                    nullptr, 0), "format_type");
                nome = PQgetvalue(t, 0, 0);
                PQclear(t);
            }
            tipos.push_back(nome);
        }
        PQclear(d);
        std::string corpo = f.texto;
        while (!corpo.empty() && (corpo.back() == ';' || std::isspace(static_cast<unsigned char>(corpo.back()))))
            corpo.pop_back();
        std::string trocado;
        const std::regex marca(R"(\$([0-9]+))");
        auto pos = std::sregex_iterator(corpo.begin(), corpo.end(), marca);
        std::size_t fim = 0;
        for (; pos != std::sregex_iterator(); ++pos) {
            const auto& m = *pos;
            const int k = std::stoi(m[1].str());
            trocado += corpo.substr(fim, static_cast<std::size_t>(m.position(0)) - fim);
            trocado += "(p.a" + std::to_string(k) + "::" + tipos.at(static_cast<std::size_t>(k - 1)) + ")";
            fim = static_cast<std::size_t>(m.position(0) + m.length(0));
        }
        trocado += corpo.substr(fim);
        std::string arrays, colunas;
        Consulta q{f.nome, {}, {}, {}, {}, {}, "lateral (" + aberturas + ")"};
        for (std::size_t k = 0; k < tipos.size(); ++k) {
            arrays += (k ? ", $" : "$") + std::to_string(k + 1) + "::text[]";
            colunas += (k ? ", a" : "a") + std::to_string(k + 1);
            std::string a = "{";
            for (std::size_t l = 0; l < f.valores.size(); ++l)
                a += (l ? "," : "") + elementoArray(f.valores[l][k]);
            q.valores.push_back(a + "}");
            q.oids.push_back(0);
        }
        q.texto = "SELECT s.* FROM unnest(" + arrays + ") AS p(" + colunas + ") CROSS JOIN LATERAL (" + trocado +
                  "\n) AS s";
        // In the transaction a failed statement would end it: the test has a savepoint of its own.
        PQclear(exige(c, PQexec(c, "SAVEPOINT teste_lateral"), "savepoint"));
        PGresult* teste = PQprepare(c, "", q.texto.c_str(), static_cast<int>(q.oids.size()), q.oids.data());
        const bool lateral = PQresultStatus(teste) == PGRES_COMMAND_OK;
        PQclear(teste);
        PQclear(exige(c, PQexec(c, lateral ? "RELEASE SAVEPOINT teste_lateral" : "ROLLBACK TO SAVEPOINT teste_lateral"), "savepoint"));
        if (!lateral) {
            q = Consulta{f.nome, {}, {}, {}, "floor" + std::to_string(++preparadas), f.valores,
                         "per opening (" + aberturas + ")"};
            PQclear(exige(c, PQprepare(c, q.preparada.c_str(), f.texto.c_str(), static_cast<int>(f.oids.size()),
                                       f.oids.data()),
                          f.nome + " (prepare)"));
        }
        r.push_back(std::move(q));
    }
    PQclear(exige(c, PQexec(c, "COMMIT"), "commit"));
    return r;
}

struct Piso {
    double segundos = 0;
    long linhas = 0;
    long long bytes = 0;
    // Per floor query, in the list's order.
    std::vector<double> segundosPorConsulta;
    std::vector<long> linhasPorConsulta;
};

Piso piso(PGconn* c, const std::vector<Consulta>& lista, const std::string& caminho) {
    Piso p;
    std::FILE* out = std::fopen(caminho.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + caminho);
    const auto inicio = Clock::now();
    PQclear(exige(c, PQexec(c, "BEGIN ISOLATION LEVEL REPEATABLE READ"), "begin"));
    PQclear(exige(c, PQexec(c, "SET LOCAL jit = off; SET LOCAL work_mem = '32MB'"), "settings"));
    PQclear(exige(c, PQexec(c, efd::kBuffersTemporarios), "settings"));
    std::string linha;
    auto escreve = [&](PGresult* r) {
        const int linhas = PQntuples(r), colunas = PQnfields(r);
        for (int i = 0; i < linhas; ++i) {
            linha.clear();
            for (int j = 0; j < colunas; ++j) {
                if (j) linha += '|';
                linha.append(PQgetvalue(r, i, j), static_cast<std::size_t>(PQgetlength(r, i, j)));
            }
            linha += "\r\n";
            std::fwrite(linha.data(), 1, linha.size(), out);
            p.bytes += static_cast<long long>(linha.size());
        }
        p.linhas += linhas;
        PQclear(r);
    };
    for (const auto& q : lista) {
        const auto t = Clock::now();
        const long antes = p.linhas;
        const auto mede = [&] {
            p.segundosPorConsulta.push_back(desde(t));
            p.linhasPorConsulta.push_back(p.linhas - antes);
        };
        if (!q.preparada.empty()) {
            for (const auto& abertura : q.porAbertura) {
                std::vector<const char*> v;
                for (const auto& x : abertura)
                    v.push_back(x ? x->c_str() : nullptr);
                escreve(exige(c, PQexecPrepared(c, q.preparada.c_str(), static_cast<int>(v.size()), v.data(), nullptr,
                                                nullptr, 0),
                              q.nome));
            }
            mede();
            continue;
        }
        escreve(executa(c, q));
        mede();
    }
    PQclear(exige(c, PQexec(c, "COMMIT"), "commit"));
    std::fclose(out);
    p.segundos = desde(inicio);
    return p;
}

std::string carga() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

int apuracao(PGconn* c, const char* inicio) {
    const char* v[] = {inicio};
    PGresult* r = exige(c, PQexecParams(c, "SELECT id_apuracao_icms FROM norda_fis.apuracao_icms"
                                           " WHERE codigo_empresa = 1 AND tipo = 'P' AND data_inicial = $1::date",
                                        1, nullptr, v, nullptr, nullptr, 0), "assessment");
    if (PQntuples(r) != 1) throw std::runtime_error(std::string("no assessment of ") + inicio + ": run scripts/db bench-efd");
    const int id = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    return id;
}

// The item lines the month's C170 must list, counted from the notes the generator wrote: lines with a
// positive quantity of the C100 notes of the company group in the period (incoming by entry date,
// outgoing by issue date) whose model lists items in C170 (01, 1B, 04, 55), less the NF-e the
// company issued itself (the tax authority holds their items) and the notes the generator cancels
// (status 101) or has denied (110).
const char* const sqlItensC170 =
    "SELECT count(*)"
    "  FROM norda_nfe.nota_fiscal n"
    "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
    " WHERE n.codigo_empresa IN (SELECT g.codigo_empresa"
    "                              FROM norda_fis.empresa g, norda_fis.empresa e"
    "                             WHERE e.codigo_empresa = $1::int"
    "                               AND trim(g.cgc) = trim(e.cgc)"
    "                               AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual))"
    "   AND CASE n.tipo_documento WHEN 0 THEN n.data_saida_entrada ELSE n.data_emissao END >= $2::date"
    "   AND CASE n.tipo_documento WHEN 0 THEN n.data_saida_entrada ELSE n.data_emissao END < $3::date + 1"
    "   AND n.modelo IN ('01', '1B', '04', '55')"
    "   AND NOT (n.modelo = '55' AND n.emitente = 0)"
    "   AND n.codigo_status_sefaz IS DISTINCT FROM 101"
    "   AND n.codigo_status_sefaz IS DISTINCT FROM 110"
    "   AND i.quantidade > 0";

// The assessment's company and period, as text.
struct Periodo {
    std::string empresa, inicio, fim;
};

Periodo periodo(PGconn* c, int id) {
    const std::string sid = std::to_string(id);
    const char* v[] = {sid.c_str()};
    PGresult* r = exige(c, PQexecParams(c, "SELECT codigo_empresa, data_inicial::date::text, data_final::date::text"
                                           "  FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = $1::int",
                                        1, nullptr, v, nullptr, nullptr, 0), "assessment");
    Periodo p{PQgetvalue(r, 0, 0), PQgetvalue(r, 0, 1), PQgetvalue(r, 0, 2)};
    PQclear(r);
    return p;
}

long itensC170(PGconn* c, int id) {
    const Periodo p = periodo(c, id);
    const char* w[] = {p.empresa.c_str(), p.inicio.c_str(), p.fim.c_str()};
    PGresult* r = exige(c, PQexecParams(c, sqlItensC170, 3, nullptr, w, nullptr, nullptr, 0), "qualifying C170 items");
    const long n = std::atol(PQgetvalue(r, 0, 0));
    PQclear(r);
    return n;
}

// The month's raw base: the notes of the company group issued or entered in the period, their item
// lines, the participants and the products they name, each read whole by plain COPY. COPY takes no
// parameters: the company and the period are this connection's settings, bound when set.
const char* const sqlNotasDoMes =
    "SELECT n.* FROM norda_nfe.nota_fiscal n"
    " WHERE n.codigo_empresa IN (SELECT g.codigo_empresa"
    "                              FROM norda_fis.empresa g, norda_fis.empresa e"
    "                             WHERE e.codigo_empresa = current_setting('efd_bench.empresa')::int"
    "                               AND (g.codigo_empresa = e.codigo_empresa"
    "                                    OR (trim(g.cgc) = trim(e.cgc)"
    "                                        AND trim(g.inscricao_estadual) = trim(e.inscricao_estadual))))"
    "   AND (n.data_emissao >= current_setting('efd_bench.inicio')::timestamp"
    "        AND n.data_emissao < current_setting('efd_bench.fim')::timestamp + interval '1 day'"
    "     OR n.data_saida_entrada >= current_setting('efd_bench.inicio')::timestamp"
    "        AND n.data_saida_entrada < current_setting('efd_bench.fim')::timestamp + interval '1 day')";

struct LeituraBase {
    double segundos = 0;
    long linhas = 0;
    long long bytes = 0;
};

LeituraBase leituraBase(PGconn* c, int id) {
    const Periodo p = periodo(c, id);
    const char* v[] = {p.empresa.c_str(), p.inicio.c_str(), p.fim.c_str()};
    PQclear(exige(c, PQexecParams(c, "SELECT set_config('efd_bench.empresa', $1, false),"
                                     " set_config('efd_bench.inicio', $2, false), set_config('efd_bench.fim', $3, false)",
                                  3, nullptr, v, nullptr, nullptr, 0),
                  "raw read settings"));
    const std::string notas = sqlNotasDoMes;
    const std::string itens = "SELECT i.* FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal IN (SELECT n.id_nota_fiscal FROM (" +
                              notas + ") n)";
    const std::string partes[] = {
        notas,
        itens,
        "SELECT en.* FROM norda_ven.entidade en WHERE en.codigo_entidade IN (SELECT n.id_entidade FROM (" + notas + ") n)",
        "SELECT pr.* FROM norda_ven.produto pr WHERE pr.codigo_produto IN (SELECT i.codigo_produto FROM (" + itens + ") i)",
    };
    LeituraBase l;
    const auto inicio = Clock::now();
    for (const auto& parte : partes) {
        PGresult* r = PQexec(c, ("COPY (" + parte + ") TO STDOUT").c_str());
        if (PQresultStatus(r) != PGRES_COPY_OUT) exige(c, r, "raw read");
        PQclear(r);
        char* buf = nullptr;
        int n = 0;
        while ((n = PQgetCopyData(c, &buf, 0)) > 0) {
            l.bytes += n;
            ++l.linhas;
            PQfreemem(buf);
        }
        if (n == -2) throw std::runtime_error(std::string("raw read: ") + PQerrorMessage(c));
        PQclear(exige(c, PQgetResult(c), "raw read"));
    }
    l.segundos = desde(inicio);
    return l;
}

// The checks of a file; prints each, gives whether all passed.
bool verificaArquivo(PGconn* c, int id, const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    const std::string arquivo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto bloco9 = efdtest::Bloco9Consistente(arquivo);
    std::printf("check block 9: %s\n", bloco9 ? "passed" : ("FAILED, " + std::string(bloco9.message())).c_str());
    long linhasC170 = 0;
    for (std::size_t p = 0; (p = arquivo.find("|C170|", p)) != std::string::npos; p += 6)
        linhasC170 += p == 0 || arquivo[p - 1] == '\n';
    const long qualificam = itensC170(c, id);
    const bool c170 = linhasC170 == qualificam;
    std::printf("check C170: %ld lines, %ld qualifying item lines generated: %s\n", linhasC170, qualificam,
                c170 ? "passed" : "FAILED");
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    const bool blocoE = efdtest::TodasIguais(regras);
    std::printf("check block E against the documents: %s\n%s", blocoE ? "passed" : "FAILED",
                efdtest::TabelaRegras(regras).c_str());
    bool totais = true;
    for (const auto& r : efdtest::VerificaTotais(arquivo)) {
        const std::string estado =
            r.falhas.empty() ? "passed" : "FAILED " + std::to_string(r.falhas.size()) + ", first " + r.falhas[0];
        std::printf("check totals %-64s %7ld checked: %s\n", r.regra.c_str(), r.verificados, estado.c_str());
        totais = totais && r.falhas.empty();
    }
    return bloco9 && c170 && blocoE && totais;
}

struct Mes {
    const char* titulo;
    int id = 0;
    std::string arquivo, arquivoPiso, plano;
    std::vector<Consulta> consultas;
    double melhorExportador = 1e300, melhorPiso = 1e300, rssMb = 0;
    std::vector<double> melhorPorConsulta; // each floor query's best of the rounds
    LeituraBase base;                      // the raw base read, its best of the rounds
    Contagem exportado;
    Piso lido;
};

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
            return filho(std::atoi(argv[2]), argv[3], argc >= 5 ? argv[4] : nullptr);
        const std::string eu = std::filesystem::read_symlink("/proc/self/exe").string();
        const auto saida = std::filesystem::path(FISKEL_SOURCE_DIR) / "out" / "bench";
        // A folder of this run's own for its other files, removed at the end.
        std::string modelo = (std::filesystem::temp_directory_path() / "efd_bench.XXXXXX").string();
        if (!mkdtemp(modelo.data())) throw std::runtime_error("cannot make a temporary folder");
        const std::filesystem::path tmp = modelo;
        std::filesystem::create_directories(saida);
        PGconn* c = PQconnectdb(conninfo().c_str());
        if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(std::string("connection: ") + PQerrorMessage(c));
        PQclear(exige(c, PQexec(c, "SET client_encoding TO 'WIN1252'"), "encoding"));
        std::printf("load at start: %s (%u cores)\n", carga().c_str(), std::thread::hardware_concurrency());
        std::vector<Mes> meses(2);
        meses[0].titulo = "100k";
        meses[0].id = apuracao(c, "2023-06-01");
        meses[0].arquivo = (saida / "efd-100k.txt").string();
        meses[1].titulo = "1k";
        meses[1].id = apuracao(c, "2023-05-01");
        meses[1].arquivo = (tmp / "efd-1k.txt").string();
        for (auto& m : meses) {
            m.arquivoPiso = (tmp / ("floor-" + std::string(m.titulo) + ".txt")).string();
            m.plano = (tmp / ("plan-" + std::string(m.titulo))).string();
            const auto t = Clock::now();
            exportador(eu, m.id, m.arquivo, m.plano.c_str());
            auto fontes = lePlano(m.plano);
            std::vector<const Fonte*> pesadas;
            for (const auto& f : fontes)
                pesadas.push_back(&f);
            std::sort(pesadas.begin(), pesadas.end(), [](auto* a, auto* b) { return a->segundos > b->segundos; });
            for (std::size_t i = 0; i < std::min<std::size_t>(pesadas.size(), 10); ++i)
                std::printf("      %-24s %6zu openings %8.3f s\n", pesadas[i]->nome.c_str(), pesadas[i]->valores.size(),
                            pesadas[i]->segundos);
            m.consultas = consultas(c, fontes);
            std::printf("%-5s sources noted: %zu floor queries (first run, not timed: %.1f s)\n", m.titulo,
                        m.consultas.size(), desde(t));
        }
        for (int volta = 0; volta < 2; ++volta) {
            for (auto& m : meses) {
                const Rodada r = exportador(eu, m.id, m.arquivo, nullptr);
                m.melhorExportador = std::min(m.melhorExportador, r.segundos);
                m.rssMb = std::max(m.rssMb, r.rssMb);
                const Piso p = piso(c, m.consultas, m.arquivoPiso);
                m.melhorPiso = std::min(m.melhorPiso, p.segundos);
                m.lido = p;
                m.melhorPorConsulta.resize(p.segundosPorConsulta.size(), 1e300);
                for (std::size_t i = 0; i < p.segundosPorConsulta.size(); ++i)
                    m.melhorPorConsulta[i] = std::min(m.melhorPorConsulta[i], p.segundosPorConsulta[i]);
                const LeituraBase b = leituraBase(c, m.id);
                if (volta == 0 || b.segundos < m.base.segundos) m.base = b;
                std::printf("%-5s round %d: exporter %8.3f s (peak RSS %.1f MB), floor %8.3f s, raw read %8.3f s\n",
                            m.titulo, volta + 1, r.segundos, r.rssMb, p.segundos, b.segundos);
                std::fflush(stdout);
            }
        }
        for (auto& m : meses) {
            m.exportado = contaArquivo(m.arquivo);
            std::printf("%-5s exporter %8.3f s %8ld lines %11lld bytes  peak RSS %.1f MB\n", m.titulo,
                        m.melhorExportador, m.exportado.linhas, m.exportado.bytes, m.rssMb);
            std::printf("%-5s floor    %8.3f s %8ld rows  %11lld bytes\n", m.titulo, m.melhorPiso, m.lido.linhas,
                        m.lido.bytes);
            std::printf("%-5s raw read %8.3f s %8ld rows  %11lld bytes  (notes, items, participants, products by COPY)\n",
                        m.titulo, m.base.segundos, m.base.linhas, m.base.bytes);
            std::printf("%-5s exporter / raw read %.2f, exporter / floor %.2f\n", m.titulo,
                        m.melhorExportador / m.base.segundos, m.melhorExportador / m.melhorPiso);
        }
        // The floor's share per source on the 100,000-item month, the largest first.
        const Mes& grande = meses[0];
        std::vector<std::size_t> ordem(grande.consultas.size());
        for (std::size_t i = 0; i < ordem.size(); ++i)
            ordem[i] = i;
        std::sort(ordem.begin(), ordem.end(),
                  [&](auto a, auto b) { return grande.melhorPorConsulta[a] > grande.melhorPorConsulta[b]; });
        double soma = 0;
        for (double s : grande.melhorPorConsulta)
            soma += s;
        std::printf("100k  floor per query (best of two; sum %.3f s):\n", soma);
        for (auto i : ordem)
            std::printf("      %-24s %8.3f s %5.1f %% %8ld rows  %s\n", grande.consultas[i].nome.c_str(),
                        grande.melhorPorConsulta[i], 100 * grande.melhorPorConsulta[i] / soma,
                        grande.lido.linhasPorConsulta[i], grande.consultas[i].forma.c_str());
        std::printf("peak RSS 100k - 1k: %+.1f MB\n", meses[0].rssMb - meses[1].rssMb);
        std::printf("load at end: %s\n", carga().c_str());
        std::printf("file: %s\n", meses[0].arquivo.c_str());
        const bool passou = verificaArquivo(c, meses[0].id, meses[0].arquivo);
        PQfinish(c);
        std::filesystem::remove_all(tmp);
        std::printf("ratio %.2f\n", meses[0].melhorExportador / meses[0].melhorPiso);
        return passou ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "efd_bench: %s\n", e.what());
        return 1;
    }
}

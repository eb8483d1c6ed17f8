// The cost of the database layer over libpq: close, bind, open and read one row of a one-row query,
// 100,000 times through db::Query and the same with a raw prepared statement. Prints both and,
// as its last line, "ratio X.XX" (layer time / raw time).
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCycles = 100000;
constexpr const char* kSetup = "create temp table bench_item as select 1 as id, 'linha'::varchar(20) as nome, "
                               "12.34::numeric(15,2) as valor";

std::string conninfo() {
    const char* path = std::getenv("FISKEL_DB_INFO");
    if (!path) throw std::runtime_error("FISKEL_DB_INFO is not set: run through scripts/bench db");
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error(std::string("cannot read ") + path);
    return line;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double runLayer(const std::string& info, long long& checksum) {
    db::Database database("Bench");
    database.Params = {"SERVER NAME=" + info};
    database.Open();
    database.Execute(kSetup);
    db::Query q(database);
    q.SQL.SetText("select id, nome, valor from bench_item where id = :id");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) {
        q.Close();
        q.ParamByName("id").AsInteger(1);
        q.Open();
        checksum += q.Fields(0).AsInteger() + static_cast<long long>(q.Fields(1).AsString().size()) +
                    static_cast<long long>(q.Fields(2).AsDecimal().str().size());
    }
    return seconds(start);
}

double runRaw(const std::string& info, long long& checksum) {
    PGconn* c = PQconnectdb(info.c_str());
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
    PQclear(PQexec(c, kSetup));
    PQclear(PQprepare(c, "q", "select id, nome, valor from bench_item where id = $1", 1, nullptr));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) {
        const std::string id = std::to_string(1);
        const char* values[] = {id.c_str()};
        PGresult* r = PQexecPrepared(c, "q", 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) throw std::runtime_error("raw query failed");
        checksum += std::atoll(PQgetvalue(r, 0, 0)) + static_cast<long long>(std::string(PQgetvalue(r, 0, 1)).size()) +
                    static_cast<long long>(std::string(PQgetvalue(r, 0, 2)).size());
        PQclear(r);
    }
    const double t = seconds(start);
    PQfinish(c);
    return t;
}

} // namespace

int main() {
    try {
        const std::string info = conninfo();
        long long rawSum = 0, layerSum = 0;
        // Warm both paths once, then measure each twice and keep the better run.
        double raw = runRaw(info, rawSum), layer = runLayer(info, layerSum);
        raw = std::min(raw, runRaw(info, rawSum));
        layer = std::min(layer, runLayer(info, layerSum));
        if (rawSum != layerSum) throw std::runtime_error("the two paths read different values");
        std::printf("cycles        %d (close, bind, open, read one row)\n", kCycles);
        std::printf("raw libpq     %.3f s  (%.1f us/cycle)\n", raw, raw * 1e6 / kCycles);
        std::printf("db::Query     %.3f s  (%.1f us/cycle)\n", layer, layer * 1e6 / kCycles);
        std::printf("ratio %.2f\n", layer / raw);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
        return 1;
    }
}

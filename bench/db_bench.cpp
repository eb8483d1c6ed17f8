// The cost of the database layer over libpq: close, bind, open and read one row of a one-row query,
// 100,000 times through db::Query and the same with a raw prepared statement, on connections of
// their own, taking turns cycle by cycle. Prints both and, as its last line, "ratio X.XX" (layer
// time / raw time).
// Before that, a month of item lines (100,000 rows of 37 columns, the shape of the EFD's C170) read
// forward only through db::Query and through raw libpq in single-row mode: time, ratio and peak RSS
// against an empty read; and the same rows read whole, for comparison.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kCycles = 100000;
constexpr int kWarmUp = 1000;
constexpr const char* kSetup = "create temp table bench_item as select 1 as id, 'linha'::varchar(20) as nome, "
                               "12.34::numeric(15,2) as valor";
constexpr const char* kSelect = "select id, nome, valor from bench_item where id = :id";
constexpr const char* kSelectRaw = "select id, nome, valor from bench_item where id = $1";

std::string conninfo() {
    const char* path = std::getenv("FISKEL_DB_INFO");
    if (!path) throw std::runtime_error("FISKEL_DB_INFO is not set: run through scripts/bench db");
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error(std::string("cannot read ") + path);
    return line;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// CPU time of this thread: the client's own work, without the waits for the server.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class Layer {
public:
    explicit Layer(const std::string& info) : database_("Bench"), q_(database_) {
        database_.Params = {"SERVER NAME=" + info};
        database_.Open();
        database_.Execute(kSetup);
        q_.SQL.SetText(kSelect);
    }
    double run(int cycles, long long& checksum) {
        const auto start = Clock::now();
        for (int i = 0; i < cycles; ++i) {
            q_.Close();
            q_.ParamByName("id").AsInteger(1);
            q_.Open();
            checksum += q_.Fields(0).AsInteger() + static_cast<long long>(q_.Fields(1).AsString().size()) +
                        static_cast<long long>(q_.Fields(2).AsDecimal().str().size());
        }
        return seconds(start);
    }

private:
    db::Database database_;
    db::Query q_;
};

class Raw {
public:
    explicit Raw(const std::string& info) : c_(PQconnectdb(info.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
        PQclear(PQexec(c_, kSetup));
        PQclear(PQprepare(c_, "q", kSelectRaw, 1, nullptr));
    }
    ~Raw() { PQfinish(c_); }
    double run(int cycles, long long& checksum) {
        const auto start = Clock::now();
        for (int i = 0; i < cycles; ++i) {
            const std::string id = std::to_string(1);
            const char* values[] = {id.c_str()};
            PGresult* r = PQexecPrepared(c_, "q", 1, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) throw std::runtime_error("raw query failed");
            checksum += std::atoll(PQgetvalue(r, 0, 0)) +
                        static_cast<long long>(std::string(PQgetvalue(r, 0, 1)).size()) +
                        static_cast<long long>(std::string(PQgetvalue(r, 0, 2)).size());
            PQclear(r);
        }
        return seconds(start);
    }

private:
    PGconn* c_;
};

// A large result read whole: the layer converts every value to its kind, raw libpq only hands texts.
constexpr const char* kLarge = "select g as id, 'item ' || g as nome, (g * 1.25)::numeric(15,2) as valor, "
                               "date '2024-01-01' + (g % 365) as emissao from generate_series(1, 200000) g";

double largeLayer(const std::string& info, long long& checksum) {
    db::Database database("BenchLarge");
    database.Params = {"SERVER NAME=" + info};
    database.Open();
    db::Query q(database);
    q.SQL.SetText(kLarge);
    const auto start = Clock::now();
    q.Open();
    for (; !q.Eof(); q.Next())
        checksum += q.Fields(0).AsInteger() + static_cast<long long>(q.Fields(1).AsString().size());
    return seconds(start);
}

double largeRaw(const std::string& info, long long& checksum) {
    PGconn* c = PQconnectdb(info.c_str());
    const auto start = Clock::now();
    PGresult* r = PQexec(c, kLarge);
    for (int i = 0; i < PQntuples(r); ++i)
        checksum += std::atoll(PQgetvalue(r, i, 0)) + static_cast<long long>(std::string(PQgetvalue(r, i, 1)).size());
    PQclear(r);
    const double t = seconds(start);
    PQfinish(c);
    return t;
}

// 37 columns of the kinds an item line has: texts, codes, quantities, money, dates.
std::string itemLines(int rows) {
    static const char* kinds[] = {"'C170'", "g", "'ITEM' || lpad(g::text, 8, '0')", "'Descrição complementar ' || g",
                                  "(g * 1.12345)::numeric(15,5)", "'UN'", "(g * 10.25)::numeric(15,2)",
                                  "date '2024-01-01' + (g % 31)", "(g % 7)::numeric(15,2)", "'000'"};
    std::string sql = "select ";
    for (int c = 0; c < 37; ++c)
        sql += std::string(c ? ", " : "") + kinds[c % 10] + " as c" + std::to_string(c);
    return sql + " from generate_series(1, " + std::to_string(rows) + ") g";
}

// Peak resident memory since the last reset, in MB.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Read {
    double seconds = 0;
    double peak = 0;
    long long rows = 0, bytes = 0;
};

Read layerRead(db::Database& database, const std::string& sql, bool forwardOnly) {
    resetPeak();
    Read out;
    db::Query q(database);
    q.SQL.SetText(sql);
    q.UniDirectional = forwardOnly;
    const auto start = Clock::now();
    for (q.Open(); !q.Eof(); q.Next()) {
        ++out.rows;
        for (int i = 0; i < q.FieldCount(); ++i)
            out.bytes += q.Fields(i).IsNull() ? 0 : 1;
    }
    q.Close();
    out.seconds = seconds(start);
    out.peak = peakMb();
    return out;
}

Read rawRead(PGconn* c, const std::string& sql) {
    resetPeak();
    Read out;
    const auto start = Clock::now();
    if (!PQsendQuery(c, sql.c_str()) || !PQsetSingleRowMode(c)) throw std::runtime_error(PQerrorMessage(c));
    while (PGresult* r = PQgetResult(c)) {
        const auto st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE) {
            ++out.rows;
            for (int i = 0; i < PQnfields(r); ++i)
                out.bytes += PQgetisnull(r, 0, i) ? 0 : 1;
        } else if (st != PGRES_TUPLES_OK) {
            std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(msg);
        }
        PQclear(r);
    }
    out.seconds = seconds(start);
    out.peak = peakMb();
    return out;
}

void itemLinesCase(const std::string& info) {
    constexpr int kRows = 100000;
    const std::string sql = itemLines(kRows);
    db::Database database("BenchStream");
    database.Params = {"SERVER NAME=" + info};
    database.Open();
    PGconn* raw = PQconnectdb(info.c_str());
    if (PQstatus(raw) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(raw));
    layerRead(database, itemLines(1000), true); // warm both paths up
    rawRead(raw, itemLines(1000));
    const Read empty = layerRead(database, itemLines(0), true);
    // Best of three each, alternating, so a busy moment of the machine falls on both alike.
    Read stream, rawBest, inTx;
    for (int i = 0; i < 3; ++i) {
        const Read s = layerRead(database, sql, true);
        if (i == 0 || s.seconds < stream.seconds) stream = s;
        const Read r = rawRead(raw, sql);
        if (i == 0 || r.seconds < rawBest.seconds) rawBest = r;
        database.StartTransaction();
        const Read t = layerRead(database, sql, true);
        database.Rollback();
        if (i == 0 || t.seconds < inTx.seconds) inTx = t;
    }
    if (stream.rows != kRows || rawBest.rows != kRows || stream.bytes != rawBest.bytes)
        throw std::runtime_error("the streamed and the raw read saw different rows");
    const Read whole = layerRead(database, sql, false);
    PQfinish(raw);
    std::printf("item lines    %d rows x 37 columns, forward only\n", kRows);
    std::printf("  raw libpq (single-row mode)      %.3f s, peak RSS %.1f MB\n", rawBest.seconds, rawBest.peak);
    std::printf("  db::Query streamed               %.3f s, peak RSS %.1f MB (empty read %.1f MB: +%.1f MB)\n",
                stream.seconds, stream.peak, empty.peak, stream.peak - empty.peak);
    std::printf("  db::Query streamed in a transaction %.3f s, peak RSS %.1f MB\n", inTx.seconds, inTx.peak);
    std::printf("  db::Query read whole             %.3f s, peak RSS %.1f MB\n", whole.seconds, whole.peak);
    std::printf("  streamed ratio %.2f (outside a transaction), %.2f (inside one)\n", stream.seconds / rawBest.seconds,
                inTx.seconds / rawBest.seconds);
}

} // namespace

int main() {
    try {
        const std::string info = conninfo();
        itemLinesCase(info);
        Raw raw(info);
        Layer layer(info);
        long long rawSum = 0, layerSum = 0;
        raw.run(kWarmUp, rawSum);
        layer.run(kWarmUp, layerSum);
        double rawTime = 0, layerTime = 0;
        // Cycle by cycle in turn: the machine's moods (other processes, wake-up latency) fall on both alike.
        double rawCpu = 0, layerCpu = 0;
        for (int done = 0; done < kCycles; ++done) {
            double c = cpuSeconds();
            rawTime += raw.run(1, rawSum);
            rawCpu += cpuSeconds() - c;
            c = cpuSeconds();
            layerTime += layer.run(1, layerSum);
            layerCpu += cpuSeconds() - c;
        }
        if (rawSum != layerSum) throw std::runtime_error("the two paths read different values");

        long long rawRows = 0, layerRows = 0;
        const double bigRaw = largeRaw(info, rawRows), bigLayer = largeLayer(info, layerRows);
        if (rawRows != layerRows) throw std::runtime_error("the two paths read different rows");
        std::printf("200000 rows   raw %.3f s, db::Query %.3f s (open and walk, 4 columns)\n", bigRaw, bigLayer);
        std::printf("cycles        %d (close, bind, open, read one row)\n", kCycles);
        std::printf("raw libpq     %.3f s  (%.1f us/cycle)\n", rawTime, rawTime * 1e6 / kCycles);
        std::printf("db::Query     %.3f s  (%.1f us/cycle)\n", layerTime, layerTime * 1e6 / kCycles);
        std::printf("client CPU    raw %.1f us/cycle, db::Query %.1f us/cycle\n", rawCpu * 1e6 / kCycles,
                    layerCpu * 1e6 / kCycles);
        std::printf("ratio %.2f\n", layerTime / rawTime);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
        return 1;
    }
}

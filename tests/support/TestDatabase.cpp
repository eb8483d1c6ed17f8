#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {

struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, PgConnDeleter>;

// The line scripts/db writes: "host=... port=... user=... dbname=<template>".
struct ClusterInfo {
    std::string server; // everything but dbname
    std::string templateName;
};

ClusterInfo readClusterInfo() {
    const char* path = std::getenv("FISKEL_DB_INFO");
    if (!path || !*path)
        throw std::runtime_error("FISKEL_DB_INFO is not set: run the tests through ctest after scripts/db start");
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        throw std::runtime_error(std::string("cannot read ") + path + ": is the cluster started (scripts/db start)?");
    ClusterInfo info;
    const auto pos = line.find("dbname=");
    if (pos == std::string::npos) throw std::runtime_error(std::string("no dbname in ") + path);
    info.server = line.substr(0, pos);
    info.templateName = line.substr(pos + 7);
    while (!info.templateName.empty() && isspace(static_cast<unsigned char>(info.templateName.back())))
        info.templateName.pop_back();
    return info;
}

Conn connectOrThrow(const std::string& conninfo) {
    Conn c(PQconnectdb(conninfo.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the test cluster (" + conninfo + "): " + PQerrorMessage(c.get()));
    return c;
}

void execOrThrow(PGconn* c, const std::string& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c, sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(sql + ": " + PQerrorMessage(c));
}

std::string binaryName() {
    std::string exe;
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) exe.assign(buf, static_cast<size_t>(n));
    exe = exe.substr(exe.find_last_of('/') + 1);
    std::string safe;
    for (char ch : exe) safe += (isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(tolower(ch)) : '_');
    return safe.substr(0, 40);
}

class Database {
public:
    static Database& instance() {
        static Database db;
        return db;
    }
    const std::string& conninfo() {
        create();
        return conninfo_;
    }
    const std::string& name() {
        create();
        return name_;
    }
    void drop() {
        if (!created_) return;
        created_ = false;
        Conn admin = connectOrThrow(info_.server + "dbname=postgres options='-c client_min_messages=warning'");
        execOrThrow(admin.get(), "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
    }

private:
    void create() {
        if (created_) return;
        info_ = readClusterInfo();
        // Names start with "t_" so that scripts/db can clear those of binaries that were killed.
        name_ = "t_" + binaryName() + "_" + std::to_string(getpid());
        Conn admin = connectOrThrow(info_.server + "dbname=postgres options='-c client_min_messages=warning'");
        execOrThrow(admin.get(), "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
        execOrThrow(admin.get(), "CREATE DATABASE \"" + name_ + "\" TEMPLATE \"" + info_.templateName + "\"");
        conninfo_ = info_.server + "dbname=" + name_;
        created_ = true;
    }

    ClusterInfo info_;
    std::string name_;
    std::string conninfo_;
    bool created_ = false;
};

} // namespace

std::string conninfo() { return Database::instance().conninfo(); }
std::string databaseName() { return Database::instance().name(); }

// Called once by the test main after every test has run.
void dropDatabase() { Database::instance().drop(); }

} // namespace testsupport

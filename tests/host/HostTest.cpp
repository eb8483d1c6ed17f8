// The host's side of the handshake: the session rows it leaves, the arguments it passes, the order of the calls.
#include "host/HostSession.h"
#include "host/Plugin.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <dlfcn.h>

#include <stdexcept>

namespace {

TEST(Host, DrivesAPluginInTheHandshakeOrder) {
    host::HostSession session(testsupport::conninfo());
    session.prepare(7);
    session.writeSessionParameters({{"LANGUAGE", "3"}, {"DEFAULT COMPANY", "7"}});
    // A second write replaces the rows instead of adding to them.
    session.writeSessionParameters({{"DEFAULT COMPANY", "7"}, {"LANGUAGE", "2"}});
    {
        host::Plugin plugin(FAKE_PLUGIN);
        EXPECT_EQ(plugin.windowExport(), "Ex_F_ApuracaoIcmsIPI");
        plugin.dbSync(session.handle());
        plugin.openWindow(true);
        plugin.openWindow(false);
        auto calls =
            reinterpret_cast<const char* (*)()>(dlsym(dlopen(FAKE_PLUGIN, RTLD_NOW | RTLD_NOLOAD), "FakePluginCalls"));
        ASSERT_NE(calls, nullptr);
        plugin.libExit();
        EXPECT_STREQ(calls(), "DBSync(*BDE*DEFAULT COMPANY=7;*BDE*LANGUAGE=2) modal modeless LibExit");
    }
}

TEST(Host, CallsEntraksExportsByTheirOwnSignatures) {
    host::Plugin plugin(FAKE_ENTRAK_PLUGIN);
    EXPECT_EQ(plugin.windowExport(), "ex_categoria_nota_entrada");
    plugin.dbSync(nullptr);
    plugin.openWindow(true);
    plugin.openWindow(false);
    auto calls = reinterpret_cast<const char* (*)()>(
        dlsym(dlopen(FAKE_ENTRAK_PLUGIN, RTLD_NOW | RTLD_NOLOAD), "FakePluginCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(plugin.libExit(), 0);
    EXPECT_STREQ(calls(), "DBSync 1 0 LibExit");
}

TEST(Host, PreparesTheSessionAsThePluginsExpect) {
    host::HostSession session(testsupport::conninfo());
    session.prepare(12);
    PGresult* r = PQexec(session.handle(), "SELECT pkg_norda.get_empresa(), current_setting('norda.nls')");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "12");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "pt-BR");
    PQclear(r);
}

TEST(Host, RefusesWhatIsNoPluginAndABadConnection) {
    EXPECT_THROW(host::Plugin("/nonexistent/libnothing.so"), std::runtime_error);
    try {
        host::Plugin p("libpq.so.5");
        FAIL() << "libpq was taken for a plug-in";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing DBSync"), std::string::npos) << e.what();
    }
    try {
        host::HostSession s("host=/nonexistent port=1 user=x password=s3cret dbname=y");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

// A connection line libpq cannot read is quoted in its error: the password never reaches the text.
TEST(Host, APasswordOfAConnectionLineIsNeverPrinted) {
    const char* const linhas[] = {
        "postgresql://u:S3cr%ZZ3tPw@localhost/x",
        "postgresql://u:S3cr3tPw@[::1/x",
        "postgres://u:S3cr3tPw@/x?host=/nonexistent&port=1",
        "postgresql://u@/x?host=/nonexistent&port=1&password=S3cr3tPw",
        "postgresql://u:S3cr%253tPw@/x?host=/nonexistent&port=1",
        "host=/nonexistent port=1 password = 'S3cr3tPw s' dbname=y",
        "host=/nonexistent port=1 password=S3cr3tPw dbname='y",
    };
    for (const char* linha : linhas) {
        SCOPED_TRACE(linha);
        try {
            host::HostSession s(linha);
            FAIL() << "connected";
        } catch (const std::runtime_error& e) {
            const std::string texto = e.what();
            for (const char* parte : {"S3cr", "ZZ3tPw", "3tPw"})
                EXPECT_EQ(texto.find(parte), std::string::npos) << texto;
        }
    }
    EXPECT_EQ(host::maskPasswords("invalid percent-encoded token: \"S3cr%ZZ3tPw\"", "postgresql://u:S3cr%ZZ3tPw@h/x"),
              "invalid percent-encoded token: \"****\"");
    EXPECT_EQ(host::maskPasswords("at postgresql://ana:segredo@h/x and password=outro", ""),
              "at postgresql://ana:****@h/x and password=****");
    EXPECT_EQ(host::maskPasswords("no secret here", "host=h dbname=x"), "no secret here");
}

} // namespace

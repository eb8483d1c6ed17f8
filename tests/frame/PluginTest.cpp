// libfiskel.so as the host drives it: loaded with dlopen, handed the host's connection, asked for
// its window modal and modeless, and released. What the plug-in shows is read off its real windows.
#include "host/HostSession.h"
#include "host/Plugin.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "frame_plugin_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QWidget* topLevel(const QString& name, bool visibleOnly = false) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && (!visibleOnly || w->isVisible())) return w;
    return nullptr;
}

int countTopLevel(const QString& name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += (w->objectName() == name);
    return n;
}

using frametest::onModal;

std::string wallClockPlus(std::chrono::seconds offset) {
    const std::time_t t = std::time(nullptr) + offset.count();
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<host::HostSession>(testsupport::conninfo());
        session_->prepare(1);
        plugin_ = std::make_unique<host::Plugin>(FISKEL_PROBE);
    }
    void TearDown() override {
        plugin_.reset();
        session_.reset();
    }
    std::string value(const char* sql) {
        PGresult* r = PQexec(session_->handle(), sql);
        std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "<none>";
        PQclear(r);
        return v;
    }
    void pinServerClock(std::chrono::seconds offset) {
        session_->exec("SELECT set_config('norda.agora', $1, false)", {wallClockPlus(offset)});
    }

    std::unique_ptr<host::HostSession> session_;
    std::unique_ptr<host::Plugin> plugin_;
};

TEST_F(PluginTest, DBSyncTakesOverTheSessionRowsAndTheLanguage) {
    session_->exec("INSERT INTO norda.norda_session (name, c_value, n_value) VALUES "
                   "('*BDE*LANGUAGE', '3', 2), ('*BDE*SERVER NAME', 'demo', 1), ('*BDE*X*BDE*Y', 'v', 3)");
    session_->prepare(5);
    plugin_->dbSync(session_->handle());
    EXPECT_EQ(value("SELECT count(*) FROM norda.norda_session"), "0");
    // The host's session is adopted as it is: no role, no company set by the plug-in.
    EXPECT_EQ(value("SELECT current_user"), "postgres");
    EXPECT_EQ(value("SELECT pkg_norda.get_empresa()"), "5");

    plugin_->openWindow(false);
    QWidget* w = topLevel("F_ApuracaoIcmsIPI", true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("memParams")->toPlainText(),
              "SERVER NAME=demo\nLANGUAGE=3\nXY=v");
    EXPECT_EQ(w->findChild<QLabel*>("lblIdioma")->text(), "3");

    // A second DBSync without rows empties the list and goes back to Portuguese.
    plugin_->dbSync(session_->handle());
    plugin_->openWindow(false);
    int windows = 0;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (t->objectName() != "F_ApuracaoIcmsIPI") continue;
        ++windows;
        if (t == w) continue;
        EXPECT_EQ(t->findChild<QPlainTextEdit*>("memParams")->toPlainText(), "");
        EXPECT_EQ(t->findChild<QLabel*>("lblIdioma")->text(), "1");
    }
    EXPECT_EQ(windows, 2) << "each modeless call makes a window of its own, and both live";
}

TEST_F(PluginTest, LanguageParameterValues) {
    struct Case {
        const char* value;
        const char* language;
    };
    for (const Case& c : {Case{"2", "2"}, Case{"abc", "1"}, Case{"", "1"}, Case{"3x", "1"}}) {
        session_->writeSessionParameters({{"LANGUAGE", c.value}});
        plugin_->dbSync(session_->handle());
        plugin_->openWindow(false);
        QWidget* newest = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "F_ApuracaoIcmsIPI" && t->isVisible()) newest = t;
        ASSERT_NE(newest, nullptr);
        EXPECT_EQ(newest->findChild<QLabel*>("lblIdioma")->text(), c.language) << "LANGUAGE=" << c.value;
        newest->close();
        newest->setObjectName("closed");
    }
}

TEST_F(PluginTest, ModalWindowChecksTheServerClock) {
    plugin_->dbSync(session_->handle());
    const int before = countTopLevel("F_ApuracaoIcmsIPI");
    struct Case {
        std::chrono::seconds offset;
        bool warned;
    };
    for (const Case& c : {Case{std::chrono::hours(4), true}, Case{-std::chrono::hours(4), true},
                          Case{std::chrono::hours(2), false}, Case{-std::chrono::hours(2), false}}) {
        pinServerClock(c.offset);
        QString shown;
        const bool modal = onModal([&] { plugin_->openWindow(true); },
                                   [&](QWidget* w) {
                                       if (auto* box = qobject_cast<QMessageBox*>(w)) {
                                           shown = box->text();
                                           box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                                                        : box->buttons().first()->click();
                                       } else {
                                           shown = w->objectName();
                                           w->close();
                                       }
                                   });
        ASSERT_TRUE(modal) << c.offset.count();
        if (c.warned)
            EXPECT_EQ(shown.toStdString(), "Data/hora do servidor é muito diferente do computador local.");
        else
            EXPECT_EQ(shown.toStdString(), "F_ApuracaoIcmsIPI");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(countTopLevel("F_ApuracaoIcmsIPI"), before) << "a modal window is freed either way";
    }
}

TEST_F(PluginTest, HandlerErrorsReachTheErrorForm) {
    plugin_->dbSync(session_->handle());
    plugin_->openWindow(false);
    QWidget* w = topLevel("F_ApuracaoIcmsIPI", true);
    ASSERT_NE(w, nullptr);

    QString memo;
    const bool shown = onModal([&] { w->findChild<QAbstractButton*>("btnFalha")->click(); },
                               [&](QWidget* modal) {
                                   memo = modal->objectName() + ":" +
                                          modal->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
                                   modal->findChild<QAbstractButton*>("SpeedButton1")->click();
                               });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(memo.startsWith("F_Erro:")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("tabela_que_nao_existe")) << memo.toStdString();
    EXPECT_TRUE(w->isVisible()) << "the window stays usable";

    // The silent abort shows nothing.
    EXPECT_FALSE(onModal([&] { w->findChild<QAbstractButton*>("btnAborta")->click(); }, [](QWidget* m) { m->close(); }));
}

TEST_F(PluginTest, ErrorsInsideTheExportsReachTheHost) {
    // No open connection behind the handle: DBSync raises to its caller instead of going on.
    EXPECT_THROW(plugin_->dbSync(nullptr), std::exception);
}

TEST_F(PluginTest, LibExitFreesTheSharedFormsButTheMultiSelectLookup) {
    struct Caso {
        const char* forma;
        int depois;
    };
    const Caso casos[] = {{"F_PesquisaGlobal", 0},
                          {"F_PesquisaGlobal2", 0},
                          {"F_PesquisaGlobal5", 0},
                          {"F_Erro", 0},
                          {"F_PesquisaGlobal5Report", 1}};
    plugin_->dbSync(session_->handle());
    for (const auto& c : casos)
        EXPECT_EQ(countTopLevel(c.forma), 1) << c.forma;
    plugin_->libExit();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& c : casos)
        EXPECT_EQ(countTopLevel(c.forma), c.depois) << c.forma;
}

TEST_F(PluginTest, ReloadedOnTheHostsConnectionItKeepsPreparingAndLeavesTheHostsStatements) {
    PQclear(PQprepare(session_->handle(), "host_stmt", "SELECT 42", 0, nullptr));
    for (int round = 0; round < 3; ++round) {
        if (round > 0) plugin_ = std::make_unique<host::Plugin>(FISKEL_PROBE);
        session_->writeSessionParameters({{"LANGUAGE", "2"}});
        ASSERT_NO_THROW(plugin_->dbSync(session_->handle())) << "round " << round;
        EXPECT_EQ(value("SELECT count(*) FROM norda.norda_session"), "0") << "round " << round;
        plugin_->libExit();
        plugin_.reset(); // unloads
        EXPECT_EQ(value("SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'fk\\_%'"), "0");
        EXPECT_EQ(value("SELECT count(*) FROM pg_prepared_statements WHERE name = 'host_stmt'"), "1");
    }
}

TEST(Host, OpensThePluginOffscreenAndSavesItsWindow) {
    QTemporaryDir shots;
    QProcess host;
    host.start(ERP_HOST, {"--library", FISKEL_PLUGIN, "--modeless", "--conninfo", QString::fromStdString(testsupport::conninfo()),
                          "--shots", shots.path(), "--close-after", "400"});
    ASSERT_TRUE(host.waitForFinished(30000)) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(shots.path() + "/01-F_ApuracaoIcmsIPI.png")) << host.readAllStandardOutput().toStdString();
}

} // namespace

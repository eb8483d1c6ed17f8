// libentrak.so as the host drives it, alone and beside libfiskel.so in one process: its three
// exports, the clock check, the language, modeless lists, and two plug-ins that keep their own
// windows, keys, errors, languages and contracts, also after the other one is unloaded.
#include "host/HostSession.h"
#include "host/Plugin.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <string>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "entrak_plugin_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using frametest::onModal;

std::vector<QWidget*> topLevels(const QString& name, bool visibleOnly = true) {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && (!visibleOnly || w->isVisible())) out.push_back(w);
    return out;
}

QWidget* newest(const QString& name) {
    auto all = topLevels(name);
    return all.empty() ? nullptr : all.back();
}

QString label(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QString("<none>");
}

std::string wallClockPlus(std::chrono::seconds offset) {
    const std::time_t t = std::time(nullptr) + offset.count();
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// The modal window a step opens, closed at once; its object name, or "" when none opened.
QString modalOf(const std::function<void()>& step) {
    QString name;
    onModal(step, [&](QWidget* w) {
        name = w->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            name = box->text();
            box->buttons().first()->click();
        } else {
            w->close();
        }
    });
    return name;
}

class EntrakPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<host::HostSession>(testsupport::conninfo());
        session_->prepare(1);
        session_->exec("DROP TABLE IF EXISTS norda.probe_categoria", {});
        session_->exec("CREATE TABLE norda.probe_categoria (codigo numeric(6) PRIMARY KEY, nome varchar(40))", {});
        session_->exec("INSERT INTO norda.probe_categoria VALUES (1, 'Revenda'), (2, 'Uso e consumo'), (3, 'Ativo')",
                       {});
        // The clerk may insert, change and delete.
        session_->exec("SELECT set_config('norda.usuario', 'CLERK', false)", {});
        session_->exec("DELETE FROM norda.usuario_permissao", {});
        session_->exec("INSERT INTO norda.usuario_permissao VALUES ('CLERK', 0, 0, 0)", {});
        errosAntes_ = topLevels("F_Erro", false);
        entrak_ = std::make_unique<host::Plugin>(ENTRAK_PROBE);
    }
    void TearDown() override {
        entrak_.reset();
        session_.reset();
    }
    std::string value(const char* sql) {
        PGresult* r = PQexec(session_->handle(), sql);
        std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "<none>";
        PQclear(r);
        return v;
    }
    // The error forms made since `antes`.
    static std::vector<QWidget*> novos(const std::vector<QWidget*>& antes, const QString& name) {
        std::vector<QWidget*> out;
        for (QWidget* w : topLevels(name, false))
            if (std::find(antes.begin(), antes.end(), w) == antes.end()) out.push_back(w);
        return out;
    }

    std::unique_ptr<host::HostSession> session_;
    std::unique_ptr<host::Plugin> entrak_;
    std::vector<QWidget*> errosAntes_;
};

// Every symbol the library defines in its dynamic table, whatever its kind (code, data, weak,
// unique, ...), so that a data or template symbol leaking out fails as a function would.
std::set<std::string> exportsOf(const char* library) {
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", library});
    EXPECT_TRUE(nm.waitForFinished());
    EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    std::set<std::string> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const auto parts = line.simplified().split(' ');
        if (parts.size() >= 2) names.insert(parts.back().toStdString());
    }
    return names;
}

TEST(EntrakExports, EachPluginExportsItsThreeEntryPoints) {
    EXPECT_EQ(exportsOf(ENTRAK_PLUGIN), (std::set<std::string>{"DBSync", "LibExit", "ex_categoria_nota_entrada"}));
    EXPECT_EQ(exportsOf(FISKEL_PLUGIN), (std::set<std::string>{"DBSync", "LibExit", "Ex_F_ApuracaoIcmsIPI"}));
}

// The real plug-ins, both in one host process: each opens its main window on the host's connection,
// both windows close, both libraries exit and unload; no error shows and no top-level window of
// theirs is left behind.
TEST(RealPlugins, BothOpenTheirMainWindowsCloseThemAndUnloadLeavingNoWindow) {
    host::HostSession session(testsupport::conninfo());
    session.prepare(1);
    session.exec("SELECT set_config('norda.usuario', 'CLERK', false)", {});
    session.exec("DELETE FROM norda.usuario_permissao", {});
    session.exec("INSERT INTO norda.usuario_permissao VALUES ('CLERK', 0, 0, 0)", {});
    QCoreApplication::processEvents();
    const QWidgetList antes = QApplication::topLevelWidgets();
    {
        auto fiskel = std::make_unique<host::Plugin>(FISKEL_PLUGIN);
        auto entrak = std::make_unique<host::Plugin>(ENTRAK_PLUGIN);
        fiskel->dbSync(session.handle());
        entrak->dbSync(session.handle());
        QString mostrada;
        const bool modal = onModal(
            [&] {
                fiskel->openWindow(false);
                entrak->openWindow(false);
            },
            [&](QWidget* w) {
                mostrada = w->objectName();
                w->close();
            });
        EXPECT_FALSE(modal) << "shown: " << mostrada.toStdString();
        QWidget* apuracao = newest("F_ApuracaoIcmsIPI");
        QWidget* lista = newest("F_Categoria_Nota_Entrada");
        ASSERT_NE(apuracao, nullptr);
        ASSERT_NE(lista, nullptr);
        apuracao->close();
        lista->close();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(topLevels("F_ApuracaoIcmsIPI").empty());
        EXPECT_TRUE(topLevels("F_Categoria_Nota_Entrada").empty());
        EXPECT_EQ(entrak->libExit(), 0);
        EXPECT_EQ(fiskel->libExit(), 0);
        entrak.reset();
        fiskel.reset();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QStringList deixadas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!antes.contains(w)) deixadas << (w->objectName().isEmpty() ? QString("<sem nome>") : w->objectName());
    EXPECT_TRUE(deixadas.isEmpty()) << deixadas.join(", ").toStdString();
}

// The same through erp-host itself: both libraries on its command line, both windows closed by
// it; the host ends well and says nothing went wrong.
TEST(RealPlugins, ErpHostRunsBothAndEndsCleanly) {
    QProcess host;
    host.start(ERP_HOST, {"--library", FISKEL_PLUGIN, "--library", ENTRAK_PLUGIN, "--modeless", "--conninfo",
                          QString::fromStdString(testsupport::conninfo()), "--close-after", "400"});
    ASSERT_TRUE(host.waitForFinished(60000));
    const std::string erros = host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << erros;
    EXPECT_EQ(erros.find("erp-host:"), std::string::npos) << erros;
}

TEST_F(EntrakPluginTest, TheModalListChecksTheServerClock) {
    entrak_->dbSync(session_->handle());
    struct Case {
        std::chrono::hours offset;
        const char* shown;
    };
    for (const Case& c : {Case{std::chrono::hours(4), "Data/hora do servidor é muito diferente do computador local."},
                          Case{-std::chrono::hours(4), "Data/hora do servidor é muito diferente do computador local."},
                          Case{std::chrono::hours(2), "F_Categoria_Nota_Entrada"},
                          Case{-std::chrono::hours(2), "F_Categoria_Nota_Entrada"}}) {
        session_->exec("SELECT set_config('norda.agora', $1, false)", {wallClockPlus(c.offset)});
        EXPECT_EQ(modalOf([&] { entrak_->openWindow(true); }).toStdString(), c.shown) << c.offset.count();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(topLevels("F_Categoria_Nota_Entrada", false).empty()) << "a modal list is freed either way";
    }
}

TEST_F(EntrakPluginTest, LanguageAndModelessLists) {
    struct Case {
        const char* value;
        const char* language;
    };
    for (const Case& c : {Case{"2", "2"}, Case{nullptr, "1"}}) {
        if (c.value)
            session_->writeSessionParameters({{"LANGUAGE", c.value}});
        else
            session_->writeSessionParameters({{"SERVER NAME", "x"}});
        entrak_->dbSync(session_->handle());
        entrak_->openWindow(false);
        QWidget* w = newest("F_Categoria_Nota_Entrada");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(label(w, "lblIdioma").toStdString(), c.language);
        w->close();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(topLevels("F_Categoria_Nota_Entrada", false).empty()) << "a closed modeless list is freed";

    entrak_->openWindow(false);
    entrak_->openWindow(false);
    auto listas = topLevels("F_Categoria_Nota_Entrada");
    ASSERT_EQ(listas.size(), 2u) << "two modeless calls, two lists";
    listas[0]->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(topLevels("F_Categoria_Nota_Entrada").size(), 1u);
    EXPECT_EQ(entrak_->libExit(), 0);
}

TEST_F(EntrakPluginTest, BesideFiskelEachKeepsItsOwnWindowsKeysErrorsAndContracts) {
    const auto errosEntrak = novos(errosAntes_, "F_Erro");
    ASSERT_EQ(errosEntrak.size(), 1u);
    const auto antesFiskel = topLevels("F_Erro", false);
    auto fiskel = std::make_unique<host::Plugin>(FISKEL_PROBE);
    const auto errosFiskel = novos(antesFiskel, "F_Erro");
    ASSERT_EQ(errosFiskel.size(), 1u);

    session_->writeSessionParameters({{"LANGUAGE", "2"}});
    entrak_->dbSync(session_->handle());
    session_->writeSessionParameters({{"LANGUAGE", "3"}});
    fiskel->dbSync(session_->handle());
    entrak_->openWindow(false);
    fiskel->openWindow(false);
    QWidget* lista = newest("F_Categoria_Nota_Entrada");
    QWidget* apuracao = newest("F_ApuracaoIcmsIPI");
    ASSERT_NE(lista, nullptr);
    ASSERT_NE(apuracao, nullptr);
    EXPECT_EQ(label(lista, "lblIdioma"), "2");
    EXPECT_EQ(label(apuracao, "lblIdioma"), "3");
    // entrak's own registries: its thirteen units, the fuel-control one not among them.
    EXPECT_EQ(label(lista, "lblContratos").toStdString(),
              "WS_CEP,WSIntegracaoRavex,WSIntegracaoSafeTrace,WS_PamCard,WSCargas,WSNFe,WSCTe,WSMDFe,"
              "InvoiceCareServices1,U_RoterizacaoVisilogWS,ApisulLog,U_AverbacaoSeguroATM,WS_MDE");
    EXPECT_TRUE(label(apuracao, "lblContratos").contains("CTF"));

    // A key runs the handlers of its own form once.
    QTest::keyClick(apuracao, Qt::Key_A);
    EXPECT_EQ(label(apuracao, "lblTeclas"), "1");
    EXPECT_EQ(label(lista, "lblTeclas"), "0");
    QTest::keyClick(lista->findChild<QWidget*>("DBGrid1"), Qt::Key_B);
    EXPECT_EQ(label(lista, "lblTeclas"), "1");
    EXPECT_EQ(label(apuracao, "lblTeclas"), "1");

    // A failing key handler reaches its own plug-in's error form.
    auto erroDe = [](QWidget* alvo) {
        QWidget* shown = nullptr;
        onModal([&] { QTest::keyClick(alvo, Qt::Key_E); },
                [&](QWidget* w) {
                    shown = w;
                    w->findChild<QAbstractButton*>("SpeedButton1")->click();
                });
        return shown;
    };
    EXPECT_EQ(erroDe(lista), errosEntrak[0]);
    EXPECT_EQ(erroDe(apuracao), errosFiskel[0]);
    QTest::keyClick(lista, Qt::Key_D);
    EXPECT_EQ(label(lista, "lblTeclas"), "2") << "before unloading";

    // fiskel goes; entrak goes on: keys, errors, the filter and a save.
    fiskel.reset();
    QTest::keyClick(lista, Qt::Key_C);
    EXPECT_EQ(label(lista, "lblTeclas"), "3");
    EXPECT_EQ(erroDe(lista), errosEntrak[0]);

    entrak_->openWindow(false);
    QWidget* outra = nullptr;
    for (QWidget* w : topLevels("F_Categoria_Nota_Entrada"))
        if (w != lista) outra = w;
    ASSERT_NE(outra, nullptr);
    onModal([&] { outra->findChild<QToolButton*>("B_Filtro")->click(); },
            [&](QWidget* filtro) {
                filtro->findChild<QPlainTextEdit*>("MemoWhere")->setPlainText(" \"NOME\" like 'U%'");
                filtro->findChild<QToolButton*>("B_OK")->click();
            });
    onModal([&] { outra->findChild<QToolButton*>("B_Novo")->click(); },
            [&](QWidget* editor) {
                auto* codigo = editor->findChild<QLineEdit*>("edtCodigo");
                codigo->setFocus();
                QTest::keyClicks(codigo, "4");
                auto* nome = editor->findChild<QLineEdit*>("edtNome");
                nome->setFocus();
                QTest::keyClicks(nome, "Industrializacao");
                editor->findChild<QToolButton*>("B_Grava")->click();
            });
    EXPECT_EQ(value("SELECT nome FROM norda.probe_categoria WHERE codigo = 4"), "Industrializacao");
}

TEST_F(EntrakPluginTest, OnePastTheStatementLimitLeavesTheOthersStatementsWorking) {
    auto fiskel = std::make_unique<host::Plugin>(FISKEL_PROBE);
    entrak_->dbSync(session_->handle());
    fiskel->dbSync(session_->handle());
    session_->exec("PREPARE estatuto_do_host AS SELECT 42", {});
    entrak_->openWindow(false);
    fiskel->openWindow(false);
    QWidget* lista = newest("F_Categoria_Nota_Entrada");
    QWidget* apuracao = newest("F_ApuracaoIcmsIPI");
    ASSERT_NE(lista, nullptr);
    ASSERT_NE(apuracao, nullptr);
    auto preparados = [&](const char* texto) {
        return value(("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%" + std::string(texto) + "%'")
                         .c_str());
    };

    apuracao->findChild<QAbstractButton*>("btnConsulta")->click();
    EXPECT_EQ(label(apuracao, "lblConsulta"), "0 ok");
    ASSERT_EQ(preparados("consulta_fiskel"), "1");
    // entrak runs one statement past the limit and frees what it prepared, and only that.
    EXPECT_FALSE(
        onModal([&] { lista->findChild<QAbstractButton*>("btnMuitas")->click(); }, [](QWidget* m) { m->close(); }))
        << "no error";
    EXPECT_LT(std::stoi(preparados("consulta_entrak")), 501);
    EXPECT_EQ(preparados("consulta_fiskel"), "1") << "fiskel's statement is still there";
    EXPECT_EQ(value("EXECUTE estatuto_do_host"), "42") << "and so is the host's";
    EXPECT_FALSE(onModal([&] { apuracao->findChild<QAbstractButton*>("btnConsulta")->click(); },
                         [](QWidget* m) { m->close(); }));
    EXPECT_EQ(label(apuracao, "lblConsulta"), "0 ok");
}

} // namespace

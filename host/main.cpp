// erp-host: the host program's stand-in. Opens the database, leaves the session parameters, loads a
// plug-in, hands it the connection (DBSync), opens its window and calls LibExit before unloading.
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/Plugin.h"
#include "host/Walk.h"
#include "host/WindowRecorder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <libpq-fe.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

namespace {

// The plug-ins built beside the host: build/host/erp-host -> build/lib*.so.
QStringList knownPlugins(const QString& executable) {
    QDir dir = QFileInfo(executable).absoluteDir();
    dir.cdUp();
    QStringList found;
    for (const char* name : {"libfiskel.so", "libentrak.so"})
        if (dir.exists(QString::fromLatin1(name))) found << dir.absoluteFilePath(QString::fromLatin1(name));
    return found;
}

struct Host {
    host::HostSession& session;
    int company;
    std::map<QString, std::unique_ptr<host::Plugin>> loaded;

    // The rows the host leaves before DBSync; the password is not among them: the plug-in works on
    // the host's open connection and never needs it.
    void leaveSessionParameters(int language) {
        PGconn* c = session.handle();
        session.writeSessionParameters({
            {"SERVER NAME", PQdb(c)},
            {"USER NAME", PQuser(c)},
            {"DEFAULT COMPANY", std::to_string(company)},
            {"LANGUAGE", std::to_string(language)},
        });
    }

    void open(const QString& path, bool modal, int language) {
        auto& plugin = loaded[path];
        leaveSessionParameters(language);
        if (!plugin) plugin = std::make_unique<host::Plugin>(path.toStdString());
        plugin->dbSync(session.handle());
        plugin->openWindow(modal);
    }

    // LibExit and unload, newest first, while the application object still exists.
    void unloadAll() { loaded.clear(); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp-host"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Host stand-in: loads a plug-in and opens its window."));
    cli.addHelpOption();
    // Not "plugin": Qt takes -plugin and --plugin for itself.
    QCommandLineOption pluginOpt(QStringLiteral("library"),
                                 QStringLiteral("Open this plug-in library at once (may be given more than once: "
                                                "the plug-ins share the host's process and connection)."),
                                 QStringLiteral("library.so"));
    QCommandLineOption modelessOpt(QStringLiteral("modeless"), QStringLiteral("Open the window modeless."));
    QCommandLineOption languageOpt(QStringLiteral("language"),
                                   QStringLiteral("Interface language: 1 Portuguese, 2 Spanish, 3 English."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption companyOpt(QStringLiteral("company"), QStringLiteral("Current company of the session."),
                                  QStringLiteral("code"), QStringLiteral("1"));
    QCommandLineOption conninfoOpt(QStringLiteral("conninfo"),
                                   QStringLiteral("libpq connection line (default: the demo database)."),
                                   QStringLiteral("line"));
    QCommandLineOption shotsOpt(QStringLiteral("shots"), QStringLiteral("Save a PNG of every window shown here."),
                                QStringLiteral("folder"));
    QCommandLineOption closeOpt(QStringLiteral("close-after"),
                                QStringLiteral("Close every window this many milliseconds after it shows."),
                                QStringLiteral("ms"), QStringLiteral("0"));
    QCommandLineOption walkOpt(QStringLiteral("walk"),
                               QStringLiteral("Walk through the windows as the file says (see host/Walk.h); "
                                              "its pictures go to the --shots folder."),
                               QStringLiteral("file"));
    cli.addOptions({pluginOpt, modelessOpt, languageOpt, companyOpt, conninfoOpt, shotsOpt, closeOpt, walkOpt});
    cli.process(app);

    std::string conninfo = cli.isSet(conninfoOpt)
                               ? cli.value(conninfoOpt).toStdString()
                               : host::defaultConninfo(QCoreApplication::applicationFilePath().toStdString());
    if (conninfo.empty()) {
        std::fprintf(stderr, "erp-host: no database: give --conninfo or run scripts/db start\n");
        return 2;
    }
    const int language = cli.value(languageOpt).toInt();
    const bool modal = !cli.isSet(modelessOpt);

    std::unique_ptr<host::Walk> walk;
    if (cli.isSet(walkOpt)) {
        QFile file(cli.value(walkOpt));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "erp-host: cannot read the walk %s\n", file.fileName().toLocal8Bit().constData());
            return 2;
        }
        try {
            walk = std::make_unique<host::Walk>(host::Walk::parse(QString::fromUtf8(file.readAll())),
                                                cli.value(shotsOpt));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "erp-host: %s\n", e.what());
            return 2;
        }
        // A walk that fails closes what is left, so the host ends and says so.
        walk->OnFinished = [&walk] {
            if (walk->failure().isEmpty()) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
            QApplication::exit(3);
        };
        walk->start();
    }

    std::unique_ptr<host::WindowRecorder> recorder;
    if ((cli.isSet(shotsOpt) && !walk) || cli.value(closeOpt).toInt() > 0)
        recorder = std::make_unique<host::WindowRecorder>(cli.value(shotsOpt), cli.value(closeOpt).toInt());

    int status = 0;
    try {
        host::HostSession session(conninfo);
        session.prepare(cli.value(companyOpt).toInt());
        std::printf("erp-host: connected to %s\n", PQdb(session.handle()));
        std::fflush(stdout);
        Host h{session, cli.value(companyOpt).toInt(), {}};

        if (cli.isSet(pluginOpt)) {
            for (const QString& library : cli.values(pluginOpt))
                h.open(QFileInfo(library).absoluteFilePath(), modal, language);
            // A modal window has come and gone inside the export; a modeless one lives until closed.
            // Plug-in windows may only hide when closed, so the host ends when none is visible.
            if (!modal) {
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible()) return;
                    QApplication::quit();
                });
                watch.start(200);
                status = app.exec();
            }
        } else {
            host::HostWindow window(knownPlugins(QCoreApplication::applicationFilePath()), modal, language,
                                    [&h](const QString& path, bool m, int lang) { h.open(path, m, lang); });
            window.show();
            status = app.exec();
        }
        recorder.reset(); // it watches windows of the plug-ins: gone before they are
        const bool walkFailed = walk && !walk->failure().isEmpty();
        walk.reset();
        h.unloadAll();
        if (walkFailed) return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erp-host: %s\n", e.what());
        return 1;
    }
    return status;
}

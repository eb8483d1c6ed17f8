// Loading the plug-in while its connection settings file is unreadable by the rules: the load goes
// through, and the error reaches the host at its first call instead of ending the host's process.
#include "host/HostSession.h"
#include "host/Plugin.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

TEST(PluginLoad, ASettingsErrorAtLoadReachesTheHostAtDBSync) {
    static int argc = 1;
    static char name[] = "frame_plugin_load_test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    std::filesystem::create_directories(config.path().toStdString() + "/norda");
    const std::string file = config.path().toStdString() + "/norda/conexao.ini";
    std::ofstream(file) << "[Conexao]\nsenha=segredo\n";
    chmod(file.c_str(), 0644);

    host::HostSession session(testsupport::conninfo());
    host::Plugin plugin(FISKEL_PROBE);
    try {
        plugin.dbSync(session.handle());
        FAIL() << "DBSync went on without its settings";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos);
    }

    // Once the file is put right, the next call starts the library and goes on.
    chmod(file.c_str(), 0600);
    EXPECT_NO_THROW(plugin.dbSync(session.handle()));
    plugin.libExit();
}

} // namespace

// The data module's own connection: settings from the connection file, and the after-connect steps
// (role with its password, national-language settings, the session's company).
#include "frame/ConexaoConfig.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        setenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit().constData(), 1);
        std::filesystem::create_directories(home_.path().toStdString() + "/norda");
        // The role's password as the database keeps it.
        db::Database admin("admin");
        admin.Params = {"SERVER NAME=" + testsupport::conninfo()};
        admin.Open();
        db::Query q(admin);
        q.SQL = "SELECT norda.define_senha_papel('NORDA_USER', :s)";
        q.ParamByName("s").AsString("r0le-secret");
        q.ExecSQL();
    }
    void writeConfig(const std::string& rolePassword, mode_t mode = 0600) {
        const std::string path = frame::CaminhoConexaoConfig();
        std::ofstream(path) << "[Conexao]\nservidor=\"" << testsupport::conninfo() << "\"\nsenha_papel=" << rolePassword
                            << "\n";
        chmod(path.c_str(), mode);
    }
    static std::string value(db::Database& d, const char* sql) {
        db::Query q(d);
        q.SQL = sql;
        q.Open();
        return q.Fields(0).AsString();
    }

    QTemporaryDir home_;
};

TEST_F(DataModuleTest, OwnConnectionRunsTheAfterConnectSteps) {
    writeConfig("r0le-secret");
    struct Case {
        const char* defaultCompany;
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "1"}, Case{"12", "12"}, Case{"abc", "1"}, Case{"12.5", "1"}, Case{" 7 ", "7"}}) {
        frame::TDataModule_Library dm;
        if (c.defaultCompany) {
            for (auto& line : dm.Database1.Params)
                if (line.rfind("DEFAULT COMPANY=", 0) == 0) line = std::string("DEFAULT COMPANY=") + c.defaultCompany;
        } else {
            std::erase_if(dm.Database1.Params, [](const std::string& l) { return l.rfind("DEFAULT COMPANY=", 0) == 0; });
        }
        dm.Database1.Open();
        EXPECT_EQ(value(dm.Database1, "SELECT pkg_norda.get_empresa()"), c.expected) << (c.defaultCompany ? c.defaultCompany : "(none)");
        EXPECT_EQ(value(dm.Database1, "SELECT current_user"), "norda_user");
        EXPECT_EQ(value(dm.Database1, "SELECT current_setting('norda.nls', true)"), "pt-BR");
    }
}

TEST_F(DataModuleTest, WrongRolePasswordFailsWithoutShowingIt) {
    writeConfig("not-the-one");
    frame::TDataModule_Library dm;
    try {
        dm.Database1.Open();
        FAIL() << "a wrong role password connected";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("NORDA_USER"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("not-the-one"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(dm.Database1.Connected());
}

TEST_F(DataModuleTest, RefusesAPasswordFileOthersCanRead) {
    writeConfig("r0le-secret", 0644);
    try {
        frame::LeConexaoConfig();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("r0le-secret"), std::string::npos);
    }
}

TEST_F(DataModuleTest, DesignTimeParametersCarryNoBuiltInAccount) {
    // No settings file: server, account and password are empty, nothing else is invented.
    const auto params = frame::TDataModule_Library::ParametrosProjeto();
    EXPECT_EQ(params.size(), 21u);
    EXPECT_EQ(params.front(), "SERVER NAME=");
    EXPECT_EQ(params[18], "USER NAME=");
    EXPECT_EQ(params[19], "PASSWORD=");
    EXPECT_EQ(params.back(), "DEFAULT COMPANY=1");
}

} // namespace

namespace {

TEST(GridLocalizer, LoadsTheSecondLanguageOfTheFileBesideTheProgram) {
    QTemporaryDir dir;
    frame::TDataModule_Library::PastaTraducao = dir.path().toStdString();
    {
        frame::TDataModule_Library dm;
        EXPECT_FALSE(dm.cxLocalizer.Active()) << "no file: the grids keep their own texts";
    }
    std::ofstream(dir.path().toStdString() + "/traducaodevexpress.ini")
        << "[1033]\r\nscxGridNoDataInfoText=<No data to display>\r\n[1046]\r\nscxGridNoDataInfoText=<Sem dados>\r\n";
    {
        frame::TDataModule_Library dm;
        EXPECT_TRUE(dm.cxLocalizer.Active());
        EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 1);
        EXPECT_EQ(dm.cxLocalizer.Text("scxGridNoDataInfoText", "x"), "<Sem dados>");
        EXPECT_EQ(dm.cxLocalizer.Text("scxOther", "x"), "x");
    }
    // One language only: the index is clamped to it.
    std::ofstream(dir.path().toStdString() + "/traducaodevexpress.ini") << "[1046]\nscxA=um\n";
    frame::TDataModule_Library dm;
    EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 0);
    EXPECT_EQ(dm.cxLocalizer.Text("scxA", "x"), "um");
    frame::TDataModule_Library::PastaTraducao.clear();
}

} // namespace

TEST(DataModuleStyles, TheStyleRepositoryHoldsItsStylesAndTheTwoWindowsStandardSheets) {
    const ui::StyleRepository r = frame::TDataModule_Library::EstilosPrincipais();
    EXPECT_EQ(r.name, "Main_StyleRepository");
    ASSERT_EQ(r.styles.size(), 23u);
    for (const auto& s : r.styles) {
        EXPECT_EQ(s.font.name, "Verdana") << s.name;
        EXPECT_EQ(s.font.size, 8) << s.name;
    }
    ASSERT_EQ(r.styleSheets.size(), 2u);
    EXPECT_EQ(r.styleSheets[0].name + "/" + r.styleSheets[0].caption, "Default/Windows Standard");
    EXPECT_FALSE(r.styleSheets[0].banded);
    EXPECT_EQ(r.styleSheets[1].name + "/" + r.styleSheets[1].caption, "Default2/Windows Standard");
    EXPECT_TRUE(r.styleSheets[1].banded);
}

// The companies of a 2011 EFD file: the window's check of its company list, which fills scratch key 1
// with the companies the session's user may see or refuses the run with the exact message, and the
// company lookup over those companies.
#include "efd/v002-004/Empresas203.h"

#include "frame/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class Empresas203Test : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        a = fx.empresa({.razaoSocial = "FRIGORIFICO ALFA LTDA"});
        b = fx.empresa({.razaoSocial = "FRIGORIFICO BETA LTDA"});
        alheia = fx.empresa({.razaoSocial = "FRIGORIFICO GAMA LTDA"});
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) SELECT norda.usuario_sessao(), c FROM "
             "unnest(ARRAY[" +
             std::to_string(a) + ", " + std::to_string(b) + "]) c");
        Q_Empresa.SQL = efd203::kSqlEmpresa;
    }
    std::vector<std::string> chave1() {
        auto v = column("SELECT numero FROM norda.clausula_in WHERE chave = 1 ORDER BY numero");
        return v;
    }
    testsupport::Fixture fx;
    ui::ScriptedDialogs dialogs;
    db::Query Q_Empresa{"Data_Base"};
    ui::Memo MemoEmpresa{nullptr, "MemoEmpresa"};
    int a = 0, b = 0, alheia = 0;
};

TEST_F(Empresas203Test, TheListsCompaniesGoIntoKeyOneInTheirOrderBlankLinesSkipped) {
    const std::string A = std::to_string(a), B = std::to_string(b);
    // An earlier run's companies go.
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 999)");
    MemoEmpresa.SetLines({B, "", "   ", " " + A + " "});
    EXPECT_EQ(efd203::ConfereEmpresas(MemoEmpresa, Q_Empresa), (std::vector<int>{b, a}));
    EXPECT_EQ(chave1(), (std::vector<std::string>{A, B}));
    EXPECT_TRUE(dialogs.messages().empty());
    MemoEmpresa.SetLines({"+" + A});
    EXPECT_EQ(efd203::ConfereEmpresas(MemoEmpresa, Q_Empresa), (std::vector<int>{a}));
    EXPECT_EQ(chave1(), (std::vector<std::string>{A}));
}

TEST_F(Empresas203Test, ALineThatNamesNoPermittedCompanyEndsTheRunWithItsText) {
    const std::string A = std::to_string(a);
    struct Caso {
        std::vector<std::string> linhas;
        std::string mensagem;
        std::vector<std::string> chave1; // what stays in key 1
    };
    const std::vector<Caso> casos{
        {{}, "É necessário informar a empresa!", {"999"}},
        {{"", "  "}, "É necessário informar a empresa!", {"999"}},
        {{A, "987654"}, "Empresa (987654) não cadastrada!", {A}},
        {{A, std::to_string(alheia)}, "Empresa (" + std::to_string(alheia) + ") não cadastrada!", {A}},
        {{"abc", A}, "Empresa (abc) não cadastrada!", {}},
        {{A, " 2.0"}, "Empresa ( 2.0) não cadastrada!", {A}},
        {{A, "-" + A}, "Empresa (-" + A + ") não cadastrada!", {A}},
        {{"99999999999"}, "Empresa (99999999999) não cadastrada!", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 999)");
        MemoEmpresa.SetLines(c.linhas);
        dialogs.expectError(c.mensagem);
        EXPECT_THROW(efd203::ConfereEmpresas(MemoEmpresa, Q_Empresa), ui::SilentAbort);
        EXPECT_TRUE(dialogs.satisfied());
        EXPECT_EQ(chave1(), c.chave1);
    }
}

TEST_F(Empresas203Test, TheLookupListsThePermittedCompaniesAndSearchesTheNamesEnd) {
    auto* f = ui::CreateForm<frame::TF_PesquisaGlobal5>(nullptr);
    std::vector<std::string> nomes;
    QTimer::singleShot(0, [&] {
        formtest::processa();
        EXPECT_EQ(f->ComboBox1->Text(), "Razão Social");
        EXPECT_EQ(f->ComboBox2->Text(), "Finalizado");
        const int i = f->Query.FieldByName("Razão Social").Index();
        for (int r = 0; r < f->Query.RecordCount(); ++r)
            nomes.push_back(f->Query.CellText(r, i));
        formtest::digita(f->Word_Search, "BETA LTDA");
        formtest::tecla(f->Word_Search, Qt::Key_Return);
        if (f->ModalResult() != ui::mrOk) f->B_Cancela->Click();
    });
    EXPECT_EQ(efd203::PesquisaEmpresa(*f).toString(), std::to_string(b));
    std::sort(nomes.begin(), nomes.end());
    auto codigo = [](int c) { return std::string(c < 10 ? "(0" : "(") + std::to_string(c) + ") "; };
    EXPECT_EQ(nomes,
              (std::vector<std::string>{codigo(a) + "FRIGORIFICO ALFA LTDA", codigo(b) + "FRIGORIFICO BETA LTDA"}));
    f->Free();
}

} // namespace

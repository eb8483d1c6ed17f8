// The 2010 window (code "003"): its factory entry, caption and name, no F3 in the list or the path,
// and its one period guard, which refuses a day of 2011 with its text and no file and lets any
// earlier year through to the checks that follow.
#include "efd/v002-004/Exportadores.h"
#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/U_ExportacaoEFD.h"
#include "efd/v015-018/Leiaute316.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/v002-004/JanelaDoMes.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

TEST(Janela003, TheFactoryEntry) {
    exportacao::Fabrica f;
    efd::v002::RegistraExportadores(f);
    const exportacao::Entrada* e = f.EFD("003");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->formulario, "TF_ExportacaoEFD");
    EXPECT_EQ(e->forma, exportacao::Forma::Gerenciar);
}

class Janela003Test : public efdtest::JanelaDoMesTest {
protected:
    Janela003Test() : JanelaDoMesTest("efd003_janela_", ", norda_fis.configuracao_exercicio") {}

    void SetUp() override {
        Mes316Test::SetUp();
        preparaJanela(efd003::Leiaute003(), "2010-12-01");
        empresaPrincipal();
        autoriza({1});
    }
};

TEST_F(Janela003Test, TheWindowAndItsPeriodGuard) {
    struct Caso {
        const char* nome;
        const char* de;
        const char* ate;
        ui::MsgDlgType tipo;
        std::string texto;
    };
    const std::vector<Caso> casos{
        {"a last day on 1 January 2011", "2010-12-01", "2011-01-01", ui::MsgDlgType::Warning, efd003::kPeriodoAte2010},
        {"a first day on 1 January 2011", "2011-01-01", "2011-01-31", ui::MsgDlgType::Warning, efd003::kPeriodoAte2010},
        // December 2010 and any earlier year pass the guard: the year has no accounting configuration.
        {"December 2010", "2010-12-01", "2010-12-31", ui::MsgDlgType::Error, efd316::kSemConfiguracao},
        {"a month of 2008", "2008-03-01", "2008-03-31", ui::MsgDlgType::Error, efd316::kSemConfiguracao},
    };
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* f = ui::CreateForm<efd003::TF_ExportacaoEFD>(nullptr);
        f->Show();
        EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital");
        EXPECT_EQ(f->Name(), "F_ExportacaoEFD");
        EXPECT_FALSE(f->MemoEmpresa->OnKeyDown);
        EXPECT_FALSE(f->Edit1->OnKeyDown);
        f->MemoEmpresa->SetLines({"1"});
        f->Edit_Data_Inicial->SetDate(*text::strToDateTime(c.de));
        f->Edit_Data_Final->SetDate(*text::strToDateTime(c.ate));
        f->Edit1->SetText(caminho);
        dialogs.expect(c.tipo, c.texto).buttons(ui::mbOK);
        static_cast<QToolButton*>(f->B_Imprime)->click();
        dialogs.verify();
        EXPECT_EQ(erros, Textos{});
        erros.clear();
        EXPECT_NE(f->Resultado(), frame::ResultadoExportacao::Gerado);
        EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
        f->Free();
    }
}

} // namespace

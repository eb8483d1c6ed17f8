// The 2011 window (code "004"): its factory entry and start from the workbench, the parameters it
// locks and what stays open, the file picker, the checks that refuse a run before any file with their
// texts, and the run's failure path.
#include "efd/v002-004/Exportadores.h"
#include "efd/v002-004/Leiaute203.h"
#include "efd/v002-004/U_ExportacaoEFD203.h"
#include "efd/v015-018/Leiaute316.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Screenshot.h"
#include "tests/efd/v002-004/JanelaDoMes.h"
#include "tests/frame/ModalWatch.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

TEST(Janela203, TheFactoryEntry) {
    exportacao::Fabrica f;
    efd::v002::RegistraExportadores(f);
    const exportacao::Entrada* e = f.EFD("004");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->formulario, "TF_ExportacaoEFD203");
    EXPECT_EQ(e->forma, exportacao::Forma::Gerenciar);
}

class Janela203Test : public efdtest::JanelaDoMesTest {
protected:
    Janela203Test()
        : JanelaDoMesTest("efd203_janela_", ", norda_fis.conta_contabil, norda_mat.almoxarifado,"
                                       " norda_fis.configuracao_exercicio, norda_ven.categoria_pedido") {}

    void SetUp() override {
        Mes316Test::SetUp();
        preparaJanela(efd203::Leiaute203(), "2011-12-01");
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL"});
        autoriza({1, 2});
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES (norda.usuario_sessao(), 0, 0, 0)");
    }
    void TearDown() override {
        exec("DELETE FROM norda.usuario_permissao");
        exec("SELECT set_config('norda.falhar', '', false)");
        exec("SELECT pkg_norda.set_empresa(NULL)");
        JanelaDoMesTest::TearDown();
    }

    // The window as the factory starts it for December 2011 of company 1, handed to `enquanto` while
    // it is shown; what its runs came to.
    exportacao::Execucao inicia(const std::function<void(TF_ExportacaoEFD203&)>& enquanto) {
        exportacao::Fabrica f;
        efd::v002::RegistraExportadores(f);
        exportacao::Pedido p;
        p.codigoEmpresa = 1;
        p.idApuracaoIcms = 77;
        p.dataInicial = *text::strToDateTime(inicio());
        p.dataFinal = *text::strToDateTime(fim());
        p.caminhoArquivo = " " + caminho + " ";
        exportacao::Execucao e;
        const bool mostrou = frametest::onModal([&] { e = f.EFD("004")->executa(&bancada, p); },
                                                [&](QWidget*) {
                                                    EXPECT_NE(F_ExportacaoEFD203, nullptr);
                                                    if (F_ExportacaoEFD203) {
                                                        enquanto(*F_ExportacaoEFD203);
                                                        F_ExportacaoEFD203->Close();
                                                    }
                                                });
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(F_ExportacaoEFD203, nullptr);
        return e;
    }
    // A window shown without a start: every parameter open, the given ones in place.
    TF_ExportacaoEFD203* aberta(const Textos& empresas, const std::string& de, const std::string& ate,
                                const std::string& arquivo) {
        auto* f = ui::CreateForm<TF_ExportacaoEFD203>(nullptr);
        f->Show();
        f->MemoEmpresa->SetLines(empresas);
        f->Edit_Data_Inicial->SetDate(*text::strToDateTime(de));
        f->Edit_Data_Final->SetDate(*text::strToDateTime(ate));
        f->Edit1->SetText(arquivo);
        return f;
    }
    // December 2011 of both companies: a sale of each to one buyer, on a category that feeds block 0
    // and C100; the head office's accountant of the year; the assessments of both.
    void mesDeDuas() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, cnpj_escritorio_contabil, cep_escritorio_contabil,"
             " end_escritorio_contabil, num_escritorio_contabil, bairro_escritorio_contabil)"
             " VALUES (1, 2011, '2011-01-01', '2011-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25',"
             " 'MS-012345/O-8', '11.222.333/0001-81', '79002-000', 'RUA DOM AQUINO', '210', 'CENTRO')");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (9101, 'VENDA')");
        exec(R"(DO $$
DECLARE c text;
BEGIN
    FOR c IN SELECT column_name FROM information_schema.columns
              WHERE table_schema = 'norda_ven' AND table_name = 'categoria_pedido' AND column_name LIKE 'efd\_registro%'
                AND column_name NOT IN ('efd_registroc114', 'efd_registroc300', 'efd_registroc350') LOOP
        EXECUTE format('UPDATE norda_ven.categoria_pedido SET %I = 1', c);
    END LOOP;
END $$)");
        const long comprador = fx.entidade({.nome = "SUPERMERCADOS PANTANAL LTDA"});
        fx.notaSaida({.empresa = 1, .entidade = comprador, .emissao = "2011-12-05"}).item();
        fx.notaSaida({.empresa = 2, .entidade = comprador, .emissao = "2011-12-06"}).item();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 9101");
        insereApuracao();
        value(efdtest::SqlApuracaoDoMes(2, inicio(), fim()));
    }
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }
    static int f3() { return ui::vk::F3; }

    ui::Form bancada{nullptr, "F_ApuracaoIcmsIPIDetalhe"};
};

// Started from the workbench: owned by it, in the unit's global while shown, the company as the
// list's first line, the period and the path as passed and locked (the list and the path read-only
// and enabled, the buttons and dates off); F3 adds no path while locked, the list still takes a
// company. Pictured with two companies. Closed without a run: not run.
TEST_F(Janela203Test, StartedFromTheWorkbench) {
    const exportacao::Execucao e = inicia([&](TF_ExportacaoEFD203& f) {
        EXPECT_EQ(f.Owner(), &bancada);
        EXPECT_EQ(f.Caption(), "Escrituração Fiscal Digital - V. 2.0.3");
        EXPECT_EQ(f.Name(), "F_ExportacaoEFD203");
        EXPECT_EQ(f.Width(), 835);
        EXPECT_EQ(f.Height(), 350);
        EXPECT_EQ(f.B_Imprime->Caption(), "&Gerar Arquivo");
        EXPECT_EQ(f.MemoEmpresa->Lines(), Textos{"1"});
        EXPECT_EQ(text::dateToStr(*f.Edit_Data_Inicial->Date()), "01/12/2011");
        EXPECT_EQ(text::dateToStr(*f.Edit_Data_Final->Date()), "31/12/2011");
        // The base date waits for block H.
        EXPECT_TRUE(f.cxDateEdit1->IsEmpty());
        EXPECT_EQ(f.Edit1->Text(), " " + caminho + " ");
        EXPECT_TRUE(f.MemoEmpresa->ReadOnly());
        EXPECT_TRUE(f.MemoEmpresa->Enabled());
        EXPECT_TRUE(f.Edit1->ReadOnly());
        EXPECT_TRUE(f.Edit1->Enabled());
        for (ui::Control* c : std::initializer_list<ui::Control*>{f.b_empresa, f.SpeedButton2, f.Edit_Data_Inicial,
                                                                   f.Edit_Data_Final})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        int tecla = f3();
        f.Edit1KeyDown(f.Edit1, tecla, 0);
        EXPECT_TRUE(dialogs.shown().empty());
        f.MemoEmpresa->AddLine("2");
        const std::string fotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
        std::filesystem::create_directories(fotos);
        ui::SaveScreenshot(f, fotos + "TF_ExportacaoEFD203.png", true);
        // The editor box ticked, the grid loaded and the box ticked again: the period stays locked.
        f.CheckBox2->SetChecked(true);
        f.CheckBox1->SetChecked(true);
        dialogs.expect(ui::MsgDlgType::Confirmation).answer(ui::mrYes);
        clica(f.SpeedButton1);
        f.CheckBox1->SetChecked(false);
        f.CheckBox1->SetChecked(true);
        EXPECT_FALSE(f.Edit_Data_Inicial->Enabled());
        EXPECT_FALSE(f.Edit_Data_Final->Enabled());
        EXPECT_TRUE(f.Edit1->ReadOnly());
    });
    EXPECT_EQ(e.resultado, frame::ResultadoExportacao::NaoExecutado);
    EXPECT_EQ(erros, Textos{});
}

// Shown without a start: the session's company, today, everything open; the picker proposes
// "EFD-" and the first day's month from the clerk's own folder, F3 in the path opens it too.
TEST_F(Janela203Test, OpenWithoutAStart) {
    auto* f = ui::CreateForm<TF_ExportacaoEFD203>(nullptr);
    f->Show();
    EXPECT_EQ(f->MemoEmpresa->Lines().size(), 1u);
    EXPECT_FALSE(f->MemoEmpresa->ReadOnly());
    EXPECT_TRUE(f->Edit_Data_Inicial->Enabled());
    EXPECT_TRUE(f->SpeedButton2->Enabled());
    f->Edit_Data_Inicial->SetDate(*text::strToDateTime("2011-07-01"));
    dialogs.expectSaveFile((pasta / "julho.txt").string());
    clica(f->SpeedButton2);
    EXPECT_EQ(f->Edit1->Text(), (pasta / "julho.txt").string());
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().file.fileName, "EFD-07.txt");
    EXPECT_EQ(dialogs.shown().back().file.initialDir, std::string(std::getenv("HOME")));
    dialogs.expectSaveFile((pasta / "agosto.txt").string());
    int tecla = f3();
    f->Edit1KeyDown(f->Edit1, tecla, 0);
    EXPECT_EQ(f->Edit1->Text(), (pasta / "agosto.txt").string());
    f->Free();
}

// Each check before the file refuses the run with its own text and kind: no file, the earlier one as
// it was. A blank line between codes is skipped.
TEST_F(Janela203Test, TheChecksBeforeTheFile) {
    struct Caso {
        const char* nome;
        Textos empresas;
        const char* de;
        const char* ate;
        bool comArquivo;
        ui::MsgDlgType tipo;
        std::string texto;
    };
    const std::vector<Caso> casos{
        {"a first day in 2010", {"1"}, "2010-12-31", "2011-12-31", true, ui::MsgDlgType::Warning, kPeriodoAte2010},
        {"a last day in 2012", {"1"}, "2011-12-01", "2012-01-01", true, ui::MsgDlgType::Warning, kPeriodoApos2011},
        {"no company", {"", " "}, "2011-12-01", "2011-12-31", true, ui::MsgDlgType::Error,
         "É necessário informar a empresa!"},
        {"an unknown code", {"1", "", "987"}, "2011-12-01", "2011-12-31", true, ui::MsgDlgType::Error,
         "Empresa (987) não cadastrada!"},
        {"not a number", {"1", "  ", "abc"}, "2011-12-01", "2011-12-31", true, ui::MsgDlgType::Error,
         "Empresa (abc) não cadastrada!"},
        {"no path", {"1", "", "2"}, "2011-12-01", "2011-12-31", false, ui::MsgDlgType::Information, kSemArquivo},
        // The companies pass; the year has no accounting configuration.
        {"no configuration", {"1", "", "2"}, "2011-12-01", "2011-12-31", true, ui::MsgDlgType::Error,
         efd316::kSemConfiguracao},
    };
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* f = aberta(c.empresas, c.de, c.ate, c.comArquivo ? caminho : "  ");
        dialogs.expect(c.tipo, c.texto).buttons(ui::mbOK);
        clica(f->B_Imprime);
        dialogs.verify();
        EXPECT_EQ(erros, Textos{});
        erros.clear();
        EXPECT_NE(f->Resultado(), frame::ResultadoExportacao::Gerado);
        EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
        std::vector<std::string> arquivos;
        for (const auto& a : std::filesystem::directory_iterator(pasta))
            arquivos.push_back(a.path().filename().string());
        EXPECT_EQ(arquivos, Textos{"EFD.txt"});
        f->Free();
    }
}

// Runs of a started window with the session on the branch. A source failing in block C: no
// message of the window, the error to the error handler, the earlier file as it was and no other
// file, the run failed. Then the file of both companies, whose header is the head office's (the
// list's first line), not the session's: the completion message, the outcome generated. Without
// the head office's CEP, 0000 has no row: the run fails naming the record, no file.
TEST_F(Janela203Test, TheRunsOfAStartedWindow) {
    mesDeDuas();
    exec("SELECT pkg_norda.set_empresa(2)");
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    const auto soOArquivo = [&] {
        std::vector<std::string> arquivos;
        for (const auto& a : std::filesystem::directory_iterator(pasta))
            arquivos.push_back(a.path().filename().string());
        return arquivos == Textos{"EFD.txt"};
    };
    std::string arquivo;
    const exportacao::Execucao e = inicia([&](TF_ExportacaoEFD203& f) {
        f.MemoEmpresa->AddLine("2");
        exec("SELECT set_config('norda.falhar', 'pkg_inutilizacao_nfe.ppl_inutilizacao_nfe', false)");
        clica(f.B_Imprime);
        exec("SELECT set_config('norda.falhar', '', false)");
        EXPECT_EQ(f.Resultado(), frame::ResultadoExportacao::Falhou);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_NE(erros[0].find("falha simulada em pkg_inutilizacao_nfe.ppl_inutilizacao_nfe"), std::string::npos)
            << erros[0];
        erros.clear();
        EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
        EXPECT_TRUE(soOArquivo());

        dialogs.expectInformation("Processamento Concluído!");
        clica(f.B_Imprime);
        EXPECT_EQ(erros, Textos{});
        EXPECT_EQ(f.Resultado(), frame::ResultadoExportacao::Gerado);
        arquivo = testsupport::readFile(caminho);

        exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
        clica(f.B_Imprime);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_NE(erros[0].find("0000"), std::string::npos) << erros[0];
        EXPECT_EQ(f.Resultado(), frame::ResultadoExportacao::Falhou);
        EXPECT_EQ(testsupport::readFile(caminho), arquivo);
        EXPECT_TRUE(soOArquivo());
        erros.clear();
    });
    EXPECT_EQ(e.resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    const auto todas = efdtest::Linhas(arquivo);
    ASSERT_GT(todas.size(), 3u);
    EXPECT_EQ(todas[0][1], "004");
    EXPECT_EQ(todas[0][5], "FRIGORIFICO VALE DO ARARIPE LTDA");
    EXPECT_EQ(todas[0][6], "47391258000120");
    ASSERT_EQ(todas[2][0], "0005");
    EXPECT_EQ(todas[2][1], value("SELECT nome_fantasia FROM norda_fis.empresa WHERE codigo_empresa = 1"));
    // Both companies' sales.
    int c100 = 0;
    for (const auto& l : todas)
        c100 += l[0] == "C100";
    EXPECT_EQ(c100, 2) << arquivo;
}

} // namespace

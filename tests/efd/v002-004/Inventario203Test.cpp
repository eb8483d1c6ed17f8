// The inventory panel of the windows of 2011 and before: a load replacing its own base date alone
// and taking the header company's stock, the rights on the grid, the audit line naming the header
// company whatever the session's, the inclusion option turning add and delete off after a load, and
// the item codes of each layout. The cases run on the 2011 window and on the code-"003" one, whose
// items are "P" and the product's code and "M" and the material's; the loads guard no period, so
// both windows load the same March.
#include "efd/v002-004/Inventario203.h"
#include "efd/v002-004/Empresas203.h"
#include "efd/v002-004/Leiaute203.h"
#include "efd/v002-004/U_ExportacaoEFD.h"
#include "efd/v002-004/U_ExportacaoEFD203.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/C_DetailGrid5.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using efd316::EditorInventario;
using Textos = std::vector<std::string>;

class Inventario203Test : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_ven.produto, norda_mat.material,"
             " norda_fis.inventario_efd, norda_mat.familia, norda_mat.almoxarifado, norda.log_norda CASCADE");
        exec("SELECT setval('norda_fis.sq_inventario_efd', 1, false)");
        exec("SELECT set_config('norda.usuario', 'CLARA', false)");
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES (norda.usuario_sessao(), 1),"
             " (norda.usuario_sessao(), 2)");
        // Company 1 holds the beef (1250,5) and the salt in its cold room, company 2 beef (800,25) in a
        // third party's store.
        itens = efdtest::MontaInventario(
            fx, [this](const std::string& sql) { exec(sql); }, "2011");
    }
    void TearDown() override {
        if (f) f->Free();
        exec("DELETE FROM norda.usuario_permissao");
        exec("UPDATE norda.config_norda SET ativa_log_auditoria = 1");
        exec("SELECT set_config('norda.falhar', '', false)");
        FrameDbTest::TearDown();
    }

    static text::DateTime dia(const std::string& d) { return *text::strToDateTime("2011-03-" + d); }

    // The 2011 window (or the code-"003" one) shown for March 2011 with its company list, block H on
    // and the editor box ticked; its loads take the list's header company and the period of its
    // date boxes.
    EditorInventario& abre(const Textos& empresas = {"1"}, bool de003 = false) {
        if (f) f->Free();
        TF_ExportacaoEFD203* j =
            de003 ? ui::CreateForm<efd003::TF_ExportacaoEFD>(nullptr) : ui::CreateForm<TF_ExportacaoEFD203>(nullptr);
        f = j;
        j->Show();
        j->MemoEmpresa->SetLines(empresas);
        j->Edit_Data_Inicial->SetDate(dia("01"));
        j->Edit_Data_Final->SetDate(dia("31"));
        return editor();
    }
    EditorInventario& abre003() { return abre({"1"}, true); }
    EditorInventario& editor() {
        f->CheckBox2->SetChecked(true);
        f->chkRegistroH010->SetChecked(true);
        return *f->Inventario;
    }
    void carrega(EditorInventario& e, int opcao) { efdtest::Carrega(e, dialogs, opcao); }

    static Textos ordenado(Textos t) {
        std::sort(t.begin(), t.end());
        return t;
    }
    // Each stored row: company, base date, code and quantity, sorted.
    Textos guardado() {
        Textos t = column("SELECT empresa || ' ' || to_char(data_base, 'DD') || ' ' || cod_item || ' ' || qtd"
                          "  FROM norda_fis.inventario_efd");
        std::sort(t.begin(), t.end());
        return t;
    }

    // The codes of the fixture's items in a window's inventory, the beef (a product) and the salt
    // (a material); each stock row is listed once.
    struct Codigos {
        std::string carne, sal;
        // Each stored row of the company `empresa` on the day `dia`, beef `carne` and salt `sal`
        // (none when empty), as guardado() gives them.
        Textos linhas(const std::string& empresa, const std::string& dia, const std::string& carne,
                      const std::string& sal) const {
            Textos t = {empresa + " " + dia + " " + this->carne + " " + carne};
            if (!sal.empty()) t.push_back(empresa + " " + dia + " " + this->sal + " " + sal);
            return ordenado(t);
        }
    };
    Codigos codigos(bool de003) {
        const std::string sal = "M" + std::to_string(itens.sal);
        return {(de003 ? "P" : "") + itens.carne, sal};
    }
    // The windows every case runs on.
    struct Janela {
        const char* nome;
        bool de003;
    };
    static constexpr Janela kJanelas[] = {{"2011", false}, {"003", true}};

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    efdtest::Inventario itens;
    TF_ExportacaoEFD* f = nullptr;
};

// A load stores the header company's stock under its own base date, by the layout's codes; a load of another base date
// keeps it, and "Vazio" on the first date clears that date alone. A load that fails leaves the earlier rows whole.
TEST_F(Inventario203Test, ALoadReplacesItsOwnBaseDateAlone) {
    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        exec("DELETE FROM norda_fis.inventario_efd");
        EditorInventario& e = abre({"1"}, janela.de003);
        const Codigos c = codigos(janela.de003);
        e.cxdDataBase->SetDate(dia("15"));
        carrega(e, 0);
        const Textos do15 = c.linhas("1", "15", "1250.500", "340.000");
        EXPECT_EQ(guardado(), do15);
        EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), static_cast<int>(do15.size()));

        e.cxdDataBase->SetDate(dia("31"));
        carrega(e, 0);
        const Textos do31 = c.linhas("1", "31", "1250.500", "340.000");
        Textos ambos = do15;
        ambos.insert(ambos.end(), do31.begin(), do31.end());
        EXPECT_EQ(guardado(), ordenado(ambos));

        e.cxdDataBase->SetDate(dia("15"));
        carrega(e, 2);
        EXPECT_EQ(guardado(), do31);
        EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), 0);

        efdtest::VerificaCargaQueFalha(*f, dialogs, database, itens.sal, [this] { return guardado(); });
    }
}

// Adding, changing and deleting a row each ask the user's right: without it the warning, the silent
// abort, and the row as it was.
TEST_F(Inventario203Test, AddChangeAndDeleteAskTheirRights) {
    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        EditorInventario& e = abre({"1"}, janela.de003);
        carrega(e, 0);
        const Textos antes = guardado();
        struct Caso {
            const char* nome;
            const char* direito;
            const char* aviso;
            std::function<void()> acao;
        };
        const std::vector<Caso> casos = {
            {"add", "no_insert", MsgSemPermissaoIncluir, [&] { e.b_AdicionaProduto->Click(); }},
            {"add from the menu", "no_insert", MsgSemPermissaoIncluir, [&] { e.Adiciona3->Click(); }},
            {"change the quantity", "no_update", MsgSemPermissaoAlterar,
             [&] {
                 db::Variant qtd(std::string("10"));
                 std::string erro;
                 bool falhou = false;
                 e.cxGrid1DBTableView1QTDPropertiesValidate(*e.cxGrid1DBTableView1->ColumnByFieldName("QTD"), qtd, erro,
                                                            falhou);
             }},
            {"delete", "no_delete", MsgSemPermissaoExcluir, [&] { e.b_ExcluiProduto->Click(); }},
            {"delete from the menu", "no_delete", MsgSemPermissaoExcluir, [&] { e.Exclui3->Click(); }},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            exec(std::string("UPDATE norda.usuario_permissao SET ") + c.direito + " = 1");
            dialogs.expectWarning(c.aviso);
            EXPECT_THROW(c.acao(), ui::SilentAbort);
            EXPECT_EQ(e.Q_InventarioEFD.State(), db::DataSetState::Browse);
            EXPECT_EQ(guardado(), antes);
            exec("UPDATE norda.usuario_permissao SET no_insert = 0, no_update = 0, no_delete = 0");
        }
        // With the right the row goes.
        dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
        e.b_ExcluiProduto->Click();
        EXPECT_EQ(guardado().size(), antes.size() - 1);
    }
}

// The load, its rows and its audit line are the list's header company's, neither the session's
// company nor the one the window was opened with; a list whose first line names no company is
// refused before anything is asked, stored or logged.
TEST_F(Inventario203Test, TheLoadAndItsAuditAreTheHeaderCompanys) {
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 0");
    struct Caso {
        const char* nome;
        Textos lista;
        int sessao;
        std::string empresa, carne, sal;
    };
    const std::vector<Caso> casos = {
        {"the head office first, the session on the branch", {"1", "2"}, 2, "1", "1250.500", "340.000"},
        {"the branch first, the session on the head office", {" 2 ", "1"}, 1, "2", "800.250", ""},
    };
    for (const auto& janela : kJanelas)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(janela.nome) + ", " + c.nome);
            exec("DELETE FROM norda_fis.inventario_efd");
            exec("DELETE FROM norda.log_norda");
            exec("SELECT pkg_norda.set_empresa(" + std::to_string(c.sessao) + ")");
            EditorInventario& e = abre(c.lista, janela.de003);
            carrega(e, 0);
            const Textos esperado = codigos(janela.de003).linhas(c.empresa, "31", c.carne, c.sal);
            EXPECT_EQ(guardado(), esperado);
            const std::string& empresa = c.empresa;
            EXPECT_EQ(column("SELECT form || '|' || action || '|' || observacao FROM norda.log_norda"),
                      Textos{"F_ExportacaoEFD|Insert| Empresa: " + empresa +
                             " Período: 01/03/2011 a 31/03/2011 Data Base: 31/03/2011 Opção de Inclusão: Valores do "
                             "Sistema"});
            // A row the clerk adds is the header company's too.
            e.b_AdicionaProduto->Click();
            EXPECT_EQ(e.Q_InventarioEFD.FieldByName("EMPRESA").AsString(), empresa);
            e.Q_InventarioEFD.Cancel();
        }

    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        exec("DELETE FROM norda_fis.inventario_efd");
        exec("DELETE FROM norda.log_norda");
        EditorInventario& e = abre({"abc", "1"}, janela.de003);
        e.cxRadioGroup3->SetItemIndex(0);
        dialogs.expectError("Empresa (abc) não cadastrada!");
        EXPECT_THROW(e.SpeedButton1Click(nullptr), ui::SilentAbort);
        EXPECT_TRUE(guardado().empty());
        EXPECT_EQ(value("SELECT count(*) FROM norda.log_norda"), "0");
    }
}

// Changing the inclusion option after a load closes the grid and turns add and delete off, their
// menu items with them, until the next load.
TEST_F(Inventario203Test, ChangingTheOptionAfterALoadTurnsAddAndDeleteOff) {
    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        EditorInventario& e = abre({"1"}, janela.de003);
        carrega(e, 0);
        EXPECT_TRUE(e.b_AdicionaProduto->Enabled());
        EXPECT_TRUE(e.b_ExcluiProduto->Enabled());
        const Textos antes = guardado();
        e.cxRadioGroup3->SetItemIndex(1);
        EXPECT_FALSE(e.Q_InventarioEFD.Active());
        EXPECT_FALSE(e.b_AdicionaProduto->Enabled());
        EXPECT_FALSE(e.b_ExcluiProduto->Enabled());
        e.Adiciona3->Click();
        e.Exclui3->Click();
        EXPECT_FALSE(e.Q_InventarioEFD.Active());
        EXPECT_EQ(guardado(), antes);
        carrega(e, 1);
        EXPECT_TRUE(e.b_AdicionaProduto->Enabled());
        EXPECT_TRUE(e.b_ExcluiProduto->Enabled());
        EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), static_cast<int>(antes.size()));
    }
}

// Started from the workbench, the editor box and the load lock and free the base date alone: the
// period stays as passed, the list and the path read-only, whatever the box did before.
TEST_F(Inventario203Test, StartedFromTheWorkbenchTheEditorBoxFreesTheBaseDateAlone) {
    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        exec("DELETE FROM norda_fis.inventario_efd");
        if (f) f->Free();
        TF_ExportacaoEFD203* j = janela.de003 ? ui::CreateForm<efd003::TF_ExportacaoEFD>(nullptr)
                                              : ui::CreateForm<TF_ExportacaoEFD203>(nullptr);
        f = j;
        const std::size_t linhas = codigos(janela.de003).linhas("1", "31", "1250.500", "340.000").size();
        const bool mostrou =
            frametest::onModal([&] { j->GerenciarExportacaoEFD(1, dia("01"), dia("31"), "/tmp/EFD-03.txt"); },
                               [&](QWidget*) {
                                   EditorInventario& e = editor();
                                   auto travados = [&] {
                                       EXPECT_FALSE(j->Edit_Data_Inicial->Enabled());
                                       EXPECT_FALSE(j->Edit_Data_Final->Enabled());
                                       EXPECT_TRUE(j->MemoEmpresa->ReadOnly());
                                       EXPECT_TRUE(j->Edit1->ReadOnly());
                                   };
                                   EXPECT_TRUE(j->cxDateEdit1->Enabled());
                                   travados();
                                   carrega(e, 0);
                                   EXPECT_FALSE(j->cxDateEdit1->Enabled());
                                   travados();
                                   j->CheckBox1->SetChecked(false);
                                   j->CheckBox1->SetChecked(true);
                                   EXPECT_TRUE(j->cxDateEdit1->Enabled());
                                   travados();
                                   EXPECT_EQ(guardado().size(), linhas);
                                   j->Close();
                               });
        EXPECT_TRUE(mostrou);
    }
}

// Shown without a start, block H's base date is the last day of the period's box: when block H is
// checked, and on leaving the box while the base date is open.
TEST_F(Inventario203Test, TheBaseDateFollowsThePeriodsBox) {
    for (const auto& janela : kJanelas) {
        SCOPED_TRACE(janela.nome);
        abre({"1"}, janela.de003);
        auto* j = dynamic_cast<TF_ExportacaoEFD203*>(f);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(text::dateToStr(*j->cxDateEdit1->Date()), "31/03/2011");
        j->Edit_Data_Final->SetDate(dia("30"));
        j->Edit_Data_Final->OnExit(j->Edit_Data_Final);
        EXPECT_EQ(text::dateToStr(*j->cxDateEdit1->Date()), "30/03/2011");
        j->CheckBox2->SetChecked(false);
        j->Edit_Data_Final->SetDate(dia("29"));
        j->Edit_Data_Final->OnExit(j->Edit_Data_Final);
        EXPECT_TRUE(j->cxDateEdit1->IsEmpty());
        j->CheckBox2->SetChecked(true);
        EXPECT_EQ(text::dateToStr(*j->cxDateEdit1->Date()), "29/03/2011");
    }
}

// A code typed into a new row takes its item's description and unit: 2011's product codes and "M"
// and the material's code; the "P" and "M" codes of the older layout; a code of no item keeps empty
// ones.
TEST_F(Inventario203Test, ATypedCodeTakesItsItemsDescriptionAndUnit) {
    const std::string sal = "M" + std::to_string(itens.sal);
    // 2011 gives a product without a unit its material's; the older layout the product's own.
    const std::string carne = value("SELECT p.descricao || '|' || coalesce(p.unidade_medida, m.unidade_medida)"
                                    "  FROM norda_ven.produto p JOIN norda_mat.material m USING (codigo_material)");
    const std::string carne003 =
        value("SELECT descricao || '|' || coalesce(unidade_medida, '') FROM norda_ven.produto");
    struct Caso {
        const char* nome;
        bool de003;
        std::string codigo;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"2011, a product", false, itens.carne, carne},
        {"2011, a material", false, sal, "SAL GROSSO|KG"},
        {"2011, a P code is no item", false, "P" + itens.carne, "|"},
        {"003, a product", true, "P" + itens.carne, carne003},
        {"003, a material", true, sal, "SAL GROSSO|KG"},
        {"003, a bare product code is no item", true, itens.carne, "|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EditorInventario& e = c.de003 ? abre003() : abre();
        carrega(e, 2);
        e.b_AdicionaProduto->Click();
        db::Variant codigo(c.codigo);
        std::string erro;
        bool falhou = false;
        e.cxGrid1DBTableView1COD_ITEMPropertiesValidate(*e.cxGrid1DBTableView1->ColumnByFieldName("COD_ITEM"), codigo,
                                                        erro, falhou);
        EXPECT_EQ(e.Q_InventarioEFD.FieldByName("DESCRICAO").AsString() + "|" +
                      e.Q_InventarioEFD.FieldByName("UNID").AsString(),
                  c.esperado);
        EXPECT_EQ(e.Q_InventarioEFD.FieldByName("COD_ITEM").AsString(), c.codigo);
        e.Q_InventarioEFD.Cancel();
    }
}

// The code column's lookup: 2011's lists the bought materials by "M" and their code and every
// product by its own; the code-"003" one every product by "P" and its code, then every material by
// "M" and its code, whatever its kind, in two columns. The item chosen gives the row its code,
// description and unit.
TEST_F(Inventario203Test, TheCodeColumnsLookupListsTheLayoutsCodes) {
    // The beef's material named apart from its product, so that a search finds one of the two.
    const std::string materialDaCarne =
        "M" + value("SELECT CAST(codigo_material AS varchar) FROM norda_ven.produto WHERE codigo_produto = '" +
                    itens.carne + "'");
    exec("UPDATE norda_mat.material SET nome = 'CONTRAFILE EM PECA' WHERE 'M' || codigo_material = '" +
         materialDaCarne + "'");
    const std::string carne003 =
        value("SELECT descricao || '|' || coalesce(unidade_medida, '') FROM norda_ven.produto");
    struct Caso {
        const char* nome;
        bool de003;
        Textos colunas;
        std::string busca, codigo, esperado;
    };
    const std::vector<Caso> casos = {
        {"2011, the salt",
         false,
         {"Código", "Descrição", "Unidade Medida"},
         "SAL GROSSO",
         "M" + std::to_string(itens.sal),
         "SAL GROSSO|KG"},
        {"003, the beef's product", true, {"Código", "Descrição"}, "RESFRIADO", "P" + itens.carne, carne003},
        {"003, the beef's material",
         true,
         {"Código", "Descrição"},
         "EM PECA",
         materialDaCarne,
         "CONTRAFILE EM PECA|KG"},
        {"003, the salt",
         true,
         {"Código", "Descrição"},
         "SAL GROSSO",
         "M" + std::to_string(itens.sal),
         "SAL GROSSO|KG"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EditorInventario& e = abre({"1"}, c.de003);
        carrega(e, 2);
        e.b_AdicionaProduto->Click();
        if (!frame::F_PesquisaGlobal5) frame::F_PesquisaGlobal5 = ui::CreateForm<frame::TF_PesquisaGlobal5>(nullptr);
        frame::TF_PesquisaGlobal5* pesquisa = frame::F_PesquisaGlobal5;
        Textos colunas, lista;
        QTimer::singleShot(0, [&] {
            formtest::processa();
            for (int i = 0; i < pesquisa->Query.FieldCount(); ++i)
                colunas.push_back(pesquisa->Query.Fields(i).FieldName());
            for (int r = 0; r < pesquisa->Query.RecordCount(); ++r)
                lista.push_back(pesquisa->Query.CellText(r, 0));
            formtest::digita(pesquisa->Word_Search, QString::fromStdString(c.busca));
            formtest::tecla(pesquisa->Word_Search, Qt::Key_Return);
            if (pesquisa->ModalResult() != ui::mrOk) pesquisa->B_Cancela->Click();
        });
        e.cxGrid1DBTableView1COD_ITEMPropertiesButtonClick(*e.cxGrid1DBTableView1->ColumnByFieldName("COD_ITEM"), 0);
        EXPECT_EQ(colunas, c.colunas);
        if (c.de003) {
            // Every product, then every material, each by its letter: the beef's material too.
            const auto primeiroM = std::find_if(lista.begin(), lista.end(), [](const auto& x) { return x[0] == 'M'; });
            EXPECT_TRUE(std::all_of(lista.begin(), primeiroM, [](const auto& x) { return x[0] == 'P'; }));
            EXPECT_TRUE(std::all_of(primeiroM, lista.end(), [](const auto& x) { return x[0] == 'M'; }));
            EXPECT_NE(std::find(lista.begin(), lista.end(), "P" + itens.carne), lista.end());
            EXPECT_NE(std::find(lista.begin(), lista.end(), materialDaCarne), lista.end());
        }
        EXPECT_EQ(e.Q_InventarioEFD.FieldByName("COD_ITEM").AsString(), c.codigo);
        EXPECT_EQ(e.Q_InventarioEFD.FieldByName("DESCRICAO").AsString() + "|" +
                      e.Q_InventarioEFD.FieldByName("UNID").AsString(),
                  c.esperado);
        e.Q_InventarioEFD.Cancel();
    }
}

} // namespace

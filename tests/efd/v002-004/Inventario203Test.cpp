// The inventory panel of the windows of 2011 and before: a load replacing its own base date alone
// and taking the header company's stock, the rights on the grid, the audit line naming the header
// company whatever the session's, the inclusion option turning add and delete off after a load, and
// the item codes of each layout.
#include "efd/v002-004/Inventario203.h"
#include "efd/v002-004/Empresas203.h"
#include "efd/v002-004/Leiaute203.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/C_DetailGrid5.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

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
        Q_Empresa.SQL.SetText(efd203::kSqlEmpresa);
    }
    void TearDown() override {
        if (f) f->Free();
        exec("DELETE FROM norda.usuario_permissao");
        exec("UPDATE norda.config_norda SET ativa_log_auditoria = 1");
        exec("SELECT set_config('norda.falhar', '', false)");
        FrameDbTest::TearDown();
    }

    static text::DateTime dia(const std::string& d) { return *text::strToDateTime("2011-03-" + d); }

    // The window of March 2011 with its company list, block H on and the editor box ticked; the
    // panel's loads take the list's header company and the period of the date boxes.
    EditorInventario& abre(const Textos& empresas = {"1"},
                           const efd316::DesenhoInventario& desenho = efd203::DesenhoInventario203()) {
        if (f) f->Free();
        f = ui::CreateForm<TF_ExportacaoEFD>(nullptr, efd203::Leiaute203(),
                                             std::string("Escrituração Fiscal Digital - V. 2.0.3"),
                                             std::string("F_ExportacaoEFD203"), 1, 0, 0, dia("01"), dia("31"),
                                             std::string("/tmp/EFD-03.txt"), db::Variant(), desenho);
        memo = new ui::Memo(f, "MemoEmpresa");
        memo->SetLines(empresas);
        inicial = new ui::DateEdit(f, "Edit_Data_Inicial");
        inicial->SetDate(dia("01"));
        final_ = new ui::DateEdit(f, "Edit_Data_Final");
        final_->SetDate(dia("31"));
        EditorInventario& e = *f->Inventario;
        e.PeriodoDaCarga = [this] {
            return efd203::PeriodoDoCabecalho(*memo, Q_Empresa, *inicial, *final_, {1, 0, dia("01"), dia("31")});
        };
        f->Show();
        f->CheckBox2->SetChecked(true);
        f->chkRegistroH010->SetChecked(true);
        return e;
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

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    efdtest::Inventario itens;
    db::Query Q_Empresa{"Data_Base"};
    TF_ExportacaoEFD* f = nullptr;
    ui::Memo* memo = nullptr;
    ui::DateEdit* inicial = nullptr;
    ui::DateEdit* final_ = nullptr;
};

// A load stores the header company's stock under its own base date, by product code and "M" and
// the material's code; a load of another base date keeps it, and "Vazio" on the first date clears
// that date alone. A load that fails leaves the earlier rows whole.
TEST_F(Inventario203Test, ALoadReplacesItsOwnBaseDateAlone) {
    EditorInventario& e = abre();
    const std::string sal = "M" + std::to_string(itens.sal);
    e.cxdDataBase->SetDate(dia("15"));
    carrega(e, 0);
    const Textos do15 = ordenado({"1 15 " + itens.carne + " 1250.500", "1 15 " + sal + " 340.000"});
    EXPECT_EQ(guardado(), do15);
    EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), 2);

    e.cxdDataBase->SetDate(dia("31"));
    carrega(e, 0);
    const Textos do31 = ordenado({"1 31 " + itens.carne + " 1250.500", "1 31 " + sal + " 340.000"});
    Textos ambos = do15;
    ambos.insert(ambos.end(), do31.begin(), do31.end());
    EXPECT_EQ(guardado(), ordenado(ambos));

    e.cxdDataBase->SetDate(dia("15"));
    carrega(e, 2);
    EXPECT_EQ(guardado(), do31);
    EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), 0);

    efdtest::VerificaCargaQueFalha(*f, dialogs, database, itens.sal, [this] { return guardado(); });
}

// Adding, changing and deleting a row each ask the user's right: without it the warning, the silent
// abort, and the row as it was.
TEST_F(Inventario203Test, AddChangeAndDeleteAskTheirRights) {
    EditorInventario& e = abre();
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

// The load, its rows and its audit line are the list's header company's, neither the session's
// company nor the one the window was opened with; a list whose first line names no company is
// refused before anything is asked, stored or logged.
TEST_F(Inventario203Test, TheLoadAndItsAuditAreTheHeaderCompanys) {
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 0");
    struct Caso {
        const char* nome;
        Textos lista;
        int sessao;
        Textos guardado;
    };
    const std::vector<Caso> casos = {
        {"the head office first, the session on the branch",
         {"1", "2"},
         2,
         {"1 31 " + itens.carne + " 1250.500", "1 31 M" + std::to_string(itens.sal) + " 340.000"}},
        {"the branch first, the session on the head office", {" 2 ", "1"}, 1, {"2 31 " + itens.carne + " 800.250"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM norda_fis.inventario_efd");
        exec("DELETE FROM norda.log_norda");
        exec("SELECT pkg_norda.set_empresa(" + std::to_string(c.sessao) + ")");
        EditorInventario& e = abre(c.lista);
        carrega(e, 0);
        EXPECT_EQ(guardado(), ordenado(c.guardado));
        const std::string empresa = c.guardado.front().substr(0, 1);
        EXPECT_EQ(column("SELECT form || '|' || action || '|' || observacao FROM norda.log_norda"),
                  Textos{"F_ExportacaoEFD|Insert| Empresa: " + empresa +
                         " Período: 01/03/2011 a 31/03/2011 Data Base: 31/03/2011 Opção de Inclusão: Valores do "
                         "Sistema"});
        // A row the clerk adds is the header company's too.
        e.b_AdicionaProduto->Click();
        EXPECT_EQ(e.Q_InventarioEFD.FieldByName("EMPRESA").AsString(), empresa);
        e.Q_InventarioEFD.Cancel();
    }

    exec("DELETE FROM norda_fis.inventario_efd");
    exec("DELETE FROM norda.log_norda");
    EditorInventario& e = abre({"abc", "1"});
    e.cxRadioGroup3->SetItemIndex(0);
    dialogs.expectError("Empresa (abc) não cadastrada!");
    EXPECT_THROW(e.SpeedButton1Click(nullptr), ui::SilentAbort);
    EXPECT_TRUE(guardado().empty());
    EXPECT_EQ(value("SELECT count(*) FROM norda.log_norda"), "0");
}

// Changing the inclusion option after a load closes the grid and turns add and delete off, their
// menu items with them, until the next load.
TEST_F(Inventario203Test, ChangingTheOptionAfterALoadTurnsAddAndDeleteOff) {
    EditorInventario& e = abre();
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
    EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), 2);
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
        efd316::DesenhoInventario desenho;
        std::string codigo;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"2011, a product", efd203::DesenhoInventario203(), itens.carne, carne},
        {"2011, a material", efd203::DesenhoInventario203(), sal, "SAL GROSSO|KG"},
        {"2011, a P code is no item", efd203::DesenhoInventario203(), "P" + itens.carne, "|"},
        {"003, a product", efd203::DesenhoInventario003(), "P" + itens.carne, carne003},
        {"003, a material", efd203::DesenhoInventario003(), sal, "SAL GROSSO|KG"},
        {"003, a bare product code is no item", efd203::DesenhoInventario003(), itens.carne, "|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EditorInventario& e = abre({"1"}, c.desenho);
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

} // namespace

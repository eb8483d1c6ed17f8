// The control grid: a panel per row, side by side, each showing its own row; what the clerk types
// in a panel reaches that row; a click makes its row current; rows are neither added nor removed.
#include "platform/db/Database.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/Form.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {

class CtrlGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        database.Params = {"SERVER NAME=" + testsupport::conninfo()};
        database.Open();
        for (db::SqlText* t : {&upd.ModifySQL, &upd.InsertSQL, &upd.DeleteSQL})
            *t = "/* em memória */";
        q.SQL = "SELECT id, uf, valor, codigo FROM (VALUES (1, 'MS', 10.5, 'A'), (2, 'SP', 20, 'B'), (3, 'PR', 0, NULL), "
                "(4, 'GO', 7.25, 'A'), (5, 'RJ', 1, 'B')) v(id, uf, valor, codigo) ORDER BY id";
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        form = ui::CreateForm<ui::Form>(&ui::application(), "F_Grade");
        grade = new ui::DBCtrlGrid(form, "Grade");
        grade->SetPanelSize(100, 90);
        grade->OnCreatePanel = [this](ui::DBCtrlGrid& g, ui::Panel* p, int linha) {
            auto* uf = new ui::Label(p, "Uf" + std::to_string(linha));
            g.Bind(linha, uf, "UF");
            auto* valor = new ui::Edit(p, "Valor" + std::to_string(linha));
            valor->SetBounds(2, 20, 90, 21);
            g.Bind(linha, valor, "VALOR");
            auto* codigo = new ui::ComboBox(p, "Codigo" + std::to_string(linha));
            codigo->SetStyle(ui::ComboStyle::DropDownList);
            codigo->SetItems({"Alfa", "Beta"});
            codigo->SetBounds(2, 46, 90, 21);
            g.Bind(linha, codigo, "CODIGO", {"A", "B"});
        };
        grade->OnPaintPanel = [this](ui::DBCtrlGrid&, int i) { pintados.push_back(i); };
        grade->SetDataSource(&ds);
        // The display format is set after the open, as forms do: the panels show it once the
        // controls are told again.
        q.AfterOpen = [](db::Query& r) { r.FieldByName("VALOR").SetDisplayFormat("#,0.00"); };
        q.DisableControls();
        q.Open();
        q.EnableControls();
        form->resize(600, 200);
        uitest::showActive(*form);
    }
    void TearDown() override {
        if (form) form->Free();
        database.Close();
    }
    template <class T> T* achado(const std::string& nome) { return form->Find<T>(nome); }

    db::Database database{"Data_Base"};
    db::Query q{"Data_Base"};
    db::UpdateSql upd;
    db::DataSource ds{q};
    ui::Form* form = nullptr;
    ui::DBCtrlGrid* grade = nullptr;
    std::vector<int> pintados;
    uitest::Dialogs dialogs;
};

TEST_F(CtrlGridTest, APanelPerRowShowingItsOwnRow) {
    ASSERT_EQ(grade->PanelCount(), 5);
    EXPECT_EQ(grade->ColCount(), 4);
    std::vector<std::string> vistos;
    for (int i = 0; i < 5; ++i)
        vistos.push_back(achado<ui::Label>("Uf" + std::to_string(i))->Caption() + " " +
                         achado<ui::Edit>("Valor" + std::to_string(i))->Text() + " " +
                         achado<ui::ComboBox>("Codigo" + std::to_string(i))->Text());
    EXPECT_EQ(vistos, (std::vector<std::string>{"MS 10,50 Alfa", "SP 20,00 Beta", "PR 0,00 ", "GO 7,25 Alfa",
                                                "RJ 1,00 Beta"}));
    // Side by side, four in view and the fifth behind the scroll bar.
    EXPECT_EQ(grade->Panels(1)->Left(), 100);
    EXPECT_EQ(grade->Panels(4)->Left(), 400);
    EXPECT_EQ(grade->PanelIndex(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(std::find(pintados.begin(), pintados.end(), i), pintados.end()) << i;
}

TEST_F(CtrlGridTest, WhatIsTypedInAPanelReachesItsRow) {
    auto* valor = achado<ui::Edit>("Valor2");
    QTest::mouseClick(valor, Qt::LeftButton);
    EXPECT_EQ(grade->PanelIndex(), 2);
    valor->SetFocus();
    valor->selectAll();
    QTest::keyClicks(valor, "3,75");
    achado<ui::Edit>("Valor3")->SetFocus();
    // Leaving the box wrote the row it belongs to, and the row the focus went to became current.
    EXPECT_EQ(q.CellText(2, 2), "3,75");
    EXPECT_EQ(grade->PanelIndex(), 3);
    auto* codigo = achado<ui::ComboBox>("Codigo4");
    codigo->SetFocus();
    QTest::keyClick(codigo, Qt::Key_Down);
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "B");
    QTest::keyClick(codigo, Qt::Key_Up);
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "A");
    // The other panels still show their own rows; no row came or went.
    EXPECT_EQ(achado<ui::Edit>("Valor2")->Text(), "3,75");
    EXPECT_EQ(achado<ui::ComboBox>("Codigo1")->Text(), "Beta");
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(grade->PanelCount(), 5);
}

TEST_F(CtrlGridTest, ReopeningBuildsThePanelsAgain) {
    q.Close();
    EXPECT_EQ(grade->PanelCount(), 0);
    q.SQL = "SELECT 1 AS id, 'MT' AS uf, 2.5 AS valor, 'B' AS codigo";
    q.Open();
    ASSERT_EQ(grade->PanelCount(), 1);
    EXPECT_EQ(achado<ui::Label>("Uf0")->Caption(), "MT");
    EXPECT_EQ(achado<ui::Label>("Uf1"), nullptr);
}

// The host unloads the plug-in after its event loop has ended: a panel taken down by a reopen must
// go with the grid, not wait for a deferred delete that never runs (it crashed Qt's exit).
TEST_F(CtrlGridTest, PanelsTakenDownGoWithTheGridWithoutAnEventLoop) {
    QPointer<QWidget> antigo = grade->Panels(0);
    q.Close();
    ASSERT_FALSE(antigo.isNull());
    form->Free();
    form = nullptr;
    EXPECT_TRUE(antigo.isNull());
}

} // namespace

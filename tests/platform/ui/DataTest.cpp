// Data-aware controls and grids on the test database: a query of literal rows kept in memory
// (cached updates with comment-only update statements), shown by the sample window.
#include "platform/db/Database.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/SampleForms.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>
#include <set>

namespace {

using uitest::processEvents;
using uitest::showActive;
using uitest::TF_ExemploGrade;

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        database.Params = {"SERVER NAME=" + testsupport::conninfo()};
        database.Open();
        form = ui::CreateForm<TF_ExemploGrade>(&ui::application());
        previousHandler = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { handled.push_back(e.what()); };
    }
    void TearDown() override {
        ui::application().OnException = previousHandler;
        if (form) form->Free();
        database.Close();
    }

    db::Query& q() { return form->Q_Lancamentos; }
    ui::BandedTableView& view() { return *form->cxGrid1DBBandedTableView1; }
    ui::Column& column(const char* field) { return *view().ColumnByFieldName(field); }

    db::Database database{"Data_Base"};
    TF_ExemploGrade* form = nullptr;
    uitest::Dialogs dialogs;
    std::vector<std::string> handled;
    std::function<void(ui::Object*, const std::exception&)> previousHandler;
};

TEST_F(DataTest, ADataAwareEditWritesItsFieldOnExit) {
    showActive(*form);
    ASSERT_TRUE(q().Active());
    EXPECT_EQ(form->edtDescricao->Text(), "Saída de mercadorias");
    std::string seenOnExit;
    form->edtDescricao->OnExit = [&](ui::Object*) { seenOnExit = q().FieldByName("DESCRICAO").AsString(); };
    form->edtDescricao->SetFocus();
    form->edtDescricao->selectAll();
    uitest::type(form->edtDescricao, QStringLiteral("Saída interestadual"));
    // Typing put the query into edit state; the field still holds the old text.
    EXPECT_EQ(q().State(), db::DataSetState::Edit);
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "Saída de mercadorias");
    QTest::keyClick(form->edtDescricao, Qt::Key_Tab);
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "Saída interestadual");
    EXPECT_EQ(seenOnExit, "Saída interestadual");
}

TEST_F(DataTest, ClearingTheActiveControlCommitsTheFocusedDataAwareEdit) {
    showActive(*form);
    form->edtDescricao->SetFocus();
    form->edtDescricao->selectAll();
    QTest::keyClicks(form->edtDescricao, "Nova");
    form->SetActiveControl(nullptr);
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "Nova");
}

TEST_F(DataTest, PostingWritesThePendingEditFirst) {
    showActive(*form);
    form->edtDescricao->SetFocus();
    form->edtDescricao->selectAll();
    QTest::keyClicks(form->edtDescricao, "Gravada");
    q().Post();
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "Gravada");
    EXPECT_EQ(q().State(), db::DataSetState::Browse);
}

TEST_F(DataTest, DataAwareControlsFollowTheCurrentRow) {
    showActive(*form);
    q().Next();
    EXPECT_EQ(form->edtDescricao->Text(), "Crédito de ICMS (ação fiscal)");
    EXPECT_EQ(form->dtpData->Text(), "12/01/2024");
    EXPECT_FALSE(form->chkAtivo->Checked());
    q().Next();
    EXPECT_TRUE(form->chkAtivo->Checked());
}

TEST_F(DataTest, TheCheckBoxWritesItsCheckedAndUncheckedValues) {
    showActive(*form);
    ASSERT_TRUE(form->chkAtivo->Checked());
    int clicks = 0;
    form->chkAtivo->OnClick = [&](ui::Object*) { ++clicks; };
    QTest::mouseClick(form->chkAtivo, Qt::LeftButton);
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "N");
    EXPECT_EQ(q().State(), db::DataSetState::Edit);
    form->chkAtivo->SetChecked(true);
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "S");
    EXPECT_EQ(clicks, 2);
}

TEST_F(DataTest, TheDateEditWritesADateOrNothing) {
    showActive(*form);
    form->dtpData->SetFocus();
    form->dtpData->selectAll();
    QTest::keyClicks(form->dtpData, "15022024");
    form->SetActiveControl(nullptr);
    EXPECT_EQ(q().FieldByName("DATA").AsDateTime(), text::makeDateTime(2024, 2, 15));
    form->dtpData->SetFocus();
    form->dtpData->selectAll();
    QTest::keyClick(form->dtpData, Qt::Key_Delete);
    form->SetActiveControl(nullptr);
    EXPECT_TRUE(q().FieldByName("DATA").IsNull());
}

TEST_F(DataTest, ARefusedValueKeepsTheFocusAndReachesTheCaller) {
    showActive(*form);
    form->dtpData->SetFocus();
    form->dtpData->selectAll();
    QTest::keyClicks(form->dtpData, "31022024");
    EXPECT_THROW(form->SetActiveControl(nullptr), std::invalid_argument);
    EXPECT_EQ(form->ActiveControl(), form->dtpData);
}

TEST_F(DataTest, ComboAndLookupComboWriteTheirValues) {
    db::Query tipos("Data_Base");
    tipos.SQL.SetText("select * from (values ('S', 'Sim'), ('N', 'Não')) as t(codigo, nome)");
    db::DataSource dsTipos(tipos);
    tipos.Open();
    auto* combo = new ui::DBComboBox(form, "cmbAtivo", &form->DS_Lancamentos, "ATIVO");
    combo->SetStyle(ui::ComboStyle::DropDownList);
    combo->SetItems({"Ativo", "Inativo"});
    combo->SetValues({"S", "N"});
    auto* lookup = new ui::DBLookupCombo(form, "cmbTipo", &form->DS_Lancamentos, "ATIVO");
    lookup->SetFields("CODIGO", "NOME");
    lookup->SetListSource(&dsTipos);
    showActive(*form);
    EXPECT_EQ(combo->Text(), "Ativo");
    EXPECT_EQ(lookup->Text(), "Sim");
    EXPECT_EQ(tipos.RecNo(), 1);
    q().Next();
    EXPECT_EQ(combo->Text(), "Inativo");
    EXPECT_EQ(lookup->Text(), "Não");
    EXPECT_EQ(tipos.RecNo(), 2); // the list follows the key
    lookup->SetFocus();
    QTest::keyClick(lookup, Qt::Key_Up);
    EXPECT_EQ(lookup->KeyValue().toString(), "S");
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "S");
    EXPECT_EQ(combo->Text(), "Ativo");
    lookup->formDestroying();
}

TEST_F(DataTest, AGridReflectsAnEditedRowAndSumsItsFooter) {
    showActive(*form);
    ASSERT_EQ(view().RowCount(), 4);
    EXPECT_EQ(view().CellText(0, column("DESCRICAO")), "Saída de mercadorias");
    EXPECT_EQ(view().CellText(0, column("VALOR")), "1.234,56");
    EXPECT_EQ(view().CellText(1, column("DATA")), "12/01/2024");
    // Exact decimal sums: 1234.56 + 0.10 + 0.20 + 98765.43.
    EXPECT_EQ(view().FooterText(column("VALOR")), "100.000,29");
    EXPECT_EQ(view().FooterText(column("CODIGO")), "Total:4");
    EXPECT_EQ(view().SummaryValue(column("VALOR"))->str(), "100000.29");

    ASSERT_TRUE(view().EditCell(2, column("VALOR"), "0,33"));
    EXPECT_EQ(q().RecNo(), 3);
    EXPECT_EQ(q().State(), db::DataSetState::Edit);
    EXPECT_EQ(view().CellText(2, column("VALOR")), "0,33");
    EXPECT_EQ(view().FooterText(column("VALOR")), "100.000,42");
    // The data-aware controls show the same row.
    EXPECT_EQ(form->edtDescricao->Text(), "Devolução — São Paulo");
    ASSERT_TRUE(view().ToggleCell(2, column("ATIVO")));
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "N");
    EXPECT_FALSE(form->chkAtivo->Checked());
}

TEST_F(DataTest, ValidationRefusesAValueAndReadOnlyColumnsNeverEdit) {
    showActive(*form);
    column("VALOR").OnValidate = [](ui::Column&, db::Variant& value, std::string& errorText, bool& error) {
        auto d = text::Decimal::parse(value.toString());
        if (!d || d->isNegative() || d->isZero()) {
            errorText = "O Valor não pode ser zero ou negativo, Por favor, Verifique!";
            error = true;
        }
    };
    dialogs.expectError("O Valor não pode ser zero ou negativo, Por favor, Verifique!");
    EXPECT_FALSE(view().EditCell(0, column("VALOR"), "-5"));
    EXPECT_EQ(q().FieldByName("VALOR").AsString(), "1234,56");
    EXPECT_TRUE(view().EditCell(0, column("VALOR"), "7,5"));
    EXPECT_EQ(q().FieldByName("VALOR").AsString(), "7,5");
    column("DESCRICAO").SetReadOnly(true);
    EXPECT_FALSE(view().CellEditable(column("DESCRICAO")));
    EXPECT_FALSE(view().EditCell(0, column("DESCRICAO"), "x"));
    view().SetEditing(false);
    EXPECT_FALSE(view().EditCell(0, column("VALOR"), "8"));
}

TEST_F(DataTest, EditingACellThroughItsEditorWritesTheField) {
    showActive(*form);
    auto* table = static_cast<QTableView*>(view().focusTarget());
    const QModelIndex cell = table->model()->index(1, column("DESCRICAO").Index());
    table->setFocus();
    table->setCurrentIndex(cell);
    EXPECT_EQ(q().RecNo(), 2);
    table->edit(cell);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, table);
    QTest::keyClicks(editor, "Nota complementar");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "Nota complementar");
    EXPECT_EQ(view().CellText(1, column("DESCRICAO")), "Nota complementar");
}

TEST_F(DataTest, AClickOnACheckBoxCellSwitchesIt) {
    showActive(*form);
    auto* table = static_cast<QTableView*>(view().focusTarget());
    const QRect cell = table->visualRect(table->model()->index(1, column("ATIVO").Index()));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(q().RecNo(), 2);
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "S");
    EXPECT_TRUE(form->chkAtivo->Checked());
    column("ATIVO").SetReadOnly(true);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(q().FieldByName("ATIVO").AsString(), "S");
}

TEST_F(DataTest, AMemoWritesItsLinesIntoItsField) {
    auto* memo = new ui::DBMemo(form, "mmDescricao", &form->DS_Lancamentos, "DESCRICAO");
    memo->SetBounds(8, 300, 200, 60);
    showActive(*form);
    EXPECT_EQ(memo->Text(), "Saída de mercadorias");
    memo->SetFocus();
    memo->selectAll();
    QTest::keyClicks(memo, "linha 1");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "linha 2");
    form->SetActiveControl(nullptr);
    EXPECT_EQ(q().FieldByName("DESCRICAO").AsString(), "linha 1\r\nlinha 2");
    EXPECT_EQ(form->edtDescricao->Text(), "linha 1\r\nlinha 2");
}

TEST_F(DataTest, TheFocusedRowFollowsTheQueryBothWays) {
    showActive(*form);
    auto* table = static_cast<QTableView*>(view().focusTarget());
    q().Last();
    EXPECT_EQ(table->currentIndex().row(), 3);
    EXPECT_EQ(view().FocusedRowIndex(), 3);
    table->setCurrentIndex(table->model()->index(1, 1));
    EXPECT_EQ(q().RecNo(), 2);
    EXPECT_EQ(form->edtDescricao->Text(), "Crédito de ICMS (ação fiscal)");
    // Leaving an edited row posts it.
    ASSERT_TRUE(view().EditCell(1, column("VALOR"), "1"));
    table->setCurrentIndex(table->model()->index(0, 1));
    EXPECT_EQ(q().State(), db::DataSetState::Browse);
    EXPECT_EQ(q().RecNo(), 1);
    EXPECT_EQ(view().CellText(1, column("VALOR")), "1,00");
}

// Fitted to the width the columns share it by their widths, none under its minimum; fitted to
// their contents each is as wide as its widest text; typing searches only with IncSearch.
TEST_F(DataTest, ColumnsFitTheWidthOrTheirTextsAndTypingSearches) {
    showActive(*form);
    auto* table = static_cast<QTableView*>(view().focusTarget());
    QHeaderView* header = table->horizontalHeader();
    auto largura = [&](const char* campo) { return header->sectionSize(column(campo).Index()); };
    const int antes = column("DESCRICAO").Width();
    column("CODIGO").SetMinWidth(90);
    view().SetColumnAutoWidth(true);
    processEvents();
    int total = 0;
    for (int i = 0; i < view().ColumnCount(); ++i)
        if (!table->isColumnHidden(i)) total += header->sectionSize(i);
    EXPECT_EQ(total, table->viewport()->width());
    EXPECT_GE(largura("CODIGO"), 90);
    EXPECT_EQ(column("DESCRICAO").Width(), antes); // the width set stays as set
    form->SetWidth(form->Width() + 200);
    processEvents();
    total = 0;
    for (int i = 0; i < view().ColumnCount(); ++i)
        if (!table->isColumnHidden(i)) total += header->sectionSize(i);
    EXPECT_EQ(total, table->viewport()->width());

    view().SetColumnAutoWidth(false);
    view().ApplyBestFit();
    const QFontMetrics fm(table->font());
    EXPECT_GE(largura("DESCRICAO"), fm.horizontalAdvance(QStringLiteral("Crédito de ICMS (ação fiscal)")));
    EXPECT_LT(largura("CODIGO"), largura("DESCRICAO"));

    // Typing the start of a text goes to its row only with incremental search.
    view().SetEditing(false);
    table->setCurrentIndex(table->model()->index(0, column("DESCRICAO").Index()));
    QTest::keyClicks(table, "Est");
    EXPECT_EQ(q().RecNo(), 1);
    view().IncSearch = true;
    QTest::qWait(500); // a new search, not the end of the last one
    QTest::keyClicks(table, "Est");
    EXPECT_EQ(q().RecNo(), 4);
}

TEST_F(DataTest, TitleClicksSwitchTheSortOrderAndRunTheHook) {
    showActive(*form);
    std::vector<std::string> clicked;
    view().OnTitleClick = [&](ui::GridView&, ui::Column* c) {
        clicked.push_back(c->FieldName() + (c->SortOrder() == ui::SortOrder::Ascending ? " ASC" : " DESC"));
    };
    auto* table = static_cast<QTableView*>(view().focusTarget());
    QHeaderView* header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(column("DESCRICAO").Index()) + 10;
    const int y = header->height() - 5; // the column caption, below the band
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 3)); // the band: no title click
    EXPECT_EQ(clicked, (std::vector<std::string>{"DESCRICAO ASC", "DESCRICAO DESC"}));
}

TEST_F(DataTest, BandsHideTheirColumnsAndThePlainGridMakesItsOwnColumns) {
    showActive(*form);
    EXPECT_EQ(view().BandCount(), 2);
    EXPECT_EQ(view().Bands(1)->Caption(), "Valores");
    EXPECT_EQ(view().ClassName(), "TcxGridDBBandedTableView");
    EXPECT_EQ(column("VALOR").ClassName(), "TcxGridDBBandedColumn");
    auto* grid = new ui::DBGrid(form, "DBGrid1");
    grid->SetDataSource(&form->DS_Lancamentos);
    EXPECT_EQ(grid->FieldCount(), 5);
    EXPECT_EQ(grid->Columns(1)->FieldName(), "DESCRICAO");
    EXPECT_EQ(grid->ClassName(), "TDBGrid");
    grid->SetSelectedIndex(4);
    EXPECT_EQ(grid->SelectedIndex(), 4);
    EXPECT_EQ(form->FindComponent("cxGrid1DBBandedTableView1VALOR"), &column("VALOR"));
}

// A band fixed at the left stays while the other columns scroll past it by whole columns; the
// focused cell is always brought into view, Left from the first scrolled-in column scrolls back.
TEST_F(DataTest, AFixedBandStaysWhileTheOtherColumnsScroll) {
    showActive(*form);
    processEvents();
    auto* table = view().findChild<QTableView*>();
    QHeaderView* header = table->horizontalHeader();
    // The fixed band leaves 100 pixels: ATIVO (60) fits there, VALOR (120) and ATIVO together do not.
    const int largura = table->viewport()->width();
    column("DESCRICAO").SetWidth(largura - 60 - 90 - 100);
    EXPECT_EQ(view().MaxLeftPos(), 0);
    view().Bands(0)->SetFixedLeft(true);
    processEvents();
    EXPECT_EQ(view().MaxLeftPos(), 1);
    auto* barra = view().findChild<QScrollBar*>();
    ASSERT_NE(barra, nullptr);
    EXPECT_TRUE(barra->isVisible());
    barra->setValue(1);
    EXPECT_EQ(view().LeftPos(), 1);
    EXPECT_TRUE(header->isSectionHidden(column("VALOR").Index()));
    EXPECT_FALSE(header->isSectionHidden(column("ATIVO").Index()));
    EXPECT_EQ(header->sectionViewportPosition(column("CODIGO").Index()), 0);
    EXPECT_EQ(header->sectionViewportPosition(column("ATIVO").Index()), largura - 100);
    view().SetLeftPos(5);
    EXPECT_EQ(view().LeftPos(), 1);
    // Wider, both scrolling columns fit: nothing left to scroll.
    form->SetBounds(form->Left(), form->Top(), form->Width() + 200, form->Height());
    processEvents();
    EXPECT_EQ(view().MaxLeftPos(), 0);
    EXPECT_EQ(view().LeftPos(), 0);
    EXPECT_FALSE(barra->isVisible());
    form->SetBounds(form->Left(), form->Top(), form->Width() - 200, form->Height());
    processEvents();
    EXPECT_EQ(view().MaxLeftPos(), 1);
    // The focused cell comes into view, from either side.
    view().SetFocusedColumn(&column("VALOR"));
    EXPECT_EQ(view().LeftPos(), 0);
    view().SetFocusedColumn(&column("ATIVO"));
    EXPECT_EQ(view().LeftPos(), 1);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(view().LeftPos(), 0);
    EXPECT_EQ(view().FocusedColumn(), &column("VALOR"));
    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(view().FocusedColumn(), &column("DATA"));
    // A band's header in its own colour.
    view().Bands(1)->SetHeaderColor(ui::clAqua);
    processEvents();
    const QImage faixa = header->viewport()->grab().toImage();
    EXPECT_EQ(faixa.pixelColor(header->sectionViewportPosition(column("VALOR").Index()) + 10, 4), QColor(0, 255, 255));
    // Unfixed, the table scrolls by itself again.
    view().Bands(0)->SetFixedLeft(false);
    processEvents();
    EXPECT_EQ(view().MaxLeftPos(), 0);
    EXPECT_FALSE(barra->isVisible());
    EXPECT_FALSE(header->isSectionHidden(column("VALOR").Index()));
}

TEST_F(DataTest, AFailingStyleOrTextHookIsReportedOncePerPaint) {
    showActive(*form);
    processEvents();
    handled.clear();
    view().OnGetCellStyle = [](ui::GridView&, int, ui::Column&, ui::CellStyle&) {
        throw std::runtime_error("estilo falhou");
    };
    (void)form->grab(); // paints every cell now
    processEvents();
    EXPECT_EQ(handled, std::vector<std::string>{"estilo falhou"});
    view().OnGetCellStyle = nullptr;
    column("VALOR").OnGetDisplayText = [](ui::Column&, int, std::string&) { throw std::runtime_error("texto falhou"); };
    handled.clear();
    (void)form->grab(); // paints every cell now
    processEvents();
    EXPECT_EQ(handled, std::vector<std::string>{"texto falhou"});
    column("VALOR").OnGetDisplayText = nullptr;
}

TEST_F(DataTest, AGridRefusesAForwardOnlyQuery) {
    showActive(*form);
    q().Close();
    q().UniDirectional = true;
    EXPECT_THROW(q().Open(), db::Error);
    EXPECT_FALSE(q().Active());
    q().UniDirectional = false;
    q().Open();
    EXPECT_GT(view().RowCount(), 0);

    db::Query forwardOnly(database);
    forwardOnly.SQL.SetText("select 1 as x");
    forwardOnly.UniDirectional = true;
    forwardOnly.Open();
    db::DataSource source(forwardOnly);
    auto* grid = new ui::DBGrid(form, "DBGrid2");
    EXPECT_THROW(grid->SetDataSource(&source), db::Error);
    EXPECT_EQ(grid->DataSource(), nullptr);
}

// A form's AfterOpen hides a column of a plain grid whose columns follow the query's fields: the
// grid has its columns for the new fields by then.
TEST_F(DataTest, AfterOpenFindsThePlainGridsColumnsForTheNewFields) {
    auto* grid = new ui::DBGrid(form, "DBGrid1");
    grid->SetDataSource(&form->DS_Lancamentos);
    ASSERT_EQ(grid->FieldCount(), 0);
    bool found = false;
    q().AfterOpen = [&](db::Query&) {
        if (ui::Column* c = grid->ColumnByFieldName("ATIVO")) {
            found = true;
            c->SetVisible(false);
        }
    };
    showActive(*form);
    EXPECT_TRUE(found);
    EXPECT_EQ(grid->FieldCount(), 5);
    EXPECT_FALSE(grid->ColumnByFieldName("ATIVO")->Visible());
    EXPECT_TRUE(grid->findChild<QTableView*>()->isColumnHidden(4));
}

// Cells and headers as painted: the column's own format and caption first, else the field's.
TEST_F(DataTest, GridsFallBackToTheFieldsDisplayFormatAndLabel) {
    auto* grid = new ui::DBGrid(form, "DBGrid1");
    grid->SetDataSource(&form->DS_Lancamentos);
    showActive(*form);
    db::Field& valor = q().FieldByName("VALOR");
    db::Field& data = q().FieldByName("DATA");
    valor.SetDisplayFormat("#,##0.000");
    valor.SetDisplayLabel("Valor total");
    data.SetDisplayFormat("yyyy-mm-dd");
    data.SetDisplayLabel("Emissão");
    auto* semFormato = view().CreateColumn("cxGrid1DBBandedTableView1VALOR2", "VALOR");
    auto* comTitulo = view().CreateColumn("cxGrid1DBBandedTableView1DATA2", "DATA", "Dia");
    grid->Refresh();
    view().Refresh();
    const auto* table = grid->findChild<QTableView*>();
    auto painted = [](const QTableView* t, int row, int col) {
        return t->model()->data(t->model()->index(row, col)).toString().toStdString();
    };
    auto header = [](const QTableView* t, int col) {
        return t->model()->headerData(col, Qt::Horizontal).toString().toStdString();
    };
    struct Case {
        const char* what;
        std::string shown;
        std::string expected;
    };
    const auto* banded = view().findChild<QTableView*>();
    const std::vector<Case> cases{
        {"column format wins", view().CellText(0, column("VALOR")), "1.234,56"},
        {"column date format wins", view().CellText(1, column("DATA")), "12/01/2024"},
        {"field format without a column format", view().CellText(0, *semFormato), "1.234,560"},
        {"field date format", view().CellText(1, *comTitulo), "2024-01-12"},
        {"plain grid cell", painted(table, 3, 3), "98.765,430"},
        {"plain grid date cell", painted(table, 0, 2), "2024-01-05"},
        {"plain grid text cell", painted(table, 0, 1), "Saída de mercadorias"},
        {"field's label in the plain grid", header(table, 3), "Valor total"},
        {"field name without a label", header(table, 0), "CODIGO"},
        {"column caption wins", header(banded, column("VALOR").Index()), "Valor (R$)"},
        {"field's label without a caption", header(banded, semFormato->Index()), "Valor total"},
        {"own caption", view().HeaderText(*comTitulo), "Dia"},
        {"caption kept as given", semFormato->Caption(), "VALOR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.what;
    // The field's format follows its row: the edited value shows formatted at once.
    ASSERT_TRUE(grid->EditCell(1, *grid->ColumnByFieldName("VALOR"), "2,5"));
    EXPECT_EQ(painted(table, 1, 3), "2,500");
}

// A source made for a while (a search, a preview) may go before the controls bound to it: they drop
// it and show nothing, and working them afterwards reaches nothing.
TEST_F(DataTest, ControlsAndGridsDropASourceThatIsDestroyed) {
    db::Query tipos("Data_Base");
    tipos.SQL.SetText("select * from (values ('S', 'Sim'), ('N', 'Não')) as t(codigo, nome)");
    tipos.Open();
    auto temporary = std::make_unique<db::DataSource>(q());
    auto list = std::make_unique<db::DataSource>(tipos);
    auto* edit = new ui::DBEdit(form, "edtTemporario", temporary.get(), "DESCRICAO");
    auto* check = new ui::DBCheckBox(form, "chkTemporario", "Ativo", temporary.get(), "ATIVO");
    auto* lookup = new ui::DBLookupCombo(form, "cmbTemporario", &form->DS_Lancamentos, "ATIVO");
    lookup->SetFields("CODIGO", "NOME");
    lookup->SetListSource(list.get());
    auto* grid = new ui::DBGrid(form, "DBGridTemporario");
    grid->SetDataSource(temporary.get());
    view().SetDataSource(temporary.get());
    showActive(*form);
    ASSERT_EQ(edit->Text(), "Saída de mercadorias");
    ASSERT_EQ(grid->FieldCount(), 5);
    ASSERT_EQ(view().RowCount(), q().RecordCount());
    ASSERT_EQ(lookup->Text(), "Sim");

    temporary.reset();
    list.reset();
    processEvents();
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(check->DataSource(), nullptr);
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(view().DataSource(), nullptr);
    EXPECT_EQ(lookup->ListSource(), nullptr);
    EXPECT_EQ(lookup->DataSource(), &form->DS_Lancamentos); // its own field stays bound
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(grid->FieldCount(), 0);
    EXPECT_EQ(view().RowCount(), 0);
    EXPECT_EQ(view().CellText(0, column("DESCRICAO")), "");
    EXPECT_EQ(lookup->Text(), "");

    // Working them now: the query moves without them, typing changes nothing, and they repaint.
    q().Next();
    edit->SetFocus();
    uitest::type(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::mouseClick(check, Qt::LeftButton);
    grid->SetFocusedRowIndex(1);
    view().SetFocusedRowIndex(1);
    form->repaint();
    processEvents();
    EXPECT_EQ(q().State(), db::DataSetState::Browse);
    EXPECT_EQ(q().RecNo(), 2);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_TRUE(handled.empty());
}

TEST_F(DataTest, AScreenshotShowsTheWindow) {
    showActive(*form);
    const std::string path = std::string(QT_TESTCASE_BUILDDIR) + "/sample-grid-form.png";
    ui::SaveScreenshot(*form, path);
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), form->Width());
    EXPECT_EQ(image.height(), form->Height());
    // Text was drawn: the picture is not one plain colour.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);
}

} // namespace

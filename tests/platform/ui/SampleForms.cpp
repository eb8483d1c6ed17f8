/*
 * Builds a sample form over four fixed rows, so a grid and data-bound editors can be shown without
 * any table. The constructor wires query to data source to controls, lays out the window and
 * attaches the handlers, but runs no query. Showing the form opens the query, and the rows then
 * reach the edit fields and the grid through the one data source they share, so both follow the
 * same current record. The exit button and the popup item end in the same close path.
 */
#include "tests/platform/ui/SampleForms.h"

namespace uitest {

// The rows come from a VALUES list, so the query needs a PostgreSQL connection but no schema. The
// casts keep the amounts exact decimals: 1234.56 + 0.10 + 0.20 + 98765.43 gives 100000.29. The
// aliases in t(...) are the field names that the editors and columns bind to; renaming one means
// changing those bindings too.
std::string sampleSql() {
    return "select * from (values "
           "(1, 'Saída de mercadorias', date '2024-01-05', 1234.56::numeric(15,2), 'S'), "
           "(2, 'Crédito de ICMS (ação fiscal)', date '2024-01-12', 0.10::numeric(15,2), 'N'), "
           "(3, 'Devolução — São Paulo', date '2024-01-20', 0.20::numeric(15,2), 'S'), "
           "(4, 'Estorno de Débitos', date '2024-01-31', 98765.43::numeric(15,2), 'S')"
           ") as t(codigo, descricao, data, valor, ativo) order by codigo";
}

TF_ExemploGrade::TF_ExemploGrade(ui::Component* owner) : ui::Form(owner, "F_ExemploGrade") {
    SetCaption("Lançamentos de Apuração — Exemplo");
    SetBounds(0, 0, 720, 420);
    SetPosition(ui::FormPosition::ScreenCenter);
    KeyPreview = true;

    Q_Lancamentos.Name = "Q_Lancamentos";
    Q_Lancamentos.SQL.SetText(sampleSql());
    // The three statements hold only an SQL comment, since a VALUES list has no table to write
    // back to.
    UPD_Lancamentos.ModifySQL.SetText("/* inserido para permitir alterar */");
    UPD_Lancamentos.InsertSQL.SetText("/* inserido para permitir inserir */");
    UPD_Lancamentos.DeleteSQL.SetText("/* inserido para permitir excluir */");
    // With cached updates, posted edits stay in the dataset instead of going to the server one by
    // one.
    Q_Lancamentos.CachedUpdates = true;
    Q_Lancamentos.UpdateObject = &UPD_Lancamentos;
    DS_Lancamentos.SetDataSet(&Q_Lancamentos);

    Panel_ToolBar = new ui::Panel(this, "Panel_ToolBar");
    Panel_ToolBar->SetHeight(37);
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetColor(ui::clWhite);
    Panel_ToolBar->SetBevelOuter(ui::BevelCut::None);
    ToolBar1 = new ui::ToolBar(Panel_ToolBar, "ToolBar1");
    ToolBar1->SetBounds(0, 5, 600, 30);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(26);
    B_Novo = new ui::SpeedButton(ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = new ui::SpeedButton(ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    new ui::ToolButton(ToolBar1, "Template_Separator2", {}, ui::ToolButtonStyle::Divider);
    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    auto* bevel = new ui::Bevel(Panel_ToolBar, "Bevel_Panel", ui::BevelShape::BottomLine);
    bevel->SetHeight(2);
    bevel->SetAlign(ui::Align::Bottom);

    gbDados = new ui::GroupBox(this, "gbDados", "Lançamento");
    gbDados->SetHeight(92);
    // Toolbar and group box both dock to the top and take 37 + 92 = 129 of the 420 height; the
    // client-aligned grid gets what remains.
    gbDados->SetAlign(ui::Align::Top);
    lblDescricao = new ui::Label(gbDados, "lblDescricao", "Descrição");
    lblDescricao->SetBounds(10, 24, 60, 13);
    edtDescricao = new ui::DBEdit(gbDados, "edtDescricao", &DS_Lancamentos, "DESCRICAO");
    edtDescricao->SetBounds(80, 20, 250, 21);
    lblData = new ui::Label(gbDados, "lblData", "Data");
    lblData->SetBounds(10, 56, 60, 13);
    dtpData = new ui::DBDateEdit(gbDados, "dtpData", &DS_Lancamentos, "DATA");
    dtpData->SetBounds(80, 52, 110, 21);
    chkAtivo = new ui::DBCheckBox(gbDados, "chkAtivo", "Ativo", &DS_Lancamentos, "ATIVO");
    // These must match the letters in the ativo column: row 2 holds 'N' and shows unchecked, the
    // other rows hold 'S'.
    chkAtivo->SetValues("S", "N");
    chkAtivo->SetBounds(210, 54, 80, 17);
    rgTipo = new ui::RadioGroup(gbDados, "rgTipo", "Tipo");
    rgTipo->SetItems({"Débito", "Crédito"});
    rgTipo->SetColumns(2);
    rgTipo->SetBounds(350, 14, 200, 64);
    // This group is not bound to a field, so its selection is set by hand and does not change with
    // the current record.
    rgTipo->SetItemIndex(0);

    cxGrid1 = new ui::Grid(this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1DBBandedTableView1 = cxGrid1->AddBandedTableView("cxGrid1DBBandedTableView1");
    auto* v = cxGrid1DBBandedTableView1;
    v->AddBand("cxGrid1DBBandedTableView1Band0", "Lançamento");
    v->AddBand("cxGrid1DBBandedTableView1Band1", "Valores");
    v->CreateColumn("cxGrid1DBBandedTableView1CODIGO", "CODIGO", "Código", 60)
        ->SetFooter(ui::SummaryKind::Count, "Total:,0");
    v->CreateColumn("cxGrid1DBBandedTableView1DESCRICAO", "DESCRICAO", "Descrição", 250);
    v->CreateColumn("cxGrid1DBBandedTableView1DATA", "DATA", "Data", 90)->SetDisplayFormat("dd/mm/yyyy");
    auto* valor = v->CreateColumn("cxGrid1DBBandedTableView1VALOR", "VALOR", "Valor (R$)", 120);
    // Band indexes start at zero, so 1 is "Valores"; the bands have to be added before columns
    // refer to them.
    valor->SetBandIndex(1);
    valor->SetDisplayFormat(",0.00;-,0.00");
    valor->SetFooter(ui::SummaryKind::Sum, ",0.00;-,0.00");
    auto* ativo = v->CreateColumn("cxGrid1DBBandedTableView1ATIVO", "ATIVO", "Ativo", 60);
    ativo->SetBandIndex(1);
    ativo->SetEditor(ui::EditorKind::CheckBox);
    // Repeats the S/N pair of chkAtivo, because the grid column has its own mapping; change both
    // together.
    ativo->ValueChecked = "S";
    ativo->ValueUnchecked = "N";
    ativo->SetAlignment(ui::Alignment::Center);
    v->SetFooterVisible(true);
    v->SetDataSource(&DS_Lancamentos);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", "Esc");
    SetPopupMenu(PopupMenu1);

    // The lambdas capture this, so they are valid only while the form exists.
    OnShow = [this](ui::Object* s) { FormShow(s); };
    B_Sair->OnClick = [this](ui::Object* s) { B_SairClick(s); };
    Sair1->OnClick = [this](ui::Object* s) { Sair1Click(s); };
}

void TF_ExemploGrade::FormShow(ui::Object*) {
    // The check keeps an already open query, with its current record and cached edits, when the
    // form is shown again.
    if (!Q_Lancamentos.Active()) Q_Lancamentos.Open();
    edtDescricao->SetFocus();
}

void TF_ExemploGrade::B_SairClick(ui::Object*) {
    Close();
}

void TF_ExemploGrade::Sair1Click(ui::Object*) {
    // Goes through the button instead of calling Close, so anything added to the button's handler
    // also applies to the menu item.
    B_Sair->Click();
}

} // namespace uitest

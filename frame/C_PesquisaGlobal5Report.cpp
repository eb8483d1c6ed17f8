#include "frame/C_PesquisaGlobal5Report.h"

#include "frame/C_Form5.h"
#include "frame/PesquisaComum.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace frame {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

constexpr int colunasDaGrade = 10; // the mark column and Column2 to Column10

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner) : ui::Form(owner, "F_PesquisaGlobal5Report") {
    PreparaFormPesquisa(*this, Query, 680, 440);
    Query.CachedUpdates = true;
    // The marks live in the rows read, never in the database.
    Query.UpdateObject = &UPD_Query;

    MontaBarraPesquisa(*this);
    ToolButton1 = new ui::ToolButton(ToolBar1, "ToolButton1", {}, ui::ToolButtonStyle::Divider);
    B_Localiza = new ui::SpeedButton(ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->SetEnabled(false);
    B_Tabela = new ui::SpeedButton(ToolBar1, "B_Tabela", "&Tabela");
    B_Tabela->Hide();
    for (auto* b : {B_Localiza, B_Tabela})
        b->SetFlat(true);

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetAlign(ui::Align::Top);
    Panel1->SetHeight(64);
    Panel3 = new ui::Panel(Panel1, "Panel3");
    Panel3->SetAlign(ui::Align::Right);
    Panel3->SetWidth(110);
    MontaRadiosCaixa(*this, Panel3, {8, 4, 96, 17}, {8, 22, 96, 17}, {8, 40, 96, 17});
    Panel4 = new ui::Panel(Panel1, "Panel4");
    Panel4->SetAlign(ui::Align::Client);
    Panel5 = new ui::Panel(Panel4, "Panel5");
    Panel5->SetAlign(ui::Align::Top);
    Panel5->SetHeight(34);
    ComboBox1 = CriaComboCampo(Panel5, {8, 6, 150, 21});
    ComboBox2 = CriaComboOperador(Panel5, OperadoresIniciadoPrimeiro(), {164, 6, 90, 21});
    Word_Search = new ui::Edit(Panel5, "Word_Search");
    Word_Search->SetBounds(260, 6, 296, 21);
    pnlAtivo = new ui::Panel(Panel4, "pnlAtivo");
    pnlAtivo->SetAlign(ui::Align::Client);
    chkAtivos = new ui::CheckBox(pnlAtivo, "chkAtivos", "Ativos");
    chkAtivos->SetBounds(8, 4, 80, 17);
    chkInativos = new ui::CheckBox(pnlAtivo, "chkInativos", "Inativos");
    chkInativos->SetBounds(96, 4, 80, 17);
    chkAtivos->SetChecked(true);

    pnlMultiplasSelecao = new ui::Panel(this, "pnlMultiplasSelecao");
    pnlMultiplasSelecao->SetAlign(ui::Align::Bottom);
    pnlMultiplasSelecao->SetHeight(32);
    b_SelecionarTodos =
        new ui::SpeedButton(pnlMultiplasSelecao, "b_SelecionarTodos", std::string_view{}, "Selecionar Todos");
    b_SelecionarTodos->SetBounds(4, 3, 26, 26);
    b_DesmarcarTodos =
        new ui::SpeedButton(pnlMultiplasSelecao, "b_DesmarcarTodos", std::string_view{}, "Desmarcar Todos");
    b_DesmarcarTodos->SetBounds(32, 3, 26, 26);
    b_InverterSelecao =
        new ui::SpeedButton(pnlMultiplasSelecao, "b_InverterSelecao", std::string_view{}, "Inverter Seleção");
    b_InverterSelecao->SetBounds(60, 3, 26, 26);

    cxGrid1 = new ui::Grid(this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1DBTableView1 = cxGrid1->AddTableView("cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(&DataSource1);
    grdColunSelecionado = cxGrid1DBTableView1->CreateColumn("grdColunSelecionado", {}, {}, 24);
    grdColunSelecionado->SetEditor(ui::EditorKind::CheckBox);
    grdColunSelecionado->ValueChecked = "1";
    grdColunSelecionado->ValueUnchecked = "0";
    for (int i = 2; i <= colunasDaGrade; ++i) {
        auto* c = cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1Column" + std::to_string(i), {}, {}, 100);
        c->SetReadOnly(true);
        c->SetHeaderAlignment(ui::Alignment::Center);
        cxGrid1DBTableView1Column.push_back(c);
    }
    grdAtivo = cxGrid1DBTableView1->CreateColumn("grdAtivo", {}, {}, 40);
    grdAtivo->SetVisible(false);
    grdAtivo->SetReadOnly(true);

    MontaMenusPesquisa(*this, "&Localizar", "Localizar");
    cxGrid1->SetPopupMenu(PopupMenu1);
    Word_Search->SetPopupMenu(PopupMenu2);

    ui::on(B_OK->OnClick, this, &TF_PesquisaGlobal5Report::B_OKClick);
    ui::on(B_Cancela->OnClick, this, &TF_PesquisaGlobal5Report::B_CancelaClick);
    ui::on(B_Localiza->OnClick, this, &TF_PesquisaGlobal5Report::B_LocalizaClick);
    ui::on(Pesquisar1->OnClick, this, &TF_PesquisaGlobal5Report::Pesquisar1Click);
    ui::on(OK1->OnClick, this, &TF_PesquisaGlobal5Report::OK1Click);
    ui::on(Cancela1->OnClick, this, &TF_PesquisaGlobal5Report::Cancela1Click);
    ui::on(Localizar1->OnClick, this, &TF_PesquisaGlobal5Report::Localizar1Click);
    ui::on(Word_Search->OnChange, this, &TF_PesquisaGlobal5Report::Word_SearchChange);
    ui::on(Word_Search->OnKeyDown, this, &TF_PesquisaGlobal5Report::Word_SearchKeyDown);
    ui::on(chkAtivos->OnClick, this, &TF_PesquisaGlobal5Report::chkAtivosClick);
    ui::on(chkInativos->OnClick, this, &TF_PesquisaGlobal5Report::chkInativosClick);
    ui::on(cxGrid1DBTableView1->OnDblClick, this, &TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick);
    ui::on(cxGrid1DBTableView1->OnGetCellStyle, this, &TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell);
    ui::on(b_SelecionarTodos->OnClick, this, &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    ui::on(b_DesmarcarTodos->OnClick, this, &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    ui::on(b_InverterSelecao->OnClick, this, &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    ui::on(OnCreate, this, &TF_PesquisaGlobal5Report::FormCreate);
    ui::on(OnShow, this, &TF_PesquisaGlobal5Report::FormShow);
    ui::on(OnCloseQuery, this, &TF_PesquisaGlobal5Report::FormCloseQuery);
}

ui::Column* TF_PesquisaGlobal5Report::ColunaGrade(int i) const {
    if (i == 0) return grdColunSelecionado;
    if (i < 1 || i >= colunasDaGrade)
        throw std::out_of_range("a grade de pesquisa não tem a coluna " + std::to_string(i));
    return cxGrid1DBTableView1Column[static_cast<size_t>(i - 1)];
}

CaixaPesquisa TF_PesquisaGlobal5Report::Caixa() const {
    return CaixaEscolhida(RadioMinuscula, RadioIdentico);
}

void TF_PesquisaGlobal5Report::ResetaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal5Report::MontaQuery() {
    Query.Close();
    Query.SQL.Assign(VisaoPesquisa("SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T "));
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    const FechaAoSair fecha{Query};
    try {
        auto& p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->SetVisible(multi);
        grdColunSelecionado->SetVisible(multi);
        if (p.nomeCampoAtivo.empty() && text::UpperCase(p.Sql).find("ATIVO") != std::string::npos)
            p.nomeCampoAtivo = "ATIVO";
        const std::string ativo = text::UpperCase(p.nomeCampoAtivo);
        pnlAtivo->SetVisible(!ativo.empty());
        grdAtivo->SetFieldName(ativo);

        MontaQuery();
        Query.Open();
        B_Localiza->Show();
        Panel1->Show();
        Pesquisar1->SetEnabled(true);
        ToolBar1->Realign();

        std::vector<std::string> itens = Query.FieldNames();
        for (int i = 0; i < static_cast<int>(itens.size()); ++i) {
            ui::Column* c = ColunaGrade(multi ? i : i + 1);
            c->SetFieldName(itens[static_cast<size_t>(i)]);
            c->SetCaption(itens[static_cast<size_t>(i)]);
            c->SetVisible(true);
        }
        if (!ativo.empty())
            if (auto it = std::find(itens.begin(), itens.end(), ativo); it != itens.end()) itens.erase(it);
        const int n = static_cast<int>(itens.size());
        for (int i = multi ? n : n + 1; i < colunasDaGrade; ++i)
            if (i >= 1) ColunaGrade(i)->SetVisible(false);
        if (multi) grdColunSelecionado->SetCaption(" ");
        // More than three columns are as wide as their texts; fewer share the grid's width.
        cxGrid1DBTableView1->SetColumnAutoWidth(n <= 3);
        if (n > 3) cxGrid1DBTableView1->ApplyBestFit();
        if (multi)
            if (auto it = std::find(itens.begin(), itens.end(), "SEL"); it != itens.end()) itens.erase(it);
        ComboBox1->SetItems(itens);
        ComboBox1->SetItemIndex(p.DefaultField - 1);
        ComboBox2->SetItemIndex(p.DefaultOperator - 1);
        Tag = 1;
        cxGrid1DBTableView1->Refresh();

        if (ShowModal() != ui::mrOk) return std::nullopt;

        std::vector<std::string> valores;
        const int campo = multi ? p.ResultField : p.ResultField - 1;
        if (campo < 0 || campo >= Query.FieldCount()) throw std::out_of_range("coluna de resultado fora da consulta");
        if (multi) {
            const int sel = Query.FieldByName("SEL").Index();
            if (Query.RecordCount() == 1) {
                valores.push_back(Query.CellText(0, campo));
            } else {
                for (int r = 0; r < Query.RecordCount(); ++r)
                    if (Query.CellText(r, sel) == "1") valores.push_back(Query.CellText(r, campo));
            }
        } else {
            valores.push_back(Query.Fields(campo).AsString());
        }
        ResetaParametros();
        return valores;
    } catch (...) {
        // A caller's SQL the server refuses, or one wider than the grid: no list, and the next
        // caller starts from the defaults.
        ResetaParametros();
        return std::nullopt;
    }
}

void TF_PesquisaGlobal5Report::FormCreate(ui::Object*) {
    ResetaParametros();
}

void TF_PesquisaGlobal5Report::FormShow(ui::Object*) {
    if (Tag == 1) {
        Word_Search->SetFocus();
        Word_Search->SelectAll();
    } else {
        cxGrid1->SetFocus();
    }
    // Both boxes are set before the one search runs: a box changed here would search on its own,
    // and with "Inativos" alone ticked from the last use it would complain of no choice.
    ajustandoSituacao_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{ajustandoSituacao_};
    chkInativos->SetChecked(false);
    chkAtivos->SetChecked(true);
    ajustandoSituacao_ = false;
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(ui::Object*, bool&) {
    if (ModalResult() != ui::mrOk) ResetaParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(ui::Object*) {
    const bool comAtivo = !pnlAtivo->isHidden();
    if (comAtivo && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::dialogs().MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::MsgDlgType::Information,
                                 ui::mbOK);
        return;
    }
    MontaQuery();
    Query.Open();
    {
        ui::CursorScope espera(ui::Cursor::HourGlass);
        AplicaPesquisa(Query, ComboBox1->Text(), ComboBox2->Text(), Word_Search->Text(), Caixa());
        if (comAtivo) {
            const std::string coluna = NomeCampoSQL(text::UpperCase(parametrosPesquisa.nomeCampoAtivo));
            if (chkAtivos->Checked() && !chkInativos->Checked())
                Query.SQL.Add(" AND " + coluna + " = 1 ");
            else if (!chkAtivos->Checked() && chkInativos->Checked())
                Query.SQL.Add(" AND " + coluna + " = 0 ");
            else
                Query.SQL.Add("");
        }
        Query.Close();
        Query.Open();
    }
    if (Query.RecordCount() == 1) {
        B_OK->Click();
    } else if (Query.RecordCount() >= 2) {
        Query.First();
    }
}

void TF_PesquisaGlobal5Report::Marcar(Marca marca) {
    if (!Query.Active()) Query.Open();
    if (Query.IsEmpty()) return;
    const db::Bookmark atual = Query.GetBookmark();
    const db::DisabledControls volta{Query};
    Query.First();
    while (!Query.Eof()) {
        db::Field& sel = Query.FieldByName("SEL");
        Query.Edit();
        if (marca == Marca::Todos)
            sel.AsInteger(1);
        else if (marca == Marca::Nenhum)
            sel.AsInteger(0);
        else
            sel.AsInteger(sel.AsInteger() == 1 ? 0 : 1);
        Query.Post();
        Query.Next();
    }
    Query.GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(ui::Object*) {
    Marcar(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(ui::Object*) {
    Marcar(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(ui::Object*) {
    Marcar(Marca::Inverte);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(ui::Object*) {
    if (!Query.Active() || Query.IsEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query.Edit();
        Query.FieldByName("SEL").AsInteger(1);
        Query.Post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(ui::GridView& Sender, int Row, ui::Column&,
                                                                 ui::CellStyle& Style) {
    if (Row == Sender.FocusedRowIndex()) {
        Style.text = ui::clWhite;
        Style.background = ui::rgb(10, 36, 106);
    } else if (!pnlAtivo->isHidden() && grdAtivo->DisplayText(Row) != "1") {
        Style.text = ui::clRed;
    } else {
        Style.text = ui::clBlack;
    }
}

void TF_PesquisaGlobal5Report::chkAtivosClick(ui::Object*) {
    if (!ajustandoSituacao_) B_LocalizaClick(chkAtivos);
}

void TF_PesquisaGlobal5Report::chkInativosClick(ui::Object*) {
    if (!ajustandoSituacao_) B_LocalizaClick(chkInativos);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(ui::Object*) {
    B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(ui::Object*, int& Key, ui::ShiftState) {
    ClicaNoEnter(Key, B_Localiza);
}

void TF_PesquisaGlobal5Report::B_OKClick(ui::Object*) {
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5Report::B_CancelaClick(ui::Object*) {
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(ui::Object*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5Report::OK1Click(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5Report::Cancela1Click(ui::Object*) {
    B_Cancela->Click();
}

void TF_PesquisaGlobal5Report::Localizar1Click(ui::Object*) {
    B_Localiza->Click();
    if (Visible()) cxGrid1->SetFocus();
}

} // namespace frame

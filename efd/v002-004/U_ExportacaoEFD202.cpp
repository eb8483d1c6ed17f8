#include "efd/v002-004/U_ExportacaoEFD202.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/Empresas203.h"
#include "efd/v002-004/Inventario203.h"
#include "efd/v002-004/Leiaute202.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

TF_ExportacaoEFD202* F_ExportacaoEFD202 = nullptr;

namespace {

// The 2010 panel without its grid: the window lists the items itself.
efd316::DesenhoInventario desenhoInventario() {
    efd316::DesenhoInventario d = efd203::DesenhoInventario003();
    d.semGrade = true;
    return d;
}

// The rows of the window's list: the run's own inventory source, each row with the tick a load
// gives it, in the order of the file.
std::string sqlSelecao() {
    const efd::Layout& l = efd202::Leiaute202();
    return l.expande("SELECT h.*, CAST(:seleciona AS integer) AS seleciona FROM (" +
                     l.registro("Q_RegistroH005_H010").sql +
                     ") h ORDER BY h.cod_item COLLATE ucs_basic, h.unid, h.descricao");
}

// A JSON string of `s` (UTF-8 passes as it is).
std::string json(const std::string& s) {
    std::string r = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            r += u;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r + "\"";
}

std::string jsonOuNulo(db::Field& f) {
    return f.IsNull() ? std::string("null") : json(f.AsString());
}

} // namespace

TF_ExportacaoEFD202::TF_ExportacaoEFD202(ui::Component* AOwner)
    : efd003::TF_ExportacaoEFD(AOwner, efd202::Leiaute202(), "Escrituração Fiscal Digital  - V. 2.0.2",
                               "F_ExportacaoEFD202", desenhoInventario()),
      Q_RegistroH005_H010("Data_Base") {
    // No inconsistency report, and no question of it.
    perguntaInconsistencias.clear();

    Label4 = Inventario->lblDataBase;
    CheckBox1->SetCaption("Selecionar Itens do Inventário - RegistroH010");
    // The panel's inclusion options give way to the load's ticks, under the path.
    cxRadioGroup3->SetVisible(false);
    Label5->SetBounds(320, 196, 240, 16);
    cxRadioGroup2 = new ui::RadioGroup(this, "cxRadioGroup2");
    cxRadioGroup2->SetItems({"Marcar Todos", "Desmarcar Todos"});
    cxRadioGroup2->SetColumns(2);
    cxRadioGroup2->SetItemIndex(0);
    cxRadioGroup2->SetBounds(320, 214, 240, 40);
    SpeedButton1->SetBounds(570, 220, 100, 26);
    SpeedButton1->SetHint("Carregar os itens do inventário");

    GroupBox1->SetBounds(8, 262, 657, 292);
    cxGrid1 = new ui::Grid(GroupBox1, "cxGrid1");
    cxGrid1->SetBounds(8, 20, 641, 226);
    cxGrid1DBTableView1 = cxGrid1->AddTableView("cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(&DS_RegistroH005_H010);
    auto coluna = [this](const char* campo, const char* titulo, int largura) {
        return cxGrid1DBTableView1->CreateColumn(std::string("cxGrid1DBTableView1") + campo, campo, titulo, largura);
    };
    ui::Column* codigo = coluna("COD_ITEM", "Código", 90);
    codigo->SetReadOnly(true);
    codigo->SetFooter(ui::SummaryKind::Count, "0");
    coluna("DESCRICAO", "Descrição Item", 400)->SetReadOnly(true);
    coluna("UNID", "Unid", 50)->SetReadOnly(true);
    ui::Column* seleciona = coluna("SELECIONA", "", 40);
    seleciona->SetCaption("");
    seleciona->SetEditor(ui::EditorKind::CheckBox);
    seleciona->ValueChecked = "1";
    seleciona->ValueUnchecked = "0";
    seleciona->ImmediatePost = true;
    cxGrid1DBTableView1->SetFooterVisible(true);
    cxGrid1DBTableView1->SetEditing(true);

    Panel6 = new ui::Panel(GroupBox1, "Panel6");
    Panel6->SetBounds(8, 250, 641, 34);
    b_SelecionarTodos = new ui::SpeedButton(Panel6, "b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos");
    b_SelecionarTodos->SetBounds(4, 4, 120, 26);
    b_DesmarcarTodos = new ui::SpeedButton(Panel6, "b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos");
    b_DesmarcarTodos->SetBounds(128, 4, 120, 26);
    b_InverterSelecao = new ui::SpeedButton(Panel6, "b_InverterSelecao", "Inverter Seleção", "Inverter Seleção");
    b_InverterSelecao->SetBounds(252, 4, 120, 26);
    for (ui::SpeedButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) b->SetFlat(true);

    Q_RegistroH005_H010.Name = "Q_RegistroH005_H010";
    Q_RegistroH005_H010.SQL.SetText(sqlSelecao());
    // The ticks change the window's rows alone: the update object writes nothing.
    Q_RegistroH005_H010.CachedUpdates = true;
    Q_RegistroH005_H010.UpdateObject = &Upd_RegistroH005_H010;

    ui::on(CheckBox2->OnClick, this, &TF_ExportacaoEFD202::CheckBox2Click);
    ui::on(CheckBox1->OnClick, this, &TF_ExportacaoEFD202::CheckBox1Click);
    ui::on(SpeedButton1->OnClick, this, &TF_ExportacaoEFD202::SpeedButton1Click);
    ui::on(b_SelecionarTodos->OnClick, this, &TF_ExportacaoEFD202::b_SelecionarTodosClick);
    ui::on(b_DesmarcarTodos->OnClick, this, &TF_ExportacaoEFD202::b_DesmarcarTodosClick);
    ui::on(b_InverterSelecao->OnClick, this, &TF_ExportacaoEFD202::b_InverterSelecaoClick);

    SetWidth(681);
    SetHeight(350);
}

void TF_ExportacaoEFD202::FormShow(ui::Object* Sender) {
    TF_ExportacaoEFD203::FormShow(Sender);
    SetWidth(681);
    SetHeight(350);
    GroupBox1->SetVisible(false);
    Label5->SetVisible(false);
    cxRadioGroup2->SetVisible(false);
    cxRadioGroup3->SetVisible(false);
}

void TF_ExportacaoEFD202::CheckBox2Click(ui::Object* Sender) {
    TF_ExportacaoEFD203::CheckBox2Click(Sender);
    if (!CheckBox2->Checked()) {
        Label5->SetVisible(false);
        cxRadioGroup2->SetVisible(false);
    }
}

// The window keeps its place and its list; the file waits for a load while the selection is on.
void TF_ExportacaoEFD202::CheckBox1Click(ui::Object*) {
    const bool marcado = CheckBox1->Checked();
    SetWidth(681);
    SetHeight(marcado ? 596 : 350);
    GroupBox1->SetVisible(marcado);
    Label5->SetVisible(marcado);
    cxRadioGroup2->SetVisible(marcado);
    cxRadioGroup3->SetVisible(false);
    SpeedButton1->SetEnabled(marcado);
    B_Imprime->SetEnabled(!marcado);
}

// The items of the header company's stock on the base date, each ticked or not by the radio group;
// a new load drops the ticks given before.
void TF_ExportacaoEFD202::SpeedButton1Click(ui::Object*) {
    const std::vector<int> empresas = efd203::ConfereEmpresas(*MemoEmpresa, Q_Empresa);
    Q_RegistroH005_H010.Close();
    db::Params& p = Q_RegistroH005_H010.GetParams();
    const std::optional<text::DateTime> base = cxDateEdit1->Date();
    Q_RegistroH005_H010.ParamByName("data_base").AsVariant(base ? db::Variant(*base) : db::Variant());
    Q_RegistroH005_H010.ParamByName("codigo_empresa").AsInteger(empresas.front());
    if (db::Param* e = p.FindParam("empresa")) e->AsString(std::to_string(empresas.front()));
    const std::optional<text::DateTime> inicio = Edit_Data_Inicial->Date(), fim = Edit_Data_Final->Date();
    if (db::Param* d = p.FindParam("data_inicial")) d->AsVariant(inicio ? db::Variant(*inicio) : db::Variant());
    Q_RegistroH005_H010.ParamByName("data_final").AsVariant(fim ? db::Variant(*fim) : db::Variant());
    if (db::Param* u = p.FindParam(efd316::kUltimoProcessamento)) u->AsString("N");
    if (db::Param* s = p.FindParam(efd202::kItensSelecionados)) s->AsVariant(db::Variant());
    Q_RegistroH005_H010.ParamByName("seleciona").AsInteger(cxRadioGroup2->ItemIndex() == 1 ? 0 : 1);
    if (!Q_RegistroH005_H010.Prepared()) Q_RegistroH005_H010.Prepare();
    Q_RegistroH005_H010.Open();
    B_Imprime->SetEnabled(true);
}

void TF_ExportacaoEFD202::percorreLista(const std::function<void()>& linha) {
    if (!Q_RegistroH005_H010.Active() || Q_RegistroH005_H010.IsEmpty()) return;
    const db::Bookmark atual = Q_RegistroH005_H010.GetBookmark();
    const db::DisabledControls volta{Q_RegistroH005_H010};
    for (Q_RegistroH005_H010.First(); !Q_RegistroH005_H010.Eof(); Q_RegistroH005_H010.Next())
        linha();
    Q_RegistroH005_H010.GotoBookmark(atual);
}

void TF_ExportacaoEFD202::marca(Marca m) {
    percorreLista([&] {
        db::Field& sel = Q_RegistroH005_H010.FieldByName("seleciona");
        Q_RegistroH005_H010.Edit();
        sel.AsInteger(m == Marca::Todos ? 1 : m == Marca::Nenhum ? 0 : sel.AsInteger() == 1 ? 0 : 1);
        Q_RegistroH005_H010.Post();
    });
}

void TF_ExportacaoEFD202::b_SelecionarTodosClick(ui::Object*) {
    marca(Marca::Todos);
}

void TF_ExportacaoEFD202::b_DesmarcarTodosClick(ui::Object*) {
    marca(Marca::Nenhum);
}

void TF_ExportacaoEFD202::b_InverterSelecaoClick(ui::Object*) {
    marca(Marca::Inverte);
}

void TF_ExportacaoEFD202::OpcoesDoInventario(efd::ParametrosExecucao& p) {
    efd003::TF_ExportacaoEFD::OpcoesDoInventario(p);
    if (!CheckBox1->Checked()) {
        p.opcoes[efd202::kItensSelecionados] = db::Variant();
        return;
    }
    // The ticked rows by code, description and unit: two rows of one code stay apart.
    std::string itens = "[";
    if (Q_RegistroH005_H010.Active() && Q_RegistroH005_H010.State() == db::DataSetState::Edit)
        Q_RegistroH005_H010.Post();
    percorreLista([&] {
        if (Q_RegistroH005_H010.FieldByName("seleciona").AsInteger() != 1) return;
        if (itens.size() > 1) itens += ",";
        itens += "[" + jsonOuNulo(Q_RegistroH005_H010.FieldByName("cod_item")) + "," +
                 jsonOuNulo(Q_RegistroH005_H010.FieldByName("descricao")) + "," +
                 jsonOuNulo(Q_RegistroH005_H010.FieldByName("unid")) + "]";
    });
    p.opcoes[efd202::kItensSelecionados] = db::Variant(itens + "]");
}

#include "frame/C_Form5.h"

#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"

#include <memory>

std::string NomeCampoSQL(std::string_view campo) {
    std::string quoted = "\"";
    for (char c : campo) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

int ultimaLinhaCom(const db::SqlText& sql, std::string_view marcador) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].find(marcador) != std::string::npos) return i;
    return -1;
}

// The line that holds the text's outermost ORDER BY marker, -1 when none: a subquery's own
// ordering stays where it is.
int linhaOrderByExterno(const db::SqlText& sql) {
    const size_t p = MarcadorOrderByExterno(sql.Text());
    if (p == std::string::npos) return -1;
    size_t inicio = 0;
    for (int i = 0; i < sql.Count(); ++i) {
        inicio += sql[i].size() + 1;
        if (p < inicio) return i;
    }
    return -1;
}

} // namespace

size_t MarcadorOrderByExterno(std::string_view sql) {
    size_t achado = std::string_view::npos;
    int nivel = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A literal or a quoted name; a doubled quote stays inside it.
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != c) continue;
                if (i + 1 < sql.size() && sql[i + 1] == c) {
                    ++i;
                    continue;
                }
                break;
            }
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            if (nivel == 0 && sql.substr(i).starts_with(MarcadorOrderBy)) achado = i;
            i = sql.find("*/", i + 2);
            if (i == std::string_view::npos) break;
            ++i;
        } else if (c == '(') {
            ++nivel;
        } else if (c == ')' && nivel > 0) {
            --nivel;
        }
    }
    return achado;
}

CursorEspera::CursorEspera() {
    ui::screen().SetCursor(ui::Cursor::HourGlass);
}

CursorEspera::~CursorEspera() {
    ui::screen().SetCursor(ui::Cursor::Default);
}

void OrdenaQuery(db::Query& query, const std::string& ordenacao) {
    CursorEspera espera;
    auto& sql = query.SQL;
    if (const int linha = linhaOrderByExterno(sql); linha >= 0)
        while (sql.Count() > linha)
            sql.Delete(sql.Count() - 1);
    if (ultimaLinhaCom(sql, MarcadorWhere) < 0) sql.Add(std::string(MarcadorWhere));
    sql.Add(std::string(MarcadorOrderBy));
    sql.Add(ordenacao);
    query.Close();
    query.Open();
}

void OrdenaQueryPorCampo(db::Query& query, std::string_view campo) {
    OrdenaQuery(query, "ORDER BY " + NomeCampoSQL(campo));
}

void TeclaEnter(ui::Form& form, char32_t& key, bool memosIsentos) {
    if (key != 13) return;
    ui::Control* ativo = form.ActiveControl();
    if (auto* grade = dynamic_cast<ui::DBGrid*>(ativo)) {
        // The grid still gets the key.
        if (grade->SelectedIndex() == grade->FieldCount() - 1)
            grade->SetSelectedIndex(0);
        else
            grade->SetSelectedIndex(grade->SelectedIndex() + 1);
        return;
    }
    if (ativo && memosIsentos && ativo->IsMultiLine()) return;
    key = 0;
    form.SelectNext(true);
}

BarraFerramentas5 MontaBarraFerramentas5(QWidget* parent, bool preenche) {
    BarraFerramentas5 b;
    b.Panel_ToolBar = new ui::Panel(parent, "Panel_ToolBar");
    if (preenche) {
        b.Panel_ToolBar->SetAlign(ui::Align::Client);
    } else {
        b.Panel_ToolBar->SetAlign(ui::Align::Top);
        b.Panel_ToolBar->SetHeight(37);
    }
    b.Panel_ToolBar->SetColor(ui::clWhite);
    b.Panel_ToolBar->SetBevelOuter(ui::BevelCut::None);
    b.Panel_ToolBar->SetBevelInner(ui::BevelCut::None);

    b.Panel_TopToolBar = new ui::Panel(b.Panel_ToolBar, "Panel_TopToolBar");
    b.Panel_TopToolBar->SetAlign(ui::Align::Top);
    b.Panel_TopToolBar->SetHeight(5);
    b.Panel_TopToolBar->SetColor(ui::clWhite);
    b.Panel_TopToolBar->SetBevelOuter(ui::BevelCut::None);

    b.ToolBar1 = new ui::ToolBar(b.Panel_ToolBar, "ToolBar1");
    b.ToolBar1->SetAlign(ui::Align::Top);
    b.ToolBar1->SetHeight(29);
    b.ToolBar1->SetButtonWidth(70);
    b.ToolBar1->SetButtonHeight(26);
    b.ToolBar1->SetColor(ui::clWhite);

    b.Bevel_Panel = new ui::Bevel(b.Panel_ToolBar, "Bevel_Panel", ui::BevelShape::BottomLine);
    b.Bevel_Panel->SetAlign(ui::Align::Bottom);
    b.Bevel_Panel->SetHeight(2);
    return b;
}

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string_view name) : ui::Form(owner, name) {
    SetCaption("<Inserir um Título>");
    SetBorderStyle(ui::BorderStyle::Single);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});

    {
        const BarraFerramentas5 barra = MontaBarraFerramentas5(this, false);
        Panel_ToolBar = barra.Panel_ToolBar;
        Panel_TopToolBar = barra.Panel_TopToolBar;
        ToolBar1 = barra.ToolBar1;
        Bevel_Panel = barra.Bevel_Panel;
    }

    Panel_Separator_1 = new ui::Panel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->SetWidth(1);
    Panel_Separator_1->SetBevelOuter(ui::BevelCut::None);
}

TF_Single_Form5::TF_Single_Form5(ui::Component* owner, std::string_view name) : TF_Global_Form5(owner, name) {
    KeyPreview = true;
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);

    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Sair->SetFlat(true);

    PopupMenu3 = new ui::PopupMenu(this, "PopupMenu3");
    Sair1 = PopupMenu3->Add("Sair1", "&Sair", "Esc");
    SetPopupMenu(PopupMenu3);

    ui::on(OnCreate, this, &TF_Single_Form5::FormCreate);
    ui::on(OnShow, this, &TF_Single_Form5::FormShow);
    ui::on(OnDestroy, this, &TF_Single_Form5::FormDestroy);
    ui::on(OnKeyPress, this, &TF_Single_Form5::FormKeyPress);
    ui::on(B_Sair->OnClick, this, &TF_Single_Form5::B_SairClick);
    ui::on(Sair1->OnClick, this, &TF_Single_Form5::Sair1Click);
}

void TF_Single_Form5::FormCreate(ui::Object*) {
    ui::application().ProcessMessages();
}

void TF_Single_Form5::FormShow(ui::Object*) {}

void TF_Single_Form5::FormDestroy(ui::Object*) {}

void TF_Single_Form5::FormKeyPress(ui::Object*, char32_t& Key) {
    TeclaEnter(*this, Key, true);
}

void TF_Single_Form5::B_SairClick(ui::Object*) {
    Close();
}

void TF_Single_Form5::Sair1Click(ui::Object*) {
    B_Sair->Click();
}

TF_Consult_Form5::TF_Consult_Form5(ui::Component* owner, std::string_view name) : TF_Single_Form5(owner, name) {
    SetBorderIcons(BorderIcons() | ui::biMaximize);
    B_Sair->SetHint("Fechar a janela");

    B_Localiza = new ui::SpeedButton(ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    b_detalhe = new ui::SpeedButton(ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
    b_imprime = new ui::SpeedButton(ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta");
    b_grafico = new ui::SpeedButton(ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
    b_grafico->Hide();
    ToolButton1 = new ui::ToolButton(ToolBar1, "ToolButton1", {}, ui::ToolButtonStyle::Divider);
    for (auto* b : {B_Localiza, b_detalhe, b_imprime, b_grafico})
        b->SetFlat(true);
    // The exit button stays the last one of the bar.
    B_Sair->raise();
    ToolBar1->Realign();

    PrintDialog1 = new ui::PrintDialog(this, "PrintDialog1");

    ui::on(B_Localiza->OnClick, this, &TF_Consult_Form5::B_LocalizaClick);
}

void TF_Consult_Form5::B_LocalizaClick(ui::Object*) {
    SetActiveControl(nullptr);
}

void TF_Consult_Form5::CliqueTitulo(ui::Column* Column) {
    if (!Column) return;
    if (db::Query* query = Column->View().DataSet()) OrdenaQueryPorCampo(*query, Column->FieldName());
}

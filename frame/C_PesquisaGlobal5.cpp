#include "frame/C_PesquisaGlobal5.h"

#include "frame/C_Form5.h"
#include "frame/PesquisaComum.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cctype>

namespace frame {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

int ultimaLinhaCom(const db::SqlText& sql, std::string_view marcador) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].find(marcador) != std::string::npos) return i;
    return -1;
}

bool ehPadrao(std::string_view operador) {
    return operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado";
}

} // namespace

bool EhRowid(std::string_view campo) {
    return text::SameText(campo, "ROWID");
}

TPredicado Predicado(std::string_view operador, std::string_view valor) {
    const std::string v = text::Trim(valor);
    const std::string param = ":" + std::string(ParametroPesquisa) + " ";
    // The host's database has no LIKE escape: a typed backslash is a backslash ("%" and "_" stay wildcards).
    const std::string like = "LIKE " + param + "ESCAPE '' ";
    if (operador == "Contendo") return {like, "%" + v + "%"};
    if (operador == "Iniciado") return {like, v + "%"};
    if (operador == "Finalizado") return {like, "%" + v};
    // Only the comparison operators of the list reach the text; anything else would be SQL.
    static const std::vector<std::string_view> comparacoes{"=", "<", "<=", ">", ">=", "<>"};
    if (std::find(comparacoes.begin(), comparacoes.end(), operador) == comparacoes.end())
        throw std::invalid_argument("operador de pesquisa desconhecido: " + std::string(operador));
    return {std::string(operador) + " " + param, v};
}

void AplicaPesquisa(db::Query& query, std::string_view campo, std::string_view operador, std::string_view texto,
                    CaixaPesquisa caixa) {
    auto& sql = query.SQL;
    int where = ultimaLinhaCom(sql, MarcadorWhere);
    const int orderBy = ultimaLinhaCom(sql, MarcadorOrderBy);
    if (where >= 0) {
        const int fim = orderBy > where ? orderBy : sql.Count();
        for (int i = fim - 1; i >= where; --i)
            sql.Delete(i);
    } else {
        where = orderBy >= 0 ? orderBy : sql.Count();
    }
    // The server does not turn numbers or dates into text by itself (the host's database did): the
    // column is read as text wherever it is compared as text, and keeps its type when compared as
    // it is, so "=" on a number column compares numbers.
    std::string coluna = NomeCampoSQL(campo);
    std::string valor(texto);
    if (caixa != CaixaPesquisa::Identico || ehPadrao(operador)) coluna = "CAST(" + coluna + " AS VARCHAR)";
    if (caixa == CaixaPesquisa::Maiusculas) {
        coluna = "Upper(" + coluna + ")";
        valor = text::UpperCase(valor);
    } else if (caixa == CaixaPesquisa::Minusculas) {
        coluna = "Lower(" + coluna + ")";
        valor = text::LowerCase(valor);
    }
    const TPredicado p = Predicado(operador, valor);
    sql.Insert(where, std::string(MarcadorWhere));
    sql.Insert(where + 1, "WHERE " + coluna + " " + p.Condicao);
    query.ParamByName(ParametroPesquisa).AsString(p.Valor);
}

std::vector<std::string> TextoPesquisa(const std::string& sql, const std::string& orderField) {
    // The server wants a name for an inline view.
    std::vector<std::string> linhas = VisaoPesquisa("SELECT * FROM (", sql, ") T");
    if (!orderField.empty()) linhas.push_back("ORDER BY " + NomeCampoSQL(text::Trim(orderField)));
    return linhas;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner) : ui::Form(owner, "F_PesquisaGlobal5") {
    PreparaFormPesquisa(*this, Query, 640, 420);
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
    Panel1->SetHeight(62);
    ComboBox1 = CriaComboCampo(Panel1, {8, 8, 160, 21});
    ComboBox2 = CriaComboOperador(Panel1, OperadoresIniciadoPrimeiro(), {176, 8, 96, 21});
    Word_Search = new ui::Edit(Panel1, "Word_Search");
    Word_Search->SetBounds(280, 8, 344, 21);
    Word_Search->SetAnchors(ui::akLeft | ui::akTop | ui::akRight);
    MontaRadiosCaixa(*this, Panel1, {280, 36, 90, 17}, {376, 36, 90, 17}, {472, 36, 90, 17});

    DBGrid1 = CriaGradePesquisa(*this, DataSource1);

    MontaMenusPesquisa(*this, "&Localizar", "Localizar");
    DBGrid1->SetPopupMenu(PopupMenu1);
    Word_Search->SetPopupMenu(PopupMenu2);
    SetActiveControl(Word_Search);

    ui::on(B_OK->OnClick, this, &TF_PesquisaGlobal5::B_OKClick);
    ui::on(B_Cancela->OnClick, this, &TF_PesquisaGlobal5::B_CancelaClick);
    ui::on(B_Localiza->OnClick, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::on(DBGrid1->OnDblClick, this, &TF_PesquisaGlobal5::DBGrid1DblClick);
    ui::on(DBGrid1->OnTitleClick, this, [this](ui::GridView&, ui::Column* c) { DBGrid1TitleClick(c); });
    ui::on(Pesquisar1->OnClick, this, &TF_PesquisaGlobal5::Pesquisar1Click);
    ui::on(OK1->OnClick, this, &TF_PesquisaGlobal5::OK1Click);
    ui::on(Cancela1->OnClick, this, &TF_PesquisaGlobal5::Cancela1Click);
    ui::on(Localizar1->OnClick, this, &TF_PesquisaGlobal5::Localizar1Click);
    ui::on(Word_Search->OnChange, this, &TF_PesquisaGlobal5::Word_SearchChange);
    ui::on(Word_Search->OnKeyDown, this, &TF_PesquisaGlobal5::Word_SearchKeyDown);
    ui::on(OnShow, this, &TF_PesquisaGlobal5::FormShow);
    // The grid makes its columns from the query's fields once its data source hears of the
    // opening, after the query's own after-open event: the ROWID column is hidden from there.
    DataSource1.AddListener([this](db::DataEvent e, const db::Field*) {
        if (e == db::DataEvent::ActiveChanged && Query.Active()) QueryAfterOpen(Query);
    });
}

CaixaPesquisa TF_PesquisaGlobal5::Caixa() const {
    return CaixaEscolhida(RadioMinuscula, RadioIdentico);
}

db::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style, const std::string& OrderField) {
    Query.Close();
    Query.SQL.Assign(TextoPesquisa(SQL, OrderField));
    Query.Open();
    if (Style == pgWordSearch) {
        B_Localiza->Show();
        Panel1->Show();
        Pesquisar1->SetEnabled(true);
        ComboBox1->SetItems(Query.FieldNames());
        // The position counts among all the fields, a ROWID included; the ROWID item goes after.
        ComboBox1->SetItemIndex(DefaultField - 1);
        const auto itens = ComboBox1->Items();
        for (int i = 0; i < static_cast<int>(itens.size()); ++i)
            if (EhRowid(itens[static_cast<size_t>(i)])) {
                const std::string escolhido = ComboBox1->Text();
                auto resto = itens;
                resto.erase(resto.begin() + i);
                ComboBox1->SetItems(resto);
                const auto it = std::find(resto.begin(), resto.end(), escolhido);
                ComboBox1->SetItemIndex(it == resto.end() ? -1 : static_cast<int>(it - resto.begin()));
                break;
            }
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->Hide();
        Panel1->Hide();
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }
    ToolBar1->Realign();
    const FechaAoSair fecha{Query};
    if (ShowModal() != ui::mrOk) return {};
    return Query.Fields(ResultField - 1).Value();
}

void TF_PesquisaGlobal5::FormShow(ui::Object*) {
    if (Tag == 1) {
        Word_Search->SetFocus();
        Word_Search->SelectAll();
    } else {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query&) {
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (EhRowid(DBGrid1->Columns(i)->FieldName())) DBGrid1->Columns(i)->SetVisible(false);
}

void TF_PesquisaGlobal5::Word_SearchChange(ui::Object*) {
    B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(ui::Object*, int& Key, ui::ShiftState) {
    ClicaNoEnter(Key, B_Localiza);
}

void TF_PesquisaGlobal5::B_LocalizaClick(ui::Object*) {
    {
        ui::CursorScope espera(ui::Cursor::HourGlass);
        AplicaPesquisa(Query, ComboBox1->Text(), ComboBox2->Text(), Word_Search->Text(), Caixa());
        Query.Open();
    }
    if (Query.IsEmpty()) return;
    Query.First();
    Query.Next();
    if (!Query.Eof()) {
        // Several rows: the clerk chooses, from the first.
        Query.First();
        return;
    }
    Query.First();
    B_OK->Click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::Column* Column) {
    if (Column) OrdenaQueryPorCampo(Query, Column->FieldName());
}

void TF_PesquisaGlobal5::B_OKClick(ui::Object*) {
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick(ui::Object*) {
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::Pesquisar1Click(ui::Object*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5::OK1Click(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::Cancela1Click(ui::Object*) {
    B_Cancela->Click();
}

void TF_PesquisaGlobal5::Localizar1Click(ui::Object*) {
    B_Localiza->Click();
    if (Visible()) DBGrid1->SetFocus();
}

void TF_PesquisaGlobal5::B_SairClick(ui::Object*) {
    Close();
}

void TF_PesquisaGlobal5::B_SairClick2(ui::Object*) {
    Close();
}

void TF_PesquisaGlobal5::DBGrid3D1DblClick(ui::Object*) {
    B_OK->Click();
}

} // namespace frame

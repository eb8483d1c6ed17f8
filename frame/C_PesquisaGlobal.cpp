#include "frame/C_PesquisaGlobal.h"

#include "frame/C_Form5.h"
#include "frame/PesquisaComum.h"
#include "platform/db/Error.h"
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

namespace frame {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

std::string semQuebraFinal(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

void OrdenaColunaGrid(ui::GridView& grid, ui::Column& column) {
    db::Query* query = grid.DataSet();
    if (!query) return;
    const std::string antigo = query->SQL.Text();
    struct Valor {
        std::string nome;
        db::Variant valor;
        bool vinculado;
    };
    std::vector<Valor> parametros;
    for (auto& p : query->GetParams())
        parametros.push_back({p.Name(), p.Value(), p.Bound()});
    const auto repoe = [&] {
        for (const auto& v : parametros)
            if (v.vinculado)
                if (db::Param* p = query->GetParams().FindParam(v.nome)) p->AsVariant(v.valor);
    };

    const std::string minusculo = text::LowerCase(antigo);
    const auto w = minusculo.find("where");
    const auto o = minusculo.find("order by");
    const std::string antes = antigo.substr(0, std::min(w, o));
    std::string selecao;
    if (w != std::string::npos) {
        const auto inicio = std::min(w + 6, antigo.size());
        const auto fim = (o != std::string::npos && o > w) ? o : antigo.size();
        selecao = semQuebraFinal(antigo.substr(inicio, fim > inicio ? fim - inicio : 0));
    }
    std::string ordem;
    if (o != std::string::npos) ordem = semQuebraFinal(antigo.substr(std::min(o + 9, antigo.size())));

    const std::string campo = NomeCampoSQL(column.FieldName());
    std::string novo = antes;
    if (!text::Trim(selecao).empty()) novo += " where " + text::Trim(selecao);
    if (ordem != campo) {
        novo += " order by " + campo;
        novo += antigo.find(" order by " + campo + " ASC /* ORDER ASC */") != std::string::npos
                    ? " DESC /* ORDER DESC */"
                    : " ASC /* ORDER ASC */";
    }
    ui::CursorScope espera(ui::Cursor::HourGlass);
    query->SQL.Assign({novo});
    repoe();
    try {
        query->Close();
        query->Open();
    } catch (const db::Error&) {
        ui::dialogs().MessageDlg("Erro no filtro!", ui::MsgDlgType::Error, ui::mbOK);
        query->SQL.SetText(antigo);
        repoe();
        query->Close();
        query->Open();
        ui::Abort();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner) : ui::Form(owner, "F_PesquisaGlobal") {
    PreparaFormPesquisa(*this, Query, 600, 400);
    MontaBarraPesquisa(*this);

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetAlign(ui::Align::Top);
    Panel1->SetHeight(60);
    Label1 = new ui::Label(Panel1, "Label1", "Modo de Pesquisa:");
    Label1->SetBounds(8, 36, 100, 13);
    Word_Search = new ui::Edit(Panel1, "Word_Search");
    Word_Search->SetBounds(8, 8, 400, 21);
    Word_Search->SetText("%");
    B_Pesquisa = new ui::SpeedButton(Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->SetBounds(416, 6, 76, 25);
    RadioButton1 = new ui::RadioButton(Panel1, "RadioButton1", "Conteúdo");
    RadioButton1->SetHint("Considera o conteúdo do campo para executar a pesquisa");
    RadioButton1->SetBounds(112, 34, 90, 17);
    RadioButton2 = new ui::RadioButton(Panel1, "RadioButton2", "Iniciado por");
    RadioButton2->SetHint("Considera o início do campo para executar a pesquisa");
    RadioButton2->SetBounds(208, 34, 90, 17);
    RadioButton3 = new ui::RadioButton(Panel1, "RadioButton3", "Finalizado por");
    RadioButton3->SetHint("Considera o final do campo para executar a pesquisa");
    RadioButton3->SetBounds(304, 34, 100, 17);
    RadioButton1->SetChecked(true);

    DBGrid1 = CriaGradePesquisa(*this, DataSource1);

    const MenusPesquisa menus = CriaMenusPesquisa(*this, "&Pesquisar", false, "Pesquisar2", "&Localizar");
    PopupMenu1 = menus.PopupMenu1;
    Pesquisar1 = menus.Pesquisar1;
    OK1 = menus.OK1;
    Cancela1 = menus.Cancela1;
    PopupMenu2 = menus.PopupMenu2;
    Pesquisar2 = menus.Localizar1;
    DBGrid1->SetPopupMenu(PopupMenu1);
    Panel1->SetPopupMenu(PopupMenu2);

    ui::on(B_OK->OnClick, this, &TF_PesquisaGlobal::B_OKClick);
    ui::on(B_Cancela->OnClick, this, &TF_PesquisaGlobal::B_CancelaClick);
    ui::on(B_Pesquisa->OnClick, this, &TF_PesquisaGlobal::B_PesquisaClick);
    ui::on(DBGrid1->OnDblClick, this, &TF_PesquisaGlobal::DBGrid1DblClick);
    ui::on(DBGrid1->OnTitleClick, this, [this](ui::GridView&, ui::Column* c) { DBGrid1TitleClick(c); });
    ui::on(Pesquisar1->OnClick, this, &TF_PesquisaGlobal::Pesquisar1Click);
    ui::on(Pesquisar2->OnClick, this, &TF_PesquisaGlobal::Pesquisar2Click);
    ui::on(OK1->OnClick, this, &TF_PesquisaGlobal::OK1Click);
    ui::on(Cancela1->OnClick, this, &TF_PesquisaGlobal::Cancela1Click);
    ui::on(OnShow, this, &TF_PesquisaGlobal::FormShow);
}

void TF_PesquisaGlobal::ParametroWordSearch() {
    const std::string texto = text::UpperCase(text::Trim(Word_Search->Text()));
    // The caller's SQL holds "LIKE :WordSearch", which the server reads with "\" as its escape; the
    // host's database had none, so a typed backslash is doubled to stay a backslash.
    std::string valor = texto;
    for (std::size_t i = 0; (i = valor.find('\\', i)) != std::string::npos; i += 2)
        valor.insert(i, 1, '\\');
    if (RadioButton2->Checked())
        valor += "%";
    else if (RadioButton3->Checked())
        valor = "%" + valor;
    else
        valor = "%" + valor + "%";
    Query.ParamByName("WordSearch").AsString(valor);
}

db::Variant TF_PesquisaGlobal::Open() {
    Pesquisar1->SetEnabled(WordSearch);
    const FechaAoSair fecha{Query};
    if (ShowModal() != ui::mrOk) return {};
    Results.clear();
    for (int i = 0; i < Query.FieldCount(); ++i)
        Results.push_back(Query.Fields(i).Value());
    return Query.Fields(ResultField - 1).Value();
}

db::Variant TF_PesquisaGlobal::GetResults(int index) const {
    return Results.at(static_cast<size_t>(index - 1));
}

void TF_PesquisaGlobal::FormShow(ui::Object*) {
    Word_Search->Clear();
    if (WordSearch) {
        Panel1->Show();
        Word_Search->SetFocus();
        ParametroWordSearch();
    } else {
        Panel1->Hide();
        DBGrid1->SetFocus();
    }
    Query.Close();
    Query.Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(ui::Object*) {
    ParametroWordSearch();
    Query.Close();
    Query.Open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::Column* Column) {
    if (Column) OrdenaColunaGrid(*DBGrid1, *Column);
}

void TF_PesquisaGlobal::B_OKClick(ui::Object*) {
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal::B_CancelaClick(ui::Object*) {
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal::DBGrid1DblClick(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal::Pesquisar1Click(ui::Object*) {
    B_Pesquisa->Click();
}

void TF_PesquisaGlobal::Pesquisar2Click(ui::Object*) {
    B_Pesquisa->Click();
    DBGrid1->SetFocus();
}

void TF_PesquisaGlobal::OK1Click(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal::Cancela1Click(ui::Object*) {
    B_Cancela->Click();
}

} // namespace frame

#include "frame/C_PesquisaGlobal2.h"

#include "frame/C_Form5.h"
#include "frame/PesquisaComum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <vector>

namespace frame {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner) : ui::Form(owner, "F_PesquisaGlobal2") {
    PreparaFormPesquisa(*this, Query, 640, 420);
    KeyPreview = true;
    MontaBarraPesquisa(*this);
    B_Tabela = new ui::SpeedButton(ToolBar1, "B_Tabela", "&Tabela");
    B_Tabela->Hide();
    B_Tabela->SetFlat(true);

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetAlign(ui::Align::Top);
    Panel1->SetHeight(62);
    ComboBox1 = CriaComboCampo(Panel1, {8, 8, 160, 21});
    ComboBox2 = CriaComboOperador(Panel1, OperadoresContendoPrimeiro(), {176, 8, 96, 21});
    Word_Search = new ui::Edit(Panel1, "Word_Search");
    Word_Search->SetBounds(280, 8, 264, 21);
    B_Pesquisa = new ui::SpeedButton(Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->SetBounds(552, 6, 76, 25);
    MontaRadiosCaixa(*this, Panel1, {280, 36, 90, 17}, {376, 36, 90, 17}, {472, 36, 90, 17});

    DBGrid1 = CriaGradePesquisa(*this, DataSource1);

    MontaMenusPesquisa(*this, "&Pesquisar", "&Localizar");
    DBGrid1->SetPopupMenu(PopupMenu1);
    Panel1->SetPopupMenu(PopupMenu2);
    SetActiveControl(Word_Search);

    ui::on(B_OK->OnClick, this, &TF_PesquisaGlobal2::B_OKClick);
    ui::on(B_Cancela->OnClick, this, &TF_PesquisaGlobal2::B_CancelaClick);
    ui::on(B_Pesquisa->OnClick, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::on(DBGrid1->OnDblClick, this, &TF_PesquisaGlobal2::DBGrid1DblClick);
    ui::on(DBGrid1->OnKeyDown, this, &TF_PesquisaGlobal2::DBGrid1KeyDown);
    ui::on(DBGrid1->OnTitleClick, this, [this](ui::GridView&, ui::Column* c) { DBGrid1TitleClick(c); });
    ui::on(Pesquisar1->OnClick, this, &TF_PesquisaGlobal2::Pesquisar1Click);
    ui::on(OK1->OnClick, this, &TF_PesquisaGlobal2::OK1Click);
    ui::on(Cancela1->OnClick, this, &TF_PesquisaGlobal2::Cancela1Click);
    ui::on(Localizar1->OnClick, this, &TF_PesquisaGlobal2::Localizar1Click);
    ui::on(OnShow, this, &TF_PesquisaGlobal2::FormShow);
}

CaixaPesquisa TF_PesquisaGlobal2::Caixa() const {
    return CaixaEscolhida(RadioMinuscula, RadioIdentico);
}

db::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style) {
    Query.Close();
    Query.SQL.Assign(TextoPesquisa(SQL, {}));
    Query.Open();
    if (Style == pgWordSearch) {
        Panel1->Show();
        Pesquisar1->SetEnabled(true);
        ComboBox1->SetItems(Query.FieldNames());
        ComboBox1->SetItemIndex(DefaultField - 1);
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Panel1->Hide();
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }
    const FechaAoSair fecha{Query};
    if (ShowModal() != ui::mrOk) return {};
    return Query.Fields(ResultField - 1).Value();
}

void TF_PesquisaGlobal2::FormShow(ui::Object*) {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(ui::Object*) {
    ui::CursorScope espera(ui::Cursor::HourGlass);
    AplicaPesquisa(Query, ComboBox1->Text(), ComboBox2->Text(), Word_Search->Text(), Caixa());
    Query.Open();
    // The clerk always chooses, even from a single row.
    Query.First();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(ui::Column* Column) {
    if (Column) OrdenaQueryPorCampo(Query, Column->FieldName());
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(ui::Object*, int& Key, ui::ShiftState) {
    ClicaNoEnter(Key, B_OK);
}

void TF_PesquisaGlobal2::B_OKClick(ui::Object*) {
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal2::B_CancelaClick(ui::Object*) {
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal2::Pesquisar1Click(ui::Object*) {
    B_Pesquisa->Click();
}

void TF_PesquisaGlobal2::OK1Click(ui::Object*) {
    B_OK->Click();
}

void TF_PesquisaGlobal2::Cancela1Click(ui::Object*) {
    B_Cancela->Click();
}

void TF_PesquisaGlobal2::Localizar1Click(ui::Object*) {
    B_Pesquisa->Click();
    DBGrid1->SetFocus();
}

} // namespace frame

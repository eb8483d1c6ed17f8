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

    B_OK->OnClick = [this](ui::Object* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Object* s) { B_CancelaClick(s); };
    B_Pesquisa->OnClick = [this](ui::Object* s) { B_PesquisaClick(s); };
    DBGrid1->OnDblClick = [this](ui::Object* s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyDown = [this](ui::Object* s, int& k, ui::ShiftState sh) { DBGrid1KeyDown(s, k, sh); };
    DBGrid1->OnTitleClick = [this](ui::GridView&, ui::Column* c) { DBGrid1TitleClick(c); };
    Pesquisar1->OnClick = [this](ui::Object* s) { Pesquisar1Click(s); };
    OK1->OnClick = [this](ui::Object* s) { OK1Click(s); };
    Cancela1->OnClick = [this](ui::Object* s) { Cancela1Click(s); };
    Localizar1->OnClick = [this](ui::Object* s) { Localizar1Click(s); };
    OnShow = [this](ui::Object* s) { FormShow(s); };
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

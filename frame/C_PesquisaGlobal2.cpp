#include "frame/C_PesquisaGlobal2.h"

#include "frame/C_Form5.h"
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
    SetCaption("Pesquisa ");
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    SetBounds(0, 0, 640, 420);
    KeyPreview = true;
    Query.Name = "Query";

    Panel_ToolBar = new ui::Panel(this, "Panel_ToolBar");
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetHeight(37);
    Panel_ToolBar->SetColor(ui::clWhite);
    Panel_ToolBar->SetBevelOuter(ui::BevelCut::None);
    ToolBar1 = new ui::ToolBar(Panel_ToolBar, "ToolBar1");
    ToolBar1->SetAlign(ui::Align::Top);
    ToolBar1->SetHeight(33);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(26);
    ToolBar1->SetColor(ui::clWhite);
    B_OK = new ui::SpeedButton(ToolBar1, "B_OK", "&OK");
    B_Cancela = new ui::SpeedButton(ToolBar1, "B_Cancela", "&Cancela");
    B_Tabela = new ui::SpeedButton(ToolBar1, "B_Tabela", "&Tabela");
    B_Tabela->Hide();
    for (auto* b : {B_OK, B_Cancela, B_Tabela})
        b->SetFlat(true);

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetAlign(ui::Align::Top);
    Panel1->SetHeight(62);
    ComboBox1 = new ui::ComboBox(Panel1, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 8, 160, 21);
    ComboBox2 = new ui::ComboBox(Panel1, "ComboBox2");
    ComboBox2->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox2->SetItems({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
    ComboBox2->SetBounds(176, 8, 96, 21);
    Word_Search = new ui::Edit(Panel1, "Word_Search");
    Word_Search->SetBounds(280, 8, 264, 21);
    B_Pesquisa = new ui::SpeedButton(Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->SetBounds(552, 6, 76, 25);
    RadioMaiuscula = new ui::RadioButton(Panel1, "RadioMaiuscula", "&Maiúsculas");
    RadioMaiuscula->SetBounds(280, 36, 90, 17);
    RadioMinuscula = new ui::RadioButton(Panel1, "RadioMinuscula", "Mi&núsculas");
    RadioMinuscula->SetBounds(376, 36, 90, 17);
    RadioIdentico = new ui::RadioButton(Panel1, "RadioIdentico", "&Idêntico");
    RadioIdentico->SetBounds(472, 36, 90, 17);
    RadioMaiuscula->SetChecked(true);

    DBGrid1 = new ui::DBGrid(this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetDataSource(&DataSource1);
    DBGrid1->SetReadOnly(true);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Pesquisar", "F3");
    N1 = PopupMenu1->Add("N1", "-");
    OK1 = PopupMenu1->Add("OK1", "OK", "Enter");
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", "Esc");
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Localizar1 = PopupMenu2->Add("Localizar1", "&Localizar", "Enter");
    SetPopupMenu(PopupMenu1);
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
    if (RadioMinuscula->Checked()) return CaixaPesquisa::Minusculas;
    if (RadioIdentico->Checked()) return CaixaPesquisa::Identico;
    return CaixaPesquisa::Maiusculas;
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
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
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
    if (Key == ui::vk::Return) B_OK->Click();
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

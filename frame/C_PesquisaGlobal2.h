#pragma once
// The older lookup dialog that the incoming-invoice forms use: the 5 family's lookup without an
// initial ordering, with "Contendo" first in its operator list, a search button on the search
// panel, no ROWID hiding and no single-match accept. One shared instance, F_PesquisaGlobal2.
#include "frame/C_PesquisaGlobal5.h"

namespace frame {

class TF_PesquisaGlobal2 : public ui::Form {
public:
    explicit TF_PesquisaGlobal2(ui::Component* owner);

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    db::Query Query{"Data_Base"};
    db::DataSource DataSource1{Query};

    // As TF_PesquisaGlobal5::Open, without the initial ordering.
    db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    virtual void B_OKClick(ui::Object* Sender);
    virtual void B_CancelaClick(ui::Object* Sender);
    virtual void B_PesquisaClick(ui::Object* Sender);
    virtual void DBGrid1DblClick(ui::Object* Sender);
    virtual void DBGrid1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void DBGrid1TitleClick(ui::Column* Column);
    virtual void Pesquisar1Click(ui::Object* Sender);
    virtual void OK1Click(ui::Object* Sender);
    virtual void Cancela1Click(ui::Object* Sender);
    virtual void Localizar1Click(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);

    CaixaPesquisa Caixa() const;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace frame

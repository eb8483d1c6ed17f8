#include "frame/PesquisaComum.h"

#include "frame/C_Form5.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace frame {

std::vector<std::string> OperadoresContendoPrimeiro() {
    return {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
}

std::vector<std::string> OperadoresIniciadoPrimeiro() {
    return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

void PreparaFormPesquisa(ui::Form& form, db::Query& query, int largura, int altura) {
    form.SetCaption("Pesquisa ");
    form.SetPosition(ui::FormPosition::ScreenCenter);
    form.SetFont(ui::Font{"MS Sans Serif", 8});
    form.SetBounds(0, 0, largura, altura);
    query.Name = "Query";
}

BarraPesquisa CriaBarraPesquisa(ui::Form& form) {
    BarraPesquisa b;
    b.Panel_ToolBar = new ui::Panel(&form, "Panel_ToolBar");
    b.Panel_ToolBar->SetAlign(ui::Align::Top);
    b.Panel_ToolBar->SetHeight(37);
    b.Panel_ToolBar->SetColor(ui::clWhite);
    b.Panel_ToolBar->SetBevelOuter(ui::BevelCut::None);
    b.ToolBar1 = new ui::ToolBar(b.Panel_ToolBar, "ToolBar1");
    b.ToolBar1->SetAlign(ui::Align::Top);
    b.ToolBar1->SetHeight(33);
    b.ToolBar1->SetButtonWidth(70);
    b.ToolBar1->SetButtonHeight(26);
    b.ToolBar1->SetColor(ui::clWhite);
    b.B_OK = new ui::SpeedButton(b.ToolBar1, "B_OK", "&OK");
    b.B_Cancela = new ui::SpeedButton(b.ToolBar1, "B_Cancela", "&Cancela");
    b.B_OK->SetFlat(true);
    b.B_Cancela->SetFlat(true);
    return b;
}

ui::ComboBox* CriaComboCampo(QWidget* parent, Retangulo r) {
    auto* c = new ui::ComboBox(parent, "ComboBox1");
    c->SetStyle(ui::ComboStyle::DropDownList);
    c->SetBounds(r.x, r.y, r.w, r.h);
    return c;
}

ui::ComboBox* CriaComboOperador(QWidget* parent, const std::vector<std::string>& operadores, Retangulo r) {
    auto* c = new ui::ComboBox(parent, "ComboBox2");
    c->SetStyle(ui::ComboStyle::DropDownList);
    c->SetItems(operadores);
    c->SetBounds(r.x, r.y, r.w, r.h);
    return c;
}

RadiosCaixa CriaRadiosCaixa(QWidget* parent, Retangulo maiuscula, Retangulo minuscula, Retangulo identico) {
    RadiosCaixa r;
    r.RadioMaiuscula = new ui::RadioButton(parent, "RadioMaiuscula", "&Maiúsculas");
    r.RadioMaiuscula->SetBounds(maiuscula.x, maiuscula.y, maiuscula.w, maiuscula.h);
    r.RadioMinuscula = new ui::RadioButton(parent, "RadioMinuscula", "Mi&núsculas");
    r.RadioMinuscula->SetBounds(minuscula.x, minuscula.y, minuscula.w, minuscula.h);
    r.RadioIdentico = new ui::RadioButton(parent, "RadioIdentico", "&Idêntico");
    r.RadioIdentico->SetBounds(identico.x, identico.y, identico.w, identico.h);
    r.RadioMaiuscula->SetChecked(true);
    return r;
}

CaixaPesquisa CaixaEscolhida(const ui::RadioButton* minuscula, const ui::RadioButton* identico) {
    if (minuscula->Checked()) return CaixaPesquisa::Minusculas;
    if (identico->Checked()) return CaixaPesquisa::Identico;
    return CaixaPesquisa::Maiusculas;
}

ui::DBGrid* CriaGradePesquisa(ui::Form& form, db::DataSource& fonte) {
    auto* g = new ui::DBGrid(&form, "DBGrid1");
    g->SetAlign(ui::Align::Client);
    g->SetDataSource(&fonte);
    g->SetReadOnly(true);
    return g;
}

MenusPesquisa CriaMenusPesquisa(ui::Form& form, std::string_view textoPesquisar, bool comSeparador,
                                std::string_view nomeLocalizar, std::string_view textoLocalizar) {
    MenusPesquisa m;
    m.PopupMenu1 = new ui::PopupMenu(&form, "PopupMenu1");
    m.Pesquisar1 = m.PopupMenu1->Add("Pesquisar1", textoPesquisar, "F3");
    m.N1 = comSeparador ? m.PopupMenu1->Add("N1", "-") : nullptr;
    m.OK1 = m.PopupMenu1->Add("OK1", "OK", "Enter");
    m.Cancela1 = m.PopupMenu1->Add("Cancela1", "Cancela", "Esc");
    m.PopupMenu2 = new ui::PopupMenu(&form, "PopupMenu2");
    m.Localizar1 = m.PopupMenu2->Add(nomeLocalizar, textoLocalizar, "Enter");
    form.SetPopupMenu(m.PopupMenu1);
    return m;
}

std::vector<std::string> VisaoPesquisa(std::string_view abertura, const std::string& sql, std::string_view fecho) {
    return {std::string(abertura), sql, std::string(fecho), std::string(MarcadorWhere), std::string(MarcadorOrderBy)};
}

void ClicaNoEnter(int key, ui::SpeedButton* botao) {
    if (key == ui::vk::Return) botao->Click();
}

} // namespace frame

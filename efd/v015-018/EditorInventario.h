#pragma once

// The inventory panel of the EFD exporters (block H): whether the file carries the inventory, its
// base date, valuation, price table and ledger account, and the clerk's stored copy of it
// (norda_fis.inventario_efd), loaded, edited and kept in the grid below. The 3.1.6 form composes it;
// the other layouts' forms take it as it is.
//
// From the company's block-K start date on, the inventory comes from the system's stock: the grid
// only shows what is stored and the clerk cannot edit it.

#include "efd/v015-018/Bloco0_316.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Variant.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace efd316 {

// The block-K start date of the company chosen on the assessment list (none without the list or
// without a date).
std::optional<text::DateTime> VigenciaBlocoKDaLista();

// What a layout's window changes in the panel; the defaults are 3.1.6's. What the stored inventory
// keeps of each row's ownership is the layout's (kInventarioSemPropriedade,
// kInventarioCadaAlmoxarifado).
struct DesenhoInventario {
    // The editor is locked when the assessment generates block K (gera_bloco_k 1), whatever the
    // dates: checking block H puts the base date at the period's end, and leaving the date tests
    // nothing (else locked from the company's block-K start date on).
    bool travaPelaApuracao = false;
    // The items of the valuation basis, 0 to 3, as the window shows them.
    std::vector<std::string> valoresUnitarios{"Custo do Produto", "Custo Médio Ponderado", "Tabela Preço Estoque",
                                              "Última Entrada"};
    // The grid shows each row's kind of stock and the third party's name.
    bool colunasDeTerceiros = true;
    // The grid's columns share its width.
    bool colunasNaLargura = false;
    // The windows of 2014 and before. The editor box is named CheckBox1; it sizes the window itself,
    // without moving it (835 wide, 621 high with the grid, 350 without, as the window opens), and
    // the generate button waits for a load while it is ticked (unticking it enables the button);
    // the block-H box neither locks the panel by block K nor ticks the editor box, and enables the
    // generate button while the editor box is clear.
    bool janelaPelaCaixa = false;
    // The grid edits, inserts (Ins) and deletes (Ctrl+Del, and its navigator's delete) by itself,
    // each through the rights checks of the add and delete buttons, and its menu always pops up;
    // "Exclui" acts while the delete button is enabled (else: while it is shown and enabled).
    bool gradeLivre = false;
    // A load replaces the stored rows of its own base date alone; those of the period's other base
    // dates stay (else it replaces the whole period's).
    bool cargaDaDataBase = false;
    // The items a load takes are the rows of this record source of the layout (its H010), as the
    // run would write them with the system's values; empty: the panel's own loader.
    std::string fonteDaCarga{};
    // Changing the inclusion option after a load disables the add and delete buttons (the grid is
    // closed then) until the next load.
    bool opcaoDesligaBotoes = false;
    // Item codes "P" + product code and "M" + material code: the code column's lookup lists every
    // product and then every material (code and description), and a code takes its description
    // and unit from its product when it starts with "P", else from its material.
    bool codigosPeM = false;
    // The windows of 2013 and before: no ledger account and no status filter (the controls stay
    // hidden, the stock is taken whatever its items' status); the editor box neither loads the grid
    // nor keeps it open (a load fills it).
    bool semContaNemSituacao = false;
    bool caixaSemGrade = false;
    // A load values an item truncated to the cent, as H010 writes the item's line (the windows of
    // 2020 and before), not rounded.
    bool valorTruncado = false;
    // No valuation basis and no price table: their controls are never shown and the inventory is
    // valued at the product's cost (basis 0, price table 0).
    bool semValoracao = false;
    // The window lists the items in the group box itself (the 2009 window's selection of the items
    // the file carries): the panel builds no grid and no menu, and its add and delete buttons stay
    // hidden.
    bool semGrade = false;
};

class EditorInventario : public ui::Component {
public:
    struct Periodo {
        int empresa = 0;
        int idApuracao = 0;
        text::DateTime dataInicial{};
        text::DateTime dataFinal{};
    };

    // The controls go on `form` (its owner too); `gerar` is the form's generate button, which a
    // load enables. The inventory to load covers the companies of the layout's scope (`leiaute`
    // outlives the panel).
    EditorInventario(ui::Form& form, ui::SpeedButton* gerar, const Periodo& periodo, const efd::Layout& leiaute,
                     const DesenhoInventario& desenho = {});

    ui::CheckBox* CheckBox2;
    ui::Label* lblDataBase;
    ui::DateEdit* cxdDataBase;
    ui::Label* lblConta;
    ui::Edit* DBEdtConta;
    ui::SpeedButton* b_conta_contabil;
    ui::Label* lblContaContabil;
    ui::CheckBox* chkRegistroH010;
    ui::CheckBox* chkItensInativos;
    ui::Label* lblValorUnitarioBaseado;
    ui::RadioGroup* cxRadioGroup2ValorUnitario;
    ui::Label* L_TabelaPreco;
    ui::Edit* Ed_TabelaPreco;
    ui::SpeedButton* Btn_TabelaPreco;
    ui::Label* L_DescricaoTabela;
    ui::Label* Label5;
    ui::RadioGroup* cxRadioGroup3;
    ui::SpeedButton* SpeedButton1;
    ui::GroupBox* GroupBox1;
    // None in a panel without its grid (semGrade), as its menu.
    ui::Grid* cxGrid1 = nullptr;
    ui::TableView* cxGrid1DBTableView1 = nullptr;
    ui::SpeedButton* b_AdicionaProduto;
    ui::SpeedButton* b_ExcluiProduto;
    ui::PopupMenu* PopupMenu4 = nullptr;
    ui::MenuItem* Adiciona3 = nullptr;
    ui::MenuItem* Modifica3 = nullptr;
    ui::MenuItem* Exclui3 = nullptr;
    // The grid's navigator (janelaPelaCaixa windows' gradeLivre): its delete button.
    ui::SpeedButton* NavegadorExclui = nullptr;

    db::Query Q_Inventario{"Data_Base"};
    db::Query Q_InventarioEFD{"Data_Base"};
    db::UpdateSql Upd_InventarioEFD;
    db::DataSource DS_InventarioEFD{Q_InventarioEFD};

    double nSeq_TabelaPreco = 0;
    db::Variant vconta_contabil;
    // A window whose clerk gives the company and period (a list of companies): what a load takes,
    // from the panel's period so far, before anything else, and the grid, its new rows and the audit
    // line keep from then on (a refusal ends the load there); none: the period the window set.
    std::function<Periodo(const Periodo& atual)> PeriodoDaCarga;

    // Where the block-K start date comes from (the list's company; a test gives its own).
    std::function<std::optional<text::DateTime>()> VigenciaBlocoK = VigenciaBlocoKDaLista;

    // The company and period of a window whose clerk may change them: what the panel loads, keeps and
    // logs from here on.
    void DefinePeriodo(const Periodo& periodo) { periodo_ = periodo; }
    // The assessment's account, shown by its classification and description.
    void MostraConta(const db::Variant& contaContabil);
    // The block-H-off state the form opens in.
    void FormShow();
    // What a run needs of the panel before its transaction: the price table of the box (a valuation
    // by table without one is refused) and the grid's pending row, posted and committed.
    void PreparaGeracao();
    // The options as the block-H sources read them.
    OpcoesInventario Opcoes();
    // The start of a run: the grid's buttons are off until the next load.
    void IniciaGeracao();

    void ajustaTela(bool expandir);
    void gera_inventario(const std::string& empresa);

    void CheckBox2Click(ui::Object* Sender);
    void cxdDataBaseExit(ui::Object* Sender);
    void chkRegistroH010Click(ui::Object* Sender);
    void SpeedButton1Click(ui::Object* Sender);
    void cxRadioGroup3Click(ui::Object* Sender);
    void cxRadioGroup2ValorUnitarioClick(ui::Object* Sender);
    void Btn_TabelaPrecoClick(ui::Object* Sender);
    void Ed_TabelaPrecoExit(ui::Object* Sender);
    void Ed_TabelaPrecoKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    void b_conta_contabilClick(ui::Object* Sender);
    void DBEdtContaExit(ui::Object* Sender);
    void DBEdtContaKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    void b_AdicionaProdutoClick(ui::Object* Sender);
    void b_ExcluiProdutoClick(ui::Object* Sender);
    void Adiciona3Click(ui::Object* Sender);
    void Exclui3Click(ui::Object* Sender);
    // The grid's own keys (gradeLivre): Ins adds a row, Ctrl+Del deletes the current one.
    void cxGrid1DBTableView1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);

    void Q_InventarioEFDAfterOpen(db::Query& DataSet);
    void Q_InventarioEFDAfterInsert(db::Query& DataSet);
    void Q_InventarioEFDBeforeEdit(db::Query& DataSet);
    void Q_InventarioEFDAfterPost(db::Query& DataSet);
    void Q_InventarioEFDAfterDelete(db::Query& DataSet);
    void cxGrid1DBTableView1COD_ITEMPropertiesButtonClick(ui::Column& Sender, int AButtonIndex);
    void cxGrid1DBTableView1COD_ITEMPropertiesValidate(ui::Column& Sender, db::Variant& DisplayValue,
                                                       std::string& ErrorText, bool& Error);
    void cxGrid1DBTableView1QTDPropertiesValidate(ui::Column& Sender, db::Variant& DisplayValue, std::string& ErrorText,
                                                  bool& Error);
    void cxGrid1DBTableView1VL_UNITPropertiesValidate(ui::Column& Sender, db::Variant& DisplayValue,
                                                      std::string& ErrorText, bool& Error);

private:
    void montaGrade();
    void abreInventarioEFD();
    void aplicaInventarioEFD();
    void abreInventario(const std::string& ultimoProcessamento);
    void escolheItem(const db::Variant& codigo);
    void totalDoItem(const char* campo, const db::Variant& valor);
    // The price table's refusal: the message, the box emptied and focused, the silent abort.
    [[noreturn]] void recusaTabelaPreco();

    ui::Form& form_;
    ui::SpeedButton* gerar_;
    Periodo periodo_;
    DesenhoInventario desenho_;
    bool semPropriedade_;
    bool cadaAlmoxarifado_;
};

} // namespace efd316

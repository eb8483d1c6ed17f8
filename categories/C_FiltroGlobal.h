#pragma once

// The filter and sort dialog of entrak's browse lists. The clerk builds the criterion in a memo
// from the list's column names with the operator buttons and picks the sort columns; the dialog
// wraps the list's initial SQL, adds the criterion, the caller's extra condition and the sort,
// tries the result on the database with a condition that reads no row, and hands the new SQL and
// its parameter values back.
//
// The memo shows the criterion as SQL text, but its text never reaches the server as it stands: it
// is read as a small expression of the list's own fields, comparison operators, like, BETWEEN,
// AND, OR, parentheses and literals, and every literal travels as a bound parameter. Anything else
// is refused with the filter's error message.

#include "frame/FiltroValores.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <vector>

inline constexpr const char* MsgFiltroDataInvalida = "Data Inválida!\n\rEstilo válido : DD/MM/AAAA";
inline constexpr const char* MsgFiltroSemCampo = "Selecione um campo disponível!";
inline constexpr const char* MsgFiltroNenhumCampo = "Nenhum campo foi selecionado !";
inline constexpr const char* MsgFiltroErro = "Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r";

// A criterion the memo may not hold; the text names what was refused.
struct ErroExpressaoFiltro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The memo's criterion read over the fields of `tabela`: the SQL to use (each literal a
// placeholder, in `valores`). Throws ErroExpressaoFiltro.
std::string TraduzCriterioFiltro(const std::string& criterio, db::Query& tabela, ValoresFiltro& valores);

class TF_FiltroGlobal : public ui::Form {
public:
    explicit TF_FiltroGlobal(ui::Component* owner);
    std::string ClassName() const override { return "TF_FiltroGlobal"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1;
    ui::TabSheet* TabSheet2;
    // "Critério de Seleção"
    ui::Label* Label1;
    ui::ListBox* ListFieldWhere;
    ui::Label* Label2;
    ui::Memo* MemoWhere;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::GroupBox* GroupBox1;
    ui::SpeedButton* B_Igual;
    ui::SpeedButton* B_Diferente;
    ui::SpeedButton* B_Menor;
    ui::SpeedButton* B_Maior;
    ui::SpeedButton* B_MenorIgual;
    ui::SpeedButton* B_MaiorIgual;
    ui::SpeedButton* B_Iniciado;
    ui::SpeedButton* B_Contendo;
    ui::SpeedButton* B_Finalizado;
    ui::SpeedButton* B_E;
    ui::SpeedButton* B_OU;
    ui::SpeedButton* B_AbreParenteses;
    ui::SpeedButton* B_FechaParenteses;
    ui::SpeedButton* B_Periodo;
    // "Classificação"
    ui::Label* Label3;
    ui::ListBox* ListFieldOrder;
    ui::Label* Label4;
    ui::ListBox* ListFieldOrderSelect;
    ui::SpeedButton* B_adiciona;
    ui::SpeedButton* B_Remove;
    ui::CheckBox* ckDesc;

    db::Query Query1{"Data_Base"};

    db::Query* MTable = nullptr;
    std::string StrWhere;
    std::string SQLCommand;
    std::string ResultCommand;
    // The initial SQL's parameters with the list's values, then the criterion's own.
    std::vector<db::Param> ParametersValues;
    int ParametersCount = 0;
    std::string Valor;
    std::string SQL_MAINTABLE;
    std::string CONDICAO_EXTRA;

    // Fills the dialog from the list's query and shows it (with Oculto: applies it unseen); the
    // SQL to use, or the query's own SQL when the clerk cancels.
    std::string Filtro(db::Query& MainTable, bool Oculto);
    std::string Expressao(const std::string& titulo, const std::string& operador);
    std::string ExpressaoLike(int opcao);

    virtual void B_OKClick(ui::Object* Sender);
    virtual void B_CancelaClick(ui::Object* Sender);
    virtual void SpeedButton1Click(ui::Object* Sender);
    virtual void SpeedButton2Click(ui::Object* Sender);
    virtual void B_PeriodoClick(ui::Object* Sender);
    virtual void B_adicionaClick(ui::Object* Sender);
    virtual void B_RemoveClick(ui::Object* Sender);

    // The sort part after " order by ": the chosen entries as comma text, a descending column's
    // quote closed before " desc".
    std::string TextoOrdenacao() const;

private:
    // The typed value written for the selected column's type; an empty text after the date message.
    std::string Formata(const std::string& valor);
    db::Field* CampoSelecionado() const;
    void Acrescenta(const std::string& texto);
    void ConfereOrdenacao() const;
};

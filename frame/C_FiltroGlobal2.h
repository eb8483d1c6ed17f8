#pragma once

// The filter dialog of the browse lists: criteria rows (connector, field, operator, value, second
// value) turned into the selection of the list's main query between its marker lines, tested on
// the database before the list is read again with it. Every typed value travels as a bound
// parameter, so it never becomes SQL. In INICIADO, FINALIZADO and CONTENDO a "%" or "_" the clerk
// types stays a wildcard, as on the host's database; a backslash is an ordinary character.
//
// TFilter5 is the plain OK/Cancel dialog base of the same family.

#include "frame/FiltroValores.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Variant.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* MsgErroCriterio = "Erro no Critério de Seleção!";
inline constexpr const char* MsgDataInvalida = "Data Inválida!\n\rFormato válido : DD/MM/AAAA";

// The SQL of a criteria query: one row shape, no rows; its update texts are comments, so the rows
// live in memory only.
inline constexpr const char* SqlCriterios =
    "SELECT CAST(NULL AS VARCHAR(2)) CONECTOR, CAST(NULL AS VARCHAR(30)) CAMPO, "
    "CAST(NULL AS VARCHAR(15)) OPERADOR, CAST(NULL AS VARCHAR(40)) VALOR1, CAST(NULL AS VARCHAR(40)) VALOR2 "
    "FROM DUAL WHERE 1 = 0";
void PreparaQueryCriterios(db::Query& query, db::UpdateSql& update);

// One criteria row as the clerk typed it.
struct CriterioFiltro {
    std::string conector;
    std::string campo;
    std::string operador;
    std::string valor1;
    std::string valor2;
};

// The selection lines of a set of criteria ("/* Clausula WHERE */", "WHERE ", one line per row) and
// the values of the parameters those lines name.
struct SelecaoFiltro {
    std::vector<std::string> linhas;
    std::vector<db::Param> valores;
};

// The twelve operator words, as the operator list shows them.
const std::vector<std::string>& OperadoresFiltro();

// Builds the selection on the fields of `tabela` (open, or at least once opened); the names of its
// parameters begin with none of `reservados`. Throws ErroDataFiltro or ErroCriterioFiltro.
SelecaoFiltro MontaSelecaoFiltro(const std::vector<CriterioFiltro>& criterios, db::Query& tabela,
                                 const std::vector<std::string>& reservados = {});

class TF_FiltroGlobal2 : public ui::Form {
public:
    explicit TF_FiltroGlobal2(ui::Component* owner);
    ~TF_FiltroGlobal2() override;
    std::string ClassName() const override { return "TF_FiltroGlobal2"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel2;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Label* Label4;
    ui::Panel* DBNavigator1;
    ui::SpeedButton* DBNavigator1_Insere;
    ui::SpeedButton* DBNavigator1_Exclui;
    // A panel per criteria row with its five boxes: connector, field, operator, value, second value.
    ui::DBCtrlGrid* DBCtrlGrid1;
    // The boxes of the current row's panel (null without rows).
    ui::ComboBox* DBComboBox3() const;
    ui::ComboBox* DBComboBox1() const;
    ui::ComboBox* DBComboBox2() const;
    ui::Edit* DBEdit1() const;
    ui::Edit* DBEdit2() const;

    db::UpdateSql Upd_Criterio;
    db::Query Q_Criterio{"Data_Base"};
    db::DataSource DS_Criterio;
    db::Query QryTeste{"Data_Base"};

    // The last Filtro rewrote and reopened the main query.
    bool OK = false;

    // Runs the dialog modally and, when the clerk accepts a usable selection, puts it into MTable
    // and reads it again.
    void Filtro(db::Query& MTable);

    virtual void B_OK1Click(ui::Object* Sender);
    virtual void B_Cancela1Click(ui::Object* Sender);
    virtual void Q_CriterioAfterInsert(db::Query& DataSet);
    virtual void DBEdit1Click(ui::Object* Sender);
    virtual void DBEdit2Click(ui::Object* Sender);
    virtual void DBComboBox2Change(ui::Object* Sender);

private:
    // The composed text opens on the database (with 1 = 0 added, so no row is read).
    bool TestaFiltro(db::Query& Query);
    // Locks each panel's value boxes by its own row's operator.
    void AjustaValores();
    void montaPainel(ui::Panel* painel, int linha);
    std::vector<CriterioFiltro> criterios();

    struct PainelCriterio {
        ui::ComboBox* conector;
        ui::ComboBox* campo;
        ui::ComboBox* operador;
        ui::Edit* valor1;
        ui::Edit* valor2;
    };
    const PainelCriterio* painelAtual() const;
    std::vector<PainelCriterio> paineis_;
    std::vector<std::string> campos_;

    std::vector<db::Param> ParametersValues;
    std::string CampoDefault;
};

class TFilter5 : public ui::Form {
public:
    explicit TFilter5(ui::Component* owner, std::string_view name = {});
    std::string ClassName() const override { return "TFilter5"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* SpeedButton2;
    ui::SpeedButton* SpeedButton1;

    virtual void SpeedButton2Click(ui::Object* Sender);
    virtual void SpeedButton1Click(ui::Object* Sender);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
};

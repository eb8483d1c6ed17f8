#pragma once
// The accounting inconsistencies of a failed online posting, listed and printable.
#include "frame/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"

#include <memory>
#include <string>

namespace ui {
class Grid;
class TableView;
} // namespace ui

namespace frame {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner);

    ui::SpeedButton* B_Imprime;
    db::Query Q_Inconsistencia{"Data_Base"};
    db::DataSource DS_Inconsistencia;
    ui::Grid* cxGrid1;
    ui::TableView* cxGrid1DBTableView1;
    report::Report Relatorio{"Relatorio"};

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    void FormCreate(ui::Object* Sender) override;
    void RelatorioBeforePrint(report::Report& Sender);
    void B_ImprimeClick(ui::Object* Sender);

private:
    void montaRelatorio();
    report::QueryRows linhas_{Q_Inconsistencia};
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace frame

#pragma once
// The list of monthly ICMS/IPI assessments of one company: fiskel's main window. New months get
// their defaults and checks here; the list of the browse-list base shows the months of the
// company chosen at the top; "Novo" and "Altera" open the month in the workbench, which edits the
// list's own current row and saves it through the checks of this list.

#include "frame/C_EntryGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <string>

class TF_ApuracaoIcmsIPIDetalhe;

class TF_ApuracaoIcmsIPI : public TF_EntryGrid5 {
public:
    explicit TF_ApuracaoIcmsIPI(ui::Component* owner);
    ~TF_ApuracaoIcmsIPI() override;

    ui::Panel* pnlEmpresa;
    ui::Label* lblEmpresa;
    ui::LookupCombo* cmbEmpresa;
    ui::Grid* cxGrid1;
    ui::TableView* cxGrid1DBTableView1;

    // Companies the user may see, one row per group sharing CNPJ, state registration, person kind
    // and state, under the group's lowest company code.
    db::Query QryEmpresa{"Data_Base"};
    db::DataSource DsEmpresa{QryEmpresa};

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    virtual void B_NovoClick(ui::Object* Sender);
    void B_AlteraClick(ui::Object* Sender) override;
    void B_ExcluiClick(ui::Object* Sender) override;
    void B_LocalizaClick(ui::Object* Sender) override;
    virtual void cxGrid1DBTableView1CellDblClick(ui::Object* Sender);

    void MainTableBeforeOpen(db::Query& DataSet);
    void QryEmpresaAfterScroll(db::Query& DataSet);
    void MainTableNewRecord(db::Query& DataSet);
    void MainTableAfterInsert(db::Query& DataSet);
    void MainTableBeforePost(db::Query& DataSet);
    void MainTableBeforeDelete(db::Query& DataSet);
    void MainTableAfterPost(db::Query& DataSet) override;

    // The date whose month a new assessment of the company gets.
    text::DateTime BuscaPeriodoCadastrar(int vCodigoEmpresa);
    // True when no principal assessment of the company overlaps the month of vData.
    bool VerificaSeDataDisponivel(int vCodigoEmpresa, text::DateTime vData);
    // The workbench of this list, created with it.
    TF_ApuracaoIcmsIPIDetalhe* Detalhe = nullptr;

private:
    int empresaCorrente();
    // No principal assessment of the company but idIgnorado and its partials touches the days.
    bool periodoLivre(int empresa, text::DateTime primeiro, text::DateTime ultimo, double idIgnorado);
    static bool periodoMudou(db::Query& DataSet);
};

// The list's single window; the newest one created.
extern TF_ApuracaoIcmsIPI* F_ApuracaoIcmsIPI;

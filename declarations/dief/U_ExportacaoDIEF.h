#pragma once

// The DIEF of one closed assessment: the declaration's own parameters (kept in the assessment row),
// the annex III taxes and the file of record type 88. The window reads the assessment list and the
// workbench that started it (their row, company and path) while it runs, and stores the file and
// its stamps in the assessment row itself.

#include "declarations/common/ArquivoDeclaracao.h"
#include "declarations/common/Registro.h"
#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <string>

namespace exportacao {
class FormulariosApuracao;
}

class TF_ExportacaoDIEF : public TF_Print_Form5 {
public:
    explicit TF_ExportacaoDIEF(ui::Component* owner, std::string_view name = "F_ExportacaoDIEF");

    // What the last run came to. The window stamps and stores by itself; the launch does neither.
    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;

    ui::Panel* pnlParametros;
    ui::DBComboBox* cmbTipoDeclaracao;
    ui::DBComboBox* cmbTipoTributacao;
    ui::DBComboBox* cmbFormaTributacao;
    ui::DBComboBox* cmbTipoContribuinte;
    ui::DBCheckBox* chkTrocaMunicipio;
    ui::Label* lblVersao;
    ui::GroupBox* gbResponsavel;
    ui::DBEdit* dbeContador;
    ui::DBEdit* dbeCPF;
    ui::DBEdit* dbeCRC;
    ui::DBEdit* dbeEmail;
    ui::DBEdit* dbeTelefone;
    ui::DBEdit* dbeUF;

    ui::PageControl* pgcImpostos;
    ui::TabSheet* tbsAnoAnterior;
    ui::TabSheet* tbsAnexoIII;
    ui::TabSheet* tbsApuracaoICMS;
    ui::CheckBox* cbxGeraDados;
    ui::Grid* grdDespesas;
    ui::TableView* tvDespesas;
    ui::Grid* grdEstoque;
    ui::TableView* tvEstoque;
    ui::Grid* grdAnexoIII;
    ui::TableView* tvAnexoIII;
    ui::SpeedButton* btnIncluirAnexoIII;
    ui::SpeedButton* btnAlteraAnexoIII;
    ui::SpeedButton* btnExcluirAnexoIII;
    ui::Grid* grdDebitos;
    ui::TableView* tvDebitos;
    ui::Grid* grdCreditos;
    ui::TableView* tvCreditos;
    ui::Grid* grdApuracao;
    ui::TableView* tvApuracao;

    db::Query Q_Dief{"Data_Base"};
    db::Query Q_Upd_DIEF{"Data_Base"};
    db::Query Q_VerificaParametros{"Data_Base"};
    db::Query Q_Contador{"Data_Base"};
    db::Query Q_Filiais{"Data_Base"};
    db::Query Q_Despesas{"Data_Base"};
    db::Query Q_Estoque{"Data_Base"};
    db::Query Q_88_Subtipo18_B{"Data_Base"};
    db::Query Q_88_Subtipo19_B{"Data_Base"};
    db::Query Q_88_Subtipo20_B{"Data_Base"};
    db::Query Q_AnexoIII{"Data_Base"};
    db::Query Q_ValidaRegistro88A2{"Data_Base"};
    db::Query Q_88_Subtipo10{"Data_Base"};
    db::Query Q_88_Subtipo11{"Data_Base"};
    db::Query Q_88_Subtipo13{"Data_Base"};
    db::Query Q_88_Subtipo14{"Data_Base"};
    db::Query Q_88_Subtipo15{"Data_Base"};
    db::Query Q_Soma14{"Data_Base"};
    db::Query Q_Soma15{"Data_Base"};
    db::Query Q_88_Subtipo18{"Data_Base"};
    db::Query Q_88_Subtipo19{"Data_Base"};
    db::Query Q_88_Subtipo20{"Data_Base"};
    db::Query Q_88_Subtipo21_A3{"Data_Base"};
    db::Query Q_88_Subtipo23_A2{"Data_Base"};
    db::UpdateSql upd_AnexoIII;
    db::DataSource DS_Dief{Q_Dief};
    db::DataSource DS_AnexoIII{Q_AnexoIII};
    db::DataSource DS_Despesas{Q_Despesas};
    db::DataSource DS_Estoque{Q_Estoque};
    db::DataSource DS_18{Q_88_Subtipo18_B};
    db::DataSource DS_19{Q_88_Subtipo19_B};
    db::DataSource DS_20{Q_88_Subtipo20_B};

    void FormShow(ui::Object* Sender) override;
    // The generator, behind "&Gerar Arquivo".
    void B_VisualizaClick(ui::Object* Sender) override;
    void AtualizaDIEF();
    void SetaValoresDefault();
    void cbxGeraDadosClick(ui::Object* Sender);
    void pgcImpostosChange(ui::Object* Sender);
    void btnIncluirAnexoIIIClick(ui::Object* Sender);
    void btnAlteraAnexoIIIClick(ui::Object* Sender);
    void btnExcluirAnexoIIIClick(ui::Object* Sender);
    void Q_AnexoIIINewRecord();
    // False refuses the post (the row stays in edit).
    bool Q_AnexoIIIBeforePost();

private:
    void monta();
    exportacao::FormulariosApuracao& formularios();
    bool ValidaAnexoII();
    void AbreConsultas();
    void CarregaFiliais();
    void GeraArquivoDIEF(const std::string& Caminho);
    void GravaRegistros(db::Query& Query, const declaracoes::Registro& registro,
                        declaracoes::ArquivoDeclaracao& arquivo);
    std::string ConcatenaCampo(db::Query& Query, const std::string& Campo);
    void ArmazenaArquivoDIEF(const std::string& bytes);
    void verificaPermissao();
    void abre(db::Query& query);
    void abreGrade(db::Query& query);
};

extern TF_ExportacaoDIEF* F_ExportacaoDIEF;

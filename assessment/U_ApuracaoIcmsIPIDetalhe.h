#pragma once
// The assessment workbench: the edit window of one month, opened by the assessment list on its own
// query, so the row edited here is the list's current row. It holds the header with the period,
// the tabs of the month (parameters, invoice review, partial assessments, closing) and the rule
// that locks or unlocks the editable fields by the month's state. The parameters tab and the
// block-K options live here; the other tabs grow inside the steps of showing and loading.

#include "assessment/Exportadores.h"
#include "frame/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Containers.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <optional>
#include <string>

class TF_ApuracaoIcmsIPI;

class TF_ApuracaoIcmsIPIDetalhe : public TF_DetailGrid5, public exportacao::FormulariosApuracao {
public:
    explicit TF_ApuracaoIcmsIPIDetalhe(ui::Component* owner);
    ~TF_ApuracaoIcmsIPIDetalhe() override;
    std::string ClassName() const override { return "TF_ApuracaoIcmsIPIDetalhe"; }

    // Header.
    ui::Panel* pnlCabecalho;
    ui::Label* lblApuracao;
    ui::DBText* DBTextIdApuracao;
    ui::Label* lblDataInicial;
    ui::DBDateEdit* dtpDataInicial;
    ui::Label* lblDataFinal;
    ui::DBDateEdit* dtpDataFinal;
    ui::GroupBox* GpB_ApuracaoConsolidada;
    ui::Label* lblCgcIe;
    ui::DBText* DBTextCgcIe;
    ui::Label* lblEmpresas;
    ui::DBText* DBTextListaEmpresa;

    ui::PageControl* PageControl1;
    ui::TabSheet* TbsParametros;
    ui::TabSheet* TabSheet2;
    ui::PageControl* PageControlSaidas;
    ui::TabSheet* TbsNotasSaidas;
    ui::TabSheet* TbsResumoSaidas;
    ui::TabSheet* TbsPortariaCat66Saidas;
    ui::TabSheet* TabSheet3;
    ui::PageControl* PageControlEntradas;
    ui::TabSheet* TbsNotasEntradas;
    ui::TabSheet* TbsResumoEntradas;
    ui::TabSheet* TbsPortariaCat66Entradas;
    ui::TabSheet* TabApuracaoParcial;
    ui::SpeedButton* B_IncluiApuracaoParcial;
    ui::SpeedButton* B_ModificaApuracaoParcial;
    ui::SpeedButton* B_ExcluiApuracaoParcial;
    ui::Grid* cxGridApuracaoParcial;
    ui::TableView* cxGridApuracaoParcialDBTableView1;
    ui::TabSheet* TabSheet4;
    ui::Button* btnApurar;
    ui::Button* btnImprimirApuracao;
    ui::Label* lblUltimaApuracao;
    ui::DBText* DBTextUsuarioApuracao;
    ui::DBText* DBTextDataApuracao;
    ui::Panel* pnlPeriodoInconsistencia;
    ui::Label* lblPeriodoInconsistencia;
    ui::SpeedButton* btnVisualizarDocInconsistencias;
    // "Resultado da Apuração": the ICMS and IPI totals side by side, and a tab per further tax with
    // a panel per state.
    ui::GroupBox* GrpResultado;
    ui::Panel* Panel12;
    ui::DBLookupCombo* rcbCodigoObrigacaoIcms;
    ui::DBEdit* dbeCodigoReceita;
    ui::DBDateEdit* ddeDataVencimentoIcms;
    // The "Detalhes" labels of the ICMS and IPI lines (they open the adjustment entries).
    ui::Label *Label15, *Label16, *Label1, *Label2, *Label10, *Label32;
    ui::Label *Label17, *Label18, *Label20, *Label21, *Label22;
    ui::PageControl* PgcImpostos;
    ui::TabSheet* tbsICMSST;
    ui::DBCtrlGrid* dcgICMSST;
    ui::TabSheet* tbsDIFAL;
    ui::DBCtrlGrid* DBCtrlGrid1;
    ui::TabSheet* tbsFCP;
    ui::DBCtrlGrid* grdFCP;
    ui::TabSheet* tbsFundersul;
    ui::DBCtrlGrid* DBCtrlGrid2;
    ui::TabSheet* tbsFundeInfra;
    ui::DBCtrlGrid* DBCtrlGrid3;
    // The first state panel's payment controls (the other panels' carry a "_n" suffix); null while
    // the tax has no row.
    ui::ComboBox* rcbCodigoObrigacaoSt() { return Find<ui::ComboBox>("rcbCodigoObrigacaoSt"); }
    ui::ComboBox* cmbCodigoObrigadoDIFAL() { return Find<ui::ComboBox>("cmbCodigoObrigadoDIFAL"); }
    ui::ComboBox* cmbCodigoObrigadoFCP() { return Find<ui::ComboBox>("cmbCodigoObrigadoFCP"); }
    ui::ComboBox* RxDBComboBox1() { return Find<ui::ComboBox>("RxDBComboBox1"); }
    ui::Edit* DBEdit1() { return Find<ui::Edit>("DBEdit1"); }
    ui::DateEdit* DBDateEdit1() { return Find<ui::DateEdit>("DBDateEdit1"); }
    ui::DateEdit* DBDateEdit2() { return Find<ui::DateEdit>("DBDateEdit2"); }
    ui::GroupBox* GrpFechamento;
    ui::Button* btnReabrir;
    ui::GroupBox* GrpArquivo;
    ui::PageControl* PgcArquivos;
    // "Arquivos": per file a tab with its path edit, directory button, generate button and the
    // last generation's stamps.
    ui::TabSheet* TbsEFD;
    ui::Edit* EdtSalvarEmEFD;
    ui::SpeedButton* b_diretorioEFD;
    ui::SpeedButton* SpeedButton10;
    ui::TabSheet* TbsSintegra;
    ui::Edit* EdtSalvarEmSintegra;
    ui::SpeedButton* b_diretorioSintegra;
    ui::SpeedButton* SpeedButton12;
    ui::TabSheet* TbsGIA;
    ui::Edit* EdtSalvarEmGIA;
    ui::SpeedButton* b_diretorioGIA;
    ui::SpeedButton* b_GerarArquivoGIA;
    ui::TabSheet* tbsDMA;
    ui::Edit* EdtSalvarEmDma;
    ui::SpeedButton* b_diretorioDMA;
    ui::SpeedButton* b_GerarArquivoDMA;
    ui::TabSheet* tbsDIME;
    ui::Edit* EdtSalvarEmDIME;
    ui::SpeedButton* b_diretorioDIME;
    ui::SpeedButton* b_GerarArquivoDIME;
    ui::TabSheet* TbsPGVAT;
    ui::Edit* EdtSalvarEmPGVAT;
    ui::SpeedButton* b_diretorioPGVAT;
    ui::SpeedButton* b_GerarArquivoPGVAT;
    ui::TabSheet* tbsDIEF;
    ui::Edit* edtSalvarEmDIEF;
    ui::SpeedButton* b_DiretorioDIEF;
    ui::SpeedButton* b_GerarArquivoDIEF;
    ui::SaveDialog* SaveDialog1;

    // "Parâmetros".
    ui::GroupBox* gbResponsavel;
    ui::DBEdit* DBEdit2;
    ui::DBEdit* DBEdit3;
    ui::DBEdit* DBEdit4;
    ui::DBEdit* edtEscritorioContabilidade;
    ui::SpeedButton* b_entidade;
    ui::DBText* DBTextNomeEscritorio;
    ui::GroupBox* gbEFD;
    ui::DBText* DBTextPerfilEfd;
    ui::DBText* DBTextVersaoEfd;
    ui::DBText* DBTextGeraBloco1010;
    ui::DBCheckBox* chkRegistro1400;
    ui::DBCheckBox* chkGeraBlocoK;
    ui::GroupBox* gbBlocoK;
    ui::DBRadioGroup* rdgBlocoKCompleto;
    ui::Label* lblTipoDocBlocoK;
    ui::DBRadioGroup* rdgTipoDocBlocoK;
    ui::Button* BTN_Informacao;
    ui::DBRadioGroup* rgpAtividade;
    ui::Panel* pnlClassificacaoEstabelecimento;
    ui::Label* lblClassificacaoEstabelecimento;
    ui::DBLookupCombo* cmbClassificacaoEstabelecimento;
    ui::GroupBox* gbRegistro1100;
    ui::DBRadioGroup* rdgRegistro1100;
    ui::DBCheckBox* chkConsideracao1105_1110;
    ui::GroupBox* gbCreditoPresumido;
    ui::DBCheckBox* CK_GeraRegistro_c197;
    ui::GroupBox* gbSaidas;
    ui::DBCheckBox* CK_SaidaCreditoRegistro_e110;
    ui::DBCheckBox* CK_SaidaRegistro_e111;
    ui::GroupBox* gbDevolucoesSaida;
    ui::DBCheckBox* CK_DevolucaoSaidaDebito_e110;
    ui::DBCheckBox* CK_DevolucaoSaidaCredito_e110;
    ui::Label* lblHistoricoDevolucaoSaida;
    ui::DBEdit* DBEdt_HistoricoDevolucaoSaida;
    ui::SpeedButton* SpB_HistoricoDevolucaoSaida;
    ui::DBText* DBTextDescricaoHistorico;
    ui::DBCheckBox* CK_DevolucaoSaida_e111;

    // The invoice review: the items of the month's outgoing ("Débitos") and incoming ("Créditos")
    // notes, their buttons, and the summaries by state and by CFOP.
    ui::Grid* cxGrid1;
    ui::BandedTableView* cxGrid1DBBandedTableView1;
    ui::Grid* cxGrid4;
    ui::BandedTableView* cxGridDBBandedTableView1;
    ui::Grid* cxGrid2;
    ui::Grid* cxGrid3;
    ui::Grid* cxGrid5;
    ui::Grid* cxGrid6;
    ui::SpeedButton* b_SelecionarTodosEtqOV;
    ui::SpeedButton* b_DesmarcarTodosEtqOv;
    ui::SpeedButton* b_InverterSelecaoEtqOV;
    ui::SpeedButton* btnExportaExcel;
    ui::SpeedButton* SpdB_CreditoPresumido_Debito;
    ui::SpeedButton* SpdB_CreditoPresumido_Credito;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton4;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton6;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::SpeedButton* SpeedButton7;
    ui::SpeedButton* SpeedButton8;
    db::Query Q_NotaSaidaICMS{"Data_Base"};
    db::DataSource DS_NotaSaidaICMS{Q_NotaSaidaICMS};
    db::UpdateSql Upd_NotasSaida;
    db::Query Q_NotaEntradaICMS{"Data_Base"};
    db::DataSource DS_NotaEntradaICMS{Q_NotaEntradaICMS};
    db::UpdateSql Upd_NotasEntrada;
    db::Query Q_UF_SAIDA{"Data_Base"};
    db::DataSource DS_UF_SAIDA{Q_UF_SAIDA};
    db::Query Q_CFOP_SAIDA{"Data_Base"};
    db::DataSource DS_CFOP_SAIDA{Q_CFOP_SAIDA};
    db::Query Q_UF_ENTRADA{"Data_Base"};
    db::DataSource DS_UF_ENTRADA{Q_UF_ENTRADA};
    db::Query Q_CFOP_ENTRADA{"Data_Base"};
    db::DataSource DS_CFOP_ENTRADA{Q_CFOP_ENTRADA};

    // "Portaria CAT 66/2018" of "Débitos" and "Créditos": the GIA's values of the month's notes
    // beside their C190/D190, and the C197/D197 adjustments of the row under the cursor.
    ui::Grid* Grd_DebitoPortariaCAT;
    ui::BandedTableView* View_DebitoPortariaCAT;
    ui::Grid* Grd_DebitoPortariaC197D197;
    ui::Grid* Grd_CreditoPortariaCAT;
    ui::BandedTableView* View_CreditoPortariaCAT;
    ui::Grid* Grd_CreditoPortariaC197D197;
    ui::Label* Lbl_DebitoProcessamentoCAT;
    ui::Label* Lbl_CreditoProcessamentoCAT;
    ui::SpeedButton* SpeedButton15;
    ui::SpeedButton* SpeedButton9;
    ui::SpeedButton* SpeedButton11;
    ui::SpeedButton* SpeedButton13;
    db::Query Qr_DebitoPortariaCAT{"Data_Base"};
    db::DataSource DS_DebitoPortariaCAT{Qr_DebitoPortariaCAT};
    db::Query Qr_DebitoPortariaC197D197{"Data_Base"};
    db::DataSource DS_DebitoPortariaC197D197{Qr_DebitoPortariaC197D197};
    db::Query Qr_CreditoPortariaCAT{"Data_Base"};
    db::DataSource DS_CreditoPortariaCAT{Qr_CreditoPortariaCAT};
    db::Query Qr_CreditoPortariaC197D197{"Data_Base"};
    db::DataSource DS_CreditoPortariaC197D197{Qr_CreditoPortariaC197D197};

    // The totals of ICMS and IPI, the per-state results and the funds' rows, the obligation codes and
    // the DIFAL of incoming invoices that needs payment parameters.
    db::Query QryResumo{"Data_Base"};
    db::DataSource DS_QryResumo{QryResumo};
    db::Query Q_ResumoIcmsST{"Data_Base"};
    db::DataSource DS_ResumoIcmsST{Q_ResumoIcmsST};
    db::UpdateSql upd_ResumoIcmsST;
    db::Query Q_ResumoDIFAL{"Data_Base"};
    db::DataSource DS_ResumoDIFAL{Q_ResumoDIFAL};
    db::UpdateSql upd_ResumoDIFAL;
    db::Query Q_ResumoFCP{"Data_Base"};
    db::DataSource DS_ResumoFCP{Q_ResumoFCP};
    db::UpdateSql upd_ResumoFCP;
    db::Query Q_ResumoFundersul{"Data_Base"};
    db::DataSource DS_ResumoFundersul{Q_ResumoFundersul};
    db::UpdateSql upd_ResumoFundersul;
    db::Query Q_ResumoFundeinfra{"Data_Base"};
    db::DataSource DS_ResumoFundeinfra{Q_ResumoFundeinfra};
    db::UpdateSql upd_ResumoFundeinfra;
    db::Query Q_TabelaObrigacaoIcms{"Data_Base"};
    db::DataSource DS_TabelaObrigacaoIcms{Q_TabelaObrigacaoIcms};
    db::Query Q_DiferencialAliquota{"Data_Base"};

    // The partial assessments of the month, edited in the partial assessment form.
    db::Query Q_ApuracaoParcial{"Data_Base"};
    db::DataSource DS_ApuracaoParcial{Q_ApuracaoParcial};
    db::UpdateSql Upd_ApuracaoParcial;

    // The production orders of the period still open past their production days.
    db::Query Q_ValidaOps{"Data_Base"};
    // The exporters the generate buttons start (the plug-in's own unless a test hands another).
    exportacao::Fabrica* Exportadores = &exportacao::fabrica();

    // The classification table of industrial establishments.
    db::Query Q_EFDClassificacaoEstabelecimento{"Data_Base"};
    db::DataSource DS_EFDClassificacaoEstabelecimento{Q_EFDClassificacaoEstabelecimento};

    // The closing control's answer for the month ("S" locked, "N" free); shown nowhere.
    std::string vFechado;
    // The start date's text when the window was shown, and each time its edit is entered or left.
    std::string NewDataInicial;
    std::string OldDataInicial;
    bool vAtualizaCreditoPresumidoManual = false;

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormClose(ui::Object* Sender, ui::CloseAction& Action) override;
    void B_NovoClick(ui::Object* Sender) override;
    void B_GravaClick(ui::Object* Sender) override;
    void CarregaTela();
    void AtivaDesativaCampos(std::string Tipo, bool ativa);
    virtual void PageControl1Change(ui::Object* Sender);
    virtual void dtpDataInicialEnter(ui::Object* Sender);
    virtual void dtpDataInicialExit(ui::Object* Sender);
    virtual void b_entidadeClick(ui::Object* Sender);
    virtual void edtEscritorioContabilidadeKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void edtEscritorioContabilidadeExit(ui::Object* Sender);
    std::string ObterNomeEntidade(int idEntidade);
    virtual void rgpAtividadeClick(ui::Object* Sender);
    virtual void chkGeraBlocoKClick(ui::Object* Sender);
    virtual void rdgBlocoKCompletoClick(ui::Object* Sender);
    virtual void BTN_InformacaoClick(ui::Object* Sender);

    // The run and its result panels.
    virtual void btnApurarClick(ui::Object* Sender);
    // The assessment books of the month on screen.
    virtual void btnImprimirApuracaoClick(ui::Object* Sender);
    // The assessment books of the row's period, company and assessment, in a window of dono's.
    static void ImprimeLivros(ui::Component* dono, db::Query& linha);
    void GerarApuracaoIcmsFeef(int codigo_empresa, int idCodigoApuracaoICMS, int idCodigoApuracaoParcial,
                               text::DateTime DataInicial, text::DateTime DataFinal);
    void GerarApuracaoFundersul(int codigo_empresa, int idCodigoApuracaoICMS, int idCodigoApuracaoParcial,
                                text::DateTime DataInicial, text::DateTime DataFinal);
    void GerarApuracaoFundeinfra(int codigo_empresa, int idCodigoApuracaoICMS, int idCodigoApuracaoParcial,
                                 text::DateTime DataInicial, text::DateTime DataFinal,
                                 std::optional<text::DateTime> DataVencimento);
    void GravaAtualizaApuracaoIPI(int idCodigoApuracao, text::DateTime dataApuracao);
    void GerarApuracaoIcmsST(int idCodigoApuracao);
    void GerarApuracaoDIFAL(int idCodigoApuracao);
    void GerarApuracaoICMS(int P_CodigoEmpresa, int P_IdCodigoApuracaoICMS, int P_IdCodigoApuracaoParcial,
                           text::DateTime P_DataInicial, text::DateTime P_DataFinal);
    void VerificaInconsistencias();
    virtual void btnVisualizarDocInconsistenciasClick(ui::Object* Sender);
    virtual void TabSheet4Show(ui::Object* Sender);
    bool GeraContribuicaoFundeinfra();
    void GravaAtualizaApuracaoIcmsST();
    void GravaAtualizaApuracaoDIFAL();
    void AtualizaListTabelaObrigacao(ui::ComboBox* comBo);
    virtual void DBDateEdit1Exit(ui::Object* Sender);

    // The invoice review.
    void AtualizaAjusteDesoneracaoSaida(const std::string& CodAjuste, double IdItemNota);
    void AtualizaAjusteDesoneracaoEntrada(const std::string& CodAjuste, double IdItemNota);
    void AtualizaCreditoPresumidoSaida(const std::string& CodAjusteDoc, const std::string& CodAjusteApuracao,
                                       double IdHistorico, double IdItemNota);
    void AtualizaCreditoPresumidoEntrada(const std::string& CodAjusteDoc, const std::string& CodAjusteApuracao,
                                         double IdHistorico, double IdItemNota);
    // The stored values of one item (ids of 0 or less leave the outputs as they are).
    void BuscaDadosAlterados(double p_idnota, std::string& vCodAjusteDoc, std::string& vCodAjusteApuracao,
                             std::string& vCodAjusteDesoneracao, double& vHistorico, double& vAliquota,
                             double& vValor, double& vBase);
    // Mode 0 selects every row, 1 unselects, 2 inverts; TipoNota "S" the outgoing grid, else incoming.
    void AlteraSelecao(int Modo, const std::string& TipoNota);
    // The selected items under key 99 of the scratch table; their number.
    int GravaItensSelecionados(const std::string& TipoNota);
    // The description of an ICMS history ("" for 0 or less, or none).
    static std::string descricaoHistorico(double id);
    // The selected rows of an item query read again from the database and unselected (only the
    // exemption code, or the presumed-credit columns).
    void refrescaSelecionados(db::Query& q, bool soDesoneracao);
    // "Devoluções de Saída" of "Parâmetros".
    virtual void CK_DevolucaoSaidaCredito_e110Click(ui::Object* Sender);
    virtual void CK_DevolucaoSaidaDebito_e110Click(ui::Object* Sender);
    virtual void SpB_HistoricoDevolucaoSaidaClick(ui::Object* Sender);
    virtual void DBEdt_HistoricoDevolucaoSaidaExit(ui::Object* Sender);
    virtual void DBEdt_HistoricoDevolucaoSaidaKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    // The bulk change of the selected items' presumed-credit columns ("S" outgoing, "E" incoming).
    virtual void SpdB_CreditoPresumido_DebitoClick(ui::Object* Sender);
    virtual void SpdB_CreditoPresumido_CreditoClick(ui::Object* Sender);

    // The CAT 66 pages: shown when the company generates C197 or D197 for it; opening a page reads
    // its comparison once and, on an open month without adjustments, has the database compute them.
    static bool GeraRegistroPortariaCAT66(double CodigoEmpresa);
    void AtualizarPortariaCAT66(int P_CodigoEmpresa, int P_IdCodigoApuracaoICMS, text::DateTime P_DataInicial,
                                text::DateTime P_DataFinal, const std::string& P_TipoNota);
    virtual void pgDebitosChange(ui::Object* Sender);
    virtual void PageControlEntradasChange(ui::Object* Sender);

    // "Arquivos".
    virtual void b_diretorioEFDClick(ui::Object* Sender);
    virtual void b_diretorioSintegraClick(ui::Object* Sender);
    virtual void b_diretorioGIAClick(ui::Object* Sender);
    virtual void b_diretorioDMAClick(ui::Object* Sender);
    virtual void b_diretorioDIMEClick(ui::Object* Sender);
    virtual void b_diretorioPGVATClick(ui::Object* Sender);
    virtual void b_DiretorioDIEFClick(ui::Object* Sender);
    virtual void SpeedButton10Click(ui::Object* Sender);
    virtual void SpeedButton12Click(ui::Object* Sender);
    virtual void b_GerarArquivoGIAClick(ui::Object* Sender);
    virtual void b_GerarArquivoDMAClick(ui::Object* Sender);
    virtual void b_GerarArquivoDIMEClick(ui::Object* Sender);
    virtual void b_GerarArquivoPGVATClick(ui::Object* Sender);
    virtual void b_GerarArquivoDIEFClick(ui::Object* Sender);
    // Starts the EFD exporter of the layout code; what the run came to (not run after a refusal).
    exportacao::Execucao GerenciarExportacaoEFD(int idApuracaoIcms, int codigoEmpresa, int geraBloco1010,
                                                text::DateTime dataInicial, text::DateTime dataFinal,
                                                const std::string& versaoEFD, const std::string& caminhoArquivo);
    // The same for PGVAT; versaoEFD carries the row's PGVAT layout code.
    exportacao::Execucao GerenciarExportacaoPGVAT(int idApuracaoIcms, int codigoEmpresa, text::DateTime dataInicial,
                                                  text::DateTime dataFinal, const std::string& versaoEFD,
                                                  const std::string& caminhoArquivo);
    // The period has documents in the inconsistency list (Filtro "S": all but the contingency ones).
    virtual bool ExisteDocumentoInconsistente(const std::string& Filtro);
    // The period has contingency documents not yet authorised.
    virtual bool ExisteDocumentoContingencia();

    // What the exporters read of this window and of the list.
    db::Query& QryEmpresa() override;
    db::Query& Apuracao() override { return *MainTable; }
    db::Variant EmpresaEscolhida() override;
    std::string SalvarEm(std::string_view edit) override;

    // "Reabrir" when the row's month is closed in the database, else "Fechar".
    std::string ReabrirOuFechar(double idApuracao);
    // True while the month is open (also when there is no row).
    bool ApuracaoFechada(double idApuracao);

    // The adjustment entries of a figure (its "Detalhes" label): the list of the tax kind and figure,
    // of the month or of the state panel's row (estado, linha); the panel's figures read again after.
    void AbreLancamentos(const std::string& Tipo, const std::string& Detalhe, db::Query* estado, int linha);

    // Closing and reopening the month ("Fechar" / "Reabrir").
    virtual void btnReabrirClick(ui::Object* Sender);
    // Another month of the company that ends before dataInicial is still open.
    bool ExisteApuracaoAnterior(text::DateTime dataInicial);
    // Another month of the company that starts after dataFinal is closed.
    bool ExisteApuracaoPosterior(text::DateTime dataFinal);
    // An earlier month of the company was closed after this month's last run.
    bool ExisteApuracaoAnteriorDataFechamento();

    // "Apuração Parcial".
    virtual void B_IncluiApuracaoParcialClick(ui::Object* Sender);
    virtual void B_ModificaApuracaoParcialClick(ui::Object* Sender);
    virtual void B_ExcluiApuracaoParcialClick(ui::Object* Sender);
    void Q_ApuracaoParcialNewRecord(db::Query& DataSet);
    void Q_ApuracaoParcialAfterInsert(db::Query& DataSet);
    void Q_ApuracaoParcialBeforePost(db::Query& DataSet);
    void Q_ApuracaoParcialBeforeDelete(db::Query& DataSet);
    void Q_ApuracaoParcialAfterOpen(db::Query& DataSet);
    // The link of the partial row to the month, written inside the save of the partial row.
    void GravaRelacionamentoParcial();
    void reabreParciais();

    // A database step of the run: the block in its own transaction with the stamp of the row the
    // dialog edits (the month's, or a partial's in the partial form).
    void executaPasso(const std::string& bloco, const std::function<void(db::Query&)>& binds, TF_DetailGrid5& dono);
    // The IPI row of an assessment (the row's id) from its totals.
    static void gravaApuracaoIpi(db::Query& linha, db::Query& resumo, int idCodigoApuracao,
                                 text::DateTime dataApuracao);
    // The payment data typed into the ICMS-ST, DIFAL and FCP panels, posted before the state rows are
    // read again or the month is saved (then in the save's transaction).
    void postaPagamentosEstados();
    // The payment data of the state row being posted, committed by its own statement (or with the
    // transaction it runs in).
    static void gravaPagamentoEstado(db::Query& q, const char* tabela, const char* chave);
    // The totals of every row of a state result query written back to its table.
    static void gravaTotaisEstado(db::Query& q, const char* tabela, const char* chave, const std::string& sufixo);
    // An amount of own ICMS to pay needs the row's payment data; a state row with an amount to pay, its own.
    static void verificaPagamentoProprio(db::Query& resumo, db::Query& linha);
    // `parciais`, for a month: what the state's guides of its partials leave to the month's own guide
    // (bound :valor, :uf and :id_apuracao_icms; column RESTA); a state they pay in full needs none.
    static void verificaPagamentoEstados(db::Query& q, const char* campo, const std::string& imposto,
                                         const char* parciais = nullptr, double idApuracao = 0);

    // An information box with the workbench's title.
    static void informa(const std::string& texto);

    // Locks the month's row until the transaction ends and reads its closing state again: the
    // closing user when it is closed, nothing while it is open.
    static std::optional<std::string> travaFechamento(double id);

    // The delete of the assessment list: refuses a closed month.
    void ExcluiRegistro(db::Query& MTable);
    using TF_DetailGrid5::ExcluiRegistro;

private:
    TF_ApuracaoIcmsIPI& lista() const { return *lista_; }
    void montaArquivos();
    void montaResultado();
    void preparaConsultas();
    void montaRevisaoNotas();
    void montaParciais();
    ui::BandedTableView* montaGradeItens(ui::Grid*& grade, const char* nomeGrade, const char* nomeVisao,
                                         ui::TabSheet* aba, db::DataSource& fonte, bool saida);
    void montaPaginaCat66(bool saida);
    void abrePaginaCat66(const std::string& tipo);
    // After a run: both comparisons read again while the pages are shown.
    void reabreCat66();
    void fechaCat66();
    void reabreRevisaoNotas();
    void fechaRevisaoNotas();
    // The four coded columns editable, and highlighted, only while the month is open for this clerk.
    void ajustaEdicaoNotas();
    void postaNotas();
    void Q_NotaSaidaICMSAfterOpen();
    void Q_NotaEntradaICMSAfterOpen();
    // The after-post step of either item query: writes only the codes that changed.
    void gravaAjustesItem(db::Query& q, const std::string& tipo);
    void atualizaItens(const std::vector<const char*>& tabelas, const std::string& colunas,
                       const std::function<void(db::Query&)>& binds, double idItemNota);
    void gravaCreditoPresumido(bool saida, const std::string& CodAjusteDoc, const std::string& CodAjusteApuracao,
                               double IdHistorico, double IdItemNota);
    void gravaDesoneracao(bool saida, const std::string& CodAjuste, double IdItemNota);
    void historicoBotao(ui::Column& coluna, const std::string& tipo);
    void historicoValida(ui::Column& coluna, db::Variant& valor, bool& erro);
    void alteraCreditoPresumido(const std::string& tipo);
    // One state panel of a tax: its lines, payment data and "Detalhes" labels.
    void montaPainelEstado(ui::DBCtrlGrid& grade, ui::Panel* painel, int linha, const std::string& imposto);
    // Reopens a state result query and puts it into edit when it has a row.
    void reabreResultado(db::Query& q);
    void reabreResumo();
    void reabreFundeinfra();
    void mostraAbasImpostos();
    // The "Detalhes" labels: the ICMS and IPI ones, and the name and click of a state panel's.
    void ligaDetalhes();
    static const char* nomeDetalheEstado(const std::string& imposto, const std::string& linha);
    void ligaDetalheEstado(ui::Label* label, const std::string& imposto, const std::string& linha, int row);
    // The closing's steps: the payment checks, the one transaction of its writes, the states after it.
    void verificaPagamentos();
    void fechaApuracao();
    void reabreApuracao();
    void AtualizaBotoesFechamento();
    void estadoAposFechamento();
    void verificaDiferencialAliquota();

    // The proposed name in the save dialog, then the chosen path into the edit.
    void escolheArquivo(ui::Edit* edit, const std::string& nome);
    std::string mesInicial();
    // The generate buttons' common steps.
    void verificaPermissao();
    void verificaFechada(const std::string& arquivo);
    void verificaCaminho(ui::Edit* edit, const char* texto);
    void gravaPendente();
    exportacao::Pedido pedido(const std::string& caminho);
    // Starts a declaration's exporter, or says there is none.
    exportacao::Execucao executa(exportacao::Declaracao tipo, const exportacao::Pedido& p,
                                 const std::string& codigo = {});
    // The stamp pair of the kind, the ledger account and the stored file, saved with the row in one
    // transaction; on failure the row keeps none of them.
    void gravaGeracao(const std::string& tipo, const std::string& caminho, const exportacao::Execucao& execucao);
    void verificaOrdensProducao();
    void verificaEmailContador();
    int contaInconsistencias(const std::string& filtro, bool contingencia);
    bool blocoKFechado();
    bool possuiApuracoesParciais();
    double idApuracao();
    // Editable in the window colour, or locked in the scroll-bar colour.
    void campoEditavel(ui::Control* campo, bool editavel);
    void habilitaDevolucoes();

    // The list whose query and company rows the window edits and reads.
    TF_ApuracaoIcmsIPI* lista_;
};

// The list's workbench, created with it.
extern TF_ApuracaoIcmsIPIDetalhe* F_ApuracaoIcmsIPIDetalhe;

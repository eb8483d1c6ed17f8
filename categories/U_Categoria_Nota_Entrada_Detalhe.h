#pragma once
// The editor of one incoming-invoice category: the list's current row edited in place through the
// list's data source (the row's defaults and its checks before saving are the list's). It shows
// what a new category may choose and locks, for an existing one, the flags that shape the invoices
// already entered under it; its code fields are looked up and checked as they are left, and its
// options depend on one another as their clicks say.
//
// Controls bound to a column are named after it: chk_<COLUMN> (check box), rdg_<COLUMN> (radio
// group), edt_<COLUMN> (edit), btn_<COLUMN> (its lookup button), lbl_<COLUMN> (its label),
// cmb_<COLUMN> (lookup combo), txt_<COLUMN> (the looked-up description).

#include "categories/C_DetailGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/StdControls.h"

#include <map>
#include <string>
#include <string_view>

class TF_Categoria_Nota_Entrada;

class TF_Categoria_Nota_Entrada_Detalhe : public TF_DetailGrid2 {
public:
    // Created by its list, on the list's data source.
    explicit TF_Categoria_Nota_Entrada_Detalhe(ui::Component* owner);
    std::string ClassName() const override { return "TF_Categoria_Nota_Entrada_Detalhe"; }

    // Header.
    ui::Panel* pnlCabecalho;
    ui::DBEdit* edt_SEQUENCIAL_CATEGORIA_ENTRADA;
    ui::DBEdit* edt_DESCRICAO;
    ui::DBEdit* edt_CODIGO_TIPO_MOVIMENTACAO;
    ui::DBEdit* edt_NUMERO_CONTA_CONTABIL;
    ui::Label* lbl_NUMERO_CONTA_CONTABIL;
    ui::DBEdit* edt_CODIGO_OBJETO_CUSTO;
    ui::DBEdit* edtEspecieTitulo;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabGeral;
    ui::TabSheet* TabOpcoes;
    ui::TabSheet* TabSintegra;
    ui::TabSheet* TabImportacaoXML;
    ui::TabSheet* TabUsuarios;
    ui::PageControl* PageControlOpcoes;
    ui::TabSheet* TabParametrosFiscais;
    ui::TabSheet* TabFrete;
    ui::TabSheet* TabOutras;
    ui::PageControl* PageControlFiscal;
    ui::TabSheet* TabFiscal;
    ui::TabSheet* TabEFD;
    ui::TabSheet* TabComplementoTransporte;
    ui::PageControl* PageControlImportacaoXML;
    ui::TabSheet* TabCFOP;
    ui::TabSheet* TabCSTICMS;
    ui::TabSheet* TabCSTIPI;
    ui::TabSheet* TabCSTPisCofins;

    // "Geral".
    ui::GroupBox* gbComportamento;
    ui::GroupBox* gbFaturamento;
    ui::GroupBox* gbRecuperacaoImpostos;
    ui::DBRadioGroup* rdg_FINALIDADE_EMISSAO;
    ui::Label* lbl_FINALIDADE_EMISSAO;
    ui::Label* lbl_TIPO_DEVOLUCAO;
    ui::DBRadioGroup* rdg_TIPO_DEVOLUCAO;
    ui::DBRadioGroup* rdg_OPERACAO_CONTROLE_PATRIMONIAL;
    ui::DBRadioGroup* rdg_OBRIGATORIO_TITULO_PAGAR;
    ui::Label* lbl_EMPENHO_FRETE;
    ui::DBEdit* edt_EMPENHO_FRETE;
    ui::Label* lbl_OBJETO_CUSTO_FRETE;
    ui::DBEdit* edt_OBJETO_CUSTO_FRETE;
    ui::Label* lbl_TIPO_MOVIMENTACAO_CANCELAMENTO;
    ui::DBEdit* edt_TIPO_MOVIMENTACAO_CANCELAMENTO;
    ui::DBEdit* edt_ID_LAYOUT_NOTA_FISCAL;

    // "Opções".
    ui::GroupBox* gbReinf;
    ui::DBLookupCombo* cmb_PREVIDENCIA_CONTRIBUICAO;
    ui::DBLookupCombo* cmb_FORMA_PGTO_SEFAZ;
    ui::DBEdit* edt_DESC_MEIO_PAGAMENTO_SEFAZ;
    ui::DBEdit* edt_CODIGO_MODELO_DOCUMENTO;
    ui::DBEdit* edt_CODIGO_AJUSTE_DIF_ALIQUOTA;
    ui::DBMemo* edt_OBSERVACAO_LIVRO_FISCAL;
    ui::GroupBox* gbAjustesUF;
    ui::DBEdit* edt_CODIGO_MODALIDADE_TRANSPORTE;
    ui::DBLookupCombo* cmb_TIPO_FRETE;
    ui::DBRadioGroup* rdg_TIPO_OS_APLICACAO_DIRETA;
    ui::Label* lbl_REGIME_ESPECIAL;
    ui::DBEdit* edt_REGIME_ESPECIAL;
    ui::Label* lbl_CODIGO_MOTIVO_DESONERACAO_ICMS;
    ui::DBLookupCombo* cmb_CODIGO_MOTIVO_DESONERACAO_ICMS;

    // "Sintegra": the type radio groups by record.
    std::map<std::string, ui::DBRadioGroup*, std::less<>> TiposSintegra;

    // The lookups and lists the editor reads.
    db::Query Q_Parametros{"Data_Base"};
    db::Query Q_PgtoSEFAZ{"Data_Base"};
    db::DataSource DSQ_PgtoSEFAZ{Q_PgtoSEFAZ};
    db::Query Q_Previdencia{"Data_Base"};
    db::DataSource DSQ_Previdencia{Q_Previdencia};
    db::Query Q_ModalidadeFrete{"Data_Base"};
    db::DataSource DSQ_ModalidadeFrete{Q_ModalidadeFrete};
    db::Query Qr_MotivoDesoneracaoICMS{"Data_Base"};
    db::DataSource DSQr_MotivoDesoneracaoICMS{Qr_MotivoDesoneracaoICMS};
    db::Query Q_ContaContabil{"Data_Base"};

    // "Importação XML": the four code conversions (CFOP, CST ICMS, CST IPI, CST PIS/COFINS), each
    // written in its own transaction by the conversion dialog.
    db::Query q_NatOperacao{"Data_Base"};
    db::UpdateSql upd_NatOperacao;
    db::DataSource DSq_NatOperacao{q_NatOperacao};
    db::Query q_CSTICMS{"Data_Base"};
    db::UpdateSql upd_CSTICMS;
    db::DataSource DSq_CSTICMS{q_CSTICMS};
    db::Query q_CSTIPI{"Data_Base"};
    db::UpdateSql Upd_CSTIPI;
    db::DataSource DSq_CSTIPI{q_CSTIPI};
    db::Query q_CstPisCofins{"Data_Base"};
    db::UpdateSql upd_CstPisCofins;
    db::DataSource DSq_CstPisCofins{q_CstPisCofins};
    // One tab of code conversions: its kind, list, grid, buttons and the columns it writes.
    struct ListaDEPARA {
        std::string tipo;
        db::Query* query = nullptr;
        ui::DBGrid* grid = nullptr;
        ui::SpeedButton* adiciona = nullptr;
        ui::SpeedButton* modifica = nullptr;
        ui::SpeedButton* exclui = nullptr;
        ui::PopupMenu* menu = nullptr;
        std::string chave, sequencia, de, para;
        bool numerico = false;
    };
    ListaDEPARA ListasDEPARA[4];
    ListaDEPARA& DEPARA(std::string_view tipo);
    void AdicionaDEPARA(ListaDEPARA& lista);
    void ModificaDEPARA(ListaDEPARA& lista);
    void ExcluiDEPARA(ListaDEPARA& lista);

    // "EFD": the adjustment codes by state and purpose.
    db::Query Qr_Categoria_Ajustes_efd{"Data_Base"};
    db::UpdateSql Upd_Categoria_Ajustes_efd;
    db::DataSource DSQr_Categoria_Ajustes_efd{Qr_Categoria_Ajustes_efd};
    db::Query Qr_Finalidade{"Data_Base"};
    ui::Grid* grdAjustes;
    ui::BandedTableView* Grid_TabelaAjustes;
    ui::SpeedButton* Spb_AdicionarBeneficioFiscal;
    ui::SpeedButton* Spb_ExcluirBeneficioFiscal;
    void Spb_AdicionarBeneficioFiscalClick(ui::Object* Sender);
    void Spb_ExcluirBeneficioFiscalClick(ui::Object* Sender);
    // The lookup of the focused row's ICMS history.
    void PesquisaHistoricoIcms();

    // "Fiscal": the states from which interstate transport may be bought.
    db::Query Q_CategoriaExcecaoUfCfop{"Data_Base"};
    db::UpdateSql UP_CategoriaExcecaoUfCfop;
    db::DataSource DSQ_CategoriaExcecaoUfCfop{Q_CategoriaExcecaoUfCfop};
    ui::DBGrid* grdExcecaoUF;
    ui::SpeedButton* Spb_IncluirExcecaoUF;
    ui::SpeedButton* Spb_ExcluirExcecaoUF;
    void Spb_IncluirExcecaoUFClick(ui::Object* Sender);
    void Spb_ExcluirExcecaoUFClick(ui::Object* Sender);

    // "Complemento do Documento de Transporte PIS / COFINS": the freight natures.
    db::Query Q_CAT_ENTRADA_NAT_FRETE{"Data_Base"};
    db::UpdateSql UPD_CAT_ENTRADA_NAT_FRETE;
    db::DataSource DSQ_CAT_ENTRADA_NAT_FRETE{Q_CAT_ENTRADA_NAT_FRETE};
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* btn_AddComplemento;
    ui::SpeedButton* btn_ExcluirComplemento;
    void btn_AddComplementoClick(ui::Object* Sender);
    void btn_ExcluirComplementoClick(ui::Object* Sender);
    // The ellipsis of "Base de Crédito" (credito true) or "Situação Tributária".
    void PesquisaNaturezaFrete(bool credito);

    // "Usuários": the database users allowed to use the category.
    db::Query qryCategoriaEntradaUsuario{"Data_Base"};
    db::DataSource DSqryCategoriaEntradaUsuario{qryCategoriaEntradaUsuario};
    ui::DBGrid* grdUsuarios;
    ui::SpeedButton* btnAdiciona;
    ui::SpeedButton* btnExclui;
    void btnAdicionaClick(ui::Object* Sender);
    void btnExcluiClick(ui::Object* Sender);

    // The unified chart of accounts (1: the freight commitment is an account), read at every show.
    int plano_contas_unificado = 0;
    // The DE and PARA codes last typed in the code-conversion dialog.
    std::string vCodigo_De;
    std::string vCodigo_Para;

    // The check box, radio group, lookup button or label of a column (logic_error when there is none).
    ui::DBCheckBox* Marca(std::string_view coluna) const;
    ui::SpeedButton* Botao(std::string_view coluna) const;
    ui::Label* Rotulo(std::string_view coluna) const;
    ui::Control* Descricao(std::string_view coluna) const;

    // Reads the accounts of the freight commitment, puts their keys under key 0 of the scratch
    // table and frees or locks the freight cost object by their cost-centre flag.
    void verifica_conta_contabil(double codigo_empenho);
    // A sum over the freight commitment's accounts ("POSSUI_CENTRO_CUSTO", "POSSUI_OBJETO_CUSTO");
    // 0 without accounts.
    double TotalContaContabil(std::string_view coluna);
    void habilitaTipoOrdemServico();

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void FormActivate(ui::Object* Sender) override;
    void B_NovoClick(ui::Object* Sender) override;
    void B_GravaClick(ui::Object* Sender) override;

private:
    // The child lists: their layout, their reopening for the row shown, and the deletion of a
    // category's rows in the delete's own transaction.
    void montaDEPARA();
    void abreDEPARA();
    void antesDeGravarDEPARA(ListaDEPARA& lista);
    void excluiFilhos(double chave);
    void montaAjustes();
    void montaExcecoes();
    void montaNaturezasFrete();
    void montaUsuarios();
    void abreAjustes();
    void abreExcecoes();
    void abreNaturezasFrete();
    void abreUsuarios();
    void antesDeGravarAjuste();
    void validaHistoricoIcms(db::Variant& valor);
    bool existeAjusteDuplicado(const std::string& finalidade, const std::string& uf, double id_historico_icms,
                               double id_categoria_ajustes_efd, double sequencial_categoria_entrada);
    // Refuses the pending adjustment: the message, then "Opções" / "EFD" with the grid on the column.
    [[noreturn]] void recusaAjuste(const std::string& texto, bool aviso, std::string_view coluna);
    // Posts a pending row of a list (its checks may refuse it).
    static void gravaPendente(db::Query& lista);
    void transporteInterestadualClick();
    void permissaoUsuarioClick();
    // The category row may take child rows: not in the viewer mode, the row in edit or insert and
    // with its key.
    bool podeAlterarFilhos() const;
    // The first step of an add to a child list: refused (warning, silent abort) without the right
    // to insert, before anything is written; then the category is saved (its child rows need it
    // stored) and put back into edit.
    void gravaCategoria();
    double chaveCategoria() const;
    double chaveExcluida_ = 0;

    void habilitaApontamentoRetorno();
    TF_Categoria_Nota_Entrada& lista() const { return *lista_; }
    db::Query& linha() const;
    bool inserindo() const;
    bool editandoOuInserindo() const;
    bool marcado(std::string_view coluna) const;
    // The flag the row holds (a null flag is 0).
    long long flag(std::string_view coluna) const;
    void ajustaMarca(std::string_view coluna, bool marcado);

    void montaCabecalho(db::DataSource* ds);
    void montaGeral(db::DataSource* ds);
    void montaOpcoes(db::DataSource* ds);
    void montaSintegra(db::DataSource* ds);
    void montaLookups();
    void ligaDependencias();
    ui::DBCheckBox* marca(QWidget* pai, std::string_view coluna, std::string_view texto, int x, int y, int largura);
    ui::DBEdit* codigo(QWidget* pai, std::string_view coluna, std::string_view rotulo, std::string_view descricao,
                       int x, int y, int largura, int larguraDescricao);

    // Show steps.
    void travaPorEstado();
    void aplicaFaturamento();

    // The option dependencies, on their clicks.
    void freteClick();
    void obterContasClick();
    void meioPagamentoClick();
    void contratoDespesaClick();
    void permiteRomaneioClick();
    void relacionarDocumentosClick();
    void servicosClick();
    void fechamentoClick(std::string_view coluna);
    void naoAtualizaEstoqueClick();
    void recepcaoClick(std::string_view coluna, std::string_view outra);
    void importacaoClick();
    void regimeEspecialClick();
    void notaEnergiaClick();
    void notaComplementoClick();
    void nfeEstornoClick();
    void imprimeNotasClick();

    // The lookups and exit checks of the code fields.
    void pesquisa(std::string_view coluna);
    void sai(std::string_view coluna);
    void saiTipoMovimentacao();
    void saiContaContabil();
    void saiObjetoCusto();
    void saiEspecieTitulo();
    void saiEmpenhoFrete();
    void saiObjetoCustoFrete();
    void saiTipoMovimentacaoCancelamento();
    void saiModeloDocumento();
    void saiLayoutNotaFiscal();
    void saiModalidadeTransporte();

    TF_Categoria_Nota_Entrada* lista_;
    std::map<std::string, ui::DBCheckBox*, std::less<>> marcas_;
    std::map<std::string, ui::SpeedButton*, std::less<>> botoes_;
    std::map<std::string, ui::Label*, std::less<>> rotulos_;
    std::map<std::string, ui::Control*, std::less<>> descricoes_;
    std::map<std::string, ui::DBEdit*, std::less<>> codigos_;
};

#include "efd/v015-018/U_ExportacaoEFD316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoE_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "frame/InscricaoParticipante.h"
#include "frame/U_Preview.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

// The agencies of the card-receipt credits of record 1601 whose CNPJ is missing or wrong: the
// agencies 0150 names (efd316::k0150AgenciasBancarias).
std::string agenciasSemCnpj() {
    return R"(
        UNION ALL
        SELECT CASE WHEN nullif(norda.so_numero(ag.cnpj), '') IS NULL
                    THEN 'Agência do Intermediador sem Cadastro de CNPJ  '
                    ELSE 'Agência do Intermediador com CNPJ inválido ' END,
               'Código', 'Nome', CASE WHEN nullif(norda.so_numero(ag.cnpj), '') IS NULL THEN ' ' ELSE 'CNPJ' END, ' ',
               ag.codigo_agencia, ag.nome, ag.cnpj, CAST(NULL AS varchar)
          FROM norda_fin.movimento_bancario mb
          JOIN norda_fis.empresa e ON e.codigo_empresa = mb.codigo_empresa AND e.gerar_registro_1601 = 1
          JOIN norda_fin.especie_movimento es ON es.id_especie_movimento = mb.id_especie_movimento AND es.tipo = 'C'
          JOIN norda_fis.empresa_historico_bancario_efd h
            ON h.codigo_empresa = mb.codigo_empresa AND h.id_historico_bancario = mb.id_historico_bancario
          JOIN norda_fin.conta_bancaria cb ON cb.id_conta_bancaria = mb.id_conta_bancaria
          JOIN norda_fin.agencia ag ON ag.codigo_agencia = cb.codigo_agencia
         WHERE mb.codigo_empresa IN ()" +
           efd316::SqlEscopo() + R"()
           AND mb.data_movimento >= CAST(:data_inicial AS timestamp)
           AND mb.data_movimento < CAST(:data_final AS timestamp) + interval '1 day'
           AND mb.origem = 'R'
           AND (nullif(norda.so_numero(ag.cnpj), '') IS NULL OR norda_mat.cnpj(norda.so_numero(ag.cnpj)) = 0))";
}

// The card receipts of record 1601 sold through an intermediary no entity has the CNPJ of (a
// layout with 1601, whose receipts name their intermediary).
std::string intermediariosSemEntidade() {
    return R"(        UNION ALL
        -- the card receipts of record 1601 sold through an intermediary no entity has the CNPJ of
        SELECT 'CNPJ do Intermediador sem Cadastro de Entidade', 'Cupom', 'CNPJ', 'Categoria Saída', ' ',
               CAST(cu.id_cupom AS varchar), cp.cnpj_intermediador, cp.descricao, CAST(NULL AS varchar)
          FROM norda_pdv.cupom cu
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = cu.id_nota_fiscal
          JOIN norda_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = n.sequencial_categoria_pedido
         WHERE n.codigo_empresa IN ()" +
           efd316::SqlEscopo() + R"()
           AND n.data_emissao >= CAST(:data_inicial AS timestamp)
           AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'
           AND EXISTS (SELECT 1 FROM norda_pdv.cupom_recebimento r
                         JOIN norda_pdv.cartao_tarifa t ON t.id_cartao_tarifa = r.id_cartao_tarifa
                        WHERE r.id_cupom = cu.id_cupom)
           AND EXISTS (SELECT 1 FROM norda_fis.v_nota_saida_icms v
                        WHERE v.id_nota_fiscal = n.id_nota_fiscal
                          AND (v.situacao_nfe = 'A' OR (v.situacao_nfe = 'D' AND cu.tipo_emissao_nfce <> 1)))
           AND nullif(norda.so_numero(cp.cnpj_intermediador), '') IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM norda_ven.entidade en
                            WHERE norda.so_numero(en.cpf_cnpj) = norda.so_numero(cp.cnpj_intermediador))
)";
}

} // namespace

std::string SqlInconsistenciasEFD316() {
    return SqlInconsistenciasEFD316(efd316::Leiaute316());
}

// Every list of the report carries its title, four column captions, the values and how many equal
// rows were found; the lists are grouped on all of these and ordered by the code column's caption.
// The lists of the notes and receipts take the layout's company scope.
std::string SqlInconsistenciasEFD316(const efd::Layout& l) {
    const bool agencias = l.temRecurso(efd316::k0150AgenciasBancarias);
    const bool intermediarios = l.tem("Q_Registro1601");
    return l.expande(R"(
SELECT relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf,
       codigo, nome, rg_inscricao, uf, count(*) AS contador
  FROM (SELECT 'Inconsistências Inscrição Estadual' AS relatorio,
               'Código' AS coluna_codigo, 'Nome' AS coluna_nome, 'Inscrição' AS coluna_detalhe,
               'UF' AS coluna_uf,
               CAST(e.codigo_entidade AS varchar) AS codigo, e.nome, e.rg_inscricao, e.uf
          FROM norda.clausula_in c
          JOIN norda_ven.entidade e ON e.id_entidade = c.numero
         WHERE c.chave = 7
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(m.codigo_material AS varchar), m.nome, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_mat.material m ON m.codigo_material = c.numero
         WHERE c.chave = 8
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(i.codigo_material AS varchar), i.descricao, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda_nfe.nota_fiscal n
          JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal
          JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
         WHERE n.codigo_empresa IN ()" +
           efd316::SqlEscopo() + R"()
           AND n.tipo_documento = 0 AND c.gera_registro_0200 = 1
           AND greatest(n.data_saida_entrada, n.data_emissao) >= CAST(:data_inicial AS timestamp)
           AND greatest(n.data_saida_entrada, n.data_emissao) < CAST(:data_final AS timestamp) + interval '1 day'
           AND nullif(trim(i.codigo_ncm), '') IS NULL
           AND i.descricao IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 9)
           -- Tested once first: with no description listed the month's incoming items are not walked.
           AND EXISTS (SELECT 1 FROM norda.clausula_in k WHERE k.chave = 9)
        UNION ALL
        SELECT 'Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF',
               'Número Nota Saída', 'Serie Nota ', ' ', ' ',
               n.documento, n.serie, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = c.numero
         WHERE c.chave = 12
        UNION ALL
        SELECT 'Notas de Entrada com Diferencial de Alíquota aonde na Categoria não está Parametrizado o Código de Ajuste',
               'Nota Entrada', 'Serie Nota', 'Categoria Entrada', ' ',
               n.documento, n.serie, CAST(n.sequencial_categoria_entrada AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = c.numero
         WHERE c.chave = 16
)" + (intermediarios ? intermediariosSemEntidade() : std::string()) + (agencias ? agenciasSemCnpj() : std::string()) +
           efd316::SqlAjustesSemCodigo() + efd316::SqlContasSemCadastro() +
           efd316::SqlExportacoesSemNotas() + R"() l
 GROUP BY relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf, codigo, nome, rg_inscricao, uf
 ORDER BY coluna_codigo, relatorio, codigo, nome, rg_inscricao, uf
)");
}

TF_ExportacaoEFD::TF_ExportacaoEFD(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                                   const std::string& formName, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                   text::DateTime dataInicial, text::DateTime dataFinal,
                                   const std::string& caminhoArquivo, const db::Variant& contaContabil,
                                   const efd316::DesenhoInventario& inventario)
    : TF_Print_Form5(AOwner, formName), Q_Inscricao("Data_Base"), RB_Inscricao("RB_Inscricao"), leiaute_(leiaute),
      linhasInscricao_(Q_Inscricao) {
    SetCaption(caption);
    B_Imprime->SetCaption("&Gerar Arquivo");
    B_Imprime->SetHint("Gerar arquivo");
    // The window has no report to preview: the file is its product.
    B_Visualiza->Hide();
    ToolBar1->SetButtonWidth(96);

    cxRadioGroup1 = new ui::RadioGroup(this, "cxRadioGroup1", "Finalidade do Arquivo");
    cxRadioGroup1->SetItems({"Remessa do Arquivo Original", "Remessa do Arquivo Substituto"});
    cxRadioGroup1->SetItemIndex(0);
    cxRadioGroup1->SetBounds(8, 40, 300, 70);

    Inventario = new efd316::EditorInventario(*this, B_Imprime, {CodigoEmpresa, IdApuracao, dataInicial, dataFinal},
                                              leiaute, inventario);
    CheckBox2 = Inventario->CheckBox2;
    cxdDataBase = Inventario->cxdDataBase;
    DBEdtConta = Inventario->DBEdtConta;
    b_conta_contabil = Inventario->b_conta_contabil;
    lblContaContabil = Inventario->lblContaContabil;
    chkRegistroH010 = Inventario->chkRegistroH010;
    lblValorUnitarioBaseado = Inventario->lblValorUnitarioBaseado;
    cxRadioGroup2ValorUnitario = Inventario->cxRadioGroup2ValorUnitario;
    Ed_TabelaPreco = Inventario->Ed_TabelaPreco;
    Btn_TabelaPreco = Inventario->Btn_TabelaPreco;
    chkItensInativos = Inventario->chkItensInativos;
    Label5 = Inventario->Label5;
    cxRadioGroup3 = Inventario->cxRadioGroup3;
    GroupBox1 = Inventario->GroupBox1;
    SpeedButton1 = Inventario->SpeedButton1;
    b_AdicionaProduto = Inventario->b_AdicionaProduto;
    b_ExcluiProduto = Inventario->b_ExcluiProduto;

    Q_Inscricao.Name = "Q_Inscricao";
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD316(leiaute));
    montaRelatorio();

    v_CodigoEmpresa = CodigoEmpresa;
    v_DataInicial = dataInicial;
    v_DataFinal = dataFinal;
    v_idApuracaoIcms = IdApuracao;
    v_caminhoArquivo = TiraBrancos(caminhoArquivo);
    v_geraBloco1010 = geraBloco1010;

    cxdDataBase->SetEnabled(true);
    cxdDataBase->SetColor(ui::clWindow);
    cxdDataBase->SetDate(dataFinal);
    SetWidth(957);
    SetHeight(340);
    Inventario->MostraConta(contaContabil);
}

TF_ExportacaoEFD::~TF_ExportacaoEFD() = default;

void TF_ExportacaoEFD::montaRelatorio() {
    frame::MontaRelatorioInscricao(RB_Inscricao, linhasInscricao_);
}

void TF_ExportacaoEFD::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    Inventario->FormShow();
}

void TF_ExportacaoEFD::IncluirClausulaIN(int chave, const std::string& caracter, double numero) {
    efd::IncluiClausulaIN(*db::Database::Find("Data_Base"), chave, caracter, numero);
}

void TF_ExportacaoEFD::OpcoesDoInventario(efd::ParametrosExecucao& p) {
    // The price table of the box and the grid's pending row, committed before the run begins.
    Inventario->PreparaGeracao();
    efd316::IncluiOpcoesInventario(p, Inventario->Opcoes());
}

void TF_ExportacaoEFD::DefinePedido(int CodigoEmpresa, text::DateTime dataInicial, text::DateTime dataFinal,
                                    const std::string& caminhoArquivo) {
    v_CodigoEmpresa = CodigoEmpresa;
    v_DataInicial = dataInicial;
    v_DataFinal = dataFinal;
    v_caminhoArquivo = TiraBrancos(caminhoArquivo);
    Inventario->DefinePeriodo({CodigoEmpresa, v_idApuracaoIcms, dataInicial, dataFinal});
}

void TF_ExportacaoEFD::B_ImprimeClick(ui::Object* Sender) {
    TF_Print_Form5::B_ImprimeClick(Sender);
    Inventario->IniciaGeracao();
    ConferePedido();

    efd::ParametrosExecucao p;
    p.codigoEmpresa = v_CodigoEmpresa;
    p.idApuracao = v_idApuracaoIcms;
    p.dataInicial = v_DataInicial;
    p.dataFinal = v_DataFinal;
    p.caminho = v_caminhoArquivo;
    p.opcoes[efd316::kCodigoFinalidade] = cxRadioGroup1->ItemIndex();
    try {
        OpcoesDoInventario(p);
        db::Database& banco = *db::Database::Find("Data_Base");
        efd::Execucao execucao(leiaute_, banco, p);
        execucao.Executa();
        resultado_ = frame::ResultadoExportacao::Gerado;
    } catch (...) {
        resultado_ = frame::ResultadoExportacao::Falhou;
        if (!avisoDeFalha.empty()) ui::dialogs().MessageDlg(avisoDeFalha, ui::MsgDlgType::Information, ui::mbOK);
        throw;
    }
    // The file is in place and the row stamped with it: a failure of the list from here on is its
    // own, and the clerk must not read that the file failed.
    if (!perguntaInconsistencias.empty()) {
        try {
            Q_Inscricao.Close();
            // A layout whose lists take the companies of its scope has no company parameter.
            if (Q_Inscricao.GetParams().FindParam("codigo_empresa"))
                Q_Inscricao.ParamByName("codigo_empresa").AsInteger(v_CodigoEmpresa);
            Q_Inscricao.ParamByName("data_inicial").AsDateTime(v_DataInicial);
            Q_Inscricao.ParamByName("data_final").AsDateTime(v_DataFinal);
            Q_Inscricao.Open();
            if (!Q_Inscricao.Eof() &&
                ui::dialogs().MessageDlg(perguntaInconsistencias, ui::MsgDlgType::Information, ui::mbYesNo) == ui::mrYes) {
                F_Preview = new TF_Preview(this);
                try {
                    F_Preview->Execute(RB_Inscricao);
                } catch (...) {
                    F_Preview->Release();
                    F_Preview = nullptr;
                    throw;
                }
                F_Preview->Release();
                F_Preview = nullptr;
            }
            Q_Inscricao.Close();
        } catch (...) {
            Q_Inscricao.Close();
            if (chkRegistroH010->Checked()) B_Imprime->SetEnabled(false);
            ui::dialogs().MessageDlg(kGeradoSemLista, ui::MsgDlgType::Information, ui::mbOK);
            throw;
        }
    }
    if (!avisoAoConcluir.empty())
        ui::dialogs().MessageDlg(avisoAoConcluir, ui::MsgDlgType::Information, ui::mbOK);
    ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
    if (chkRegistroH010->Checked()) B_Imprime->SetEnabled(false);
}

TF_ExportacaoEFD316::TF_ExportacaoEFD316(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd316::Leiaute316(), "Escrituração Fiscal Digital - V. 3.1.6", "F_ExportacaoEFD316",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo,
                       contaContabil) {}

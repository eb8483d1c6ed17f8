#include "assessment/U_ApuracaoIcmsIPI.h"

#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"

#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"
#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

TF_ApuracaoIcmsIPI* F_ApuracaoIcmsIPI = nullptr;

namespace {

constexpr const char* kInformacao = ".:: Informação ::.";
constexpr const char* kAdvertencia = ".:: Advertência ::.";

// The columns the list reads and writes back (the stored files stay out of it).
constexpr std::string_view kColunasGravadas[] = {"CODIGO_EMPRESA",
                                                 "TIPO",
                                                 "DATA_INICIAL",
                                                 "DATA_FINAL",
                                                 "ANO",
                                                 "MES",
                                                 "UF",
                                                 "TIPO_ESCRITURACAO",
                                                 "NUMERO_RECIBO_ANTERIOR",
                                                 "ATIVIDADE_PREPONDERANTE",
                                                 "EFD_CLAS_ESTAB_IND",
                                                 "NOME_CONTADOR",
                                                 "CPF_CONTADOR",
                                                 "CRC_CONTADOR",
                                                 "ID_ENTIDADE_ESCRITORIO",
                                                 "VALOR_SAIDA",
                                                 "VALOR_ENTRADA",
                                                 "TOTAL_DEBITO",
                                                 "TOTAL_CREDITO",
                                                 "ESTORNO_DEBITO",
                                                 "ESTORNO_CREDITO",
                                                 "DEDUCAO",
                                                 "SALDO_CREDOR_PERIODO_ANTERIOR",
                                                 "SALDO_DEVEDOR",
                                                 "IMPOSTO_RECOLHER",
                                                 "SALDO_CREDOR_TRANSPORTAR",
                                                 "VALOR_SAIDA_SUBST",
                                                 "VALOR_ENTRADA_SUBST",
                                                 "ID_TABELA_OBRIGACAO_ICMS",
                                                 "CODIGO_RECEITA_EFD",
                                                 "DATA_VENCIMENTO_RECOLHER",
                                                 "USUARIO_APURACAO",
                                                 "DATA_APURACAO",
                                                 "USUARIO_FECHAMENTO",
                                                 "DATA_FECHAMENTO",
                                                 "USUARIO_GERACAO_EFD",
                                                 "DATA_GERACAO_EFD",
                                                 "USUARIO_GERACAO_SINTEGRA",
                                                 "DATA_GERACAO_SINTEGRA",
                                                 "USUARIO_GERACAO_GIA",
                                                 "DATA_GERACAO_GIA",
                                                 "USUARIO_GERACAO_DMA",
                                                 "DATA_GERACAO_DMA",
                                                 "USUARIO_GERACAO_DIME",
                                                 "DATA_GERACAO_DIME",
                                                 "USUARIO_GERACAO_PGVAT",
                                                 "DATA_GERACAO_PGVAT",
                                                 "USUARIO_GERACAO_DIEF",
                                                 "DATA_GERACAO_DIEF",
                                                 "GERA_BLOCO_1400",
                                                 "GERA_BLOCO_K",
                                                 "TIPO_DOC_BLOCO_K",
                                                 "BLOCO_K_COMPLETO",
                                                 "UTILIZA_DATA_AVERBACAO_1100",
                                                 "CONSIDERA_NOTA_CANCELADA_1100",
                                                 "GERA_REGISTRO_C197",
                                                 "SAIDA_CREDITO_REGISTRO_E110",
                                                 "SAIDA_REGISTRO_E111",
                                                 "DEVOLUCAO_SAIDA_DEBITO_E110",
                                                 "DEVOLUCAO_SAIDA_CREDITO_E110",
                                                 "DEVOLUCAO_SAIDA_E111",
                                                 "ID_HISTORICO_ICMS"};

// Read by the DIEF exporter, written by it alone.
constexpr std::string_view kColunasDief[] = {
    "TIPO_DECLARACAO_DIEF", "TIPO_TRIBUTACAO_IMPOSTO_DIEF", "TIPO_CONTRIBUINTE_DIEF", "FORMA_TRIBUTACAO_IMPOSTO_DIEF",
    "TROCA_MUNICIPIO_DIEF", "NOME_CONTADOR_DIEF",           "CPF_CONTADOR_DIEF",      "CRC_CONTADOR_DIEF",
    "EMAIL_CONTADOR_DIEF",  "TELEFONE_CONTADOR_DIEF",       "UF_CONTADOR_DIEF"};

std::string sqlListaApuracoes() {
    std::string s = "SELECT a.ID_APURACAO_ICMS";
    for (auto c : kColunasGravadas)
        s += ",\n       a." + std::string(c);
    s += ",\n       a.CODIGO_CONTA_CONTABIL";
    for (auto c : kColunasDief)
        s += ",\n       a." + std::string(c);
    s += R"(,
       e.nome AS NOME,
       t.codigo_obrigacao AS CODIGO_OBRIGACAO,
       t.descricao AS DESCRICAO_OBRIGACAO_ICMS,
       hi.descricao AS DESCRICAO_HISTORICO_ICMS,
       substr(norda_fis.pkg_apuracao_icms.BuscaVersaoEFDFiscal(a.data_inicial), 1, 3) AS VERSAO_EFD,
       substr(norda_fis.pkg_apuracao_icms.BuscaVersaoPGVAT(a.data_inicial), 1, 3) AS VERSAO_PGVAT,
       substr(norda_fis.pkg_apuracao_icms.BuscaVersaoDIEF(trunc(a.data_inicial)), 1, 8) AS VERSAO_DIEF,
       emp.perfil_efd AS PERFIL_EFD,
       emp.gera_bloco_1010_efd_fiscal AS GERA_BLOCO_1010_EFD_FISCAL,
       CASE WHEN emp.gera_bloco_1010_efd_fiscal = 1 THEN 'Sim' ELSE 'Não' END AS GERA_BLOCO_1010,
       nvl(emp.gera_registro_c197_pcat66, 0) AS GERA_REGISTRO_C197_PCAT66,
       nvl(emp.gera_registro_d197_pcat66, 0) AS GERA_REGISTRO_D197_PCAT66
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa emp ON emp.codigo_empresa = a.codigo_empresa
  LEFT JOIN norda_ven.entidade e ON e.id_entidade = a.id_entidade_escritorio
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_icms
  LEFT JOIN norda_fis.historico_icms hi ON hi.id_historico_icms = a.id_historico_icms
 WHERE a.codigo_empresa = :codigo_empresa
   AND a.tipo = 'P'
   AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                    WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms)
/* Clausula ORDER BY */
 ORDER BY a.data_inicial DESC)";
    return s;
}

// Written by the closing and the reopening alone, never by a save: a window that still shows a month
// open would otherwise reopen it, or put back the totals of an older close.
constexpr std::string_view kColunasFechamento[] = {
    "USUARIO_FECHAMENTO", "DATA_FECHAMENTO", "SALDO_CREDOR_PERIODO_ANTERIOR", "SALDO_CREDOR_TRANSPORTAR",
    "TOTAL_DEBITO",       "TOTAL_CREDITO",   "SALDO_DEVEDOR",                 "IMPOSTO_RECOLHER",
    "DEDUCAO",            "ESTORNO_CREDITO", "ESTORNO_DEBITO",                "VALOR_SAIDA",
    "VALOR_ENTRADA"};

std::string sqlAltera() {
    std::string s = "UPDATE norda_fis.apuracao_icms SET ";
    bool primeiro = true;
    auto add = [&](std::string_view c) {
        s += (primeiro ? "" : ",\n       ") + text::LowerCase(c) + " = :" + std::string(c);
        primeiro = false;
    };
    for (auto c : kColunasGravadas)
        if (std::find(std::begin(kColunasFechamento), std::end(kColunasFechamento), c) == std::end(kColunasFechamento))
            add(c);
    add("CODIGO_CONTA_CONTABIL");
    s += "\n WHERE id_apuracao_icms = :OLD_ID_APURACAO_ICMS";
    return s;
}

std::string sqlInsere() {
    std::string colunas = "id_apuracao_icms", valores = ":ID_APURACAO_ICMS";
    for (auto c : kColunasGravadas) {
        colunas += ", " + text::LowerCase(c);
        valores += ", :" + std::string(c);
    }
    return "INSERT INTO norda_fis.apuracao_icms (" + colunas + ")\nVALUES (" + valores + ")";
}

constexpr const char* kSqlEmpresas = R"(SELECT g.codigo_empresa AS CODIGO_EMPRESA,
       '(' || to_char(g.codigo_empresa, 'FM09') || ') ' || e.razao_social AS RAZAO,
       substr('(' || decode(e.tipo_pessoa, 'F', 'CPF', 'CNPJ') || ': ' || g.cgc || ', IE: ' || g.ie || ') ' ||
              e.razao_social, 1, 150) AS RAZAO_SOCIAL,
       e.uf AS UF,
       e.versao_pref AS VERSAO_PREF,
       e.data_vigencia_bloco_k AS DATA_VIGENCIA_BLOCO_K,
       g.cgc AS CGC,
       g.ie AS IE,
       rtrim(substr(rpad(g.cgc || ' / ' || g.ie, 50), 1, 50)) AS CGC_IE,
       g.qtde_cgc AS QTDE_CGC,
       g.lista_empresa AS LISTA_EMPRESA
  FROM (SELECT min(codigo_empresa) AS codigo_empresa,
               substr(norda.formata_cnpj(trim(cgc)), 1, 22) AS cgc,
               norda.formata_rg_inscricao(trim(inscricao_estadual), tipo_pessoa, uf) AS ie,
               count(*) AS qtde_cgc,
               substr(string_agg(DISTINCT codigo_empresa::text, ','), 1, 60) AS lista_empresa
          FROM norda_fis.empresa
         WHERE norda.permissao_empresa(codigo_empresa) = 1
         GROUP BY trim(cgc), trim(inscricao_estadual), tipo_pessoa, uf) g
  JOIN norda_fis.empresa e ON e.codigo_empresa = g.codigo_empresa
 ORDER BY 2)";

// The rows that hang on an assessment go with it, in the transaction of its delete: items before
// the rows they belong to.
constexpr const char* kSqlExcluiDependentes = R"(BEGIN
  DELETE norda_fis.apuracao_ipi_item WHERE id_apuracao_ipi = :p_id_Apuracao_Icms;
  DELETE norda_fis.apuracao_ipi WHERE id_apuracao_ipi = :p_id_Apuracao_Icms;
  DELETE norda_fis.apuracao_icms_st_item
   WHERE id_apuracao_icms_st IN (SELECT id_apuracao_icms_st FROM norda_fis.apuracao_icms_st
                                  WHERE id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.apuracao_icms_st WHERE id_apuracao_icms = :p_id_Apuracao_Icms;
  DELETE norda_fis.apuracao_difal_item
   WHERE id_apuracao_difal IN (SELECT id_apuracao_difal FROM norda_fis.apuracao_difal
                                WHERE id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.apuracao_difal WHERE id_apuracao_icms = :p_id_Apuracao_Icms;
  DELETE norda_fis.historico_icms_doc_itens
   WHERE id_historico_icms_doc IN (SELECT d.id_historico_icms_doc FROM norda_fis.historico_icms_doc d
                                     JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms_item = d.id_apuracao_icms_item
                                    WHERE i.id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.historico_icms_doc
   WHERE id_apuracao_icms_item IN (SELECT id_apuracao_icms_item FROM norda_fis.apuracao_icms_item
                                    WHERE id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.historico_icms_inf_adicionais
   WHERE id_apuracao_icms_item IN (SELECT id_apuracao_icms_item FROM norda_fis.apuracao_icms_item
                                    WHERE id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.ressarcimento
   WHERE id_apuracao_icms_item IN (SELECT id_apuracao_icms_item FROM norda_fis.apuracao_icms_item
                                    WHERE id_apuracao_icms = :p_id_Apuracao_Icms);
  DELETE norda_fis.apuracao_icms_item WHERE id_apuracao_icms = :p_id_Apuracao_Icms;
END;)";

// The refusal box, then the focus to the control at fault (when it can take it) and the silent abort.
[[noreturn]] void recusa(const std::string& texto, ui::Control* foco = nullptr, const char* titulo = kInformacao) {
    const bool advertencia = titulo == kAdvertencia;
    ui::dialogs().MessageBox(texto, titulo, ui::MB_OK | (advertencia ? ui::MB_ICONWARNING : ui::MB_ICONINFORMATION));
    if (foco && foco->CanFocus()) foco->SetFocus();
    ui::Abort();
}

} // namespace

TF_ApuracaoIcmsIPI::TF_ApuracaoIcmsIPI(ui::Component* owner) : TF_EntryGrid5(owner, "F_ApuracaoIcmsIPI") {
    F_ApuracaoIcmsIPI = this;
    SetCaption("Apuração ICMS e IPI");
    SetBounds(0, 0, 800, 520);
    SetBorderIcons(BorderIcons() | ui::biMaximize);

    // The list is searched through its company box and printed from the workbench.
    for (auto* b : {B_Localiza, B_Filtro, B_Print})
        b->Hide();
    Template_Separator2->Hide();
    Filtro1->SetVisible(false);
    Imprime1->SetVisible(false);

    pnlEmpresa = new ui::Panel(this, "pnlEmpresa");
    pnlEmpresa->SetAlign(ui::Align::Top);
    pnlEmpresa->SetHeight(34);
    pnlEmpresa->SetBevelOuter(ui::BevelCut::None);
    lblEmpresa = new ui::Label(pnlEmpresa, "lblEmpresa", "Empresa");
    lblEmpresa->SetBounds(8, 10, 50, 16);
    cmbEmpresa = new ui::LookupCombo(pnlEmpresa, "cmbEmpresa");
    cmbEmpresa->SetBounds(64, 6, 620, 22);
    cmbEmpresa->SetFields("CODIGO_EMPRESA", "RAZAO_SOCIAL");

    cxGrid1 = new ui::Grid(this, "cxGrid1");
    cxGrid1->SetAlign(ui::Align::Client);
    cxGrid1DBTableView1 = cxGrid1->AddTableView("cxGrid1DBTableView1");
    cxGridTV = cxGrid1DBTableView1;
    cxGrid1DBTableView1->SetDataSource(&DS_MainTable);
    cxGrid1DBTableView1->SetEditing(false);
    cxGrid1DBTableView1->SetRowSelect(true);
    cxGrid1DBTableView1->IncSearch = true;
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1ID_APURACAO_ICMS", "ID_APURACAO_ICMS", "Código", 70);
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1VERSAO_EFD", "VERSAO_EFD", "Versão EFD", 70)->SetMinWidth(70);
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1DATA_INICIAL", "DATA_INICIAL", "Data Inicial", 110);
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1DATA_FINAL", "DATA_FINAL", "Data Final", 110);
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1DATA_FECHAMENTO", "DATA_FECHAMENTO", "Data Fechamento", 150);
    cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1USUARIO_FECHAMENTO", "USUARIO_FECHAMENTO",
                                      "Usuário Fechamento", 150);
    cxGrid1DBTableView1->SetColumnAutoWidth(true);

    QryEmpresa.Name = "QryEmpresa";
    QryEmpresa.SQL = kSqlEmpresas;
    MainTable->SQL = sqlListaApuracoes();
    UPD_MainTable.ModifySQL = sqlAltera();
    UPD_MainTable.InsertSQL = sqlInsere();
    UPD_MainTable.DeleteSQL = "DELETE FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = :OLD_ID_APURACAO_ICMS";

    ui::on(MainTable->BeforeOpen, this, &TF_ApuracaoIcmsIPI::MainTableBeforeOpen);
    ui::on(MainTable->OnNewRecord, this, &TF_ApuracaoIcmsIPI::MainTableNewRecord);
    ui::on(MainTable->AfterInsert, this, &TF_ApuracaoIcmsIPI::MainTableAfterInsert);
    ui::on(MainTable->BeforePost, this, &TF_ApuracaoIcmsIPI::MainTableBeforePost);
    ui::on(MainTable->BeforeDelete, this, &TF_ApuracaoIcmsIPI::MainTableBeforeDelete);
    ui::on(QryEmpresa.AfterScroll, this, &TF_ApuracaoIcmsIPI::QryEmpresaAfterScroll);

    ui::on(B_Novo->OnClick, this, &TF_ApuracaoIcmsIPI::B_NovoClick);
    ui::on(cxGrid1DBTableView1->OnDblClick, this, &TF_ApuracaoIcmsIPI::cxGrid1DBTableView1CellDblClick);
}

TF_ApuracaoIcmsIPI::~TF_ApuracaoIcmsIPI() {
    if (F_ApuracaoIcmsIPI == this) F_ApuracaoIcmsIPI = nullptr;
}

void TF_ApuracaoIcmsIPI::FormCreate(ui::Object* Sender) {
    TF_EntryGrid5::FormCreate(Sender);
    QryEmpresa.Close();
    QryEmpresa.Open();
    cmbEmpresa->SetListSource(&DsEmpresa);
    Detalhe = ui::CreateForm<TF_ApuracaoIcmsIPIDetalhe>(this);
    F_ApuracaoIcmsIPIDetalhe = Detalhe;
    cxGrid1DBTableView1->NativeStyle = false;
}

void TF_ApuracaoIcmsIPI::FormShow(ui::Object* Sender) {
    TF_EntryGrid5::FormShow(Sender);
    SetWindowState(ui::WindowState::Maximized);
    if (!QryEmpresa.IsEmpty()) cmbEmpresa->SetKeyValue(QryEmpresa.FieldByName("CODIGO_EMPRESA").AsVariant());
}

int TF_ApuracaoIcmsIPI::empresaCorrente() {
    if (!QryEmpresa.Active() || QryEmpresa.IsEmpty()) return 0;
    return static_cast<int>(QryEmpresa.FieldByName("CODIGO_EMPRESA").AsInteger());
}

void TF_ApuracaoIcmsIPI::MainTableBeforeOpen(db::Query& DataSet) {
    DataSet.ParamByName("codigo_empresa").AsInteger(empresaCorrente());
}

void TF_ApuracaoIcmsIPI::QryEmpresaAfterScroll(db::Query&) {
    if (!MainTable->Active() || MainTable->FieldByName("CODIGO_EMPRESA").AsInteger() != empresaCorrente() ||
        MainTable->IsEmpty()) {
        MainTable->Close();
        MainTable->Open();
    }
}

bool TF_ApuracaoIcmsIPI::VerificaSeDataDisponivel(int vCodigoEmpresa, text::DateTime vData) {
    return periodoLivre(vCodigoEmpresa, PrimeiroDiaMes(vData), UltimoDiaMes(vData), 0);
}

bool TF_ApuracaoIcmsIPI::periodoLivre(int empresa, text::DateTime primeiro, text::DateTime ultimo, double idIgnorado) {
    db::Query q("Data_Base");
    q.SQL = R"(SELECT count(*) QTDE
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = :codigo_empresa
   AND a.tipo = 'P'
   AND (:primeiro BETWEEN a.data_inicial AND a.data_final
        OR :ultimo BETWEEN a.data_inicial AND a.data_final
        OR a.data_inicial BETWEEN :primeiro AND :ultimo
        OR a.data_final BETWEEN :primeiro AND :ultimo)
   AND a.id_apuracao_icms <> :id_ignorado
   AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r
                    WHERE r.id_apuracao_icms_principal = :id_ignorado
                      AND r.id_apuracao_icms_parcial = a.id_apuracao_icms))";
    q.ParamByName("codigo_empresa").AsInteger(empresa);
    q.ParamByName("id_ignorado").AsFloat(idIgnorado);
    q.ParamByName("primeiro").AsDateTime(primeiro);
    q.ParamByName("ultimo").AsDateTime(ultimo);
    q.Open();
    return q.FieldByName("QTDE").AsInteger() == 0;
}

text::DateTime TF_ApuracaoIcmsIPI::BuscaPeriodoCadastrar(int vCodigoEmpresa) {
    const text::DateTime hoje = RetornaDataServidor();
    if (VerificaSeDataDisponivel(vCodigoEmpresa, hoje)) return hoje;
    db::Query q("Data_Base");
    q.SQL = R"(SELECT add_months(a.data_inicial, 1) PROXIMO
  FROM norda_fis.apuracao_icms a
 WHERE a.codigo_empresa = :codigo_empresa
   AND a.tipo = 'P'
 ORDER BY a.data_inicial DESC)";
    q.ParamByName("codigo_empresa").AsInteger(vCodigoEmpresa);
    q.Open();
    return q.FieldByName("PROXIMO").AsDateTime();
}

void TF_ApuracaoIcmsIPI::MainTableNewRecord(db::Query& DataSet) {
    if (DataSet.State() != db::DataSetState::Insert && DataSet.State() != db::DataSetState::Edit) return;
    const int empresa = empresaCorrente();
    DataSet.FieldByName("CODIGO_EMPRESA").AsInteger(empresa);
    DataSet.FieldByName("ID_APURACAO_ICMS").AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_ICMS"));
    for (const char* campo : {"VALOR_SAIDA_SUBST", "VALOR_ENTRADA_SUBST", "ESTORNO_CREDITO", "ESTORNO_DEBITO",
                              "SALDO_CREDOR_PERIODO_ANTERIOR", "DEDUCAO", "IMPOSTO_RECOLHER",
                              "SALDO_CREDOR_TRANSPORTAR", "VALOR_SAIDA", "VALOR_ENTRADA", "TOTAL_DEBITO",
                              "TOTAL_CREDITO", "TIPO_ESCRITURACAO", "SALDO_DEVEDOR", "ATIVIDADE_PREPONDERANTE"})
        DataSet.FieldByName(campo).AsInteger(0);
    DataSet.FieldByName("TIPO").AsString("P");
    const text::DateTime d = BuscaPeriodoCadastrar(empresa);
    DataSet.FieldByName("DATA_INICIAL").AsDateTime(PrimeiroDiaMes(d));
    DataSet.FieldByName("DATA_FINAL").AsDateTime(UltimoDiaMes(d));
}

void TF_ApuracaoIcmsIPI::MainTableAfterInsert(db::Query& DataSet) {
    if (DataSet.State() != db::DataSetState::Insert) return;
    const int empresa = empresaCorrente();
    const db::Variant bloco1400 =
        BuscaValorTabela("NORDA_FIS.EMPRESA", "GERA_BLOCO_1400", "CODIGO_EMPRESA", "", db::Variant(empresa));
    if (bloco1400.isNull())
        DataSet.FieldByName("GERA_BLOCO_1400").Clear();
    else
        DataSet.FieldByName("GERA_BLOCO_1400").AsString(bloco1400.toString());
    for (const char* campo : {"GERA_BLOCO_K", "BLOCO_K_COMPLETO", "TIPO_DOC_BLOCO_K", "UTILIZA_DATA_AVERBACAO_1100",
                              "CONSIDERA_NOTA_CANCELADA_1100"})
        DataSet.FieldByName(campo).AsInteger(0);
    DataSet.FieldByName("EFD_CLAS_ESTAB_IND").Clear();
    DataSet.FieldByName("GERA_REGISTRO_C197").AsInteger(1);
    DataSet.FieldByName("SAIDA_CREDITO_REGISTRO_E110").AsInteger(1);
    DataSet.FieldByName("SAIDA_REGISTRO_E111").AsInteger(0);
    DataSet.FieldByName("DEVOLUCAO_SAIDA_DEBITO_E110").AsInteger(1);
    DataSet.FieldByName("DEVOLUCAO_SAIDA_CREDITO_E110").AsInteger(1);
    DataSet.FieldByName("DEVOLUCAO_SAIDA_E111").AsInteger(1);
    DataSet.FieldByName("CODIGO_EMPRESA").AsInteger(empresa);

    // The accountant, the office and the credit options carry over from the newest month.
    db::Query ultima("Data_Base");
    ultima.SQL = R"(SELECT a.atividade_preponderante, a.nome_contador, a.cpf_contador, a.crc_contador,
       a.id_entidade_escritorio, a.gera_registro_c197, a.saida_credito_registro_e110, a.saida_registro_e111,
       a.devolucao_saida_debito_e110, a.devolucao_saida_credito_e110, a.devolucao_saida_e111,
       a.id_historico_icms, hi.descricao AS descricao_historico_icms
  FROM norda_fis.apuracao_icms a
  LEFT JOIN norda_fis.historico_icms hi ON hi.id_historico_icms = a.id_historico_icms
 WHERE a.codigo_empresa = :codigo_empresa
   AND a.tipo = 'P'
 ORDER BY a.data_inicial DESC)";
    ultima.ParamByName("codigo_empresa").AsInteger(empresa);
    ultima.Open();
    if (ultima.IsEmpty()) return;
    auto copia = [&](const char* campo) {
        DataSet.FieldByName(campo).AsVariant(ultima.FieldByName(campo).AsVariant());
    };
    copia("ATIVIDADE_PREPONDERANTE");
    copia("NOME_CONTADOR");
    if (ultima.FieldByName("CPF_CONTADOR").IsNull())
        DataSet.FieldByName("CPF_CONTADOR").Clear();
    else
        DataSet.FieldByName("CPF_CONTADOR").AsDecimal(ultima.FieldByName("CPF_CONTADOR").AsDecimal());
    copia("CRC_CONTADOR");
    if (!ultima.FieldByName("ID_ENTIDADE_ESCRITORIO").IsNull() &&
        ultima.FieldByName("ID_ENTIDADE_ESCRITORIO").AsInteger() != 0)
        copia("ID_ENTIDADE_ESCRITORIO");
    for (const char* campo : {"GERA_REGISTRO_C197", "SAIDA_CREDITO_REGISTRO_E110", "SAIDA_REGISTRO_E111",
                              "DEVOLUCAO_SAIDA_DEBITO_E110", "DEVOLUCAO_SAIDA_CREDITO_E110"})
        copia(campo);
    if (!ultima.FieldByName("ID_HISTORICO_ICMS").IsNull() && ultima.FieldByName("ID_HISTORICO_ICMS").AsInteger() != 0) {
        copia("ID_HISTORICO_ICMS");
        copia("DESCRICAO_HISTORICO_ICMS");
    }
    copia("DEVOLUCAO_SAIDA_E111");
}

void TF_ApuracaoIcmsIPI::MainTableBeforePost(db::Query& DataSet) {
    const text::DateParts inicio = text::splitDateTime(DataSet.FieldByName("DATA_INICIAL").AsDateTime());
    DataSet.FieldByName("ANO").AsInteger(inicio.year);
    DataSet.FieldByName("MES").AsInteger(inicio.month);

    const bool atividadeZero = DataSet.FieldByName("ATIVIDADE_PREPONDERANTE").AsInteger() == 0;
    if (!DataSet.FieldByName("EFD_CLAS_ESTAB_IND").IsNull() && !atividadeZero)
        DataSet.FieldByName("EFD_CLAS_ESTAB_IND").Clear();
    // The computed layout code of a row being inserted is not read yet: ask the database.
    std::string versaoEfd = DataSet.FieldByName("VERSAO_EFD").AsString();
    if (DataSet.State() == db::DataSetState::Insert) {
        db::Query v("Data_Base");
        v.SQL = "SELECT substr(norda_fis.pkg_apuracao_icms.BuscaVersaoEFDFiscal(:d), 1, 3) V FROM DUAL";
        v.ParamByName("d").AsDateTime(DataSet.FieldByName("DATA_INICIAL").AsDateTime());
        v.Open();
        versaoEfd = v.FieldByName("V").AsString();
        DataSet.FieldByName("VERSAO_EFD").AsString(versaoEfd);
    }
    if (atividadeZero && versaoEfd == "014" && DataSet.FieldByName("EFD_CLAS_ESTAB_IND").IsNull())
        recusa("A Classificação Estabecimento não foi informada. Por favor verifique!",
               Detalhe->cmbClassificacaoEstabelecimento);

    if (!DataSet.FieldByName("ID_ENTIDADE_ESCRITORIO").IsNull()) {
        db::Query f("Data_Base");
        f.SQL = "SELECT 1 FROM NORDA_MAT.Fornecedor WHERE SITUACAO = 'A' AND id_entidade = :id";
        f.ParamByName("id").AsDecimal(DataSet.FieldByName("ID_ENTIDADE_ESCRITORIO").AsDecimal());
        f.Open();
        if (f.IsEmpty())
            recusa("Escritório de Contabilidade não cadastrado como fornecedor. Por favor verifique!",
                   Detalhe->edtEscritorioContabilidade);
    }

    // A month moved in the workbench is checked as a new one is, leaving out itself and its partials.
    const int empresa = static_cast<int>(DataSet.FieldByName("CODIGO_EMPRESA").AsInteger());
    const text::DateTime dataInicial = DataSet.FieldByName("DATA_INICIAL").AsDateTime();
    if (DataSet.State() == db::DataSetState::Insert) {
        if (!VerificaSeDataDisponivel(empresa, dataInicial))
            recusa("Existem apurações no período informado, Verifique!");
    } else if (periodoMudou(DataSet)) {
        const text::DateTime fim = std::max(UltimoDiaMes(dataInicial), DataSet.FieldByName("DATA_FINAL").AsDateTime());
        if (!periodoLivre(empresa, PrimeiroDiaMes(dataInicial), fim, DataSet.FieldByName("ID_APURACAO_ICMS").AsFloat()))
            recusa("Existem apurações no período informado, Verifique!", Detalhe->dtpDataInicial);
    }

    if (DataSet.FieldByName("CRC_CONTADOR").IsNull())
        recusa("É obrigatório informar o crc do contador! Verifique!", Detalhe->DBEdit4);

    DataSet.FieldByName("GERA_BLOCO_K").AsInteger(Detalhe->chkGeraBlocoK->Checked() ? 1 : 0);

    if (DataSet.FieldByName("DEVOLUCAO_SAIDA_DEBITO_E110").AsInteger() == 1 &&
        DataSet.FieldByName("DEVOLUCAO_SAIDA_CREDITO_E110").AsInteger() == 1) {
        const std::string idHistorico = text::Trim(DataSet.FieldByName("ID_HISTORICO_ICMS").AsString());
        if (idHistorico.empty()) {
            Detalhe->PageControl1->SetActivePage(Detalhe->TbsParametros);
            recusa("O Histórico da Devoluções de Saída deve ser informado.", Detalhe->DBEdt_HistoricoDevolucaoSaida,
                   kAdvertencia);
        }
        db::Query h("Data_Base");
        h.SQL = R"(SELECT id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal, tipo, estorno
  FROM norda_fis.historico_icms
 WHERE id_historico_icms = :id)";
        h.ParamByName("id").AsDecimal(DataSet.FieldByName("ID_HISTORICO_ICMS").AsDecimal());
        h.Open();
        if (h.IsEmpty())
            recusa("Código Histórico " + idHistorico + " inválido ou não cadastrado.", nullptr, kAdvertencia);
        const std::string descricao = h.FieldByName("DESCRICAO").AsString();
        if (h.FieldByName("TIPO").AsString() != "D")
            recusa("Atenção! O Histórico \"" + descricao + "\" Não é do tipo \"Débito\".", nullptr, kAdvertencia);
        if (h.FieldByName("ESTORNO").AsInteger() > 0)
            recusa("Atenção! O Histórico \"" + descricao + "\" Não pode ser do tipo \"Estorno\".", nullptr,
                   kAdvertencia);
        DataSet.FieldByName("DESCRICAO_HISTORICO_ICMS").AsString(descricao);
    }

    // A month another clerk closed after this window read it open is not written from here.
    if (DataSet.State() == db::DataSetState::Edit && DataSet.FieldByName("DATA_FECHAMENTO").OldValue().isNull() &&
        DataSet.FieldByName("USUARIO_FECHAMENTO").OldValue().isNull())
        if (const auto por = TF_ApuracaoIcmsIPIDetalhe::travaFechamento(DataSet.FieldByName("ID_APURACAO_ICMS").AsFloat()))
            throw std::runtime_error("Operação não permitida! A apuração foi fechada por " + *por +
                                     " depois de aberta nesta janela; nada foi gravado. Feche a janela e abra a "
                                     "apuração novamente.");
}

void TF_ApuracaoIcmsIPI::MainTableAfterPost(db::Query& DataSet) {
    TF_EntryGrid5::MainTableAfterPost(DataSet);
    // The workbench's state rows (ICMS-ST, DIFAL, FCP) with what the clerk typed on them, in the
    // transaction of the month's save.
    if (Detalhe) Detalhe->postaPagamentosEstados();
}

bool TF_ApuracaoIcmsIPI::periodoMudou(db::Query& DataSet) {
    for (const char* campo : {"DATA_INICIAL", "DATA_FINAL"}) {
        const db::Field& f = DataSet.FieldByName(campo);
        if (f.OldValue().isNull() != f.IsNull() || (!f.IsNull() && f.OldValue().toDateTime() != f.AsDateTime()))
            return true;
    }
    return false;
}

void TF_ApuracaoIcmsIPI::MainTableBeforeDelete(db::Query& DataSet) {
    // A principal with partial assessments keeps them: deleting it would leave them without their
    // principal, so the clerk deletes them first.
    db::Query parciais("Data_Base");
    parciais.SQL = "SELECT count(*) QTDE FROM norda_fis.relacionamento_apuracao_icms "
                   "WHERE id_apuracao_icms_principal = :id";
    parciais.ParamByName("id").AsDecimal(DataSet.FieldByName("ID_APURACAO_ICMS").AsDecimal());
    parciais.Open();
    if (parciais.FieldByName("QTDE").AsInteger() > 0)
        throw std::runtime_error("Operação não permitida! \r Esta apuração possui apurações parciais; exclua-as "
                                 "antes de excluir a apuração principal.");
    db::Query bloco("Data_Base");
    bloco.SQL = kSqlExcluiDependentes;
    bloco.ParamByName("p_id_Apuracao_Icms").AsDecimal(DataSet.FieldByName("ID_APURACAO_ICMS").AsDecimal());
    bloco.ExecSQL();
}

void TF_ApuracaoIcmsIPI::B_NovoClick(ui::Object*) {
    if (empresaCorrente() == 0) return;
    Detalhe->NovoRegistro(*MainTable);
    B_Localiza->Click();
}

void TF_ApuracaoIcmsIPI::B_AlteraClick(ui::Object* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    if (!MainTable->Active() || MainTable->IsEmpty()) return;
    Detalhe->AlteraRegistro(*MainTable);
}

void TF_ApuracaoIcmsIPI::B_ExcluiClick(ui::Object* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    if (!MainTable->Active() || MainTable->IsEmpty()) return;
    Detalhe->ExcluiRegistro(*MainTable);
}

void TF_ApuracaoIcmsIPI::B_LocalizaClick(ui::Object* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    MainTable->Close();
    MainTable->Open();
}

void TF_ApuracaoIcmsIPI::cxGrid1DBTableView1CellDblClick(ui::Object*) {
    B_Altera->Click();
}

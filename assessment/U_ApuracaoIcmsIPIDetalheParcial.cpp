// The workbench's "Apuração Parcial": the partial assessments of the month, sub-periods assessed on
// their own in the partial assessment form and linked to the month. Here they are listed, created
// with the month's defaults, checked against the month's period and each other, and deleted with
// everything they own.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheApuracaoParcial.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/Dialogs.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Every column of the partial rows of the month, with the figures the grid shows.
constexpr const char* kSqlParciais = R"(SELECT a.*,
       r.id_apuracao_icms_principal,
       coalesce(nullif(trim(a.uf), ''), ' <Todos>') AS "Estado",
       coalesce(o.valor_outros_debitos, 0) AS valor_outros_debitos,
       coalesce(o.valor_outros_creditos, 0) AS valor_outros_creditos,
       CASE a.tipo WHEN 'P' THEN 'Operações Próprias' WHEN 'S' THEN 'Substituição Tributária' END AS desc_tipo,
       nvl(a.valor_entrada, 0) + coalesce(o.valor_outros_creditos, 0) + nvl(a.estorno_debito, 0) AS subtotal_credito
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = a.id_apuracao_icms
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
  LEFT JOIN (SELECT i.id_apuracao_icms,
                    sum(i.valor) FILTER (WHERE h.tipo = 'D' AND nvl(h.estorno, 0) = 0) AS valor_outros_debitos,
                    sum(i.valor) FILTER (WHERE h.tipo = 'C' AND nvl(h.estorno, 0) = 0) AS valor_outros_creditos
               FROM norda_fis.apuracao_icms_item i
               JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
              GROUP BY i.id_apuracao_icms) o ON o.id_apuracao_icms = a.id_apuracao_icms
 WHERE r.id_apuracao_icms_principal = :id_apuracao_icms_principal
 ORDER BY a.codigo_empresa, a.ano, a.mes, a.data_inicial)";

// The columns the partial row writes; the ledger account only when it changes.
constexpr const char* kColunasParcial[] = {"ID_APURACAO_ICMS",
                                           "CODIGO_EMPRESA",
                                           "ESTORNO_CREDITO",
                                           "ESTORNO_DEBITO",
                                           "SALDO_CREDOR_PERIODO_ANTERIOR",
                                           "DEDUCAO",
                                           "IMPOSTO_RECOLHER",
                                           "SALDO_CREDOR_TRANSPORTAR",
                                           "VALOR_SAIDA",
                                           "VALOR_ENTRADA",
                                           "SALDO_DEVEDOR",
                                           "TOTAL_DEBITO",
                                           "TOTAL_CREDITO",
                                           "ANO",
                                           "MES",
                                           "DATA_INICIAL",
                                           "DATA_FINAL",
                                           "VALOR_SAIDA_SUBST",
                                           "VALOR_ENTRADA_SUBST",
                                           "TIPO",
                                           "UF",
                                           "TIPO_ESCRITURACAO",
                                           "NUMERO_RECIBO_ANTERIOR",
                                           "ATIVIDADE_PREPONDERANTE",
                                           "NOME_CONTADOR",
                                           "CPF_CONTADOR",
                                           "CRC_CONTADOR",
                                           "ID_ENTIDADE_ESCRITORIO",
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
                                           "DATA_VENCIMENTO_RECOLHER",
                                           "CODIGO_RECEITA_EFD",
                                           "ID_TABELA_OBRIGACAO_ICMS",
                                           "UTILIZA_DATA_AVERBACAO_1100",
                                           "GERA_BLOCO_1400",
                                           "GERA_BLOCO_K"};

std::string sqlInsereParcial() {
    std::string colunas, valores;
    for (const char* c : kColunasParcial) {
        colunas += std::string(colunas.empty() ? "" : ", ") + c;
        valores += std::string(valores.empty() ? ":" : ", :") + c;
    }
    return "INSERT INTO NORDA_FIS.APURACAO_ICMS (" + colunas + ") VALUES (" + valores + ")";
}

std::string sqlAlteraParcial() {
    std::string s = "UPDATE NORDA_FIS.APURACAO_ICMS SET ";
    for (const char* c : kColunasParcial)
        s += std::string(c) + " = :" + c + ", ";
    return s + "CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL WHERE ID_APURACAO_ICMS = :OLD_ID_APURACAO_ICMS";
}

// What a partial owns, deleted before its row: the payable title with its cost lines; the entries of
// any origin with their copies in the month (found by the original's id), and what hangs on both
// (reimbursement lines, additional information, documents and their items); the IPI row, the state
// rows of ICMS-ST and DIFAL with their entries; the link.
std::string sqlExcluiParcial() {
    // The partial's entries and their copies in the month.
    const std::string lancamentos =
        "(SELECT i.id_apuracao_icms_item FROM norda_fis.apuracao_icms_item i"
        " WHERE i.id_apuracao_icms = :P_ID_APURACAO_PARCIAL"
        " OR (i.id_apuracao_icms = :P_ID_APURACAO_ICMS AND i.id_apuracao_icms_item_parcial IN"
        " (SELECT p.id_apuracao_icms_item FROM norda_fis.apuracao_icms_item p"
        " WHERE p.id_apuracao_icms = :P_ID_APURACAO_PARCIAL)))";
    return R"(BEGIN
  DELETE norda_fin.custo_titulo_pagar
   WHERE id_titulo_pagar IN (SELECT id_titulo_pagar FROM norda_fin.titulo_pagar
                              WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL);
  DELETE norda_fin.titulo_pagar WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.historico_icms_doc_itens
   WHERE id_historico_icms_doc IN (SELECT d.id_historico_icms_doc FROM norda_fis.historico_icms_doc d
                                    WHERE d.id_apuracao_icms_item IN )" +
           lancamentos + R"();
  DELETE norda_fis.historico_icms_doc WHERE id_apuracao_icms_item IN )" +
           lancamentos + R"(;
  DELETE norda_fis.historico_icms_inf_adicionais WHERE id_apuracao_icms_item IN )" +
           lancamentos + R"(;
  DELETE norda_fis.ressarcimento WHERE id_apuracao_icms_item IN )" +
           lancamentos + R"(;
  DELETE norda_fis.apuracao_icms_item
   WHERE id_apuracao_icms = :P_ID_APURACAO_ICMS
     AND id_apuracao_icms_item_parcial IN (SELECT p.id_apuracao_icms_item FROM norda_fis.apuracao_icms_item p
                                            WHERE p.id_apuracao_icms = :P_ID_APURACAO_PARCIAL);
  DELETE norda_fis.apuracao_icms_item WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.apuracao_ipi_item WHERE id_apuracao_ipi = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.apuracao_ipi WHERE id_apuracao_ipi = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.apuracao_icms_st_item
   WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL
      OR id_apuracao_icms_st IN (SELECT id_apuracao_icms_st FROM norda_fis.apuracao_icms_st
                                  WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL);
  DELETE norda_fis.apuracao_icms_st WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.apuracao_difal_item
   WHERE id_apuracao_difal IN (SELECT id_apuracao_difal FROM norda_fis.apuracao_difal
                                WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL);
  DELETE norda_fis.apuracao_difal WHERE id_apuracao_icms = :P_ID_APURACAO_PARCIAL;
  DELETE norda_fis.relacionamento_apuracao_icms WHERE id_apuracao_icms_parcial = :P_ID_APURACAO_PARCIAL;
END;)";
}

// A period refusal: the error box, then the save stops; the row stays in editing.
[[noreturn]] void recusaPeriodo(const char* texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
    ui::Abort();
}

bool editando(const db::Query& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

} // namespace

void TF_ApuracaoIcmsIPIDetalhe::montaParciais() {
    cxGridApuracaoParcial = new ui::Grid(TabApuracaoParcial, "cxGridApuracaoParcial");
    cxGridApuracaoParcial->SetBounds(8, 40, 1240, 560);
    cxGridApuracaoParcialDBTableView1 = cxGridApuracaoParcial->AddTableView("cxGridApuracaoParcialDBTableView1");
    auto* v = cxGridApuracaoParcialDBTableView1;
    v->SetDataSource(&DS_ApuracaoParcial);
    v->SetEditing(false);
    v->SetRowSelect(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"ID_APURACAO_ICMS", "Código"},           {"DESC_TIPO", "Tipo"},
        {"DATA_INICIAL", "Data Inicial"},         {"DATA_FINAL", "Data Final"},
        {"VALOR_SAIDA", "Valor Saída"},           {"TOTAL_DEBITO", "Total Débito"},
        {"VALOR_ENTRADA", "Valor Entrada"},       {"TOTAL_CREDITO", "Total Crédito"},
        {"SALDO_DEVEDOR", "Saldo Devedor"},       {"DEDUCAO", "Dedução"},
        {"IMPOSTO_RECOLHER", "Imposto Recolher"}, {"Estado", "Estado"}};
    for (const auto& [campo, titulo] : colunas)
        v->CreateColumn(std::string("cxGridApuracaoParcialDBTableView1") + campo, campo, titulo,
                        std::string(campo) == "DESC_TIPO" ? 160 : 100);
    v->SetColumnAutoWidth(true);
    cxGridApuracaoParcialDBTableView1->NativeStyle = false;

    Q_ApuracaoParcial.Name = "Q_ApuracaoParcial";
    Q_ApuracaoParcial.SQL = kSqlParciais;
    Q_ApuracaoParcial.CachedUpdates = true;
    Q_ApuracaoParcial.UpdateObject = &Upd_ApuracaoParcial;
    Upd_ApuracaoParcial.InsertSQL = sqlInsereParcial();
    Upd_ApuracaoParcial.ModifySQL = sqlAlteraParcial();
    Upd_ApuracaoParcial.DeleteSQL =
        "DELETE FROM NORDA_FIS.APURACAO_ICMS WHERE ID_APURACAO_ICMS = :OLD_ID_APURACAO_ICMS";
    ui::on(Q_ApuracaoParcial.OnNewRecord, this, &TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialNewRecord);
    ui::on(Q_ApuracaoParcial.AfterInsert, this, &TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialAfterInsert);
    ui::on(Q_ApuracaoParcial.BeforePost, this, &TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialBeforePost);
    ui::on(Q_ApuracaoParcial.BeforeDelete, this, &TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialBeforeDelete);
    ui::on(Q_ApuracaoParcial.AfterOpen, this, &TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialAfterOpen);

    ui::on(B_IncluiApuracaoParcial->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_IncluiApuracaoParcialClick);
    ui::on(B_ModificaApuracaoParcial->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_ModificaApuracaoParcialClick);
    ui::on(B_ExcluiApuracaoParcial->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_ExcluiApuracaoParcialClick);
    ui::on(Adiciona1->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_IncluiApuracaoParcialClick);
    ui::on(Modifica1->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_ModificaApuracaoParcialClick);
    ui::on(Exclui1->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_ExcluiApuracaoParcialClick);
    ui::on(v->OnDblClick, this, &TF_ApuracaoIcmsIPIDetalhe::B_ModificaApuracaoParcialClick);

    // The partial form lives as long as the workbench.
    F_ApuracaoIcmsIPIDetalheApuracaoParcial = ui::CreateForm<TF_ApuracaoIcmsIPIDetalheApuracaoParcial>(this);
}

void TF_ApuracaoIcmsIPIDetalhe::reabreParciais() {
    Q_ApuracaoParcial.Close();
    Q_ApuracaoParcial.ParamByName("id_apuracao_icms_principal").AsFloat(idApuracao());
    Q_ApuracaoParcial.Open();
}

void TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialAfterOpen(db::Query& q) {
    for (const char* campo :
         {"ESTORNO_CREDITO", "ESTORNO_DEBITO", "SALDO_CREDOR_PERIODO_ANTERIOR", "DEDUCAO", "IMPOSTO_RECOLHER",
          "SALDO_CREDOR_TRANSPORTAR", "VALOR_SAIDA", "VALOR_ENTRADA", "SALDO_DEVEDOR", "TOTAL_DEBITO", "TOTAL_CREDITO",
          "VALOR_OUTROS_CREDITOS", "VALOR_OUTROS_DEBITOS", "SUBTOTAL_CREDITO"})
        q.FieldByName(campo).SetDisplayFormat(",0.00");
}

void TF_ApuracaoIcmsIPIDetalhe::B_IncluiApuracaoParcialClick(ui::Object*) {
    // The new row takes the month's dates (its new-row step), so the form's date edits show them.
    F_ApuracaoIcmsIPIDetalheApuracaoParcial->NovoRegistro(Q_ApuracaoParcial);
    reabreResumo();
}

void TF_ApuracaoIcmsIPIDetalhe::B_ModificaApuracaoParcialClick(ui::Object*) {
    if (!Q_ApuracaoParcial.Active() || Q_ApuracaoParcial.IsEmpty()) return;
    // The grid's double click comes here whatever the month's state: a partial of a closed month
    // (closed with it) is shown to be seen and printed, and its save would rewrite a closed row.
    const bool fechada =
        !ApuracaoFechada(idApuracao()) || !ApuracaoFechada(Q_ApuracaoParcial.FieldByName("ID_APURACAO_ICMS").AsFloat());
    F_ApuracaoIcmsIPIDetalheApuracaoParcial->AlteraRegistro(Q_ApuracaoParcial, fechada);
    QryResumo.Close();
    Q_ApuracaoParcial.Close();
    reabreResumo();
    reabreParciais();
}

void TF_ApuracaoIcmsIPIDetalhe::B_ExcluiApuracaoParcialClick(ui::Object*) {
    if (!Q_ApuracaoParcial.Active() || Q_ApuracaoParcial.IsEmpty()) return;
    F_ApuracaoIcmsIPIDetalheApuracaoParcial->ExcluiRegistro(Q_ApuracaoParcial, true, 0);
    reabreResumo();
}

void TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialNewRecord(db::Query& q) {
    // 1.
    q.FieldByName("ID_APURACAO_ICMS").AsFloat(ProximoSequencial("NORDA_FIS.SQ_APURACAO_ICMS"));
    for (const char* campo : {"VALOR_SAIDA_SUBST", "VALOR_ENTRADA_SUBST", "ESTORNO_CREDITO", "ESTORNO_DEBITO",
                              "SALDO_CREDOR_PERIODO_ANTERIOR", "DEDUCAO", "IMPOSTO_RECOLHER",
                              "SALDO_CREDOR_TRANSPORTAR", "VALOR_SAIDA", "VALOR_ENTRADA", "TOTAL_DEBITO",
                              "TOTAL_CREDITO", "TIPO_ESCRITURACAO", "SALDO_DEVEDOR", "ATIVIDADE_PREPONDERANTE"})
        q.FieldByName(campo).AsInteger(0);
    q.FieldByName("TIPO").AsString("P");
    q.FieldByName("DATA_INICIAL").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    q.FieldByName("DATA_FINAL").AsDateTime(MainTable->FieldByName("DATA_FINAL").AsDateTime());
}

void TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialAfterInsert(db::Query& q) {
    // 2.
    q.FieldByName("ID_APURACAO_ICMS_PRINCIPAL").AsFloat(idApuracao());
    for (const char* campo : {"GERA_BLOCO_1400", "GERA_BLOCO_K", "UTILIZA_DATA_AVERBACAO_1100",
                              "ATIVIDADE_PREPONDERANTE", "NOME_CONTADOR", "CPF_CONTADOR", "CRC_CONTADOR"})
        q.FieldByName(campo).AsVariant(MainTable->FieldByName(campo).AsVariant());
    q.FieldByName("CODIGO_EMPRESA").AsInteger(lista().QryEmpresa.FieldByName("CODIGO_EMPRESA").AsInteger());
}

void TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialBeforePost(db::Query& q) {
    // 1.
    if (editando(*MainTable)) {
        Grava();
        MainTable->Edit();
    }
    // 2. to 4.
    const text::DateTime inicio = q.FieldByName("DATA_INICIAL").AsDateTime();
    const text::DateTime fim = q.FieldByName("DATA_FINAL").AsDateTime();
    const text::DateTime inicioPrincipal = MainTable->FieldByName("DATA_INICIAL").AsDateTime();
    const text::DateTime fimPrincipal = MainTable->FieldByName("DATA_FINAL").AsDateTime();
    if (inicio < inicioPrincipal || inicio > fimPrincipal || fim < inicioPrincipal || fim > fimPrincipal)
        recusaPeriodo("Não é permitido informar um período que não esteja dentro do período da Apuração Principal! "
                      "Por favor, verifique!");
    if (inicio == inicioPrincipal && fim == fimPrincipal)
        recusaPeriodo("Não é permitido informar um período parcial que seja igual ao da Apuração Principal! Por "
                      "favor, verifique!");
    if (inicio > fim) recusaPeriodo("Período Inválido! Data Inicial maior que a Data Final! Por favor, verifique!");
    // 5. Periods that share a day overlap.
    {
        db::Query s("Data_Base");
        s.SQL = R"(SELECT count(*) QTDE
  FROM norda_fis.apuracao_icms t
 WHERE t.codigo_empresa = :codigo_empresa
   AND t.tipo = 'P'
   AND t.id_apuracao_icms <> :id_apuracao_icms
   AND EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r WHERE r.id_apuracao_icms_parcial = t.id_apuracao_icms)
   AND (CAST(:data_inicial AS date) BETWEEN CAST(t.data_inicial AS date) AND CAST(t.data_final AS date)
        OR CAST(:data_final AS date) BETWEEN CAST(t.data_inicial AS date) AND CAST(t.data_final AS date)
        OR CAST(t.data_inicial AS date) BETWEEN CAST(:data_inicial AS date) AND CAST(:data_final AS date)
        OR CAST(t.data_final AS date) BETWEEN CAST(:data_inicial AS date) AND CAST(:data_final AS date)))";
        s.ParamByName("codigo_empresa").AsInteger(q.FieldByName("CODIGO_EMPRESA").AsInteger());
        s.ParamByName("id_apuracao_icms").AsFloat(q.FieldByName("ID_APURACAO_ICMS").AsFloat());
        s.ParamByName("data_inicial").AsDateTime(inicio);
        s.ParamByName("data_final").AsDateTime(fim);
        s.Open();
        if (s.FieldByName("QTDE").AsInteger() > 0)
            recusaPeriodo("Já existe Apuração Parcial para o Período Informado! Por favor, verifique!");
    }
    // 6.
    const text::DateParts partes = text::splitDateTime(inicio);
    q.FieldByName("ANO").AsInteger(partes.year);
    q.FieldByName("MES").AsInteger(partes.month);
    // 7.
    if (!q.FieldByName("ID_APURACAO_ICMS").IsNull()) F_ApuracaoIcmsIPIDetalheApuracaoParcial->CopiaResultadoIcms();
}

void TF_ApuracaoIcmsIPIDetalhe::GravaRelacionamentoParcial() {
    db::Query q("Data_Base");
    q.SQL = R"(BEGIN
  UPDATE norda_fis.relacionamento_apuracao_icms
     SET id_apuracao_icms_principal = :id_apuracao_icms_principal
   WHERE id_apuracao_icms_parcial = :id_apuracao_icms_parcial;
  INSERT INTO norda_fis.relacionamento_apuracao_icms (id_relacionamento_apuracao, id_apuracao_icms_parcial,
                                                      id_apuracao_icms_principal)
  SELECT nextval('norda_fis.sq_relaciona_apuracao_icms'), :id_apuracao_icms_parcial, :id_apuracao_icms_principal
    FROM dual
   WHERE NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms
                      WHERE id_apuracao_icms_parcial = :id_apuracao_icms_parcial);
END;)";
    q.ParamByName("id_apuracao_icms_principal").AsFloat(idApuracao());
    q.ParamByName("id_apuracao_icms_parcial").AsFloat(Q_ApuracaoParcial.FieldByName("ID_APURACAO_ICMS").AsFloat());
    q.ExecSQL();
}

void TF_ApuracaoIcmsIPIDetalhe::Q_ApuracaoParcialBeforeDelete(db::Query& q) {
    db::Query bloco("Data_Base");
    bloco.SQL = sqlExcluiParcial();
    bloco.ParamByName("P_ID_APURACAO_PARCIAL").AsFloat(q.FieldByName("ID_APURACAO_ICMS").AsFloat());
    bloco.ParamByName("P_ID_APURACAO_ICMS").AsFloat(q.FieldByName("ID_APURACAO_ICMS_PRINCIPAL").AsFloat());
    bloco.ExecSQL();
}

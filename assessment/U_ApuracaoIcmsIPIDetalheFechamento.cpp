// Closing and reopening a month ("Fechar" / "Reabrir"): the order of the months, the payment data
// of every tax with an amount to pay, and the writes of each mode, done in one transaction so that a
// failure leaves the month as it was in the database and in the window.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/Strings.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The closing copies these totals into the row: column of the row, column of the totals.
constexpr std::pair<const char*, const char*> kTotaisFechamento[] = {
    {"SALDO_CREDOR_PERIODO_ANTERIOR", "SALDO_CREDOR_ICMS"},
    {"SALDO_CREDOR_TRANSPORTAR", "SALDOCR_TRANS_SEGUINTE_ICMS"},
    {"TOTAL_DEBITO", "TOTAL_DEBITO_IMPOSTO_ICMS"},
    {"TOTAL_CREDITO", "TOTAL_CREDITO_IMPOSTO_ICMS"},
    {"SALDO_DEVEDOR", "SALDO_DEVEDOR_ICMS"},
    {"IMPOSTO_RECOLHER", "IMPOSTO_RECOLHER_ICMS"},
    {"DEDUCAO", "DEDUCAO_ICMS"},
    {"ESTORNO_CREDITO", "ESTORNOS_CREDITO_ICMS"},
    {"ESTORNO_DEBITO", "ESTORNOS_DEBITO_ICMS"},
    {"VALOR_SAIDA", "VALOR_IMPOSTO_ICMS_DEBITO"},
    {"VALOR_ENTRADA", "VALOR_IMPOSTO_ICMS_CREDITO"},
};

[[noreturn]] void recusa(const std::string& texto) {
    throw std::runtime_error(texto);
}

bool positivo(const db::Field& f) {
    const text::Decimal v = f.AsDecimal();
    return !f.IsNull() && !v.isZero() && !v.isNegative();
}

// The three payment fields of a row: obligation, revenue code, due date; which one is missing first.
const char* faltaPagamento(db::Query& q) {
    const db::Field& obrigacao = q.FieldByName("ID_TABELA_OBRIGACAO_ICMS");
    if (obrigacao.IsNull() || obrigacao.AsDecimal().isZero()) return "o Código Obrigação";
    if (text::Trim(q.FieldByName("CODIGO_RECEITA_EFD").AsString()).empty()) return "o Código Receita";
    if (q.FieldByName("DATA_VENCIMENTO_RECOLHER").IsNull()) return "a Data do Vencimento do recolhimento";
    return nullptr;
}

// What a state's guides of the month's partials leave to the month's own guide of that state.
#define RESTO_DAS_PARCIAIS(tabela, valor, filtro)                                                              \
    "SELECT CAST(:valor AS numeric) - coalesce(sum(" valor "), 0) AS resta"                                   \
    "  FROM norda_fis.relacionamento_apuracao_icms r"                                                         \
    "  JOIN " tabela " p ON p.id_apuracao_icms = r.id_apuracao_icms_parcial"                                 \
    " WHERE r.id_apuracao_icms_principal = :id_apuracao_icms AND p.uf = CAST(:uf AS varchar)" filtro        \
    "   AND " valor " > 0"
constexpr const char* kRestoST = RESTO_DAS_PARCIAIS("norda_fis.apuracao_icms_st", "coalesce(p.imposto_recolher, 0)", "");
constexpr const char* kRestoDIFAL =
    RESTO_DAS_PARCIAIS("norda_fis.apuracao_difal", "coalesce(p.imposto_recolher, 0)", " AND p.origem = 'D'");
constexpr const char* kRestoFCP =
    RESTO_DAS_PARCIAIS("norda_fis.apuracao_difal", "coalesce(p.imposto_recolher, 0)", " AND p.origem = 'F'");
#undef RESTO_DAS_PARCIAIS

// The row's values of some fields, to put back when a transaction that changed them fails.
struct Lembranca {
    db::Query& q;
    std::vector<std::pair<std::string, db::Variant>> valores;
    Lembranca(db::Query& query, std::initializer_list<const char*> campos) : q(query) {
        for (const char* c : campos)
            valores.emplace_back(c, q.FieldByName(c).AsVariant());
    }
    void devolve() {
        if (!q.Active()) return;
        if (q.State() == db::DataSetState::Browse) q.Edit();
        for (const auto& [campo, valor] : valores)
            q.FieldByName(campo).AsVariant(valor);
    }
};

} // namespace

bool TF_ApuracaoIcmsIPIDetalhe::ExisteApuracaoAnterior(text::DateTime dataInicial) {
    db::Query q("Data_Base");
    q.SQL = "SELECT 1 FROM norda_fis.apuracao_icms WHERE id_apuracao_icms <> :id_apuracao_icms "
            "AND codigo_empresa = :codigo_empresa AND tipo = 'P' AND Data_Final < :Data_Inicial "
            "AND Data_Fechamento IS NULL";
    q.ParamByName("id_apuracao_icms").AsFloat(idApuracao());
    q.ParamByName("codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    q.ParamByName("Data_Inicial").AsDateTime(dataInicial);
    q.Open();
    return !q.IsEmpty();
}

bool TF_ApuracaoIcmsIPIDetalhe::ExisteApuracaoPosterior(text::DateTime dataFinal) {
    db::Query q("Data_Base");
    q.SQL = "SELECT 1 FROM norda_fis.apuracao_icms WHERE id_apuracao_icms <> :id_apuracao_icms "
            "AND codigo_empresa = :codigo_empresa AND tipo = 'P' AND Data_Inicial > :Data_Final "
            "AND Data_Fechamento IS NOT NULL";
    q.ParamByName("id_apuracao_icms").AsFloat(idApuracao());
    q.ParamByName("codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    q.ParamByName("Data_Final").AsDateTime(dataFinal);
    q.Open();
    return !q.IsEmpty();
}

bool TF_ApuracaoIcmsIPIDetalhe::ExisteApuracaoAnteriorDataFechamento() {
    db::Query q("Data_Base");
    q.SQL = "SELECT 1 FROM norda_fis.apuracao_icms WHERE id_apuracao_icms <> :id_apuracao_icms "
            "AND codigo_empresa = :codigo_empresa AND tipo = 'P' AND Data_Final < :Data_Inicial "
            "AND Data_Fechamento > :p_data_apuracao";
    q.ParamByName("id_apuracao_icms").AsFloat(idApuracao());
    q.ParamByName("codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    q.ParamByName("Data_Inicial").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    const db::Field& apuracao = MainTable->FieldByName("DATA_APURACAO");
    if (apuracao.IsNull())
        q.ParamByName("p_data_apuracao").Clear(db::FieldType::DateTime);
    else
        q.ParamByName("p_data_apuracao").AsDateTime(apuracao.AsDateTime());
    q.Open();
    return !q.IsEmpty();
}

void TF_ApuracaoIcmsIPIDetalhe::btnReabrirClick(ui::Object*) {
    verificaPermissao();
    // 1. The payment data typed into the state panels is stored first, whatever follows.
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL, &Q_ResumoFCP, &Q_ResumoFundersul})
        if (q->Active() && !q->IsEmpty() &&
            (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert))
            q->Post();
    // 2.
    if (ReabrirOuFechar(idApuracao()) == "Fechar")
        fechaApuracao();
    else
        reabreApuracao();
    // 6.
    estadoAposFechamento();
}

void TF_ApuracaoIcmsIPIDetalhe::verificaPagamentos() {
    // 3. Own ICMS: only an amount to pay needs its payment data.
    if (!QryResumo.Active()) reabreResumo();
    verificaPagamentoProprio(QryResumo, *MainTable);
    // 4. to 6.
    // A month's figures cover its partials' days; each partial's guide of a state is one of the
    // month's obligations, and the month's own guide pays what they leave.
    verificaPagamentoEstados(Q_ResumoIcmsST, "IMPOSTO_RECOLHER_ICMS", "ICMS ST", kRestoST, idApuracao());
    verificaPagamentoEstados(Q_ResumoDIFAL, "IMPOSTO_RECOLHER", "DIFAL", kRestoDIFAL, idApuracao());
    verificaPagamentoEstados(Q_ResumoFCP, "IMPOSTO_RECOLHER", "FCP", kRestoFCP, idApuracao());
}

void TF_ApuracaoIcmsIPIDetalhe::verificaPagamentoProprio(db::Query& resumo, db::Query& linha) {
    if (positivo(resumo.FieldByName("IMPOSTO_RECOLHER_ICMS")))
        if (const char* falta = faltaPagamento(linha))
            recusa(std::string("Operação não permitida! Por favor informe ") + falta + " para o ICMS Próprio.");
}

void TF_ApuracaoIcmsIPIDetalhe::verificaPagamentoEstados(db::Query& q, const char* campo, const std::string& imposto,
                                                          const char* parciais, double idApuracao) {
    if (!q.Active()) return;
    auto resta = [&](const db::Field& valor) {
        if (!parciais) return true;
        db::Query r("Data_Base");
        r.SQL = parciais;
        r.ParamByName("valor").AsDecimal(valor.AsDecimal());
        r.ParamByName("uf").AsString(q.FieldByName("UF").AsString());
        r.ParamByName("id_apuracao_icms").AsFloat(idApuracao);
        r.Open();
        return positivo(r.FieldByName("RESTA"));
    };
    // The panels are detached during the walk, and the query is back on its first row afterwards.
    q.DisableControls();
    std::string erro;
    try {
        for (q.First(); !q.Eof() && erro.empty(); q.Next())
            if (positivo(q.FieldByName(campo)) && resta(q.FieldByName(campo)))
                if (const char* falta = faltaPagamento(q))
                    erro = std::string("Operação não permitida! Por favor informe ") + falta + " para o " + imposto +
                           " (" + q.FieldByName("UF").AsString() + ").";
        q.First();
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    if (!erro.empty()) recusa(erro);
}

void TF_ApuracaoIcmsIPIDetalhe::fechaApuracao() {
    // 3.1.
    const text::DateTime inicio =
        dtpDataInicial->Date().value_or(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    if (ExisteApuracaoAnterior(inicio)) recusa("Operação não permitida! Existem períodos anteriores em aberto.");
    // A month never run has nothing to close, and the next check would pass on the missing date.
    if (MainTable->FieldByName("DATA_APURACAO").IsNull())
        recusa("Operação não permitida! O período ainda não foi apurado. Por favor clique em Apurar antes de fechar "
               "a apuração.");
    // 3.2.
    if (ExisteApuracaoAnteriorDataFechamento())
        recusa("Operação não permitida! Por favor apure novamente o período pois existem lançamentos anteriores "
               "fechados após a apuração atual.");
    // 3.3. to 3.6., on the figures as the database holds them now.
    reabreResumo();
    verificaPagamentos();
    // 3.7.
    const auto estado = MainTable->State();
    if (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert) {
        AtualizaBotoesFechamento();
        return;
    }
    // 3.8.
    const text::DateParts partes = text::splitDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    MainTable->FieldByName("ANO").AsInteger(partes.year);
    MainTable->FieldByName("MES").AsInteger(partes.month);
    if (idApuracao() == 0) {
        AtualizaBotoesFechamento();
        return;
    }
    // 3.9.
    AtualizaBotoesFechamento();
    Lembranca antes(*MainTable, {"DATA_FECHAMENTO", "USUARIO_FECHAMENTO", "SALDO_CREDOR_PERIODO_ANTERIOR",
                                 "SALDO_CREDOR_TRANSPORTAR", "TOTAL_DEBITO", "TOTAL_CREDITO", "SALDO_DEVEDOR",
                                 "IMPOSTO_RECOLHER", "DEDUCAO", "ESTORNO_CREDITO", "ESTORNO_DEBITO", "VALOR_SAIDA",
                                 "VALOR_ENTRADA"});
    const int id = static_cast<int>(idApuracao());
    auto depois = OnCommit;
    try {
        // 3.10. and 3.11. with the partials' stamps of 6.3: the row, the IPI row, the state rows'
        // totals and the partials are written and committed together, or not at all.
        db::Transaction transacao(MainTable->database());
        // No other clerk closes or runs the month meanwhile; its state is read again under the lock.
        if (const auto por = travaFechamento(id)) recusa("Operação não permitida! A apuração já foi fechada por " + *por + ".");
        reabreResumo();
        MainTable->FieldByName("DATA_FECHAMENTO").AsDateTime(RetornaDataServidor());
        MainTable->FieldByName("USUARIO_FECHAMENTO").AsString(RetornaUsuario());
        for (const auto& [campo, total] : kTotaisFechamento)
            MainTable->FieldByName(campo).AsDecimal(QryResumo.FieldByName(total).AsDecimal());
        OnCommit = [&](bool excluindo) {
            if (depois) depois(excluindo);
            // The stamp and the totals, which no save writes.
            std::string sql = "UPDATE norda_fis.apuracao_icms SET usuario_fechamento = :usuario_fechamento, "
                              "data_fechamento = :data_fechamento";
            for (const auto& [campo, total] : kTotaisFechamento)
                sql += std::string(", ") + campo + " = :" + campo;
            db::Query fecha("Data_Base");
            fecha.SQL = sql + " WHERE id_apuracao_icms = :id_apuracao_icms";
            fecha.ParamByName("usuario_fechamento").AsString(MainTable->FieldByName("USUARIO_FECHAMENTO").AsString());
            fecha.ParamByName("data_fechamento").AsDateTime(MainTable->FieldByName("DATA_FECHAMENTO").AsDateTime());
            for (const auto& [campo, total] : kTotaisFechamento)
                fecha.ParamByName(campo).AsDecimal(MainTable->FieldByName(campo).AsDecimal());
            fecha.ParamByName("id_apuracao_icms").AsInteger(id);
            fecha.ExecSQL();
            GravaAtualizaApuracaoIPI(id, MainTable->FieldByName("DATA_APURACAO").AsDateTime());
            GravaAtualizaApuracaoIcmsST();
            GravaAtualizaApuracaoDIFAL();
            for (const char* sql :
                 {"UPDATE norda_fis.apuracao_icms SET data_fechamento = :data_fechamento, usuario_fechamento = "
                  ":usuario_fechamento WHERE id_apuracao_icms IN (SELECT r.id_apuracao_icms_parcial FROM "
                  "norda_fis.relacionamento_apuracao_icms r WHERE r.id_apuracao_icms_principal = :id_apuracao_icms)",
                  "UPDATE norda_fis.apuracao_ipi SET data_fechamento = :data_fechamento, usuario_fechamento = "
                  ":usuario_fechamento WHERE id_apuracao_ipi IN (SELECT r.id_apuracao_icms_parcial FROM "
                  "norda_fis.relacionamento_apuracao_icms r WHERE r.id_apuracao_icms_principal = :id_apuracao_ipi)"}) {
                db::Query q("Data_Base");
                q.SQL = sql;
                q.ParamByName("data_fechamento").AsDateTime(MainTable->FieldByName("DATA_FECHAMENTO").AsDateTime());
                q.ParamByName("usuario_fechamento").AsString(MainTable->FieldByName("USUARIO_FECHAMENTO").AsString());
                q.ParamByName(std::string(sql).find(":id_apuracao_ipi") != std::string::npos ? "id_apuracao_ipi"
                                                                                            : "id_apuracao_icms")
                    .AsInteger(id);
                q.ExecSQL();
            }
        };
        Grava();
        OnCommit = depois;
        transacao.commit();
    } catch (...) {
        // Rolled back by now: the month stays open, the row back in edit without the stamp, and the
        // state panels show what the database holds.
        OnCommit = depois;
        antes.devolve();
        reabreResumo();
        for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL})
            reabreResultado(*q);
        AtualizaBotoesFechamento();
        throw;
    }
    for (db::Query* q : {&Q_ResumoIcmsST, &Q_ResumoDIFAL})
        reabreResultado(*q);
    // 3.12.
    if (MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
    // 3.13.
    AtualizaBotoesFechamento();
}

void TF_ApuracaoIcmsIPIDetalhe::reabreApuracao() {
    // 4.1.
    if (text::splitDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime()).year < 2012)
        recusa("Operação não permitida! Só é possível reabrir a apuração apartir do ano de 2012.");
    // 4.2.
    const text::DateTime fim = dtpDataFinal->Date().value_or(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    if (ExisteApuracaoPosterior(fim))
        recusa("Operação não permitida! Existem períodos de apuração posterior ao atual já fechados.");
    // 4.3. and 4.4. The stamps of the month, its partials and their IPI rows are cleared, and the
    // row is saved cleared with them: leaving the window without saving keeps what the database has.
    const int id = static_cast<int>(idApuracao());
    Lembranca antes(*MainTable, {"DATA_FECHAMENTO", "USUARIO_FECHAMENTO"});
    try {
        db::Transaction transacao(MainTable->database());
        for (const char* sql :
             {"UPDATE NORDA_FIS.APURACAO_ICMS SET USUARIO_FECHAMENTO = NULL, DATA_FECHAMENTO = NULL WHERE "
              "ID_APURACAO_ICMS IN (SELECT ID_APURACAO_ICMS_PARCIAL FROM NORDA_FIS.RELACIONAMENTO_APURACAO_ICMS "
              "WHERE ID_APURACAO_ICMS_PRINCIPAL = :ID_APURACAO_ICMS UNION SELECT :ID_APURACAO_ICMS FROM DUAL)",
              "UPDATE NORDA_FIS.APURACAO_IPI SET USUARIO_FECHAMENTO = NULL, DATA_FECHAMENTO = NULL WHERE "
              "ID_APURACAO_IPI IN (SELECT ID_APURACAO_ICMS_PARCIAL FROM NORDA_FIS.RELACIONAMENTO_APURACAO_ICMS "
              "WHERE ID_APURACAO_ICMS_PRINCIPAL = :ID_APURACAO_IPI UNION SELECT :ID_APURACAO_IPI FROM DUAL)"}) {
            db::Query q("Data_Base");
            q.SQL = sql;
            q.ParamByName(std::string(sql).find(":ID_APURACAO_IPI") != std::string::npos ? "ID_APURACAO_IPI"
                                                                                        : "ID_APURACAO_ICMS")
                .AsInteger(id);
            q.ExecSQL();
        }
        if (MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
        MainTable->FieldByName("DATA_FECHAMENTO").Clear();
        MainTable->FieldByName("USUARIO_FECHAMENTO").Clear();
        Grava();
        transacao.commit();
    } catch (...) {
        antes.devolve();
        AtualizaBotoesFechamento();
        throw;
    }
    if (MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
    // 4.5.
    AtualizaBotoesFechamento();
}

// 5.
void TF_ApuracaoIcmsIPIDetalhe::AtualizaBotoesFechamento() {
    const bool aberta = ApuracaoFechada(idApuracao());
    for (ui::Object* o : std::initializer_list<ui::Object*>{btnApurar, B_IncluiApuracaoParcial,
                                                            B_ModificaApuracaoParcial, B_ExcluiApuracaoParcial,
                                                            Adiciona1, Modifica1, Exclui1})
        Habilita(o, aberta);
    btnReabrir->SetCaption(ReabrirOuFechar(idApuracao()));
}

// 6.
void TF_ApuracaoIcmsIPIDetalhe::estadoAposFechamento() {
    const bool aberta = ApuracaoFechada(idApuracao());
    const bool fechar = btnReabrir->Caption() == "Fechar";
    // 6.1.
    for (ui::Object* o : std::initializer_list<ui::Object*>{chkRegistro1400, rdgRegistro1100, chkConsideracao1105_1110})
        Habilita(o, aberta);
    Habilita(CK_GeraRegistro_c197, chkConsideracao1105_1110->Enabled());
    for (ui::Control* c : std::initializer_list<ui::Control*>{CK_SaidaCreditoRegistro_e110, CK_SaidaRegistro_e111,
                                                              CK_DevolucaoSaidaDebito_e110,
                                                              CK_DevolucaoSaidaCredito_e110, CK_DevolucaoSaida_e111})
        Habilita(c, CK_GeraRegistro_c197->Enabled());
    habilitaDevolucoes();
    // 6.2.
    campoEditavel(dtpDataInicial, !(btnReabrir->Caption() == "Reabrir"));
    // 6.3. The partials were stamped with the closing, in its transaction.
    // 6.4.
    auto aPagar = [&](db::Query& q, const char* campo) {
        return fechar && q.Active() && !q.IsEmpty() && positivo(q.FieldByName(campo));
    };
    AtivaDesativaCampos("ST", aPagar(Q_ResumoIcmsST, "IMPOSTO_RECOLHER_ICMS"));
    AtivaDesativaCampos("DIFAL", aPagar(Q_ResumoDIFAL, "IMPOSTO_RECOLHER_DIFAL"));
    AtivaDesativaCampos("FCP", aPagar(Q_ResumoFCP, "IMPOSTO_RECOLHER_DIFAL"));
    AtivaDesativaCampos("FUNDERSUL", aPagar(Q_ResumoFundersul, "VALOR"));
    AtivaDesativaCampos("ICMS", aPagar(QryResumo, "IMPOSTO_RECOLHER_ICMS"));
    AtivaDesativaCampos("PARAMETROS", fechar);
    // 6.5.
    for (ui::Object* o :
         std::initializer_list<ui::Object*>{B_IncluiApuracaoParcial, B_ExcluiApuracaoParcial, Adiciona1, Exclui1})
        Habilita(o, aberta);
    const bool blocoK = aberta && chkGeraBlocoK->Checked();
    for (ui::Control* c : std::initializer_list<ui::Control*>{gbBlocoK, rdgBlocoKCompleto, rdgTipoDocBlocoK})
        Habilita(c, blocoK);
}

#include "declarations/dief/U_ExportarDIEFDetImpostosDevidos.h"

#include "assessment/Exportadores.h"
#include "declarations/dief/U_ExportacaoDIEF.h"
#include "frame/U_RotinasBanco.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

TF_ExportarDIEFDetImpostosDevidos* F_ExportarDIEFDetImpostosDevidos = nullptr;

namespace {

db::DataSource& fonte() {
    if (!F_ExportacaoDIEF) throw std::logic_error("the annex III dialog edits the rows of the DIEF window");
    return F_ExportacaoDIEF->DS_AnexoIII;
}

db::Query& linha() {
    return F_ExportacaoDIEF->Q_AnexoIII;
}

void informa(const char* texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Information, ui::mbOK);
}

text::Decimal valor(const db::Field& f) {
    return f.IsNull() ? text::Decimal() : f.AsDecimal();
}

} // namespace

TF_ExportarDIEFDetImpostosDevidos::TF_ExportarDIEFDetImpostosDevidos(ui::Component* owner, std::string_view name)
    : TF_DetailGrid5(owner, name) {
    SetCaption("Detalhes Impostos Devidos no Mês Referência");
    SetWidth(520);
    SetHeight(250);
    db::DataSource* ds = &fonte();
    auto rotulo = [this](const char* nome, const char* texto, int top) {
        auto* l = new ui::Label(this, nome, texto);
        l->SetLeft(16);
        l->SetTop(top + 3);
        return l;
    };
    rotulo("lblReferencia", "Referência", 60);
    dbtReferencia = new ui::DBText(this, "dbtReferencia", ds, "REFERENCIA");
    dbtReferencia->SetBounds(110, 63, 100, 17);
    rotulo("lblReceita", "Receita", 88);
    dbeReceita = new ui::DBEdit(this, "dbeReceita", ds, "CODIGO");
    dbeReceita->SetBounds(110, 86, 70, 21);
    btnBuscaReceita = new ui::SpeedButton(this, "btnBuscaReceita");
    btnBuscaReceita->SetCaption("...");
    btnBuscaReceita->SetBounds(182, 86, 23, 21);
    dbtReceita = new ui::DBText(this, "dbtReceita", ds, "DESCRICAO");
    dbtReceita->SetBounds(212, 89, 290, 17);
    rotulo("lblValor", "Valor", 116);
    dbeValor = new ui::DBEdit(this, "dbeValor", ds, "VALOR");
    dbeValor->SetBounds(110, 114, 120, 21);
    rotulo("lblRessarcimento", "Ressarcimento", 144);
    dbeRessarcimento = new ui::DBEdit(this, "dbeRessarcimento", ds, "RESSARCIMENTO");
    dbeRessarcimento->SetBounds(110, 142, 120, 21);
    rotulo("lblTotal", "Total", 172);
    dbtTotal = new ui::DBText(this, "dbtTotal", ds, "VALOR_TOTAL");
    dbtTotal->SetBounds(110, 175, 120, 17);
    FirstTabField = dbeReceita;

    ui::on(btnBuscaReceita->OnClick, this, &TF_ExportarDIEFDetImpostosDevidos::btnBuscaReceitaClick);
    ui::on(dbeReceita->OnExit, this, &TF_ExportarDIEFDetImpostosDevidos::dbeReceitaExit);
    ui::on(dbeValor->OnExit, this, &TF_ExportarDIEFDetImpostosDevidos::dbeValorExit);
    ui::on(dbeRessarcimento->OnExit, this, &TF_ExportarDIEFDetImpostosDevidos::dbeRessarcimentoExit);
}

void TF_ExportarDIEFDetImpostosDevidos::btnBuscaReceitaClick(ui::Object*) {
    const db::Variant codigo = frame::F_PesquisaGlobal5->Open(
        "SELECT CODIGO AS \"Código\", DESCRICAO AS \"Descrição\" FROM NORDA_FIS.DIEF_OUTRAS_OBRIGACOES", 1, 2, 3,
        frame::pgWordSearch, "");
    db::Query& q = linha();
    if (q.State() == db::DataSetState::Browse) q.Edit();
    if (codigo.isNull()) {
        q.FieldByName("CODIGO").Clear();
        return;
    }
    q.FieldByName("CODIGO").AsVariant(codigo);
    ValidaReceita();
}

void TF_ExportarDIEFDetImpostosDevidos::dbeReceitaExit(ui::Object*) {
    db::Query& q = linha();
    const db::Field& codigo = q.FieldByName("CODIGO");
    const long novo = codigo.IsNull() ? 0 : static_cast<long>(codigo.AsInteger());
    const db::Variant antes = codigo.OldValue();
    const long velho = antes.isNull() ? 0 : static_cast<long>(antes.toInt());
    if (text::Trim(dbeReceita->Text()).empty()) {
        for (const char* c : {"ID_DIEF_OUTRAS_OBRIGACOES", "CODIGO", "DESCRICAO"})
            q.FieldByName(c).Clear();
        return;
    }
    if (novo != velho) ValidaReceita();
}

void TF_ExportarDIEFDetImpostosDevidos::ValidaReceita() {
    db::Query& q = linha();
    db::Query repetido("Data_Base");
    repetido.SQL = "SELECT COUNT(*) AS n FROM norda_fis.dief_anexo_iii x"
                   " JOIN norda_fis.dief_outras_obrigacoes o ON o.id_dief_outras_obrigacoes = x.id_dief_outras_obrigacoes"
                   " WHERE x.id_apuracao_icms = :ID_APURACAO_ICMS AND o.codigo = :CODIGO";
    repetido.ParamByName("ID_APURACAO_ICMS").AsVariant(q.FieldByName("ID_APURACAO_ICMS").AsVariant());
    repetido.ParamByName("CODIGO").AsVariant(q.FieldByName("CODIGO").AsVariant());
    repetido.Open();
    if (repetido.FieldByName("N").AsInteger() > 0) {
        informa("Código da Receita, já informado no Anexo III !");
        if (dbeReceita->CanFocus()) dbeReceita->SetFocus();
        ui::Abort();
    }
    db::Query receita("Data_Base");
    receita.SQL = "SELECT id_dief_outras_obrigacoes, codigo, descricao FROM norda_fis.dief_outras_obrigacoes"
                  " WHERE codigo = :CODIGO";
    receita.ParamByName("CODIGO").AsVariant(q.FieldByName("CODIGO").AsVariant());
    receita.Open();
    // A code not in the table keeps the row's earlier revenue.
    if (receita.IsEmpty()) return;
    for (const char* c : {"ID_DIEF_OUTRAS_OBRIGACOES", "CODIGO", "DESCRICAO"})
        q.FieldByName(c).AsVariant(receita.FieldByName(c).AsVariant());
}

void TF_ExportarDIEFDetImpostosDevidos::CalculaTotal() {
    db::Query& q = linha();
    q.FieldByName("VALOR_TOTAL").AsDecimal(valor(q.FieldByName("VALOR")) - valor(q.FieldByName("RESSARCIMENTO")));
}

void TF_ExportarDIEFDetImpostosDevidos::dbeValorExit(ui::Object*) {
    CalculaTotal();
}

void TF_ExportarDIEFDetImpostosDevidos::dbeRessarcimentoExit(ui::Object*) {
    CalculaTotal();
}

void TF_ExportarDIEFDetImpostosDevidos::B_GravaClick(ui::Object* Sender) {
    if (text::Trim(dbeReceita->Text()).empty()) {
        informa("Informe o Campo Receita! ");
        if (dbeReceita->CanFocus()) dbeReceita->SetFocus();
        return;
    }
    TF_DetailGrid5::B_GravaClick(Sender);
}

// ---- On the DIEF window ---------------------------------------------------------------------------

namespace {

// The dialog lives for one button: its global is cleared and it is freed also when the run raises.
template <class Acao> void comDialogo(TF_ExportacaoDIEF* dono, Acao acao) {
    F_ExportarDIEFDetImpostosDevidos = ui::CreateForm<TF_ExportarDIEFDetImpostosDevidos>(dono);
    struct Libera {
        ~Libera() {
            TF_ExportarDIEFDetImpostosDevidos* d = F_ExportarDIEFDetImpostosDevidos;
            F_ExportarDIEFDetImpostosDevidos = nullptr;
            delete d;
        }
    } libera;
    acao(*F_ExportarDIEFDetImpostosDevidos);
}

} // namespace

void TF_ExportacaoDIEF::btnIncluirAnexoIIIClick(ui::Object*) {
    comDialogo(this, [this](TF_ExportarDIEFDetImpostosDevidos& d) { d.NovoRegistro(Q_AnexoIII); });
}

void TF_ExportacaoDIEF::btnAlteraAnexoIIIClick(ui::Object*) {
    comDialogo(this, [this](TF_ExportarDIEFDetImpostosDevidos& d) { d.AlteraRegistro(Q_AnexoIII); });
    abre(Q_AnexoIII);
}

void TF_ExportacaoDIEF::btnExcluirAnexoIIIClick(ui::Object*) {
    comDialogo(this, [this](TF_ExportarDIEFDetImpostosDevidos& d) { d.ExcluiRegistro(Q_AnexoIII, true, 0); });
    abre(Q_AnexoIII);
}

void TF_ExportacaoDIEF::Q_AnexoIIINewRecord() {
    db::Query& linhaApuracao = exportacao::formulariosApuracao()->Apuracao();
    Q_AnexoIII.FieldByName("ID_DIEF_ANEXO_III").AsVariant(db::Variant(static_cast<std::int64_t>(
        ProximoSequencial("NORDA_FIS.SQ_DIEF_ANEXO_III"))));
    Q_AnexoIII.FieldByName("ID_APURACAO_ICMS").AsVariant(linhaApuracao.FieldByName("ID_APURACAO_ICMS").AsVariant());
    Q_AnexoIII.FieldByName("DATA_INICIAL").AsVariant(linhaApuracao.FieldByName("DATA_INICIAL").AsVariant());
    Q_AnexoIII.FieldByName("REFERENCIA").AsString(
        text::FormatDateTime("mm/yyyy", linhaApuracao.FieldByName("DATA_INICIAL").AsDateTime()));
    Q_AnexoIII.FieldByName("RESSARCIMENTO").AsInteger(0);
}

bool TF_ExportacaoDIEF::Q_AnexoIIIBeforePost() {
    if (Q_AnexoIII.FieldByName("ID_DIEF_OUTRAS_OBRIGACOES").IsNull() || Q_AnexoIII.FieldByName("VALOR").IsNull()) {
        informa("Código da Receita e Valor, campos Obrigatório informar no Anexo III !");
        return false;
    }
    if (Q_AnexoIII.FieldByName("RESSARCIMENTO").IsNull()) Q_AnexoIII.FieldByName("RESSARCIMENTO").AsInteger(0);
    return true;
}

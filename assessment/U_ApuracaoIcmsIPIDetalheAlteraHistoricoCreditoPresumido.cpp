#include "assessment/U_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumido.h"

#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito* F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito =
    nullptr;

namespace {

constexpr const char* kAdvertencia = ".:: Advertência ::.";

std::string pergunta(const char* campo) {
    return std::string("Deseja mesmo limpar o campo \"") + campo +
           "\" do Credito Presumido ou Outorgado para as linhas selecionadas?";
}

} // namespace

TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito(
    ui::Component* owner)
    : TF_DetailGrid5(owner, "F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito") {
    SetCaption("Alterar Colunas do grupo Crédito Presumido / Crédito Outorgado dos itens selecionados");
    SetClientWidth(560);
    SetClientHeight(230);
    B_Novo->SetVisible(false);
    Novo1->SetVisible(false);
    auto* p = new ui::Panel(this, "Panel1");
    p->SetAlign(ui::Align::Client);
    p->SetBevelOuter(ui::BevelCut::None);
    auto marca = [&](const char* nome, const char* texto, int y) {
        auto* c = new ui::CheckBox(p, nome, texto);
        c->SetBounds(12, y, 220, 20);
        return c;
    };
    ckbCodAjusteDocFiscal = marca("ckbCodAjusteDocFiscal", "Código Ajuste Doc. Fiscal", 14);
    Edt_CodigoAjuste = new ui::Edit(p, "Edt_CodigoAjuste");
    Edt_CodigoAjuste->SetBounds(240, 12, 120, 21);
    Edt_CodigoAjuste->SetMaxLength(10);
    ckbCodAjusteApuracaoICMS = marca("ckbCodAjusteApuracaoICMS", "Código Ajuste Apuração ICMS", 44);
    Edt_CodigoAjusteApuracao = new ui::Edit(p, "Edt_CodigoAjusteApuracao");
    Edt_CodigoAjusteApuracao->SetBounds(240, 42, 120, 21);
    Edt_CodigoAjusteApuracao->SetMaxLength(10);
    ckbHistorico = marca("ckbHistorico", "Histórico", 74);
    Edt_Historico = new ui::NumEdit(p, "Edt_Historico");
    Edt_Historico->SetBounds(240, 72, 80, 21);
    Edt_Historico->SetDecimals(0);
    Edt_Historico->SetShowSeparator(false);
    Spb_Historico = new ui::SpeedButton(p, "Spb_Historico", "...");
    Spb_Historico->SetBounds(322, 72, 23, 21);
    Lbl_Historico = new ui::Label(p, "Lbl_Historico", "");
    Lbl_Historico->SetBounds(350, 75, 200, 16);
    ckbAliquota = marca("ckbAliquota", "Alíquota", 104);
    Edt_Aliquota = new ui::NumEdit(p, "Edt_Aliquota");
    Edt_Aliquota->SetBounds(240, 102, 80, 21);
    Edt_Aliquota->SetDecimals(2);
    Edt_Aliquota->SetShowSeparator(true);
    ckbAtualizaBaseCalculo = marca("ckbAtualizaBaseCalculo", "  Atualizar Base Cálculo e Valor do Imposto", 134);
    ckbAtualizaBaseCalculo->SetWidth(320);

    ui::on(ckbCodAjusteDocFiscal->OnClick, this,
           &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbCodAjusteDocFiscalClick);
    ui::on(ckbCodAjusteApuracaoICMS->OnClick, this,
           &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbCodAjusteApuracaoICMSClick);
    ui::on(ckbHistorico->OnClick, this, &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbHistoricoClick);
    ui::on(ckbAliquota->OnClick, this, &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbAliquotaClick);
    ui::on(Edt_Historico->OnExit, this, &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Edt_HistoricoExit);
    ui::on(Edt_Historico->OnKeyDown, this,
           &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Edt_HistoricoKeyDown);
    ui::on(Spb_Historico->OnClick, this, &TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Spb_HistoricoClick);
}

TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::~TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito() {
    if (F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito == this)
        F_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito = nullptr;
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::FormCreate(ui::Object* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    V_TipoNota.clear();
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::FormShow(ui::Object* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Edt_CodigoAjuste->Clear();
    Edt_CodigoAjusteApuracao->Clear();
    Edt_Historico->SetText("");
    Edt_Aliquota->SetText("");
    Lbl_Historico->SetCaption("");
    for (ui::CheckBox* c : {ckbCodAjusteDocFiscal, ckbCodAjusteApuracaoICMS, ckbHistorico, ckbAliquota,
                            ckbAtualizaBaseCalculo})
        c->SetChecked(false);
    ckbCodAjusteDocFiscalClick(ckbCodAjusteDocFiscal);
    ckbCodAjusteApuracaoICMSClick(ckbCodAjusteApuracaoICMS);
    ckbHistoricoClick(ckbHistorico);
    ckbAliquotaClick(ckbAliquota);
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::FormClose(ui::Object* Sender, ui::CloseAction& Action) {
    TF_DetailGrid5::FormClose(Sender, Action);
    V_TipoNota.clear();
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbCodAjusteDocFiscalClick(ui::Object*) {
    Edt_CodigoAjuste->SetEnabled(ckbCodAjusteDocFiscal->Checked());
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbCodAjusteApuracaoICMSClick(ui::Object*) {
    Edt_CodigoAjusteApuracao->SetEnabled(ckbCodAjusteApuracaoICMS->Checked());
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbHistoricoClick(ui::Object*) {
    Edt_Historico->SetEnabled(ckbHistorico->Checked());
    Spb_Historico->SetEnabled(ckbHistorico->Checked());
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::ckbAliquotaClick(ui::Object*) {
    // A new rate means a new value: the base option follows it, locked.
    const bool aliquota = ckbAliquota->Checked();
    Edt_Aliquota->SetEnabled(aliquota);
    ckbAtualizaBaseCalculo->SetChecked(aliquota);
    ckbAtualizaBaseCalculo->SetEnabled(!aliquota);
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Edt_HistoricoExit(ui::Object*) {
    const std::string texto = text::Trim(Edt_Historico->Text());
    if (texto.empty()) {
        Lbl_Historico->SetCaption("");
        return;
    }
    db::Query q("Data_Base");
    q.SQL = "SELECT id_historico_icms, descricao, codigo_subitem, descricao_fundamentacao_legal "
            "FROM norda_fis.historico_icms WHERE id_historico_icms = :id_historico_icms";
    q.ParamByName("id_historico_icms").AsFloat(Edt_Historico->Value());
    q.Open();
    if (q.IsEmpty()) {
        ui::dialogs().MessageDlg("Código Histórico " + texto + " inválido ou não cadastrado.", ui::MsgDlgType::Warning,
                                 ui::mbOK);
        Lbl_Historico->SetCaption("");
        if (Edt_Historico->CanFocus()) Edt_Historico->SetFocus();
        ui::Abort();
    }
    Lbl_Historico->SetCaption(q.FieldByName("DESCRICAO").AsString());
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Edt_HistoricoKeyDown(ui::Object*, int& Key,
                                                                                    ui::ShiftState) {
    if (Key == ui::vk::F3) Spb_Historico->Click();
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::Spb_HistoricoClick(ui::Object*) {
    if (!Spb_Historico->Enabled()) return;
    if (Edt_Historico->CanFocus()) Edt_Historico->SetFocus();
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    const db::Variant escolhido = F_PesquisaGlobal5->Open(
        "SELECT h.id_historico_icms \"Código Histórico\", h.descricao \"Descrição\", h.codigo_subitem \"Código "
        "SubItem\", CASE h.tipo WHEN 'E' THEN 'Dedução' WHEN 'D' THEN 'Débito' ELSE 'Crédito' END \"Tipo\", "
        "CASE WHEN COALESCE(h.estorno, 0) = 1 THEN 'Sim' ELSE 'Não' END \"Estorno\", "
        "h.descricao_fundamentacao_legal \"Fundamentação Legal\" FROM norda_fis.historico_icms h ORDER BY h.descricao",
        1, 1, 1, frame::pgWordSearch, "");
    if (escolhido.isNull()) return;
    Edt_Historico->SetText(escolhido.toString());
    if (Edt_Historico->CanFocus()) Edt_Historico->SetFocus();
    Edt_HistoricoExit(Edt_Historico);
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::B_GravaClick(ui::Object*) {
    // 1. Clearing a column asks first; a rate of "0" clears as a blank one does.
    const std::tuple<ui::CheckBox*, bool, const char*> limpa[] = {
        {ckbCodAjusteDocFiscal, text::Trim(Edt_CodigoAjuste->Text()).empty(), "Código Ajuste Doc. Fiscal"},
        {ckbCodAjusteApuracaoICMS, text::Trim(Edt_CodigoAjusteApuracao->Text()).empty(), "Código Ajuste Apuração ICMS"},
        {ckbHistorico, text::Trim(Edt_Historico->Text()).empty(), "Histórico"},
        {ckbAliquota, text::Trim(Edt_Aliquota->Text()).empty() || Edt_Aliquota->Value() == 0, "Alíquota"}};
    for (const auto& [caixa, vazio, campo] : limpa)
        if (caixa->Checked() && vazio &&
            ui::dialogs().MessageDlg(pergunta(campo), ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
            ui::Abort();
    // 2.
    if (!ckbCodAjusteDocFiscal->Checked() && !ckbCodAjusteApuracaoICMS->Checked() && !ckbHistorico->Checked() &&
        !ckbAliquota->Checked() && !ckbAtualizaBaseCalculo->Checked()) {
        ui::dialogs().MessageDlg("Atenção! Nenhuma opção foi marcada. Por favor verifique!", ui::MsgDlgType::Warning,
                                 ui::mbOK);
        ui::Abort();
    }
    // 3.
    Edt_HistoricoExit(Edt_Historico);
    // 4.
    AplicaAlteracaoCreditoPresumido(V_TipoNota);
    Close();
}

void TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito::AplicaAlteracaoCreditoPresumido(const std::string& tipo) {
    const bool doc = ckbCodAjusteDocFiscal->Checked(), apur = ckbCodAjusteApuracaoICMS->Checked(),
               hist = ckbHistorico->Checked(), aliq = ckbAliquota->Checked(), base = ckbAtualizaBaseCalculo->Checked();
    if (!doc && !apur && !hist && !aliq && !base) return;
    db::Query q("Data_Base");
    q.SQL = "begin\n  norda_fis.pkg_apuracao_icms.altera_credpresumido_outorgado(:p_atualiza_cod_ajuste_doc, "
            ":p_cod_ajuste_doc, :p_atualiza_cod_ajuste_apura, :p_cod_ajuste_apuracao, :p_atualiza_historico, "
            ":p_codigo_historico, :p_atualiza_aliquota, :p_aliquota, :p_atualiza_base_valor, :tipo);\n  commit;\nend;";
    q.ParamByName("p_atualiza_cod_ajuste_doc").AsInteger(doc ? 1 : 0);
    q.ParamByName("p_cod_ajuste_doc").AsString(Edt_CodigoAjuste->Text());
    q.ParamByName("p_atualiza_cod_ajuste_apura").AsInteger(apur ? 1 : 0);
    q.ParamByName("p_cod_ajuste_apuracao").AsString(Edt_CodigoAjusteApuracao->Text());
    q.ParamByName("p_atualiza_historico").AsInteger(hist ? 1 : 0);
    q.ParamByName("p_codigo_historico").AsFloat(text::Trim(Edt_Historico->Text()).empty() ? 0 : Edt_Historico->Value());
    q.ParamByName("p_atualiza_aliquota").AsInteger(aliq ? 1 : 0);
    q.ParamByName("p_aliquota").AsFloat(text::Trim(Edt_Aliquota->Text()).empty() ? 0 : Edt_Aliquota->Value());
    q.ParamByName("p_atualiza_base_valor").AsInteger(base ? 1 : 0);
    q.ParamByName("tipo").AsString(tipo);
    q.ExecSQL();
    // The workbench's selected rows, read again and unselected.
    if (TF_ApuracaoIcmsIPIDetalhe* d = F_ApuracaoIcmsIPIDetalhe)
        d->refrescaSelecionados(tipo == "S" ? d->Q_NotaSaidaICMS : d->Q_NotaEntradaICMS, false);
}

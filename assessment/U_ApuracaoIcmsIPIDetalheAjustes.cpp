// The "Detalhes" labels of the result panels: each opens the adjustment entries of its figure, and
// the panel's figures are read again when the list closes.
#include "assessment/U_ApuracaoICMSCadHistorico.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "platform/ui/Application.h"

#include <memory>
#include <string>

namespace {

// The figure texts of the ICMS and IPI labels.
struct DetalheIcmsIpi {
    ui::Label* TF_ApuracaoIcmsIPIDetalhe::*label;
    const char* tipo;
    const char* detalhe;
};
constexpr DetalheIcmsIpi kDetalhesIcmsIpi[] = {
    {&TF_ApuracaoIcmsIPIDetalhe::Label15, "ICMS", "Outros Débitos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label16, "ICMS", "Estorno de Créditos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label1, "ICMS", "Outros Créditos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label2, "ICMS", "Estorno de Débitos - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label10, "ICMS", "Deduções - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label32, "ICMS", "Valores recolhidos ou a recolher extra-apuração - ICMS"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label17, "IPI", "Outros Débitos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label18, "IPI", "Estorno de Créditos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label20, "IPI", "Outros Créditos - ICMS IPI"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label21, "IPI", "Estorno de Débitos - IPI"},
    {&TF_ApuracaoIcmsIPIDetalhe::Label22, "IPI", "Deduções - IPI"},
};

// The labels of a state panel: the line's figure, then the label's name for ST, DIFAL and FCP.
struct DetalheEstado {
    const char* linha;
    const char* st;
    const char* difal;
    const char* fcp;
};
constexpr DetalheEstado kDetalhesEstado[] = {
    {"Outros Débitos", "lblDetalheDebitosST", "lblDetalheDebitoDIFAL", "Label27"},
    {"Estorno de Créditos", "lblDetalheEstornoCreditoST", "lblDetalheEstornoCreditoDIFAL", "Label28"},
    {"Outros Créditos", "lblDetalheCreditosST", "lblDetalheOutrosCreditosDIFAL", "Label29"},
    {"Estorno de Débitos", "lblDetalheEstornoCreditosST", "lblDetalheEstornoDebitoDIFAL", "Label30"},
    {"Deduções", "lblDetalheDeducoesST", "lblDetalheDeducoesDIFAL", "Label31"},
    {"Valores recolhidos ou a recolher extra-apuração", "Lbl_DetalheExtraApuracaoSt", nullptr, nullptr},
};

} // namespace

void TF_ApuracaoIcmsIPIDetalhe::ligaDetalhes() {
    for (const DetalheIcmsIpi& d : kDetalhesIcmsIpi) {
        const std::string tipo = d.tipo, detalhe = d.detalhe;
        ui::on((this->*d.label)->OnClick, this,
               [this, tipo, detalhe](ui::Object*) { AbreLancamentos(tipo, detalhe, nullptr, 0); });
    }
}

const char* TF_ApuracaoIcmsIPIDetalhe::nomeDetalheEstado(const std::string& imposto, const std::string& linha) {
    for (const DetalheEstado& d : kDetalhesEstado)
        if (linha == d.linha) return imposto == "ST" ? d.st : imposto == "DIFAL" ? d.difal : d.fcp;
    return nullptr;
}

void TF_ApuracaoIcmsIPIDetalhe::ligaDetalheEstado(ui::Label* label, const std::string& imposto,
                                                  const std::string& linha, int row) {
    db::Query* q = imposto == "ST" ? &Q_ResumoIcmsST : imposto == "DIFAL" ? &Q_ResumoDIFAL : &Q_ResumoFCP;
    const std::string detalhe =
        linha + " - " + (imposto == "ST" ? (linha == "Valores recolhidos ou a recolher extra-apuração" ? "ICMS-ST"
                                                                                                      : "ICMS ST")
                                         : imposto);
    ui::on(label->OnClick, this,
           [this, imposto, detalhe, q, row](ui::Object*) { AbreLancamentos(imposto, detalhe, q, row); });
}

void TF_ApuracaoIcmsIPIDetalhe::AbreLancamentos(const std::string& Tipo, const std::string& Detalhe, db::Query* estado,
                                                int linha) {
    // The month's row is saved first, so the list sees what the window shows; a user who may only
    // look has nothing to save and still sees the entries.
    if (!SomenteLeitura() && (Tipo == "ICMS" || Tipo == "IPI" || Tipo == "ST")) {
        const auto antes = MainTable->State();
        Grava();
        if (antes == db::DataSetState::Edit || antes == db::DataSetState::Insert) MainTable->Edit();
    }
    int id = static_cast<int>(idApuracao());
    if (estado) {
        // The panel's own row: its payment data is stored on the way, as leaving the row does.
        if (estado->State() != db::DataSetState::Browse) estado->Post();
        estado->SetRecNo(linha + 1);
        id = static_cast<int>(estado->FieldByName(Tipo == "ST" ? "ID_APURACAO_ICMS_ST" : "ID_APURACAO_DIFAL").AsInteger());
    }
    MostraLancamentos(Tipo, Detalhe, static_cast<int>(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger()), id, 0);
    if (estado)
        reabreResultado(*estado);
    else
        reabreResumo();
}

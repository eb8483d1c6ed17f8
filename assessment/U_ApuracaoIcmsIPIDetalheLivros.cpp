// The print buttons of the workbench and of the partial form: the assessment books of the month or
// of the partial on screen.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_Apuracao_icms_ipi.h"
#include "platform/ui/Application.h"

void TF_ApuracaoIcmsIPIDetalhe::btnImprimirApuracaoClick(ui::Object*) {
    if (!QryResumo.Active() || QryResumo.IsEmpty()) return;
    ImprimeLivros(this, *MainTable);
}

void TF_ApuracaoIcmsIPIDetalhe::ImprimeLivros(ui::Component* dono, db::Query& linha) {
    F_Apuracao_icms_ipi = ui::CreateForm<TF_Apuracao_icms_ipi>(dono);
    struct Libera {
        ~Libera() {
            TF_Apuracao_icms_ipi* f = F_Apuracao_icms_ipi;
            F_Apuracao_icms_ipi = nullptr;
            f->Free();
        }
    } libera;
    F_Apuracao_icms_ipi->SetDataInicial(linha.FieldByName("DATA_INICIAL").AsDateTime());
    F_Apuracao_icms_ipi->SetDataFinal(linha.FieldByName("DATA_FINAL").AsDateTime());
    F_Apuracao_icms_ipi->SetCodigoEmpresa(linha.FieldByName("CODIGO_EMPRESA").AsFloat());
    F_Apuracao_icms_ipi->SetCodigoApuracao(linha.FieldByName("ID_APURACAO_ICMS").AsFloat());
    F_Apuracao_icms_ipi->ShowModal();
}

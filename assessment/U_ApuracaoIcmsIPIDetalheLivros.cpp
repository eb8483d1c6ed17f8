// The workbench's print button: the assessment books of the month on screen.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_Apuracao_icms_ipi.h"
#include "platform/ui/Application.h"

void TF_ApuracaoIcmsIPIDetalhe::btnImprimirApuracaoClick(ui::Object*) {
    if (!QryResumo.Active() || QryResumo.IsEmpty()) return;
    F_Apuracao_icms_ipi = ui::CreateForm<TF_Apuracao_icms_ipi>(this);
    struct Libera {
        ~Libera() {
            TF_Apuracao_icms_ipi* f = F_Apuracao_icms_ipi;
            F_Apuracao_icms_ipi = nullptr;
            f->Free();
        }
    } libera;
    F_Apuracao_icms_ipi->SetDataInicial(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    F_Apuracao_icms_ipi->SetDataFinal(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    F_Apuracao_icms_ipi->SetCodigoEmpresa(MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
    F_Apuracao_icms_ipi->SetCodigoApuracao(MainTable->FieldByName("ID_APURACAO_ICMS").AsFloat());
    F_Apuracao_icms_ipi->ShowModal();
}

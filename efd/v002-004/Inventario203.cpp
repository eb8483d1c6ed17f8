#include "efd/v002-004/Inventario203.h"

#include "efd/v002-004/Empresas203.h"
#include "efd/v005-009/U_ExportacaoEFD209B.h"
#include "platform/ui/StdControls.h"

#include <vector>

namespace efd203 {

efd316::DesenhoInventario DesenhoInventario203() {
    efd316::DesenhoInventario d = DesenhoInventario209B();
    // The stock of the header company alone, by the rules the run's H010 reads it.
    d.fonteDaCarga = "Q_RegistroH005_H010";
    d.cargaDaDataBase = true;
    d.opcaoDesligaBotoes = true;
    return d;
}

efd316::DesenhoInventario DesenhoInventario003() {
    efd316::DesenhoInventario d = DesenhoInventario203();
    d.codigosPeM = true;
    return d;
}

efd316::EditorInventario::Periodo PeriodoDoCabecalho(ui::Memo& MemoEmpresa, db::Query& Q_Empresa,
                                                     const ui::DateEdit& inicial, const ui::DateEdit& final_,
                                                     const efd316::EditorInventario::Periodo& atual) {
    const std::vector<int> empresas = ConfereEmpresas(MemoEmpresa, Q_Empresa);
    efd316::EditorInventario::Periodo p = atual;
    p.empresa = empresas.front();
    if (const auto d = inicial.Date()) p.dataInicial = *d;
    if (const auto d = final_.Date()) p.dataFinal = *d;
    return p;
}

} // namespace efd203

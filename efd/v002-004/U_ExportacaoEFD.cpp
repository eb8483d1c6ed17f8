#include "efd/v002-004/U_ExportacaoEFD.h"

#include "efd/v002-004/Inventario203.h"
#include "efd/v002-004/Leiaute003.h"
#include "platform/ui/Dialogs.h"

namespace efd003 {

TF_ExportacaoEFD* F_ExportacaoEFD = nullptr;

std::string SqlInconsistencias() {
    return "SELECT r.* FROM (" + SqlInconsistenciasEFD203() + ") r"
           " WHERE r.relatorio IN ('Inconsistências Inscrição Estadual', 'Inconsistências NCM')"
           " ORDER BY r.coluna_codigo, r.relatorio, r.codigo, r.nome, r.rg_inscricao, r.uf";
}

TF_ExportacaoEFD::TF_ExportacaoEFD(ui::Component* AOwner)
    : TF_ExportacaoEFD(AOwner, Leiaute003(), "Escrituração Fiscal Digital", "F_ExportacaoEFD",
                       efd203::DesenhoInventario003()) {}

TF_ExportacaoEFD::TF_ExportacaoEFD(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                                   const std::string& formName, const efd316::DesenhoInventario& inventario)
    : TF_ExportacaoEFD203(AOwner, leiaute, caption, formName, inventario) {
    Q_Inscricao.SQL.SetText(SqlInconsistencias());
    perguntaInconsistencias = kPerguntaInconsistencias;
    // No F3 in the list or the path.
    MemoEmpresa->OnKeyDown = {};
    Edit1->OnKeyDown = {};
}

// One guard: a first or last day from 1 January 2011 on is the next layout's; no lower limit.
void TF_ExportacaoEFD::ConferePeriodo(text::DateTime inicio, text::DateTime fim) {
    const text::DateTime limite = text::makeDateTime(2011, 1, 1);
    if (inicio >= limite || fim >= limite) {
        ui::dialogs().MessageDlg(kPeriodoAte2010, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
}

} // namespace efd003

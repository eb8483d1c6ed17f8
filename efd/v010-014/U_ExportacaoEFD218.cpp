#include "efd/v010-014/U_ExportacaoEFD218.h"

#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"

TF_ExportacaoEFD218* F_ExportacaoEFD218 = nullptr;

efd316::DesenhoInventario DesenhoInventario218() {
    efd316::DesenhoInventario d = DesenhoInventario301();
    d.travaPelaApuracao = true;
    return d;
}

TF_ExportacaoEFD218::TF_ExportacaoEFD218(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd218::Leiaute218(), "Escrituração Fiscal Digital - V. 2.0.18", "F_ExportacaoEFD218",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario218()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd218::Leiaute218()));
}

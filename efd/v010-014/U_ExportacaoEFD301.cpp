#include "efd/v010-014/U_ExportacaoEFD301.h"

#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD303.h"

TF_ExportacaoEFD301* F_ExportacaoEFD301 = nullptr;

efd316::DesenhoInventario DesenhoInventario301() {
    efd316::DesenhoInventario d = DesenhoInventario303();
    d.colunasDeTerceiros = false;
    d.colunasNaLargura = false;
    return d;
}

TF_ExportacaoEFD301::TF_ExportacaoEFD301(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd301::Leiaute301(), "Escrituração Fiscal Digital - V. 3.0.1", "F_ExportacaoEFD301",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario301()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd301::Leiaute301()));
}

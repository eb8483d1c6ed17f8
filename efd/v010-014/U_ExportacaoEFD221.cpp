#include "efd/v010-014/U_ExportacaoEFD221.h"

#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"

TF_ExportacaoEFD221* F_ExportacaoEFD221 = nullptr;

TF_ExportacaoEFD221::TF_ExportacaoEFD221(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd221::Leiaute221(), "Escrituração Fiscal Digital - V. 2.0.21", "F_ExportacaoEFD221",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario301()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd221::Leiaute221()));
}

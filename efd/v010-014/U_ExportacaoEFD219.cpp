#include "efd/v010-014/U_ExportacaoEFD219.h"

#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"

TF_ExportacaoEFD219* F_ExportacaoEFD219 = nullptr;

TF_ExportacaoEFD219::TF_ExportacaoEFD219(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd219::Leiaute219(), "Escrituração Fiscal Digital - V. 2.0.19", "F_ExportacaoEFD219",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario301()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd219::Leiaute219()));
}

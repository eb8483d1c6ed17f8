#include "efd/v015-018/U_ExportacaoEFD308.h"

#include "efd/v015-018/Leiaute308.h"

TF_ExportacaoEFD308::TF_ExportacaoEFD308(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd308::Leiaute308(), "Escrituração Fiscal Digital - V. 3.0.8", "F_ExportacaoEFD308",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo,
                       contaContabil) {}

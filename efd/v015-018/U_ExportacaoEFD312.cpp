#include "efd/v015-018/U_ExportacaoEFD312.h"

#include "efd/v015-018/Leiaute312.h"

TF_ExportacaoEFD312::TF_ExportacaoEFD312(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd312::Leiaute312(), "Escrituração Fiscal Digital - V. 3.1.2", "F_ExportacaoEFD312",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo,
                       contaContabil) {}

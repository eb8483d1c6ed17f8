#include "efd/v015-018/U_ExportacaoEFD306.h"

#include "efd/v015-018/Leiaute306.h"

TF_ExportacaoEFD306::TF_ExportacaoEFD306(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd306::Leiaute306(), "Escrituração Fiscal Digital - V. 3.0.6", "F_ExportacaoEFD306",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo,
                       contaContabil) {}

#include "efd/v010-014/U_ExportacaoEFD303.h"

#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/Leiautes.h"

TF_ExportacaoEFD303* F_ExportacaoEFD303 = nullptr;

efd316::DesenhoInventario DesenhoInventario303() {
    efd316::DesenhoInventario d;
    d.valoresUnitarios = {"Custo do Produto            ", "Custo Médio Ponderado     ", "Tabela Preço Estoque",
                          "Última Entrada        "};
    d.colunasNaLargura = true;
    // The stored rows of an item add up to its H010 line, which truncates its value.
    d.valorTruncado = true;
    return d;
}

TF_ExportacaoEFD303::TF_ExportacaoEFD303(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd303::Leiaute303(), "Escrituração Fiscal Digital - V. 3.0.3", "F_ExportacaoEFD303",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario303()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd303::Leiaute303()));
}

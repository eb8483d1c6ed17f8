#include "efd/v005-009/U_ExportacaoEFD213.h"

#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD214.h"
#include "efd/v010-014/Inconsistencias.h"

TF_ExportacaoEFD213* F_ExportacaoEFD213 = nullptr;

efd316::DesenhoInventario DesenhoInventario213() {
    efd316::DesenhoInventario d = DesenhoInventario214();
    d.janelaPelaCaixa = true;
    d.gradeLivre = true;
    d.cargaDaDataBase = true;
    return d;
}

TF_ExportacaoEFD213::TF_ExportacaoEFD213(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd213::Leiaute213(), "Escrituração Fiscal Digital - V. 2.0.13", "F_ExportacaoEFD213",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario213()),
      CheckBox1(chkRegistroH010) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd213::Leiaute213()));
    SetWidth(835);
    SetHeight(350);
}

db::Variant TF_ExportacaoEFD213::getContaContabil() const {
    return Inventario->vconta_contabil;
}

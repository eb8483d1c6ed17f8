#include "efd/v005-009/U_ExportacaoEFD211.h"

#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD213.h"
#include "efd/v010-014/Inconsistencias.h"

TF_ExportacaoEFD211* F_ExportacaoEFD211 = nullptr;

efd316::DesenhoInventario DesenhoInventario211() {
    efd316::DesenhoInventario d = DesenhoInventario213();
    d.semContaNemSituacao = true;
    d.caixaSemGrade = true;
    return d;
}

TF_ExportacaoEFD211::TF_ExportacaoEFD211(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo)
    : TF_ExportacaoEFD(AOwner, efd211::Leiaute211(), "Escrituração Fiscal Digital - V. 2.0.11", "F_ExportacaoEFD211",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, db::Variant(),
                       DesenhoInventario211()),
      CheckBox1(chkRegistroH010) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd211::Leiaute211()));
    SetWidth(835);
    SetHeight(350);
}

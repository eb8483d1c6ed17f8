#include "efd/v005-009/U_ExportacaoEFD209B.h"

#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD211.h"
#include "efd/v010-014/Inconsistencias.h"

TF_ExportacaoEFD209B* F_ExportacaoEFD209B = nullptr;
TF_ExportacaoEFD204B* F_ExportacaoEFD204B = nullptr;

// Five lines joined by carriage returns.
const char* const kLembrete1010 = "Atenção: após importar este arquivo no validador, \r"
                                  "preencher as informações referente ao Registro 1010 na Guia \r"
                                  "\"Escrituração/SPED - Escrituração Fiscal Digital/Informações Gerais/\r"
                                  "Obrigatoriedade de Registro do Bloco 1\". \r"
                                  "Depois disso este arquivo estará apto para ser validado!";

efd316::DesenhoInventario DesenhoInventario209B() {
    efd316::DesenhoInventario d = DesenhoInventario211();
    d.semValoracao = true;
    return d;
}

TF_ExportacaoEFD209B::TF_ExportacaoEFD209B(ui::Component* AOwner, const efd::Layout& leiaute,
                                           const std::string& caption, const std::string& formName,
                                           int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                                           text::DateTime dataFinal, const std::string& caminhoArquivo,
                                           const efd316::DesenhoInventario& inventario)
    : TF_ExportacaoEFD(AOwner, leiaute, caption, formName, CodigoEmpresa, IdApuracao, 0, dataInicial, dataFinal,
                       caminhoArquivo, db::Variant(), inventario),
      CheckBox1(chkRegistroH010) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(leiaute));
    SetWidth(835);
    SetHeight(350);
}

TF_ExportacaoEFD209B::TF_ExportacaoEFD209B(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao,
                                           text::DateTime dataInicial, text::DateTime dataFinal,
                                           const std::string& caminhoArquivo)
    : TF_ExportacaoEFD209B(AOwner, efd209B::Leiaute209B(), "Escrituração Fiscal Digital - V. 2.0.9B",
                           "F_ExportacaoEFD209B", CodigoEmpresa, IdApuracao, dataInicial, dataFinal, caminhoArquivo) {
    avisoAoConcluir = kLembrete1010;
}

TF_ExportacaoEFD204B::TF_ExportacaoEFD204B(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao,
                                           text::DateTime dataInicial, text::DateTime dataFinal,
                                           const std::string& caminhoArquivo)
    : TF_ExportacaoEFD209B(AOwner, efd204B::Leiaute204B(), "Escrituração Fiscal Digital - V. 2.0.4B",
                           "F_ExportacaoEFD204B", CodigoEmpresa, IdApuracao, dataInicial, dataFinal, caminhoArquivo) {}

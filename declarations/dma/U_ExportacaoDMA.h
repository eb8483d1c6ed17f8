#pragma once

// The DMA of a company of Bahia for one closed month: a fixed-width declaration of the month's ICMS
// movement and assessment, built wholly from the database. The window is never shown: the workbench
// creates it, calls GerarArquivo and releases it.

#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/text/PlatformText.h"

#include <string>

class TF_ExportacaoDMA : public TF_Print_Form5 {
public:
    TF_ExportacaoDMA(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                     text::DateTime dataFinal, const std::string& caminhoArquivo);

    // Writes the file. A failure leaves an earlier file at the path as it was and goes on to the
    // caller; "Processamento Concluído!" only follows a complete file.
    void GerarArquivo();

    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;

    const int v_CodigoEmpresa;
    const int v_idApuracaoIcms;
    const int v_Ano;
    const int v_Mes;
    const std::string v_caminhoArquivo;

    db::Query Q_Tipo00{"Data_Base"};
    db::Query Q_Tipo01{"Data_Base"};
    db::Query Q_Tipo08{"Data_Base"};
    db::Query Q_Tipo09{"Data_Base"};
    db::Query Q_Tipo10{"Data_Base"};
    db::Query Q_Tipo11{"Data_Base"};
    db::Query Q_Tipo13{"Data_Base"};
    db::Query Q_Tipo14{"Data_Base"};
    db::Query Q_Tipo15{"Data_Base"};
    db::Query Q_Tipo16{"Data_Base"};
    db::Query Q_Tipo17{"Data_Base"};
    db::Query Q_Tipo21{"Data_Base"};
    db::Query Q_Tipo22{"Data_Base"};
};

extern TF_ExportacaoDMA* F_ExportacaoDMA;

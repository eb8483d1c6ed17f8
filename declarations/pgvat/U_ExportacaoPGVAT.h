#pragma once

// The PGVAT file of one closed month of a company of Pernambuco: the pipe-delimited blocks 0
// (company, participants with their chosen state registrations, items), 5 (documents with their
// items, credits of the assessment) and 9 (record counts), then the inconsistencies found on the
// way, offered in the preview. The workbench shows the window modally.

#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/StdControls.h"

#include <string>

class TextFile;

class TF_ExportacaoPGVAT : public TF_Print_Form5 {
public:
    TF_ExportacaoPGVAT(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                       text::DateTime dataFinal, const std::string& caminhoArquivo);

    ui::RadioGroup* cxRadioGroup1;

    db::Query Q_Registro0000{"Data_Base"};
    db::Query Q_Inscricao_0150{"Data_Base"};
    db::Query Q_Registro0150{"Data_Base"};
    db::Query Q_Registro0300{"Data_Base"};
    db::Query Q_Registro5200{"Data_Base"};
    db::Query Q_Registro5220{"Data_Base"};
    db::Query Q_Registro5400{"Data_Base"};
    db::Query Q_Registro5440{"Data_Base"};
    db::Query Q_Registro5800{"Data_Base"};
    db::Query Q_Registro9900{"Data_Base"};
    db::Query Q_Inscricao{"Data_Base"};
    report::Report RB_Inscricao{"RB_Inscricao"};

    void B_ImprimeClick(ui::Object* Sender) override;
    void IncluirClausulaIN(int chave, const std::string& caracter, double numero);

    // Generated when a run put its file in place, else failed when one was tried, else not run.
    frame::ResultadoExportacao Resultado() const { return resultado_; }

    const int v_CodigoEmpresa;
    const int v_idApuracaoIcms;
    const text::DateTime v_DataInicial;
    const text::DateTime v_DataFinal;
    const std::string v_caminhoArquivo;

private:
    void geraArquivo();
    void mostraInconsistencias();
    void periodo(db::Query& q);
    // The current row of `q` as one line of `arquivo`; counts it in `contador` and the block and file.
    void grava(db::Query& q, TextFile& arquivo, double& contador);
    void gravaMontada(const std::vector<std::string>& campos, TextFile& arquivo);

    double v_Registro0000 = 0, v_Registro0001 = 0, v_Registro0150 = 0, v_Registro0300 = 0, v_Registro5001 = 0,
           v_Registro5200 = 0, v_Registro5220 = 0, v_Registro5400 = 0, v_Registro5440 = 0, v_Registro5800 = 0,
           v_Registro9001 = 0, v_Registro9900 = 0;
    int linhasBloco_ = 0;
    int linhasArquivo_ = 0;
    std::string v_inscricao_estadual;

    report::QueryRows linhasInscricao_{Q_Inscricao};
    frame::ResultadoExportacao resultado_ = frame::ResultadoExportacao::NaoExecutado;
};

extern TF_ExportacaoPGVAT* F_ExportacaoPGVAT;

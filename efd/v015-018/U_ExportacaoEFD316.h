#pragma once

// The EFD ICMS/IPI exporters of layouts 3.1.2 and 3.1.6: the window the workbench opens for one
// company and one assessed month, its options, and the generator behind "&Gerar Arquivo" that writes
// the whole file of the window's layout through the EFD engine, then offers the inconsistencies found
// on the way. The two windows are one design; each is this window over its own layout.

#include "efd/v015-018/EditorInventario.h"
#include "efd/engine/Layout.h"
#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <memory>
#include <string>

namespace efd {
struct ParametrosExecucao;
}

// The inconsistency report's lists (Q_Inscricao) of a layout (of 3.1.6 without one), with the company
// and the period as parameters.
std::string SqlInconsistenciasEFD316();
std::string SqlInconsistenciasEFD316(const efd::Layout& l);

// Shown when the file is in place but its inconsistency list could not be opened or shown; the
// list's own error follows through the error handler.
inline constexpr const char* kGeradoSemLista =
    "O arquivo foi gerado, mas não foi possível mostrar a lista de inconsistências.";

class TF_ExportacaoEFD : public TF_Print_Form5 {
public:
    // The window of `leiaute` (which outlives it), its caption and form name, and what its inventory
    // panel shows otherwise than 3.1.6's.
    TF_ExportacaoEFD(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                     const std::string& formName, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                     text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                     const db::Variant& contaContabil, const efd316::DesenhoInventario& inventario = {});
    ~TF_ExportacaoEFD() override;

    ui::RadioGroup* cxRadioGroup1;
    // The inventory panel (block H) and its controls, as the panel names them.
    efd316::EditorInventario* Inventario;
    ui::CheckBox* CheckBox2;
    ui::DateEdit* cxdDataBase;
    ui::Edit* DBEdtConta;
    ui::SpeedButton* b_conta_contabil;
    ui::Label* lblContaContabil;
    ui::CheckBox* chkRegistroH010;
    ui::Label* lblValorUnitarioBaseado;
    ui::RadioGroup* cxRadioGroup2ValorUnitario;
    ui::Edit* Ed_TabelaPreco;
    ui::SpeedButton* Btn_TabelaPreco;
    ui::CheckBox* chkItensInativos;
    ui::Label* Label5;
    ui::RadioGroup* cxRadioGroup3;
    ui::GroupBox* GroupBox1;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* b_AdicionaProduto;
    ui::SpeedButton* b_ExcluiProduto;

    db::Query Q_Inscricao;
    report::Report RB_Inscricao;

    void FormShow(ui::Object* Sender) override;
    void B_ImprimeClick(ui::Object* Sender) override;
    void IncluirClausulaIN(int chave, const std::string& caracter, double numero);

    // What this window's runs came to: generated when one of them put its file in place, else failed
    // when one was tried, else not run. The launch stamps and stores only a generated file.
    frame::ResultadoExportacao Resultado() const { return resultado_; }

protected:
    // What a run that put its file in place shows after the inconsistency report (shown, declined or
    // not offered), before "Processamento Concluído!" (information, OK); empty: nothing.
    std::string avisoAoConcluir;
    // The question that offers the inconsistency report (information, Yes and No); empty: the window
    // has no report, and offers none.
    std::string perguntaInconsistencias = "O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?";
    // What a failed run shows (information, OK) before its error goes on to the error handler;
    // empty: nothing, the error alone.
    std::string avisoDeFalha = "Erro ao tentar gerar o arquivo!";

    // A window whose company, period and path the clerk may change before a run (the windows started
    // without them): the run's, and the inventory panel's, from here on.
    void DefinePedido(int CodigoEmpresa, text::DateTime dataInicial, text::DateTime dataFinal,
                      const std::string& caminhoArquivo);
    // The window's own checks of a run, after the grid's buttons are off and before the panel's
    // pending rows are committed; a refusal ends the run there (ui::Abort), no file made.
    virtual void ConferePedido() {}
    // What the run takes of the block-H options, inside the run's protection (a failure is the run's):
    // the panel's pending rows committed and its options.
    virtual void OpcoesDoInventario(efd::ParametrosExecucao& p);

private:
    void montaRelatorio();

    const efd::Layout& leiaute_;

    int v_CodigoEmpresa;
    int v_idApuracaoIcms;
    int v_geraBloco1010;
    text::DateTime v_DataInicial;
    text::DateTime v_DataFinal;
    std::string v_caminhoArquivo;

    report::QueryRows linhasInscricao_;
    frame::ResultadoExportacao resultado_ = frame::ResultadoExportacao::NaoExecutado;
};

// Layout 3.1.6 (COD_VER "018"; "017" for a month before 2024).
class TF_ExportacaoEFD316 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD316(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);
};

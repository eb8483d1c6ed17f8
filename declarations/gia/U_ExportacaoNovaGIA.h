#pragma once

// The GIA of one company and one closed assessment period. Outside MS and MT the workbench runs the
// generator without showing the window and the file is the record-type text; in MS (typed lines)
// and MT (XML) the clerk completes the declaration's extra information in the window first.

#include "declarations/common/ArquivoDeclaracao.h"
#include "declarations/gia/FontesGIA.h"
#include "declarations/gia/SpinEditNumero.h"
#include "frame/C_Print_Form5.h"
#include "platform/ui/NumEdit.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TF_ExportacaoNovaGIA : public TF_Print_Form5 {
public:
    explicit TF_ExportacaoNovaGIA(ui::Component* owner, std::string_view name = "F_ExportacaoNovaGIA");

    // Set by the caller before the form is shown or the generator runs.
    int v_empresa = 0;
    text::DateTime v_data_inicial{};
    text::DateTime v_data_final{};
    std::string v_arquivo;

    // What the last run of the generator came to, for the launch.
    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;
    // The workstation's clock (the current year and month of the "Retificadora" boxes).
    std::function<text::DateTime()> RelogioLocal;

    // "Identificação"
    ui::Panel* Panel7;
    ui::Label* Label_tipo;
    ui::ComboBox* ComboBox_tipo;
    ui::Panel* Panel6;
    ui::Label* Label_Motivo;
    ui::ComboBox* ComboBox_Motivo;
    // "Outras Informações"
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox_Periodicidade;
    ui::NumEdit* CurrencyEdit_CaixaInicio;
    ui::NumEdit* CurrencyEdit_CaixaFinal;
    ui::NumEdit* CurrencyEdit_FuncionariosInicio;
    ui::NumEdit* CurrencyEdit_FuncionariosFinal;
    ui::ComboBox* ComboBox_TipoContabilista;
    ui::GroupBox* GroupBox_MovimentacaoPeriodo;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::GroupBox* GroupBox_MovimentacaoExercicio;
    ui::RadioButton* RadioButton3;
    ui::RadioButton* RadioButton4;
    // "Retificadora"
    ui::Panel* Panel4;
    ui::ComboBox* CB_Tipo_GIA_Substituta;
    ui::ComboBox* CB_Tipo_GIA_Substituida;
    ui::ComboBox* CB_Forma_Entr_Subst;
    ui::ComboBox* CB_Justif_Codigo;
    ui::GroupBox* GroupBox_Substituida;
    TSpinEditNumero* cxSEMesISubstituida;
    TSpinEditNumero* cxSEMesFSubstituida;
    TSpinEditNumero* edtAnoSubstituida;
    ui::GroupBox* GroupBox_Mudanca;
    TSpinEditNumero* cxSEMesMudanca;
    TSpinEditNumero* cxSEAnoMudanca;

    db::Query Q_Empresa{"Data_Base"};
    db::Query Q_RegistroMestre{"Data_Base"};
    db::Query Q_CabecalhoDocumentoFiscal{"Data_Base"};
    db::Query Q_CFOP{"Data_Base"};
    db::Query Q_DetalhesInterestaduais{"Data_Base"};
    db::Query Q_CR18{"Data_Base"};
    db::Query Q_Ocorrencias{"Data_Base"};
    db::Query Q_Ressarcimento{"Data_Base"};
    db::Query Q_DipamB{"Data_Base"};
    db::Query Q_CR31{"Data_Base"};
    db::Query Q_CabecalhoGia{"Data_Base"};
    db::Query Q_Operacoes{"Data_Base"};
    db::Query Q_ApuracaoICMS{"Data_Base"};
    db::Query Q_ApuracaoIcmsST{"Data_Base"};
    db::Query Q_DiferencialAliquota{"Data_Base"};
    db::Query Q_ApuracaoOutrosCreditos{"Data_Base"};
    db::Query Q_ApuracaoDeducoes{"Data_Base"};
    db::Query Q_GERAL{"Data_Base"};
    db::Query Q_ESTOQUE{"Data_Base"};
    db::Query Q_APURACAO{"Data_Base"};
    db::Query Q_ENTRADASSAIDAS{"Data_Base"};
    db::Query Q_AnexoI{"Data_Base"};
    db::Query Q_ANEXOIII_ENTRADA{"Data_Base"};
    db::Query Q_ANEXOIII_SAIDA{"Data_Base"};
    db::Query Q_ANEXOVI{"Data_Base"};

    void FormShow(ui::Object* Sender) override;
    // The generator, behind "&Gerar Arquivo".
    void B_VisualizaClick(ui::Object* Sender) override;
    void ComboBox_tipoChange(ui::Object* Sender);
    void edtAnoSubstituidaExit(ui::Object* Sender);
    void cxSEAnoMudancaExit(ui::Object* Sender);
    void edtAnoSubstituidaKeyPress(ui::Object* Sender, char32_t& Key);
    void cxSEAnoMudancaKeyPress(ui::Object* Sender, char32_t& Key);
    void cxSEMesISubstituidaKeyPress(ui::Object* Sender, char32_t& Key);
    void cxSEMesFSubstituidaKeyPress(ui::Object* Sender, char32_t& Key);
    void cxSEMesMudancaKeyPress(ui::Object* Sender, char32_t& Key);
    void cxSEMesFSubstituidaPropertiesValidate(ui::Object* Sender, bool& Error);

protected:
    TF_ExportacaoNovaGIA(ui::Component* owner, std::string_view name, const gia::FontesGIA& fontes);
    // The run's parameters by name, bound wherever a query names them.
    virtual std::vector<std::pair<std::string, db::Variant>> Parametros() const;

private:
    using Valores = std::vector<std::pair<std::string, db::Variant>>;

    void monta();
    void abre(db::Query& query, const Valores& extras = {});
    std::string uf();
    void geraRegistros(declaracoes::ArquivoDeclaracao& arquivo);
    void geraMS(declaracoes::ArquivoDeclaracao& arquivo);
    void geraMT(declaracoes::ArquivoDeclaracao& arquivo);
    Valores parametrosMS() const;
    void completaAno(TSpinEditNumero& edit);
    text::DateTime agora() const;

    const gia::FontesGIA& fontes_;
    // The export invoices of the run that record 31 leaves out for want of a number.
    std::vector<std::string> invoicesSemNumero_;
    int AlturaBase = 0;
};

extern TF_ExportacaoNovaGIA* F_ExportacaoNovaGIA;

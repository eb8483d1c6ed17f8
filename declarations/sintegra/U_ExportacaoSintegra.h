#pragma once

// The Sintegra file of one company and one period (ICMS Agreement 57/95): records 10 to 86, the
// type-88 lines of a company in MS and of the GRF mode, and the two totals lines, every line 126
// characters; beside it the lists of the record-54 and record-71 rows the clerk should mend.

#include "declarations/common/ArquivoDeclaracao.h"
#include "declarations/sintegra/RegistrosSintegra.h"
#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/Query.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <map>
#include <memory>
#include <string>

class TF_ExportacaoSintegra : public TF_Print_Form5 {
public:
    explicit TF_ExportacaoSintegra(ui::Component* owner, std::string_view name = "F_ExportacaoSintegra");

    // Set by the workbench before the form is shown.
    int v_empresa = 0;
    text::DateTime v_data_inicial{};
    text::DateTime v_data_final{};
    std::string v_arquivo;
    std::string v_uf_empresa;

    // What the last run came to, for the launch.
    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;

    ui::Label* Label1;
    ui::Edit* Edit1;
    ui::CheckBox* CheckBox1;
    ui::CheckBox* CheckBox2;
    ui::Label* Label7;
    ui::DateEdit* Edit_Data_Base;
    ui::CheckBox* CheckBox3;
    ui::RadioGroup* rdgCodigoOperacao;
    ui::Label* Label2;
    ui::ComboBox* ComboBox1;
    ui::RadioGroup* tpArquivo;
    ui::SpeedButton* b_Inconsistencia;

    db::Query Q_Registro10{"Data_Base"};
    db::Query Q_Registro11{"Data_Base"};
    db::Query Q_Registro50{"Data_Base"};
    db::Query Q_Registro51{"Data_Base"};
    db::Query Q_Registro53{"Data_Base"};
    db::Query Q_Registro54{"Data_Base"};
    db::Query Q_Registro61{"Data_Base"};
    db::Query Q_Registro70{"Data_Base"};
    db::Query Q_Registro71{"Data_Base"};
    db::Query Q_Registro74{"Data_Base"};
    db::Query Q_Registro75{"Data_Base"};
    db::Query Q_Registro76{"Data_Base"};
    db::Query Q_Registro77{"Data_Base"};
    db::Query Q_Registro85{"Data_Base"};
    db::Query Q_Registro86{"Data_Base"};
    db::Query Q_Registro8801{"Data_Base"};
    db::Query Q_Registro8802{"Data_Base"};
    db::Query Q_Registro88ST{"Data_Base"};
    db::Query Q_SME{"Data_Base"};
    db::Query Q_SMS{"Data_Base"};
    db::Query Q_Registro88EC{"Data_Base"};
    db::Query Q_Registro88C_GRF{"Data_Base"};
    db::Query Q_Registro88D_GRF{"Data_Base"};
    db::Query Q_Registro88E_GRF{"Data_Base"};
    db::Query Q_Registro88T_GRF{"Data_Base"};
    db::Query Q_Registro88M_GRF{"Data_Base"};
    db::Query Q_Registro90{"Data_Base"};

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    // The run, behind "&Gerar Arquivo".
    void B_VisualizaClick(ui::Object* Sender) override;
    void CheckBox2Click(ui::Object* Sender);
    void CheckBox3Click(ui::Object* Sender);
    void b_InconsistenciaClick(ui::Object* Sender);

    // The folder of v_arquivo, set by the inconsistency button.
    const std::string& DiretorioSalvo() const { return DiretorioSalvo_; }

    static constexpr const char* kArquivoInconsistencia54 = "Inconsistência Registro54.txt";
    static constexpr const char* kArquivoInconsistencia71 = "Inconsistência Registro71.txt";

private:
    class Inconsistencias;

    void monta();
    void abre(db::Query& query);
    int escreve(declaracoes::ArquivoDeclaracao& arquivo, db::Query& query, const declaracoes::Registro& registro);
    void escreve54(declaracoes::ArquivoDeclaracao& arquivo);
    void escreve71(declaracoes::ArquivoDeclaracao& arquivo);
    void escreve75(declaracoes::ArquivoDeclaracao& arquivo);
    void escreveMS(declaracoes::ArquivoDeclaracao& arquivo);
    void escreveGRF(declaracoes::ArquivoDeclaracao& arquivo);
    void escreve90(declaracoes::ArquivoDeclaracao& arquivo);
    bool sonda(const std::string& sql);
    std::string linha10();
    std::string pasta() const;

    std::string DiretorioSalvo_;

    // The run's parameters and counters.
    std::map<std::string, db::Variant> parametros_;
    std::map<std::string, int> linhas_;
    int Contador54 = 0;
    int Contador74 = 0;
    int Contador75 = 0;
    int Contador88 = 0;
    std::string Inventario = "N";
};

extern TF_ExportacaoSintegra* F_ExportacaoSintegra;

#pragma once

// The DIME of one company for one month (Santa Catarina): the monthly declaration from the closed
// assessment, the month's notes, the declaration options chosen on the window and the clerk's
// lists of quadros 12, 46 and 47; on request also the annual complement (quadros 80 to 84), typed
// item by item. The workbench creates the window for a closed assessment and shows it modally.

#include "declarations/common/ArquivoDeclaracao.h"
#include "declarations/common/Registro.h"
#include "frame/C_Print_Form5.h"
#include "frame/ResultadoExportacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/text/DecimalMath.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

class TF_ExportacaoDIME : public TF_Print_Form5 {
public:
    TF_ExportacaoDIME(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                      text::DateTime dataFinal, const std::string& caminhoArquivo);

    // What the last run came to, for the launch.
    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;

    // The top panel.
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::CheckBox* CheckBox1; // "Declaração ICMS": always checked, never shown
    ui::CheckBox* CheckBox2; // "Declaração Complementar Anual"
    ui::RadioGroup* RG_TipoDeclaracao;
    ui::RadioGroup* RG_RegimeApuracao;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1; // "Declaração de ICMS"
    ui::TabSheet* TabSheet2; // "Declaração Complementar Anual"
    ui::RadioGroup* RG_PorteEmpresa;
    ui::RadioGroup* RG_ApuracaoConsolidada;
    ui::RadioGroup* RG_TransferenciaCredito;
    ui::RadioGroup* RG_CreditosPresumidos;
    ui::RadioGroup* RG_CreditosIncentivosFiscais;
    ui::RadioGroup* RG_Movimento;
    ui::RadioGroup* RG_SubstitutoTributario;
    ui::RadioGroup* RG_EscritaContabil;
    ui::Label* Label2;
    ui::SpinEdit* SE_QuantidadeTrabalhadores;
    ui::PageControl* PageControl2; // "Quadro 12", "Quadro 46", "Quadro 47"
    ui::PageControl* PageControl3; // "Quadro 80" ... "Quadro 84"
    ui::ProgressBar* ProgressBar1;

    // One of the clerk's lists: its tab, grid and buttons.
    struct Lista {
        db::Query* query = nullptr;
        ui::TabSheet* aba = nullptr;
        ui::DBGrid* grade = nullptr;
        ui::SpeedButton* insere = nullptr;
        ui::SpeedButton* grava = nullptr;
        ui::SpeedButton* exclui = nullptr;
    };
    Lista Quadro12, Quadro46, Quadro47;
    std::array<Lista, 5> Quadros80a84;

    db::Query Q_Tipo20{"Data_Base"}, Q_Tipo21{"Data_Base"}, Q_Tipo22{"Data_Base"}, Q_Tipo23{"Data_Base"},
        Q_Tipo24{"Data_Base"}, Q_Tipo25{"Data_Base"}, Q_Tipo26{"Data_Base"}, Q_Tipo30{"Data_Base"},
        Q_Tipo32{"Data_Base"}, Q_Tipo49{"Data_Base"}, Q_Tipo50{"Data_Base"}, Q_Tipo51{"Data_Base"};
    // The clerk's lists: rows in memory only.
    db::Query Q_Tipo33{"Data_Base"}, Q_Tipo46{"Data_Base"}, Q_Tipo47{"Data_Base"};
    db::Query Q_Tipo80{"Data_Base"}, Q_Tipo81{"Data_Base"}, Q_Tipo82{"Data_Base"}, Q_Tipo83{"Data_Base"},
        Q_Tipo84{"Data_Base"};
    // The item catalogue of the quadro shown on PageControl3.
    db::Query Query1{"Data_Base"};

    void FormCreate(ui::Object* Sender) override;
    void Q_Tipo33AfterOpen(db::Query& DataSet);
    void CheckBox1Click(ui::Object* Sender);
    void CheckBox2Click(ui::Object* Sender);
    void PageControl3Change(ui::Object* Sender);
    // The generator behind "&Gerar Arquivo".
    void B_VisualizaClick(ui::Object* Sender) override;

private:
    void monta();
    Lista montaLista(ui::PageControl* paginas, const char* nome, const char* titulo, db::Query& query,
                     db::DataSource& fonte);
    db::Query& listaComplemento(int quadro);
    void abre(db::Query& query);
    void escreve(const std::string& linha);
    // The value items of a record: one line per item whose amount is above zero, in the order given.
    void escreveItens(db::Query& query, const char* tipo, const char* quadro, std::initializer_list<const char*> itens);
    // The lines of a record source, each the record's prefix and fields; the number written.
    int escreveLinhas(db::Query& query, const std::string& prefixo, const declaracoes::Registro& registro);
    void escreveListas();
    void escreveComplemento();
    // The clerk's checks before any file work.
    void verificaListas();
    void geraRegistros();
    static int opcao(const ui::RadioGroup& grupo, std::initializer_list<int> valores);

    int v_CodigoEmpresa;
    int v_idApuracaoIcms;
    int v_Ano;
    int v_Mes;
    std::string v_caminhoArquivo;

    db::UpdateSql Upd_Listas;
    db::DataSource DS_Tipo33, DS_Tipo46, DS_Tipo47, DS_Tipo80, DS_Tipo81, DS_Tipo82, DS_Tipo83, DS_Tipo84;

    // Run state.
    declaracoes::ArquivoDeclaracao* arquivo_ = nullptr;
    // The quadro-12 due dates as the file writes them, one per row.
    std::vector<std::string> vencimentos_;
    text::Decimal totalQuadro46_;
    text::Decimal totalQuadro47_;
};

extern TF_ExportacaoDIME* F_ExportacaoDIME;

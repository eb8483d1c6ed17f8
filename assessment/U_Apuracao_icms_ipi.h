#pragma once
// The assessment books of one month (or partial assessment): "Registro de Apuração" of ICMS, IPI,
// ICMS ST and DIFAL, previewed or printed in one run whose book ("Livro") and page ("Folha")
// numbers run on from book to book and pass to a new book after the configured number of pages.

#include "frame/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/text/PlatformText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The print-date box: its window checks the text before the box's own check.
class TDataImpressao : public ui::DateEdit {
public:
    TDataImpressao(QWidget* parent, std::string_view name) : ui::DateEdit(parent, name) {}
    std::function<void()> AoSair;
    void DoExit() override;
};

class TF_Apuracao_icms_ipi : public TF_Print_Form5 {
public:
    explicit TF_Apuracao_icms_ipi(ui::Component* owner);
    ~TF_Apuracao_icms_ipi() override;

    void SetDataInicial(text::DateTime valor) { FDataInicial = valor; }
    void SetDataFinal(text::DateTime valor) { FDataFinal = valor; }
    void SetCodigoEmpresa(double valor) { FCodigoEmpresa = valor; }
    void SetCodigoApuracao(double valor) { FCodigoApuracao = valor; }

    ui::NumEdit* NumLivro;
    ui::NumEdit* NumFolha;
    TDataImpressao* dtedtImpressao;
    ui::GroupBox* GroupBox1;
    ui::CheckBox* chkICMS;
    ui::CheckBox* chkIPI;
    ui::CheckBox* chkST;
    ui::CheckBox* chkDifal;

    db::Query Q_Relatorio{"Data_Base"};
    db::Query Q_OutrosDebitosICMS{"Data_Base"}, Q_EstornosCreditoICMS{"Data_Base"}, Q_OutrosCreditosICMS{"Data_Base"},
        Q_EstornosDebitosICMS{"Data_Base"};
    db::Query Q_OutrosDebitosIPI{"Data_Base"}, Q_EstornosCreditoIPI{"Data_Base"}, Q_OutrosCreditosIPI{"Data_Base"},
        Q_EstornosDebitosIPI{"Data_Base"};
    db::Query Q_ResumoCFOP{"Data_Base"}, Q_ResumoCFOPSaidas{"Data_Base"}, Q_ResumoCFOPIPI{"Data_Base"},
        Q_ResumoCFOPIPISaida{"Data_Base"};
    db::Query Q_RelatorioIcmsST{"Data_Base"};
    db::Query Q_OutrosDebitosST{"Data_Base"}, Q_EstornosCreditoST{"Data_Base"}, Q_OutrosCreditosST{"Data_Base"},
        Q_EstornosDebitosST{"Data_Base"};
    db::Query Q_RelatorioDifal{"Data_Base"};
    db::Query Q_OutrosDebitosDifal{"Data_Base"}, Q_EstornosCreditoDifal{"Data_Base"}, Q_OutrosCreditos{"Data_Base"},
        Q_EstornosDebitosDifal{"Data_Base"}, Q_DeducoesDifal{"Data_Base"};

    report::Report ppReportIcms{"ppReportIcms"}, ppReportIPI{"ppReportIPI"}, ppReportST{"ppReportST"},
        ppReportDifal{"ppReportDifal"};

    // The numbering of the run (see numeraPagina).
    double livro = 0, folha = 0, folha_inicio_rel = 0, livro_rel = 0;
    double numero_pagina_livro_entrada = 0, pagina_inicial_livro_entrada = 0;
    int ImprimiuResumoEntrada = 0, ImprimiuResumoSaida = 0;

    // The books the last run produced, in order, as they were shown or printed.
    std::vector<report::Document> Livros;

    void FormCreate(ui::Object* Sender) override;
    void FormShow(ui::Object* Sender) override;
    void B_SairClick(ui::Object* Sender) override;
    virtual void dtedtImpressaoExit(ui::Object* Sender);
    virtual void Imprimir_Relatorio(ui::Object* Sender);

    // Book and page of the book's page A (1 for its first page), from the run's state.
    void numeraPagina(int A);
    // "###,000": at least three digits, thousands grouped.
    static std::string FormataNumero(double valor);

private:
    void montaLivroIcmsIpi(report::Report& r, bool icms);
    void montaLivroEstado(report::Report& r, bool st);
    void inicioRelatorio(bool icmsIpi);
    void produz(report::Report& r, bool visualiza);
    void recusa(const std::string& texto, ui::Control* foco);

    text::DateTime FDataInicial{}, FDataFinal{};
    double FCodigoEmpresa = 0, FCodigoApuracao = 0;
    std::string textoPeriodo_, textoData_, fabricante_;
    std::vector<std::unique_ptr<report::QueryRows>> linhas_;
};

extern TF_Apuracao_icms_ipi* F_Apuracao_icms_ipi;

#include "efd/v002-004/U_ExportacaoEFD203.h"

#include "efd/v002-004/Empresas203.h"
#include "efd/v002-004/Inventario203.h"
#include "efd/v002-004/Leiaute203.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>

TF_ExportacaoEFD203* F_ExportacaoEFD203 = nullptr;

// Each list with its title, four column captions, its values and how many equal rows were found,
// grouped on all of these and ordered by the code column's caption.
std::string SqlInconsistenciasEFD203() {
    return efd203::Leiaute203().expande(R"(
SELECT relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf,
       codigo, nome, rg_inscricao, uf, count(*) AS contador
  FROM (SELECT 'Inconsistências Inscrição Estadual' AS relatorio,
               'Código' AS coluna_codigo, 'Nome' AS coluna_nome, 'Inscrição' AS coluna_detalhe,
               'UF' AS coluna_uf,
               CAST(e.codigo_entidade AS varchar) AS codigo, e.nome, e.rg_inscricao, e.uf
          FROM norda.clausula_in c
          JOIN norda_ven.entidade e ON e.id_entidade = c.numero
         WHERE c.chave = 7
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', '', '',
               CAST(m.codigo_material AS varchar), m.nome, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_mat.material m ON m.codigo_material = c.numero
         WHERE c.chave = 8
        UNION ALL
        SELECT DISTINCT 'Inconsistências NCM', 'Código', 'Nome', '', '',
               CAST(i.codigo_material AS varchar), i.descricao, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda_nfe.nota_fiscal n
          JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal
          JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
         WHERE n.codigo_empresa IN ()" +
                                        efd316::SqlEscopo() + R"()
           AND n.tipo_documento = 0 AND c.efd_registro0200 = 1
           AND greatest(n.data_saida_entrada, n.data_emissao) >= CAST(:data_inicial AS timestamp)
           AND greatest(n.data_saida_entrada, n.data_emissao) < CAST(:data_final AS timestamp) + interval '1 day'
           AND coalesce(norda.so_numero(i.codigo_ncm), '') = ''
           AND i.descricao IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 9)
        UNION ALL
        SELECT 'Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF',
               'Número Nota Saída', 'Serie Nota ', '', '',
               n.documento, n.serie, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_mat.nota_saida s ON s.sequencial_nota_saida = c.numero
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = s.id_nota_fiscal
         WHERE c.chave = 12
)" + efd316::SqlExportacoesSemNotas() + R"() l
 GROUP BY relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf, codigo, nome, rg_inscricao, uf
 ORDER BY coluna_codigo, relatorio, codigo, nome, rg_inscricao, uf
)");
}

namespace {

text::DateTime hoje() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return text::makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The date of a box; an empty box is the host's day zero (30/12/1899), which every guard refuses.
text::DateTime dataDe(const ui::DateEdit& e) {
    std::optional<text::DateTime> d = e.Date();
    return d ? *d : text::makeDateTime(1899, 12, 30);
}

} // namespace

TF_ExportacaoEFD203::TF_ExportacaoEFD203(ui::Component* AOwner)
    : TF_ExportacaoEFD203(AOwner, efd203::Leiaute203(), "Escrituração Fiscal Digital - V. 2.0.3",
                          "F_ExportacaoEFD203", efd203::DesenhoInventario203()) {}

// The panel's load reads the stock of the header company alone (the one the run's block H reads),
// not that of every company of the list.
TF_ExportacaoEFD203::TF_ExportacaoEFD203(ui::Component* AOwner, const efd::Layout& leiaute,
                                         const std::string& caption, const std::string& formName,
                                         const efd316::DesenhoInventario& desenho)
    : TF_ExportacaoEFD209B(AOwner, leiaute, caption, formName, 0, 0, hoje(), hoje(), std::string(), desenho),
      Q_Empresa("Data_Base") {
    // The file's companies and period, and its path, in the room the panel leaves beside the purpose.
    Label1 = new ui::Label(this, "Label1", "Empresas");
    Label1->SetBounds(320, 40, 150, 16);
    MemoEmpresa = new ui::Memo(this, "MemoEmpresa");
    MemoEmpresa->SetBounds(320, 58, 150, 82);
    b_empresa = new ui::SpeedButton(this, "b_empresa", "...");
    b_empresa->SetHint("Pesquisa Empresa");
    b_empresa->SetBounds(472, 58, 23, 21);
    Label2 = new ui::Label(this, "Label2", "Data Inicial");
    Label2->SetBounds(505, 40, 120, 16);
    Edit_Data_Inicial = new ui::DateEdit(this, "Edit_Data_Inicial");
    Edit_Data_Inicial->SetBounds(505, 58, 110, 21);
    Label3 = new ui::Label(this, "Label3", "Data Final");
    Label3->SetBounds(505, 84, 120, 16);
    Edit_Data_Final = new ui::DateEdit(this, "Edit_Data_Final");
    Edit_Data_Final->SetBounds(505, 102, 110, 21);
    Label6 = new ui::Label(this, "Label6", "Arquivo");
    Label6->SetBounds(320, 148, 120, 16);
    Edit1 = new ui::Edit(this, "Edit1");
    Edit1->SetBounds(320, 166, 270, 21);
    SpeedButton2 = new ui::SpeedButton(this, "SpeedButton2", "...");
    SpeedButton2->SetHint("Salvar como");
    SpeedButton2->SetBounds(592, 166, 23, 21);
    SaveDialog1 = new ui::SaveDialog(this, "SaveDialog1");
    SaveDialog1->DefaultExt = "TXT";
    SaveDialog1->Filter = "Arquivo Texto (*.TXT)|*.TXT|Todos os Arquivos (*.*)|*.*";
    // The clerk's own folder: this workstation has no "C:\".
    if (const char* home = std::getenv("HOME")) SaveDialog1->InitialDir = home;
    cxDateEdit1 = cxdDataBase;
    // A load is the header company's, for the period of the boxes.
    Inventario->PeriodoDaCarga = [this](const efd316::EditorInventario::Periodo& atual) {
        return efd203::PeriodoDoCabecalho(*MemoEmpresa, Q_Empresa, *Edit_Data_Inicial, *Edit_Data_Final, atual);
    };

    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SQL.SetText(efd203::kSqlEmpresa);
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD203());
    // A failed run says nothing of its own: its error goes to the error handler.
    avisoDeFalha.clear();

    ui::on(b_empresa->OnClick, this, &TF_ExportacaoEFD203::b_empresaClick);
    ui::on(SpeedButton2->OnClick, this, &TF_ExportacaoEFD203::SpeedButton2Click);
    ui::on(MemoEmpresa->OnKeyDown, this, &TF_ExportacaoEFD203::MemoEmpresaKeyDown);
    ui::on(Edit1->OnKeyDown, this, &TF_ExportacaoEFD203::Edit1KeyDown);
    ui::on(CheckBox2->OnClick, this, &TF_ExportacaoEFD203::CheckBox2Click);
    ui::on(Edit_Data_Final->OnExit, this, &TF_ExportacaoEFD203::Edit_Data_FinalExit);
}

void TF_ExportacaoEFD203::GerenciarExportacaoEFD(int CodigoEmpresa, text::DateTime dataInicial,
                                                text::DateTime dataFinal, const std::string& caminhoArquivo) {
    MemoEmpresa->AddLine(std::to_string(CodigoEmpresa));
    Edit_Data_Inicial->SetDate(dataInicial);
    Edit_Data_Final->SetDate(dataFinal);
    cxDateEdit1->SetDate(dataFinal);
    Edit1->SetText(caminhoArquivo);
    DefinePedido(CodigoEmpresa, dataInicial, dataFinal, caminhoArquivo);
    HabilitaParametros(false);
    travado_ = true;
    ShowModal();
}

// Locked, the list and the path stay enabled (read-only), so they keep the focus and their F3 keys.
void TF_ExportacaoEFD203::HabilitaParametros(bool Habilita) {
    MemoEmpresa->SetReadOnly(!Habilita);
    Edit1->SetReadOnly(!Habilita);
    MemoEmpresa->SetColor(Habilita ? ui::clWindow : ui::clMenu);
    Edit1->SetColor(Habilita ? ui::clWindow : ui::clMenu);
    b_empresa->SetEnabled(Habilita);
    SpeedButton2->SetEnabled(Habilita);
    Edit_Data_Inicial->SetEnabled(Habilita);
    Edit_Data_Final->SetEnabled(Habilita);
}

void TF_ExportacaoEFD203::FormShow(ui::Object* Sender) {
    TF_ExportacaoEFD209B::FormShow(Sender);
    // Shown without a start: the session's company, today.
    if (MemoEmpresa->Lines().empty()) {
        HabilitaParametros(true);
        MemoEmpresa->AddLine(RetornaEmpresa().toString());
        Edit_Data_Inicial->SetDate(hoje());
        Edit_Data_Final->SetDate(hoje());
        cxDateEdit1->SetDate(hoje());
    }
}

void TF_ExportacaoEFD203::b_empresaClick(ui::Object*) {
    if (MemoEmpresa->CanFocus()) MemoEmpresa->SetFocus();
    const db::Variant empresa = efd203::PesquisaEmpresa(*frame::F_PesquisaGlobal5);
    if (!empresa.isNull()) MemoEmpresa->AddLine(empresa.toString());
}

void TF_ExportacaoEFD203::SpeedButton2Click(ui::Object*) {
    const std::optional<text::DateTime> inicio = Edit_Data_Inicial->IsEmpty() ? std::nullopt : Edit_Data_Inicial->Date();
    SaveDialog1->FileName = "EFD-" + text::FormatDateTime("mm", inicio ? *inicio : hoje()) + ".txt";
    if (SaveDialog1->Execute()) Edit1->SetText(SaveDialog1->FileName);
}

void TF_ExportacaoEFD203::MemoEmpresaKeyDown(ui::Object* Sender, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3) b_empresaClick(Sender);
}

// The path of a started window is the workbench's: F3 offers no other.
void TF_ExportacaoEFD203::Edit1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3 && !travado_) SpeedButton2Click(Sender);
}

void TF_ExportacaoEFD203::CheckBox2Click(ui::Object* Sender) {
    Inventario->CheckBox2Click(Sender);
    if (CheckBox2->Checked() && !Edit_Data_Final->IsEmpty()) cxDateEdit1->SetDate(Edit_Data_Final->Date());
}

void TF_ExportacaoEFD203::Edit_Data_FinalExit(ui::Object*) {
    if (cxDateEdit1->Enabled() && !Edit_Data_Final->IsEmpty()) cxDateEdit1->SetDate(Edit_Data_Final->Date());
}

void TF_ExportacaoEFD203::ConferePedido() {
    const text::DateTime inicio = dataDe(*Edit_Data_Inicial), fim = dataDe(*Edit_Data_Final);
    ConferePeriodo(inicio, fim);
    const std::vector<int> empresas = efd203::ConfereEmpresas(*MemoEmpresa, Q_Empresa);
    const std::string caminho = TiraBrancos(Edit1->Text());
    if (caminho.empty()) {
        ui::dialogs().MessageDlg(kSemArquivo, ui::MsgDlgType::Information, ui::mbOK);
        ui::Abort();
    }
    // The header company (0000, 0005, the inventory) is the list's first: the assessment's.
    DefinePedido(empresas.front(), inicio, fim, caminho);
}

void TF_ExportacaoEFD203::ConferePeriodo(text::DateTime inicio, text::DateTime fim) {
    if (fim < text::makeDateTime(2011, 1, 1) || inicio < text::makeDateTime(2011, 1, 1)) {
        ui::dialogs().MessageDlg(kPeriodoAte2010, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    if (fim > text::makeDateTime(2011, 12, 31) || inicio > text::makeDateTime(2011, 12, 31)) {
        ui::dialogs().MessageDlg(kPeriodoApos2011, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
}

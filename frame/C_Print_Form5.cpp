#include "frame/C_Print_Form5.h"

#include "platform/sheet/Planilha.h"
#include "frame/U_Preview.h"
#include "frame/U_RelatorioExportar.h"
#include "platform/io/AtomicFile.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <filesystem>

namespace {

db::Variant celula(const db::Field& campo) {
    if (campo.IsNull()) return {};
    switch (campo.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Decimal:
        return campo.AsFloat();
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        return campo.AsInteger();
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return campo.AsDateTime();
    default:
        return campo.AsString();
    }
}

// The query's rows as a sheet: the field names in the first row, then one row per record.
planilha::Planilha planilhaDe(db::Query& query, int colunas) {
    if (!query.Active()) query.Open();
    planilha::Planilha p;
    p.nome = "Relatório";
    const int n = colunas > 0 ? std::min(colunas, query.FieldCount()) : query.FieldCount();
    for (int i = 0; i < n; ++i)
        p.colunas.push_back({query.Fields(i).FieldName(), {}});
    const db::Bookmark onde = query.GetBookmark();
    query.DisableControls();
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            planilha::Linha linha;
            for (int i = 0; i < n; ++i)
                linha.celulas.push_back(celula(query.Fields(i)));
            p.linhas.push_back(std::move(linha));
        }
    } catch (...) {
        query.EnableControls();
        throw;
    }
    if (query.BookmarkValid(onde)) query.GotoBookmark(onde);
    query.EnableControls();
    return p;
}

} // namespace

const i18n::Table& TF_Print_Form5::siLang_F_Print_Form5() {
    static const i18n::Table table = [] {
        i18n::Table t("siLang_F_Print_Form5");
        t.Caption({"TF_Print_Form5"}, "Relatorio", "Reporte", "Report");
        t.Caption({"B_Visualiza"}, "&Visualiza", "&Ver", "&View");
        t.Caption({"B_Imprime"}, "&Imprime", "&Imprime", "&Print");
        t.Caption({"B_Envia"}, "&Envia", "&Envia", "&Send");
        t.Caption({"B_Sair"}, "&Sair", "&Salir", "E&xit");
        t.Hint({"B_Visualiza"}, "Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video");
        t.Hint({"B_Imprime"}, "Imprimir o relatório", "Imprimir el informe", "Print the report");
        t.Hint({"B_Envia"}, "Enviar E-mail", "Enviar correo", "Send E-mail");
        t.Hint({"B_Sair"}, "Fechar a janela", "Cierre la ventana", "Close the window");
        t.Dialog("Warning", "Warning", "Advertencia", "Warning");
        t.Dialog("Error", "Error", "Error", "Error");
        t.Dialog("Information", "Information", "Información", "Information");
        t.Dialog("Confirm", "Confirm", "Confirmar", "Confirm");
        t.Dialog("Yes", "&Yes", "&Sí", "&Yes");
        t.Dialog("No", "&No", "&No", "&No");
        t.Dialog("OK", "OK", "OK", "OK");
        t.Dialog("Cancel", "Cancel", "Cancelar", "Cancel");
        t.Dialog("Abort", "&Abort", "&Abortar", "&Abort");
        t.Dialog("Retry", "&Retry", "&Reintente", "&Retry");
        t.Dialog("Ignore", "&Ignore", "&Pasar por alto", "&Ignore");
        t.Dialog("All", "&All", "&Todo", "&All");
        t.Dialog("No To All", "N&o to All", "N&o a todo", "N&o to All");
        t.Dialog("Yes To All", "Yes to &All", "Sí &a todo", "Yes to &All");
        t.Dialog("Help", "&Help", "&Ayudar", "&Help");
        return t;
    }();
    return table;
}

TF_Print_Form5::TF_Print_Form5(ui::Component* owner, std::string_view name) : ui::Form(owner, name) {
    SetCaption("Relatorio");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    KeyPreview = true;

    {
        const BarraFerramentas5 barra = MontaBarraFerramentas5(this, false);
        Panel_ToolBar = barra.Panel_ToolBar;
        Panel_TopToolBar = barra.Panel_TopToolBar;
        ToolBar1 = barra.ToolBar1;
        Bevel_Panel = barra.Bevel_Panel;
    }

    B_Visualiza = new ui::SpeedButton(ToolBar1, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
    B_Imprime = new ui::SpeedButton(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Exportar = new ui::SpeedButton(ToolBar1, "B_Exportar", "E&xportar", "Exportar");
    B_Envia = new ui::SpeedButton(ToolBar1, "B_Envia", "&Envia", "Enviar E-mail");
    ToolButton1 = new ui::ToolButton(ToolBar1, "ToolButton1", {}, ui::ToolButtonStyle::Divider);
    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    for (auto* b : {B_Visualiza, B_Imprime, B_Exportar, B_Envia, B_Sair})
        b->SetFlat(true);
    B_Exportar->Hide();
    B_Envia->Hide();

    PrintDialog1 = new ui::PrintDialog(this, "PrintDialog1");
    PrintDialog1->AllowPages = true;

    // The table goes on at the creation step, once the descendant relabelled its buttons: a text
    // the descendant changed stays its own in every language.
    ui::on(OnCreate, this, [this](ui::Object* s) {
        AddTranslation(siLang_F_Print_Form5());
        FormCreate(s);
    });
    ui::on(OnShow, this, &TF_Print_Form5::FormShow);
    ui::on(OnKeyPress, this, &TF_Print_Form5::FormKeyPress);
    ui::on(B_Visualiza->OnClick, this, &TF_Print_Form5::B_VisualizaClick);
    ui::on(B_Imprime->OnClick, this, &TF_Print_Form5::B_ImprimeClick);
    ui::on(B_Sair->OnClick, this, &TF_Print_Form5::B_SairClick);
}

void TF_Print_Form5::FormCreate(ui::Object*) {
    ui::application().ProcessMessages();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    ui::on(B_Visualiza->OnClick, this, [this](ui::Object* s) { guarda(EventoVisualizaFilho, s); });
    ui::on(B_Imprime->OnClick, this, [this](ui::Object* s) { guarda(EventoImprimeFilho, s); });
    BotaoClicado = false;
}

void TF_Print_Form5::guarda(const ui::NotifyEvent& evento, ui::Object* Sender) {
    // The generator reads the fields: the edit being typed in commits its value first.
    SetActiveControl(nullptr);
    if (BotaoClicado) ui::Abort();
    BotaoClicado = true;
    try {
        ui::call(evento, Sender);
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(ui::Object*) {}

void TF_Print_Form5::B_VisualizaClick(ui::Object*) {}

void TF_Print_Form5::B_ImprimeClick(ui::Object*) {}

void TF_Print_Form5::B_SairClick(ui::Object*) {
    Close();
}

void TF_Print_Form5::FormKeyPress(ui::Object*, char32_t& Key) {
    TeclaEnter(*this, Key, true);
}

void TF_Print_Form5::ToolButton6Click(ui::Object*) {
    Close();
}

void TF_Print_Form5::B_ConfiguraClick(ui::Object*) {
    PrintDialog1->Execute();
}

void TF_Print_Form5::Preview(ui::Object*, report::Report& Report) {
    F_Preview = ui::CreateForm<TF_Preview>(&ui::application());
    struct Libera {
        ~Libera() {
            if (F_Preview) F_Preview->Free();
            F_Preview = nullptr;
        }
    } libera;
    F_Preview->Execute(Report);
}

bool TF_Print_Form5::confirmaSobrescrita(const std::string& caminho) {
    if (!std::filesystem::exists(caminho)) return true;
    return ui::dialogs().MessageDlg("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?",
                                    ui::MsgDlgType::Warning, ui::mbYesNo) == ui::mrYes;
}

void TF_Print_Form5::abrePlanilha(const std::string& caminho) {
    try {
        ui::dialogs().ShellOpen(caminho);
    } catch (const std::exception&) {
        ui::dialogs().MessageBox("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum "
                                 "destes softwares estão instalado!",
                                 ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
    }
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const std::string& caminho) {
    try {
        planilha::GravaXlsx(planilhaDe(Q_Registro, 0), caminho);
    } catch (const io::FileError&) {
        throw; // the disk or the folder refused the file: the clerk sees why, not the office-suite hint
    } catch (const std::exception&) {
        ui::dialogs().MessageDlg(
            "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
            ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    if (ui::dialogs().MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?",
                                 ".:: Processo Concluído ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        abrePlanilha(caminho);
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas) {
    if (!confirmaSobrescrita(caminho)) return;
    {
        ui::CursorScope espera(ui::Cursor::SQLWait);
        planilha::GravaXlsx(planilhaDe(Q_Registro, NumeroTotalColunas), caminho);
    }
    ui::dialogs().MessageDlg("Relatório exportado com sucesso", ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const std::string& caminho) {
    if (!confirmaSobrescrita(caminho)) return;
    report::writePdf(report::layOut(ppRelatorio), caminho);
    ui::dialogs().MessageDlg("Relatório exportado com sucesso", ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas) {
    auto* janela = ui::CreateForm<TF_RelatorioExportar>(&ui::application());
    struct Libera {
        TF_RelatorioExportar* j;
        ~Libera() { j->Free(); }
    } libera{janela};
    janela->Q_Registro = Q_Registro;
    janela->ppRelatorio = ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    janela->ShowModal();
}

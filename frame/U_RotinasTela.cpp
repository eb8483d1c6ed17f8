// The routines of the database unit that act on windows: locking a form's controls and writing a
// grid into a spreadsheet. Only fiskel's windows use them.
#include "platform/sheet/Planilha.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Edits that become read-only rather than disabled.
const std::set<std::string, std::less<>> kSomenteLeitura = {"TEdit", "TDBEdit"};
// Classes whose Enabled follows the switch: the rest of the platform's edit family (TCustomEdit and
// its descendants), buttons, radio groups, check boxes, the grid pack's radio groups and date
// edits, the lookup combo and the grid. Every other control is left as it is.
const std::set<std::string, std::less<>> kHabilitados = {
    // edits
    "TMaskEdit", "TMemo", "TDBMemo", "TRichEdit", "TDBRichEdit", "TLabeledEdit", "TButtonedEdit", "TSpinEdit",
    "TNumEdit", "TDateEdit", "TDBDateEdit", "TCurrencyEdit", "TRxCalcEdit", "TRxDBCalcEdit", "TComboEdit",
    "TFilenameEdit", "TDirectoryEdit",
    // buttons
    "TButton", "TBitBtn", "TSpeedButton",
    // radio groups and check boxes
    "TRadioGroup", "TDBRadioGroup", "TCheckBox", "TDBCheckBox", "TcxRadioGroup", "TcxDBRadioGroup",
    // date edits, lookup combo, grid
    "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox", "TcxGrid"};

void aplica(QWidget* container, bool habilita) {
    for (ui::Control* c : ui::Control::childrenOf(container)) {
        if (!ui::Control::childrenOf(c->widget()).empty()) aplica(c->widget(), habilita);

        const std::string classe = c->ClassName();
        if (kSomenteLeitura.count(classe)) {
            if (auto* edit = dynamic_cast<ui::Edit*>(c)) edit->SetReadOnly(!habilita);
        } else if (kHabilitados.count(classe)) {
            c->SetEnabled(habilita);
        }
    }
}

// ---- grid to spreadsheet ----

bool numerico(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float ||
           t == db::FieldType::Decimal;
}

planilha::Planilha planilhaDaVisao(const ui::GridView& view) {
    planilha::Planilha p;
    p.nome = "Planilha1";
    std::vector<const ui::Column*> colunas;
    for (int i = 0; i < view.ColumnCount(); ++i)
        if (view.Columns(i)->Visible()) colunas.push_back(view.Columns(i));
    for (const auto* c : colunas) {
        const db::Field* f = c->Field();
        p.colunas.push_back({c->Caption(), f && numerico(f->DataType()) && !c->DisplayFormat().empty()
                                               ? planilha::FormatoExcel(c->DisplayFormat())
                                               : std::string()});
    }
    const db::Query* q = view.DataSet();
    const int linhas = q && q->Active() ? view.RowCount() : 0;
    for (int r = 0; r < linhas; ++r) {
        planilha::Linha l;
        for (const auto* c : colunas) {
            const db::Field* f = c->Field();
            // The cell's own value, unless the grid shows something else than the field holds.
            const bool texto =
                !f || c->OnGetDisplayText || (c->Editor() == ui::EditorKind::ComboBox && !c->Values.empty());
            if (texto) {
                const std::string t = c->DisplayText(r);
                l.celulas.push_back(t.empty() ? db::Variant() : db::Variant(t));
            } else {
                l.celulas.push_back(q->CellValue(r, f->Index()));
            }
        }
        p.linhas.push_back(std::move(l));
    }
    if (view.FooterVisible() && std::any_of(colunas.begin(), colunas.end(), [](const ui::Column* c) {
            return c->FooterKind() != ui::SummaryKind::None;
        })) {
        planilha::Linha rodape;
        rodape.tipo = planilha::TipoLinha::Rodape;
        for (const auto* c : colunas) {
            const auto v = c->FooterKind() == ui::SummaryKind::None ? std::nullopt : view.SummaryValue(*c);
            rodape.celulas.push_back(v ? db::Variant(*v) : db::Variant());
        }
        p.linhas.push_back(std::move(rodape));
    }
    return p;
}

} // namespace

void HabilitaComponentes(ui::Form* Container, bool Habilita) {
    if (Container) aplica(Container, Habilita);
}

void HabilitaComponentes(ui::Control* Container, bool Habilita) {
    if (Container) aplica(Container->widget(), Habilita);
}

std::string SelecionaArquivoExcel() {
    ui::FileRequest pedido;
    pedido.save = true;
    pedido.filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
    pedido.title = "Exportar dados do grid";
    pedido.defaultExt = "Null";
    const auto escolhido = ui::dialogs().SaveFile(pedido);
    if (!escolhido || escolhido->empty()) return {};
    std::error_code erro;
    if (std::filesystem::exists(*escolhido, erro) &&
        ui::dialogs().MessageDlg("Arquivo já existe. Deseja substituí-lo?", ui::MsgDlgType::Confirmation,
                                 ui::mbYesNo) != ui::mrYes)
        return {};
    return *escolhido;
}

void ExportaGridExcel(ui::Grid* Grid) {
    const std::string arquivo = SelecionaArquivoExcel();
    if (arquivo.empty()) return;
    const std::string extensao = text::UpperCase(std::filesystem::path(arquivo).extension().string());
    if (extensao != ".XLS" && extensao != ".XLSX") throw std::runtime_error("Extensão de arquivo não suportada!");
    const ui::GridView* view = Grid ? Grid->ActiveView() : nullptr;
    const planilha::Planilha p = view ? planilhaDaVisao(*view) : planilha::Planilha{};
    if (extensao == ".XLS")
        planilha::GravaXls(p, arquivo);
    else
        planilha::GravaXlsx(p, arquivo);
    ui::dialogs().MessageDlg("Exportação do grid concluída.", ui::MsgDlgType::Information, ui::mbOK);
}

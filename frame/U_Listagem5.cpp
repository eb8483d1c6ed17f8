#include "frame/U_Listagem5.h"

#include "platform/ui/Grid.h"

namespace {

bool tipoEm(const ui::Column& coluna, std::initializer_list<db::FieldType> tipos) {
    const db::Field* campo = coluna.Field();
    if (!campo) return false;
    for (auto t : tipos)
        if (campo->DataType() == t) return true;
    return false;
}

// Right-aligned in a plain data grid's listing.
bool numericoGrade(const ui::Column& c) {
    return tipoEm(c, {db::FieldType::Integer, db::FieldType::LargeInt, db::FieldType::Float, db::FieldType::Decimal});
}

// Right-aligned in a table view's listing: texts and dates too.
bool numericoVisao(const ui::Column& c) {
    return tipoEm(c, {db::FieldType::String, db::FieldType::Integer, db::FieldType::LargeInt, db::FieldType::Float,
                      db::FieldType::Decimal, db::FieldType::Date, db::FieldType::DateTime});
}

} // namespace

TF_Listagem5::TF_Listagem5(ui::Component* owner) : TF_Relatorio_Default5(owner, "F_Listagem5") {
    QRBand2->height = 66;
    QRLabel1->top = 40;
    QRImage1->height = 61;
    QRShape2->visible = false;
    QRBand4->frame.top = true;
    QRLabel5->left = 393;
    QRSysData1->left = 451;
    ShapeRodape->visible = false;

    ColumnHeaderBand1 = &Report.columnHeader();
    ColumnHeaderBand1->height = 20;
    ColumnHeaderBand1->background = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = &Report.detail();
    DetailBand1->height = 17;
    DetailBand1->background = Qt::white;
}

bool TF_Listagem5::ligaDados(db::Query* dataSet) {
    if (!dataSet) return false;
    linhas_ = std::make_unique<report::QueryRows>(*dataSet);
    Report.data = linhas_.get();
    return true;
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid* Grid) {
    if (!Grid || !ligaDados(Grid->DataSet())) return;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        const ui::Column& c = *Grid->Columns(i);
        AdicionaColuna(c.Caption(), c.FieldName(), c.Width(), numericoGrade(c));
    }
}

void TF_Listagem5::CriaRelatorio(ui::TableView* cxGridTV) {
    if (!cxGridTV || !ligaDados(cxGridTV->DataSet())) return;
    for (int i = 0; i < cxGridTV->ColumnCount(); ++i) {
        const ui::Column& c = *cxGridTV->Columns(i);
        AdicionaColuna(c.Caption(), c.FieldName(), c.Width(), numericoVisao(c));
    }
}

void TF_Listagem5::CriaRelatorio(ui::BandedTableView* cxGridBDTV) {
    if (!cxGridBDTV || !ligaDados(cxGridBDTV->DataSet())) return;
    for (int i = 0; i < cxGridBDTV->ColumnCount(); ++i) {
        const ui::Column& c = *cxGridBDTV->Columns(i);
        if (c.Visible()) AdicionaColuna(c.Caption(), c.FieldName(), c.Width(), numericoVisao(c));
    }
}

void TF_Listagem5::AdicionaColuna(const std::string& titulo, const std::string& campo, int largura, bool numerico) {
    const auto alinhamento = numerico ? report::Alignment::Right : report::Alignment::Left;
    AdicionaColunaListagem(Report, *ColumnHeaderBand1, *DetailBand1, {QRLabel5, QRSysData1, QRLabel6, QRSysData2},
                           ++colunas_, {titulo, campo, largura, alinhamento, alinhamento});
}

bool AdicionaColunaListagem(report::Report& relatorio, report::Band& cabecalho, report::Band& detalhe,
                            std::initializer_list<report::Printable*> rodape, int numero,
                            const ColunaListagem& coluna) {
    const std::string n = std::to_string(numero);
    auto& rotulo = cabecalho.addNext<report::Label>("QRLabelColuna" + n, coluna.largura, 17);
    rotulo.top = 2;
    rotulo.caption = coluna.titulo;
    rotulo.autoSize = false;
    rotulo.font.bold = true;
    rotulo.alignment = coluna.alinhamentoTitulo;
    rotulo.transparent = true;

    auto& dado = detalhe.add<report::DataText>("QRDBTextColuna" + n, rotulo.left, 0, rotulo.width, 17);
    dado.autoSize = false;
    dado.field = coluna.campo;
    dado.alignment = coluna.alinhamentoDado;

    if (dado.right() > detalhe.width() && relatorio.page.orientation == report::Orientation::Portrait) {
        relatorio.page.orientation = report::Orientation::Landscape;
        for (report::Printable* p : rodape)
            p->left += DeslocamentoPaisagemListagem;
    }
    if (dado.right() <= detalhe.width()) return true;
    detalhe.remove(dado);
    cabecalho.remove(rotulo);
    return false;
}

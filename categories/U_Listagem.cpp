#include "categories/U_Listagem.h"

#include "frame/U_Listagem5.h"
#include "platform/ui/Grid.h"

namespace {

report::Alignment alinhamento(ui::Alignment a) {
    switch (a) {
    case ui::Alignment::Right:
        return report::Alignment::Right;
    case ui::Alignment::Center:
        return report::Alignment::Center;
    case ui::Alignment::Left:
        break;
    }
    return report::Alignment::Left;
}

} // namespace

TF_Listagem::TF_Listagem(ui::Component* owner) : TF_Relatorio_Default(owner, "F_Listagem") {
    ColumnHeaderBand1 = &Report.columnHeader();
    ColumnHeaderBand1->height = 20;
    ColumnHeaderBand1->background = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = &Report.detail();
    DetailBand1->height = 17;
    DetailBand1->background = Qt::white;
}

void TF_Listagem::CriaRelatorio(ui::DBGrid* Grid) {
    db::Query* dados = Grid ? Grid->DataSet() : nullptr;
    if (!dados) return;
    linhas_ = std::make_unique<report::QueryRows>(*dados);
    Report.data = linhas_.get();
    int n = 0;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        const ui::Column& c = *Grid->Columns(i);
        if (!c.Visible()) continue;
        AdicionaColunaListagem(
            Report, *ColumnHeaderBand1, *DetailBand1, {QRLabel5, QRSysData1, QRLabel6, QRSysData2}, ++n,
            {c.Caption(), c.FieldName(), c.Width(), alinhamento(c.HeaderAlignment()), alinhamento(c.Alignment())});
    }
    // The rules run the width of the page, landscape too.
    QRShape1->width = QRBand2->width();
    QRShape2->width = QRBand4->width();
}

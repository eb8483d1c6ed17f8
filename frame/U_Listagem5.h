#pragma once

// A listing built at run time from a grid: one printed column per grid column, under a column
// header, on the default page. Columns that do not fit the portrait page turn it to landscape;
// those that fit neither are left out.

#include "frame/U_Relatorio_Default5.h"
#include "platform/report/QueryRows.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace ui {
class DBGrid;
class TableView;
class BandedTableView;
} // namespace ui

// One printed column of a listing built at run time: its bold, transparent title in the column
// header band after the previous one, its field under it in the detail band. A column that ends
// beyond the band turns a portrait page to landscape, once, and moves the footer texts
// `DeslocamentoPaisagem` to the right; one that still does not fit is taken out again. False when
// the column was left out.
struct ColunaListagem {
    std::string titulo;
    std::string campo;
    int largura = 0;
    report::Alignment alinhamentoTitulo = report::Alignment::Left;
    report::Alignment alinhamentoDado = report::Alignment::Left;
};
bool AdicionaColunaListagem(report::Report& relatorio, report::Band& cabecalho, report::Band& detalhe,
                            std::initializer_list<report::Printable*> rodape, int numero, const ColunaListagem& coluna);
inline constexpr double DeslocamentoPaisagemListagem = 328;

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    explicit TF_Listagem5(ui::Component* owner);
    std::string ClassName() const override { return "TF_Listagem5"; }

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // Every column of a plain data grid.
    void CriaRelatorio(ui::DBGrid* Grid);
    // Every column of a table view, hidden ones too.
    void CriaRelatorio(ui::TableView* cxGridTV);
    // The visible columns of a banded view.
    void CriaRelatorio(ui::BandedTableView* cxGridBDTV);

    // The footer texts move this far right when the page turns to landscape.
    static constexpr double DeslocamentoPaisagem = DeslocamentoPaisagemListagem;

private:
    bool ligaDados(db::Query* dataSet);
    void AdicionaColuna(const std::string& titulo, const std::string& campo, int largura, bool numerico);

    std::unique_ptr<report::QueryRows> linhas_;
    int colunas_ = 0;
};

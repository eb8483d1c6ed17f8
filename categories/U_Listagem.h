#pragma once

// The listing of a data grid on entrak's older page: one printed column per visible grid column,
// with the grid's alignments. Columns that do not fit the portrait page turn it to landscape; those
// that fit neither are left out.

#include "categories/U_Relatorio_Default.h"
#include "platform/report/QueryRows.h"

#include <memory>

namespace ui {
class DBGrid;
}

class TF_Listagem : public TF_Relatorio_Default {
public:
    explicit TF_Listagem(ui::Component* owner);
    std::string ClassName() const override { return "TF_Listagem"; }

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    void CriaRelatorio(ui::DBGrid* Grid);

private:
    std::unique_ptr<report::QueryRows> linhas_;
};

#pragma once

// The GIA of a company whose GIA version is "0210": the same window and generator over sources that
// take the notes of the whole company group and only the adjustment codes that go to the GIA.

#include "declarations/gia/U_ExportacaoNovaGIA.h"

class TF_ExportacaoNovaGIA0210 : public TF_ExportacaoNovaGIA {
public:
    explicit TF_ExportacaoNovaGIA0210(ui::Component* owner, std::string_view name = "F_ExportacaoNovaGIA0210");

    // The assessment row the file is generated for; set by the caller.
    int v_id_apuracao = 0;

protected:
    std::vector<std::pair<std::string, db::Variant>> Parametros() const override;
};

extern TF_ExportacaoNovaGIA0210* F_ExportacaoNovaGIA0210;

#include "declarations/gia/U_ExportacaoNovaGIA0210.h"

TF_ExportacaoNovaGIA0210* F_ExportacaoNovaGIA0210 = nullptr;

TF_ExportacaoNovaGIA0210::TF_ExportacaoNovaGIA0210(ui::Component* owner, std::string_view name)
    : TF_ExportacaoNovaGIA(owner, name, gia::FontesNovaGIA0210()) {}

std::vector<std::pair<std::string, db::Variant>> TF_ExportacaoNovaGIA0210::Parametros() const {
    auto p = TF_ExportacaoNovaGIA::Parametros();
    p.emplace_back("id_apuracao_icms", db::Variant(v_id_apuracao));
    return p;
}

#pragma once
// "Detalhes Bloco K": which K records each level of block K carries (complete, simplified, balances
// only), as a fixed table the clerk reads and leaves.

#include "frame/C_FiltroGlobal2.h"
#include "platform/ui/Containers.h"

#include <array>
#include <string>

class TF_ApuracaoIcmsIPIDetalheBlocoK : public TFilter5 {
public:
    explicit TF_ApuracaoIcmsIPIDetalheBlocoK(ui::Component* owner);
    std::string ClassName() const override { return "TF_ApuracaoIcmsIPIDetalheBlocoK"; }

    static constexpr int Linhas = 20;
    // The "Não" cells (the "Sim" ones are white).
    static constexpr ui::Color CorNao = 9727717;

    // Row 0 holds the column titles; rows 1 to 20 the records. Columns: record, complete,
    // simplified, balances.
    std::array<std::array<ui::Panel*, 4>, Linhas + 1> Celulas{};
};

extern TF_ApuracaoIcmsIPIDetalheBlocoK* F_ApuracaoIcmsIPIDetalheBlocoK;

#include "assessment/U_ApuracaoIcmsIPIDetalheBlocoK.h"

TF_ApuracaoIcmsIPIDetalheBlocoK* F_ApuracaoIcmsIPIDetalheBlocoK = nullptr;

namespace {

struct Registro {
    const char* texto;
    bool completo, simplificado, saldos;
};

// The captions as the clerk has always read them, blanks included.
constexpr Registro kRegistros[TF_ApuracaoIcmsIPIDetalheBlocoK::Linhas] = {
    {"K100 Período de Apuração do ICMS/IPI", true, true, true},
    {"K200 Estoque Escriturado ", true, true, true},
    {"K210 Desmontagem de mercadorias - Item de Origem", false, false, false},
    {"K215 Desmontagem de mercadorias - Item de Destino ", false, false, false},
    {"K220 Outras Movimentações Internas entre Mercadorias ", true, true, false},
    {"K230 Itens Produzidos ", true, true, false},
    {"K235 Insumos Consumidos", true, false, false},
    {"K250 Industrialização Efetuada por Terceiros - Itens Produzidos", true, true, false},
    {"K255 Industrialização em Terceiros - Insumos Consumidos", true, false, false},
    {"K260 Reprocessamento/Reparo de Produto/Insumo ", false, false, false},
    {"K265 Reprocessamento/Reparo - Mercadorias Consumidas e/ou Retornadas", false, false, false},
    {"K270 Correção de Apontamento dos Registros K210, K220, K230, K250, K260, K291, K292, K301 e K302", false, true,
     false},
    {"K275 Correção de Apontamento e Retorno de Insumos dos Registros K215, K220,K235, K255 e K265 ", false, false,
     false},
    {"K280 Correção de Apontamento - Estoque Escriturado", false, true, false},
    {"K290 Produção Conjunta - Ordem de Produção", true, true, false},
    {"K291 Produção Conjunta - Itens Produzidos", true, true, false},
    {"K292 Produção Conjunta - Insumos Consumidos", true, false, false},
    {"K300 Produção Conjunta - Industrialização Efetuada por Terceiros", true, true, false},
    {"K301 Produção Conjunta - Industrialização Efetuada por Terceiros - Itens Produzidos", true, true, false},
    {"K302 Produção Conjunta - Industrialização Efetuada por Terceiros - Insumos  Consumidos", true, false, false},
};

constexpr int kLarguraRegistro = 620, kLarguraNivel = 100, kAltura = 21, kTopo = 40;

} // namespace

TF_ApuracaoIcmsIPIDetalheBlocoK::TF_ApuracaoIcmsIPIDetalheBlocoK(ui::Component* owner)
    : TFilter5(owner, "F_ApuracaoIcmsIPIDetalheBlocoK") {
    SetCaption("Detalhes Bloco K");
    SpeedButton2->SetCaption("&Sair");
    SpeedButton1->SetEnabled(false);
    SpeedButton1->Hide();
    SetBounds(0, 0, kLarguraRegistro + 3 * kLarguraNivel + 16, kTopo + (Linhas + 1) * kAltura + 40);

    auto celula = [this](int linha, int coluna, const std::string& texto, ui::Color cor, ui::Alignment alinhamento) {
        auto* p = new ui::Panel(this, "pnlBlocoK_" + std::to_string(linha) + "_" + std::to_string(coluna), texto);
        const int x = 8 + (coluna == 0 ? 0 : kLarguraRegistro + (coluna - 1) * kLarguraNivel);
        p->SetBounds(x, kTopo + linha * kAltura, coluna == 0 ? kLarguraRegistro : kLarguraNivel, kAltura);
        p->SetBevelOuter(ui::BevelCut::Lowered);
        p->SetAlignment(alinhamento);
        if (cor != ui::clDefault) p->SetColor(cor);
        Celulas[static_cast<size_t>(linha)][static_cast<size_t>(coluna)] = p;
    };
    celula(0, 0, "Registros", ui::clDefault, ui::Alignment::Center);
    celula(0, 1, "Completo", ui::clDefault, ui::Alignment::Center);
    celula(0, 2, "Simplificados", ui::clDefault, ui::Alignment::Center);
    celula(0, 3, "Saldos", ui::clDefault, ui::Alignment::Center);
    for (int i = 0; i < Linhas; ++i) {
        const Registro& r = kRegistros[i];
        celula(i + 1, 0, std::string("   ") + r.texto, ui::clDefault, ui::Alignment::Left);
        int coluna = 1;
        for (bool sim : {r.completo, r.simplificado, r.saldos})
            celula(i + 1, coluna++, sim ? "Sim" : "Não", sim ? ui::clWhite : CorNao, ui::Alignment::Center);
    }
}

#pragma once
// The lines of a result panel ("Resultado da Apuração") and the small pieces every panel of them is
// made of: the month's workbench and the partial assessment form show the same lines.

#include "frame/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/text/Strings.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>
#include <string_view>

namespace painel {

inline constexpr const char* kFormatoValor = "#,0.00";
inline constexpr int kLinha = 17;
// The captions' column holds the longest caption whole.
inline constexpr int kLegenda = 284;

// A line of the panel: caption, the column's stem and, for an adjustment line with a "Detalhes"
// label, the adjustment kind.
struct Linha {
    const char* texto;
    const char* coluna; // with the tax's suffix: VALOR_IMPOSTO_ICMS_DEBITO, OUTROS_DEBITOS_ICMS, ...
    const char* detalhe;
};
inline constexpr Linha kLinhas[] = {
    {"Por Saídas com Débito de Imposto", "VALOR_IMPOSTO_%_DEBITO", nullptr},
    {"Outros Débitos", "OUTROS_DEBITOS_%", "Outros Débitos"},
    {"Estorno de Créditos", "ESTORNOS_CREDITO_%", "Estorno de Créditos"},
    {"Total Débito do Imposto", "TOTAL_DEBITO_IMPOSTO_%", nullptr},
    {"Por Entradas com  Crédito de Imposto", "VALOR_IMPOSTO_%_CREDITO", nullptr},
    {"Outros Créditos", "OUTROS_CREDITO_%", "Outros Créditos"},
    {"Estorno de Débitos", "ESTORNOS_DEBITO_%", "Estorno de Débitos"},
    {"Subtotal", "SUBTOTAL_%", nullptr},
    {"Saldo Credor do Período Anterior", "SALDO_CREDOR_%", nullptr},
    {"Devolução de Notas de Saída", "DEVOLUCAO_%", nullptr},
    {"Total Crédito do Imposto", "TOTAL_CREDITO_IMPOSTO_%", nullptr},
    {"Deduções", "DEDUCAO_%", "Deduções"},
    {"Saldo Devedor", "SALDO_DEVEDOR_%", nullptr},
    {"Imposto a Recolher", "IMPOSTO_RECOLHER_%", nullptr},
    {"Saldo Credor a Transportar para o Período Seguinte", "SALDOCR_TRANS_SEGUINTE_%", nullptr},
};

inline std::string coluna(const char* modelo, const std::string& sufixo) {
    std::string c = modelo;
    c.replace(c.find('%'), 1, sufixo);
    return c;
}

inline ui::Label* rotulo(QWidget* pai, const std::string& nome, std::string_view texto, int x, int y, int largura = 0) {
    auto* l = ui::NewLabel(pai, nome, texto, x, y);
    if (largura) {
        l->SetAutoSize(false);
        l->SetWidth(largura);
    }
    return l;
}

// A "Detalhes" label: blue, underlined, clicked to open the figure's entries.
inline ui::Label* detalhes(QWidget* pai, const std::string& nome, int x, int y) {
    auto* l = rotulo(pai, nome, "Detalhes", x, y);
    ui::Font f = l->Font();
    f.color = ui::clBlue;
    f.underline = true;
    l->SetFont(f);
    return l;
}

// The display format of the amount columns (every numeric column but keys and codes).
inline void formataValores(db::Query& q) {
    for (int i = 0; i < q.FieldCount(); ++i) {
        db::Field& f = q.Fields(i);
        const std::string nome = text::UpperCase(f.FieldName());
        if (nome.rfind("ID_", 0) == 0) continue;
        if (f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::Decimal ||
            f.DataType() == db::FieldType::Integer || f.DataType() == db::FieldType::LargeInt)
            f.SetDisplayFormat(kFormatoValor);
    }
}

// The name of a state panel's control: the first panel's carries the window's name, the others a suffix.
inline std::string nomePainel(const std::string& nome, int linha) {
    return linha == 0 ? nome : nome + "_" + std::to_string(linha + 1);
}

// A tab of state panels: the captions once, on the left, then `colunas` panels side by side, each
// built by `montaPainel` for its row. FUNDEINFRA has a due date only.
inline ui::DBCtrlGrid* abaDeEstados(ui::PageControl* paginas, ui::TabSheet*& aba, const char* nomeAba,
                                    const char* titulo, const char* nome, db::DataSource& fonte,
                                    const std::string& imposto, int largura, int colunas,
                                    std::function<void(ui::DBCtrlGrid&, ui::Panel*, int)> montaPainel) {
    aba = new ui::TabSheet(paginas, nomeAba, titulo);
    int yy = 26;
    for (const Linha& l : kLinhas) {
        rotulo(aba, std::string(nomeAba) + "Linha" + std::to_string(yy), l.texto, 4, yy, kLegenda)->SetWordWrap(false);
        yy += kLinha;
    }
    if (imposto == "ST") {
        rotulo(aba, "lblExtraApuracaoSt", "Valores recolhidos ou a recolher extra-apuração", 4, yy, kLegenda);
        yy += kLinha;
    }
    yy += 4;
    for (const char* texto : {"Código Obrigação", "Código Receita", "Data Vencimento"}) {
        if (imposto != "FUNDEINFRA" || std::string(texto) == "Data Vencimento")
            rotulo(aba, std::string(nomeAba) + texto, texto, 4, yy + 3, kLegenda);
        yy += 24;
    }
    auto* g = new ui::DBCtrlGrid(aba, nome);
    g->SetPanelSize(largura, 384);
    g->SetColCount(colunas);
    g->SetBounds(kLegenda + 4, 0, colunas * largura + 4, 384 + 20);
    g->OnCreatePanel = std::move(montaPainel);
    g->SetDataSource(&fonte);
    return g;
}

// The payment fields of the result panels, unlocked for a tax with an amount to pay; the state
// panels repeat theirs with a suffix ("_2", "_3", ...). In black while the assessment is open or on
// a tax's own panels.
template <class Nomes>
void liberaCamposPagamento(TF_DetailGrid5& janela, const Nomes& nomes, bool preto) {
    for (const std::string nome : nomes)
        for (int n = 1;; ++n) {
            auto* campo = janela.Find<ui::Control>(n == 1 ? nome : nome + "_" + std::to_string(n));
            if (!campo) break;
            janela.Habilita(campo, true);
            ui::Font fonte = campo->Font();
            fonte.color = preto ? ui::clBlack : ui::clWindow;
            campo->SetFont(fonte);
        }
}

} // namespace painel

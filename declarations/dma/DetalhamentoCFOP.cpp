#include "declarations/dma/DetalhamentoCFOP.h"

#include <algorithm>
#include <map>

namespace dma {

namespace {

struct Faixa {
    int de;
    int ate;
};

struct Linha {
    const char* codigo;
    std::vector<Faixa> estado;      // within the state
    std::vector<Faixa> outroEstado; // from or to another state; for entries: the state's plus 1000
    std::vector<Faixa> exterior;    // abroad
};

Faixa f(int de, int ate) {
    return {de, ate};
}
Faixa f(int cfop) {
    return {cfop, cfop};
}

const std::vector<Linha>& entradas() {
    static const std::vector<Linha> t{
        {"01",
         {f(1101), f(1102), f(1111), f(1113), f(1116), f(1117), f(1118), f(1120), f(1121), f(1122), f(1124), f(1125),
          f(1126), f(1401), f(1403), f(1501)},
         {},
         {f(3101), f(3102), f(3126), f(3127)}},
        {"02",
         {f(1151), f(1152), f(1153), f(1154), f(1408), f(1409)},
         {},
         {f(3201), f(3202), f(3205), f(3206), f(3207), f(3211), f(3503)}},
        {"03", {f(1201, 1209), f(1410), f(1411), f(1503), f(1504)}, {}, {f(3251), f(3301), f(3351, 3356)}},
        {"04", {f(1251, 1257)}, {}, {f(3551)}},
        {"05", {f(1301, 1306)}, {}, {f(3556)}},
        {"06", {f(1351, 1356)}, {}, {f(3553), f(3930), f(3949)}},
        {"07", {f(1406), f(1551), f(1552)}, {}, {}},
        {"08", {f(1407), f(1556), f(1557)}, {}, {}},
        {"09",
         {f(1414), f(1415), f(1451), f(1452), f(1553), f(1554), f(1555), f(1901, 1926), f(1949)},
         {},
         {}},
    };
    return t;
}

const std::vector<Linha>& saidas() {
    static const std::vector<Linha> t{
        {"01",
         {f(5101, 5106), f(5109, 5120), f(5122, 5125), f(5401), f(5402), f(5403), f(5405), f(5501), f(5502)},
         {f(6101, 6120), f(6122, 6125), f(6401, 6404), f(6501), f(6502)},
         {f(7101), f(7102), f(7105), f(7106), f(7127), f(7501)}},
        {"02",
         {f(5151), f(5152), f(5153), f(5155), f(5156), f(5408), f(5409)},
         {f(6151), f(6152), f(6153), f(6155), f(6156), f(6408), f(6409)},
         {f(7201), f(7202), f(7205), f(7206), f(7207), f(7210), f(7211)}},
        {"03",
         {f(5201), f(5202), f(5205, 5210), f(5410), f(5411), f(5503)},
         {f(6201), f(6202), f(6205, 6210), f(6410), f(6411), f(6503)},
         {f(7251), f(7301), f(7358)}},
        {"04", {f(5251, 5258)}, {f(6251, 6258)}, {f(7551), f(7553), f(7556), f(7930), f(7949)}},
        {"05", {f(5301, 5307)}, {f(6301, 6307)}, {}},
        {"06", {f(5351, 5357)}, {f(6351, 6357)}, {}},
        {"07",
         {f(5412), f(5413), f(5414), f(5415), f(5451), f(5551, 5557), f(5901, 5929), f(5931), f(5932), f(5949)},
         {f(6412), f(6413), f(6414), f(6415), f(6551), f(6552), f(6553), f(6554), f(6556), f(6557), f(6901, 6925),
          f(6929), f(6931), f(6932), f(6949)},
         {}},
    };
    return t;
}

const std::map<int, std::string>& mapa(Sentido sentido) {
    auto monta = [](const std::vector<Linha>& linhas, bool entrada) {
        std::map<int, std::string> m;
        auto poe = [&](const std::vector<Faixa>& faixas, int mais, const char* codigo) {
            for (const Faixa& x : faixas)
                for (int c = x.de; c <= x.ate; ++c)
                    m.emplace(c + mais, codigo);
        };
        for (const Linha& l : linhas) {
            poe(l.estado, 0, l.codigo);
            // The other-state entries are exactly the state's plus 1000.
            if (entrada) poe(l.estado, 1000, l.codigo);
            poe(l.outroEstado, 0, l.codigo);
            poe(l.exterior, 0, l.codigo);
        }
        return m;
    };
    static const std::map<int, std::string> e = monta(entradas(), true);
    static const std::map<int, std::string> s = monta(saidas(), false);
    return sentido == Sentido::Entrada ? e : s;
}

} // namespace

std::optional<std::string> CodigoListado(int cfop, Sentido sentido) {
    const auto& m = mapa(sentido);
    const auto i = m.find(cfop);
    if (i == m.end()) return std::nullopt;
    return i->second;
}

std::string TipoDetalhamento(int cfop, Sentido sentido) {
    if (auto c = CodigoListado(cfop, sentido)) return *c;
    const bool exterior = std::to_string(cfop).starts_with(sentido == Sentido::Entrada ? "3" : "7");
    if (sentido == Sentido::Entrada) return exterior ? "06" : "09";
    return exterior ? "04" : "07";
}

std::vector<std::pair<int, std::string>> Tabela(Sentido sentido) {
    const auto& m = mapa(sentido);
    return {m.begin(), m.end()};
}

std::string SqlTabela(Sentido sentido, const std::string& alias) {
    std::string s = "(VALUES ";
    bool primeiro = true;
    for (const auto& [cfop, codigo] : mapa(sentido)) {
        s += (primeiro ? "(" : ", (") + std::to_string(cfop) + ", '" + codigo + "')";
        primeiro = false;
    }
    return s + ") AS " + alias + "(cfop, codigo)";
}

std::string SqlCodigoSemTabela(Sentido sentido, const std::string& cfop) {
    const bool entrada = sentido == Sentido::Entrada;
    return "CASE WHEN CAST(" + cfop + " AS text) LIKE '" + (entrada ? "3" : "7") + "%' THEN '" +
           (entrada ? "06" : "04") + "' ELSE '" + (entrada ? "09" : "07") + "' END";
}

} // namespace dma

#include "tests/efd/support/VerificaTotais.h"

#include "tests/efd/support/VerificaBloco9.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace efdtest {

namespace {

using Linha = std::vector<std::string>;

// An amount of the file ("1234,56", "-3", "") in millionths, exactly.
std::int64_t valor(const std::string& s) {
    std::int64_t inteiro = 0, fracao = 0;
    int casas = 0;
    bool negativo = false, virgula = false;
    for (char c : s) {
        if (c == '-')
            negativo = true;
        else if (c == ',')
            virgula = true;
        else if (c >= '0' && c <= '9') {
            if (!virgula)
                inteiro = inteiro * 10 + (c - '0');
            else if (casas < 6)
                fracao = fracao * 10 + (c - '0'), ++casas;
        }
    }
    for (; casas < 6; ++casas)
        fracao *= 10;
    const std::int64_t v = inteiro * 1000000 + fracao;
    return negativo ? -v : v;
}

std::string texto(std::int64_t v) {
    const bool negativo = v < 0;
    const std::int64_t a = negativo ? -v : v;
    std::string centavos = std::to_string(a % 1000000 / 10000);
    if (centavos.size() < 2) centavos = "0" + centavos;
    std::string s = std::to_string(a / 1000000) + "," + centavos;
    if (a % 10000) s += "+";
    return negativo ? "-" + s : s;
}

const std::string& campo(const Linha& l, std::size_t i) {
    static const std::string vazio;
    return i < l.size() ? l[i] : vazio;
}

// A parent line and the lines under it.
struct Documento {
    const Linha* primeira; // the file's first line, for the line numbers
    const Linha* pai;
    std::vector<const Linha*> filhos;
    std::vector<const Linha*> de(const std::string& registro) const {
        std::vector<const Linha*> out;
        for (const Linha* f : filhos)
            if ((*f)[0] == registro) out.push_back(f);
        return out;
    }
    std::size_t numero(const Linha* l) const { return static_cast<std::size_t>(l - primeira) + 1; }
};

bool semTotais(const Linha& pai) {
    static const std::set<std::string> situacoes{"02", "03", "04", "05"};
    return situacoes.count(campo(pai, pai[0] == "C800" ? 2 : 5)) > 0;
}

struct Regra {
    RegraTotal descricao;
    std::string pai;
    std::function<void(const Documento&, ResultadoTotal&)> verifica;
};

// Where the line is: its record and the fields that name it.
std::string onde(const Linha& l, std::size_t numero) {
    return l[0] + " " + campo(l, numero);
}

// The parent's field against the sum of one field of its lines of `filho` (present ones only).
Regra soma(const std::string& pai, std::size_t campoPai, const std::string& nomePai, const std::string& filho,
           std::size_t campoFilho, const std::string& nomeFilho, std::size_t numero, const std::string& fonte,
           std::function<bool(const Documento&)> aplica = {}) {
    Regra r;
    r.descricao = {pai + "." + nomePai + " = soma " + filho + "." + nomeFilho, fonte};
    r.pai = pai;
    r.verifica = [=](const Documento& d, ResultadoTotal& out) {
        const auto linhas = d.de(filho);
        if (linhas.empty() || semTotais(*d.pai) || (aplica && !aplica(d))) return;
        std::int64_t s = 0;
        for (const Linha* l : linhas)
            s += valor(campo(*l, campoFilho));
        ++out.verificados;
        const std::int64_t v = valor(campo(*d.pai, campoPai));
        if (v != s) {
            out.falhas.push_back(onde(*d.pai, numero) + ": " + texto(v) + " <> " + texto(s));
            out.linhas.push_back(d.numero(d.pai));
        }
    };
    return r;
}

// Each analytic line's field (C190, C590) against the sum over the document's item lines of its tax
// situation, CFOP and rate (`chave`: those three fields in the analytic line, then in the item line).
Regra porCombinacao(const std::string& pai, const std::string& analitico, const std::string& item,
                    std::array<std::size_t, 6> chave, std::size_t campoAnalitico, std::size_t campoItem,
                    const std::string& nome, std::size_t numero, const std::string& fonte) {
    Regra r;
    r.descricao = {analitico + "." + nome + " = soma " + item + "." + nome + " (CST, CFOP, ALIQ)", fonte};
    r.pai = pai;
    r.verifica = [=](const Documento& d, ResultadoTotal& out) {
        const auto itens = d.de(item);
        if (itens.empty() || semTotais(*d.pai)) return;
        for (const Linha* a : d.de(analitico)) {
            std::int64_t s = 0;
            for (const Linha* i : itens)
                if (campo(*i, chave[3]) == campo(*a, chave[0]) && campo(*i, chave[4]) == campo(*a, chave[1]) &&
                    valor(campo(*i, chave[5])) == valor(campo(*a, chave[2])))
                    s += valor(campo(*i, campoItem));
            ++out.verificados;
            const std::int64_t v = valor(campo(*a, campoAnalitico));
            if (v != s) {
                out.falhas.push_back(onde(*d.pai, numero) + " " + campo(*a, chave[0]) + "/" + campo(*a, chave[1]) +
                                     "/" + campo(*a, chave[2]) + ": " + texto(v) + " <> " + texto(s));
                out.linhas.push_back(d.numero(a));
            }
        }
    };
    return r;
}

const std::vector<Regra>& regras() {
    static const std::vector<Regra> todas = [] {
        const std::string c100 = "Guia Pratico, registro C100, campos ";
        const std::string c190 = "Guia Pratico, registro C190, campos 06 a 09 (itens C170 da mesma combinacao)";
        const std::string c590 = "Guia Pratico, registro C590, campos 06 a 09 (itens C510 da mesma combinacao)";
        const std::string c500 =
            "totais do documento: C590 e o registro analitico do C500 (sem regra expressa no Guia)";
        const std::string d190 = "Guia Pratico, registro D190, campos 06 e 07 (iguais aos do D100 pai)";
        std::vector<Regra> v;
        // C100: REG 0, COD_MOD 4, COD_SIT 5, NUM_DOC 7, VL_DOC 11, VL_MERC 15, VL_BC_ICMS 20 ... VL_IPI 24.
        v.push_back(soma("C100", 11, "VL_DOC", "C190", 4, "VL_OPR", 7, c100 + "12 (advertencia do validador)"));
        v.push_back(soma("C100", 15, "VL_MERC", "C170", 6, "VL_ITEM", 7,
                         c100 + "16 (COD_MOD <> 55, terceiros, COD_SIT 00/01)", [](const Documento& d) {
                             const Linha& p = *d.pai;
                             return campo(p, 4) != "55" && campo(p, 2) != "0" &&
                                    (campo(p, 5) == "00" || campo(p, 5) == "01");
                         }));
        const std::pair<std::size_t, const char*> c190Campos[] = {
            {5, "VL_BC_ICMS"}, {6, "VL_ICMS"}, {7, "VL_BC_ICMS_ST"}, {8, "VL_ICMS_ST"}};
        const std::size_t c100Campos[] = {20, 21, 22, 23};
        for (int i = 0; i < 4; ++i)
            v.push_back(soma("C100", c100Campos[i], c190Campos[i].second, "C190", c190Campos[i].first,
                             c190Campos[i].second, 7, c100 + std::to_string(21 + i)));
        v.push_back(soma("C100", 24, "VL_IPI", "C190", 10, "VL_IPI", 7, c100 + "25"));
        // C190: CST 1, CFOP 2, ALIQ 3; C170: CST 9, CFOP 10, ALIQ 13, VL_BC_ICMS 12, VL_ICMS 14, VL_BC_ICMS_ST 15,
        // VL_ICMS_ST 17.
        const std::size_t c170Campos[] = {12, 14, 15, 17};
        for (int i = 0; i < 4; ++i)
            v.push_back(porCombinacao("C100", "C190", "C170", {1, 2, 3, 9, 10, 13}, c190Campos[i].first, c170Campos[i],
                                      c190Campos[i].second, 7, c190));
        // C500: NUM_DOC 9, VL_BC_ICMS 18 .. VL_ICMS_ST 21; C590 as C190; C510: CST 8, CFOP 9, ALIQ 11, amounts 10, 12,
        // 13, 15.
        for (int i = 0; i < 4; ++i)
            v.push_back(
                soma("C500", 18 + i, c190Campos[i].second, "C590", c190Campos[i].first, c190Campos[i].second, 9, c500));
        const std::size_t c510Campos[] = {10, 12, 13, 15};
        for (int i = 0; i < 4; ++i)
            v.push_back(porCombinacao("C500", "C590", "C510", {1, 2, 3, 8, 9, 11}, c190Campos[i].first, c510Campos[i],
                                      c190Campos[i].second, 9, c590));
        // D100: NUM_DOC 8, VL_BC_ICMS 18, VL_ICMS 19; D190: VL_BC_ICMS 5, VL_ICMS 6.
        v.push_back(soma("D100", 18, "VL_BC_ICMS", "D190", 5, "VL_BC_ICMS", 8, d190));
        v.push_back(soma("D100", 19, "VL_ICMS", "D190", 6, "VL_ICMS", 8, d190));
        // D500: NUM_DOC 8, VL_BC_ICMS 17, VL_ICMS 18; D590 as D190.
        const std::string d500 =
            "totais do documento: D590 e o registro analitico do D500 (sem regra expressa no Guia)";
        v.push_back(soma("D500", 17, "VL_BC_ICMS", "D590", 5, "VL_BC_ICMS", 8, d500));
        v.push_back(soma("D500", 18, "VL_ICMS", "D590", 6, "VL_ICMS", 8, d500));
        // C800 (CF-e SAT): COD_SIT 2, NUM_CFE 3, VL_ICMS 14; C850: VL_ICMS 6.
        v.push_back(soma("C800", 14, "VL_ICMS", "C850", 6, "VL_ICMS", 3,
                         "totais do documento: C850 e o registro analitico do C800 (sem regra expressa no Guia)"));
        // H005: VL_INV 2; H010: VL_ITEM 5. An inventory has no COD_SIT: field 5 of H005 is empty.
        v.push_back(soma("H005", 2, "VL_INV", "H010", 5, "VL_ITEM", 1, "Guia Pratico, registro H005, campo 03"));
        return v;
    }();
    return todas;
}

} // namespace

const std::vector<RegraTotal>& RegrasTotais() {
    static const std::vector<RegraTotal> descricoes = [] {
        std::vector<RegraTotal> v;
        for (const auto& r : regras())
            v.push_back(r.descricao);
        return v;
    }();
    return descricoes;
}

std::vector<ResultadoTotal> VerificaTotais(const std::string& arquivo) {
    const auto linhas = Linhas(arquivo);
    // Each parent with the lines of its own group under it (C1xx under C100, H0xx under H005).
    std::vector<Documento> documentos;
    // C860 opens its own group, so that its C890 lines are not taken for the C800 before it.
    static const std::set<std::string> pais{"C100", "C500", "C800", "C860", "D100", "D500", "H005"};
    bool dentro = false;
    for (const auto& l : linhas) {
        if (l.empty()) continue;
        const std::string& reg = l[0];
        if (pais.count(reg)) {
            documentos.push_back({linhas.data(), &l, {}});
            dentro = true;
        } else if (dentro && reg.size() == 4 && reg.compare(0, 2, (*documentos.back().pai)[0], 0, 2) == 0 &&
                   reg.compare(1, 3, "990") != 0) {
            documentos.back().filhos.push_back(&l);
        } else {
            dentro = false;
        }
    }
    std::vector<ResultadoTotal> out;
    for (const auto& r : regras()) {
        ResultadoTotal res;
        res.regra = r.descricao.nome;
        for (const auto& d : documentos)
            if ((*d.pai)[0] == r.pai) r.verifica(d, res);
        out.push_back(std::move(res));
    }
    return out;
}

} // namespace efdtest

namespace efdtest {

std::vector<std::string> ValoresSemDuasCasas(const std::string& arquivo) {
    static const std::map<std::string, std::vector<std::size_t>> campos{
        {"E111", {3}}, {"E113", {8}}, {"E115", {2}}, {"E116", {2}}, {"E220", {3}},
        {"E250", {2}}, {"E316", {2}}, {"E510", {3, 4, 5}}};
    const auto duasCasas = [](const std::string& v) {
        const std::size_t virgula = v.find(',');
        if (v.empty() || virgula == std::string::npos || virgula == 0 || v.size() - virgula != 3) return false;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (i != virgula && !(v[i] >= '0' && v[i] <= '9') && !(i == 0 && v[i] == '-')) return false;
        return true;
    };
    std::vector<std::string> out;
    for (const auto& l : Linhas(arquivo)) {
        if (l.empty()) continue;
        std::vector<std::size_t> indices;
        if (l[0] == "E310")
            for (std::size_t i = 2; i < l.size(); ++i) indices.push_back(i);
        else if (auto c = campos.find(l[0]); c != campos.end())
            indices = c->second;
        for (std::size_t i : indices)
            if (i < l.size() && !duasCasas(l[i])) out.push_back(l[0] + " " + std::to_string(i) + " " + l[i]);
    }
    return out;
}

} // namespace efdtest

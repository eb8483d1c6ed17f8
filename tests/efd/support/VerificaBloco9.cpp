#include "tests/efd/support/VerificaBloco9.h"

#include <map>
#include <sstream>

namespace efdtest {

namespace {

std::vector<std::string> campos(const std::string& linha) {
    std::vector<std::string> out;
    std::size_t p = 1;
    while (p < linha.size()) {
        const auto q = linha.find('|', p);
        out.push_back(linha.substr(p, q - p));
        p = q + 1;
    }
    return out;
}

long long numero(const std::string& s) {
    try {
        std::size_t n = 0;
        const long long v = std::stoll(s, &n);
        return n == s.size() ? v : -1;
    } catch (...) {
        return -1;
    }
}

} // namespace

std::vector<std::vector<std::string>> Linhas(const std::string& arquivo) {
    std::vector<std::vector<std::string>> out;
    std::size_t p = 0;
    while (p < arquivo.size()) {
        auto q = arquivo.find("\r\n", p);
        if (q == std::string::npos) q = arquivo.size();
        out.push_back(campos(arquivo.substr(p, q - p)));
        p = q + 2;
    }
    return out;
}

::testing::AssertionResult Bloco9Consistente(const std::string& arquivo) {
    auto falha = [](const std::string& texto) { return ::testing::AssertionFailure() << texto; };
    if (arquivo.size() < 2 || arquivo.compare(arquivo.size() - 2, 2, "\r\n") != 0)
        return falha("the last line does not end with CR LF");
    if (arquivo.rfind("\xEF\xBB\xBF", 0) == 0) return falha("the file starts with a byte-order mark");

    std::vector<std::string> brutas;
    for (std::size_t p = 0; p < arquivo.size();) {
        const auto q = arquivo.find("\r\n", p);
        brutas.push_back(arquivo.substr(p, q - p));
        p = q + 2;
    }
    std::map<std::string, long long> reais;
    std::vector<std::vector<std::string>> linhas;
    for (std::size_t i = 0; i < brutas.size(); ++i) {
        const auto& l = brutas[i];
        if (l.size() < 2 || l.front() != '|' || l.back() != '|' || l.find('\n') != std::string::npos ||
            l.find('\r') != std::string::npos)
            return falha("line " + std::to_string(i + 1) + " is not |REG|...|: " + l);
        linhas.push_back(campos(l));
        ++reais[linhas.back().at(0)];
    }
    const long long total = static_cast<long long>(linhas.size());

    // Each block closer counts from its opener.
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const auto& reg = linhas[i][0];
        if (reg.size() == 4 && reg.compare(1, 3, "001") == 0 && reg != "0001") inicio = i;
        if (reg == "0000") inicio = i;
        if (reg.size() == 4 && reg.compare(1, 3, "990") == 0 && reg != "9990") {
            const long long esperado = static_cast<long long>(i - inicio + 1);
            if (linhas[i].size() != 2 || numero(linhas[i][1]) != esperado)
                return falha(reg + " says " + (linhas[i].size() > 1 ? linhas[i][1] : "nothing") + ", its block has " +
                             std::to_string(esperado) + " lines");
        }
        if (reg == "9990") {
            std::size_t abertura = i;
            while (abertura > 0 && linhas[abertura][0] != "9001")
                --abertura;
            if (linhas[abertura][0] != "9001") return falha("9990 without 9001");
            // 9990 and 9999 count as lines of block 9.
            const long long esperado = static_cast<long long>(i - abertura + 2);
            if (numero(linhas[i].at(1)) != esperado)
                return falha("9990 says " + linhas[i][1] + ", block 9 has " + std::to_string(esperado) + " lines");
        }
    }
    if (linhas.back()[0] != "9999" || numero(linhas.back().at(1)) != total)
        return falha("the last line is not |9999|" + std::to_string(total) + "|");

    // The 9900 table.
    long long soma = 0, linhas9900 = 0, tabela = 0;
    std::string anterior;
    std::map<std::string, int> listados;
    for (const auto& l : linhas) {
        if (l[0] != "9900") continue;
        ++linhas9900;
        if (l.size() != 3) return falha("a 9900 line has not three fields");
        const long long n = numero(l[2]);
        if (n <= 0) return falha("9900 lists " + l[1] + " with " + l[2]);
        if (++listados[l[1]] > 1) return falha("9900 lists " + l[1] + " twice");
        soma += n;
        const bool fixa = l[1] == "9900" || l[1] == "9990" || l[1] == "9999";
        if (!fixa) {
            ++tabela;
            if (!anterior.empty() && !(anterior < l[1]))
                return falha("9900 lists " + l[1] + " after " + anterior + ": not in byte order");
            anterior = l[1];
        }
        if (l[1] != "9900" && reais[l[1]] != n)
            return falha("9900 says " + l[1] + " has " + l[2] + " lines, the file has " + std::to_string(reais[l[1]]));
    }
    for (const auto& [reg, n] : reais)
        if (!listados.count(reg)) return falha(reg + " has " + std::to_string(n) + " lines and no 9900 line");
    for (const auto& l : linhas)
        if (l[0] == "9900" && l[1] == "9900" && (numero(l[2]) != linhas9900 || linhas9900 != tabela + 3))
            return falha("9900/9900 says " + l[2] + ", there are " + std::to_string(linhas9900) + " 9900 lines for " +
                         std::to_string(tabela) + " table lines");
    if (soma != total)
        return falha("the 9900 counts sum to " + std::to_string(soma) + ", the file has " + std::to_string(total));
    return ::testing::AssertionSuccess();
}

} // namespace efdtest

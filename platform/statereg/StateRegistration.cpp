#include "platform/statereg/StateRegistration.h"

#include <cctype>
#include <initializer_list>
#include <string>

namespace statereg {

namespace {

int at(const std::string& d, std::size_t i) {
    return d[i] - '0';
}

// The number written by `count` digits from `start`.
long numberAt(const std::string& d, std::size_t start, std::size_t count) {
    long n = 0;
    for (std::size_t i = start; i < start + count; ++i)
        n = n * 10 + at(d, i);
    return n;
}

// Sum of d[start + i] * weights[i].
int weighted(const std::string& d, std::initializer_list<int> weights, std::size_t start = 0) {
    int sum = 0;
    std::size_t i = start;
    for (int w : weights)
        sum += at(d, i++) * w;
    return sum;
}

// Weights n, n-1, ..., 2 over the first n-1 digits from `start`.
int descending(const std::string& d, int from, std::size_t start = 0) {
    int sum = 0;
    for (int w = from; w >= 2; --w)
        sum += at(d, start + (from - w)) * w;
    return sum;
}

// The common modulus-11 digit: 11 minus the remainder, 0 when that gives 10 or 11.
int mod11(int sum) {
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool startsWith(const std::string& d, std::string_view prefix) {
    return d.compare(0, prefix.size(), prefix) == 0;
}

bool nineDigitsMod11(const std::string& d) {
    return d.size() == 9 && mod11(descending(d, 9)) == at(d, 8);
}

bool acre(const std::string& d) {
    return d.size() == 13 && startsWith(d, "01") &&
           mod11(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 11) &&
           mod11(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 12);
}

bool alagoas(const std::string& d) {
    if (d.size() != 9 || !startsWith(d, "24")) return false;
    if (std::string_view("03578").find(d[2]) == std::string_view::npos) return false; // kind of company
    const int dv = descending(d, 9) * 10 % 11;
    return (dv == 10 ? 0 : dv) == at(d, 8);
}

bool amapa(const std::string& d) {
    if (d.size() != 9 || !startsWith(d, "03")) return false;
    const long number = numberAt(d, 0, 8);
    int p = 0, dd = 0;
    if (number <= 3017000) {
        p = 5;
    } else if (number <= 3019022) {
        p = 9;
        dd = 1;
    }
    int dv = 11 - (p + descending(d, 9)) % 11;
    if (dv == 10) dv = 0;
    if (dv == 11) dv = dd;
    return dv == at(d, 8);
}

bool amazonas(const std::string& d) {
    if (d.size() != 9) return false;
    const int sum = descending(d, 9);
    int dv = sum < 11 ? 11 - sum : mod11(sum);
    if (dv > 9) dv = 0;
    return dv == at(d, 8);
}

bool bahia(const std::string& d) {
    if (d.size() != 8 && d.size() != 9) return false;
    const int n = static_cast<int>(d.size());
    const char kind = n == 8 ? d[0] : d[1];
    const bool modulus10 = std::string_view("0123458").find(kind) != std::string_view::npos;
    auto digit = [&](int sum) {
        if (modulus10) return sum % 10 == 0 ? 0 : 10 - sum % 10;
        return mod11(sum);
    };
    // The second check digit is computed first and takes part in the first.
    const int second = digit(descending(d, n - 1));
    std::string withSecond = d.substr(0, n - 2) + static_cast<char>('0' + second);
    const int first = digit(descending(withSecond, n));
    return first == at(d, n - 2) && second == at(d, n - 1);
}

bool distritoFederal(const std::string& d) {
    return d.size() == 13 && startsWith(d, "07") &&
           mod11(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 11) &&
           mod11(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 12);
}

bool goias(const std::string& d) {
    if (d.size() != 9) return false;
    const int prefix = numberAt(d, 0, 2);
    if (prefix != 10 && prefix != 11 && (prefix < 20 || prefix > 29)) return false;
    const long number = numberAt(d, 0, 8);
    if (number == 11094402) return at(d, 8) == 0 || at(d, 8) == 1;
    const int r = descending(d, 9) % 11;
    int dv = 11 - r;
    if (r == 0) dv = 0;
    if (r == 1) dv = number >= 10103105 && number <= 10119997 ? 1 : 0;
    return dv == at(d, 8);
}

bool maranhao(const std::string& d) {
    return startsWith(d, "12") && nineDigitsMod11(d);
}

bool matoGrosso(std::string d) {
    if (d.size() < 9 || d.size() > 11) return false;
    d.insert(0, 11 - d.size(), '0'); // written without its leading zeros as often as with them
    return mod11(weighted(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 10);
}

bool matoGrossoDoSul(const std::string& d) {
    return (startsWith(d, "28") || startsWith(d, "50")) && nineDigitsMod11(d);
}

bool minasGerais(const std::string& d) {
    if (d.size() != 13) return false;
    // First digit: a 0 after the municipality code, weights 1 and 2 from the left, the digits of
    // the products summed, the distance up to the next multiple of ten.
    const std::string padded = d.substr(0, 3) + "0" + d.substr(3, 8);
    int sum = 0;
    for (std::size_t i = 0; i < padded.size(); ++i) {
        const int p = at(padded, i) * (i % 2 == 0 ? 1 : 2);
        sum += p / 10 + p % 10;
    }
    const int first = (10 - sum % 10) % 10;
    const int second = mod11(weighted(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return first == at(d, 11) && second == at(d, 12);
}

bool para(const std::string& d) {
    return startsWith(d, "15") && nineDigitsMod11(d);
}

bool parana(const std::string& d) {
    return d.size() == 10 && mod11(weighted(d, {3, 2, 7, 6, 5, 4, 3, 2})) == at(d, 8) &&
           mod11(weighted(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == at(d, 9);
}

bool pernambuco(const std::string& d) {
    if (d.size() == 9) return mod11(descending(d, 8)) == at(d, 7) && mod11(descending(d, 9)) == at(d, 8);
    if (d.size() == 14) { // the former 14-digit registration, still printed on old documents
        int dv = 11 - weighted(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9) dv -= 10;
        return dv == at(d, 13);
    }
    return false;
}

bool rioDeJaneiro(const std::string& d) {
    return d.size() == 8 && mod11(weighted(d, {2, 7, 6, 5, 4, 3, 2})) == at(d, 7);
}

bool rioGrandeDoNorte(const std::string& d) {
    if ((d.size() != 9 && d.size() != 10) || !startsWith(d, "20")) return false;
    const int n = static_cast<int>(d.size());
    const int dv = descending(d, n) * 10 % 11;
    return (dv == 10 ? 0 : dv) == at(d, n - 1);
}

bool rioGrandeDoSul(const std::string& d) {
    return d.size() == 10 && mod11(weighted(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 9);
}

bool rondonia(const std::string& d) {
    int sum;
    if (d.size() == 14)
        sum = weighted(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    else if (d.size() == 9)
        sum = weighted(d, {6, 5, 4, 3, 2}, 3); // the municipality code takes no part
    else
        return false;
    int dv = 11 - sum % 11;
    if (dv >= 10) dv -= 10;
    return dv == at(d, d.size() - 1);
}

bool roraima(const std::string& d) {
    return d.size() == 9 && startsWith(d, "24") && weighted(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == at(d, 8);
}

bool saoPaulo(const std::string& d, bool ruralProducer) {
    // The digit is the last figure of the remainder (10 gives 0).
    auto dv = [](int sum) { return sum % 11 % 10; };
    const int first = dv(weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}));
    if (ruralProducer) return d.size() == 12 && d[0] == '0' && first == at(d, 8);
    return d.size() == 12 && first == at(d, 8) && dv(weighted(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == at(d, 11);
}

bool tocantins(const std::string& d) {
    if (d.size() == 9) return nineDigitsMod11(d);
    if (d.size() != 11) return false;
    const std::string kind = d.substr(2, 2);
    if (kind != "01" && kind != "02" && kind != "03" && kind != "99") return false;
    // The kind of company (third and fourth digits) takes no part in the digit.
    const std::string counted = d.substr(0, 2) + d.substr(4);
    return mod11(descending(counted, 9)) == at(d, 10);
}

} // namespace

bool isValid(std::string_view registration, std::string_view ufText) {
    std::string uf;
    for (char c : ufText)
        if (c != ' ') uf += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    std::string d;
    bool ruralProducer = false;
    for (char c : registration) {
        if (c >= '0' && c <= '9') {
            d += c;
        } else if ((c == 'P' || c == 'p') && uf == "SP" && d.empty() && !ruralProducer) {
            ruralProducer = true;
        } else if (c != '.' && c != '-' && c != '/' && c != ' ') {
            return false;
        }
    }
    if (d.empty()) return false;

    if (uf == "AC") return acre(d);
    if (uf == "AL") return alagoas(d);
    if (uf == "AP") return amapa(d);
    if (uf == "AM") return amazonas(d);
    if (uf == "BA") return bahia(d);
    if (uf == "CE") return nineDigitsMod11(d);
    if (uf == "DF") return distritoFederal(d);
    if (uf == "ES") return nineDigitsMod11(d);
    if (uf == "GO") return goias(d);
    if (uf == "MA") return maranhao(d);
    if (uf == "MT") return matoGrosso(d);
    if (uf == "MS") return matoGrossoDoSul(d);
    if (uf == "MG") return minasGerais(d);
    if (uf == "PA") return para(d);
    if (uf == "PB") return nineDigitsMod11(d);
    if (uf == "PR") return parana(d);
    if (uf == "PE") return pernambuco(d);
    if (uf == "PI") return nineDigitsMod11(d);
    if (uf == "RJ") return rioDeJaneiro(d);
    if (uf == "RN") return rioGrandeDoNorte(d);
    if (uf == "RS") return rioGrandeDoSul(d);
    if (uf == "RO") return rondonia(d);
    if (uf == "RR") return roraima(d);
    if (uf == "SC") return nineDigitsMod11(d);
    if (uf == "SP") return saoPaulo(d, ruralProducer);
    if (uf == "SE") return nineDigitsMod11(d);
    if (uf == "TO") return tocantins(d);
    return false;
}

} // namespace statereg

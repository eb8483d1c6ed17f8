#include "platform/text/DecimalMath.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace text {

namespace {

// value = (negative ? -1 : 1) * digits * 10^-scale; digits never empty.
struct Unpacked {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

Unpacked unpack(const Decimal& d) {
    Unpacked u;
    std::string_view s = d.str();
    if (!s.empty() && s.front() == '-') {
        u.negative = true;
        s.remove_prefix(1);
    }
    const auto dot = s.find('.');
    if (dot == std::string_view::npos) {
        u.digits = std::string(s);
    } else {
        u.digits = std::string(s.substr(0, dot)) + std::string(s.substr(dot + 1));
        u.scale = static_cast<int>(s.size() - dot - 1);
    }
    if (u.digits.empty()) u.digits = "0";
    return u;
}

Decimal pack(bool negative, std::string digits, int scale) {
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string t = negative ? "-" : "";
    t += digits.substr(0, digits.size() - scale);
    if (scale > 0) t += "." + digits.substr(digits.size() - scale);
    return Decimal(t); // canonical form drops leading zeros and the sign of zero
}

void rescale(Unpacked& u, int scale) {
    u.digits.append(scale - u.scale, '0');
    u.scale = scale;
}

// Magnitude comparison of two digit strings of the same length after leading-zero padding.
int compareDigits(const std::string& a, const std::string& b) {
    const auto n = std::max(a.size(), b.size());
    const std::string pa = std::string(n - a.size(), '0') + a;
    const std::string pb = std::string(n - b.size(), '0') + b;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

std::string addDigits(const std::string& a, const std::string& b) {
    std::string r;
    int carry = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry;
        if (i < a.size()) s += a[a.size() - 1 - i] - '0';
        if (i < b.size()) s += b[b.size() - 1 - i] - '0';
        r += static_cast<char>('0' + s % 10);
        carry = s / 10;
    }
    std::reverse(r.begin(), r.end());
    return r;
}

// a - b with a >= b in magnitude.
std::string subDigits(const std::string& a, const std::string& b) {
    std::string r;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int s = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = s < 0;
        if (s < 0) s += 10;
        r += static_cast<char>('0' + s);
    }
    std::reverse(r.begin(), r.end());
    return r;
}

bool isZeroDigits(const std::string& d) {
    return d.find_first_not_of('0') == std::string::npos;
}

Decimal addSigned(Unpacked a, Unpacked b) {
    const int scale = std::max(a.scale, b.scale);
    rescale(a, scale);
    rescale(b, scale);
    if (a.negative == b.negative) return pack(a.negative, addDigits(a.digits, b.digits), scale);
    const int c = compareDigits(a.digits, b.digits);
    if (c == 0) return pack(false, "0", scale);
    if (c > 0) return pack(a.negative, subDigits(a.digits, b.digits), scale);
    return pack(b.negative, subDigits(b.digits, a.digits), scale);
}

} // namespace

int scaleOf(const Decimal& value) {
    return unpack(value).scale;
}

Decimal operator-(const Decimal& value) {
    auto u = unpack(value);
    return pack(!u.negative, u.digits, u.scale);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    return addSigned(unpack(a), unpack(b));
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    auto ub = unpack(b);
    ub.negative = !ub.negative;
    return addSigned(unpack(a), ub);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    const auto ua = unpack(a), ub = unpack(b);
    std::string r(ua.digits.size() + ub.digits.size(), 0);
    std::vector<int> acc(r.size(), 0);
    for (std::size_t i = 0; i < ua.digits.size(); ++i)
        for (std::size_t j = 0; j < ub.digits.size(); ++j)
            acc[i + j + 1] += (ua.digits[i] - '0') * (ub.digits[j] - '0');
    for (std::size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    for (std::size_t k = 0; k < acc.size(); ++k)
        r[k] = static_cast<char>('0' + acc[k]);
    return pack(ua.negative != ub.negative, r, ua.scale + ub.scale);
}

int compare(const Decimal& a, const Decimal& b) {
    auto ua = unpack(a), ub = unpack(b);
    const bool za = isZeroDigits(ua.digits), zb = isZeroDigits(ub.digits);
    const bool na = ua.negative && !za, nb = ub.negative && !zb;
    if (na != nb) return na ? -1 : 1;
    const int scale = std::max(ua.scale, ub.scale);
    rescale(ua, scale);
    rescale(ub, scale);
    const int c = compareDigits(ua.digits, ub.digits);
    return na ? -c : c;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int c = compare(a, b);
    return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal abs(const Decimal& value) {
    return value.isNegative() ? -value : value;
}

// Straight from the value's canonical text ("-" only when not zero, an integer part without leading
// zeros, "." and the fraction when it has one) to the result's: a file's every amount comes through
// here, and unpacking and packing build several texts for each.
Decimal toPlaces(const Decimal& value, int places, Rounding rounding) {
    if (places < 0) throw std::invalid_argument("decimal places must not be negative");
    const std::string_view s = value.str();
    const bool negative = !s.empty() && s.front() == '-';
    const std::string_view magnitude = negative ? s.substr(1) : s;
    const auto dot = magnitude.find('.');
    const std::string_view inteiros = magnitude.substr(0, dot);
    const std::string_view fracao = dot == std::string_view::npos ? std::string_view() : magnitude.substr(dot + 1);
    const auto casas = static_cast<std::size_t>(places);
    // The digits kept, integer part and `places` decimals, before the point goes in.
    std::string digitos;
    digitos.reserve(inteiros.size() + casas + 2);
    digitos += inteiros;
    if (fracao.size() <= casas) {
        digitos += fracao;
        digitos.append(casas - fracao.size(), '0');
    } else {
        digitos += fracao.substr(0, casas);
        if (rounding == Rounding::HalfAwayFromZero && fracao[casas] >= '5') {
            std::size_t i = digitos.size();
            while (i > 0 && digitos[i - 1] == '9')
                digitos[--i] = '0';
            if (i == 0)
                digitos.insert(digitos.begin(), '1');
            else
                ++digitos[i - 1];
        }
    }
    if (digitos.size() <= casas) digitos.insert(0, casas + 1 - digitos.size(), '0');
    const bool zero = digitos.find_first_not_of('0') == std::string::npos;
    std::string out;
    out.reserve(digitos.size() + 2);
    if (negative && !zero) out += '-';
    out.append(digitos, 0, digitos.size() - casas);
    if (casas > 0) {
        out += '.';
        out.append(digitos, digitos.size() - casas, casas);
    }
    return Decimal(out);
}

Decimal truncate(const Decimal& value, int places) {
    return toPlaces(value, places, Rounding::Truncate);
}
Decimal round(const Decimal& value, int places) {
    return toPlaces(value, places, Rounding::HalfAwayFromZero);
}

} // namespace text

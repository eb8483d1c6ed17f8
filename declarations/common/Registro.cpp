#include "declarations/common/Registro.h"

#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"

namespace declaracoes {

using text::FixedFormat;

ValorNaoCabe::ValorNaoCabe(const std::string& valor, const std::string& campo, const std::string& registro)
    : std::runtime_error("Valor " + valor + " não cabe no campo " + campo + " do registro " + registro + ".") {}

namespace {

// A negative GIA amount is the one fixed field that takes a character more than its width.
bool larguraVaria(const FixedFormat& f) {
    return !f.fixed() || f.kind() == FixedFormat::Kind::GiaAmount;
}

} // namespace

Registro::Registro(std::string nome, std::vector<Campo> campos, int tamanho)
    : nome_(std::move(nome)), campos_(std::move(campos)), tamanho_(0) {
    int soma = 0;
    bool varia = false;
    for (const auto& c : campos_) {
        soma += c.formato.width();
        varia = varia || larguraVaria(c.formato);
    }
    if (varia) {
        if (tamanho != 0)
            throw std::logic_error("registro " + nome_ + ": a field of no fixed width in a record of fixed length");
        return;
    }
    if (tamanho != 0 && tamanho != soma)
        throw std::logic_error("registro " + nome_ + ": fields of " + std::to_string(soma) +
                               " characters for a length of " + std::to_string(tamanho));
    tamanho_ = soma;
}

std::string Registro::Linha(const std::vector<text::FieldValue>& valores) const {
    if (valores.size() != campos_.size())
        throw std::logic_error("registro " + nome_ + ": " + std::to_string(valores.size()) + " values for " +
                               std::to_string(campos_.size()) + " fields");
    std::string linha;
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        const Campo& c = campos_[i];
        std::string texto;
        try {
            texto = c.formato.format(valores[i]);
        } catch (const text::FieldOverflow& e) {
            throw ValorNaoCabe(e.value(), c.nome, nome_);
        }
        if (c.formato.fixed()) {
            const auto largura =
                text::characterCount(texto) - (texto.starts_with('-') && larguraVaria(c.formato) ? 1 : 0);
            if (largura != static_cast<std::size_t>(c.formato.width()))
                throw std::logic_error("registro " + nome_ + ", campo " + c.nome + ": " + std::to_string(largura) +
                                       " characters instead of " + std::to_string(c.formato.width()));
        }
        linha += texto;
    }
    if (tamanho_ != 0 && text::characterCount(linha) != static_cast<std::size_t>(tamanho_))
        throw std::logic_error("registro " + nome_ + ": a line of " + std::to_string(text::characterCount(linha)) +
                               " characters instead of " + std::to_string(tamanho_));
    return linha;
}

std::string Registro::Linha(db::Query& query) const {
    std::vector<text::FieldValue> valores;
    valores.reserve(campos_.size());
    for (const auto& c : campos_)
        valores.push_back(ValorCampo(query.FieldByName(c.nome).AsVariant()));
    return Linha(valores);
}

text::FieldValue ValorCampo(const db::Variant& v) {
    return db::ToFieldValue(v);
}

} // namespace declaracoes

#include "frame/FiltroValores.h"

#include "platform/text/Strings.h"

#include <chrono>

TipoFiltro TipoFiltroDe(const db::Field& campo) {
    switch (campo.DataType()) {
    case db::FieldType::String:
        return TipoFiltro::Texto;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return TipoFiltro::Data;
    default:
        return TipoFiltro::Numero;
    }
}

std::optional<text::DateTime> LeDataFiltro(const std::string& valor) {
    auto data = text::strToDateTime(valor);
    if (!data) return std::nullopt;
    return std::chrono::floor<std::chrono::days>(*data);
}

ValoresFiltro::ValoresFiltro(const std::vector<std::string>& reservados) {
    for (;;) {
        bool livre = true;
        for (const auto& nome : reservados)
            if (text::UpperCase(nome).starts_with(prefixo_)) livre = false;
        if (livre) break;
        prefixo_ = "F" + prefixo_;
    }
}

db::Param& ValoresFiltro::novo() {
    valores.emplace_back(prefixo_ + std::to_string(valores.size() + 1));
    return valores.back();
}

std::string ValoresFiltro::Valor(TipoFiltro tipo, const std::string& texto) {
    switch (tipo) {
    case TipoFiltro::Texto: {
        db::Param& p = novo();
        p.AsString(texto);
        return ":" + p.Name();
    }
    case TipoFiltro::Data: {
        const auto data = LeDataFiltro(texto);
        if (!data) throw ErroDataFiltro(texto);
        return Data(*data);
    }
    case TipoFiltro::Numero:
        break;
    }
    const auto numero = text::Decimal::parse(texto);
    if (!numero) throw ErroCriterioFiltro("não é número: " + texto);
    db::Param& p = novo();
    p.AsDecimal(*numero);
    // Typed here, so a fraction against an integer column compares instead of failing.
    return "CAST(:" + p.Name() + " AS NUMERIC)";
}

std::string ValoresFiltro::Data(text::DateTime data) {
    db::Param& p = novo();
    p.AsDate(data);
    return ":" + p.Name();
}

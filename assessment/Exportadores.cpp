#include "assessment/Exportadores.h"

namespace exportacao {

namespace {
FormulariosApuracao* formularios_ = nullptr;
}

std::string NomeDeclaracao(Declaracao tipo) {
    switch (tipo) {
    case Declaracao::GIA:
    case Declaracao::GIA0210:
        return "GIA";
    case Declaracao::Sintegra:
        return "SINTEGRA";
    case Declaracao::DMA:
        return "DMA";
    case Declaracao::DIME:
        return "DIME";
    case Declaracao::PGVAT:
        return "PGVAT";
    case Declaracao::DIEF:
        return "DIEF";
    }
    return {};
}

void Fabrica::RegistraEFD(std::string codigo, Entrada entrada) {
    efd_.insert_or_assign(std::move(codigo), std::move(entrada));
}

void Fabrica::Registra(Declaracao tipo, Entrada entrada, std::string codigo) {
    declaracoes_.insert_or_assign({tipo, std::move(codigo)}, std::move(entrada));
}

void Fabrica::Remove(Declaracao tipo, std::string_view codigo) {
    declaracoes_.erase({tipo, std::string(codigo)});
}

void Fabrica::RemoveEFD(std::string_view codigo) {
    if (auto i = efd_.find(codigo); i != efd_.end()) efd_.erase(i);
}

void Fabrica::Limpa() {
    efd_.clear();
    declaracoes_.clear();
}

const Entrada* Fabrica::EFD(std::string_view codigo) const {
    auto i = efd_.find(codigo);
    return i == efd_.end() || !i->second.executa ? nullptr : &i->second;
}

const Entrada* Fabrica::Busca(Declaracao tipo, std::string_view codigo) const {
    auto i = declaracoes_.find({tipo, std::string(codigo)});
    return i == declaracoes_.end() || !i->second.executa ? nullptr : &i->second;
}

Fabrica& fabrica() {
    static Fabrica f;
    return f;
}

FormulariosApuracao* formulariosApuracao() {
    return formularios_;
}

void setFormulariosApuracao(FormulariosApuracao* formularios) {
    formularios_ = formularios;
}

std::string SemExportador(std::string_view arquivo, std::string_view codigo) {
    std::string texto = "Não há exportador do arquivo " + std::string(arquivo);
    if (!codigo.empty()) texto += " para o leiaute " + std::string(codigo);
    return texto + ".";
}

} // namespace exportacao

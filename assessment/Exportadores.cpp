#include "assessment/Exportadores.h"

#include <stdexcept>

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

const std::vector<Leiaute>& LeiautesEFD() {
    static const std::vector<Leiaute> tabela{
        {"002", "TF_ExportacaoEFD202", Forma::Gerenciar}, {"003", "TF_ExportacaoEFD", Forma::Gerenciar},
        {"004", "TF_ExportacaoEFD203", Forma::Gerenciar}, {"005", "TF_ExportacaoEFD204B", Forma::Create6},
        {"006", "TF_ExportacaoEFD209B", Forma::Create6},  {"007", "TF_ExportacaoEFD211", Forma::Create7},
        {"008", "TF_ExportacaoEFD213", Forma::Create8},   {"009", "TF_ExportacaoEFD214", Forma::Create8},
        {"010", "TF_ExportacaoEFD218", Forma::Create8},   {"011", "TF_ExportacaoEFD219", Forma::Create8},
        {"012", "TF_ExportacaoEFD221", Forma::Create8},   {"013", "TF_ExportacaoEFD301", Forma::Create8},
        {"014", "TF_ExportacaoEFD303", Forma::Create8},   {"015", "TF_ExportacaoEFD306", Forma::Create8},
        {"016", "TF_ExportacaoEFD308", Forma::Create8},   {"017", "TF_ExportacaoEFD312", Forma::Create8},
        {"018", "TF_ExportacaoEFD316", Forma::Create8}};
    return tabela;
}

const Leiaute* LeiauteDeclaracao(Declaracao tipo, std::string_view codigo) {
    static const Leiaute gia{"", "TF_ExportacaoNovaGIA", Forma::Campos},
        gia0210{"", "TF_ExportacaoNovaGIA0210", Forma::Campos}, sintegra{"", "TF_ExportacaoSintegra", Forma::Campos},
        dma{"", "TF_ExportacaoDMA", Forma::Create6}, dime{"", "TF_ExportacaoDIME", Forma::Create6},
        pgvat{"01", "TF_ExportacaoPGVAT", Forma::Create6}, dief{"", "TF_ExportacaoDIEF", Forma::Sozinho};
    const Leiaute* l = nullptr;
    switch (tipo) {
    case Declaracao::GIA:
        l = &gia;
        break;
    case Declaracao::GIA0210:
        l = &gia0210;
        break;
    case Declaracao::Sintegra:
        l = &sintegra;
        break;
    case Declaracao::DMA:
        l = &dma;
        break;
    case Declaracao::DIME:
        l = &dime;
        break;
    case Declaracao::PGVAT:
        l = &pgvat;
        break;
    case Declaracao::DIEF:
        l = &dief;
        break;
    }
    return l && l->codigo == codigo ? l : nullptr;
}

namespace {
void confere(const Leiaute* leiaute, const Entrada& entrada, const std::string& caso) {
    if (!leiaute) throw std::logic_error("no exporter is started for " + caso);
    if (leiaute->formulario != entrada.formulario || leiaute->forma != entrada.forma)
        throw std::logic_error(caso + " is started by " + std::string(leiaute->formulario) + " in its own shape, not " +
                               entrada.formulario);
}
} // namespace

void Fabrica::RegistraEFD(std::string codigo, Entrada entrada) {
    const Leiaute* leiaute = nullptr;
    for (const Leiaute& l : LeiautesEFD())
        if (l.codigo == codigo) leiaute = &l;
    confere(leiaute, entrada, "EFD layout " + codigo);
    efd_.insert_or_assign(std::move(codigo), std::move(entrada));
}

void Fabrica::Registra(Declaracao tipo, Entrada entrada, std::string codigo) {
    confere(LeiauteDeclaracao(tipo, codigo), entrada, NomeDeclaracao(tipo) + " " + codigo);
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

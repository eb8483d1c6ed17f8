#include "efd/engine/Layout.h"

#include <algorithm>
#include <stdexcept>

namespace efd {

namespace {

[[noreturn]] void semFonte(const std::string& layout, const std::string& fonte) {
    throw std::out_of_range("layout " + layout + " has no record source " + fonte);
}

bool trocaPasso(std::vector<Passo>& passos, const Passo& p) {
    for (auto& atual : passos)
        if (!atual.nome.empty() && atual.nome == p.nome) {
            atual = p;
            return true;
        }
    return false;
}

} // namespace

const Registro& Layout::registro(const std::string& fonte) const {
    auto it = registros_.find(fonte);
    if (it == registros_.end()) semFonte(nome, fonte);
    return it->second;
}

Registro& Layout::registro(const std::string& fonte) {
    auto it = registros_.find(fonte);
    if (it == registros_.end()) semFonte(nome, fonte);
    return it->second;
}

const Bloco& Layout::bloco(const std::string& letra) const {
    for (const auto& b : blocos)
        if (b.letra == letra) return b;
    throw std::out_of_range("layout " + nome + " has no block " + letra);
}

Bloco& Layout::bloco(const std::string& letra) {
    return const_cast<Bloco&>(static_cast<const Layout&>(*this).bloco(letra));
}

bool Layout::ehFilho(const std::string& fonte) const {
    if (auto it = registros_.find(fonte); it != registros_.end() && it->second.porLinhaDoPai) return true;
    return std::any_of(registros_.begin(), registros_.end(), [&](const auto& r) {
        return std::find(r.second.filhos.begin(), r.second.filhos.end(), fonte) != r.second.filhos.end();
    });
}

Layout& Layout::com(Registro r) {
    const std::string fonte = r.fonte;
    registros_[fonte] = std::move(r);
    return *this;
}

Layout& Layout::sem(const std::string& fonte) {
    registro(fonte);
    registros_.erase(fonte);
    for (auto& [_, r] : registros_)
        std::erase(r.filhos, fonte);
    auto fora = [&](const Passo& p) { return p.fonte == fonte; };
    std::erase_if(preparacao, fora);
    for (auto& b : blocos) {
        std::erase_if(b.passos, fora);
        if (b.fechamento == fonte) b.fechamento.clear();
    }
    return *this;
}

Layout& Layout::campos(const std::string& fonte, Campos c) {
    registro(fonte).campos = std::move(c);
    return *this;
}

Layout& Layout::sql(const std::string& fonte, std::string texto) {
    registro(fonte).sql = std::move(texto);
    return *this;
}

Layout& Layout::condicao(const std::string& fonte, Condicao c) {
    registro(fonte).condicao = std::move(c);
    return *this;
}

Layout& Layout::parametro(const std::string& fonte, const std::string& nomeParametro, Valor v) {
    auto& ps = registro(fonte).parametros;
    for (auto& p : ps)
        if (p.nome == nomeParametro) {
            p.valor = std::move(v);
            return *this;
        }
    ps.push_back({nomeParametro, std::move(v)});
    return *this;
}

Layout& Layout::filhos(const std::string& fonte, std::vector<std::string> f) {
    registro(fonte).filhos = std::move(f);
    return *this;
}

Layout& Layout::laco(const std::string& fonte, Laco l) {
    registro(fonte).laco = l;
    return *this;
}

Layout& Layout::comBloco(Bloco b) {
    for (auto& atual : blocos)
        if (atual.letra == b.letra) {
            atual = std::move(b);
            return *this;
        }
    blocos.push_back(std::move(b));
    return *this;
}

Layout& Layout::semBloco(const std::string& letra) {
    bloco(letra);
    std::erase_if(blocos, [&](const Bloco& b) { return b.letra == letra; });
    return *this;
}

Layout& Layout::ordemBlocos(const std::vector<std::string>& letras) {
    std::vector<Bloco> novos;
    for (const auto& l : letras)
        novos.push_back(bloco(l));
    blocos = std::move(novos);
    return *this;
}

Layout& Layout::passo(Passo p) {
    if (trocaPasso(preparacao, p)) return *this;
    for (auto& b : blocos)
        if (trocaPasso(b.passos, p)) return *this;
    preparacao.push_back(std::move(p));
    return *this;
}

Layout& Layout::semPasso(const std::string& nomePasso) {
    auto fora = [&](const Passo& p) { return !p.nome.empty() && p.nome == nomePasso; };
    std::erase_if(preparacao, fora);
    for (auto& b : blocos)
        std::erase_if(b.passos, fora);
    return *this;
}

Layout& Layout::chaves(std::vector<int> c) {
    chavesLimpas = std::move(c);
    return *this;
}

} // namespace efd

#include "efd/engine/Layout.h"

#include <algorithm>
#include <cctype>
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

std::vector<std::string> Layout::fontes() const {
    std::vector<std::string> out;
    for (const auto& [fonte, _] : registros_)
        out.push_back(fonte);
    return out;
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

Layout& Layout::codVer(std::string codigo) {
    codVer_ = std::move(codigo);
    return *this;
}

Layout& Layout::recurso(const std::string& recurso, bool ligado) {
    if (ligado)
        recursos_.insert(recurso);
    else
        recursos_.erase(recurso);
    return *this;
}

Layout& Layout::trecho(const std::string& nomeTrecho, std::string sql) {
    trechos_[nomeTrecho] = std::move(sql);
    return *this;
}

const std::string& Layout::trecho(const std::string& nomeTrecho) const {
    auto it = trechos_.find(nomeTrecho);
    if (it == trechos_.end()) throw std::out_of_range("layout " + nome + " has no SQL fragment " + nomeTrecho);
    return it->second;
}

namespace {

// A chain of fragments this deep can only be a fragment reaching itself.
constexpr int kProfundidadeTrechos = 16;

} // namespace

std::string Layout::expande(const std::string& texto) const {
    std::string saida;
    expandeEm(saida, texto, 0);
    return saida;
}

std::set<std::string> Layout::nomes() const {
    std::set<std::string> nomes;
    const auto palavra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const auto le = [&](const std::string& texto) {
        for (std::size_t i = 0; i < texto.size();) {
            if (!palavra(texto[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < texto.size() && palavra(texto[j]))
                ++j;
            // A word that starts with a digit (a number, a code such as 1B) is no name.
            if (!std::isdigit(static_cast<unsigned char>(texto[i]))) {
                std::string nome = texto.substr(i, j - i);
                for (auto& c : nome)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                nomes.insert(std::move(nome));
            }
            i = j;
        }
    };
    for (const auto& [_, r] : registros_)
        le(r.sql);
    for (const auto& [_, texto] : trechos_)
        le(texto);
    le(sql9001);
    le(sql9900);
    return nomes;
}

void Layout::expandeEm(std::string& saida, const std::string& texto, int profundidade) const {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t i = texto.find("{{", pos);
        if (i == std::string::npos) {
            saida.append(texto, pos, std::string::npos);
            return;
        }
        const std::size_t j = texto.find("}}", i + 2);
        if (j == std::string::npos)
            throw std::invalid_argument("layout " + nome +
                                        ": an SQL fragment name is left open: " + texto.substr(i, 40));
        saida.append(texto, pos, i - pos);
        const std::string nomeTrecho = texto.substr(i + 2, j - i - 2);
        if (profundidade >= kProfundidadeTrechos)
            throw std::invalid_argument("layout " + nome + ": the SQL fragment " + nomeTrecho + " names itself");
        expandeEm(saida, trecho(nomeTrecho), profundidade + 1);
        pos = j + 2;
    }
}

Layout& Layout::poe(const std::string& onde, Registro r, bool depoisDe) {
    const std::string fonte = r.fonte;
    bool filho = false;
    for (auto& [_, pai] : registros_) {
        auto it = std::find(pai.filhos.begin(), pai.filhos.end(), onde);
        if (it == pai.filhos.end()) continue;
        pai.filhos.insert(depoisDe ? it + 1 : it, fonte);
        filho = true;
    }
    // Not a child: a step beside the step of `onde` (which raises when there is none).
    if (!filho) poe(onde, Passo::registro(fonte), depoisDe);
    return com(std::move(r));
}

Layout& Layout::antes(const std::string& onde, Registro r) {
    return poe(onde, std::move(r), false);
}

Layout& Layout::depois(const std::string& onde, Registro r) {
    return poe(onde, std::move(r), true);
}

Layout& Layout::campos(const std::string& fonte, Campos c) {
    registro(fonte).campos = std::move(c);
    return *this;
}

Layout& Layout::semCampo(const std::string& fonte, const std::string& campo) {
    registro(fonte).campos.fora.push_back(campo);
    return *this;
}

Layout& Layout::campoDepois(const std::string& fonte, const std::string& depoisDe, const std::string& coluna,
                            std::optional<text::FieldFormat> formato) {
    registro(fonte).campos.inseridos.push_back({depoisDe, coluna, std::move(formato)});
    return *this;
}

Layout& Layout::sql(const std::string& fonte, std::string texto) {
    registro(fonte).sql = std::move(texto);
    return *this;
}

Layout& Layout::condicaoAdicional(const std::string& fonte, Condicao c) {
    Condicao& atual = registro(fonte).condicao;
    if (!atual) {
        atual = std::move(c);
        return *this;
    }
    atual = [antes = std::move(atual), c = std::move(c)](Execucao& e) { return antes(e) && c(e); };
    return *this;
}

Layout& Layout::substituiCondicao(const std::string& fonte, Condicao c) {
    registro(fonte).condicao = std::move(c);
    return *this;
}

Layout& Layout::antesDeAbrir(const std::string& fonte, AntesDeAbrir hook) {
    registro(fonte).antesDeAbrir = std::move(hook);
    return *this;
}

Layout& Layout::depoisDaLinha(const std::string& fonte, DepoisDaLinha hook) {
    registro(fonte).depoisDaLinha = std::move(hook);
    return *this;
}

Layout& Layout::doMes(const std::string& fonte, std::optional<LeituraDoMes> leitura) {
    registro(fonte).doMes = std::move(leitura);
    return *this;
}

Layout& Layout::porLinhaDoPai(const std::string& fonte, bool porLinha) {
    registro(fonte).porLinhaDoPai = porLinha;
    return *this;
}

Layout& Layout::montada(const std::string& fonte, std::function<std::vector<std::string>(Execucao&)> linha) {
    registro(fonte).montada = std::move(linha);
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

Layout& Layout::filhoDepois(const std::string& pai, const std::string& depoisDe, const std::string& fonte) {
    registro(fonte);
    std::vector<std::string>& lista = registro(pai).filhos;
    if (std::find(lista.begin(), lista.end(), depoisDe) == lista.end() || depoisDe == fonte)
        throw std::out_of_range("layout " + nome + ": " + depoisDe + " is not a child of " + pai);
    std::erase(lista, fonte);
    lista.insert(std::find(lista.begin(), lista.end(), depoisDe) + 1, fonte);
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

Layout& Layout::condicaoBloco(const std::string& letra, Condicao c) {
    bloco(letra).condicao = std::move(c);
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

Layout& Layout::poe(const std::string& onde, Passo p, bool depoisDe) {
    const auto lugar = [&](const Passo& atual) {
        return (!atual.fonte.empty() && atual.fonte == onde) || (!atual.nome.empty() && atual.nome == onde);
    };
    const auto insere = [&](std::vector<Passo>& passos) {
        auto it = std::find_if(passos.begin(), passos.end(), lugar);
        if (it == passos.end()) return false;
        passos.insert(depoisDe ? it + 1 : it, std::move(p));
        return true;
    };
    if (insere(preparacao)) return *this;
    for (auto& b : blocos)
        if (insere(b.passos)) return *this;
    throw std::out_of_range("layout " + nome + " has no step writing or named " + onde);
}

Layout& Layout::antes(const std::string& onde, Passo p) {
    return poe(onde, std::move(p), false);
}

Layout& Layout::depois(const std::string& onde, Passo p) {
    return poe(onde, std::move(p), true);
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

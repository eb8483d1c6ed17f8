#include "tests/efd/support/RegrasBlocoE.h"

#include "tests/efd/support/VerificaBloco9.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

namespace efdtest {

namespace {

using Linha = std::vector<std::string>;
using Centavos = std::int64_t;

std::string campo(const Linha& l, std::size_t i) { return i < l.size() ? l[i] : std::string(); }

// "1234,56", "1234", "-0,5": the amount in cents (an empty field is 0).
Centavos centavos(const std::string& s) {
    if (s.empty()) return 0;
    const bool negativo = s[0] == '-';
    const std::string t = negativo ? s.substr(1) : s;
    const auto virgula = t.find(',');
    const std::string inteira = t.substr(0, virgula);
    std::string fracao = virgula == std::string::npos ? std::string() : t.substr(virgula + 1);
    fracao = (fracao + "00").substr(0, 2);
    Centavos v = 0;
    for (char c : inteira + fracao)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return negativo ? -v : v;
}

std::string dinheiro(Centavos v) {
    const bool negativo = v < 0;
    if (negativo) v = -v;
    std::string c = std::to_string(v % 100);
    if (c.size() < 2) c = "0" + c;
    return (negativo ? "-" : "") + std::to_string(v / 100) + "," + c;
}

Centavos positivo(Centavos v) { return v > 0 ? v : 0; }

// The state of an IBGE city code, by its first two digits.
std::string ufDoMunicipio(const std::string& codigo) {
    static const std::map<std::string, std::string> kUf = {
        {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
        {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
        {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
        {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"}};
    const auto it = kUf.find(codigo.substr(0, 2));
    return it == kUf.end() ? std::string() : it->second;
}

bool em(char c, const char* conjunto) { return c != 0 && std::string(conjunto).find(c) != std::string::npos; }
char car(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : 0; }

// The lines that carry a document's ICMS per CFOP: the CFOP's and VL_ICMS's field numbers.
struct Analitico {
    std::size_t cfop;
    std::size_t icms;
};
const std::map<std::string, Analitico>& analiticos() {
    static const std::map<std::string, Analitico> k = {
        {"C190", {2, 6}}, {"C320", {2, 6}}, {"C390", {2, 6}}, {"C490", {2, 6}}, {"C590", {2, 6}}, {"C690", {2, 6}},
        {"C790", {2, 6}}, {"C850", {2, 6}}, {"C890", {2, 6}}, {"D190", {2, 6}}, {"D390", {2, 9}},
        {"D410", {8, 14}}, {"D590", {2, 6}}, {"D690", {2, 6}}, {"D696", {2, 6}}};
    return k;
}

// The documents whose analytical lines follow them, with the field of their COD_SIT (0: none).
const std::map<std::string, std::size_t>& documentos() {
    static const std::map<std::string, std::size_t> k = {
        {"C100", 5}, {"C300", 0}, {"C350", 0}, {"C400", 0}, {"C405", 0}, {"C500", 5}, {"C600", 0}, {"C700", 0},
        {"C800", 2}, {"C860", 0}, {"D100", 5}, {"D300", 0}, {"D350", 0}, {"D355", 0}, {"D400", 0}, {"D500", 5},
        {"D600", 0}, {"D695", 0}};
    return k;
}

bool devolucaoSt(int cfop) {
    static const std::set<int> k = {1410, 1411, 1414, 1415, 1660, 1661, 1662,
                                    2410, 2411, 2414, 2415, 2660, 2661, 2662};
    return k.count(cfop) > 0;
}

struct PorUf {
    Centavos retencao = 0, devolucao = 0, ressarcimento = 0, ajCreditosSt = 0, ajDebitosSt = 0, debEspSt = 0;
    Centavos difalDeb = 0, difalCred = 0, fcpDeb = 0, fcpCred = 0;
};

class Verificador {
public:
    explicit Verificador(const std::string& arquivo) : linhas_(Linhas(arquivo)) {}

    std::vector<RegraBlocoE> regras() {
        leDocumentos();
        icms();
        substituicao();
        difal();
        ipi();
        return std::move(regras_);
    }

private:
    void regra(std::string nome, Centavos arquivo, Centavos documentos) {
        regras_.push_back({std::move(nome), dinheiro(arquivo), dinheiro(documentos), arquivo == documentos});
    }
    void regraTexto(std::string nome, std::string arquivo, std::string documentos, bool igual) {
        regras_.push_back({std::move(nome), std::move(arquivo), std::move(documentos), igual});
    }

    // One pass over the documents of blocks C and D: the sums the guide derives block E from.
    void leDocumentos() {
        Linha pai;
        std::size_t campoSit = 0;
        for (const auto& l : linhas_) {
            if (l.empty()) continue;
            const std::string& reg = l[0];
            if (reg == "0000") ufEmpresa_ = campo(l, 8);
            if (reg == "0015") ufs0015_.insert(campo(l, 1));
            if (reg == "0150") ufParticipante_[campo(l, 1)] = ufDoMunicipio(campo(l, 7));
            if (const auto d = documentos().find(reg); d != documentos().end()) {
                pai = l;
                campoSit = d->second;
                continue;
            }
            const std::string sit = campoSit ? campo(pai, campoSit) : std::string();
            const bool extemporaneo = sit == "01" || sit == "07";
            const bool saida = campo(pai, 1) == "1";
            const std::string ufPai = ufDoDocumento(pai);
            if (const auto a = analiticos().find(reg); a != analiticos().end()) {
                const std::string cfop = campo(l, a->second.cfop);
                const int n = std::atoi(cfop.c_str());
                const Centavos icms = centavos(campo(l, a->second.icms));
                const char c0 = car(cfop, 0);
                if (extemporaneo && em(c0, "567"))
                    debEspDocumentos_ += icms;
                else if ((em(c0, "567") && n != 5605) || n == 1605)
                    debitos_ += icms;
                else if ((em(c0, "123") && n != 1605) || n == 5605)
                    creditos_ += icms;
                if (reg == "C190") {
                    const Centavos st = centavos(campo(l, 8));
                    ipiC190_ += centavos(campo(l, 10));
                    if (st != 0) {
                        PorUf& u = porUf_[ufPai.empty() ? ufEmpresa_ : ufPai];
                        if (n == 1603 || n == 2603)
                            u.ressarcimento += st;
                        else if (devolucaoSt(n))
                            u.devolucao += st;
                        else if (em(c0, "567"))
                            u.retencao += st;
                        if (em(c0, "567") || devolucaoSt(n) || n == 1603 || n == 2603)
                            ufsSt_.insert(ufPai.empty() ? ufEmpresa_ : ufPai);
                    }
                }
            }
            if (reg == "C197" || reg == "D197") {
                const std::string cod = campo(l, 1);
                const Centavos v = centavos(campo(l, 6));
                const char c3 = car(cod, 2), c4 = car(cod, 3);
                if (em(c4, "0345678")) {
                    if (em(c3, "345")) ajDebitos_ += v;
                    if (em(c3, "012")) ajCreditos_ += v;
                    if (c3 == '6') deducoesDocumentos_ += v;
                    if (c3 == '7') debEspDocumentos_ += v;
                } else if (c4 == '1') {
                    PorUf& u = porUf_[ufEmpresa_];
                    if (em(c3, "345")) u.ajDebitosSt += v;
                    if (em(c3, "012")) u.ajCreditosSt += v;
                    if (c3 == '7') u.debEspSt += v;
                }
            }
            if (reg == "C101" || reg == "D101") {
                const Centavos fcp = centavos(campo(l, 1)), destino = centavos(campo(l, 2)),
                               remetente = centavos(campo(l, 3));
                // The states of the destination's and of the sender's shares: the participant's and the
                // company's on an exit, the company's and the participant's (the consumer's, on a
                // return) on an entry; a D100 with cities (from 2018) names them, its destination's
                // and its origin's. The poverty fund goes with the consumer's state: the destination
                // on an exit, the sender on a return.
                const bool cidades = reg == "D101" && pai.size() > 24;
                const std::string participante = reg == "C101" ? ufPai : ufDoDocumento(pai);
                const std::string ufDestino = cidades ? ufDoMunicipio(campo(pai, 24)) : saida ? participante : ufEmpresa_;
                const std::string ufRemetente = cidades ? ufDoMunicipio(campo(pai, 23)) : saida ? ufEmpresa_ : participante;
                auto soma = [&](const std::string& uf, Centavos difal, Centavos fundo) {
                    if (uf.empty() || (difal == 0 && fundo == 0)) return;
                    PorUf& u = porUf_[uf];
                    (saida ? u.difalDeb : u.difalCred) += difal;
                    (saida ? u.fcpDeb : u.fcpCred) += fundo;
                    ufsDifal_.insert(uf);
                };
                soma(ufDestino, destino, saida ? fcp : 0);
                soma(ufRemetente, remetente, saida ? 0 : fcp);
            }
        }
    }

    std::string ufDoDocumento(const Linha& pai) const {
        if (pai.size() < 4) return {};
        const auto it = ufParticipante_.find(campo(pai, 3));
        return it == ufParticipante_.end() ? std::string() : it->second;
    }

    std::vector<const Linha*> todas(const std::string& reg) const {
        std::vector<const Linha*> out;
        for (const auto& l : linhas_)
            if (!l.empty() && l[0] == reg) out.push_back(&l);
        return out;
    }

    void icms() {
        const auto e110s = todas("E110");
        if (e110s.size() != 1) {
            regraTexto("E110 uma linha", std::to_string(e110s.size()), "1", false);
            return;
        }
        const Linha& e = *e110s[0];
        Centavos aj[6] = {0, 0, 0, 0, 0, 0};
        int foraDoTipo = 0;
        for (const Linha* l : todas("E111")) {
            const std::string cod = campo(*l, 1);
            const char c4 = car(cod, 3);
            if (car(cod, 2) != '0' || !em(c4, "012345")) {
                ++foraDoTipo;
                continue;
            }
            aj[c4 - '0'] += centavos(campo(*l, 3));
        }
        Centavos e116 = 0;
        for (const Linha* l : todas("E116")) e116 += centavos(campo(*l, 2));
        auto f = [&](std::size_t i) { return centavos(campo(e, i)); };

        regra("E110 VL_TOT_DEBITOS = ICMS das saídas (CFOP 5, 6, 7 exceto 5605; 1605)", f(1), debitos_);
        regra("E110 VL_AJ_DEBITOS = C197/D197 com 3º caractere 3, 4 ou 5", f(2), ajDebitos_);
        regra("E110 VL_TOT_AJ_DEBITOS = E111 de outros débitos (x00)", f(3), aj[0]);
        regra("E110 VL_ESTORNOS_CRED = E111 de estornos de créditos (x01)", f(4), aj[1]);
        regra("E110 VL_TOT_CREDITOS = ICMS das entradas (CFOP 1, 2, 3 exceto 1605; 5605)", f(5), creditos_);
        regra("E110 VL_AJ_CREDITOS = C197/D197 com 3º caractere 0, 1 ou 2", f(6), ajCreditos_);
        regra("E110 VL_TOT_AJ_CREDITOS = E111 de outros créditos (x02)", f(7), aj[2]);
        regra("E110 VL_ESTORNOS_DEB = E111 de estornos de débitos (x03)", f(8), aj[3]);
        const Centavos saldo = f(1) + f(2) + f(3) + f(4) - (f(5) + f(6) + f(7) + f(8) + f(9));
        regra("E110 VL_SLD_APURADO = débitos - créditos, se positivo", f(10), positivo(saldo));
        regra("E110 VL_TOT_DED = E111 de deduções (x04) + C197/D197 com 3º caractere 6", f(11),
              aj[4] + deducoesDocumentos_);
        regra("E110 VL_ICMS_RECOLHER = VL_SLD_APURADO - VL_TOT_DED", f(12), f(10) - f(11));
        regra("E110 VL_SLD_CREDOR_TRANSPORTAR = créditos - débitos, se positivo", f(13), positivo(-saldo));
        regra("E110 DEB_ESP = extemporâneos + C197/D197 com 3º caractere 7 + E111 x05", f(14),
              debEspDocumentos_ + aj[5]);
        regra("E116 soma de VL_OR = VL_ICMS_RECOLHER + DEB_ESP", e116, f(12) + f(14));
        regraTexto("E111 códigos do ICMS próprio (3º caractere 0, 4º de 0 a 5)", std::to_string(foraDoTipo) + " fora",
                   "0 fora", foraDoTipo == 0);
    }

    static std::string lista(const std::set<std::string>& s) {
        std::string out;
        for (const auto& x : s) out += (out.empty() ? "" : " ") + x;
        return out.empty() ? "-" : out;
    }

    // The E200 (E300) groups of the file: per state, its E210 (E310) line and the lines under it.
    struct Grupo {
        Linha apuracao;
        std::vector<Linha> ajustes;
        Centavos obrigacoes = 0;
    };
    std::map<std::string, Grupo> grupos(const std::string& abre, const std::string& apura, const std::string& ajuste,
                                        const std::string& obrigacao) const {
        std::map<std::string, Grupo> out;
        Grupo* g = nullptr;
        for (const auto& l : linhas_) {
            if (l.empty()) continue;
            if (l[0] == abre) g = &out[campo(l, 1)];
            if (!g) continue;
            if (l[0] == apura) g->apuracao = l;
            if (l[0] == ajuste) g->ajustes.push_back(l);
            if (l[0] == obrigacao) g->obrigacoes += centavos(campo(l, 2));
            if (l[0] == "E990") g = nullptr;
        }
        return out;
    }

    void substituicao() {
        const auto e200 = grupos("E200", "E210", "E220", "E250");
        std::set<std::string> noArquivo, exigidas = ufs0015_;
        exigidas.insert(ufsSt_.begin(), ufsSt_.end());
        for (const auto& [uf, _] : e200) noArquivo.insert(uf);
        regraTexto("E200 para cada UF com ST nos documentos ou em 0015", lista(noArquivo), lista(exigidas),
                   std::includes(noArquivo.begin(), noArquivo.end(), exigidas.begin(), exigidas.end()));
        for (const auto& [uf, g] : e200) {
            const PorUf d = porUf_.count(uf) ? porUf_.at(uf) : PorUf();
            Centavos aj[6] = {0, 0, 0, 0, 0, 0};
            int foraDoTipo = 0;
            for (const auto& l : g.ajustes) {
                const std::string cod = campo(l, 1);
                const char c4 = car(cod, 3);
                if (car(cod, 2) != '1' || !em(c4, "012345")) {
                    ++foraDoTipo;
                    continue;
                }
                aj[c4 - '0'] += centavos(campo(l, 3));
            }
            const std::string p = "E210 " + uf + " ";
            auto f = [&](std::size_t i) { return centavos(campo(g.apuracao, i)); };
            regra(p + "VL_DEVOL_ST = ST das devoluções da UF", f(3), d.devolucao);
            regra(p + "VL_RESSARC_ST = ST dos ressarcimentos (1603, 2603)", f(4), d.ressarcimento);
            regra(p + "VL_OUT_CRED_ST = E220 de outros créditos e estornos de débitos", f(5), aj[2] + aj[3]);
            regra(p + "VL_AJ_CREDITOS_ST = C197 de créditos da ST", f(6), d.ajCreditosSt);
            regra(p + "VL_RETENCAO_ST = ST retido nas saídas para a UF", f(7), d.retencao);
            regra(p + "VL_OUT_DEB_ST = E220 de outros débitos e estornos de créditos", f(8), aj[0] + aj[1]);
            regra(p + "VL_AJ_DEBITOS_ST = C197 de débitos da ST", f(9), d.ajDebitosSt);
            const Centavos saldo = f(7) + f(8) + f(9) - (f(2) + f(3) + f(4) + f(5) + f(6));
            regra(p + "VL_SLD_DEV_ANT_ST = débitos - créditos, se positivo", f(10), positivo(saldo));
            regra(p + "VL_DEDUCOES_ST = E220 de deduções", f(11), aj[4]);
            regra(p + "VL_ICMS_RECOL_ST = VL_SLD_DEV_ANT_ST - VL_DEDUCOES_ST", f(12), f(10) - f(11));
            regra(p + "VL_SLD_CRED_ST_TRANSPORTAR = créditos - débitos, se positivo", f(13), positivo(-saldo));
            regra(p + "DEB_ESP_ST = C197 e E220 de débitos especiais", f(14), d.debEspSt + aj[5]);
            regra("E250 " + uf + " soma de VL_OR = VL_ICMS_RECOL_ST + DEB_ESP_ST", g.obrigacoes, f(12) + f(14));
            regraTexto("E220 " + uf + " códigos da ST (3º caractere 1)", std::to_string(foraDoTipo) + " fora",
                       "0 fora", foraDoTipo == 0);
        }
    }

    void difal() {
        const auto e300 = grupos("E300", "E310", "E311", "E316");
        std::set<std::string> noArquivo;
        for (const auto& [uf, _] : e300) noArquivo.insert(uf);
        regraTexto("E300 para cada UF com DIFAL ou FCP em C101/D101", lista(noArquivo), lista(ufsDifal_),
                   std::includes(noArquivo.begin(), noArquivo.end(), ufsDifal_.begin(), ufsDifal_.end()));
        for (const auto& [uf, g] : e300) {
            const PorUf d = porUf_.count(uf) ? porUf_.at(uf) : PorUf();
            // [0 DIFAL, 1 FCP][kind of the fourth character]
            Centavos aj[2][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
            int foraDoTipo = 0;
            for (const auto& l : g.ajustes) {
                const std::string cod = campo(l, 1);
                const char c4 = car(cod, 3), c5 = car(cod, 4);
                if (car(cod, 2) != '2' || !em(c4, "012345") || !em(c5, "01")) {
                    ++foraDoTipo;
                    continue;
                }
                aj[c5 - '0'][c4 - '0'] += centavos(campo(l, 3));
            }
            auto f = [&](std::size_t i) { return centavos(campo(g.apuracao, i)); };
            Centavos recolher = 0;
            // The 2016 record (14 fields): one balance of the rate difference and the poverty fund,
            // whose adjustments count whatever their fifth character.
            if (g.apuracao.size() == 14) {
                const std::string p = "E310 " + uf + " DIFAL e FCP ";
                auto ambos = [&](int c4) { return aj[0][c4] + aj[1][c4]; };
                regra(p + "total de débitos do DIFAL = C101/D101 das saídas", f(3), d.difalDeb);
                regra(p + "outros débitos = E311 x20/x21", f(4), ambos(0) + ambos(1));
                regra(p + "total de débitos do FCP = C101/D101 das saídas", f(5), d.fcpDeb);
                regra(p + "total de créditos do DIFAL = C101/D101 das entradas", f(6), d.difalCred);
                regra(p + "total de créditos do FCP = C101/D101 das entradas", f(7), d.fcpCred);
                regra(p + "outros créditos = E311 x22/x23", f(8), ambos(2) + ambos(3));
                const Centavos saldo = f(3) + f(4) + f(5) - (f(2) + f(6) + f(7) + f(8));
                regra(p + "saldo devedor = débitos - créditos, se positivo", f(9), positivo(saldo));
                regra(p + "deduções = E311 x24", f(10), ambos(4));
                regra(p + "a recolher = saldo devedor - deduções", f(11), f(9) - f(10));
                regra(p + "saldo credor a transportar = créditos - débitos, se positivo", f(12), positivo(-saldo));
                regra(p + "débitos especiais = E311 x25", f(13), ambos(5));
                recolher = f(11) + f(13);
            }
            for (int k = 0; k < 2 && g.apuracao.size() != 14; ++k) {
                const std::size_t b = k == 0 ? 2 : 12; // VL_SLD_CRED_ANT of the kind
                const std::string p = "E310 " + uf + (k == 0 ? " DIFAL " : " FCP ");
                regra(p + "total de débitos = C101/D101 das saídas", f(b + 1), k == 0 ? d.difalDeb : d.fcpDeb);
                regra(p + "outros débitos = E311 x20/x21", f(b + 2), aj[k][0] + aj[k][1]);
                regra(p + "total de créditos = C101/D101 das entradas", f(b + 3), k == 0 ? d.difalCred : d.fcpCred);
                regra(p + "outros créditos = E311 x22/x23", f(b + 4), aj[k][2] + aj[k][3]);
                const Centavos saldo = f(b + 1) + f(b + 2) - (f(b) + f(b + 3) + f(b + 4));
                regra(p + "saldo devedor = débitos - créditos, se positivo", f(b + 5), positivo(saldo));
                regra(p + "deduções = E311 x24", f(b + 6), aj[k][4]);
                regra(p + "a recolher = saldo devedor - deduções", f(b + 7), f(b + 5) - f(b + 6));
                regra(p + "saldo credor a transportar = créditos - débitos, se positivo", f(b + 8), positivo(-saldo));
                regra(p + "débitos especiais = E311 x25", f(b + 9), aj[k][5]);
                recolher += f(b + 7) + f(b + 9);
            }
            regra("E316 " + uf + " soma de VL_OR = DIFAL e FCP a recolher + débitos especiais", g.obrigacoes, recolher);
            regraTexto("E311 " + uf + " códigos do DIFAL/FCP (3º caractere 2, 5º 0 ou 1)",
                       std::to_string(foraDoTipo) + " fora", "0 fora", foraDoTipo == 0);
        }
    }

    void ipi() {
        const auto e520s = todas("E520");
        if (e520s.empty()) return;
        Centavos deb = 0, cred = 0, od = 0, oc = 0, e510 = 0;
        for (const Linha* l : todas("E510")) {
            const Centavos v = centavos(campo(*l, 5));
            e510 += v;
            const char c0 = car(campo(*l, 1), 0);
            if (em(c0, "567")) deb += v;
            if (em(c0, "123")) cred += v;
        }
        for (const Linha* l : todas("E530")) (campo(*l, 1) == "0" ? od : oc) += centavos(campo(*l, 2));
        const Linha& e = *e520s[0];
        auto f = [&](std::size_t i) { return centavos(campo(e, i)); };
        regra("E510 soma de VL_IPI = IPI dos C190", e510, ipiC190_);
        regra("E520 VL_DEB_IPI = E510 das saídas (CFOP 5, 6, 7)", f(2), deb);
        regra("E520 VL_CRED_IPI = E510 das entradas (CFOP 1, 2, 3)", f(3), cred);
        regra("E520 VL_OD_IPI = E530 com IND_AJ 0", f(4), od);
        regra("E520 VL_OC_IPI = E530 com IND_AJ 1", f(5), oc);
        const Centavos saldo = f(2) + f(4) - (f(1) + f(3) + f(5));
        regra("E520 VL_SC_IPI = créditos - débitos, se positivo", f(6), positivo(-saldo));
        regra("E520 VL_SD_IPI = débitos - créditos, se positivo", f(7), positivo(saldo));
    }

    std::vector<Linha> linhas_;
    std::vector<RegraBlocoE> regras_;
    std::string ufEmpresa_;
    std::set<std::string> ufs0015_, ufsSt_, ufsDifal_;
    std::map<std::string, std::string> ufParticipante_;
    std::map<std::string, PorUf> porUf_;
    Centavos debitos_ = 0, creditos_ = 0, ajDebitos_ = 0, ajCreditos_ = 0, deducoesDocumentos_ = 0,
             debEspDocumentos_ = 0, ipiC190_ = 0;
};

} // namespace

std::vector<RegraBlocoE> RegrasBlocoE(const std::string& arquivo) { return Verificador(arquivo).regras(); }

std::string TabelaRegras(const std::vector<RegraBlocoE>& regras) {
    std::size_t largura = 0;
    for (const auto& r : regras) largura = std::max(largura, r.regra.size());
    std::ostringstream out;
    for (const auto& r : regras)
        out << r.regra << std::string(largura - r.regra.size(), ' ') << "  " << r.noArquivo << "  "
            << r.pelosDocumentos << "  " << (r.igual ? "=" : "DIFERENTE") << "\n";
    return out.str();
}

bool TodasIguais(const std::vector<RegraBlocoE>& regras) {
    return std::all_of(regras.begin(), regras.end(), [](const RegraBlocoE& r) { return r.igual; });
}

} // namespace efdtest

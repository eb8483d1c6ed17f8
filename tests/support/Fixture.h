#pragma once
// Builders of a test's fixture month: companies, participants, products and fiscal notes with
// their item lines, written to the test binary's database through a session of their own (each
// row committed at once, so every other session sees it). Whatever a test does not name gets a
// default a clerk would recognise: a real city with its IBGE code, CNPJ, CPF, state registration
// and access key with valid check digits, the CFOP and ICMS rate of the operation.
//
//   testsupport::Fixture fx;
//   const int empresa = fx.empresa();                       // a company in Campo Grande, MS
//   const long nota = fx.notaSaida({.uf = "SP"}).item({.quantidade = "10"}).id();
#include "tests/support/OtherSession.h"

#include <string>

namespace testsupport {

enum class Situacao { Autorizada, Cancelada, Denegada, Inutilizada, Digitada };

struct EmpresaDados {
    int codigo = 0; // 0: the next free code
    std::string uf = "MS";
    std::string razaoSocial{}; // empty: "EMPRESA TESTE <code> LTDA"
    std::string cnpj{};        // empty: a valid CNPJ of its own
    std::string inscricao{};   // empty: a valid registration of the state
    std::string perfilEfd = "A";
    int matriz = 0; // a company this one is a branch of (same CNPJ root and registration)
};

struct EntidadeDados {
    std::string uf = "MS";
    char tipo = 'J';         // J legal entity, F person, E abroad
    std::string nome{};      // empty: "CLIENTE TESTE <code>"
    std::string documento{}; // empty: a valid CNPJ (J) or CPF (F)
    std::string inscricao{}; // empty: a valid registration of the state for J, none otherwise
    bool simplesNacional = false;
};

struct ProdutoDados {
    std::string descricao{}; // empty: "PRODUTO TESTE <n>"
    std::string unidade = "KG";
    std::string ncm = "02013000";
    int tipoItem = 4; // the EFD item type
    std::string aliquotaInterna{};
};

struct NotaDados {
    int empresa = 0;   // 0: the company made last (a new one when there is none)
    long entidade = 0; // 0: a new participant in `uf`; none for an NFC-e
    std::string uf{};  // the participant's state; empty: the company's
    std::string modelo = "55";
    std::string serie = "1";
    std::string numero{}; // empty: the next number of the fixture
    std::string emissao = "2024-03-10";
    std::string entrada{}; // entry or exit date; empty: the issue date
    int emitente = -1;     // 0 the company, 1 the participant; -1: by direction and model
    Situacao situacao = Situacao::Autorizada;
    int finalidade = 1; // 1 normal, 2 complementary, 3 adjustment, 4 return
    std::string observacoes{};
};

// Every amount is a decimal text; an empty one is worked out (base = item total, ICMS = base times
// rate, accounting value = total + freight + IPI + ST - discount) or left null.
struct ItemDados {
    std::string produto{}; // empty: the fixture's chilled boneless beef
    long material = 0;     // a material without product (incoming lines only)
    std::string quantidade = "10";
    std::string valorUnitario = "25.00";
    std::string cfop{}; // empty: by direction, states and model (5101, 6101, 1101, 2353 ...)
    std::string cst = "000";
    std::string aliquotaIcms{}; // empty: 17 (18 in SP) within a state, 12 or 7 between states
    std::string baseIcms{};
    std::string desconto{};
    std::string frete{};
    std::string baseSt{};
    std::string aliquotaSt{};
    std::string valorSt{};
    std::string aliquotaIpi{};
    std::string valorFcp{};     // poverty fund
    std::string difalDestino{}; // outgoing to a consumer of another state: that state's share
    std::string aliquotaInternaDestino{};
    std::string valorDiferencial{}; // incoming rate difference
    std::string codAjusteDifal{};
    bool servico = false; // an outgoing service line
};

class Fixture;

class NotaBuilder {
public:
    NotaBuilder& item(ItemDados d = {});
    NotaBuilder& observacao(const std::string& texto);
    long id() const { return id_; }

private:
    friend class Fixture;
    NotaBuilder(Fixture& fx, long id, bool saida) : fx_(fx), id_(id), saida_(saida) {}
    Fixture& fx_;
    long id_;
    bool saida_;
    int itens_ = 0;
};

class Fixture {
public:
    int empresa(EmpresaDados d = {});
    long entidade(EntidadeDados d = {});
    std::string produto(ProdutoDados d = {});
    long material(ProdutoDados d = {});
    NotaBuilder notaSaida(NotaDados d = {}) { return nota(std::move(d), true); }
    NotaBuilder notaEntrada(NotaDados d = {}) { return nota(std::move(d), false); }

    OtherSession& sessao() { return sessao_; }

private:
    friend class NotaBuilder;
    NotaBuilder nota(NotaDados d, bool saida);
    int empresaAtual();
    const std::string& produtoPadrao();

    OtherSession sessao_;
    int ultimaEmpresa_ = 0;
    int seq_ = 0;
    std::string produtoPadrao_;
};

} // namespace testsupport

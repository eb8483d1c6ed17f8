#include "tests/support/Fixture.h"

#include <optional>
#include <set>
#include <stdexcept>

namespace testsupport {

namespace {

using Param = std::optional<std::string>;

Param opt(const std::string& s) {
    return s.empty() ? std::nullopt : Param(s);
}

bool eletronico(const std::string& modelo) {
    static const std::set<std::string> modelos{"55", "57", "59", "63", "65", "66", "67"};
    return modelos.count(modelo) > 0;
}

std::string especie(const std::string& modelo) {
    if (modelo == "55") return "NFE";
    if (modelo == "65") return "NFCE";
    if (modelo == "57") return "CTE";
    if (modelo == "06") return "NFEE";
    if (modelo == "21" || modelo == "22") return "NFSC";
    return "NF";
}

} // namespace

int Fixture::empresa(EmpresaDados d) {
    const int codigo =
        d.codigo ? d.codigo
                 : std::stoi(sessao_.value("SELECT coalesce(max(codigo_empresa), 0) + 1 FROM norda_fis.empresa"));
    const std::string n = std::to_string(codigo);
    std::string cnpj = d.cnpj, inscricao = d.inscricao;
    if (d.matriz) {
        // A branch shares its head office's CNPJ and registration: one company group.
        const auto m = std::to_string(d.matriz);
        if (cnpj.empty())
            cnpj = sessao_.value("SELECT cgc FROM norda_fis.empresa WHERE codigo_empresa = $1::int", {m});
        if (inscricao.empty())
            inscricao =
                sessao_.value("SELECT inscricao_estadual FROM norda_fis.empresa WHERE codigo_empresa = $1::int", {m});
    }
    sessao_.exec(
        "INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, "
        "tipo_pessoa, uf,"
        "                               perfil_efd, cep, endereco, numero, bairro, fone, email)"
        " SELECT $1::int, coalesce($2::text, 'EMPRESA TESTE ' || $1::text || ' LTDA'), 'EMPRESA TESTE ' || $1::text,"
        "        coalesce($3::text, demo.cnpj(20000000 + $1::int * 7)),"
        "        coalesce($4::text, demo.inscricao_estadual($5::text, 100000 + $1::int * 13)), 'J', $5::text, $6::text,"
        "        (SELECT min(p.cep) FROM norda_fin.cep p JOIN norda_fin.cidade c USING (id_cidade) WHERE c.uf = "
        "$5::text),"
        "        'RUA DAS INDUSTRIAS', $1::text, 'DISTRITO INDUSTRIAL', '6733214000', 'fiscal' || $1::text || "
        "'@empresa.com.br'",
        {n, opt(d.razaoSocial), opt(cnpj), opt(inscricao), d.uf, d.perfilEfd});
    if (d.matriz)
        sessao_.exec("INSERT INTO norda_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES ($1::int, $2::int)",
                     {std::to_string(d.matriz), n});
    ultimaEmpresa_ = codigo;
    return codigo;
}

int Fixture::empresaAtual() {
    return ultimaEmpresa_ ? ultimaEmpresa_ : empresa();
}

long Fixture::entidade(EntidadeDados d) {
    const std::string codigo =
        sessao_.value("SELECT greatest(coalesce(max(codigo_entidade), 0) + 1, 1001) FROM norda_ven.entidade");
    const std::string tipo(1, d.tipo);
    sessao_.exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, uf, "
                 "cep, endereco,"
                 "                                numero, bairro, id_cidade, codigo_pais, email, optante_simples)"
                 " SELECT $1::numeric, coalesce($2::text, 'CLIENTE TESTE ' || $1::text), $3::text, "
                 "        coalesce($4::text, CASE $3::text WHEN 'J' THEN demo.cnpj(30000000 + $1::bigint) WHEN 'F' "
                 "THEN demo.cpf(400000000 + $1::bigint) END),"
                 "        coalesce($5::text, CASE $3::text WHEN 'J' THEN demo.inscricao_estadual($6::text, 200000 + "
                 "$1::bigint * 31) END),"
                 "        $6::text, c.cep, 'AVENIDA BRASIL', '100', 'CENTRO', c.id_cidade, CASE $3::text WHEN 'E' THEN "
                 "5860 ELSE 1058 END,"
                 "        'contato' || $1::text || '@cliente.com.br', $7::numeric"
                 "   FROM (SELECT NULL) x"
                 "   LEFT JOIN LATERAL (SELECT p.cep, p.id_cidade FROM norda_fin.cep p JOIN norda_fin.cidade ci USING "
                 "(id_cidade)"
                 "                       WHERE ci.uf = $6::text ORDER BY ci.id_cidade LIMIT 1) c ON true",
                 {codigo, opt(d.nome), tipo, opt(d.documento), opt(d.inscricao), d.tipo == 'E' ? "EX" : d.uf,
                  d.simplesNacional ? "1" : "0"});
    return std::stol(codigo);
}

long Fixture::material(ProdutoDados d) {
    const std::string n = std::to_string(++seq_);
    return std::stol(sessao_.value(
        "WITH ncm AS (INSERT INTO norda_mat.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm)"
        "             SELECT m + 1, $3::text FROM (SELECT coalesce(max(id_classificacao_fiscal), 0) AS m"
        "                                            FROM norda_mat.classificacao_fiscal) x"
        "              WHERE NOT EXISTS (SELECT 1 FROM norda_mat.classificacao_fiscal WHERE codigo_ncm = $3::text)"
        "             RETURNING id_classificacao_fiscal)"
        " INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_classificacao_fiscal, "
        "id_tipo_item_efd,"
        "                                 aliquota_icms_interna)"
        " SELECT coalesce((SELECT max(codigo_material) FROM norda_mat.material), 0) + 1,"
        "        coalesce($1::text, 'PRODUTO TESTE ' || $4::text), $2::text,"
        "        coalesce((SELECT id_classificacao_fiscal FROM ncm),"
        "                 (SELECT min(id_classificacao_fiscal) FROM norda_mat.classificacao_fiscal WHERE codigo_ncm = "
        "$3::text)),"
        "        $5::numeric, $6::numeric"
        " RETURNING codigo_material",
        {opt(d.descricao), d.unidade, d.ncm, n, std::to_string(d.tipoItem), opt(d.aliquotaInterna)}));
}

std::string Fixture::produto(ProdutoDados d) {
    const std::string m = std::to_string(material(d));
    return sessao_.value(
        "INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, descricao_faturamento,"
        "                               id_classificacao_fiscal, data_criacao)"
        " SELECT 'P' || lpad(codigo_material::text, 5, '0'), codigo_material, nome, nome, id_classificacao_fiscal,"
        "        timestamp '2020-01-02'"
        "   FROM norda_mat.material WHERE codigo_material = $1::numeric"
        " RETURNING codigo_produto",
        {m});
}

const std::string& Fixture::produtoPadrao() {
    if (produtoPadrao_.empty()) produtoPadrao_ = produto({.descricao = "CARNE BOVINA DESOSSADA RESFRIADA"});
    return produtoPadrao_;
}

NotaBuilder Fixture::nota(NotaDados d, bool saida) {
    const std::string empresa = std::to_string(d.empresa ? d.empresa : empresaAtual());
    const std::string ufEmpresa =
        sessao_.value("SELECT uf FROM norda_fis.empresa WHERE codigo_empresa = $1::int", {empresa});
    long entidade = d.entidade;
    if (!entidade && d.modelo != "65") entidade = this->entidade({.uf = d.uf.empty() ? ufEmpresa : d.uf});
    const int emitente = d.emitente >= 0 ? d.emitente : (saida ? 0 : 1);
    const std::string numero = d.numero.empty() ? std::to_string(1000 + ++seq_) : d.numero;

    std::string status;
    bool cancelada = false;
    if (eletronico(d.modelo)) {
        switch (d.situacao) {
        case Situacao::Autorizada:
            status = "100";
            break;
        case Situacao::Cancelada:
            status = "101";
            break;
        case Situacao::Denegada:
            status = "110";
            break;
        case Situacao::Inutilizada:
            status = "102";
            break;
        case Situacao::Digitada:
            break;
        }
    } else {
        cancelada = d.situacao == Situacao::Cancelada;
    }
    const bool comChave = eletronico(d.modelo) && d.situacao != Situacao::Inutilizada;

    const std::string id = sessao_.value(
        "INSERT INTO norda_nfe.nota_fiscal (codigo_empresa, tipo_documento, emitente, modelo, especie, serie, "
        "documento,"
        "                                   data_emissao, data_saida_entrada, id_entidade, uf, cpf_cnpj, rg_inscricao,"
        "                                   chave_acesso, codigo_status_sefaz, cancelada, finalidade, observacoes,"
        "                                   forma_pagamento, modalidade_frete)"
        " SELECT e.codigo_empresa, $2::numeric, $3::numeric, $4::text, $5::text, $6::text, $7::text, $8::timestamp,"
        "        coalesce($9::timestamp, $8::timestamp), en.codigo_entidade, coalesce(en.uf, e.uf), en.cpf_cnpj,"
        "        en.rg_inscricao,"
        "        CASE WHEN $10::text = '1' THEN demo.chave_acesso(CASE $3::text WHEN '0' THEN e.uf ELSE en.uf END, "
        "$8::timestamp,"
        "                                                   CASE $3::text WHEN '0' THEN e.cgc ELSE en.cpf_cnpj END, "
        "$4::text, $6::text, $7::text) END,"
        "        $11::numeric, $12::numeric, $13::numeric, $14::text, 0, CASE WHEN $4::text = '65' THEN 9 ELSE 0 END"
        "   FROM norda_fis.empresa e LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = $15::numeric"
        "  WHERE e.codigo_empresa = $1::int"
        " RETURNING id_nota_fiscal",
        {empresa, saida ? "1" : "0", std::to_string(emitente), d.modelo, especie(d.modelo), d.serie, numero, d.emissao,
         opt(d.entrada), comChave ? "1" : "0", opt(status), cancelada ? "1" : "0", std::to_string(d.finalidade),
         opt(d.observacoes), entidade ? Param(std::to_string(entidade)) : std::nullopt});
    return NotaBuilder(*this, std::stol(id), saida);
}

NotaBuilder& NotaBuilder::observacao(const std::string& texto) {
    fx_.sessao_.exec(
        "INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao) VALUES ($1::numeric, $2::text)",
        {std::to_string(id_), texto});
    return *this;
}

NotaBuilder& NotaBuilder::item(ItemDados d) {
    OtherSession& s = fx_.sessao_;
    const std::string nota = std::to_string(id_);
    const auto ufs = s.column("SELECT e.uf || '|' || n.uf || '|' || n.modelo FROM norda_nfe.nota_fiscal n"
                              " JOIN norda_fis.empresa e USING (codigo_empresa) WHERE n.id_nota_fiscal = $1::numeric",
                              {nota})
                         .at(0);
    const std::string ufEmpresa = ufs.substr(0, 2), ufParticipante = ufs.substr(3, 2), modelo = ufs.substr(6);
    std::string cfop = d.cfop;
    if (cfop.empty()) {
        const char* destino = ufParticipante == "EX"        ? (saida_ ? "7" : "3")
                              : ufParticipante == ufEmpresa ? (saida_ ? "5" : "1")
                                                            : (saida_ ? "6" : "2");
        const char* natureza = modelo == "57" ? "353" : modelo == "06" ? "252" : "101";
        cfop = std::string(destino) + natureza;
    }
    std::string aliq = d.aliquotaIcms;
    if (aliq.empty())
        aliq = s.value("SELECT demo.aliquota($1::text, $2::text)",
                       {saida_ ? ufEmpresa : ufParticipante, saida_ ? ufParticipante : ufEmpresa});
    const char* tabela = !saida_     ? "norda_mat.item_entrada"
                         : d.servico ? "norda_mat.item_nota_servico"
                                     : "norda_ven.item_saida_produto";
    const std::string produto = d.material ? std::string() : (d.produto.empty() ? fx_.produtoPadrao() : d.produto);

    // The amounts a line carries, from what the test names: the ICMS by the situation code's last
    // two digits (taxed 00, 10, 20, 70; exempt 30, 40, 41; other 50, 51, 60, 90).
    s.exec(
        std::string(
            "WITH v AS (SELECT $3::numeric AS q, $4::numeric AS vu, coalesce($7::numeric, 0) AS descto,"
            "                  coalesce($8::numeric, 0) AS frete, $9::numeric AS aliq, $10::varchar AS cst,"
            "                  $11::numeric AS base_inf, coalesce($12::numeric, 0) AS base_st,"
            "                  $13::numeric AS aliq_st, $14::numeric AS st_inf, $15::numeric AS aliq_ipi),"
            " t AS (SELECT v.*, round(q * vu, 2) AS total, right(cst, 2) AS sit FROM v),"
            " b AS (SELECT t.*, total - descto + frete AS bruto,"
            "              CASE WHEN sit IN ('00', '10', '20', '70') THEN coalesce(base_inf, total - descto + frete)"
            "                   ELSE 0 END AS base,"
            "              coalesce(round(total * aliq_ipi / 100, 2), 0) AS ipi FROM t),"
            " c AS (SELECT b.*, round(base * CASE WHEN base > 0 THEN aliq ELSE 0 END / 100, 2) AS icms FROM b),"
            " d AS (SELECT c.*, coalesce(st_inf, greatest(round(base_st * coalesce(aliq_st, 0) / 100, 2) - icms, 0))"
            "              AS st FROM c)"
            " INSERT INTO ") +
            tabela +
            " (id_nota_fiscal, numero_item, codigo_produto, codigo_material, descricao, unidade_medida, codigo_ncm,"
            "  cfop, cst_icms, quantidade, valor_unitario, total_item, valor_desconto, valor_frete, valor_contabil,"
            "  base_calculo_icms, aliquota_icms, valor_icms, valor_icms_isentas, valor_icms_outras,"
            "  valor_reducao_base_calculo, base_calculo_icms_st, aliquota_icms_st, valor_icms_st, cst_ipi,"
            "  base_calculo_ipi, aliquota_ipi, valor_ipi, valor_combate_pobreza_total, valor_icms_inter_uf_destino,"
            "  aliquota_interna_uf_destino, base_calculo_icms_diferencial, valor_icms_diferencial, cod_ajuste_difal,"
            "  diferencial_aliquota_icms, aliquota_pis, valor_pis, aliquota_cofins, valor_cofins)"
            " SELECT $1::numeric, $2::numeric, p.codigo_produto, m.codigo_material, coalesce(p.descricao, m.nome),"
            "        m.unidade_medida, cf.codigo_ncm, $5::numeric, d.cst, d.q, d.vu, d.total, d.descto, d.frete,"
            "        d.bruto + d.ipi + d.st, d.base, CASE WHEN d.base > 0 THEN d.aliq END, d.icms,"
            "        CASE WHEN d.sit IN ('30', '40', '41') THEN d.bruto WHEN d.sit IN ('20', '70') THEN d.bruto - "
            "d.base"
            "             ELSE 0 END,"
            "        CASE WHEN d.sit IN ('50', '51', '60', '90') THEN d.bruto ELSE 0 END,"
            "        CASE WHEN d.sit IN ('20', '70') THEN d.bruto - d.base ELSE 0 END,"
            "        d.base_st, d.aliq_st, d.st, CASE WHEN d.aliq_ipi IS NOT NULL THEN CASE WHEN $6::text = '1' THEN "
            "'50' ELSE '00' END END,"
            "        CASE WHEN d.aliq_ipi IS NOT NULL THEN d.total ELSE 0 END, d.aliq_ipi, d.ipi,"
            "        coalesce($16::numeric, 0), coalesce($17::numeric, 0), $18::numeric,"
            "        CASE WHEN $19::numeric > 0 THEN d.total ELSE 0 END, coalesce($19::numeric, 0), $20::text,"
            "        CASE WHEN $19::numeric > 0 THEN 17 - coalesce(d.aliq, 0) END,"
            "        1.65, round(d.total * 0.0165, 2), 7.60, round(d.total * 0.076, 2)"
            "   FROM d"
            "   JOIN norda_mat.material m ON m.codigo_material = coalesce($21::numeric,"
            "        (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = $22::text))"
            "   LEFT JOIN norda_ven.produto p ON p.codigo_produto = $22::text"
            "   LEFT JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal",
        {nota,
         std::to_string(++itens_),
         d.quantidade,
         d.valorUnitario,
         cfop,
         saida_ ? "1" : "0",
         opt(d.desconto),
         opt(d.frete),
         aliq,
         d.cst,
         opt(d.baseIcms),
         opt(d.baseSt),
         opt(d.aliquotaSt),
         opt(d.valorSt),
         opt(d.aliquotaIpi),
         opt(d.valorFcp),
         opt(d.difalDestino),
         opt(d.aliquotaInternaDestino),
         opt(d.valorDiferencial),
         opt(d.codAjusteDifal),
         d.material ? Param(std::to_string(d.material)) : std::nullopt,
         opt(produto)});
    s.exec("UPDATE norda_nfe.nota_fiscal n SET valor_total = t.contabil, total_produtos = t.produtos"
           "  FROM (SELECT sum(valor_contabil) AS contabil, sum(total_item) AS produtos FROM norda_nfe.item_nota"
           "         WHERE id_nota_fiscal = $1::numeric) t"
           " WHERE n.id_nota_fiscal = $1::numeric",
           {nota});
    return *this;
}

} // namespace testsupport

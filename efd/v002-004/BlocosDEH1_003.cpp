#include "efd/v002-004/Leiaute003.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v015-018/Bloco0_316.h"
#include "platform/db/FieldValue.h"
#include "platform/text/FieldFormat.h"

#include <string>

namespace efd003 {

namespace {

using F = text::FieldFormat;

// The taxation of an ICMS row `t` as a CST.
const char* const kCstDaTributacao =
    "CASE t.codigo_tipo_tributacao WHEN 1 THEN '000' WHEN 2 THEN '040' ELSE '090' END";

// D190 of an outgoing stock note without service lines: one line for the note, its CST that of its
// first ICMS row, its CFOP the greatest of those rows', its rate, base and ICMS the note's own and
// its value the note's total.
std::string saidaSemServicos() {
    return "SELECT (SELECT " + std::string(kCstDaTributacao) +
           "          FROM norda_fis.tributacao_saida t WHERE t.sequencial_nota_saida = n.id_nota_fiscal"
           "           AND t.codigo_tipo_imposto = 1 ORDER BY t.id_tributacao_saida LIMIT 1),"
           "       (SELECT max(t.codigo_natureza_operacao) FROM norda_fis.tributacao_saida t"
           "         WHERE t.sequencial_nota_saida = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1),"
           "       coalesce(norda_fis.aliquota_icms(n.id_nota_fiscal), 0), n.valor_total,"
           "       norda_fis.base_icms(n.id_nota_fiscal), norda_fis.valor_icms(n.id_nota_fiscal), 0,"
           "       norda_fis.base_icms(n.id_nota_fiscal)"
           "  FROM n WHERE n.tipo_documento = 1"
           "   AND NOT EXISTS (SELECT 1 FROM norda_mat.item_nota_servico i WHERE i.id_nota_fiscal = n.id_nota_fiscal)";
}

// The CST of an incoming stock note without lines: that of its first ICMS row.
std::string cstEntrada() {
    return "(SELECT " + std::string(kCstDaTributacao) +
           "   FROM norda_mat.tributacao_entrada t WHERE t.sequencial_nota_entrada = n.id_nota_fiscal"
           "    AND t.codigo_tipo_imposto = 1 ORDER BY t.id_tributacao_entrada LIMIT 1)";
}

} // namespace

void fontesBlocosDEH1(efd::Layout& l) {
    // D100: a stock note's issuer is its direction's (the company issues what it sells); an outgoing
    // document gets its freight bill's CT-e key whatever its model, and TP_CT-e 0 exactly when it
    // has one; the voided CT-e numbers are not written.
    l.trecho(efd203::kTrechoD100IndEmit, "CASE k.tipo_documento WHEN 1 THEN '0' ELSE '1' END");
    l.trecho(efd203::kTrechoD100ComChave, "d.tipo_documento = 1 AND d.situacao NOT IN ('C', 'G')");
    l.trecho(efd203::kTrechoD100TpCte, "CASE WHEN k.chv_cte IS NOT NULL THEN '0' END");
    l.trecho(efd203::kTrechoD100Inutilizados, "");

    // D110: a line keeps its own number on the note; a service line is written under "P" and its
    // product's code (none without a product), a bought one under the layout's code of its material.
    l.trecho(efd203::kTrechoD110NumItem, "x.numero_item");
    l.trecho(efd203::kTrechoD110Servico,
             "EXISTS (SELECT 1 FROM norda_ven.produto p WHERE p.codigo_produto = i.codigo_produto)");
    l.trecho(efd203::kTrechoD110CodigoEntrada, efd203::SqlCodigoItemEntrada("i", "n"));

    // D160: the parties' CNPJ or CPF and registration as typed, without points, dashes and slashes
    // (any party's, ISENTO too); the cities the freight bill collects in and delivers to.
    l.trecho(efd203::kTrechoD160CnpjCpf, "translate(x.cpf_cnpj, '.-/', '')");
    l.trecho(efd203::kTrechoD160Inscricao, "translate(x.rg_inscricao, '.-/', '')");
    l.trecho(efd203::kTrechoD160MunicipioOrigem, "co.codigo_municipio_ibge");
    l.trecho(efd203::kTrechoD160MunicipioDestino, "cd.codigo_municipio_ibge");
    // D162: the volumes as the note has them.
    l.trecho(efd203::kTrechoD162Volumes, "coalesce(c.quantidade_volumes, 0)");

    // D190: an exempt or other line's base counts as it is; an outgoing stock note without service
    // lines is one line of its own values, not its ICMS rows at the period's accounting values, so
    // the source reads no period.
    l.trecho(efd203::kTrechoD190Base, "CASE WHEN l.base_da_nota = 0 THEN 0 ELSE l.bc END");
    l.trecho(efd203::kTrechoD190SaidaSemServicos, saidaSemServicos());
    l.trecho(efd203::kTrechoD190CstEntrada, cstEntrada());

    // D500: the series cut as it is; a cancelled bill keeps its subscriber kind.
    l.trecho(efd203::kTrechoD500Serie, "substr(s.serie, 1, 3)");
    l.trecho(efd203::kTrechoD500TpAssinante, "'1'");
    // D510: a line without a material (which its classification comes from) is not written.
    l.trecho(efd203::kTrechoD510Linha, "m.codigo_material IS NOT NULL");

    // H010: a stock product under "P" and its code, every other stock material (of any kind) under
    // "M" and its code; each stock row once. The inventory pre-pass puts them all into key 10.
    l.trecho(efd203::kTrechoH010CodigoProduto, "'P' || p.codigo_produto");
    l.trecho(efd203::kTrechoH010Materiais,
             "NOT (coalesce(m.tipo_material, '') = 'P' AND EXISTS (SELECT 1 FROM norda_ven.produto pm"
             " WHERE pm.codigo_material = m.codigo_material AND pm.principal = 1))");
}

} // namespace efd003

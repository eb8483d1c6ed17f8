#include "efd/v002-004/Leiaute202.h"

#include "efd/v002-004/Fontes203.h"
#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/Notas203.h"

#include <string>

namespace efd202 {

namespace {

// The record reads the rows its work table was staged from: the staging source's text as a
// subquery `p` of its own text, with the staging source's bindings; the staging step and its
// source go.
void semTabelaDeTrabalho(efd::Layout& l, const std::string& registro, const std::string& passo,
                         const std::string& preparacao, const std::string& colunas, const std::string& ordem) {
    const efd::Registro fonte = l.registro(preparacao);
    l.sql(registro, "SELECT " + colunas + " FROM (" + fonte.sql + ") p ORDER BY " + ordem);
    for (const auto& p : fonte.parametros)
        l.parametro(registro, p.nome, p.valor);
    l.semPasso(passo);
    l.sem(preparacao);
}

} // namespace

// Block 0 of 2009: the profile B, 0015 and 0150 read straight from the notes (no registration is
// checked, so nothing is staged and key 7 stays empty), the office's and the items' texts as
// stored and no NCM check (keys 8 and 9).
void fontesBloco0(efd::Layout& l) {
    // The profile B whatever the company's: 0000 writes it, and C500 then takes no sales.
    l.trecho(efd203::kTrechoPerfil, "CAST('B' AS varchar)");

    // 0015: the company's own registration in each state its booked notes under substitution reach,
    // one line per state.
    l.trecho(efd203::kTrechoNotas0015, efd203::SqlNoLivro({"0015"}));
    semTabelaDeTrabalho(l, "Q_Registro0015", "inscricoes0015", "Q_inscricao_estadual_0015",
                        "'0015' AS reg, p.uf_st, p.id_st AS ie_st", "p.uf_st, p.id_st");

    // 0100: the office's texts as its configuration keeps them.
    l.recurso(efd203::k0100TextosGuardados);
    l.sql("Q_Registro0100", efd203::SqlRegistro0100(l));

    // 0150: one line per participant, the first of its rows (by source, day and note), with the
    // registration its source gives, valid or not; the work table's widths kept.
    semTabelaDeTrabalho(l, "Q_Registro0150", "inscricoes0150", "Q_Inscricao_0150",
                        "'0150' AS reg, p.cod_part, p.nome, p.cod_pais, p.cnpj, p.cpf, nullif(p.ie, '') AS ie,"
                        " p.cod_mun, p.suframa, substr(p.\"END\", 1, 60) AS \"END\", p.num,"
                        " CAST(NULL AS varchar) AS compl, substr(p.bairro, 1, 60) AS bairro",
                        "p.cod_part COLLATE ucs_basic");

    // 0200: the description as stored, trimmed; a producer's complementary purchase is of type 01
    // as its other purchases; no materials of the CIAP's assets (nor their units in 0190), which
    // this layout does not declare; the lines written as they are, without the NCM lists.
    l.trecho(efd203::kTrechoDescrItem0200, "trim(" + efd::Trecho(efd203::kTrechoDescricao0200) + ")");
    l.trecho(efd203::kTrechoTipoComplemento0200, "'01'");
    l.trecho(efd203::kTrechoBens0200, "FALSE");
    l.depoisDaLinha("Q_Registro0200", {});

    // The observation pass takes only the summaries' notes: C390 names no observation here, so
    // 0460 declares none of a consumer note's total.
    l.recurso(efd003::kObservacoesSoDosResumos);
    // 0460 declares no goods purchase's text (the bills' texts, which C590 and D590 name, stay):
    // this layout's C190 has no COD_OBS to name it.
    l.recurso(efd003::k0460ComprasSoDasContas);
    l.sql("Q_Registro0460", efd003::SqlRegistro0460(l));
}

} // namespace efd202

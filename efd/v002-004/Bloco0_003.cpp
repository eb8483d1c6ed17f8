#include "efd/v002-004/Leiaute003.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/Fontes203.h"
#include "efd/v002-004/Itens003.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v015-018/Bloco0_316.h"
#include "platform/db/Query.h"

#include <string>

namespace efd003 {

using efd203::SqlBandeira;
using efd203::SqlCategorias;
using efd203::SqlNoLivro;
using efd203::SqlNotaNoPeriodo;
using efd203::SqlUtilizavel;

namespace {

using efd::Campos;
using efd::Registro;

std::string grupo() {
    return "(" + efd316::SqlEscopo() + ")";
}

std::string notaDoGrupo(const std::string& n) {
    return n + ".codigo_empresa IN " + grupo() + " AND " + SqlNotaNoPeriodo(n);
}

// The information code of note `n`: the last six digits of its id, zero-padded.
std::string codigoInformacao(const std::string& n) {
    return "lpad(right(CAST(" + n + ".id_nota_fiscal AS varchar), 6), 6, '0')";
}

Registro doPeriodo(const std::string& codigo, std::string sql, Campos campos) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, std::move(sql), std::move(campos));
    r.parametros = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    return r;
}

// 0220: the conversions of the 0200 item's material to the other units its lines of the period are
// in; of a bought item only those of the inventory's items and units (keys 10 and 11).
std::string sqlRegistro0220() {
    const std::string conversoes =
        "  JOIN norda_mat.conversao_unidade cu ON cu.codigo_material = m.codigo_material"
        "                                     AND cu.unidade_medida <> m.unidade_medida"
        " WHERE " + notaDoGrupo("n") + " AND " + SqlNoLivro({"0220"}) + " AND i.unidade_medida <> m.unidade_medida";
    return "SELECT '0220' AS reg, c.unid_conv, c.fat_conv FROM ("
           "SELECT trim(cu.unidade_medida) AS unid_conv,"
           "       replace(to_char(cu.fator_conversao, 'FM9999999999999990.000000'), '.', ',') AS fat_conv"
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
           "  JOIN norda_mat.material m ON m.codigo_material = p.codigo_material" + conversoes +
           "   AND n.tipo_documento = 1 AND 'P' || p.codigo_produto = CAST(:cod_item AS varchar)"
           " UNION "
           "SELECT trim(cu.unidade_medida),"
           "       replace(to_char(cu.fator_conversao, 'FM9999999999999990.000000'), '.', ',')"
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  JOIN norda_mat.material m ON m.codigo_material = i.codigo_material" + conversoes +
           "   AND n.tipo_documento = 0 AND 'M' || CAST(m.codigo_material AS varchar) = CAST(:cod_item AS varchar)"
           "   AND CAST(:cod_item AS varchar) IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 10)"
           "   AND cu.unidade_medida IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 11)"
           ") c ORDER BY c.unid_conv COLLATE ucs_basic, c.fat_conv";
}

// 0450: the texts for the tax authority of the notes C110, C500 and D500 point to, each code once:
// C110's of a participant's note, the bills' of any bill in force, as those records name them (the
// category's 0450 switch plays no part, or a bill's text would be named and not declared).
std::string sqlRegistro0450() {
    const std::string texto = SqlTextoFisco("n");
    const std::string situacao = "norda_nfe.situacao_nfe(n) NOT IN ('C', 'I')";
    return "SELECT DISTINCT '0450' AS reg, " + codigoInformacao("n") + " AS cod_inf, " + texto + " AS txt"
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           " WHERE " + notaDoGrupo("n") + " AND nullif(" + texto + ", '') IS NOT NULL"
           "   AND ((n.emitente = 1 AND " + SqlNoLivro({"c110"}) + " AND " + SqlUtilizavel("n", true) + ")"
           "     OR (" + SqlNoLivro({"c500"}) + " AND " + situacao + ")"
           "     OR (" + SqlNoLivro({"d500"}) + " AND " + situacao + "))"
           " ORDER BY 2, 3";
}

// The consumer notes' lines of goods sold of the period (`n` the note, `i` the line) of the
// companies of the file, in force, of the switches named.
std::string vendasAoConsumidor(const std::vector<std::string>& registros) {
    return "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           " WHERE n.tipo_documento = 1 AND n.codigo_empresa IN " + grupo() +
           "   AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
           "   AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'"
           "   AND norda_nfe.situacao_nfe(n) <> 'C' AND " + SqlNoLivro(registros) +
           "   AND CAST(i.cfop AS varchar) LIKE '5%' AND i.total_item > 0";
}

// The observation pass: key 3 gets, for every group of a daily summary (series, day, CST, CFOP and
// rate), the greatest id among its notes with a complementary text, and for every group of a
// consumer note its id when it has one (0 where there is none), which COD_OBS of C320 and C390 name.
// A note counts when it has a text as 0460 declares it. Without the consumer notes' totals (the
// layout's kObservacoesSoDosResumos) only the summaries' part.
std::string sqlObservacoes(const efd::Layout& l) {
    std::string s = "INSERT INTO norda.clausula_in (chave, numero)"
                    " SELECT " + std::to_string(kChaveObservacoes) +
                    ", coalesce(max(n.id_nota_fiscal) FILTER (WHERE " + SqlTemObservacao("n") + "), 0)" +
                    vendasAoConsumidor({"c300", "c320"}) +
                    " GROUP BY n.serie, CAST(n.data_emissao AS date), i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)";
    if (!l.temRecurso(kObservacoesSoDosResumos))
        s += " UNION ALL"
             " SELECT " + std::to_string(kChaveObservacoes) +
             ", max(CASE WHEN " + SqlTemObservacao("n") + " THEN n.id_nota_fiscal ELSE 0 END)" +
             vendasAoConsumidor({"c350", "c390"}) +
             " GROUP BY n.id_nota_fiscal, i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)";
    return s;
}

void preencheObservacoes(efd::Execucao& e) {
    db::Query limpa(e.Banco());
    limpa.Name = "Q_LimpaObservacoes";
    limpa.SQL.Add("DELETE FROM norda.clausula_in WHERE chave = " + std::to_string(kChaveObservacoes));
    limpa.ExecSQL();
    db::Query inclui(e.Banco());
    inclui.Name = "Q_IncluiObservacoes";
    inclui.SQL.SetText(e.layout().expande(sqlObservacoes(e.layout())));
    inclui.ParamByName("data_inicial").AsVariant(efd::dataInicial()(e));
    inclui.ParamByName("data_final").AsVariant(efd::dataFinal()(e));
    inclui.ExecSQL();
}

} // namespace

// 0460: the complementary texts of the period's booked purchases, then those of the consumer notes
// the observation pass put into key 3.
std::string SqlRegistro0460(const efd::Layout& l) {
    const std::string texto = SqlTextoObservacao("n");
    const std::string comTexto = SqlTemObservacao("n");
    const std::string vendas =
        "SELECT " + codigoInformacao("n") + ", " + texto + ", 2, n.id_nota_fiscal"
        "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
        " WHERE n.tipo_documento = 1 AND " + notaDoGrupo("n") + " AND " + comTexto +
        "   AND norda_nfe.situacao_nfe(n) <> 'C'"
        "   AND (" + SqlNoLivro({"0460", "c320"}) + " OR " + SqlNoLivro({"0460", "c390"}) + ")"
        "   AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal"
        "                  AND CAST(i.cfop AS varchar) LIKE '5%' AND i.total_item > 0)"
        "   AND n.id_nota_fiscal IN (SELECT k.numero FROM norda.clausula_in k WHERE k.chave = " +
        std::to_string(kChaveObservacoes) + ")";
    const std::string compras =
        "SELECT " + codigoInformacao("n") + " AS cod_obs, " + texto + " AS txt, 1 AS parte, n.id_nota_fiscal"
        "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
        " WHERE n.tipo_documento = 0 AND " + notaDoGrupo("n") + " AND " + comTexto + " AND " +
        SqlNoLivro({"0460"}) +
        (l.temRecurso(k0460ComprasSoDasContas)
             ? " AND (" + SqlBandeira("c500") + " OR " + SqlBandeira("d500") + ")"
             : std::string());
    return "SELECT '0460' AS reg, o.cod_obs, o.txt FROM (" + compras + " UNION ALL " + vendas + ") o"
           " ORDER BY o.parte, o.cod_obs, o.id_nota_fiscal";
}

void fontesBloco0(efd::Layout& l) {
    // The CIAP's assets and accounts are not in this layout.
    for (const char* fonte : {"Q_Registro0300", "Q_Registro0305", "Q_Registro0500", "Q_Registro0600"})
        if (l.tem(fonte)) l.sem(fonte);

    // 0005's name and address and 0400's natures as kept; 0150 declares a fiscal printer's sale as
    // 2011 does, when C100 books it (this layout has no group of the printers' own, so a sale C100
    // does not book is in no record). 0190 and 0200 declare nothing of the records
    // the layout has not (the fiscal printers' group, 1400, the CIAP's assets) nor the unit of a
    // sold line in its material's own unit that 1105 lists; an item's unit is its material's when
    // it has one, which 0220 converts the lines' units to; an inventory product goes by "P" and its
    // code, as H010 writes it.
    l.recurso(efd203::k0005TextosComoGravados)
        .recurso(efd203::k0400DescricaoComoGravada)
        .recurso(efd203::k0190SemUnidade1105)
        .recurso(efd203::kItensSemCuponsFiscais)
        .recurso(efd203::kItensSem1400)
        .recurso(efd203::kBloco0SemBens)
        .recurso(efd203::k0200UnidadeDoMaterial);
    l.trecho(efd203::kTrechoCodigoProdutoInventario, "'P' || p.codigo_produto");
    efd203::ReconstroiBloco0(l);

    Registro r0220 = doPeriodo("0220", sqlRegistro0220(), Campos::texto(3));
    r0220.parametros.push_back({"cod_item", efd::coluna("Q_Registro0200", "COD_ITEM")});
    l.com(r0220);
    l.filhos("Q_Registro0200", {"Q_Registro0220"});

    l.sql("Q_Registro0450", sqlRegistro0450());
    l.depois("Q_Registro0450", doPeriodo("0460", SqlRegistro0460(l), Campos::texto(3)));
    l.antes("Q_Registro0460", efd::Passo::trabalho("observacoes0460", preencheObservacoes));
}

} // namespace efd003

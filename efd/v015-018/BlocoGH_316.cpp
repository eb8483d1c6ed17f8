#include "efd/v015-018/BlocoGH_316.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/FieldValue.h"
#include "platform/text/DecimalMath.h"

namespace efd316 {

namespace {

const char* const kInventario = kFonteInventario;

// The documents whose participants and items G130 and G140 name.
const char* const kRegistrosDocumento = "('C100', 'C400', 'C500', 'D100', 'D500')";

// ---------------------------------------------------------------------------------------------
// Block G

} // namespace

// One row when the company group has CIAP movement in the period: the share of the month's
// outgoing operations that was taxed or exported, and the instalments' credit at that share. The
// initial balance and the instalments' sum of the line come from G125 (without kCiapParcelasAtivas
// the sum is the line's own).
std::string SqlRegistroG110(const efd::Layout& l) {
    const std::string somParc =
        l.temRecurso(kCiapParcelasAtivas) ? "0" : "(SELECT coalesce(sum(c.parcela), 0) FROM ciap c)";
    return "WITH ciap AS ("
           "  SELECT DISTINCT cc.id_bem, cc.data_referencia, cc.tipo_movimento, cc.numero_parcela,"
           "         trunc(cc.valor, 2) AS parcela"
           "    FROM norda_fis.conta_corrente_ciap cc"
           "    JOIN norda_fis.bem b ON b.id_bem = cc.id_bem"
           "   WHERE " +
           SqlBensComCiap("b") + " AND " + SqlNoPeriodo("cc.data_referencia") +
           "),"
           " saidas AS ("
           "  SELECT v.id_nota_fiscal, v.base_calculo_icms, v.valor_icms, v.valor_contabil,"
           "         coalesce(n.sub_operacao, ' ') AS sub_operacao, n.valor_total"
           "    FROM pg_temp.efd_nota_saida_mes v"
           "    JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = v.id_nota_fiscal"
           "   WHERE v.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("v.data_emissao") +
           "     AND v.cod_sit NOT IN ('02', '03', '04', '05')"
           "     AND v.registro_efd IN ('C100', 'C400', 'C500', 'D100', 'D500')"
           "     AND v.id_item_nota IS NOT NULL),"
           // An export counts with the whole value of its note, once.
           " totais AS ("
           "  SELECT coalesce((SELECT sum(s.base_calculo_icms) FROM saidas s"
           "                    WHERE s.valor_icms > 0 AND lower(s.sub_operacao) <> 'exp'), 0)"
           "       + coalesce((SELECT sum(x.valor_total)"
           "                     FROM (SELECT DISTINCT s.id_nota_fiscal, s.valor_total FROM saidas s"
           "                            WHERE lower(s.sub_operacao) = 'exp') x), 0) AS vl_trib_exp,"
           "         coalesce((SELECT sum(s.valor_contabil) FROM saidas s), 0) AS vl_total),"
           // Without outgoing value there is no share to apply: 0 (the ratio is not defined).
           " indice AS ("
           "  SELECT t.*, CASE WHEN t.vl_total = 0 THEN 0 ELSE round(t.vl_trib_exp / t.vl_total, 4) END AS ind_per_sai"
           "    FROM totais t)"
           " SELECT 'G110' AS reg, CAST(:data_inicial AS timestamp) AS dt_ini, CAST(:data_final AS timestamp) AS "
           "dt_fin,"
           "        0 AS saldo_in_icms, " + somParc + " AS som_parc, i.vl_trib_exp, i.vl_total, i.ind_per_sai,"
           "        round((SELECT coalesce(sum(c.parcela), 0) FROM ciap c) * i.ind_per_sai, 2) AS icms_aprop,"
           "        0 AS som_icms_oc"
           "   FROM indice i"
           "  WHERE EXISTS (SELECT 1 FROM norda_fis.bem b WHERE " +
           SqlBensComCiap("b") + ")";
}

// The month's movements of each asset: its instalment (SI, or IM when bought in the month), and
// for an asset written off in the month its end of appropriation (BA, at each ledger date) and its
// exit (OT, at the write-off). Every row carries the window's initial balance and instalments.
// Without kCiapParcelasAtivas the instalments are every one of an asset not written off before the
// period, BA the asset's last instalment and OT any instalment of an asset written off in it.
std::string SqlRegistroG125(const efd::Layout& l) {
    const std::string baixadoNoMes = "b.data_baixa IS NOT NULL AND " + SqlNoPeriodo("b.data_baixa");
    const std::string adquiridoNoMes = "b.data_aquisicao IS NOT NULL AND " + SqlNoPeriodo("b.data_aquisicao");
    const bool ativas = l.temRecurso(kCiapParcelasAtivas);
    const std::string naoBaixadoAntes = "(r.data_baixa IS NULL OR r.data_baixa >= CAST(:data_inicial AS timestamp))";
    const std::string parcelas =
        ativas ? "(r.ativo = 1 AND " + naoBaixadoAntes + ") OR (r.ativo = 0 AND r.baixado)" : naoBaixadoAntes;
    const std::string fimDaApropriacao = ativas ? std::string("r.baixado") : std::string("r.ultima");
    const std::string saida = ativas ? std::string("r.baixado AND r.ativo = 1") : std::string("r.baixado");
    const std::string saldoInicial = ativas ? "('SI', 'CI')" : "('SI')";
    return "WITH razao AS ("
           "  SELECT b.id_bem, b.codigo_bem, b.data_aquisicao, b.data_baixa,"
           "         coalesce(b.valor_original_ciap, 0) AS valor_original, cc.data_referencia, cc.ativo,"
           "         coalesce(cc.numero_parcela, 0) AS numero_parcela, trunc(cc.valor, 2) AS parcela,"
           "         (" +
           adquiridoNoMes + ") AS adquirido, (" + baixadoNoMes +
           ") AS baixado,"
           "         coalesce(cc.numero_parcela, 0) = (SELECT coalesce(max(u.numero_parcela), 0)"
           "                                              FROM norda_fis.conta_corrente_ciap u WHERE u.id_bem = b.id_bem)"
           "             AS ultima"
           "    FROM norda_fis.bem b"
           "    JOIN norda_fis.conta_corrente_ciap cc ON cc.id_bem = b.id_bem"
           "   WHERE b.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("cc.data_referencia") +
           "),"
           " movimentos AS ("
           "  SELECT r.id_bem, r.codigo_bem,"
           "         CASE WHEN r.adquirido THEN r.data_aquisicao ELSE CAST(:data_inicial AS timestamp) END AS dt_mov,"
           "         CASE WHEN r.adquirido THEN 'IM' ELSE 'SI' END AS tipo_mov,"
           "         sum(r.valor_original) AS vl_imob_icms_op, r.numero_parcela, r.parcela"
           "    FROM razao r"
           "   WHERE " + parcelas +
           "   GROUP BY r.id_bem, r.codigo_bem, 3, 4, r.numero_parcela, r.parcela"
           "  UNION ALL"
           "  SELECT r.id_bem, r.codigo_bem, r.data_referencia, 'BA', 0, 0, 0 FROM razao r WHERE " + fimDaApropriacao +
           "  UNION ALL"
           "  SELECT r.id_bem, r.codigo_bem, r.data_baixa, 'OT', 0, 0, 0 FROM razao r WHERE " + saida + ")"
           " SELECT 'G125' AS reg, substr(m.codigo_bem, 1, 15) AS cod_ind_bem, m.dt_mov, m.tipo_mov,"
           "        m.vl_imob_icms_op, 0 AS vl_imob_icms_st, 0 AS vl_imob_icms_frt, 0 AS vl_imob_icms_dif,"
           "        lpad(CAST(m.numero_parcela AS varchar), 3, '0') AS num_parc, m.parcela AS vl_parc_pass,"
           "        sum(CASE WHEN m.tipo_mov IN " + saldoInicial + " THEN m.vl_imob_icms_op ELSE 0 END) OVER () AS "
           "saldo_in_icms,"
           "        sum(m.parcela) OVER () AS som_parc,"
           "        m.id_bem"
           "   FROM movimentos m"
           "  ORDER BY m.codigo_bem COLLATE ucs_basic, num_parc, m.dt_mov, m.tipo_mov, m.id_bem";
}

// The incoming note the asset came in, for the movements that have one.
std::string SqlRegistroG130(const efd::Layout& l) {
    // One row per document and item, or (kG130PorDocumento) per document.
    const bool porDocumento = l.temRecurso(kG130PorDocumento);
    return std::string("SELECT DISTINCT 'G130' AS reg, '1' AS ind_emit, CAST(v.id_entidade AS varchar) AS cod_part,"
                       "       v.modelo AS cod_mod, substr(trim(v.serie), 1, 3) AS ser,"
                       "       substr(v.documento, 1, 9) AS num_doc, v.chave_acesso AS chv_nfe_cte,"
                       "       v.data_emissao AS dt_doc, ' ' AS num_da,"
                       "       v.id_nota_fiscal, ") +
           (porDocumento ? "" : "v.id_item_nota, ") +
           "v.sequencial_nota AS sequencial_nota_entrada"
                       "  FROM norda_fis.bem b"
                       "  JOIN norda_mat.item_entrada i ON i.id_item_nota = b.sequencial_item_entrada"
                       "  JOIN norda_fis.v_nota_entrada_icms v ON v.id_item_nota = i.id_item_nota"
                       " WHERE b.id_bem = CAST(:ID_BEM AS numeric)"
                       "   AND CAST(:TIPO_MOV AS varchar) IN ('SI', 'IM', 'IA', 'MC', 'AT', 'PE', 'OT')"
                       "   AND v.registro_efd IN " +
           kRegistrosDocumento + (porDocumento ? " ORDER BY v.id_nota_fiscal" : " ORDER BY v.id_nota_fiscal, v.id_item_nota");
}

namespace {

// A G140 line of a note's item, with the movement's ICMS amounts applied. The item is named as
// record 0200 names it: the product, or "M" and the material for a material without product.
#define G140_DO_ITEM                                                                                     \
    "SELECT 'G140' AS reg, row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS num_item,"     \
    "       coalesce(i.codigo_produto, 'M' || CAST(i.codigo_material AS varchar)) AS cod_item,"         \
    "       trunc(i.quantidade, 3) AS qtde, trim(i.unidade_medida) AS unid,"                            \
    "       CAST(:vl_imob_icms_op AS numeric) AS vl_icms_op_aplicado,"                                  \
    "       CAST(:vl_imob_icms_st AS numeric) AS vl_icms_st_aplicado,"                                  \
    "       CAST(:vl_imob_icms_frt AS numeric) AS vl_icms_frt_aplicado,"                                \
    "       CAST(:vl_imob_icms_dif AS numeric) AS vl_icms_dif_aplicado"                                 \
    "  FROM norda_mat.item_entrada i"

// The asset's line of that note.
const char* const kRegistroG140 = G140_DO_ITEM R"(
  JOIN norda_fis.bem b ON b.sequencial_item_entrada = i.id_item_nota
 WHERE i.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric)
   AND i.id_item_nota = CAST(:ID_ITEM_NOTA AS numeric)
   AND b.id_bem = CAST(:ID_BEM AS numeric)
 ORDER BY i.numero_item, i.id_item_nota
)";

// G140 under a G130 line of one document (kG130PorDocumento): every item of the note that is a CIAP
// asset's entry item, whichever asset, with the movement's ICMS amounts applied.
const char* const kRegistroG140DoDocumento = G140_DO_ITEM R"(
 WHERE i.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric)
   AND EXISTS (SELECT 1 FROM norda_fis.bem b WHERE b.sequencial_item_entrada = i.id_item_nota)
 ORDER BY i.numero_item, i.id_item_nota
)";

std::vector<efd::Parametro> periodo() {
    return {{"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

bool temCiap(efd::Execucao& e) {
    db::Query& g = e.Fonte("Q_RegistroG110");
    return g.Active() && !g.Eof();
}

std::string formata(const F& formato, const db::Variant& v) {
    return formato.format(db::ToFieldValue(v));
}

// G110 and the movements under it, for the movement row block 0 opened.
void escreveG110(efd::Execucao& e) {
    if (!temCiap(e)) return;
    db::Query& g110 = e.Fonte("Q_RegistroG110");
    for (; !g110.Eof(); g110.Next()) {
        db::Query& g125 = e.Abre("Q_RegistroG125");
        auto total = [&](const char* coluna) {
            return g125.Eof() ? std::string("0,00") : formata(F::money(), g125.FieldByName(coluna).AsVariant());
        };
        const bool ativas = e.layout().temRecurso(kCiapParcelasAtivas);
        const std::string saldo = total("saldo_in_icms");
        const std::string parcelas =
            ativas ? total("som_parc") : formata(F::money(), g110.FieldByName("som_parc").AsVariant());
        auto campo = [&](const char* coluna, const F& formato) {
            return formata(formato, g110.FieldByName(coluna).AsVariant());
        };
        // The credit appropriated is the instalments the line sums at the month's share: where G125
        // gives the sum, it leaves out instalments the line's own set counts (an inactive one of an
        // asset still held), so the credit is taken from G125's sum too.
        std::string apropriado = campo("icms_aprop", F::money());
        if (ativas) {
            const text::Decimal soma =
                g125.Eof() ? text::Decimal::fromInt(0) : g125.FieldByName("som_parc").AsVariant().toDecimal();
            const text::Decimal indice = g110.FieldByName("ind_per_sai").AsVariant().toDecimal();
            apropriado = formata(F::money(), db::Variant(text::round(soma * indice, 2)));
        }
        e.EscreveLinha("G110", {campo("dt_ini", F::date()), campo("dt_fin", F::date()), saldo, parcelas,
                                campo("vl_trib_exp", F::money()), campo("vl_total", F::money()),
                                campo("ind_per_sai", F::decimal(4)), apropriado, campo("som_icms_oc", F::money())});
        e.Escreve("Q_RegistroG125");
    }
}

// ---------------------------------------------------------------------------------------------
// Block H

// What makes a stock row count (`a` the warehouse, `m` the material, `f` its family).
std::string condicoesEstoque(const std::string& a = "a", const std::string& m = "m", const std::string& f = "f") {
    return a + ".codigo_empresa IN " + SqlGrupo() + " AND " + f + ".imprime_inventario = 1 AND coalesce(" + m +
           ".aplicacao_direta, 0) <> 1 AND " + m + ".situacao IS NOT NULL AND " + m +
           ".situacao <> CAST(:situacao AS varchar)";
}

std::string estoque(const std::string& s = "s", const std::string& a = "a", const std::string& m = "m",
                    const std::string& f = "f") {
    return " FROM norda_mat.estoque " + s + " JOIN norda_mat.almoxarifado " + a + " ON " + a +
           ".codigo_almoxarifado = " + s + ".codigo_almoxarifado JOIN norda_mat.material " + m + " ON " + m +
           ".codigo_material = " + s + ".codigo_material JOIN norda_mat.familia " + f + " ON " + f +
           ".codigo_familia = " + m + ".codigo_familia";
}

const char* const kDataBaseSql = "CAST(:data_base AS timestamp)";

} // namespace

// The inventory grouped per item: the summed quantity, the highest unit value, their product (or
// the stored value of the clerk's rows), the lowest ownership and participant. One row per item
// with a positive quantity, each with the inventory's total.
std::string SqlRegistroH010(const efd::Layout& l) {
    const std::string propriedade =
        l.temRecurso(kH010SoProprios)
            ? "0 AS ind_prop, ' ' AS cod_part,"
            : "v.ind_prop, CASE WHEN v.ind_prop = 0 THEN ' ' ELSE CAST(v.cod_part AS varchar) "
              "END AS cod_part,";
    const std::string dataInventario =
        l.temRecurso(kH005DataDoPeriodo) ? "CAST(:data_final AS timestamp)" : kDataBaseSql;
    return "WITH l AS (" + SqlLinhasInventario(l) +
           "),"
           " g AS ("
           "  SELECT l.cod_item, l.descricao, l.unid, l.tipo_material, l.codigo_material, sum(l.qtd) AS qtd,"
           "         trunc(max(l.vl_unit), 6) AS vl_unit, sum(l.vl_item) AS armazenado, count(l.vl_item) AS "
           "armazenados,"
           "         min(l.ind_prop) AS ind_prop, min(l.cod_part) AS cod_part"
           "    FROM l"
           "   GROUP BY l.cod_item, l.descricao, l.unid, l.tipo_material, l.codigo_material"
           "  HAVING sum(l.qtd) > 0),"
           " v AS ("
           "  SELECT g.*, trunc(CASE WHEN CAST(:ultimo_processamento AS varchar) = 'S' AND g.armazenados > 0"
           "                         THEN g.armazenado ELSE g.qtd * g.vl_unit END, 2) AS valor_item"
           "    FROM g)"
           " SELECT 'H010' AS reg, v.cod_item, v.unid, trunc(v.qtd, 3) AS qtd, v.vl_unit, v.valor_item AS vl_item,"
           "        " +
           propriedade +
           " ' ' AS txt_compl,"
           "        coalesce(nullif(trim(CAST(:codigo_conta_contabil AS varchar)), ''),"
           "                 CAST(:conta_padrao AS varchar)) AS cod_cta,"
           "        v.valor_item AS vl_item_ir,"
           "        sum(v.valor_item) OVER () AS vl_inv, " +
           dataInventario +
           " AS dt_inv,"
           "        v.valor_item, sum(v.valor_item) OVER () AS valor_total, v.qtd AS quantidade, v.descricao,"
           "        v.tipo_material, v.codigo_material"
           "   FROM v"
           "  ORDER BY v.cod_item COLLATE ucs_basic, v.ind_prop, v.cod_part, v.descricao, v.unid";
}

namespace {

std::vector<efd::Parametro> parametrosInventario() {
    auto p = periodo();
    for (const char* o : {kDataBase, kCusto, kSequencialTabelaPreco, kContaContabil, kSituacao, kUltimoProcessamento})
        p.push_back({o, efd::opcao(o)});
    p.push_back(
        {"empresa", [](efd::Execucao& e) { return db::Variant(std::to_string(e.Parametros().codigoEmpresa)); }});
    p.push_back({kContaPadrao, [](efd::Execucao&) { return db::Variant(std::string(kContaSemConta)); }});
    return p;
}

bool geraBlocoH(efd::Execucao& e) {
    const db::Variant v = e.Opcao(kGeraBlocoH);
    return !v.isNull() && v.toInt() == 1;
}

bool positivo(const db::Variant& v) {
    return !v.isNull() && text::numberOf(db::ToFieldValue(v)) > text::Decimal("0");
}

// The inventory open on its first row, with a positive total.
bool inventarioAberto(efd::Execucao& e) {
    db::Query& q = e.Fonte(kInventario);
    return q.Active() && !q.Eof() && positivo(q.FieldByName("valor_total").AsVariant());
}

// Block H has data when it was chosen and its inventory's total is positive.
bool temInventario(efd::Execucao& e) {
    if (!geraBlocoH(e)) return false;
    e.Abre(kInventario);
    return inventarioAberto(e);
}

} // namespace

std::string SqlEstoqueInventariado(const std::string& material) {
    // Aliases of its own: the caller's material may be named m.
    return "EXISTS (SELECT 1" + estoque("ie_s", "ie_a", "ie_m", "ie_f") + " WHERE ie_s.codigo_material = " + material +
           " AND " + condicoesEstoque("ie_a", "ie_m", "ie_f") + ")";
}

db::Variant ContaPadraoConfigurada(efd::Execucao&) {
    const db::Variant v = BuscaConfiguracao(kConfiguracaoContaPadrao);
    const std::string conta = v.isNull() ? std::string() : v.toString();
    const auto i = conta.find_first_not_of(' ');
    if (i == std::string::npos) return db::Variant(std::string(kContaSemConta));
    return db::Variant(conta.substr(i, conta.find_last_not_of(' ') - i + 1));
}

std::string SqlLinhasInventario(const efd::Layout& l) {
    const std::string base = kDataBaseSql;
    const std::string sistema = "CAST(:ultimo_processamento AS varchar) = 'N' AND " + condicoesEstoque();
    const std::string estoqueAtual =
        "norda_mat.estoque_atual_almoxarifado(m.codigo_material, a.codigo_almoxarifado, " + base + ")";
    const std::string terceiro = "coalesce(a.terceiros, 0) AS ind_prop, a.id_entidade AS cod_part,"
                                 " CASE WHEN a.id_entidade IS NOT NULL THEN CAST(a.codigo_almoxarifado AS varchar) END"
                                 "   AS codigo_almoxarifado";
    // The stock's rows by every warehouse they lie in, own ones too.
    const std::string cadaAlmoxarifado = "coalesce(a.terceiros, 0) AS ind_prop, a.id_entidade AS cod_part,"
                                         " CAST(a.codigo_almoxarifado AS varchar) AS codigo_almoxarifado";
    const std::string doEstoque = l.temRecurso(kInventarioCadaAlmoxarifado) ? cadaAlmoxarifado : terceiro;
    const std::string custoDoProduto =
        "pkg_custo_produto.custo_produto(p.codigo_produto, " + base + ", a.codigo_almoxarifado)";
    // Without a valuation basis (kInventarioCustoDoProduto) the product's cost alone, and neither the
    // basis nor a price table to bind.
    const std::string valorDoProduto =
        l.temRecurso(kInventarioCustoDoProduto)
            ? "round(coalesce(" + custoDoProduto + ", 0), 6)"
            : "round(coalesce(CASE CAST(:custo AS integer)"
              "            WHEN 0 THEN " + custoDoProduto +
                  "            WHEN 1 THEN norda_mat.custo_medio(m.codigo_material, " + base +
                  ", a.codigo_empresa)"
                  "            WHEN 2 THEN pkg_ajuste_preco_item.preco_calculado_data("
                  "                            CAST(:sequencial_tabela_preco AS numeric), p.sequencial_produto, " +
                  base +
                  ")"
                  "            ELSE norda_mat.f_valor_ultima_entrada(m.codigo_material, " +
                  base + ") END, 0), 2)";
    return
        // the products of the stock, valued by the chosen basis
        "SELECT p.codigo_produto AS cod_item, p.descricao, trim(coalesce(p.unidade_medida, m.unidade_medida)) AS unid,"
        "       CAST('P' AS varchar) AS tipo_material, m.codigo_material, " +
        estoqueAtual +
        " AS qtd,"
        "       " + valorDoProduto + " AS vl_unit,"
        "       CAST(NULL AS numeric) AS vl_item, " +
        doEstoque + estoque() +
        " JOIN norda_ven.produto p ON p.codigo_material = m.codigo_material AND p.principal = 1"
        " WHERE m.tipo_material = 'P' AND " +
        sistema +
        " UNION ALL "
        // the materials of the stock at their average cost, else their market cost
        "SELECT 'M' || CAST(m.codigo_material AS varchar), m.nome, trim(m.unidade_medida), CAST('M' AS varchar),"
        "       m.codigo_material, " +
        estoqueAtual +
        ","
        "       round(coalesce(nullif(coalesce(norda_mat.custo_medio(m.codigo_material, " +
        base +
        ", a.codigo_empresa), 0), 0),"
        "                      m.custo_mercado, 0), 6),"
        "       CAST(NULL AS numeric), " +
        doEstoque + estoque() + " WHERE m.tipo_material = 'M' AND " + sistema +
        " UNION ALL "
        // the rows the clerk stored for the base date
        "SELECT i.cod_item, i.descricao, trim(i.unid), CAST(substr(i.cod_item, 1, 1) AS varchar),"
        "       CASE WHEN i.cod_item ~ '^M[0-9]+$' THEN CAST(substr(i.cod_item, 2) AS numeric) END,"
        "       i.qtd, i.vl_unit, i.vl_item, " +
        terceiro +
        "  FROM norda_fis.inventario_efd i"
        "  LEFT JOIN norda_mat.almoxarifado a ON CAST(a.codigo_almoxarifado AS varchar) = i.codigo_almoxarifado"
        " WHERE CAST(:ultimo_processamento AS varchar) = 'S'"
        "   AND i.empresa = CAST(:empresa AS varchar)"
        "   AND i.data_inicial = date_trunc('day', CAST(:data_inicial AS timestamp))"
        "   AND i.data_final = date_trunc('day', CAST(:data_final AS timestamp))"
        "   AND date_trunc('day', i.data_base) = date_trunc('day', " +
        base + ")";
}

void PrePassoBlocoH(efd::Execucao& e) {
    if (!temInventario(e)) return;
    db::Query& q = e.Fonte(kInventario);
    db::Database& banco = e.Banco();
    for (; !q.Eof(); q.Next()) {
        const db::Variant part = q.FieldByName("cod_part").AsVariant();
        if (!part.isNull() && !part.toString().empty() && part.toString() != " ")
            efd::IncluiClausulaIN(banco, 13, db::Variant(), db::Variant(std::stod(part.toString())));
        const db::Variant material = q.FieldByName("codigo_material").AsVariant();
        if (q.FieldByName("tipo_material").AsString() == "M")
            efd::IncluiClausulaIN(banco, 6, db::Variant(material.toString()), material);
        else
            efd::IncluiClausulaIN(banco, 10, q.FieldByName("cod_item").AsVariant(), db::Variant());
        efd::IncluiClausulaIN(banco, 11, q.FieldByName("unid").AsVariant(), db::Variant());
    }
}

void ContasDoInventario(efd::Execucao& e, const std::function<void(const db::Variant&)>& conta) {
    db::Query& q = e.Fonte(kInventario);
    if (!q.Active()) return;
    q.First();
    if (!inventarioAberto(e)) return;
    for (; !q.Eof(); q.Next())
        conta(q.FieldByName("cod_cta").AsVariant());
}

void DeclaraBlocosGH(Layout& l) {
    // Block G
    Registro rG001 = Registro::de("G001", "Q_RegistroG001",
                                  "SELECT 'G001' AS reg, CASE WHEN CAST(:tem_movimento AS integer) = 1"
                                  " THEN '0' ELSE '1' END AS ind_mov",
                                  Campos::texto(2), Laco::LinhaSemTeste);
    rG001.parametros = {{"tem_movimento", efd::indicador(temCiap)}};
    l.com(rG001);

    Registro rG110 = Registro::de("G110", "Q_RegistroG110", SqlRegistroG110(l), Campos::texto(0));
    rG110.parametros = periodo();
    l.com(rG110);

    Registro rG125 = Registro::de("G125", "Q_RegistroG125", SqlRegistroG125(l),
                                  Campos::formatados({F::text(), F::text(15), F::date(), F::text(2), F::money(),
                                                      F::money(), F::money(), F::money(), F::text(3), F::money()}));
    rG125.parametros = periodo();
    rG125.filhos = {"Q_RegistroG130"};
    l.com(rG125);

    Registro rG130 = Registro::de("G130", "Q_RegistroG130", SqlRegistroG130(l),
                                  Campos::formatados({F::text(), F::text(1), F::text(60), F::text(2), F::text(3),
                                                      F::text(9), F::text(44), F::date(), F::text()}));
    rG130.parametros = {{"TIPO_MOV", efd::coluna("Q_RegistroG125", "TIPO_MOV")},
                        {"ID_BEM", efd::coluna("Q_RegistroG125", "ID_BEM")}};
    rG130.filhos = {"Q_RegistroG140"};
    l.com(rG130);

    l.com(RegistroG140(l));

    // Block H
    Registro rH001 = Registro::de("H001", "Q_RegistroH001",
                                  "SELECT 'H001' AS reg, CASE WHEN CAST(:tem_movimento AS integer) = 1"
                                  " THEN '0' ELSE '1' END AS ind_mov",
                                  Campos::texto(2), Laco::LinhaSemTeste);
    rH001.parametros = {{"tem_movimento", efd::indicador(temInventario)}};
    l.com(rH001);

    // |H005|DT_INV|VL_INV|01|: the base date and the exact sum of the items' values.
    Registro rH005;
    rH005.codigo = "H005";
    rH005.fonte = "Q_RegistroH005";
    rH005.condicao = inventarioAberto;
    rH005.montada = [](efd::Execucao& e) {
        db::Query& q = e.Fonte(kInventario);
        return std::vector<std::string>{formata(F::date(), q.FieldByName("dt_inv").AsVariant()),
                                        formata(F::money(), q.FieldByName("valor_total").AsVariant()), "01"};
    };
    rH005.filhos = {kInventario};
    l.com(rH005);

    Registro rH010 =
        Registro::de("H010", kInventario, SqlRegistroH010(l),
                     Campos::formatados({F::text(), F::text(60), F::text(6), F::decimal(3), F::decimal(6), F::money(),
                                         F::plain(), F::text(60), F::text(), F::text(255), F::money()}));
    rH010.parametros = parametrosInventario();
    l.com(rH010);
}

std::vector<Passo> PassosBlocoG() {
    return {Passo::registro("Q_RegistroG001"), Passo::trabalho("G110", escreveG110)};
}

std::vector<Passo> PassosBlocoH() {
    return {Passo::registro("Q_RegistroH001"), Passo::registro("Q_RegistroH005")};
}

efd::Registro RegistroG140(const efd::Layout& l) {
    const bool porDocumento = l.temRecurso(kG130PorDocumento);
    Registro rG140 = Registro::de("G140", "Q_RegistroG140", porDocumento ? kRegistroG140DoDocumento : kRegistroG140,
                                  Campos::formatados({F::text(), F::plain(), F::text(60), F::decimal(5), F::text(6),
                                                      F::money(), F::money(), F::money(), F::money()}));
    rG140.parametros = {{"ID_NOTA_FISCAL", efd::coluna("Q_RegistroG130", "ID_NOTA_FISCAL")}};
    if (!porDocumento) {
        rG140.parametros.push_back({"ID_ITEM_NOTA", efd::coluna("Q_RegistroG130", "ID_ITEM_NOTA")});
        rG140.parametros.push_back({"ID_BEM", efd::coluna("Q_RegistroG125", "ID_BEM")});
    }
    for (const char* v : {"vl_imob_icms_op", "vl_imob_icms_st", "vl_imob_icms_frt", "vl_imob_icms_dif"})
        rG140.parametros.push_back({v, efd::coluna("Q_RegistroG125", v)});
    return rG140;
}

} // namespace efd316

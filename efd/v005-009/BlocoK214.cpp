#include "efd/v005-009/BlocoK214.h"

#include "efd/v015-018/Bloco0_316.h"
#include "platform/db/Query.h"
#include "platform/text/FieldFormat.h"

#include <string>
#include <vector>

namespace efd214 {

namespace {

using efd::Campos;
using efd::Parametro;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;

const char* const kK230 = "Q_RegistroK230";
const char* const kK230Miudos = "Q_RegistroK230_miudos";

// Quantities are rounded to three places.
const F kQuantidade = F::decimal(3, text::Rounding::HalfAwayFromZero);
const std::vector<F> kCamposK235{F::text(), F::date(), F::text(60), kQuantidade, F::text(60)};

std::string dia(const std::string& coluna) {
    return "date_trunc('day', " + coluna + ")";
}

// The day of `coluna` within the period bound as :<prefixo>data_inicial and :<prefixo>data_final.
std::string noPeriodo(const std::string& coluna, const std::string& prefixo = "p_") {
    return dia(coluna) + " BETWEEN " + dia("CAST(:" + prefixo + "data_inicial AS timestamp)") + " AND " +
           dia("CAST(:" + prefixo + "data_final AS timestamp)");
}

// The production table `t` has the package's row of the product (an SQL expression), with the
// parent K230 line's order number unless `qualquerOrdem`.
std::string daOrdem(const std::string& t, const std::string& produto, bool qualquerOrdem = false) {
    return "EXISTS (SELECT 1 FROM norda_fis.bloco_k230 bk WHERE bk.id_tabela_pcp = " + t +
           ".id_tabela_pcp AND bk.codigo_produto = " + produto +
           (qualquerOrdem ? std::string() : " AND substr(bk.numero_op, 1, 30) = CAST(:numero_op AS varchar)") + ")";
}

std::string comFicha(const std::string& produto) {
    return "EXISTS (SELECT 1 FROM norda_ven.produto pf WHERE pf.codigo_produto = " + produto +
           " AND pf.id_ficha_tecnica IS NOT NULL)";
}

std::string materialDe(const std::string& produto) {
    return "(SELECT pm.codigo_material FROM norda_ven.produto pm WHERE pm.codigo_produto = " + produto + ")";
}

// COD_INS_SUBST: the component of the technical sheet of `produto` that `material` is a registered
// substitute of, by the code record 0210 declares it under; blank when there is none.
std::string substituto(const efd::Layout& l, const std::string& produto, const std::string& material) {
    return "coalesce((SELECT max(" + efd316::SqlCodigoDoComponente(l, "cf.codigo_material") + ")"
           "            FROM (" + efd316::SqlComponentesDaFicha(produto) + ") cf"
           "            JOIN norda_pcp.ficha_tecnica_item_sub fs ON fs.id_ficha_tecnica_item = cf.id_ficha_tecnica_item"
           "           WHERE fs.codigo_material = " + material + "), ' ')";
}

// One K235 line per day, item and substitute of the rows `x` (dt_saida, cod_item, qtd,
// cod_ins_subst): an order consumes no item it makes itself, and no quantity is negative.
std::string linhasK235(const std::string& produto, const std::string& linhas, const std::string& qtd = "sum(x.qtd)",
                       const std::string& mais = {}) {
    return "SELECT 'K235' AS reg, x.dt_saida, x.cod_item, " + qtd + " AS qtd, x.cod_ins_subst" + mais +
           "  FROM (" + linhas + ") x"
           " WHERE x.cod_item <> " + produto +
           " GROUP BY x.dt_saida, x.cod_item, x.cod_ins_subst"
           " HAVING " + qtd + " >= 0"
           " ORDER BY x.dt_saida, x.cod_item COLLATE ucs_basic, x.cod_ins_subst COLLATE ucs_basic";
}

// The order's deboning: the weighings of the day of the period of the products deboned into the
// K230 product's group (a weighing of a leftover lot is none), less the weighings of what its
// orders left over of the product itself (which name the product, so they never make a line).
std::string SqlDesossa(const efd::Layout& l) {
    const std::string produto = "CAST(:p_codigo_produto AS varchar)";
    const std::string linha = "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = d.id_tabela_pcp"
                              "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
                              " WHERE " + noPeriodo("d.data_movimento") +
                              "   AND ln.codigo_empresa = CAST(:p_codigo_empresa AS integer)"
                              "   AND coalesce(ln.tipo_processo, ' ') <> 'M'";
    const std::string consumidos =
        "SELECT " + dia("d.data_movimento") + " AS dt_saida, d.codigo_produto AS cod_item, d.peso AS qtd, 0 AS sobra, " +
        substituto(l, produto, materialDe("d.codigo_produto")) + " AS cod_ins_subst"
        "  FROM norda_pec.pesagem_desossa d" + linha +
        "   AND t.codigo_familia IS NOT NULL AND " + daOrdem("t", produto) +
        "   AND EXISTS (SELECT 1 FROM norda_pcp.grupo_materia_prima gm"
        "                 JOIN norda_ven.produto pk ON pk.codigo_grupo = gm.codigo_grupo"
        "                WHERE gm.codigo_produto = d.codigo_produto AND pk.codigo_produto = " + produto +
        "                  AND pk.id_ficha_tecnica IS NOT NULL)"
        "   AND NOT EXISTS (SELECT 1 FROM norda_pcp.lote_entrada le"
        "                     JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote"
        "                    WHERE le.id_lote_entrada = d.id_lote_entrada AND pl.sobra_producao = 1)";
    const std::string sobras =
        "SELECT " + dia("d.data_movimento") + ", d.codigo_produto, 0, d.peso, ' '"
        "  FROM norda_pec.pesagem_desossa d"
        "  JOIN norda_ven.produto p ON p.codigo_produto = d.codigo_produto"
        "  LEFT JOIN norda_pcp.grupo_produto g ON g.codigo_grupo = p.codigo_grupo" + linha +
        "   AND d.codigo_produto = " + produto + " AND coalesce(g.apuracao_rendimento, 'P') = 'P'"
        "   AND " + daOrdem("t", produto, true) +
        "   AND EXISTS (SELECT 1 FROM norda_pcp.lote_entrada le"
        "                 JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote"
        "                WHERE le.id_tabela_pcp = t.id_tabela_pcp AND le.codigo_produto = " + produto +
        "                  AND pl.origem = 'P' AND pl.rendimento = 1 AND pl.sobra_producao = 1)";
    return linhasK235(produto, consumidos + " UNION ALL " + sobras, "sum(x.qtd) - sum(x.sobra)",
                      ", CAST(:peso_produzido AS numeric) AS peso_produzido");
}

// The carcasses quartered into the K230 product's lots of the day of the period, on the company's
// lines, as the species' product.
std::string SqlTendal(const efd::Layout& l) {
    const std::string produto = "CAST(:p_codigo_produto AS varchar)";
    return linhasK235(
        produto,
        "SELECT " + dia("le.data_producao") + " AS dt_saida, e.codigo_produto AS cod_item, le.peso AS qtd, " +
            substituto(l, produto, materialDe("e.codigo_produto")) + " AS cod_ins_subst"
            "  FROM norda_pec.carcaca_pesagem cp"
            "  JOIN norda_pcp.quarteio q ON q.id_carcaca_pesagem = cp.id_carcaca_pesagem"
            "  JOIN norda_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada"
            "  JOIN norda_pec.especie e ON e.id_especie = cp.id_especie"
            "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = le.id_tabela_pcp"
            "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
            " WHERE " + noPeriodo("le.data_producao") + " AND le.codigo_produto = " + produto + " AND " +
            comFicha("le.codigo_produto") + " AND " + daOrdem("t", produto) +
            "   AND ln.codigo_empresa = CAST(:p_codigo_empresa AS integer) AND e.codigo_produto IS NOT NULL");
}

// Offal by yield: the heads slaughtered in the period per raw material of the offal's group, each
// with the weight its group produced on each day (the offal's lots of the order, the company's
// product weighings, the stock entries of a group assessed on movements and the carcasses).
std::string SqlMiudos(const efd::Layout& l) {
    const std::string produto = "CAST(:codigo_produto AS varchar)";
    const std::string empresa = "CAST(:p_codigo_empresa AS integer)";
    const std::string abate = "  FROM norda_pec.carcaca_pesagem cp"
                              "  JOIN norda_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate"
                              "  JOIN norda_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado"
                              "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = oc.id_linha_producao"
                              "  JOIN norda_pec.especie e ON e.id_especie = cp.id_especie";
    const std::string abatidos = " WHERE " + noPeriodo("la.data_abate") + " AND ln.codigo_empresa = " + empresa;
    const std::string cabecas = "SELECT pr.codigo_produto AS materia_prima, gm.codigo_grupo, count(*) AS cabecas" + abate +
                                "  JOIN norda_ven.produto pr ON pr.codigo_material = e.codigo_material_recebimento"
                                "  LEFT JOIN norda_pcp.grupo_materia_prima gm ON gm.codigo_produto = pr.codigo_produto" +
                                abatidos + " GROUP BY pr.codigo_produto, gm.codigo_grupo";
    const std::string lotes =
        "SELECT p.codigo_grupo AS grupo, " + dia("le.data_producao") + " AS dia, le.peso, " +
        substituto(l, "p.codigo_produto", "p.codigo_material") + " AS cod_ins_subst"
        "  FROM norda_pcp.lote_entrada le"
        "  JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = le.id_tabela_pcp"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "  JOIN norda_ven.produto p ON p.codigo_produto = le.codigo_produto"
        "  LEFT JOIN norda_pcp.grupo_produto g ON g.codigo_grupo = p.codigo_grupo"
        " WHERE le.codigo_produto = " + produto + " AND p.id_ficha_tecnica IS NOT NULL"
        "   AND pl.origem = 'M' AND pl.rendimento = 1 AND " + daOrdem("t", produto) +
        "   AND coalesce(g.apuracao_rendimento, 'P') = 'P' AND ln.codigo_empresa = " + empresa +
        "   AND " + noPeriodo("le.data_producao") +
        "   AND (le.data_cancelamento IS NULL OR " + dia("le.data_cancelamento") + " >= " + dia("le.data_producao") + ")";
    const std::string pesagens =
        "SELECT p.codigo_grupo, " + dia("w.data_pesagem") + ", w.peso, " +
        substituto(l, "p.codigo_produto", "p.codigo_material") +
        "  FROM norda_pcp.pesagem_produto w"
        "  JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = w.id_parametro_lote"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = w.id_tabela_pcp"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "  JOIN norda_ven.produto p ON p.codigo_produto = w.codigo_produto"
        " WHERE p.id_ficha_tecnica IS NOT NULL AND pl.origem = 'M' AND pl.rendimento = 1"
        "   AND ln.codigo_empresa = " + empresa + " AND " + noPeriodo("w.data_pesagem");
    // A group assessed on movements takes the stock entries of its movement type of the offal's
    // material on the order's production.
    const std::string entradas =
        "SELECT p.codigo_grupo, " + dia("c.data_saldo") + ", c.quantidade, " +
        substituto(l, "p.codigo_produto", "p.codigo_material") +
        "  FROM norda_mat.v_conta_corrente_estoque c"
        "  JOIN norda_ven.produto pc ON pc.codigo_produto = c.codigo_produto"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = c.id_tabela_pcp"
        "  JOIN norda_ven.produto p ON p.codigo_material = pc.codigo_material"
        "  JOIN norda_pcp.grupo_produto g ON g.codigo_grupo = p.codigo_grupo"
        " WHERE p.codigo_produto = " + produto + " AND p.id_ficha_tecnica IS NOT NULL AND c.operacao = 'E'"
        "   AND c.codigo_empresa = " + empresa + " AND " + noPeriodo("c.data_saldo") +
        "   AND t.origem = 'M' AND " + daOrdem("t", produto) +
        "   AND g.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao AND g.apuracao_rendimento = 'M'";
    const std::string carcacas =
        "SELECT pe.codigo_grupo, " + dia("la.data_abate") + ", cp.peso1 + cp.peso2, " +
        substituto(l, "pe.codigo_produto", "pe.codigo_material") + abate +
        "  JOIN norda_ven.produto pe ON pe.codigo_produto = e.codigo_produto" + abatidos;
    return "SELECT 'K235' AS reg, v.dia AS dt_saida, h.materia_prima AS cod_item, sum(v.peso) AS qtd,"
           "       v.cod_ins_subst, h.cabecas, CAST(:peso_produzido AS numeric) AS peso_produzido"
           "  FROM (" + cabecas + ") h"
           "  JOIN (" + lotes + " UNION ALL " + pesagens + " UNION ALL " + entradas + " UNION ALL " + carcacas + ") v ON v.grupo = h.codigo_grupo"
           " WHERE h.materia_prima <> " + produto +
           "   AND EXISTS (SELECT 1 FROM norda_pcp.grupo_materia_prima gp JOIN norda_ven.produto po"
           "                 ON po.codigo_grupo = gp.codigo_grupo"
           "                WHERE gp.codigo_produto = h.materia_prima AND po.codigo_produto = " + produto + ")"
           " GROUP BY v.dia, h.materia_prima, h.cabecas, v.cod_ins_subst"
           " ORDER BY to_char(v.dia, 'DDMMYYYY'), h.materia_prima COLLATE ucs_basic, h.cabecas,"
           "          v.cod_ins_subst COLLATE ucs_basic";
}

// The materials requisitioned for the K230 product on the order, per day of the requisition's
// creation; always named by the material ("M" and its code).
std::string SqlInsumos(const efd::Layout& l) {
    const std::string produto = "CAST(:codigo_produto AS varchar)";
    return "SELECT 'K235' AS reg, " + dia("r.data_criacao") + " AS dt_saida,"
           "       'M' || CAST(m.codigo_material AS varchar) AS cod_item, sum(ir.quantidade_retirada) AS qtd, " +
           substituto(l, produto, materialDe(produto)) + " AS cod_ins_subst,"
           "       m.unidade_medida AS codigo_unidade_medida, 'M' AS tipo_material, m.codigo_material,"
           "       CAST(:peso_produzido AS numeric) AS peso_produzido"
           "  FROM norda_mat.requisicao r"
           "  JOIN norda_mat.item_requisicao ir ON ir.id_requisicao = r.id_requisicao"
           "  JOIN norda_mat.material m ON m.codigo_material = ir.codigo_material"
           "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = r.id_tabela_pcp"
           " WHERE r.codigo_produto = " + produto + " AND " + comFicha("r.codigo_produto") + " AND " +
           daOrdem("t", produto) + " AND m.id_tipo_item_efd IS NOT NULL"
           " GROUP BY " + dia("r.data_criacao") + ", m.codigo_material, m.unidade_medida"
           " HAVING sum(ir.quantidade_retirada) > 0"
           " ORDER BY 2, m.codigo_material";
}

// K230 of one kind of order: the package's rows per order number (its first 30 characters) and item.
std::string SqlK230(const std::string& funcao) {
    return "SELECT f.reg, to_char(min(f.dt_ini_op), 'DDMMYYYY') AS dt_ini_op,"
           "       coalesce(to_char(max(f.dt_fin_op), 'DDMMYYYY'), ' ') AS dt_fin_op,"
           "       substr(f.nro_op, 1, 30) AS cod_doc_op, f.cod_item, greatest(sum(f.qtde), 0) AS qtd_enc,"
           "       f.codigo_produto, greatest(sum(f.qtde), 0) AS qtde"
           "  FROM pkg_bloco_k." + funcao + "(CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp),"
           "       CAST(:codigo_empresa AS numeric)) f"
           " GROUP BY f.reg, substr(f.nro_op, 1, 30), f.cod_item, f.codigo_produto"
           " ORDER BY substr(f.nro_op, 1, 30) COLLATE ucs_basic, f.cod_item COLLATE ucs_basic";
}

Registro k230(const std::string& fonte, const std::string& funcao, std::vector<std::string> filhos) {
    Registro r = Registro::de("K230", fonte, SqlK230(funcao),
                              Campos::formatados({F::text(), F::text(), F::text(), F::text(30), F::text(60), kQuantidade}));
    r.parametros = {{"data_inicial", efd::dataInicial()},
                    {"data_final", efd::dataFinal()},
                    {"codigo_empresa", efd::empresa()}};
    r.filhos = std::move(filhos);
    return r;
}

// A consumption source under the K230 lines of `pai`: the period and company, the order number, the
// product under `produto`, and the line's quantity unless `semPeso` (no written field reads it).
Registro k235(const std::string& fonte, std::string sql, const std::string& pai, const std::string& produto,
              bool comPeriodo = true, bool semPeso = false) {
    Registro r = Registro::de("K235", fonte, std::move(sql), Campos::formatados(kCamposK235));
    if (comPeriodo)
        r.parametros = {{"p_data_inicial", efd::dataInicial()},
                        {"p_data_final", efd::dataFinal()},
                        {"p_codigo_empresa", efd::empresa()}};
    r.parametros.push_back({"numero_op", efd::coluna(pai, "COD_DOC_OP")});
    r.parametros.push_back({produto, efd::coluna(pai, "CODIGO_PRODUTO")});
    if (!semPeso) r.parametros.push_back({"peso_produzido", efd::coluna(pai, "QTDE")});
    return r;
}

bool blocoKPedido(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "GERA_BLOCO_K").toInt() == 1;
}

// After K001, the block's records follow only when there is stock.
bool comEstoque(efd::Execucao& e) {
    return blocoKPedido(e) && e.TemLinhas("Q_RegistroK200");
}

} // namespace

void gera_filhos_blocoK(efd::Execucao& e) {
    db::Query q(e.Banco());
    q.SQL.SetText("SELECT pkg_bloco_k.grava_tabela_pcp(CAST(:p_data_inicial AS timestamp),"
                  " CAST(:p_data_final AS timestamp), CAST(:p_codigo_empresa AS numeric),"
                  " CAST(:p_id_apuracao_icms AS numeric))");
    q.ParamByName("p_data_inicial").AsDateTime(e.Parametros().dataInicial);
    q.ParamByName("p_data_final").AsDateTime(e.Parametros().dataFinal);
    q.ParamByName("p_codigo_empresa").AsFloat(e.Parametros().codigoEmpresa);
    q.ParamByName("p_id_apuracao_icms").AsFloat(e.Parametros().idApuracao);
    q.ExecSQL();
}

void DeclaraBlocoK(efd::Layout& l) {
    // The consumption of the inherited production goes with it.
    l.sem("Q_RegistroK235");
    l.com(k230(kK230Miudos, "ppl_k230_miudos", {"Q_RegistroK235_MIUDOS", "Q_RegistroK235_Insumos_miudos"}));
    l.com(k230(kK230, "ppl_k230", {"Q_RegistroK235_DESOSSA", "Q_RegistroK235_TENDAL", "Q_RegistroK235_Insumos"}));
    l.com(k235("Q_RegistroK235_MIUDOS", SqlMiudos(l), kK230Miudos, "codigo_produto"));
    l.com(k235("Q_RegistroK235_DESOSSA", SqlDesossa(l), kK230, "p_codigo_produto"));
    l.com(k235("Q_RegistroK235_TENDAL", SqlTendal(l), kK230, "p_codigo_produto", true, true));
    // The inputs read the order of their own parent: one source per kind of order.
    for (const char* pai : {kK230Miudos, kK230})
        l.com(k235(pai == kK230 ? "Q_RegistroK235_Insumos" : "Q_RegistroK235_Insumos_miudos", SqlInsumos(l), pai,
                   "codigo_produto", false));

    // After the stock and the reclassifications, the offal orders before the plant's own.
    l.antes(kK230, Passo::registro(kK230Miudos, comEstoque));
    // The 2015 layout has one kind of block K: its production follows the stock whatever the
    // assessment's kind of block K says.
    for (auto& p : l.bloco("K").passos)
        if (p.fonte != "Q_RegistroK001") p.condicao = comEstoque;

    l.passo(Passo::trabalho(efd316::kPrePassoBlocoK, [](efd::Execucao& e) {
        if (!blocoKPedido(e)) return;
        db::Database& banco = e.Banco();
        auto chave = [&](int k, const db::Variant& caracter, const db::Variant& numero = db::Variant()) {
            efd::IncluiClausulaIN(banco, k, caracter, numero);
        };
        auto produto = [&](db::Query& q) {
            chave(10, q.FieldByName("COD_ITEM").AsVariant());
            chave(15, q.FieldByName("COD_ITEM").AsVariant());
        };
        // An input names its material, with its unit.
        auto insumo = [&](db::Query& q) {
            const db::Variant material = q.FieldByName("CODIGO_MATERIAL").AsVariant();
            chave(6, db::Variant(material.toString()), material);
            chave(11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant());
            chave(15, q.FieldByName("COD_ITEM").AsVariant());
        };

        e.Percorre("Q_RegistroK200", [&](db::Query& q) {
            const db::Variant entidade = q.FieldByName("ID_ENTIDADE").AsVariant();
            if (entidade.toDouble() > 0) chave(13, db::Variant(), entidade);
            if (q.FieldByName("TIPO_MATERIAL").AsString() == "M")
                chave(6, q.FieldByName("COD_ITEM").AsVariant(), q.FieldByName("CODIGO_MATERIAL").AsVariant());
            else
                chave(10, q.FieldByName("COD_ITEM").AsVariant());
            chave(11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant());
        });
        // The stock is read before the procedure runs, every production source after it.
        gera_filhos_blocoK(e);
        e.Percorre("Q_RegistroK220", [&](db::Query& q) {
            for (const std::string lado : {"ORI", "DEST"}) {
                const db::Variant material = q.FieldByName("CODIGO_MATERIAL_" + lado).AsVariant();
                if (q.FieldByName("TIPO_MATERIAL").AsString() == "M")
                    chave(6, db::Variant(material.toString()), material);
                else
                    chave(10, q.FieldByName("COD_ITEM_" + lado).AsVariant());
            }
        });
        // An offal order writes its own item and its inputs as an own order does: both are declared.
        e.Percorre(kK230Miudos, [&](db::Query& q) {
            chave(14, q.FieldByName("COD_DOC_OP").AsVariant());
            produto(q);
            e.Percorre("Q_RegistroK235_MIUDOS", produto);
            e.Percorre("Q_RegistroK235_Insumos_miudos", insumo);
        });
        e.Percorre(kK230, [&](db::Query& q) {
            chave(14, q.FieldByName("COD_DOC_OP").AsVariant());
            produto(q);
            e.Percorre("Q_RegistroK235_DESOSSA", produto);
            e.Percorre("Q_RegistroK235_TENDAL", produto);
            e.Percorre("Q_RegistroK235_Insumos", insumo);
        });
    }));
}

} // namespace efd214

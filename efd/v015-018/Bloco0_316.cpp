#include "efd/v015-018/Bloco0_316.h"

#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"

#include "efd/engine/Execucao.h"
#include "frame/InscricaoParticipante.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <set>

namespace efd316 {

std::string SqlEscopo() {
    return efd::Trecho(kEscopoEmpresas);
}

std::string SqlGrupo() {
    return "(" + SqlEscopo() + ")";
}

std::string SqlNoPeriodo(const std::string& coluna) {
    return coluna + " >= CAST(:data_inicial AS timestamp) AND " + coluna +
           " < CAST(:data_final AS timestamp) + interval '1 day'";
}

namespace {

// The date that puts a note in a month: the later of entry and issue for incoming notes, the issue
// for outgoing ones. The first note found of a participant or state is the earliest by this date,
// then by note id, so two runs always choose alike.
const char* const kDataNota =
    "CASE n.tipo_documento WHEN 0 THEN greatest(n.data_saida_entrada, n.data_emissao) ELSE n.data_emissao END";

// A registration as the file carries it: dots, hyphens and slashes removed, "ISENTO" (any case) a blank.
std::string inscricaoLimpa(const std::string& coluna) {
    return "trim(regexp_replace(translate(" + coluna + ", './-', ''), 'isento', ' ', 'gi'))";
}

// ---------------------------------------------------------------------------------------------
// 0015

} // namespace

// One row per state of the company group's notes with an ICMS-ST rate, incoming ones issued by
// third parties (by the company itself where the layout says so) by the later of entry and issue date and outgoing ones by issue date, where the group
// holds a registration as tax substitute: that registration. The company's own state is never one
// of them (its registration is no substitute's).
std::string SqlInscricoes0015(const efd::Layout& l) {
    return std::string("SELECT DISTINCT ON (n.uf) translate(trim(st.inscricao_estadual), './-', '') AS id_st,"
                       "       n.uf AS uf_st"
                       "  FROM norda_nfe.nota_fiscal n"
                       "  JOIN norda_fis.empresa e ON e.codigo_empresa = CAST(:codigo_empresa AS integer)"
                       "  JOIN norda_fis.substituto_tributario st ON st.uf = n.uf AND st.codigo_empresa IN ") +
           SqlGrupo() + " WHERE n.codigo_empresa IN " + SqlGrupo() + " AND n.uf <> e.uf AND " +
           SqlNoPeriodo(kDataNota) +
           " AND (n.tipo_documento = 1 OR n.emitente = " + (l.temRecurso(k0015EntradasProprias) ? "0" : "1") + ")" +
           "   AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i"
           "                WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms_st > 0)"
           " ORDER BY n.uf, " +
           kDataNota + ", n.id_nota_fiscal, st.codigo_empresa";
}

namespace {

const char* const kRegistro0015 = R"(
SELECT '0015' AS reg, uf_st, ie_st
  FROM (SELECT DISTINCT uf_dest AS uf_st, inscricao_estadual_dest AS ie_st
          FROM norda_nfe.temp_inscricao_estadual_0015) t
 ORDER BY uf_st, ie_st
)";

// ---------------------------------------------------------------------------------------------
// 0150

// A participant's producer registration: the property with the producer's own CNPJ, else the one
// `alternativa` names.
std::string inscricaoProdutor(const std::string& entidade, const std::string& alternativa) {
    return "coalesce((SELECT min(pr.inscricao_produtor) FROM norda_pec.propriedade_rural pr"
           "           WHERE pr.id_entidade = " +
           entidade + ".codigo_entidade AND norda.so_numero(pr.cnpj) = norda.so_numero(" + entidade + ".cpf_cnpj)), " +
           alternativa + ", ' ')";
}

// The columns of a participant row after its code: name, country, documents, registration, city,
// address, type, origin, state, entity and customer code.
std::string colunasParticipante(const efd::Layout& l, const std::string& cnpj, const std::string& cpf,
                                const std::string& ie, const std::string& origem, const std::string& uf) {
    const std::string municipio = "lpad(CAST(ci.codigo_municipio_ibge AS varchar), 7, '0')";
    return "substr(trim(en.nome), 1, 100) AS nome,"
           " lpad(CAST(coalesce(en.codigo_pais, 1058) AS varchar), 5, '0') AS cod_pais, " +
           cnpj + " AS cnpj, " + cpf + " AS cpf, " + ie +
           " AS ie," +
           (l.temRecurso(k0150MunicipioDoEstrangeiro) ? " " + municipio
                                                       : " CASE WHEN en.tipo_entidade = 'E' THEN ' ' ELSE " + municipio +
                                                             " END") +
           " AS cod_mun,"
           " ' ' AS suframa, substr(trim(en.endereco), 1, 60) AS \"END\", substr(trim(en.numero), 1, 10) AS num,"
           " substr(trim(en.bairro), 1, 60) AS bairro, en.tipo_entidade AS tipo, " +
           origem + " AS origem, " + uf +
           " AS uf, en.codigo_entidade AS id_entidade,"
           " (SELECT CAST(cl.codigo_cliente AS varchar) FROM norda_fin.cliente cl"
           "   WHERE cl.codigo_cliente = en.codigo_entidade)"
           "   AS codigo_cliente";
}

// The participant's document as its note recorded it; a note that recorded none (a bill, a
// document typed by hand) gives its entity's, so that the participant is not declared without one.
const char* const kDocumentoDaNota = "coalesce(nullif(norda.so_numero(n.cpf_cnpj), ''), norda.so_numero(en.cpf_cnpj))";

// The document of a note's header: 14 digits a CNPJ, fewer a CPF; on outgoing notes a legal
// entity's document is always its CNPJ.
std::string documentoNota(bool cnpj) {
    const std::string d = kDocumentoDaNota;
    const std::string ehCnpj = "(length(" + d + ") = 14 OR (n.tipo_documento = 1 AND en.tipo_entidade = 'J'))";
    return "CASE WHEN " + std::string(cnpj ? "" : "NOT ") + ehCnpj + " THEN nullif(" + d + ", '') END";
}

// The note row's document by its participant's type alone (k0150DocumentoDaNota off).
std::string documentoPeloTipo(bool cnpj) {
    return std::string("CASE WHEN en.tipo_entidade = '") + (cnpj ? "J" : "F") + "' THEN nullif(" + kDocumentoDaNota +
           ", '') END";
}

std::string documentoEntidade(bool cnpj) {
    return std::string("CASE WHEN en.tipo_entidade = '") + (cnpj ? "J" : "F") +
           "' THEN nullif(norda.so_numero(en.cpf_cnpj), '') END";
}

std::string ieParticipante(const std::string& rg, const std::string& alternativa) {
    return "CASE WHEN upper(trim(" + rg + ")) = 'ISENTO' THEN ' ' WHEN en.tipo_entidade = 'J' THEN " +
           inscricaoLimpa(rg) + " ELSE " + inscricaoProdutor("en", alternativa) + " END";
}

// The company group's assets not written off within the period whose CIAP ledger has a row in the
// month before it (k0150CiapDoMesAnterior).
std::string bensCiapDoMesAnterior(const std::string& b) {
    return b + ".codigo_empresa IN " + SqlGrupo() + " AND (" + b + ".data_baixa IS NULL OR " + b +
           ".data_baixa < CAST(:data_inicial AS timestamp) OR " + b +
           ".data_baixa >= CAST(:data_final AS timestamp) + interval '1 day')"
           " AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap cc WHERE cc.id_bem = " +
           b + ".id_bem AND cc.data_referencia >= CAST(:data_inicial AS timestamp) - interval '1 month'"
           " AND cc.data_referencia < CAST(:data_final AS timestamp) - interval '1 month' + interval '1 day')";
}

// 0150's branch of the bank agencies whose CNPJ is a number of key 13.
std::string agencias0150() {
    return " UNION ALL "
           "SELECT CAST(CAST(norda.so_numero(a.cnpj) AS numeric) AS varchar), substr(trim(a.nome), 1, 100),"
           "       lpad(CAST(coalesce(a.codigo_pais, 1058) AS varchar), 5, '0'),"
           "       CASE WHEN coalesce(a.codigo_pais, 1058) = 1058 THEN norda.so_numero(a.cnpj) END, ' ', ' ',"
           "       lpad(CAST(ci.codigo_municipio_ibge AS varchar), 7, '0'), ' ', substr(trim(a.endereco), 1, 60),"
           "       CAST(NULL AS varchar), substr(trim(a.bairro), 1, 60), 'J', 'FE', ci.uf, CAST(NULL AS numeric),"
           "       norda.so_numero(a.codigo_agencia), 5, CAST(NULL AS timestamp), CAST(NULL AS numeric)"
           "  FROM norda_fin.agencia a"
           "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = a.id_cidade"
           " WHERE nullif(norda.so_numero(a.cnpj), '') IS NOT NULL"
           "   AND lpad(norda.so_numero(a.cnpj), 14, '0') IN"
           "       (SELECT lpad(CAST(trunc(c.numero) AS varchar), 14, '0') FROM norda.clausula_in c WHERE c.chave = 13)";
}

} // namespace

// Everyone the file names: the participants of the company group's notes, the suppliers of the
// fixed assets of the CIAP, the entities and (k0150AgenciasBancarias) bank agencies the later blocks
// put in key 13. One row per participant code: the one of its earliest note (by date, then id),
// then the lists.
std::string SqlInscricoes0150(const efd::Layout& l) {
    // Of the notes only each participant's earliest (by date, then id) can give its row, so only
    // that one is read further.
    const std::string notas =
        "SELECT d.*,"
        "       (SELECT x.id_propriedade_rural FROM norda_nfe.nota_fiscal x WHERE x.id_nota_fiscal = d.id_nota_fiscal)"
        "         AS id_propriedade_rural"
        "  FROM (SELECT DISTINCT ON (n.id_entidade) n.id_nota_fiscal, n.tipo_documento, n.id_entidade, n.cpf_cnpj,"
        "               n.rg_inscricao, n.origem, n.uf, " +
        std::string(kDataNota) +
        " AS data"
        "          FROM pg_temp.efd_nota_mes n"
        "         WHERE n.codigo_empresa IN " +
        SqlGrupo() + " AND " + SqlNoPeriodo(kDataNota) +
        "           AND n.registro_efd IN ('C100', 'C500', 'D100', 'D500')"
        "           AND n.cod_sit NOT IN ('02', '03', '04', '05')"
        "           AND " +
        // An outgoing NFC-e names no participant, unless C100 writes it as an NF-e with its own
        // (kC100NfceComoNfe).
        std::string(l.temRecurso(kC100NfceComoNfe) ? "TRUE" : "(n.tipo_documento = 0 OR n.modelo <> '65')") +
        "           AND n.id_entidade IS NOT NULL"
        "         ORDER BY n.id_entidade, 8, n.id_nota_fiscal) d";
    const std::string propriedadeNota = "(SELECT pr.inscricao_produtor FROM norda_pec.propriedade_rural pr"
                                        "  WHERE pr.id_propriedade_rural = n.id_propriedade_rural)";
    const std::string propriedadeDestino =
        "(SELECT min(pr.inscricao_produtor) FROM norda_pec.propriedade_rural pr"
        "  WHERE pr.id_entidade = en.codigo_entidade"
        "    AND norda.so_numero(pr.inscricao_produtor) = norda.so_numero(n.rg_inscricao))";
    const bool daNota = l.temRecurso(k0150InscricaoProdutorDaNota);
    // Without the note's properties only an incoming participant's producer has a registration: the
    // property whose CNPJ is the producer's as both are recorded.
    const std::string produtorDaEntrada =
        l.temRecurso(k0150ProdutorDaEntrada)
            ? "CASE n.tipo_documento WHEN 0 THEN"
              " coalesce((SELECT min(pr.inscricao_produtor) FROM norda_pec.propriedade_rural pr"
              "            WHERE pr.id_entidade = en.codigo_entidade AND pr.cnpj = en.cpf_cnpj), ' ')"
              " ELSE ' ' END"
            : "' '";
    const std::string ieNota =
        "CASE WHEN upper(trim(n.rg_inscricao)) = 'ISENTO' THEN ' ' WHEN en.tipo_entidade = 'J' THEN " +
        inscricaoLimpa("n.rg_inscricao") + " ELSE " +
        (daNota ? inscricaoProdutor("en", "CASE n.tipo_documento WHEN 0 THEN " + propriedadeNota + " ELSE " +
                                              propriedadeDestino + " END")
                : produtorDaEntrada) +
        " END";
    const std::string ieDaEntidade = "CASE WHEN upper(trim(en.rg_inscricao)) = 'ISENTO' THEN ' '"
                                     "     WHEN en.tipo_entidade = 'J' THEN " +
                                     inscricaoLimpa("en.rg_inscricao") + " ELSE ' ' END";
    return "SELECT cod_part, nome, cod_pais, cnpj, cpf, ie, cod_mun, suframa, \"END\", num, bairro, tipo, origem, uf,"
           "       id_entidade, codigo_cliente"
           "  FROM (SELECT DISTINCT ON (cod_part) *"
           "          FROM ("
           // 1, 2: the notes
           "SELECT CAST(en.codigo_entidade AS varchar) AS cod_part, " +
           (l.temRecurso(k0150DocumentoDaNota)
                ? colunasParticipante(l, documentoNota(true), documentoNota(false), ieNota, "n.origem",
                                      "coalesce(n.uf, en.uf)")
                : colunasParticipante(l, documentoPeloTipo(true), documentoPeloTipo(false), ieNota, "n.origem",
                                      "coalesce(n.uf, en.uf)")) +
           ", 1 AS fonte, n.data, n.id_nota_fiscal"
           "  FROM (" +
           notas +
           ") n"
           "  JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
           "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
           " UNION ALL "
           // 3: the suppliers of the fixed assets
           "SELECT CAST(en.codigo_entidade AS varchar), " +
           colunasParticipante(l, documentoEntidade(true), documentoEntidade(false),
                               daNota ? ieParticipante("en.rg_inscricao", propriedadeNota) : ieDaEntidade, "n.origem",
                               "en.uf") +
           ", 3, n.data_saida_entrada, n.id_nota_fiscal"
           "  FROM norda_fis.bem b"
           "  JOIN norda_mat.item_entrada ie ON ie.id_item_nota = b.sequencial_item_entrada"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ie.id_nota_fiscal"
           "  JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
           "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
           " WHERE " +
           (l.temRecurso(k0150CiapDoMesAnterior) ? bensCiapDoMesAnterior("b") : SqlBensDoG125("b", l)) +
           " UNION ALL "
           // 4: the entities of key 13
           "SELECT norda.so_numero(CAST(en.codigo_entidade AS varchar)), " +
           colunasParticipante(l, documentoEntidade(true), documentoEntidade(false), ieDaEntidade, "'FE'", "en.uf") +
           ", 4, CAST(NULL AS timestamp), CAST(NULL AS numeric)"
           "  FROM norda_ven.entidade en"
           "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
           " WHERE en.codigo_entidade IN (SELECT c.numero FROM norda.clausula_in c WHERE c.chave = 13)" +
           (l.temRecurso(k0150AgenciasBancarias) ? agencias0150() : std::string()) +
           "               ) participantes"
           "         ORDER BY cod_part, data NULLS LAST, id_nota_fiscal NULLS LAST, fonte) p"
           " ORDER BY cod_part COLLATE ucs_basic";
}

namespace {

const char* const kIncluirInscricao0015 = R"(
INSERT INTO norda_nfe.temp_inscricao_estadual_0015 (uf_dest, inscricao_estadual_dest)
VALUES (:uf_dest, :inscricao_estadual_dest)
)";

const char* const kIncluirInscricao0150 = R"(
INSERT INTO norda_nfe.temp_inscricao_estadual_0150
       (inscricao_estadual_dest, id_entidade_dest, tipo_dest, nome_dest, codigo_pais_dest, cnpj_dest, cpf_dest,
        codigo_municipio_dest, suframa_dest, logradouro_dest, numero_dest, bairro_dest, codigo_cliente)
VALUES (:inscricao_estadual_dest, :id_entidade_dest, :tipo_dest, substr(:nome_dest, 1, CAST(:largura_nome AS integer)),
        :codigo_pais_dest,
        :cnpj_dest, :cpf_dest, :codigo_municipio_dest, :suframa_dest, substr(:logradouro_dest, 1, 60),
        :numero_dest, substr(:bairro_dest, 1, 60), :codigo_cliente)
)";

const char* const kRegistro0150 = R"(
SELECT reg, cod_part, nome, cod_pais, cnpj, cpf, ie, cod_mun, suframa, "END", num, compl, bairro, tipo, codigo_cliente
  FROM (SELECT DISTINCT '0150' AS reg, id_entidade_dest AS cod_part, nome_dest AS nome, codigo_pais_dest AS cod_pais,
               cnpj_dest AS cnpj, cpf_dest AS cpf, inscricao_estadual_dest AS ie, codigo_municipio_dest AS cod_mun,
               suframa_dest AS suframa, logradouro_dest AS "END", numero_dest AS num, CAST(NULL AS varchar) AS compl,
               bairro_dest AS bairro, tipo_dest AS tipo, codigo_cliente
          FROM norda_nfe.temp_inscricao_estadual_0150) t
 ORDER BY cod_part COLLATE ucs_basic, ie
)";

// ---------------------------------------------------------------------------------------------
// 0190, 0200, 0220

// The product a line of the note view is declared under: on a C100 note its own, else its
// material's principal one (as C170 names it); on the other documents only its own.
std::string produtoDeclarado() {
    return "CASE WHEN v.registro_efd = 'C100' THEN " + SqlProdutoDaLinha("v", "pm") + " ELSE v.codigo_produto END";
}

// The date of a row `v` of the note view that puts its note in a month (kDataNota's).
std::string dataDaLinha(const std::string& v) {
    return "CASE " + v + ".tipo_documento WHEN 0 THEN greatest(" + v + ".data_saida_entrada, " + v +
           ".data_emissao) ELSE " + v + ".data_emissao END";
}

// The item lines of the company group's notes of the period whose items the file lists (incoming
// by entry date, outgoing by issue date), with their note's date.
std::string linhasDoPeriodo() {
    return "SELECT v.id_nota_fiscal, " + produtoDeclarado() + " AS codigo_produto, " + SqlMaterialDaLinha("v") +
           " AS codigo_material,"
           "       v.descricao, v.unidade_medida, v.codigo_ncm, v.aliquota_icms, v.codigo_cest, v.codigo_gtin, " +
           dataDaLinha("v") +
           " AS data"
           "  FROM pg_temp.efd_nota_item_mes v" +
           SqlJuntaProdutoPrincipal("v", "pm") +
           " WHERE v.codigo_empresa IN " +
           SqlGrupo() +
           "   AND v.geraregistroitem = 1 AND v.id_item_nota IS NOT NULL"
           "   AND ((v.tipo_documento = 0 AND v.registro_efd IN ('C100', 'C400', 'C500', 'D500') AND " +
           SqlNoPeriodo("v.data_saida_entrada") +
           ")"
           "     OR (v.tipo_documento = 1 AND v.registro_efd IN ('C100', 'C400', 'C500', 'D100', 'D500') AND " +
           SqlNoPeriodo("v.data_emissao") + "))" +
           // The services D110 lists under a transport note (07) the company issued are items too,
           // though the view gives a transport document's lines no item record.
           " UNION ALL "
           "SELECT v.id_nota_fiscal, v.codigo_produto, " + SqlMaterialDaLinha("v") + ","
           "       v.descricao, v.unidade_medida, v.codigo_ncm, v.aliquota_icms, v.codigo_cest, v.codigo_gtin, " +
           dataDaLinha("v") +
           "  FROM pg_temp.efd_nota_item_mes v"
           " WHERE v.codigo_empresa IN " + SqlGrupo() +
           "   AND v.id_item_nota IS NOT NULL AND v.tipo_documento = 1 AND v.registro_efd = 'D100'"
           "   AND trim(v.modelo) = '07' AND v.situacao_nfe NOT IN ('C', 'G')"
           "   AND v.cod_sit NOT IN ('02', '03', '04', '05') AND " + SqlNoPeriodo("v.data_emissao");
}

// The lines of the incoming notes the CIAP assets G125 lists came in.
std::string linhasDosBens(const efd::Layout& l) {
    return "SELECT i.id_nota_fiscal, i.codigo_produto, i.codigo_material, i.descricao, i.unidade_medida, i.codigo_ncm,"
           "       i.aliquota_icms, i.codigo_cest, i.codigo_gtin,"
           "       (SELECT greatest(n.data_saida_entrada, n.data_emissao) FROM norda_nfe.nota_fiscal n"
           "         WHERE n.id_nota_fiscal = i.id_nota_fiscal)"
           "  FROM norda_fis.bem b JOIN norda_mat.item_entrada i ON i.id_item_nota = b.sequencial_item_entrada"
           " WHERE " +
           SqlBensDoG125("b", l);
}

// The lines of the notes whose book observations C197 and D197 declare: incoming C100 notes with a
// rate difference and outgoing ones with a FUNDERSUL amount (companies with C197 on), incoming C100
// electricity bills of a category with book observations, D100 notes both ways (companies with
// D197 on); of these, the kinds the layout has (empty when it has none).
std::string linhasDasObservacoes(const efd::Layout& l) {
    std::vector<std::string> tipos;
    if (l.temRecurso(k0200AjustesDifalC197))
        tipos.push_back("(v.registro_efd = 'C100' AND e.gerar_registro_c197 = 1"
                        " AND v.tipo_documento = 0 AND v.valor_icms_diferencial > 0)");
    if (l.temRecurso(k0200AjustesFundersulC197))
        tipos.push_back("(v.registro_efd = 'C100' AND e.gerar_registro_c197 = 1"
                        " AND v.tipo_documento = 1 AND v.valor_fundersul > 0)");
    if (l.temRecurso(kAjustesDeEnergia))
        tipos.push_back("(v.registro_efd = 'C100' AND v.tipo_documento = 0 AND c.energia_eletrica = 1"
                        " AND c.gera_observacao_livro = 1)");
    if (l.temRecurso(k0200AjustesD197)) tipos.push_back("(v.registro_efd = 'D100' AND e.gerar_registro_d197 = 1)");
    if (tipos.empty()) return std::string();
    std::string algum;
    for (const auto& t : tipos) algum += (algum.empty() ? "" : " OR ") + t;
    return "SELECT v.id_nota_fiscal, " + produtoDeclarado() +
           " AS codigo_produto,"
           "       CASE WHEN v.registro_efd = 'C100' THEN " +
           SqlMaterialDaLinha("v") +
           " ELSE v.codigo_material END AS codigo_material,"
           "       v.descricao, v.unidade_medida, v.codigo_ncm, v.aliquota_icms, v.codigo_cest, v.codigo_gtin, " +
           dataDaLinha("v") +
           " AS data"
           "  FROM pg_temp.efd_nota_item_mes v" +
           SqlJuntaProdutoPrincipal("v", "pm") +
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
           "  LEFT JOIN norda_mat.categoria_nota_entrada c"
           "         ON c.sequencial_categoria_entrada = v.sequencial_categoria_entrada"
           " WHERE v.codigo_empresa IN " +
           SqlGrupo() +
           "   AND v.id_item_nota IS NOT NULL AND v.cod_sit NOT IN ('02', '03', '04', '05')"
           // The month's notes with an observation, as one list: the lines are then read by their note
           // (the tables' index), where a test per line walked every line of the month.
           "   AND v.id_nota_fiscal = ANY (ARRAY(SELECT o.id_nota_fiscal FROM norda_fis.observacao_livro o"
           "                                       JOIN pg_temp.efd_nota_mes n ON n.id_nota_fiscal = o.id_nota_fiscal))"
           "   AND CASE v.tipo_documento WHEN 0 THEN " +
           SqlNoPeriodo("v.data_saida_entrada") + " ELSE " + SqlNoPeriodo("v.data_emissao") +
           " END"
           "   AND (" +
           algum + ")";
}

// The products of the electric-energy adjustments of the period's C100 notes: C197 names them
// under the adjustment's observation, and they need not be on any of the note's lines.
std::string produtosDosAjustesDeEnergia() {
    return "SELECT a.id_nota_fiscal, a.codigo_produto, NULL, NULL, NULL, NULL, NULL, NULL, NULL, CAST(NULL AS timestamp)"
           "  FROM norda_nfe.nota_fiscal_ajuste a"
           " WHERE a.tipo_ajuste = 'EE' AND a.codigo_produto IS NOT NULL"
           "   AND EXISTS (SELECT 1 FROM pg_temp.efd_nota_item_mes v"
           "                WHERE v.id_nota_fiscal = a.id_nota_fiscal AND v.codigo_empresa IN " +
           SqlGrupo() +
           "                  AND v.registro_efd = 'C100' AND v.cod_sit NOT IN ('04', '05')"
           "                  AND CASE v.tipo_documento WHEN 0 THEN " +
           SqlNoPeriodo("v.data_saida_entrada") + " ELSE " + SqlNoPeriodo("v.data_emissao") + " END)";
}

// Every item line block 0 declares, with the item's code ("M" and the material code for a material
// without product), its material, and the product and material rows.
std::string linhasDosItens(const efd::Layout& l) {
    const std::string observacoes = linhasDasObservacoes(l);
    return "SELECT coalesce(l.codigo_produto, 'M' || CAST(l.codigo_material AS varchar)) AS cod_item,"
           "       l.id_nota_fiscal, l.codigo_produto, coalesce(l.codigo_material, p.codigo_material) AS "
           "codigo_material,"
           "       l.descricao, l.unidade_medida, l.codigo_ncm, l.aliquota_icms, l.codigo_cest, l.codigo_gtin, l.data"
           "  FROM (" +
           linhasDoPeriodo() + " UNION ALL " + linhasDosBens(l) +
           (observacoes.empty() ? std::string() : " UNION ALL " + observacoes) +
           (l.temRecurso(kAjustesDeEnergia) ? " UNION ALL " + produtosDosAjustesDeEnergia() : std::string()) +
           "        UNION ALL"
           "        SELECT NULL, NULL, c.numero, NULL, NULL, NULL, NULL, NULL, NULL, NULL"
           "          FROM norda.clausula_in c WHERE c.chave = 6 AND c.numero IS NOT NULL"
           "        UNION ALL"
           "        SELECT NULL, c.caracter, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"
           "          FROM norda.clausula_in c WHERE c.chave = 10 AND c.caracter IS NOT NULL) l"
           "  LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           " WHERE coalesce(l.codigo_produto, CAST(l.codigo_material AS varchar)) IS NOT NULL";
}

// The units of the electricity bills booked without items and of the products of the
// electric-energy adjustments, which C197 names.
std::string unidadesDeEnergia() {
    return std::string() +
           "        UNION"
           // electricity bills booked without items
           "        SELECT coalesce(i.unidade_medida, m.unidade_medida)"
           "          FROM pg_temp.efd_nota_entrada_mes v"
           "          JOIN norda_mat.categoria_nota_entrada c"
           "            ON c.sequencial_categoria_entrada = v.sequencial_categoria_entrada"
           "          JOIN norda_nfe.item_nota i ON i.id_item_nota = v.id_item_nota"
           "          LEFT JOIN norda_mat.material m ON m.codigo_material = i.codigo_material"
           "         WHERE v.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("v.data_saida_entrada") +
           "           AND c.gera_observacao_livro = 1 AND c.energia_eletrica = 1 AND v.geraregistroitem = 0"
           "           AND v.situacao_nfe NOT IN ('C', 'G')"
           "        UNION"
           // the products of the electric-energy adjustments
           "        SELECT m.unidade_medida FROM (" +
           produtosDosAjustesDeEnergia() +
           ") l"
           "          JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "          JOIN norda_mat.material m ON m.codigo_material = p.codigo_material";
}

// The units 0200 declares the items of the adjusted observations' lines under (lines C170 does not
// write, so no other source of 0190 reads them): their material's, else the line's.
std::string unidadesDasObservacoes(const efd::Layout& l) {
    const std::string observacoes = linhasDasObservacoes(l);
    if (observacoes.empty()) return std::string();
    return "        UNION"
           "        SELECT coalesce(m.unidade_medida, l.unidade_medida) FROM (" +
           observacoes +
           ") l"
           "          LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "          LEFT JOIN norda_mat.material m ON m.codigo_material = coalesce(l.codigo_material, p.codigo_material)";
}

// The unit 0200 declares each item under (k0200UnidadeDoProduto): its product's, else its
// material's; an item with neither takes its lines' unit, which the other branches declare.
std::string unidadesDosProdutos(const efd::Layout& l) {
    return "        UNION"
           "        SELECT coalesce(p.unidade_medida, m.unidade_medida) FROM (" +
           linhasDosItens(l) +
           ") l"
           "          LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "          LEFT JOIN norda_mat.material m ON m.codigo_material = l.codigo_material";
}

} // namespace

std::string SqlRegistro0190(const efd::Layout& l) {
    // Of the month's item lines only their products, materials and units give units: their few
    // distinct rows, read once, are joined to the products and materials, not every line.
    return "WITH linhas AS MATERIALIZED (SELECT DISTINCT l.codigo_produto, l.codigo_material, l.unidade_medida"
           "                               FROM (" +
           linhasDoPeriodo() +
           ") l)"
           " SELECT '0190' AS reg, u.unid, um.descricao AS descr"
           "  FROM (SELECT coalesce(l.unidade_medida, p.unidade_medida, m.unidade_medida) AS unid"
           "          FROM linhas l"
           "          LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "          LEFT JOIN norda_mat.material m"
           "                 ON m.codigo_material = coalesce(l.codigo_material, p.codigo_material)" +
           (l.temRecurso(k0190UnidadeDoMaterial)
                ? "        UNION"
                  // the material's own unit where the line uses another
                  "        SELECT m.unidade_medida"
                  "          FROM linhas l"
                  "          LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
                      "          JOIN norda_mat.material m ON m.codigo_material = coalesce(l.codigo_material, "
                      "p.codigo_material)"
                      "         WHERE m.unidade_medida <> l.unidade_medida"
                : std::string()) +
           "        UNION"
           // the lines the CIAP assets came in
           "        SELECT coalesce(l.unidade_medida, m.unidade_medida) FROM (" +
           linhasDosBens(l) +
           ") l"
           "          LEFT JOIN norda_mat.material m ON m.codigo_material = l.codigo_material" +
           // and their material's own where the line uses another: 0200 declares the asset's item
           // under it
           (l.temRecurso(k0190UnidadeDoMaterial)
                ? "        UNION"
                  "        SELECT m.unidade_medida FROM (" +
                      linhasDosBens(l) +
                      ") l"
                      "          JOIN norda_mat.material m ON m.codigo_material = l.codigo_material"
                      "         WHERE m.unidade_medida <> l.unidade_medida"
                : std::string()) +
           (l.temRecurso(kAjustesDeEnergia) ? unidadesDeEnergia() : std::string()) +
           unidadesDasObservacoes(l) +
           (l.temRecurso(k0200UnidadeDoProduto) ? unidadesDosProdutos(l) : std::string()) +
           "        UNION"
           // the outgoing notes of a transport that starts in Mato Grosso
           "        SELECT coalesce(v.unidade_medida, p.unidade_medida, m.unidade_medida)"
           "          FROM pg_temp.efd_nota_item_mes v"
           "          JOIN norda_fis.cte t ON t.sequencial_nota_saida = v.id_nota_fiscal"
           "          JOIN norda_fin.cidade ct ON ct.id_cidade = t.id_cidade_inicio AND ct.uf = 'MT'"
           "          LEFT JOIN norda_ven.produto p ON p.codigo_produto = v.codigo_produto"
           "          LEFT JOIN norda_mat.material m ON m.codigo_material = coalesce(v.codigo_material, p.codigo_material)"
           "         WHERE v.codigo_empresa IN " +
           SqlGrupo() + " AND v.tipo_documento = 1 AND v.id_item_nota IS NOT NULL AND " + SqlNoPeriodo("v.data_emissao") +
           "        UNION"
           "        SELECT c.caracter FROM norda.clausula_in c WHERE c.chave = 11"
           "        UNION"
           // the inventory of block H: its materials (key 6) and principal products (key 10)
           "        SELECT m.unidade_medida"
           "          FROM norda.clausula_in c JOIN norda_mat.material m ON m.codigo_material = c.numero"
           "         WHERE c.chave = 6 AND CAST(:enviar_inventario AS varchar) = 'S'"
           "           AND CAST(:ultimo_processamento AS varchar) = 'N' AND " +
           SqlEstoqueInventariado("m.codigo_material") +
           "        UNION"
           "        SELECT coalesce(p.unidade_medida, m.unidade_medida)"
           "          FROM norda.clausula_in c JOIN norda_ven.produto p ON p.codigo_produto = c.caracter"
           "          JOIN norda_mat.material m ON m.codigo_material = p.codigo_material"
           "         WHERE c.chave = 10 AND p.principal = 1 AND CAST(:enviar_inventario AS varchar) = 'S'"
           "           AND CAST(:ultimo_processamento AS varchar) = 'N' AND " +
           SqlEstoqueInventariado("m.codigo_material") +
           "        UNION"
           // the clerk's stored inventory of the base date
           "        SELECT trim(i.unid) FROM norda_fis.inventario_efd i"
           "         WHERE CAST(:enviar_inventario AS varchar) = 'S' AND CAST(:ultimo_processamento AS varchar) = 'S'"
           "           AND i.empresa IN (SELECT CAST(g.codigo_empresa AS varchar) FROM norda_fis.empresa g"
           "                              WHERE g.codigo_empresa IN " +
           SqlGrupo() +
           ")"
           "           AND i.data_inicial = date_trunc('day', CAST(:data_inicial AS timestamp))"
           "           AND i.data_final = date_trunc('day', CAST(:data_final AS timestamp))"
           "           AND date_trunc('day', i.data_base) = date_trunc('day', CAST(:data_base AS timestamp))) u"
           "  LEFT JOIN norda_mat.unidade_medida um ON um.unidade_medida = u.unid"
           " WHERE nullif(trim(u.unid), '') IS NOT NULL"
           " ORDER BY u.unid COLLATE ucs_basic";
}

// One line per item: the product's (or material's) data, the greatest NCM, rate and CEST of its
// lines. An item without NCM whose type needs one gets "I" and its material code (or description),
// so that the file shows what is missing; marca_ncm tells the run to list it.
std::string SqlRegistro0200(const efd::Layout& l) {
    const bool linhasSemConversao = l.temRecurso(k0220UnidadesDasLinhas);
    const bool primeiraLinha = l.temRecurso(k0200UnidadeDaPrimeiraLinha);
    // The inventory unit: the material's, or the line's for an item without material; or the unit
    // of the item's earliest line (by date, then note id), else the material's principal product's,
    // else the material's.
    const std::string unidInv =
        l.temRecurso(k0200UnidadeDoProduto)
            ? std::string(primeiraLinha ? "coalesce(p.unidade_medida, m.unidade_medida, g.primeira_unidade)"
                                        : "coalesce(p.unidade_medida, m.unidade_medida, g.unidade_linha)")
        : primeiraLinha                     ? "coalesce(g.primeira_unidade, upp.unidade_medida, m.unidade_medida)"
        : l.temRecurso(k0200UnidadeDaLinha) ? "coalesce(m.unidade_medida, g.unidade_linha)"
                                            : "m.unidade_medida";
    return "WITH linhas AS (" + linhasDosItens(l) +
           "),"
           " itens AS ("
           "  SELECT l.cod_item, l.codigo_material, l.codigo_produto, l.descricao, l.unidade_medida, l.data,"
           "         l.id_nota_fiscal,"
           "         coalesce(nullif(norda.so_numero(l.codigo_ncm), ''), nullif(norda.so_numero(cp.codigo_ncm), ''),"
           "                  nullif(norda.so_numero(cm.codigo_ncm), '')) AS ncm,"
           "         coalesce(m.aliquota_icms_interna, l.aliquota_icms) AS aliquota,"
           "         nullif(replace(l.codigo_cest, '.', ''), '9999999') AS cest"
           "    FROM linhas l"
           "    LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "    LEFT JOIN norda_mat.material m ON m.codigo_material = l.codigo_material"
           "    LEFT JOIN norda_mat.classificacao_fiscal cp ON cp.id_classificacao_fiscal = p.id_classificacao_fiscal"
           "    LEFT JOIN norda_mat.classificacao_fiscal cm ON cm.id_classificacao_fiscal = m.id_classificacao_fiscal),"
           // record 0220: the units each material's lines use besides the material's own, with the
           // greatest factor of its conversion table (1 without one; without k0220UnidadesDasLinhas
           // only the units that have one) and a barcode: the line's GTIN, else the product's barcode
           // unless the material's pattern says it is none. Computed once over the month's lines:
           // inlined, each item's row would group the lines again for its material.
           " conv AS MATERIALIZED ("
           "  SELECT l.codigo_material, l.unidade_medida AS unid, " +
           std::string(linhasSemConversao ? "coalesce(max(cu.fator_conversao), 1)" : "max(cu.fator_conversao)") +
           " AS fat,"
           "         max(CASE WHEN nullif(trim(l.codigo_gtin), '') IS NOT NULL"
           "                       AND upper(trim(l.codigo_gtin)) <> 'SEM GTIN' THEN trim(l.codigo_gtin)"
           "                  WHEN coalesce(m.padrao_codigo_barras, ' ') <> 'UI' THEN nullif(trim(p.codigo_barras), '')"
           "             END) AS barra"
           "    FROM linhas l"
           "    JOIN norda_mat.material m ON m.codigo_material = l.codigo_material"
           "    LEFT JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
           "    " +
           std::string(linhasSemConversao ? "LEFT " : "") +
           "JOIN norda_mat.conversao_unidade cu"
           "           ON cu.codigo_material = m.codigo_material AND cu.unidade_medida = l.unidade_medida"
           "   WHERE l.unidade_medida IS NOT NULL AND l.unidade_medida <> m.unidade_medida"
           "   GROUP BY l.codigo_material, l.unidade_medida),"
           " g AS ("
           "  SELECT cod_item, min(codigo_produto) AS codigo_produto, min(codigo_material) AS codigo_material,"
           "         max(descricao) AS descricao_linha, max(unidade_medida) AS unidade_linha,"
           "         max(lpad(ncm, 8, '0')) AS ncm, max(aliquota) AS aliquota, max(cest) AS cest" +
           std::string(primeiraLinha ? ", (array_agg(unidade_medida ORDER BY data NULLS LAST, id_nota_fiscal NULLS LAST)"
                                       "          FILTER (WHERE nullif(trim(unidade_medida), '') IS NOT NULL))[1]"
                                       "    AS primeira_unidade"
                                     : "") +
           "    FROM itens GROUP BY cod_item),"
           " x AS ("
           "  SELECT g.*,"
           "         trim(norda.tira_acento(regexp_replace(coalesce(p.descricao, m.nome, g.descricao_linha),"
           "                                               '[\\r\\n\\t]', '', 'g'))) AS descr_item,"
           "         p.codigo_barras, " +
           unidInv +
           " AS unid_inv,"
           "         coalesce(t.codigo, CASE WHEN g.codigo_produto IS NULL THEN '07' ELSE '04' END) AS tipo_item,"
           "         nullif(g.ncm, '99999999') AS ncm_item, m.ex_ipi, m.codigo_genero, m.codigo_servico"
           "    FROM g"
           "    LEFT JOIN norda_ven.produto p ON p.codigo_produto = g.codigo_produto"
           "    LEFT JOIN norda_mat.material m ON m.codigo_material = g.codigo_material"
           "    LEFT JOIN norda_fis.tipo_item_efd t ON t.id_tipo_item_efd = m.id_tipo_item_efd" +
           std::string(primeiraLinha ? "    LEFT JOIN " + SqlProdutosPrincipais() +
                                           " ppm ON ppm.codigo_material = g.codigo_material"
                                           "    LEFT JOIN norda_ven.produto upp ON upp.codigo_produto = ppm.codigo_produto"
                                     : std::string()) +
           ")"
           " SELECT '0200' AS reg, x.cod_item, substr(x.descr_item, 1, 250) AS descr_item,"
           "        substr(x.codigo_barras, 1, 250) AS cod_barra, CAST(NULL AS varchar) AS cod_ant_item,"
           "        substr(x.unid_inv, 1, 6) AS unid_inv, x.tipo_item,"
           "        CASE WHEN x.ncm_item IS NULL AND x.tipo_item NOT IN ('07', '08', '09', '10', '99')"
           "             THEN " +
           std::string(l.temRecurso(k0200MarcadorNcmCompleto) ? "lpad(" : "") +
           "substr('I' || coalesce(CAST(x.codigo_material AS varchar), x.descr_item), 1, 8)" +
           std::string(l.temRecurso(k0200MarcadorNcmCompleto) ? ", 8, '0')" : "") +
           "             ELSE x.ncm_item END AS cod_ncm,"
           "        substr(x.ex_ipi, 1, 3) AS ex_ipi, " +
           std::string(l.temRecurso(k0200GeneroDoMaterial) ? "coalesce(x.codigo_genero, substr(x.ncm_item, 1, 2))"
                                                            : "substr(x.ncm_item, 1, 2)") +
           " AS cod_gen,"
           "        substr(x.codigo_servico, 1, 4) AS cod_lst, x.aliquota AS aliq_icms,"
           "        CASE WHEN CAST(:data_inicial AS timestamp) >= (SELECT c.inicio_vigencia_codigo_cest"
           "                                                          FROM norda.config_norda c)"
           "             THEN x.cest END AS cest,"
           "        x.codigo_material,"
           "        CASE WHEN x.ncm_item IS NULL AND x.tipo_item NOT IN ('07', '08', '09', '10', '99') THEN 1 ELSE 0 "
           "END"
           "          AS marca_ncm,"
           "        x.descr_item AS descricao,"
           "        (SELECT CAST(json_agg(json_build_object('unid', c.unid, 'fat', c.fat, 'barra', c.barra)) AS text)"
           "           FROM conv c WHERE c.codigo_material = x.codigo_material) AS conversoes,"
           "        CAST(:id_apuracao_icms AS numeric) AS id_apuracao_icms,"
           "        CAST(:gera_bloco_1400 AS integer) AS gera_bloco_1400"
           "   FROM x"
           "  ORDER BY x.cod_item COLLATE ucs_basic";
}

namespace {

// The item's former description: the latest change within the period of its product's
// descriptions (or of its material's name), with the day the former text became current.
const char* const kRegistro0205 = R"(
WITH item AS (SELECT CAST(:codigo_produto AS varchar) AS codigo,
                     EXISTS (SELECT 1 FROM norda_ven.produto p WHERE p.codigo_produto = :codigo_produto) AS produto),
mudancas AS (
    SELECT l.campo, l.valor_anterior, l.data_alteracao, l.id_parametro_log,
           lag(l.data_alteracao) OVER (PARTITION BY l.campo ORDER BY l.data_alteracao, l.id_parametro_log) AS desde
      FROM norda.parametro_log l, item
     WHERE ((item.produto AND upper(l.tabela) = 'NORDA_VEN.PRODUTO'
             AND upper(l.campo) IN ('DESCRICAO', 'DESCRICAO_FATURAMENTO', 'DESCRICAO_EXPORTACAO')
             AND l.chave = item.codigo)
         OR (NOT item.produto AND item.codigo LIKE 'M%' AND upper(l.tabela) = 'NORDA_MAT.MATERIAL'
             AND upper(l.campo) = 'NOME' AND l.chave = substr(item.codigo, 2)))
       AND l.data_alteracao >= CAST(:DATA_INICIO AS timestamp)
       AND l.data_alteracao < CAST(:DATA_FINAL AS timestamp) + interval '1 day')
SELECT '0205' AS reg,
       coalesce(nullif(trim(m.valor_anterior), ''), 'SEM DESCRICAO ANTERIOR') AS descr_ant_item,
       coalesce(m.desde, (SELECT p.data_criacao FROM norda_ven.produto p WHERE p.codigo_produto = :codigo_produto),
                CAST(:DATA_INICIO AS timestamp)) AS dt_ini,
       m.data_alteracao AS dt_fim,
       CAST(NULL AS varchar) AS cod_ant_item
  FROM mudancas m
 ORDER BY dt_ini DESC, m.data_alteracao DESC, m.id_parametro_log DESC
 LIMIT 1
)";

// The units the item's material is used in besides its own, as its 0200 row gathered them (the
// month's lines are read once for every item, not once per item).
const char* const kRegistro0220 = R"(
SELECT '0220' AS reg, c.unid AS unid_conv, c.fat AS fat_conv, c.barra AS cod_barra
  FROM json_to_recordset(CAST(:conversoes AS json)) AS c(unid varchar, fat numeric, barra varchar)
 ORDER BY c.unid COLLATE ucs_basic
)";

// ---------------------------------------------------------------------------------------------
// 0300, 0305, 0500, 0600 and the CIAP movement block G reads

} // namespace

// The assets G125 lists and the principal assets they are part of. A component (an asset
// added to a principal one) is IDENT_MERC 2 with its principal's code; any other asset is 1.
std::string SqlRegistro0300(const efd::Layout& l) {
    const std::string comCiap = "SELECT b.id_bem FROM norda_fis.bem b WHERE " + SqlBensDoG125("b", l);
    return "SELECT '0300' AS reg, substr(b.codigo_bem, 1, 15) AS cod_ind_bem,"
           "       CASE WHEN ag.id_bem_principal IS NULL THEN 1 ELSE 2 END AS ident_merc,"
           "       substr(trim(b.descricao), 1, 60) AS descr_item, substr(pr.codigo_bem, 1, 15) AS cod_prnc,"
           "       cc.conta AS cod_cta, 48 AS nr_parc, b.id_bem"
           "  FROM norda_fis.bem b"
           "  LEFT JOIN norda_fis.bem_agregado ag ON ag.id_bem = b.id_bem"
           "  LEFT JOIN norda_fis.bem pr ON pr.id_bem = ag.id_bem_principal"
           "  LEFT JOIN norda_fis.categoria_bem cb ON cb.id_categoria_bem = b.id_categoria_bem"
           "  LEFT JOIN norda_fis.conta_contabil cc ON cc.codigo_conta_contabil = cb.codigo_conta_aquisicao"
           " WHERE b.id_bem IN (" +
           comCiap +
           ")"
           "    OR b.id_bem IN (SELECT a.id_bem_principal FROM norda_fis.bem_agregado a WHERE a.id_bem IN (" +
           comCiap +
           "))"
           " ORDER BY b.codigo_bem COLLATE ucs_basic, b.id_bem";
}

namespace {

const char* const kRegistro0305 = R"(
SELECT '0305' AS reg, oc.codigo AS cod_ccus,
       coalesce(nullif(substr(trim(b.observacao_localizacao), 1, 255), ''), '.') AS func,
       b.vida_util * 12 AS vida_util
  FROM norda_fis.bem b
  JOIN norda_ger.objeto_custo oc ON oc.id_objeto_custo = b.id_objeto_custo
 WHERE b.id_bem = CAST(:ID_BEM AS numeric)
)";

} // namespace

// An account without its creation date is dated the period's last day, as 0600 dates a cost centre:
// DT_ALT may not pass the file's DT_FIN.
std::string SqlRegistro0500(const efd::Layout& l) {
    return "SELECT '0500' AS reg, coalesce(c.data_criacao, CAST(:data_final AS date)) AS dt_alt,"
           "       c.grupo_conta AS cod_nat_cc,"
           "       CASE WHEN pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 THEN 'A' ELSE 'S' END AS "
           "ind_cta,"
           "       pkg_conta_contabil.nivel(c.conta) AS nivel, c.conta AS cod_cta,"
           "       substr(trim(regexp_replace(norda.tira_acento(c.descricao), '\\s+', ' ', 'g')), 1, 60) AS nome_cta"
           "  FROM norda_fis.conta_contabil c"
           " WHERE c.codigo_conta_contabil IN (SELECT cb.codigo_conta_aquisicao"
           "                                     FROM norda_fis.bem b"
           "                                     JOIN norda_fis.categoria_bem cb ON cb.id_categoria_bem = "
           "b.id_categoria_bem"
           "                                    WHERE " +
           SqlBensDoG125("b", l) +
           ")"
           "    OR c.conta IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = " +
           std::to_string(kChaveContas) +
           ")"
           " ORDER BY c.conta COLLATE ucs_basic";
}

namespace {

// The records whose lines name an account, each read whole by its own text: top-level sources and
// those read for the month (their text gives every parent's rows and applies the gates).
const char* const kFontesComConta[] = {"Q_RegistroC170", "Q_RegistroD100", "Q_RegistroD500"};

bool escreveConta(const efd::Registro& r) {
    return std::none_of(r.campos.fora.begin(), r.campos.fora.end(),
                        [](const std::string& campo) { return text::UpperCase(campo) == "COD_CTA"; });
}

} // namespace

Passo PrePassoContas() {
    return Passo::trabalho(kPrePassoContas, [](efd::Execucao& e) {
        if (!e.layout().tem("Q_Registro0500")) return;
        const auto inclui = [&](const db::Variant& conta) {
            if (!conta.isNull() && !TiraBrancos(conta.toString()).empty())
                efd::IncluiClausulaIN(e.Banco(), kChaveContas, db::Variant(TiraBrancos(conta.toString())),
                                      db::Variant());
        };
        for (const char* fonte : kFontesComConta) {
            if (!e.layout().tem(fonte)) continue;
            const efd::Registro& r = e.layout().registro(fonte);
            if (!escreveConta(r) || (e.layout().ehFilho(fonte) && !r.doMes)) continue;
            db::Query q(e.Banco());
            q.SQL.SetText("SELECT DISTINCT x.cod_cta FROM (" + e.layout().expande(r.sql) +
                          ") x WHERE nullif(trim(x.cod_cta), '') IS NOT NULL ORDER BY 1");
            for (const auto& p : r.parametros)
                q.ParamByName(p.nome).AsVariant(p.valor(e));
            q.Open();
            for (; !q.Eof(); q.Next())
                inclui(q.FieldByName("COD_CTA").AsVariant());
        }
        if (e.layout().tem(kFonteInventario) && escreveConta(e.layout().registro(kFonteInventario)))
            ContasDoInventario(e, inclui);
    });
}

std::string SqlContasSemCadastro() {
    return R"(        UNION ALL
        SELECT 'Contas Contábeis Informadas nos Registros e não Cadastradas no Plano de Contas', 'Conta', ' ', ' ', ' ',
               CAST(c.caracter AS varchar), CAST(NULL AS varchar), CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
         WHERE c.chave = )" + std::to_string(kChaveContas) + R"(
           AND NOT EXISTS (SELECT 1 FROM norda_fis.conta_contabil x WHERE x.conta = c.caracter)
)";
}

std::string SqlRegistro0600(const efd::Layout& l) {
    return "SELECT '0600' AS reg, coalesce(oc.data_criacao, CAST(:data_final AS timestamp)) AS dt_alt,"
           "       substr(oc.codigo, 1, 60) AS cod_ccus, substr(trim(oc.descricao), 1, 60) AS ccus"
           "  FROM norda_ger.objeto_custo oc"
           " WHERE oc.ativo = 1"
           "   AND oc.id_objeto_custo IN (SELECT b.id_objeto_custo"
           "                                FROM norda_fis.bem b"
           "                                JOIN norda_fis.categoria_bem cb ON cb.id_categoria_bem = b.id_categoria_bem"
           "                               WHERE cb.codigo_conta_aquisicao IS NOT NULL AND " +
           SqlBensDoG125("b", l) +
           ")"
           " ORDER BY oc.codigo COLLATE ucs_basic";
}

namespace {

// ---------------------------------------------------------------------------------------------
// 0400, 0450, 0460

} // namespace

// Only C170 names a nature, so only the item lines of the notes C100 lists declare theirs.
std::string SqlRegistro0400(const efd::Layout&) {
    return "SELECT '0400' AS reg, lpad(CAST(v.cfop AS varchar), 4, '0') AS cod_nat, min(no.descricao) AS descr_nat"
           "  FROM pg_temp.efd_nota_item_mes v"
           "  LEFT JOIN norda_mat.natureza_operacao no ON no.codigo_natureza_operacao = v.cfop"
           " WHERE v.codigo_empresa IN " +
           SqlGrupo() +
           "   AND v.cfop IS NOT NULL AND v.geraregistroitem = 1 AND v.cod_sit NOT IN ('02', '03', '04', '05')"
           "   AND v.registro_efd = 'C100'"
           "   AND ((v.tipo_documento = 0 AND " +
           SqlNoPeriodo("v.data_saida_entrada") +
           ")"
           "     OR (v.tipo_documento = 1 AND " +
           SqlNoPeriodo("v.data_emissao") +
           "))"
           " GROUP BY v.cfop"
           " ORDER BY 2";
}

std::string SqlTextoDaNota(const efd::Layout& l, const std::string& n) {
    if (!l.temRecurso(kDocumentosReferenciados)) return n + ".observacoes";
    return "CASE WHEN " + n + ".tipo_documento = 0 AND nullif(trim(" + n + ".observacoes), '') IS NULL"
           "          AND EXISTS (SELECT 1 FROM norda_mat.nota_entrada_documentos nd"
           "                       WHERE nd.id_nota_fiscal = " + n + ".id_nota_fiscal)"
           "     THEN 'NOTA SUPRIMENTOS REFERENCIADA' ELSE " + n + ".observacoes END";
}

std::string SqlRegistro0450(const efd::Layout& l) {
    return "SELECT '0450' AS reg, lpad(right(CAST(n.id_nota_fiscal AS varchar), 6), 6, '0') AS cod_inf,"
           "       substr(trim(" + SqlTextoDaNota(l, "n") + "), 1, 247) AS txt"
           "  FROM norda_nfe.nota_fiscal n"
           " WHERE n.id_nota_fiscal IN (SELECT v.id_nota_fiscal FROM pg_temp.efd_nota_mes v"
           "                             WHERE v.codigo_empresa IN " +
           SqlGrupo() +
           "                               AND v.registro_efd IN ('C100', 'C500', 'D100', 'D500')"
           "                               AND v.cod_sit NOT IN ('02', '03', '04', '05')" +
           (l.temRecurso(kC110SemNfePropria) ? std::string(" AND (v.registro_efd <> 'C100' OR NOT ") + kSqlNfePropria + ")"
                                              : std::string()) +
           "                               AND ((v.tipo_documento = 0 AND " +
           SqlNoPeriodo("v.data_saida_entrada") +
           ")"
           "                                 OR (v.tipo_documento = 1 AND v.modelo <> '65' AND " +
           SqlNoPeriodo("v.data_emissao") +
           ")))"
           "   AND nullif(trim(" + SqlTextoDaNota(l, "n") + "), '') IS NOT NULL"
           " ORDER BY 2, n.id_nota_fiscal";
}

// The CF-e of a profile B or C company are summed per day and SAT equipment (C860), and C895 names
// each text of such a group once, under its greatest id: of those CF-e, 0460 declares only the
// observations C895 names.
static std::string SqlObservacoesDoC895() {
    const std::string resumidos = "SELECT v.id_nota_fiscal FROM pg_temp.efd_nota_mes v"
                                  "  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
                                  " WHERE v.registro_efd = 'C800' AND e.perfil_efd IN ('B', 'C')";
    return "   AND (o.id_nota_fiscal NOT IN (" + resumidos +
           ")"
           "        OR o.id_observacao_livro IN"
           "           (SELECT max(ol.id_observacao_livro)"
           "              FROM pg_temp.efd_nota_mes v"
           "              JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
           "              JOIN norda_fis.observacao_livro ol ON ol.id_nota_fiscal = v.id_nota_fiscal"
           "              JOIN norda_pdv.cupom cu ON cu.id_nota_fiscal = v.id_nota_fiscal"
           "              JOIN norda_fin.pdv p ON p.id_pdv = cu.sequencial_pdv"
           "             WHERE v.registro_efd = 'C800' AND e.perfil_efd IN ('B', 'C')"
           "               AND v.cod_sit NOT IN ('02', '03', '04', '05')"
           "               AND nullif(trim(ol.descricao), '') IS NOT NULL"
           "             GROUP BY CAST(v.data_emissao AS date), trim(v.modelo), p.sat_numero_serie_equipamento,"
           "                      ol.descricao))";
}

// 0460: the observations of the notes of C100 and D100 (k0460SemTransportes: of C100 alone) and
// (k0460ObservacoesCfe) of the CF-e, one line per code: a code is the last six digits of an
// observation's id, so two observations may share one, and the validator takes a code once. A line
// feed or carriage return of a text is a blank (it would end the file's line).
std::string SqlRegistro0460(const efd::Layout& l) {
    const std::string registros = l.temRecurso(k0460ObservacoesCfe)   ? "('C100', 'D100', 'C800')"
                                  : l.temRecurso(k0460SemTransportes) ? "('C100')"
                                                                      : "('C100', 'D100')";
    const std::string notas =
        "  FROM norda_fis.observacao_livro o"
        " WHERE o.id_nota_fiscal IN (SELECT n.id_nota_fiscal FROM pg_temp.efd_nota_mes n"
        "                             WHERE n.codigo_empresa IN " +
        SqlGrupo() +
        "                               AND n.registro_efd IN " + registros +
        "                               AND n.cod_sit NOT IN ('02', '03', '04', '05')"
        // C195 names no observation of an outgoing NFC-e, in any layout.
        "                               AND (n.tipo_documento = 0 OR n.modelo <> '65')"
        "                               AND " +
        SqlNoPeriodo(kDataNota) + ")" + (l.temRecurso(k0460ObservacoesCfe) ? SqlObservacoesDoC895() : "");
    const std::string codigo = "lpad(right(CAST(o.id_observacao_livro AS varchar), 6), 6, '0')";
    // Of the texts sharing a code, the greatest; the older layouts trim each text first.
    const std::string texto = l.temRecurso(k0460TextoInteiro) ? "o.descricao" : "trim(o.descricao)";
    return "SELECT '0460' AS reg, " + codigo + " AS cod_obs,"
           "       substr(max(translate(" + texto + ", E'\\r\\n', '  ')), 1, 247) AS txt, 0 AS id_nota_fiscal" +
           notas + " GROUP BY 2 ORDER BY 2";
}

namespace {

// ---------------------------------------------------------------------------------------------

std::vector<efd::Parametro> periodo() {
    return {{"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

Registro comPeriodo(Registro r) {
    r.parametros = periodo();
    return r;
}

std::string texto(const db::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The work table's rows: empties it, then one row per state with the company's registration there.
// The registration is the company's own, so it is written as recorded: the participant of the
// note that brought the state in has nothing to replace it with.
void preencheInscricoes0015(efd::Execucao& e) {
    db::Query limpa(e.Banco());
    limpa.Name = "Q_DeleteTable0015";
    limpa.SQL.Add("DELETE FROM norda_nfe.temp_inscricao_estadual_0015");
    limpa.ExecSQL();
    db::Query inclui(e.Banco());
    inclui.Name = "Q_Incluir_inscricao_estadual_0015";
    inclui.SQL.SetText(kIncluirInscricao0015);
    e.Percorre("Q_inscricao_estadual_0015", [&](db::Query& q) {
        inclui.ParamByName("uf_dest").AsVariant(q.FieldByName("uf_st").AsVariant());
        inclui.ParamByName("inscricao_estadual_dest").AsVariant(q.FieldByName("id_st").AsVariant());
        inclui.ExecSQL();
    });
}

void limpaInscricoes0150(efd::Execucao& e) {
    db::Query limpa(e.Banco());
    limpa.Name = "Q_DeleteTable0150";
    limpa.SQL.Add("DELETE FROM norda_nfe.temp_inscricao_estadual_0150");
    limpa.ExecSQL();
}

void preencheInscricoes0150(efd::Execucao& e) {
    db::Query inclui(e.Banco());
    inclui.Name = "Q_Incluir_Inscricao_0150";
    inclui.SQL.SetText(kIncluirInscricao0150);
    e.Percorre("Q_Inscricao_0150", [&](db::Query& q) {
        auto col = [&](const char* nome) { return q.FieldByName(nome).AsVariant(); };
        const std::string escolhida = EscolheInscricao(e, texto(col("tipo")), texto(col("origem")), texto(col("ie")),
                                                       texto(col("uf")), col("id_entidade"));
        inclui.ParamByName("inscricao_estadual_dest").AsString(escolhida);
        inclui.ParamByName("id_entidade_dest").AsVariant(col("cod_part"));
        inclui.ParamByName("tipo_dest").AsVariant(col("tipo"));
        inclui.ParamByName("nome_dest").AsVariant(col("nome"));
        // The name's width: 60 where the layout cuts it (k0150NomeEm60), else the 100 of the field.
        inclui.ParamByName("largura_nome").AsVariant(db::Variant(e.layout().temRecurso(k0150NomeEm60) ? 60 : 100));
        inclui.ParamByName("codigo_pais_dest").AsVariant(col("cod_pais"));
        inclui.ParamByName("cnpj_dest").AsVariant(col("cnpj"));
        inclui.ParamByName("cpf_dest").AsVariant(col("cpf"));
        inclui.ParamByName("codigo_municipio_dest").AsVariant(col("cod_mun"));
        inclui.ParamByName("suframa_dest").AsVariant(col("suframa"));
        inclui.ParamByName("logradouro_dest").AsVariant(col("END"));
        inclui.ParamByName("numero_dest").AsVariant(col("num"));
        inclui.ParamByName("bairro_dest").AsVariant(col("bairro"));
        inclui.ParamByName("codigo_cliente").AsVariant(col("codigo_cliente"));
        inclui.ExecSQL();
    });
}

// Items the file had to mark for lack of NCM go to the "Inconsistências NCM" lists: by material
// (key 8) or, without one, by description (key 9).
void listaSemNcm(db::Query& q, efd::Execucao& e) {
    if (q.FieldByName("marca_ncm").AsVariant().toInt() != 1) return;
    const db::Variant material = q.FieldByName("codigo_material").AsVariant();
    if (!material.isNull())
        efd::IncluiClausulaIN(e.Banco(), 8, db::Variant("I"), material);
    else
        efd::IncluiClausulaIN(e.Banco(), 9, q.FieldByName("descricao").AsVariant(), db::Variant());
}

Passo vazio(const char* nome) {
    return Passo::trabalho(nome, {});
}

bool temCiap(efd::Execucao& e) {
    db::Query& g = e.Fonte("Q_RegistroG110");
    return g.Active() && !g.Eof();
}

} // namespace

// A line of cattle bought names neither product nor material: it is the material its species is
// received as.
std::string SqlMaterialDaLinha(const std::string& v) {
    return "CASE WHEN " + v + ".codigo_material IS NULL AND " + v + ".codigo_produto IS NULL AND " + v +
           ".tipo_documento = 0"
           " THEN (SELECT e.codigo_material_recebimento FROM norda_mat.item_entrada ie"
           "         JOIN norda_pec.especie e ON e.id_especie = ie.id_especie"
           "        WHERE ie.id_item_nota = " +
           v + ".id_item_nota) ELSE " + v + ".codigo_material END";
}

// A material may have several principal products; the lowest code stands for it, as in block K.
std::string SqlProdutosPrincipais() {
    return "(SELECT pp.codigo_material, min(pp.codigo_produto) AS codigo_produto FROM norda_ven.produto pp"
           " WHERE pp.principal = 1 GROUP BY pp.codigo_material)";
}

std::string SqlProdutoDaLinha(const std::string& v) {
    return "coalesce(" + v + ".codigo_produto, (SELECT pm.codigo_produto FROM " + SqlProdutosPrincipais() +
           " pm WHERE pm.codigo_material = " + SqlMaterialDaLinha(v) + "))";
}

std::string SqlCodigoItemDaLinha(const std::string& v) {
    return "coalesce(" + SqlProdutoDaLinha(v) + ", 'M' || CAST(" + SqlMaterialDaLinha(v) + " AS varchar))";
}

std::string SqlJuntaProdutoPrincipal(const std::string& v, const std::string& pm) {
    return " LEFT JOIN " + SqlProdutosPrincipais() + " " + pm + " ON " + pm + ".codigo_material = " +
           SqlMaterialDaLinha(v);
}

std::string SqlProdutoDaLinha(const std::string& v, const std::string& pm) {
    return "coalesce(" + v + ".codigo_produto, " + pm + ".codigo_produto)";
}

std::string SqlCodigoItemDaLinha(const std::string& v, const std::string& pm) {
    return "coalesce(" + SqlProdutoDaLinha(v, pm) + ", 'M' || CAST(" + SqlMaterialDaLinha(v) + " AS varchar))";
}

std::string SqlComponentesDaFicha(const std::string& produto) {
    // The material of an item given as a product is that product's.
    const auto componente = [](const std::string& i) {
        return "SELECT " + i + ".id_ficha_tecnica_item, coalesce(" + i +
               ".codigo_material, (SELECT pi.codigo_material FROM norda_ven.produto pi"
               " WHERE pi.codigo_produto = " + i + ".codigo_produto)) AS codigo_material, " + i +
               ".quantidade, " + i + ".unidade_medida";
    };
    return "SELECT c.id_ficha_tecnica_item, c.codigo_material,"
           "       CASE WHEN c.unidade_medida <> coalesce(p.unidade_medida, pm.unidade_medida)"
           "                 AND coalesce(p.peso_liquido, 0) <> 0"
           "            THEN c.quantidade / p.peso_liquido ELSE c.quantidade END AS quantidade"
           "  FROM norda_ven.produto p"
           "  LEFT JOIN norda_mat.material pm ON pm.codigo_material = p.codigo_material"
           "  JOIN (" + componente("fi") + ", fi.id_ficha_tecnica FROM norda_pcp.ficha_tecnica_item fi"
           "         WHERE fi.id_ficha_tecnica_componente IS NULL AND coalesce(fi.tipo, ' ') <> 'G'"
           "        UNION ALL " + componente("fc") + ", fi.id_ficha_tecnica FROM norda_pcp.ficha_tecnica_item fi"
           "          JOIN norda_pcp.ficha_tecnica_item fc ON fc.id_ficha_tecnica = fi.id_ficha_tecnica_componente"
           "         WHERE coalesce(fi.tipo, ' ') <> 'G' AND coalesce(fc.tipo, ' ') <> 'G') c"
           "    ON c.id_ficha_tecnica = p.id_ficha_tecnica"
           " WHERE p.codigo_produto = " + produto + " AND c.codigo_material IS NOT NULL";
}

std::string SqlCodigoDoComponente(const efd::Layout& l, const std::string& material) {
    const std::string codigoMaterial = "'M' || CAST(" + material + " AS varchar)";
    if (l.temRecurso(k0210ComponentePorMaterial)) return codigoMaterial;
    return "coalesce((SELECT pm.codigo_produto FROM " + SqlProdutosPrincipais() + " pm WHERE pm.codigo_material = " +
           material + "), " + codigoMaterial + ")";
}

// One line per component code, so a material with several products is one component and one
// without a product is its "M" code; TIPO_MATERIAL says which key the pass puts it under and
// TIPO_ITEM_COMP whether the component is a produced item too.
std::string SqlRegistro0210(const efd::Layout& l) {
    return "SELECT '0210' AS reg, k.cod_item_comp, sum(k.quantidade) AS qtd_comp, 0 AS perda,"
           "       k.codigo_material, k.codigo_unidade_medida,"
           "       CASE WHEN k.cod_item_comp = 'M' || CAST(k.codigo_material AS varchar) THEN 'M' ELSE 'P' END"
           "         AS tipo_material,"
           "       coalesce(min(t.codigo), CASE WHEN k.cod_item_comp = 'M' || CAST(k.codigo_material AS varchar)"
           "                                    THEN '07' ELSE '04' END) AS tipo_item_comp"
           "  FROM (SELECT " + SqlCodigoDoComponente(l, "m.codigo_material") + " AS cod_item_comp,"
           "               m.codigo_material, m.unidade_medida AS codigo_unidade_medida, m.id_tipo_item_efd,"
           "               c.quantidade"
           "          FROM (" + SqlComponentesDaFicha("CAST(:codigo_produto AS varchar)") + ") c"
           "          JOIN norda_mat.material m ON m.codigo_material = c.codigo_material) k"
           "  LEFT JOIN norda_fis.tipo_item_efd t ON t.id_tipo_item_efd = k.id_tipo_item_efd"
           " GROUP BY k.cod_item_comp, k.codigo_material, k.codigo_unidade_medida"
           " ORDER BY k.cod_item_comp COLLATE ucs_basic";
}

namespace {

// Block K asked for in its complete form, with production: what the technical sheets are for (any
// block K asked for, in a layout with one kind of it).
bool producaoCompleta(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "GERA_BLOCO_K").toInt() == 1 &&
           (!e.layout().temRecurso(k0210SoComBlocoKCompleto) ||
            e.Coluna("Q_Registro0000", "BLOCO_K_COMPLETO").toInt() == 0);
}

// A product in process or finished (the items block K produces).
bool itemProduzido(efd::Execucao& e) {
    const std::string tipo = texto(e.Coluna("Q_Registro0200", "TIPO_ITEM"));
    return tipo == "03" || tipo == "04";
}

} // namespace

Registro Registro0210(const efd::Layout& l) {
    Registro r = Registro::de(
        "0210", "Q_Registro0210", SqlRegistro0210(l),
        Campos::formatados({F::text(), F::text(60), F::decimal(6, text::Rounding::HalfAwayFromZero), F::decimal(4)}));
    r.parametros = {{"codigo_produto", efd::coluna("Q_Registro0200", "COD_ITEM")}};
    r.condicao = [](efd::Execucao& e) { return producaoCompleta(e) && itemProduzido(e); };
    return r;
}

// A component that is itself a produced item gets its own 0210 lines under its 0200 line, so its
// components are declared too: 0200 is walked again while a walk brings in a produced item (its
// type as 0200 gives it) not walked before.
Passo PrePasso0210() {
    return Passo::trabalho(kPrePasso0210, [](efd::Execucao& e) {
        if (!producaoCompleta(e)) return;
        db::Database& banco = e.Banco();
        std::set<std::string> produzidos, componentes;
        for (bool novos = true; novos;) {
            novos = false;
            e.Percorre("Q_Registro0200", [&](db::Query& item) {
                if (!itemProduzido(e) || !produzidos.insert(item.FieldByName("COD_ITEM").AsString()).second) return;
                e.Percorre("Q_Registro0210", [&](db::Query& q) {
                    const std::string codigo = q.FieldByName("COD_ITEM_COMP").AsString();
                    if (!componentes.insert(codigo).second) return;
                    const std::string tipo = q.FieldByName("TIPO_ITEM_COMP").AsString();
                    if (tipo == "03" || tipo == "04") novos = true;
                    if (q.FieldByName("TIPO_MATERIAL").AsString() == "M") {
                        const db::Variant material = q.FieldByName("CODIGO_MATERIAL").AsVariant();
                        efd::IncluiClausulaIN(banco, 6, db::Variant(material.toString()), material);
                    } else {
                        efd::IncluiClausulaIN(banco, 10, db::Variant(codigo), db::Variant());
                    }
                    efd::IncluiClausulaIN(banco, 11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant(), db::Variant());
                });
            });
        }
    });
}

std::string SqlBensComCiap(const std::string& b) {
    return b + ".codigo_empresa IN " + SqlGrupo() + " AND (" + b + ".data_baixa IS NULL OR " + b +
           ".data_baixa >= CAST(:data_inicial AS timestamp))"
           " AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap cc WHERE cc.id_bem = " +
           b + ".id_bem AND " + SqlNoPeriodo("cc.data_referencia") + ")";
}

std::string SqlBensDoG125(const std::string& b, const efd::Layout& l) {
    if (!l.temRecurso(kCiapParcelasAtivas)) return SqlBensComCiap(b);
    return SqlBensComCiap(b) + " AND ((" + b + ".data_baixa IS NOT NULL AND " + SqlNoPeriodo(b + ".data_baixa") +
           ") OR EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap ca WHERE ca.id_bem = " + b +
           ".id_bem AND ca.ativo = 1 AND " + SqlNoPeriodo("ca.data_referencia") + "))";
}

void IncluiOpcoesInventario(efd::ParametrosExecucao& p, const OpcoesInventario& o) {
    auto poe = [&](const char* nome, db::Variant valor) { p.opcoes.insert_or_assign(nome, std::move(valor)); };
    poe(kGeraBlocoH, db::Variant(o.geraBlocoH ? 1 : 0));
    poe(kEnviarInventario, db::Variant(std::string(o.geraBlocoH ? "S" : "N")));
    if (!o.geraBlocoH) return;
    if (o.dataBase) poe(kDataBase, db::Variant(*o.dataBase));
    poe(kUltimoProcessamento, db::Variant(std::string(o.editaItens && o.inclusao != 0 ? "S" : "N")));
    poe(kSituacao, db::Variant(std::string(o.semInativos ? "B" : "T")));
    poe(kCusto, db::Variant(o.custo));
    poe(kSequencialTabelaPreco, db::Variant(o.tabelaPreco));
    // The account goes by its classification as text ("1.1.03" keeps its dots and leading zeros).
    if (!o.conta.empty()) poe(kContaContabil, db::Variant(o.conta));
}

std::string EscolheInscricao(efd::Execucao& e, const std::string& tipo, const std::string& origem,
                             const std::string& inscricao, const std::string& uf, const db::Variant& idEntidade) {
    return frame::EscolheInscricao(e.Banco(), tipo, origem, inscricao, uf, idEntidade);
}

efd::Registro Registro0000(const std::string& codVer, const std::string& indAtiv) {
    const std::string sql = R"(
SELECT '0000' AS reg,
       )" + codVer + R"( AS cod_ver,
       CAST(:codigo_finalidade AS integer) AS cod_fin,
       a.data_inicial AS dt_ini,
       a.data_final AS dt_fin,
       e.razao_social AS nome,
       CASE WHEN e.tipo_pessoa = 'J' THEN e.cgc END AS cnpj,
       CASE WHEN e.tipo_pessoa = 'F' THEN e.cgc END AS cpf,
       e.uf,
       translate(e.inscricao_estadual, './-', '') AS ie,
       ci.codigo_municipio_ibge AS cod_mun,
       e.inscricao_municipal AS im,
       CAST(NULL AS varchar) AS suframa,
       coalesce(nullif(trim(e.perfil_efd), ''), 'B') AS ind_perfil,
       )" + indAtiv + R"( AS ind_ativ,
       coalesce(a.gera_bloco_1400, 0) AS gera_bloco_1400,
       coalesce(a.gera_bloco_k, 0) AS gera_bloco_k,
       coalesce(a.tipo_doc_bloco_k, 0) AS tipo_doc_bloco_k,
       coalesce(a.bloco_k_completo, 0) AS bloco_k_completo,
       coalesce(a.gera_registro_c197, 0) AS gera_registro_c197,
       coalesce(a.saida_credito_registro_e110, 0) AS saida_credito_registro_e110,
       coalesce(a.saida_registro_e111, 0) AS saida_registro_e111,
       coalesce(a.devolucao_saida_debito_e110, 0) AS devolucao_saida_debito_e110,
       coalesce(a.devolucao_saida_credito_e110, 0) AS devolucao_saida_credito_e110,
       coalesce(a.devolucao_saida_e111, 0) AS devolucao_saida_e111,
       CASE coalesce(a.bloco_k_completo, 0) WHEN 2 THEN '0' WHEN 0 THEN '1' ELSE '2' END AS ind_tp_leiaute
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
  JOIN norda_fin.cep c ON c.cep = e.cep
  JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade
 WHERE a.id_apuracao_icms = :id_apuracao_icms
)";
    Registro r = Registro::de("0000", "Q_Registro0000", sql,
                              Campos::formatados({F::text(), F::text(), F::plain(), F::date(), F::date(), F::text(100),
                                                  F::digits(), F::digits(), F::text(2), F::text(), F::zeroPadded(7),
                                                  F::text(), F::text(), F::text(), F::plain()}),
                              Laco::LinhaSeHouver);
    r.parametros = {{"id_apuracao_icms", efd::apuracao()},
                    {"codigo_finalidade", efd::opcao(kCodigoFinalidade)},
                    {"cod_ver", efd::codVer()}};
    return r;
}

void DeclaraBloco0(Layout& l) {
    // Of the view's columns the tables keep those the layout's texts name: the view computes no
    // other, and every source reads narrower rows.
    // The notes are numbered in C100's order, which the sources of the month's many rows sort by.
    Registro itens = comPeriodo(Registro::de("", kItensDoMes,
                                             "SELECT norda_fis.le_itens_do_mes(ARRAY(" + SqlEscopo() +
                                                 "), CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp),"
                                                 " string_to_array(CAST(:colunas AS varchar), ','),"
                                                 " CAST(:ordem_notas AS text)) AS linhas",
                                             Campos::texto(0)));
    itens.parametros.push_back({"colunas", [](efd::Execucao& e) {
                                    std::string colunas;
                                    for (const auto& nome : e.layout().nomes())
                                        colunas += (colunas.empty() ? "" : ",") + nome;
                                    return db::Variant(colunas);
                                }});
    itens.parametros.push_back({"ordem_notas", efd::constante(db::Variant(SqlChavesC100("n")))});
    l.com(itens);
    if (std::find(l.leiturasIniciais.begin(), l.leiturasIniciais.end(), kItensDoMes) == l.leiturasIniciais.end())
        l.leiturasIniciais.push_back(kItensDoMes);
    l.com(comPeriodo(Registro::de("", "Q_inscricao_estadual_0015", SqlInscricoes0015(l), Campos::texto(0))));
    l.com(Registro::de("0015", "Q_Registro0015", kRegistro0015, Campos::texto(3)));
    l.com(comPeriodo(Registro::de("", "Q_Inscricao_0150", SqlInscricoes0150(l), Campos::texto(0))));
    l.com(Registro::de("0150", "Q_Registro0150", kRegistro0150, Campos::texto(13)));

    Registro r0190 = comPeriodo(Registro::de("0190", "Q_Registro0190", SqlRegistro0190(l), Campos::texto(3)));
    for (const char* o : {kEnviarInventario, kDataBase, kUltimoProcessamento, kSituacao})
        r0190.parametros.push_back({o, efd::opcao(o)});
    l.com(r0190);

    Registro r0200 = comPeriodo(Registro::de(
        "0200", "Q_Registro0200", SqlRegistro0200(l),
        Campos::formatados({F::text(), F::text(), F::text(250), F::text(250), F::text(), F::text(6), F::text(2),
                            F::text(8), F::text(3), F::text(2), F::text(4), F::money(), F::text(7)})));
    r0200.parametros.push_back({"id_apuracao_icms", efd::apuracao()});
    r0200.parametros.push_back({"gera_bloco_1400", efd::coluna("Q_Registro0000", "GERA_BLOCO_1400")});
    r0200.depoisDaLinha = listaSemNcm;
    r0200.filhos = {"Q_Registro0205", "Q_Registro0220"};
    l.com(r0200);

    Registro r0205 = Registro::de("0205", "Q_Registro0205", kRegistro0205,
                                  Campos::formatados({F::text(), F::text(250), F::date(), F::date(), F::text()}),
                                  Laco::PrimeiraLinha);
    r0205.parametros = {{"codigo_produto", efd::coluna("Q_Registro0200", "COD_ITEM")},
                        {"DATA_INICIO", efd::dataInicial()},
                        {"DATA_FINAL", efd::dataFinal()}};
    l.com(r0205);

    Registro r0220 = Registro::de("0220", "Q_Registro0220", kRegistro0220,
                                  Campos::formatados({F::text(), F::text(6), F::plain(), F::text()}));
    r0220.parametros = {{"conversoes", efd::coluna("Q_Registro0200", "CONVERSOES")}};
    l.com(r0220);

    Registro r0300 = comPeriodo(Registro::de(
        "0300", "Q_Registro0300", SqlRegistro0300(l),
        Campos::formatados({F::text(), F::text(15), F::plain(), F::text(60), F::text(15), F::text(60), F::plain()})));
    r0300.condicao = temCiap;
    r0300.filhos = {"Q_Registro0305"};
    l.com(r0300);
    Registro r0305 =
        Registro::de("0305", "Q_Registro0305", kRegistro0305,
                     Campos::formatados({F::text(), F::text(60), F::text(255), F::plain()}), Laco::PrimeiraLinha);
    r0305.parametros = {{"ID_BEM", efd::coluna("Q_Registro0300", "ID_BEM")}};
    l.com(r0305);

    l.com(comPeriodo(Registro::de("0400", "Q_Registro0400", SqlRegistro0400(l),
                                  Campos::formatados({F::text(), F::text(10), F::text()}))));
    l.com(comPeriodo(Registro::de("0450", "Q_Registro0450", SqlRegistro0450(l), Campos::texto(3))));
    l.com(comPeriodo(Registro::de("0460", "Q_Registro0460", SqlRegistro0460(l), Campos::texto(3))));

    Registro r0500 = comPeriodo(Registro::de("0500", "Q_Registro0500", SqlRegistro0500(l),
                                             Campos::formatados({F::text(), F::date(), F::zeroPadded(2), F::text(1),
                                                                 F::plain(), F::text(255), F::text(60)})));
    // The CIAP assets' accounts and those the records name: written whenever one is found.
    l.com(r0500);
    Registro r0600 = comPeriodo(Registro::de("0600", "Q_Registro0600", SqlRegistro0600(l),
                                             Campos::formatados({F::text(), F::date(), F::text(60), F::text(60)})));
    // Written when any asset's use named a cost object, not only the last one's.
    r0600.condicao = [](efd::Execucao& e) { return temCiap(e) && e.Contador("0305") > 0; };
    l.com(r0600);
}

std::vector<Passo> PassosBloco0() {
    return {
        Passo::registro("Q_Registro0000"),
        vazio(kPrePasso1400),
        Passo::registro("Q_Registro0001"),
        Passo::registro("Q_Registro0002"),
        Passo::registro("Q_Registro0005"),
        Passo::trabalho("inscricoes0015", preencheInscricoes0015),
        Passo::registro("Q_Registro0015"),
        Passo::registro("Q_Registro0100"),
        Passo::trabalho("limpaInscricoes0150", limpaInscricoes0150),
        vazio(kPrePassoBlocoK),
        vazio(kPrePasso1601),
        vazio(kPrePasso1100),
        vazio(kPrePassoC160),
        vazio(kPrePassoE113),
        Passo::trabalho("inscricoes0150", preencheInscricoes0150),
        Passo::registro("Q_Registro0150"),
        Passo::registro("Q_Registro0190"),
        Passo::registro("Q_Registro0200"),
        Passo::trabalho("abreG110", [](efd::Execucao& e) { e.Abre("Q_RegistroG110"); }),
        Passo::registro("Q_Registro0300"),
        Passo::registro("Q_Registro0400"),
        Passo::registro("Q_Registro0450"),
        Passo::registro("Q_Registro0460"),
        PrePassoContas(),
        Passo::registro("Q_Registro0500"),
        Passo::registro("Q_Registro0600"),
        Passo::trabalho("limpaChave3", [](efd::Execucao& e) { e.LimpaChave(3); }),
    };
}

} // namespace efd316

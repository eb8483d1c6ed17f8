#include "declarations/dma/U_ExportacaoDMA.h"

#include "declarations/common/ArquivoDeclaracao.h"
#include "declarations/common/Registro.h"
#include "declarations/dma/DetalhamentoCFOP.h"
#include "frame/GrupoEmpresas.h"
#include "platform/db/Field.h"
#include "platform/text/Strings.h"
#include "platform/ui/Dialogs.h"

TF_ExportacaoDMA* F_ExportacaoDMA = nullptr;

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using dma::Sentido;
using text::FixedFormat;

// ---- fields -----------------------------------------------------------------------------------

Campo texto(const char* nome, int largura) {
    return {nome, FixedFormat::text(largura)};
}
// A12: cents, 10 integer digits, no sign.
Campo a12(const char* nome) {
    return {nome, FixedFormat::cents(12, 10)};
}
// A11: 9 integer digits.
Campo a11(const char* nome) {
    return {nome, FixedFormat::cents(11, 9)};
}

// The four fields every record from 01 on opens with.
std::vector<Campo> abertura(std::vector<Campo> resto) {
    std::vector<Campo> c{texto("TIPO_REGISTRO", 2),
                         {"ANO_REFERENCIA", FixedFormat::number(4)},
                         {"MES_REFERENCIA", FixedFormat::number(2)},
                         {"INSCRICAO_ESTADUAL", FixedFormat::zeroLeft(8)}};
    c.insert(c.end(), resto.begin(), resto.end());
    return c;
}

const Registro R00{"00",
                   {texto("TIPO_REGISTRO", 2), texto("ID_ARQUIVO", 5), texto("INF_PADRAO", 1),
                    {"CPF_RESPONSAVEL", FixedFormat::zeroLeft(11)}, texto("NOME_RESPONSAVEL", 35),
                    texto("ANO_LAYOUT", 4)}};

const Registro R01{"01", abertura({texto("RETIFICACAO", 1), texto("BAIXA_EMPRESA", 1), texto("INSC_UNICA", 1),
                                   texto("MUDANCA_CONDICAO", 1), texto("DATA_ENCERRACAO_BALANCO", 8),
                                   texto("RAZAO_SOCIAL", 50), texto("CODIGO_MUNICIPIO", 5), texto("CNAE", 7),
                                   texto("CODIGO_INSPETORIA", 2), texto("CONSOLADACAO_PERIODO", 1)})};

const Registro R08{"08", abertura({texto("UF", 2), a12("VALOR_CONTABIL"), a12("BASE_ICMS"), a12("OUTRA"),
                                   a12("ICMS_ST_PRODUTOS_ESPECIFICOS"), a12("ICMS_ST_OUTROS_PRODUTOS")})};

const Registro R09{"09", abertura({texto("UF", 2), a12("VALOR_CONTABIL_NAO_CONTR"), a12("VALOR_CONTABIL_CONTR"),
                                   a12("BASE_CALCULO_NAO_CONTRIBUINTE"), a12("BASE_CALCULO_CONTRIBUINTE"),
                                   a12("OUTRA"), a12("ICMS_ST")})};

Registro detalhe(const char* nome) {
    return Registro{nome, abertura({texto("STATUS", 1),
                                    {"NUMERO_DETALHAMENTO", FixedFormat::number(1)},
                                    texto("TIPO_DETALHAMENTO", 2),
                                    a12("VALOR_CONTABIL"),
                                    a12("BASE_CALCULO"),
                                    a12("ISENTA"),
                                    a12("OUTRA")})};
}
const Registro R10 = detalhe("10");
const Registro R11 = detalhe("11");

const Registro R13{"13", abertura({texto("STATUS", 1), a12("COMPRA_ATIVO_IMOBILIZADO"), a12("AQUISICAO_MATERIAL_USO"),
                                   a12("TRANSF_ATIVO_IMOBILIZADO"), a12("TRANSF_MAT_USO_CONSUMO"),
                                   a12("ENTRADA_RETORNO"), a11("OUTRAS"), a12("TOTAL")})};

const Registro R14{"14", abertura({a12("TRIBUTADO_SAIDA"), a12("OUTRAS_SAIDA"), a12("ESTORNO_CREDITO"),
                                   a12("TRIBUTADO_ENTRADA"), a12("OUTRAS_ENTRADA"), a12("ESTORNO_DEBITO"),
                                   a12("SALDO_CREDOR_ANTERIOR")})};

const Registro R15{"15", abertura({a12("CC_DEDUCOES"), a12("CC_IMPOSTO_RECOLHER"), a12("IMPOSTO_DEBITADO"),
                                   a12("IMPOSTO_CREDITADO"), a12("SALDO_DEVEDOR"), a12("SALDO_CREDOR"),
                                   a12("DIFERENCA_ALIQUOTA")})};

const Registro R16{"16", abertura({a12("ICMS_ST_ANTECIPACAO"), a12("ICMS_ST_RETENCAO"), texto("ICMS_IMPORT_IND", 12),
                                   texto("ICMS_IMPORT_IMOB", 12), texto("VALOR_INDEFERIMENTO", 12),
                                   texto("IMPOSTO_RECOLHIDO", 12)})};

const Registro R17{"17", abertura({texto("NUMERO_EMPREGADOS", 6), texto("KWH_CONSUMIDOS", 7),
                                   texto("VALOR_RECOLHIDO_COFINS", 11), texto("VALOR_ICMS_ATIVO_7", 12),
                                   texto("VALOR_ICMS_ATIVO_12", 12), texto("VALOR_ICMS_ATIVO_17", 12),
                                   texto("VALOR_ICMS_USO_7", 12), texto("VALOR_ICMS_USO_12", 12)})};

const Registro R21{"21", abertura({texto("CRC_CONTABILISTA", 7), texto("UF_CONTABILISTA", 2),
                                   texto("NOME_CONTABILISTA", 35), texto("TIPO_LOGRADOURO_CONTABILISTA", 3),
                                   texto("ENDERECO_CONTABILISTA", 30), texto("UF_ENDERECO", 2)})};

const Registro R22{"22", abertura({texto("BAIRRO_LOGRADOURO", 16), texto("NUMERO_LOGRADOURO", 9),
                                   texto("TELEFONE_CONTABILISTA", 16), texto("CEP_CONTABILISTA", 8),
                                   texto("ENDERECO_CONTABILISTA", 5), texto("MUNICIPIO_CONTABILISTA", 30)})};

// ---- sources ----------------------------------------------------------------------------------

const std::string kMes = "make_date(CAST(:ANO AS int), CAST(:MES AS int), 1)";
const std::string kAbertura = " CAST(:ANO AS int) AS ano_referencia, CAST(:MES AS int) AS mes_referencia, ";

// The first eight digits of a state registration.
std::string inscricao(const std::string& coluna) {
    return "substr(norda.so_numero(" + coluna + "), 1, 8)";
}

// The company group's notes of the month in one direction, each row with the registration of its
// company, whether the books of that company print the tax of producers' notes, and the whole CFOP.
std::string notasDoMes(bool entrada) {
    const std::string data = entrada ? "GREATEST(x.data_saida_entrada, x.data_emissao)" : "x.data_emissao";
    return std::string("SELECT x.*, ") + inscricao("emp.inscricao_estadual") +
           " AS inscricao_empresa,"
           " COALESCE(pp.imprime_imposto_livros, 1) AS imprime_imposto_livros, TRUNC(x.cfop) AS cfop_inteiro"
           " FROM norda_fis." +
           (entrada ? "v_nota_entrada_icms" : "v_nota_saida_icms") +
           " x JOIN norda_fis.empresa emp ON emp.codigo_empresa = x.codigo_empresa"
           " LEFT JOIN norda_pec.parametros pp ON pp.codigo_empresa = x.codigo_empresa"
           " WHERE x.codigo_empresa IN (" +
           frame::SqlGrupoEmpresas() + ") AND date_trunc('month', " + data + ") = " + kMes;
}

std::string codigoDetalhamento(Sentido s) {
    return "COALESCE(d.codigo, " + dma::SqlCodigoSemTabela(s, "n.cfop_inteiro") + ")";
}

// The companies whose accountant declares: the heads of the run's company, or the company itself
// when it is nobody's branch.
const std::string kEmpresasContador =
    "SELECT f.codigo_empresa FROM norda_fis.filial f WHERE f.codigo_empresa_filial = :CODIGO_EMPRESA"
    " AND COALESCE(f.coligada, 0) = 0"
    " UNION SELECT CAST(:CODIGO_EMPRESA AS int) WHERE NOT EXISTS (SELECT 1 FROM norda_fis.filial f"
    " WHERE f.codigo_empresa_filial = :CODIGO_EMPRESA)";

// Of several rows that qualify, the newest fiscal year, then the lowest company code.
const char* kConfiguracaoMaisNova = " ORDER BY ce.data_inicio DESC NULLS LAST, ce.codigo_empresa LIMIT 1";

std::string sql00() {
    return "SELECT '00' AS tipo_registro, 'DMA  ' AS id_arquivo, 'O' AS inf_padrao,"
           " substr(norda.so_numero(ce.contador_cpf), 1, 11) AS cpf_responsavel,"
           " ce.contador_nome AS nome_responsavel, '2000' AS ano_layout"
           " FROM norda_fis.configuracao_exercicio ce"
           " JOIN norda_fis.empresa e ON e.codigo_empresa = ce.codigo_empresa"
           " JOIN norda_fin.cep c ON c.cep = e.cep JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade"
           " WHERE ce.codigo_empresa IN (" +
           frame::SqlEmpresasDeclarantes() + ")" + kConfiguracaoMaisNova;
}

std::string sql01() {
    return "SELECT '01' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual,"
           " 'N' AS retificacao, 'N' AS baixa_empresa, 'N' AS insc_unica, 'N' AS mudanca_condicao,"
           " to_char(" +
           kMes +
           ", 'DDMMYYYY') AS data_encerracao_balanco, e.razao_social,"
           // The seven-digit city code without the state's two; Barreiras' takes the code the state's
           // program knows it by.
           " substr(lpad(CAST(CASE ci.codigo_municipio_ibge WHEN 2903201 THEN 3202 ELSE ci.codigo_municipio_ibge"
           " END AS text), 7, '0'), 3, 5) AS codigo_municipio,"
           " '1511301' AS cnae, '51' AS codigo_inspetoria, 'N' AS consoladacao_periodo,"
           " count(*) OVER () AS quantidade_dma"
           " FROM norda_fis.empresa e JOIN norda_fin.cep c ON c.cep = e.cep"
           " JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade"
           // One establishment, one declaration: the companies of a group share its registration.
           " WHERE e.codigo_empresa = (" +
           frame::SqlEmpresaDeclarante() + ")";
}

// Notes whose state is known and has a region other than "DE".
const char* kEstadoComRegiao = " JOIN norda_mat.estado es ON es.uf = n.uf AND COALESCE(es.codigo_regiao_uf, 'DE') <> 'DE'";

std::string sql08() {
    return "SELECT '08' AS tipo_registro," + kAbertura +
           " n.inscricao_empresa AS inscricao_estadual, n.uf,"
           " SUM(n.valor_contabil) AS valor_contabil,"
           " SUM(CASE WHEN COALESCE(n.origem, ' ') <> 'FE' OR n.imprime_imposto_livros = 1"
           " THEN n.base_calculo_icms ELSE 0 END) AS base_icms,"
           " SUM(CASE WHEN n.valor_icms_outras > 0 THEN n.valor_icms_outras"
           " WHEN n.origem = 'FE' AND n.imprime_imposto_livros = 0 AND n.imprime_nota_devolucao = 0"
           " THEN n.total_item ELSE 0 END) AS outra,"
           " 0 AS icms_st_produtos_especificos, SUM(n.base_calculo_icms_st) AS icms_st_outros_produtos"
           " FROM (" +
           notasDoMes(true) + ") n" + kEstadoComRegiao +
           " WHERE COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'G')"
           " GROUP BY n.inscricao_empresa, n.uf ORDER BY n.inscricao_empresa, n.uf";
}

std::string sql09() {
    const std::string ba = "upper(n.uf) = 'BA'";
    return "SELECT '09' AS tipo_registro," + kAbertura +
           " n.inscricao_empresa AS inscricao_estadual, n.uf,"
           " SUM(CASE WHEN " +
           ba + " THEN 0 ELSE n.valor_contabil END) AS valor_contabil_nao_contr, SUM(CASE WHEN " + ba +
           " THEN n.valor_contabil ELSE 0 END) AS valor_contabil_contr, SUM(CASE WHEN " + ba +
           " THEN 0 ELSE n.base_calculo_icms END) AS base_calculo_nao_contribuinte, SUM(CASE WHEN " + ba +
           " THEN n.base_calculo_icms ELSE 0 END) AS base_calculo_contribuinte,"
           " SUM(n.valor_icms_outras) AS outra, SUM(n.base_calculo_icms_st) AS icms_st"
           " FROM (" +
           notasDoMes(false) + ") n" + kEstadoComRegiao +
           " WHERE COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'G') AND COALESCE(n.isenta_valor_contabil, 0) <> 1"
           " GROUP BY n.inscricao_empresa, n.uf ORDER BY n.inscricao_empresa, n.uf";
}

std::string sql10() {
    // A producer's note (FE) counts only when the books print its tax or its returns.
    const std::string livros = "(COALESCE(n.origem, ' ') <> 'FE' OR n.imprime_imposto_livros <> 0"
                               " OR n.imprime_nota_devolucao <> 0)";
    return "SELECT '10' AS tipo_registro," + kAbertura +
           " n.inscricao_empresa AS inscricao_estadual, 'E' AS status,"
           " CASE WHEN upper(n.uf) = 'BA' THEN 0 WHEN upper(n.uf) = 'EX' THEN 2 ELSE 1 END AS numero_detalhamento, " +
           codigoDetalhamento(Sentido::Entrada) +
           " AS tipo_detalhamento, SUM(n.valor_contabil) AS valor_contabil,"
           " SUM(CASE WHEN " +
           livros + " THEN n.base_calculo_icms ELSE 0 END) AS base_calculo, SUM(CASE WHEN " + livros +
           " THEN n.valor_icms_isentas ELSE 0 END) AS isenta, SUM(CASE WHEN " + livros +
           " THEN n.valor_icms_outras ELSE 0 END) AS outra"
           " FROM (" +
           notasDoMes(true) + ") n LEFT JOIN " + dma::SqlTabela(Sentido::Entrada, "d") +
           " ON d.cfop = n.cfop_inteiro"
           " WHERE COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'G') AND COALESCE(n.isenta_valor_contabil, 0) <> 1"
           " GROUP BY 4, 6, 7 ORDER BY 4, 6, 7";
}

std::string sql11() {
    return "SELECT '11' AS tipo_registro," + kAbertura +
           " n.inscricao_empresa AS inscricao_estadual, 'S' AS status,"
           " CASE WHEN n.uf IS NULL OR upper(n.uf) = 'BA' THEN 0 WHEN upper(n.uf) = 'EX' THEN 2 ELSE 1 END"
           " AS numero_detalhamento, " +
           codigoDetalhamento(Sentido::Saida) +
           " AS tipo_detalhamento, SUM(n.valor_contabil) AS valor_contabil,"
           " SUM(n.base_calculo_icms) AS base_calculo, SUM(n.valor_icms_isentas) AS isenta,"
           " SUM(n.valor_icms_outras) AS outra"
           " FROM (" +
           notasDoMes(false) + ") n LEFT JOIN " + dma::SqlTabela(Sentido::Saida, "d") +
           " ON d.cfop = n.cfop_inteiro"
           " WHERE COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'G') AND COALESCE(n.isenta_valor_contabil, 0) <> 1"
           " GROUP BY 4, 6, 7, n.codigo_empresa ORDER BY 4, 6, 7, n.codigo_empresa";
}

std::string sql13() {
    auto soma = [](const std::string& condicao) {
        return "SUM(CASE WHEN " + condicao + " THEN n.valor_contabil ELSE 0 END)";
    };
    return "SELECT '13' AS tipo_registro," + kAbertura +
           " r.inscricao_estadual, r.status, r.compra_ativo_imobilizado, r.aquisicao_material_uso,"
           " 0 AS transf_ativo_imobilizado, 0 AS transf_mat_uso_consumo, 0 AS entrada_retorno, r.outras,"
           " COALESCE(r.compra_ativo_imobilizado, 0) + COALESCE(r.aquisicao_material_uso, 0)"
           " + COALESCE(r.outras, 0) AS total"
           " FROM (SELECT n.inscricao_empresa AS inscricao_estadual, 'S' AS status, 1 AS ordem,"
           " 0 AS compra_ativo_imobilizado, 0 AS aquisicao_material_uso, " +
           soma("d.codigo = '07' OR n.cfop_inteiro IN (7551, 7553, 7556, 7930, 7949)") +
           " AS outras FROM (" + notasDoMes(false) + ") n LEFT JOIN " + dma::SqlTabela(Sentido::Saida, "d") +
           " ON d.cfop = n.cfop_inteiro"
           " WHERE COALESCE(n.isenta_valor_contabil, 0) <> 1 AND COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'R')"
           " GROUP BY n.inscricao_empresa"
           " UNION ALL SELECT n.inscricao_empresa, 'E', 2, " +
           soma("d.codigo = '07' OR n.cfop_inteiro = 3551") + ", " +
           soma("d.codigo = '08' OR n.cfop_inteiro = 3556") + ", " +
           soma("d.codigo = '09' OR n.cfop_inteiro IN (3553, 3930, 3949)") + " FROM (" + notasDoMes(true) +
           ") n LEFT JOIN " + dma::SqlTabela(Sentido::Entrada, "d") +
           " ON d.cfop = n.cfop_inteiro"
           " WHERE COALESCE(n.isenta_valor_contabil, 0) <> 1 AND COALESCE(n.situacao_nfe, ' ') NOT IN ('C', 'G')"
           " GROUP BY n.inscricao_empresa) r ORDER BY r.inscricao_estadual, r.ordem";
}

// The sum of the assessment's adjustment items of one kind, reversals left out.
std::string outrosDaApuracao(const char* tipo) {
    return std::string("(SELECT SUM(i.valor) FROM norda_fis.apuracao_icms_item i"
                       " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                       " WHERE i.id_apuracao_icms = a.id_apuracao_icms AND h.tipo = '") +
           tipo + "' AND COALESCE(h.estorno, 0) = 0)";
}

const char* kApuracao = " FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa"
                        " WHERE a.id_apuracao_icms = :ID_APURACAO_ICMS";

std::string sql14() {
    return "SELECT '14' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual, a.valor_saida AS tributado_saida, " + outrosDaApuracao("D") +
           " AS outras_saida, a.estorno_credito, a.valor_entrada AS tributado_entrada, " + outrosDaApuracao("C") +
           " AS outras_entrada, a.estorno_debito, a.saldo_credor_periodo_anterior AS saldo_credor_anterior" +
           kApuracao;
}

std::string sql15() {
    return "SELECT '15' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual, a.deducao AS cc_deducoes, a.imposto_recolher AS cc_imposto_recolher,"
           " a.total_debito AS imposto_debitado, a.total_credito AS imposto_creditado, a.saldo_devedor,"
           " a.saldo_credor_transportar AS saldo_credor, 0 AS diferenca_aliquota" +
           kApuracao;
}

std::string sql16() {
    return "SELECT '16' AS tipo_registro," + kAbertura +
           " r.inscricao_estadual, SUM(r.antecipacao) AS icms_st_antecipacao, SUM(r.retencao) AS icms_st_retencao,"
           " '000000000000' AS icms_import_ind, '000000000000' AS icms_import_imob,"
           " '000000000000' AS valor_indeferimento, '000000000000' AS imposto_recolhido"
           " FROM (SELECT n.inscricao_empresa AS inscricao_estadual, n.valor_icms_st,"
           " CASE WHEN COALESCE(n.situacao_nfe, ' ') IN ('C', 'G') THEN 0 ELSE n.valor_icms_st END AS antecipacao,"
           " 0 AS retencao FROM (" +
           notasDoMes(true) +
           ") n UNION ALL SELECT n.inscricao_empresa, n.valor_icms_st, 0,"
           " CASE WHEN COALESCE(n.situacao, ' ') IN ('C', 'R') THEN 0 ELSE n.valor_icms_st END FROM (" +
           notasDoMes(false) +
           ") n) r GROUP BY r.inscricao_estadual HAVING MAX(r.valor_icms_st) > 0 ORDER BY r.inscricao_estadual";
}

std::string sql17() {
    const std::string zeros12 = "'000000000000'";
    return "SELECT '17' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual, '000000' AS numero_empregados, '0000000' AS kwh_consumidos,"
           " '00000000000' AS valor_recolhido_cofins, " +
           zeros12 + " AS valor_icms_ativo_7, " + zeros12 + " AS valor_icms_ativo_12, " + zeros12 +
           " AS valor_icms_ativo_17, " + zeros12 + " AS valor_icms_uso_7, " + zeros12 +
           " AS valor_icms_uso_12 FROM norda_fis.empresa e WHERE e.codigo_empresa = (" +
           frame::SqlEmpresaDeclarante() + ")";
}

// The accountant's fiscal year of the month: begun by its first day, ending on a month's last day.
std::string contador() {
    return " FROM norda_fis.configuracao_exercicio ce"
           " JOIN norda_fis.empresa e ON e.codigo_empresa = ce.codigo_empresa"
           " LEFT JOIN norda_fin.cep c ON c.cep = norda.so_numero(ce.cep_escritorio_contabil)"
           " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade"
           " WHERE ce.codigo_empresa IN (" +
           kEmpresasContador + ") AND ce.data_inicio <= " + kMes +
           " AND CAST(ce.data_final AS date) = CAST(date_trunc('month', ce.data_final)"
           " + interval '1 month' - interval '1 day' AS date)" +
           kConfiguracaoMaisNova;
}

std::string sql21() {
    return "SELECT '21' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual, ce.contador_crc AS crc_contabilista, ci.uf AS uf_contabilista,"
           " ce.contador_nome AS nome_contabilista, '   ' AS tipo_logradouro_contabilista,"
           " ce.end_escritorio_contabil AS endereco_contabilista, ci.uf AS uf_endereco" +
           contador();
}

std::string sql22() {
    return "SELECT '22' AS tipo_registro," + kAbertura + inscricao("e.inscricao_estadual") +
           " AS inscricao_estadual, ce.bairro_escritorio_contabil AS bairro_logradouro,"
           " ce.num_escritorio_contabil AS numero_logradouro,"
           " norda.so_numero(ce.fone_escritorio_contabil) AS telefone_contabilista,"
           " norda.so_numero(ce.cep_escritorio_contabil) AS cep_contabilista,"
           " COALESCE(ci.codigo_gia, '0') AS endereco_contabilista, ci.nome AS municipio_contabilista" +
           contador();
}

} // namespace

TF_ExportacaoDMA::TF_ExportacaoDMA(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao,
                                   text::DateTime dataInicial, text::DateTime, const std::string& caminhoArquivo)
    : TF_Print_Form5(AOwner, "F_ExportacaoDMA"), v_CodigoEmpresa(CodigoEmpresa), v_idApuracaoIcms(IdApuracao),
      v_Ano(text::splitDateTime(dataInicial).year), v_Mes(text::splitDateTime(dataInicial).month),
      v_caminhoArquivo(text::Trim(caminhoArquivo)) {
    SetCaption("DMA");
    struct Fonte {
        db::Query& query;
        std::string sql;
        const char* nome;
    };
    for (Fonte& f : std::vector<Fonte>{{Q_Tipo00, sql00(), "Q_Tipo00"},
                                       {Q_Tipo01, sql01(), "Q_Tipo01"},
                                       {Q_Tipo08, sql08(), "Q_Tipo08"},
                                       {Q_Tipo09, sql09(), "Q_Tipo09"},
                                       {Q_Tipo10, sql10(), "Q_Tipo10"},
                                       {Q_Tipo11, sql11(), "Q_Tipo11"},
                                       {Q_Tipo13, sql13(), "Q_Tipo13"},
                                       {Q_Tipo14, sql14(), "Q_Tipo14"},
                                       {Q_Tipo15, sql15(), "Q_Tipo15"},
                                       {Q_Tipo16, sql16(), "Q_Tipo16"},
                                       {Q_Tipo17, sql17(), "Q_Tipo17"},
                                       {Q_Tipo21, sql21(), "Q_Tipo21"},
                                       {Q_Tipo22, sql22(), "Q_Tipo22"}}) {
        f.query.Name = f.nome;
        f.query.SQL.SetText(f.sql);
    }
}

void TF_ExportacaoDMA::GerarArquivo() {
    struct Linhas {
        db::Query& query;
        const Registro& registro;
    };
    const std::vector<Linhas> ordem{{Q_Tipo00, R00}, {Q_Tipo01, R01}, {Q_Tipo08, R08}, {Q_Tipo09, R09},
                                    {Q_Tipo10, R10}, {Q_Tipo11, R11}, {Q_Tipo13, R13}, {Q_Tipo14, R14},
                                    {Q_Tipo15, R15}, {Q_Tipo16, R16}, {Q_Tipo17, R17}, {Q_Tipo21, R21},
                                    {Q_Tipo22, R22}};
    Resultado = frame::ResultadoExportacao::Falhou;
    // Created first: a path the folder refuses fails with the file system's own reason.
    declaracoes::ArquivoDeclaracao arquivo(v_caminhoArquivo);

    for (const Linhas& l : ordem) {
        l.query.Close();
        for (const auto& [nome, valor] : {std::pair{"CODIGO_EMPRESA", v_CodigoEmpresa}, std::pair{"ANO", v_Ano},
                                          std::pair{"MES", v_Mes}, std::pair{"ID_APURACAO_ICMS", v_idApuracaoIcms}})
            if (db::Param* p = l.query.GetParams().FindParam(nome)) p->AsInteger(valor);
        l.query.Open();
    }
    for (const Linhas& l : ordem)
        for (l.query.First(); !l.query.Eof(); l.query.Next())
            arquivo.Linha(l.registro.Linha(l.query));

    // The count of establishment lines; zero without any, so the record keeps its seven characters.
    Q_Tipo01.First();
    const db::Variant quantidade =
        Q_Tipo01.Eof() ? db::Variant(0) : Q_Tipo01.FieldByName("QUANTIDADE_DMA").AsVariant();
    arquivo.Linha("99" + FixedFormat::number(5).format(declaracoes::ValorCampo(quantidade)));
    arquivo.Concluir();

    Resultado = frame::ResultadoExportacao::Gerado;
    ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
}

// The host's fiscal documents as the assessment and the files read them: the two item views and
// the columns they derive from each note's stored facts, on a small fixture month.
#include "platform/statereg/StateRegistration.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Fixture;
using testsupport::Situacao;

class DocumentosFiscaisTest : public testing::Test {
protected:
    // One row's columns joined with "|", read from the view of the note's direction.
    std::string linha(long nota, const std::string& colunas, bool saida) {
        return fx.sessao().value("SELECT concat_ws('|', " + colunas + ") FROM norda_fis." +
                                     (saida ? "v_nota_saida_icms" : "v_nota_entrada_icms") +
                                     " WHERE id_nota_fiscal = $1::numeric ORDER BY numero_item LIMIT 1",
                                 {std::to_string(nota)});
    }
    Fixture fx;
};

TEST_F(DocumentosFiscaisTest, NotesLandInTheGroupsAndSituationsOfTheirKind) {
    const int empresa = fx.empresa({.uf = "MS"});
    // A note issued under a special regime or a specific rule; a cancellation still wins.
    auto regimeEspecial = [&](long nota) {
        fx.sessao().exec(
            "UPDATE norda_nfe.nota_fiscal SET regime_especial_norma_especifica = 1 WHERE id_nota_fiscal = " +
            std::to_string(nota));
        return nota;
    };
    struct Caso {
        const char* oque;
        long nota;
        bool saida;
        const char*
            esperado; // REGISTRO_EFD|COD_SIT|SITUACAO_NFE|GERAREGISTROITEM|REGISTRO_50|REGISTRO_70|TIPO_REGISTRO_54
    };
    const Caso casos[] = {
        {"own NF-e sold in the state", fx.notaSaida().item().id(), true, "C100|00|A|0|1|0|I"},
        {"cancelled NF-e", fx.notaSaida({.situacao = Situacao::Cancelada}).item().id(), true, "C100|02|C|0|1|0|I"},
        {"denied NF-e", fx.notaSaida({.situacao = Situacao::Denegada}).item().id(), true, "C100|04|G|0|1|0|I"},
        {"voided number", fx.notaSaida({.situacao = Situacao::Inutilizada}).id(), true, "C100|05|I|0|1|0|I"},
        {"NF-e not sent yet", fx.notaSaida({.situacao = Situacao::Digitada}).item().id(), true, "C100|00|D|0|1|0|I"},
        {"complementary NF-e", fx.notaSaida({.finalidade = 2}).item().id(), true, "C100|06|A|0|1|0|C"},
        {"NFC-e", fx.notaSaida({.modelo = "65"}).item({.cfop = "5102"}).id(), true, "C100|00|A|0|0|0|I"},
        {"supplier's NF-e", fx.notaEntrada().item().id(), false, "C100|00|A|1|1|0|I"},
        {"NF-e the company issued on entry", fx.notaEntrada({.emitente = 0}).item().id(), false, "C100|00|A|0|1|0|I"},
        {"carrier's CT-e", fx.notaEntrada({.modelo = "57"}).item({.cst = "090"}).id(), false, "D100|00|A|0|0|1|I"},
        {"electricity bill", fx.notaEntrada({.modelo = "06"}).item({.cst = "090"}).id(), false, "C500|00|N|0|1|0|E"},
        {"cancelled paper note", fx.notaSaida({.modelo = "01", .situacao = Situacao::Cancelada}).item().id(), true,
         "C100|02|C|1|1|0|I"},
        {"fixed asset bought", fx.notaEntrada().item({.cfop = "1551"}).id(), false, "C100|00|A|1|1|0|A"},
        {"NF-e under a special regime", regimeEspecial(fx.notaSaida().item().id()), true, "C100|08|A|0|1|0|I"},
        {"complementary NF-e under a special regime", regimeEspecial(fx.notaSaida({.finalidade = 2}).item().id()), true,
         "C100|08|A|0|1|0|C"},
        {"cancelled NF-e under a special regime",
         regimeEspecial(fx.notaSaida({.situacao = Situacao::Cancelada}).item().id()), true, "C100|02|C|0|1|0|I"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(linha(c.nota,
                        "registro_efd, cod_sit, situacao_nfe, geraregistroitem, registro_50, registro_70, "
                        "tipo_registro_54",
                        c.saida),
                  c.esperado)
            << c.oque;
    for (const auto& c : casos)
        EXPECT_EQ(linha(c.nota, "codigo_empresa, situacao = situacao_nfe", c.saida), std::to_string(empresa) + "|t")
            << c.oque;
}

TEST_F(DocumentosFiscaisTest, AnInterstateSaleWithTaxSubstitutionCarriesItsTaxesAndStates) {
    fx.empresa({.uf = "MS"});
    const long nota = fx.notaSaida({.uf = "SP"})
                          .item({.quantidade = "100",
                                 .valorUnitario = "30.00",
                                 .cfop = "6401",
                                 .cst = "010",
                                 .baseSt = "4200.00",
                                 .aliquotaSt = "18"})
                          .item({.quantidade = "2", .valorUnitario = "50.00"})
                          .id();
    // 3000 at 12 % between the states; the substitute's share 4200 x 18 % less the own ICMS.
    EXPECT_EQ(linha(nota,
                    "uf, uf_empresa, cfop, aliquota_icms, base_calculo_icms, valor_icms, base_calculo_icms_st, "
                    "valor_icms_st, valor_contabil, registro_53, registro_54",
                    true),
              "SP|MS|6401|12.00|3000.00|360.00|4200.00|396.00|3396.00|1|1");
    // Note columns repeat on every line; the note total is the sum of the lines' accounting values.
    EXPECT_EQ(fx.sessao().value("SELECT string_agg(numero_item || ':' || cfop || ':' || valor_total, ',' ORDER BY "
                                "numero_item) FROM norda_fis.v_nota_saida_icms WHERE id_nota_fiscal = $1::numeric",
                                {std::to_string(nota)}),
              "1:6401:3496.00,2:6101:3496.00");
    EXPECT_EQ(linha(nota, "length(chave_acesso), substr(chave_acesso, 1, 2), substr(chave_acesso, 21, 2)", true),
              "44|50|55");
}

TEST_F(DocumentosFiscaisTest, ParticipantsComeWithValidNumbersAndARealCity) {
    fx.empresa({.uf = "MS"});
    for (const char* uf : {"MS", "SP", "GO", "PR", "MT"}) {
        const long cliente = fx.entidade({.uf = uf});
        const auto r = fx.sessao().column(
            "SELECT e.rg_inscricao || '|' || e.cpf_cnpj || '|' || c.codigo_municipio_ibge || '|' || c.uf"
            "  FROM norda_ven.entidade e JOIN norda_fin.cidade c USING (id_cidade) WHERE e.codigo_entidade = "
            "$1::numeric",
            {std::to_string(cliente)});
        ASSERT_EQ(r.size(), 1u) << uf;
        const std::string ie = r[0].substr(0, r[0].find('|'));
        EXPECT_TRUE(statereg::isValid(ie, uf)) << uf << " " << ie;
        EXPECT_EQ(r[0].substr(r[0].size() - 2), uf);
    }
    const long pessoa = fx.entidade({.tipo = 'F'});
    EXPECT_EQ(fx.sessao().value("SELECT length(cpf_cnpj) || '|' || coalesce(rg_inscricao, '-') FROM norda_ven.entidade "
                                "WHERE codigo_entidade = $1::numeric",
                                {std::to_string(pessoa)}),
              "11|-");
}

TEST_F(DocumentosFiscaisTest, ItemNotaReadsAndUpdatesTheThreeItemTables) {
    fx.empresa();
    const long venda = fx.notaSaida().item().item({.servico = true}).id();
    const long compra = fx.notaEntrada().item().id();
    const testsupport::OtherSession::Params notas{std::to_string(venda), std::to_string(compra)};
    EXPECT_EQ(fx.sessao().value("SELECT string_agg(tableoid::regclass::text, ',' ORDER BY id_item_nota) FROM "
                                "norda_nfe.item_nota WHERE id_nota_fiscal IN ($1::numeric, $2::numeric)",
                                notas),
              "norda_ven.item_saida_produto,norda_mat.item_nota_servico,norda_mat.item_entrada");
    fx.sessao().exec("UPDATE norda_nfe.item_nota SET cod_ajuste_icms_desonerado = 'MS020001' WHERE id_nota_fiscal IN "
                     "($1::numeric, $2::numeric)",
                     notas);
    EXPECT_EQ(
        fx.sessao().value("SELECT (SELECT count(*) FROM norda_ven.item_saida_produto WHERE cod_ajuste_icms_desonerado "
                          "IS NOT NULL) || '|' || (SELECT count(*) FROM norda_mat.item_nota_servico WHERE "
                          "cod_ajuste_icms_desonerado IS NOT NULL) || '|' || (SELECT count(*) FROM "
                          "norda_mat.item_entrada WHERE cod_ajuste_icms_desonerado IS NOT NULL)"),
        "1|1|1");
    // The union holds no rows of its own.
    EXPECT_THROW(fx.sessao().exec("INSERT INTO norda_nfe.item_nota (id_nota_fiscal, numero_item, cfop) VALUES "
                                  "($1::numeric, 9, 5101)",
                                  {std::to_string(venda)}),
                 std::runtime_error);
    // A service line is of Sintegra type L.
    EXPECT_EQ(fx.sessao().value("SELECT string_agg(tipo_registro_54, '' ORDER BY numero_item) FROM "
                                "norda_fis.v_nota_saida_icms WHERE id_nota_fiscal = $1::numeric",
                                {std::to_string(venda)}),
              "IL");
}

TEST_F(DocumentosFiscaisTest, TextFunctions) {
    struct Caso {
        const char* sql;
        const char* esperado;
    };
    const Caso casos[] = {
        {"norda.so_numero('47.391.258/0001-20')", "47391258000120"},
        {"norda.so_caracter('AB-12.3c')", "AB-.c"},
        {"norda.tira_acento('AÇÚCAR Não Está Ótimo — ok')", "ACUCAR Nao Esta Otimo — ok"},
        {"norda.tira_acento('ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ áàâãäéèêëíìîïóòôõöúùûüçñýÿ')",
         "AAAAAEEEEIIIIOOOOOUUUUCNY aaaaaeeeeiiiiooooouuuucnyy"},
        {"norda.tira_acento('Plain text, — º')", "Plain text, — º"},
        {"coalesce(norda.tira_acento(NULL), '<null>')", "<null>"},
        {"norda.sem_acento('Coração — ºC')", "Coracao    C"},
        {"norda.retira_espacos(' 1 A ')", "1A"},
        {"norda.retira_espacos_enter(E'12 3\\r\\n4\\t5')", "12345"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fx.sessao().value(std::string("SELECT ") + c.sql), c.esperado) << c.sql;
}

// The CT-e stand-ins of the 2012 files. The access key: 44 digits in the published order (state's
// IBGE code, AAMM, CNPJ, model, series, number, form of issue, code, check digit), the digit
// computed here again by modulus 11; the same bill gives the same key; a part that does not fit or
// is missing gives no key. The voided numbers: each of the period (its last day whole), of every
// company, and their ranges under the materials schema's name.
TEST_F(DocumentosFiscaisTest, TheCteAccessKeyAndVoidedNumbers) {
    const int empresa = fx.empresa({.uf = "MS", .cnpj = "47391258000120"});
    const std::string e = std::to_string(empresa);
    const auto chave = [&](const std::string& args) {
        return fx.sessao().value("SELECT coalesce(norda_nfe.chave_acesso_cte(" + args + "), '<null>')");
    };
    const auto digito = [](const std::string& k43) {
        int soma = 0;
        for (int i = 0; i < 43; ++i)
            soma += (k43[42 - i] - '0') * (2 + i % 8);
        return soma % 11 < 2 ? 0 : 11 - soma % 11;
    };
    EXPECT_EQ(fx.sessao().value("SELECT norda.codigo_uf_ibge('ms')"), "50");
    EXPECT_EQ(fx.sessao().value("SELECT coalesce(norda.codigo_uf_ibge('XX')::text, '<null>')"), "<null>");
    int digitosZero = 0;
    for (int id = 1; id <= 40; ++id) {
        const std::string k = chave("norda.codigo_uf_ibge('MS'), timestamp '2012-09-14', " + e + ", 57, '1', 1207, " +
                                    std::to_string(id));
        ASSERT_EQ(k.size(), 44u) << k;
        ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
        EXPECT_EQ(k.substr(0, 35), "50120947391258000120570010000012071") << k;
        EXPECT_EQ(k.substr(35, 8), std::string(8 - std::to_string(id).size(), '0') + std::to_string(id));
        EXPECT_EQ(k[43] - '0', digito(k.substr(0, 43))) << k;
        digitosZero += k[43] == '0';
    }
    // Remainders 0 and 1 (digit 0) are among the forty.
    EXPECT_GT(digitosZero, 0);
    EXPECT_EQ(chave("50, timestamp '2012-09-14', " + e + ", 57, '1', 1207, 3"),
              chave("50, timestamp '2012-09-14 18:00', " + e + ", 57, '001', 1207, 3"));
    EXPECT_EQ(chave("50, timestamp '2012-09-14', " + e + ", 57, NULL, 1207, 3").substr(22, 3), "000");
    for (const std::string& semChave : std::vector<std::string>{
             "NULL, timestamp '2012-09-14', " + e + ", 57, '1', 1207, 3", "50, NULL, " + e + ", 57, '1', 1207, 3",
          "50, timestamp '2012-09-14', " + e + ", 57, '1', NULL, 3",
          "50, timestamp '2012-09-14', " + e + ", 57, '1', 1000000000, 3",
          "50, timestamp '2012-09-14', " + e + ", 57, '1234', 1207, 3",
          "50, timestamp '2012-09-14', 999999, 57, '1', 1207, 3"})
        EXPECT_EQ(chave(semChave), "<null>") << semChave;

    const int outra = fx.empresa({.uf = "MS"});
    fx.sessao().exec("INSERT INTO norda_fis.inutilizacao_cte (codigo_empresa, serie, numero, data_criacao) VALUES"
                     " ($1::int, '1', '9', '2012-08-31 23:59'), ($1::int, '1', '10', '2012-09-01'),"
                     " ($1::int, '1', '11', '2012-09-01'), ($1::int, '1', '12', '2012-09-30 23:59'),"
                     " ($2::int, '2', '5', '2012-09-10'), ($1::int, '1', '13', '2012-10-01')",
                     {e, std::to_string(outra)});
    EXPECT_EQ(fx.sessao().column("SELECT concat_ws('|', codigo_empresa = $1::int, serie, numero)"
                                 "  FROM pkg_inutilizacao_cte.ppl_inutilizacao_cte(timestamp '2012-09-01',"
                                 "                                                 timestamp '2012-09-30')"
                                 " WHERE codigo_empresa IN ($1::int, $2::int)",
                                 {e, std::to_string(outra)}),
              (std::vector<std::string>{"t|1|10", "t|1|11", "t|1|12", "f|2|5"}));
    EXPECT_EQ(fx.sessao().column("SELECT concat_ws('|', serie, numero_inicial, numero_final, data_criacao)"
                                 "  FROM norda_mat.inutilizacao_cte WHERE codigo_empresa = $1::int"
                                 " ORDER BY data_criacao, numero_inicial",
                                 {e}),
              (std::vector<std::string>{"1|9|9|2012-08-31 23:59:00", "1|10|11|2012-09-01 00:00:00",
                                        "1|12|12|2012-09-30 23:59:00", "1|13|13|2012-10-01 00:00:00"}));
}

// The payment and freight indicators the host stored for the files up to 2011 reach both halves of
// the item view as stored.
TEST_F(DocumentosFiscaisTest, TheStoredPaymentAndFreightIndicatorsReachBothViews) {
    fx.empresa({.uf = "MS"});
    const long venda = fx.notaSaida().item().id();
    const long compra = fx.notaEntrada().item().id();
    fx.sessao().exec("UPDATE norda_nfe.nota_fiscal SET ind_pgto = CASE id_nota_fiscal WHEN $1::numeric THEN '1' END,"
                     " identificador_frete = CASE id_nota_fiscal WHEN $1::numeric THEN '2' ELSE '9' END"
                     " WHERE id_nota_fiscal IN ($1::numeric, $2::numeric)",
                     {std::to_string(venda), std::to_string(compra)});
    EXPECT_EQ(linha(venda, "ind_pgto, identificador_frete", true), "1|2");
    EXPECT_EQ(linha(compra, "coalesce(ind_pgto, '<null>'), identificador_frete", false), "<null>|9");
}

} // namespace

namespace {

// A generated month: its kinds, situations and groups, the same documents for the same size.
class GeradorTest : public DocumentosFiscaisTest {
protected:
    // What the month holds, without the ids a run draws from the sequences.
    std::string conteudo(int empresa) {
        return fx.sessao().value(
            "SELECT md5(string_agg(concat_ws('|', tipo_documento, modelo, serie, documento, data_emissao, "
            "data_saida_entrada, id_entidade, chave_acesso, cod_sit, numero_item, codigo_produto, codigo_material, "
            "cfop, "
            "cst_icms, quantidade, total_item, valor_icms, valor_icms_st, valor_contabil), ',' ORDER BY "
            "tipo_documento, "
            "modelo, serie, documento, id_entidade, numero_item))"
            "  FROM norda_fis.v_nota_item_icms WHERE codigo_empresa = $1::int",
            {std::to_string(empresa)});
    }
};

TEST_F(GeradorTest, AMonthHoldsTheLinesAskedForInNotesOfEveryKind) {
    const int empresa = fx.empresa({.uf = "MS"});
    const std::string e = std::to_string(empresa);
    EXPECT_EQ(fx.sessao().value("SELECT string_agg(tipo, ',' ORDER BY tipo) || '=' || sum(itens) FROM "
                                "demo.gera_mes($1::int, DATE '2024-03-01', 2000)",
                                {e}),
              "CI,CT,DE,DV,EE,NC,VD,VE,VI=2000");
    const auto grupos = fx.sessao().column(
        "SELECT registro_efd || ':' || modelo || ':' || cod_sit || ':' || count(DISTINCT id_nota_fiscal)"
        "  FROM norda_fis.v_nota_item_icms WHERE codigo_empresa = $1::int AND cod_sit <> '00'"
        " GROUP BY registro_efd, modelo, cod_sit ORDER BY 1",
        {e});
    EXPECT_EQ(grupos, (std::vector<std::string>{"C100:55:02:1", "C100:55:04:1"})); // one cancelled, one denied
    EXPECT_EQ(fx.sessao().value("SELECT string_agg(DISTINCT registro_efd || '/' || modelo, ',') FROM "
                                "norda_fis.v_nota_item_icms WHERE codigo_empresa = $1::int",
                                {e}),
              "C100/55,C100/65,C500/06,D100/57");
    // Interstate sales with ST, sales to consumers of other states with DIFAL, purchases with the rate difference.
    EXPECT_EQ(
        fx.sessao().value("SELECT (count(*) FILTER (WHERE cfop = 6401 AND valor_icms_st > 0) > 0)::text || "
                          "(count(*) FILTER (WHERE cfop = 6107 AND valor_icms_inter_uf_destino > 0) > 0)::text || "
                          "(count(*) FILTER (WHERE cfop = 2556 AND valor_icms_diferencial > 0) > 0)::text || "
                          "(count(*) FILTER (WHERE finalidade = 4) > 0)::text"
                          "  FROM norda_fis.v_nota_item_icms WHERE codigo_empresa = $1::int",
                          {e}),
        "truetruetruetrue");
    // Every participant of a note lives at a real city and every state registration is valid.
    for (const auto& r :
         fx.sessao().column("SELECT DISTINCT en.uf || '|' || en.rg_inscricao FROM norda_nfe.nota_fiscal n "
                            "JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade "
                            "WHERE n.codigo_empresa = $1::int AND en.rg_inscricao IS NOT NULL",
                            {e}))
        EXPECT_TRUE(statereg::isValid(r.substr(3), r.substr(0, 2))) << r;
}

TEST_F(GeradorTest, TheSameSizeGivesTheSameMonthAndARunReplacesTheMonth) {
    const int empresa = fx.empresa();
    const std::string e = std::to_string(empresa);
    fx.sessao().exec("SELECT count(*) FROM demo.gera_mes($1::int, DATE '2024-06-01', 700)", {e});
    const std::string primeira = conteudo(empresa);
    fx.sessao().exec("SELECT count(*) FROM demo.gera_mes($1::int, DATE '2024-06-01', 700)", {e});
    EXPECT_EQ(conteudo(empresa), primeira);
    EXPECT_EQ(fx.sessao().value("SELECT count(*) FROM norda_nfe.item_nota i JOIN norda_nfe.nota_fiscal n USING "
                                "(id_nota_fiscal) WHERE n.codigo_empresa = $1::int",
                                {e}),
              "700");
    fx.sessao().exec("SELECT count(*) FROM demo.gera_mes($1::int, DATE '2024-06-01', 701)", {e});
    EXPECT_NE(conteudo(empresa), primeira);
    EXPECT_THROW(fx.sessao().exec("SELECT count(*) FROM demo.gera_mes(987654, DATE '2024-06-01', 10)"),
                 std::runtime_error);
    EXPECT_THROW(fx.sessao().exec("SELECT count(*) FROM demo.gera_mes($1::int, DATE '2024-06-01', 0)", {e}),
                 std::runtime_error);
}

// Every electronic note of a generated month carries the key of its issue: 44 digits, the state,
// year and month of issue, the issuer's CNPJ, the model, series and number the note holds, and the
// check digit of modulus 11. What comes in at the month's start was issued in the month before.
TEST_F(GeradorTest, EveryElectronicNoteCarriesTheKeyOfItsOwnIssue) {
    const int empresa = fx.empresa({.uf = "MS"});
    const std::string e = std::to_string(empresa);
    fx.sessao().exec("SELECT count(*) FROM demo.gera_mes($1::int, DATE '2024-03-01', 2000)", {e});
    const auto notas = fx.sessao().column(
        "SELECT concat_ws('|', n.documento, coalesce(n.chave_acesso, ''), lpad(s.codigo_ibge::text, 2, '0'),"
        "       to_char(n.data_emissao, 'YYMM'), lpad(norda.so_numero(CASE n.emitente WHEN 0 THEN e.cgc"
        "                                                               ELSE en.cpf_cnpj END), 14, '0'),"
        "       n.modelo, lpad(coalesce(nullif(norda.so_numero(n.serie), ''), '0'), 3, '0'),"
        "       lpad(norda.so_numero(n.documento), 9, '0'))"
        "  FROM norda_nfe.nota_fiscal n"
        "  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
        "  LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
        "  JOIN norda_mat.estado s ON s.uf = CASE n.emitente WHEN 0 THEN e.uf ELSE en.uf END"
        " WHERE n.codigo_empresa = $1::int AND n.modelo IN ('55', '65', '57')",
        {e});
    ASSERT_GT(notas.size(), 100u);
    int doMesAnterior = 0;
    for (const auto& linha : notas) {
        std::vector<std::string> c;
        for (std::size_t i = 0, j; i <= linha.size(); i = j + 1) {
            j = linha.find('|', i);
            if (j == std::string::npos) j = linha.size();
            c.push_back(linha.substr(i, j - i));
        }
        ASSERT_EQ(c.size(), 8u) << linha;
        const std::string& k = c[1];
        ASSERT_EQ(k.size(), 44u) << linha;
        ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << linha;
        EXPECT_EQ(k.substr(0, 2), c[2]) << linha;
        EXPECT_EQ(k.substr(2, 4), c[3]) << linha;
        EXPECT_EQ(k.substr(6, 14), c[4]) << linha;
        EXPECT_EQ(k.substr(20, 2), c[5]) << linha;
        EXPECT_EQ(k.substr(22, 3), c[6]) << linha;
        EXPECT_EQ(k.substr(25, 9), c[7]) << linha;
        int soma = 0;
        for (int i = 0; i < 43; ++i)
            soma += (k[42 - i] - '0') * (2 + i % 8);
        const int dv = soma % 11 < 2 ? 0 : 11 - soma % 11;
        EXPECT_EQ(k[43] - '0', dv) << linha;
        doMesAnterior += c[3] == "2402";
    }
    EXPECT_GT(doMesAnterior, 0); // the case the key's month must follow
}

TEST_F(DocumentosFiscaisTest, ABranchSharesItsHeadOfficesNumbersAndIsRecordedAsOne) {
    const int matriz = fx.empresa({.uf = "MS"});
    const int filial = fx.empresa({.matriz = matriz});
    EXPECT_EQ(fx.sessao().value("SELECT count(DISTINCT cgc || inscricao_estadual) FROM norda_fis.empresa WHERE "
                                "codigo_empresa IN ($1::int, $2::int)",
                                {std::to_string(matriz), std::to_string(filial)}),
              "1");
    EXPECT_EQ(fx.sessao().value("SELECT codigo_empresa FROM norda_fis.filial WHERE codigo_empresa_filial = $1::int",
                                {std::to_string(filial)}),
              std::to_string(matriz));
}

// The ICMS of a stock note without item lines comes from its tax rows: only the taxed ICMS rows
// count for the base, the tax and the rate; the accounting value of a CFOP and rate takes every
// ICMS row of them, of the company's notes of the period alone.
TEST_F(DocumentosFiscaisTest, AStockNotesIcmsComesFromItsTaxedIcmsRows) {
    const int empresa = fx.empresa({.uf = "MS"});
    const int outra = fx.empresa({.uf = "MS"});
    const std::string venda = std::to_string(fx.notaSaida({.empresa = empresa, .emissao = "2011-12-05"}).id());
    const std::string compra = std::to_string(fx.notaEntrada({.empresa = empresa, .emissao = "2011-12-05"}).id());
    const std::string vazia = std::to_string(fx.notaSaida({.empresa = empresa, .emissao = "2011-12-06"}).id());
    fx.sessao().exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES ($1::numeric), ($2::numeric)",
                     {venda, vazia});
    fx.sessao().exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada) VALUES ($1::numeric)", {compra});
    // tax kind, taxation, CFOP, rate, base, tax: two taxed rows, an exempt one, one of IPI
    const char* linhas = "(1, 1, 6101, 12, 1000.00, 120.00), (1, 1, 6101, 7, 500.00, 35.00), "
                         "(1, 2, 6101, NULL, 300.00, 0), (2, 1, 6101, 10, 1000.00, 100.00)";
    fx.sessao().exec(std::string("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, "
                                 "codigo_tipo_tributacao, codigo_natureza_operacao, aliquota, base_calculo, "
                                 "imposto_debitado) SELECT $1::numeric, v.* FROM (VALUES ") +
                         linhas + ") v",
                     {venda});
    fx.sessao().exec(std::string("INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, "
                                 "codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, aliquota, "
                                 "base_calculo, imposto_creditado) SELECT $1::numeric, v.* FROM (VALUES ") +
                         linhas + ") v",
                     {compra});
    EXPECT_EQ(
        fx.sessao().value("SELECT concat_ws('|', norda_fis.base_icms($1::numeric), norda_fis.valor_icms($1::numeric), "
                          "norda_fis.aliquota_icms($1::numeric))",
                          {venda}),
        "1500.00|155.00|12.00");
    EXPECT_EQ(fx.sessao().value("SELECT concat_ws('|', norda_mat.f_base_icms($1::numeric), "
                                "norda_mat.f_valor_icms($1::numeric), norda_mat.f_aliquota_icms($1::numeric))",
                                {compra}),
              "1500.00|155.00|12.00");
    EXPECT_EQ(
        fx.sessao().value("SELECT concat_ws('|', norda_fis.base_icms($1::numeric), norda_fis.valor_icms($1::numeric), "
                          "norda_fis.aliquota_icms($1::numeric))",
                          {vazia}),
        "0|0|0");

    struct Caso {
        const char* oque;
        const char* inicio;
        const char* fim;
        int empresa;
        const char* cfop;
        const char* aliquota; // empty: none
        const char* esperado;
    };
    const Caso casos[] = {
        {"the rows taxed at 12 %", "2011-12-01", "2011-12-31", empresa, "6101", "12", "1000.00"},
        {"the rows taxed at 7 %", "2011-12-01", "2011-12-31", empresa, "6101", "7", "500.00"},
        {"the exempt row, without a rate", "2011-12-01", "2011-12-31", empresa, "6101", "", "300.00"},
        {"the exempt row, rate 0", "2011-12-01", "2011-12-31", empresa, "6101", "0", "300.00"},
        {"another CFOP", "2011-12-01", "2011-12-31", empresa, "5101", "12", "0"},
        {"another company", "2011-12-01", "2011-12-31", outra, "6101", "12", "0"},
        {"a period ending the day before", "2011-12-01", "2011-12-04", empresa, "6101", "12", "0"},
        {"a period of that day alone", "2011-12-05", "2011-12-05", empresa, "6101", "12", "1000.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fx.sessao().value("SELECT pkg_nota_saida.valor_contabil_cfop_aliquota($1::timestamp, $2::timestamp, "
                                    "$3::numeric, $4::numeric, $5::numeric, nullif($6, '')::numeric)",
                                    {c.inicio, c.fim, std::to_string(c.empresa), c.cfop, venda, c.aliquota}),
                  c.esperado)
            << c.oque;
}

} // namespace

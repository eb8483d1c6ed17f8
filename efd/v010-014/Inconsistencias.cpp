#include "efd/v010-014/Inconsistencias.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoE_316.h"

// Every list carries its title, its four column captions, the values and how many equal rows were
// found; equal rows are one line. The notes are the run's company scope's of the run's period, as
// the checks that list them read them. The lists keep together by the code column's caption (the
// registrations, then the incoming notes, then the ECF notes), each by its code, then its name.
std::string SqlInconsistenciasEFD010(const efd::Layout& l) {
    const bool difal = l.tem("Q_ValidaRegistroC197");
    std::string sql = R"(
SELECT relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf,
       codigo, nome, rg_inscricao, uf, count(*) AS contador
  FROM (SELECT 'Inconsistências Inscrição Estadual' AS relatorio,
               'Código' AS coluna_codigo, 'Nome' AS coluna_nome, 'Inscrição' AS coluna_detalhe,
               'UF' AS coluna_uf,
               CAST(e.codigo_entidade AS varchar) AS codigo, CAST(e.nome AS varchar) AS nome,
               CAST(e.rg_inscricao AS varchar) AS rg_inscricao, CAST(e.uf AS varchar) AS uf
          FROM norda.clausula_in c
          JOIN norda_ven.entidade e ON e.id_entidade = c.numero
         WHERE c.chave = 7
)";
    if (l.temRecurso(kInconsistenciasNcm))
        sql += R"(        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(m.codigo_material AS varchar), CAST(m.nome AS varchar), CAST(NULL AS varchar),
               CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_mat.material m ON m.codigo_material = c.numero
         WHERE c.chave = 8
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(i.codigo_material AS varchar), CAST(i.descricao AS varchar), CAST(NULL AS varchar),
               CAST(NULL AS varchar)
          FROM norda_nfe.nota_fiscal n
          JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal
          JOIN norda_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada
         WHERE n.codigo_empresa IN ()" + efd316::SqlEscopo() + R"()
           AND n.tipo_documento = 0 AND ce.gera_registro_0200 = 1
           AND greatest(n.data_saida_entrada, n.data_emissao) >= CAST(:data_inicial AS timestamp)
           AND greatest(n.data_saida_entrada, n.data_emissao) < CAST(:data_final AS timestamp) + interval '1 day'
           AND nullif(translate(i.codigo_ncm, ' .', ''), '') IS NULL
           AND i.descricao IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 9)
           -- Tested once first: with no description listed the month's incoming items are not walked.
           AND EXISTS (SELECT 1 FROM norda.clausula_in k WHERE k.chave = 9)
)";
    sql += R"(        UNION ALL
        SELECT 'Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF',
               'Número Nota Saída', 'Serie Nota ', ' ', ' ',
               CAST(n.documento AS varchar), CAST(n.serie AS varchar), CAST(NULL AS varchar), ' '
          FROM norda.clausula_in c
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = c.numero
         WHERE c.chave = 12
           AND n.codigo_empresa IN ()" + efd316::SqlEscopo() + R"()
           AND n.data_emissao >= CAST(:data_inicial AS timestamp)
           AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'
)";
    if (difal)
        sql += R"(        UNION ALL
        SELECT 'Notas de Entrada com Diferencial de Alíquota aonde na Categoria não está Parametrizado o Código de Ajuste',
               'Nota Entrada', 'Serie Nota', 'Categoria Entrada', ' ',
               CAST(n.documento AS varchar), CAST(n.serie AS varchar),
               CAST(n.sequencial_categoria_entrada AS varchar), ' '
          FROM norda.clausula_in c
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = c.numero
         WHERE c.chave = 16
           AND n.codigo_empresa IN ()" + efd316::SqlEscopo() + R"()
           AND n.data_saida_entrada >= CAST(:data_inicial AS timestamp)
           AND n.data_saida_entrada < CAST(:data_final AS timestamp) + interval '1 day'
)";
    sql += efd316::SqlAjustesSemCodigo();
    sql += efd316::SqlContasSemCadastro();
    sql += efd316::SqlExportacoesSemNotas();
    sql += R"(       ) l
 GROUP BY relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf, codigo, nome, rg_inscricao, uf
 ORDER BY coluna_codigo, relatorio, codigo, nome, rg_inscricao, uf
)";
    return l.expande(sql);
}

#include "efd/v002-004/Leiaute003.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/BlocosDEGH1_203.h"

#include <string>

namespace efd003 {

namespace {

using F = text::FieldFormat;

// 1710: the cancelled electronic notes of the file's companies issued in the period in contingency
// (forms 2 and 5) that feed C100, one line per number, whatever 1700 range it falls in.
std::string sqlRegistro1710() {
    return "SELECT '1710' AS reg, min(x.numero) AS num_doc_ini, x.numero AS num_doc_fin"
           "  FROM (SELECT CAST(n.documento AS numeric) AS numero FROM norda_nfe.nota_fiscal n" +
           efd203::ComCategoria("n") +
           "         WHERE " + efd203::DaEmpresas("n.codigo_empresa") +
           "           AND n.modelo = '55' AND n.tipo_emissao IN (2, 5) AND n.documento ~ '^[0-9]+$'"
           "           AND " + efd203::ComChave("c100") + " AND " + efd203::NoPeriodo("n") +
           "           AND norda_nfe.situacao_nfe(n) = 'C') x"
           " GROUP BY x.numero ORDER BY x.numero";
}

} // namespace

void fontesBlocosCD1(efd::Layout& l) {
    // The C110 group (C110, its C113 and C115 lines) only under a note a third party issued; C115
    // follows C113 directly, as C114 is not in this layout.
    for (const char* fonte : {"Q_RegistroC110", "Q_RegistroC113", "Q_RegistroC115"})
        if (l.tem(fonte))
            l.condicaoAdicional(fonte, [](efd::Execucao& e) {
                return e.Coluna("Q_RegistroC100", "IND_EMIT").toString() == "1";
            });

    // D590 points to the bill's complementary text by its 0460 code.
    l.recurso(efd203::kD590CodigoObservacao);
    // D500 points to the bill's text for the tax authority, which 0450 declares.
    l.recurso(efd203::kD500TextoFisco);

    // The 1710 lines follow every 1700 line, each bound to the period alone.
    efd::Registro r1710 = efd::Registro::de("1710", "Q_Registro1710", sqlRegistro1710(),
                                            efd::Campos::formatados({F::text(), F::plain(), F::plain()}));
    r1710.parametros = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    l.filhos("Q_Registro1700", {});
    l.com(r1710);
    l.depois("Q_Registro1700", efd::Passo::registro("Q_Registro1710"));
}

} // namespace efd003

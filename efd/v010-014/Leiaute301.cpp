#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd301 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd303::Leiaute303());
    l.nome = "3.0.1";
    l.codVer("013");
    // Records the 2019 layout has not: the establishment's class (0002), an item's former
    // descriptions (0205), the transport documents' adjustments (D197), the processes, documents
    // and information of an adjustment of the assessment (E112, E113, E115) and the export
    // memoranda (1110).
    for (const char* fonte : {"Q_Registro0002", "Q_Registro0205", "Q_RegistroD197", "Q_RegistroE112",
                              "Q_RegistroE113", "Q_RegistroE115", "Q_Registro1110"})
        l.sem(fonte);
    // E113's pre-pass names its participants and items; without E113 it has nothing to read.
    l.semPasso(efd316::kPrePassoE113);
    // The rate-difference check of block D came with D197.
    l.sem("Q_ValidaRegistroD197").semPasso("Q_ValidaRegistroD197");
    l.chaves({2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // 0150: a note's participant other than a legal person has no registration, incoming or outgoing.
    l.recurso(efd316::k0150ProdutorDaEntrada, false);
    // 0200: without D197 no item of a D100 note's adjusted observations.
    l.recurso(efd316::k0200AjustesD197, false);
    // D100: an outgoing document's cities are the company's and the note's, whatever its CT-e says.
    l.recurso(efd316::kD100MunicipiosDoCte, false);
    // C197: a purchase's rate difference is always other values, whatever the company counts it as.
    l.recurso(efd316::kC197DifalPelaEmpresa, false).recurso(efd316::kC197DifalEmOutros);
    // E111 lists every adjustment item of the assessment in the order of their histories, whatever
    // their reporting flag, the funds' among them (no E115); E110 sums those lines, and E116 pays
    // every fund item they list. The rate differences C197 books as other values are no special
    // debit, so E116 pays none of them.
    l.recurso(efd316::kE111ItensReportados, false).recurso(efd316::kE116FundosReportados, false);
    // The stored inventory keeps every warehouse of the stock, own ones too, and its ownership as numbers.
    l.recurso(efd316::kInventarioCadaAlmoxarifado);
    // C113 lists a cattle settlement's producer notes of model 7 too.
    l.recurso(efd316::kC113ProdutorSemModelo7, false);
    // 1400: a producer's note at the supplier's city alone, by that city's GIA code.
    l.recurso(efd316::k1400CidadeDaPropriedade, false);
    // 1100: NAT_EXP 0 and NRO_RE and DT_RE filled, whatever the declaration's type.
    l.recurso(efd316::k1100NaturezaDaExportacao, false);
    efd316::ReconstroiFontes(l);
    // The published 2019 layout's shape of records whose fields 2020 added at their end: G130 without
    // NUM_DA, G140 without the quantity, unit and ICMS values of the item, 1010 without
    // IND_REST_RESSARC_COMPL_ICMS, C500 up to COD_GRUPO_TENSAO (without the electronic bill's key,
    // purpose and reference, the destination and the account).
    l.semCampo("Q_RegistroG130", "NUM_DA");
    for (const char* campo : {"CHV_DOCE", "FIN_DOCE", "CHV_DOCE_REF", "IND_DEST", "COD_MUN_DEST", "COD_CTA"})
        l.semCampo("Q_RegistroC500", campo);
    for (const char* campo : {"QTDE", "UNID", "VL_ICMS_OP_APLICADO", "VL_ICMS_ST_APLICADO", "VL_ICMS_FRT_APLICADO",
                              "VL_ICMS_DIF_APLICADO"})
        l.semCampo("Q_RegistroG140", campo);
    l.semCampo("Q_Registro1010", "IND_REST_RESSARC_COMPL_ICMS");
    // C195's three fields by count.
    l.campos("Q_RegistroC195", efd::Campos::texto(3));
    return l;
}

} // namespace

const efd::Layout& Leiaute301() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd301

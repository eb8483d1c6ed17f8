#include "efd/v015-018/Leiaute306.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute316.h"
#include "platform/text/FieldFormat.h"

#include <string>

namespace efd306 {

namespace {

using efd::Campos;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;

// Block 1: the card receipts by operator and type of fee (1600) in place of 1601's by operator and
// intermediary, with 1010's IND_CART and block 0's participants from them.
void declaraBloco1(efd::Layout& l) {
    Registro r1600 = Registro::de("1600", "Q_Registro1600", efd316::SqlRegistro1600(l),
                                  Campos::formatados({F::text(), F::text(60), F::money(), F::money()}));
    r1600.parametros = {
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    l.sem("Q_Registro1601").antes("Q_Registro1700", r1600);
    l.parametro("Q_Registro1010", "IND_CART",
                [](efd::Execucao& e) { return db::Variant(std::string(e.TemLinhas("Q_Registro1600") ? "S" : "N")); });
    l.passo(Passo::trabalho(efd316::kPrePasso1601, [](efd::Execucao& e) {
        e.Percorre("Q_Registro1600", [&](db::Query& q) {
            const db::Variant parte = q.FieldByName("COD_PART").AsVariant();
            if (!parte.isNull() && parte.toDouble() > 0) efd::IncluiClausulaIN(e.Banco(), 13, db::Variant(), parte);
        });
    }));
}

// Block 0: a producer's registration only by the property with the producer's CNPJ and only for
// incoming participants (CIAP suppliers by their own registration as legal persons); an item's
// inventory unit its material's; the unit conversions without bar code and only where the material
// has a conversion for the unit. A participant's name is written whole (up to its 100); its address
// and district are cut to 60 as in every layout, and an observation's line feeds become blanks in
// 0460 as any control character does.
void declaraBloco0(efd::Layout& l) {
    l.recurso(efd316::k0150InscricaoProdutorDaNota, false)
        .recurso(efd316::k0150NomeEm60, false)
        .recurso(efd316::k0200UnidadeDaLinha, false)
        .recurso(efd316::k0220UnidadesDasLinhas, false);
}

// 0210: under a produced item of 0200 (types 03 and 04) the components of its technical sheet, when
// block K is asked for in its complete form; their codes and units are put in the keys before 0190,
// after every other pass has brought in its items.
void declaraFichaTecnica(efd::Layout& l) {
    l.antes("Q_Registro0220", efd316::Registro0210(l));
    l.antes("Q_Registro0190", efd316::PrePasso0210());
}

// Block C: C113 lists the notes a note gives back whatever company issued or received them; C170
// truncates its amounts and rates; C197 writes a purchase's rate difference (by its category's
// adjustment code) and the FUNDERSUL of a sale, and no presumed credit; C500 leaves out every bill
// the company issued under profile B.
void declaraBlocoC(efd::Layout& l) {
    l.recurso(efd316::kC113DevolucoesDaEmpresa, false)
        .recurso(efd316::kC170Arredonda, false)
        .recurso(efd316::kC197CreditoPresumido, false)
        .recurso(efd316::kAjusteDifalDaNota, false)
        .recurso(efd316::kC500SaidasPorModelo, false);
}

// Block D: the cities of origin and destination only of the CT-e (57, 67) and the BP-e (63); D195
// cuts a plain observation as it stands (leading blanks and all) to 247 characters; D197 writes a
// purchase's rate difference by its category's adjustment code alone; the voided CT-e numbers come
// from the host's list called with the company and the period alone (its default lists all of the
// company's numbers, as 3.0.8's fourth argument asks).
void declaraBlocoD(efd::Layout& l) {
    l.recurso(efd316::kD100MunicipiosDasSaidas, false)
        .recurso(efd316::kD195TextoAparado, false)
        .recurso(efd316::kAjusteDifalDaNota, false)
        .recurso(efd316::kD100InutilizacoesTodas, false);
}

// Block E: E111 lists every item of a credit, debit or deduction history but the funds', automatic
// ones as the manual ones, and, in the states without E115, the fund debits; E110's sums stay those of
// its E111 lines by their code and of the C197 and D197 lines the file writes, as in every layout.
// E116 pays the funds and the rate differences under fixed codes, obligation 090 and revenue 9800
// (FEEF), 910 (FUNDERSUL) and 11410 (rate differences), whatever the company sets, the purchases'
// rate differences by their category's adjustment code alone (kAjusteDifalDaNota, off for blocks C
// and D). E520 and E530 are 3.0.8's: E520's other debits and credits are the sums of the E530 lines
// the file writes, as the layout checks them.
void declaraBlocoE(efd::Layout& l) {
    l.recurso(efd316::kE111TodosOsItens).recurso(efd316::kE116CodigosDaEmpresa, false);
}

// Block K: the orders' own days in K230 (and so the span its consumption reads), a note's items
// booked as another product dated by its issue in K220; K235's deboning, requisitions and offal
// only of products with a technical sheet, and K235 and K255 name the sheet's component a consumed
// item substitutes (0210 lists them); no reprocessing (K260, K265), whose key pass block 0 then
// leaves out.
void declaraBlocoK(efd::Layout& l) {
    l.recurso(efd316::kK230DatasDaOrdem)
        .recurso(efd316::kK220NotaPelaEmissao)
        .recurso(efd316::kK235SoComFicha)
        .recurso(efd316::kConsumoSubstitutoDaFicha);
}
void semReprocessamento(efd::Layout& l) {
    l.sem("Q_RegistroK260").sem("Q_RegistroK265");
}

// Where the record shapes of the 2021 layout differ: 0220 has no bar code; C170's amounts are
// truncated; C500 ends at COD_CTA (no referred document, injected energy or other deductions).
void declaraCampos(efd::Layout& l) {
    l.semCampo("Q_Registro0220", "COD_BARRA");
    l.campos("Q_RegistroC170", efd316::CamposC170(l));
    for (const char* campo :
         {"COD_MOD_DOC_REF", "HASH_DOC_REF", "SER_DOC_REF", "NUM_DOC_REF", "MES_DOC_REF", "ENERG_INJET", "OUTRAS_DED"})
        l.semCampo("Q_RegistroC500", campo);
    // K230's QTD_ENC is a plain number: the same amount as its trailing QTDE_ENC.
    l.semCampo("Q_RegistroK230", "QTD_ENC").campoDepois("Q_RegistroK230", "COD_ITEM", "QTDE_ENC", F::plain());
}

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd308::Leiaute308());
    l.nome = "3.0.6";
    l.codVer("015");
    // The file covers the registration group, as 3.0.8: the companies whose documents the month's
    // assessment counts, so E110 is the sum of the documents the file declares.
    declaraBloco0(l);
    declaraBlocoC(l);
    declaraBlocoD(l);
    declaraBlocoE(l);
    declaraBlocoK(l);
    declaraFichaTecnica(l);
    // The sources whose text the features change, built again by the parent's builders.
    efd316::ReconstroiFontes(l);
    declaraCampos(l);
    semReprocessamento(l);
    declaraBloco1(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute306() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd306

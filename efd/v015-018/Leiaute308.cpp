#include "efd/v015-018/Leiaute308.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>

namespace efd308 {

namespace {

// Where the 2022 file's blocks D, K and 1 differ from 3.1.2, one function per block.
// Block D: as block C, D100 and D500 write the denied and voided numbers, D100 blank from the date on
// with nothing under them, and D100 the CT-e numbers voided in the month after the documents
// (kDenegadasInutilizadas); the CT-e OS (67) is no CT-e of D100's key and has no D190 lines; every
// observation is a plain one (kAjustesCat66), so D195 lists each once and D197 has no adjustments of
// an observation's own: the document's rate difference and FUNDERSUL stay under its first D195 line.
void declaraBlocoD(efd::Layout& l) {
    l.recurso(efd316::kCteOs, false).recurso(efd316::kD197AjustesDaObservacao, false);
}
// Block K has no K010: the layout's type came with the 2023 file. K235's substitute input stays
// blank, as the parent writes it: its code would name a component of 0210, which this file has not.
void declaraBlocoK(efd::Layout& l) {
    l.sem("Q_RegistroK010");
}
// 1601 lists the card receipts alone, of every company, whatever its 1601 switch; 1400 counts the
// producers' notes (origin FE, not ES) of any category, named by the category's DIPAM code or by the
// product. Its lines are grouped without the unit, as the parent's: one line per item and city.
void declaraBloco1(efd::Layout& l) {
    l.recurso(efd316::k1601CreditosBancarios, false)
        .recurso(efd316::k1601SoEmpresasQueGeram, false)
        .recurso(efd316::k1400EntradasDeSuprimentos, false)
        .recurso(efd316::k1400EntradasComDipam, false);
}

// Block E of the 2022 layout. E111 has no branch of the automatic items by their kind (DI, EC, RE and
// EP, the DIFAL ones, the reversals of kind EG) and takes the returns the assessment's switches send it
// of any kind; the FUNDEINFRA items are E111's as any other and E115 has the funds' items alone. E110 is
// 3.1.2's: its sums are those of the E111 lines by their trimmed code and of the document adjustments
// the file writes, so the 2022 branches of E111 reach it; so are E112 and E113 under their E111 line,
// E116's rate differences, E510 per document, E530 with the debits and credits and E210/E250 without
// the extra-assessment ST.
void declaraBlocoE(efd::Layout& l) {
    l.recurso(efd316::kE111AutomaticosPorTipo, false)
        .recurso(efd316::kFundeinfraAParte, false);
}

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd312::Leiaute312());
    l.nome = "3.0.8";
    l.codVer("016");
    // The file covers the registration group, as 3.1.2: the companies of the month's assessment. A
    // company of the CNPJ under another state registration is another establishment, with its own
    // assessment and file.
    // The 2022 layout: 0150 names no bank agency; the incoming notes that refer to documents have no
    // complementary information of that (0450, C110) and C113 does not list them; 0460 has the
    // observations of C100 and D100 only; C100 declares its notes' totals as they are (no CST 090
    // rule) and, as C460, C500 and C800 do, writes the denied and voided numbers, C100 also the NF-e
    // and NFC-e numbers voided in the month; C190's reduction is the base reduction alone; every
    // observation is a plain one (no CAT 66 adjustment has its own), so C197 writes the note's
    // rate difference, FUNDERSUL and presumed credits under its first C195 line, and no exempted
    // ICMS.
    l.recurso(efd316::k0150AgenciasBancarias, false)
        .recurso(efd316::kDocumentosReferenciados, false)
        .recurso(efd316::k0460ObservacoesCfe, false)
        .recurso(efd316::kC100TotalRegimeEspecial, false)
        .recurso(efd316::kDenegadasInutilizadas)
        .recurso(efd316::kC190ReducaoDesonerada, false)
        .recurso(efd316::kAjustesCat66, false)
        .recurso(efd316::kC197IcmsDesonerado, false);
    declaraBlocoD(l);
    declaraBlocoE(l);
    declaraBlocoK(l);
    declaraBloco1(l);
    // The sources whose text those features change, built again by the parent's builders.
    efd316::ReconstroiFontes(l);
    // No observations of the CF-e: C800 and C860 have no C855 and C895.
    l.sem("Q_RegistroC855").sem("Q_RegistroC895");
    return l;
}

} // namespace

const efd::Layout& Leiaute308() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd308

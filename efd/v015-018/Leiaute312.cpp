#include "efd/v015-018/Leiaute312.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/BlocoE_316.h"
#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>

namespace efd312 {

namespace {

// Where the 2023 file's blocks D to 1 differ from 3.1.6, one function per block.
// Block D is the parent's: D195 lists each observation once (the presumed-credit ones apart), D197
// writes a document's rate difference and FUNDERSUL ("MS70000002") once, under its first
// observation, and each presumed-credit observation's own adjustments under it; D190's base
// reduction is an amount like the others, whatever its size; a cancelled document stands alone.
void declaraBlocoD(efd::Layout&) {}
void declaraBlocoE(efd::Layout& l) {
    // The state's extra-assessment ST is neither E210's special debit nor paid by its E250 lines.
    l.recurso(efd316::kE210DebitoEspecialST, false);
}
// Blocks G and H are 3.1.6's, with its inventory editor. In block K the joint deboning consumes the
// raw materials of the joint products that have a technical sheet only; the offal of own production
// is dated on the group's latest production day, and the joint offal shares the heads by a production
// whose manual entries are of non-joint orders, as own production's is.
void declaraBlocosGHK(efd::Layout& l) {
    l.recurso(efd316::kK292DesossaDeProdutosComFicha)
        .recurso(efd316::kK235MiudosSaidaNoRendimento)
        .recurso(efd316::kK292MiudosManuaisNaoConjuntos);
}
// 1400 counts the outgoing transport and freight notes of any sales category (block 0's units and
// items follow, reading the same source); 1601's bank credits are the receivables' alone, by the
// titles and cheques they settle, whatever origins the company enables.
void declaraBloco1(efd::Layout& l) {
    l.recurso(efd316::k1400SaidasComDipam, false).recurso(efd316::k1601OrigensDaEmpresa, false);
}

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd316::Leiaute316());
    l.nome = "3.1.2";
    l.codVer("017");
    // The 2023 layout: 0015 of the ST notes the company issued itself; the incoming notes that refer
    // to documents have complementary information (0450, C110) and C113 lists those documents; only
    // presumed-credit (CAT 66) adjustments have observations of their own, so C197 writes no
    // electric-energy adjustment and 0190 and 0200 declare none of their units and products.
    l.recurso(efd316::k0015EntradasProprias)
        .recurso(efd316::kDocumentosReferenciados)
        .recurso(efd316::kAjustesDeEnergia, false);
    // 0000 writes the layout's code whatever the period.
    l.substitui(efd316::Registro0000(efd316::kCodVerDoLeiaute));
    declaraBlocoD(l);
    declaraBlocoE(l);
    declaraBlocosGHK(l);
    declaraBloco1(l);
    // The sources whose text those features change, built again by the parent's builders.
    efd316::ReconstroiFontes(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute312() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd312

#include "efd/v015-018/Leiaute312.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/BlocoE_316.h"
#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>
#include <utility>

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
    l.sql("Q_RegistroE210", efd316::SqlRegistroE210(l)).sql("Q_RegistroE250", efd316::SqlRegistroE250(l));
}
// Blocks G and H are 3.1.6's, with its inventory editor. In block K the joint deboning consumes the
// raw materials of the joint products that have a technical sheet only; the offal of own production
// is dated on the group's latest production day, and the joint offal shares the heads by a production
// whose manual entries are of non-joint orders, as own production's is.
void declaraBlocosGHK(efd::Layout& l) {
    l.recurso(efd316::kK292DesossaDeProdutosComFicha)
        .recurso(efd316::kK235MiudosSaidaNoRendimento)
        .recurso(efd316::kK292MiudosManuaisNaoConjuntos);
    l.sql("Q_RegistroK235", efd316::SqlRegistroK235(l));
    l.sql("Q_RegistroK292", efd316::SqlRegistroK292(l));
}
// 1400 counts the outgoing transport and freight notes of any sales category (block 0's units and
// items follow, reading the same source); 1601's bank credits are the receivables' alone, by the
// titles and cheques they settle, whatever origins the company enables.
void declaraBloco1(efd::Layout& l) {
    l.recurso(efd316::k1400SaidasComDipam, false).recurso(efd316::k1601OrigensDaEmpresa, false);
    l.sql("Q_Registro1400", efd316::SqlRegistro1400(l)).sql("Q_Registro1601", efd316::SqlRegistro1601(l));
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
    // The sources whose text those features change, built again by the parent's builders.
    using Fonte = std::string (*)(const efd::Layout&);
    const std::pair<const char*, Fonte> fontes[] = {
        {"Q_inscricao_estadual_0015", efd316::SqlInscricoes0015},
        {"Q_Registro0190", efd316::SqlRegistro0190},
        {"Q_Registro0200", efd316::SqlRegistro0200},
        {"Q_Registro0450", efd316::SqlRegistro0450},
        {"Q_RegistroC100", efd316::SqlRegistroC100},
        {"Q_RegistroC110", efd316::SqlRegistroC110},
        {"Q_RegistroC113", efd316::SqlRegistroC113},
        {"Q_RegistroC114", efd316::SqlRegistroC114},
        {"Q_RegistroC115", efd316::SqlRegistroC115},
        {"Q_RegistroC116", efd316::SqlRegistroC116},
        {"Q_RegistroC195", efd316::SqlRegistroC195},
        {"Q_RegistroC197", efd316::SqlRegistroC197},
    };
    for (const auto& [fonte, sql] : fontes)
        l.sql(fonte, sql(l));
    declaraBlocoD(l);
    declaraBlocoE(l);
    declaraBlocosGHK(l);
    declaraBloco1(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute312() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd312

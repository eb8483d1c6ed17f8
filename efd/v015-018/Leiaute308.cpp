#include "efd/v015-018/Leiaute308.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>
#include <utility>

namespace efd308 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd312::Leiaute312());
    l.nome = "3.0.8";
    l.codVer("016");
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
    // The sources whose text those features change, built again by the parent's builders.
    using Fonte = std::string (*)(const efd::Layout&);
    const std::pair<const char*, Fonte> fontes[] = {
        {"Q_Inscricao_0150", efd316::SqlInscricoes0150},
        {"Q_Registro0450", efd316::SqlRegistro0450},
        {"Q_Registro0460", efd316::SqlRegistro0460},
        {"Q_RegistroC100", efd316::SqlRegistroC100},
        {"Q_RegistroC110", efd316::SqlRegistroC110},
        {"Q_RegistroC113", efd316::SqlRegistroC113},
        {"Q_RegistroC114", efd316::SqlRegistroC114},
        {"Q_RegistroC115", efd316::SqlRegistroC115},
        {"Q_RegistroC116", efd316::SqlRegistroC116},
        {"Q_RegistroC190", efd316::SqlRegistroC190},
        {"Q_RegistroC195", efd316::SqlRegistroC195},
        {"Q_RegistroC197", efd316::SqlRegistroC197},
        {"Q_RegistroC460", efd316::SqlRegistroC460},
        {"Q_RegistroC500", efd316::SqlRegistroC500},
        {"Q_RegistroC510", efd316::SqlRegistroC510},
        {"Q_RegistroC590", efd316::SqlRegistroC590},
        {"Q_RegistroC800", efd316::SqlRegistroC800},
    };
    for (const auto& [fonte, sql] : fontes)
        l.sql(fonte, sql(l));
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

#include "efd/v010-014/Leiautes.h"

#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <vector>

namespace efd218 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd219::Leiaute219());
    l.nome = "2.0.18";
    l.codVer("010");
    // No unit conversions (0220), no electronic coupons a note refers to (C116) and no adjustments of a note's
    // observations (C197).
    l.sem("Q_Registro0220").sem("Q_RegistroC116").sem("Q_RegistroC197");
    // Without C197 the notes' rate differences are not checked before the file, and key 16 is
    // neither filled nor cleared.
    l.sem("Q_ValidaRegistroC197").semPasso("Q_ValidaRegistroC197");
    l.chaves({2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // C800: a CF-e the authority annulled is written by its situation code, as any other.
    l.recurso(efd316::kC800AnuladoSemValores, false);
    // 0150: a note's participant's CNPJ or CPF by its type alone.
    l.recurso(efd316::k0150DocumentoDaNota, false);
    // 0210 names every component by its material ("M" and the code), and its pass puts each under
    // the materials' key.
    l.recurso(efd316::k0210ComponentePorMaterial);
    // 0200: without C197 no item of a purchase's rate-difference adjustment; UNID_INV the unit of
    // the item's earliest line, else its material's principal product's, else the material's;
    // COD_GEN the NCM's first two digits alone.
    l.recurso(efd316::k0200AjustesDifalC197, false)
        .recurso(efd316::k0200UnidadeDaPrimeiraLinha)
        .recurso(efd316::k0200GeneroDoMaterial, false);
    // 0190 declares the units the lines use, not their materials' own besides (the assets written
    // off in the period stay: 0200 lists their items, so their units are declared).
    l.recurso(efd316::k0190UnidadeDoMaterial, false);
    // D101: the shares of the transports the company issued alone.
    l.recurso(efd316::kD101Entradas, false);
    // E310: one balance of the rate difference and the poverty fund (the 2017 layout set them apart).
    l.recurso(efd316::kE310FcpApartado, false);
    // E311: each item of the state's rows with its own value.
    l.recurso(efd316::kE311PorCodigo, false);
    // C113 of the notes given back alone; C140 and C141 without a supplier's advance apart (the
    // auxiliary document date came in 2017). C101 declares a consumer's return as the later layouts
    // do: the 2016 E310 credits the two states with its shares, which it sums from C101.
    l.recurso(efd316::kC113AcertosEConsumidor, false)
        .recurso(efd316::kC140AdiantamentoAParte, false);
    // 1100: IND_DOC 0, NRO_DE the invoice's sales order and DT_DE the bill of lading's date.
    l.recurso(efd316::k1100DeclaracaoDaInvoice, false);
    // K220 has no reclassification orders either; G125 takes every instalment of an asset not written
    // off before the period, BA its last one, and G110 sums its own instalments.
    l.recurso(efd316::kK220OrdensDeReclassificacao, false);
    l.recurso(efd316::kCiapParcelasAtivas, false);
    // Block K: K200 counts what is not kept by weight; K230 takes every line and order; K250 and
    // K255 come from the processors' return and remittance notes.
    l.recurso(efd316::kK200QuantidadePelaUnidade)
        .recurso(efd316::kK230TodasAsLinhas)
        .recurso(efd316::kK250NotasDeIndustrializacao);
    efd316::ReconstroiFontes(l);
    // K255 reads the K250 line's order and quantity and the period.
    l.substitui(efd316::RegistroK255(l));
    // 0200 ends at ALIQ_ICMS: the CEST came in 2017.
    l.semCampo("Q_Registro0200", "CEST");
    // C113's nine fields by count: CHV_DOCE came in 2017.
    l.campos("Q_RegistroC113", efd::Campos::texto(9));
    // E310's 14 fields: its indicator, eleven amounts and the special debit, an amount too.
    using F = text::FieldFormat;
    std::vector<F> e310(2, F::text());
    e310.insert(e310.end(), 11, F::money());
    e310.push_back(F::money());
    l.campos("Q_RegistroE310", efd::Campos::formatados(e310));
    return l;
}

} // namespace

const efd::Layout& Leiaute218() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd218

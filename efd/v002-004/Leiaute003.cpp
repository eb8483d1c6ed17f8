#include "efd/v002-004/Leiaute003.h"

#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Leiaute203.h"
#include "efd/v002-004/Notas203.h"

#include <algorithm>

namespace efd003 {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd203::Leiaute203());
    l.nome = "003";
    l.codVer("003");
    // Counts, the inventory's items and units, the registrations and the items without NCM; no
    // fiscal printers' notes (key 12).
    l.chaves({2, 10, 11, 7, 8, 9});

    // A sold line is coded "P" and its product's code (without a product row, its own code, "-" and
    // its id), a bought one "M" and its material's code (without a material row, its own product code).
    const std::string saida = "'P' || coalesce((SELECT p.codigo_produto FROM norda_ven.produto p"
                              " WHERE p.codigo_produto = x.codigo_produto),"
                              " coalesce(x.codigo_produto, '') || '-' || CAST(x.id_item_nota AS varchar))";
    l.trecho(efd203::kTrechoCodigoItemSaida, saida);
    l.trecho(efd203::kTrechoCodigoItemEntrada,
             "'M' || coalesce((SELECT CAST(m.codigo_material AS varchar) FROM norda_mat.material m"
             " WHERE m.codigo_material = x.codigo_material), x.codigo_produto)");
    fontesBloco0(l);
    fontesBlocoC(l);
    fontesBlocosCD1(l);
    fontesBlocosDEH1(l);

    // Records this layout leaves out: C114, 1400 and block G. The fiscal printers' group (C400 to
    // C490) stays: the layouts of 2009 and 2010 have it, and the assessment counts the coupons it
    // declares.
    for (const char* fonte : {"Q_RegistroC114", "Q_ValidaRegistroC400", "Q_Registro1400"})
        if (l.tem(fonte)) l.sem(fonte);
    // Nor the check of the printers' series (its step bears its source's name).
    l.semPasso("Q_ValidaRegistroC400");
    if (std::any_of(l.blocos.begin(), l.blocos.end(), [](const efd::Bloco& b) { return b.letra == "G"; }))
        l.semBloco("G");

    // E210 has no credits of returns of goods under substitution.
    l.recurso(efd203::kE210SemDevolucoes);
    // The sources whose texts this layout changed bind only the parameters those texts name.
    efd203::LigaSoOQueOTextoNomeia(l);
    return l;
}

} // namespace

const efd::Layout& Leiaute003() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd003

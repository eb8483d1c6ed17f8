#include "efd/v005-009/Leiautes.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Recursos2012.h"

#include <string>
#include <vector>

namespace efd209B {

namespace {

efd::Layout monta() {
    efd::Layout l = efd::Layout::derive(efd211::Leiaute211());
    l.nome = "2.0.9B";
    l.codVer("006");
    // The obligations of block 1 (1010) came with the 2013 layout: block 1 is moving when it has
    // exports, values added or contingency forms, else its opener and closer alone.
    l.sem("Q_Registro1010");
    l.parametro("Q_Registro1001", "tem_movimento", efd::indicador([](efd::Execucao& e) {
        if (efd316::TemExportacaoComNotas(e)) return true;
        for (const char* fonte : {"Q_Registro1700", "Q_Registro1400"})
            if (e.layout().tem(fonte) && e.TemLinhas(fonte)) return true;
        return false;
    }));
    // IND_ATIV 0 whatever the assessment's activity.
    l.substitui(efd316::Registro0000(efd316::kCodVerDoLeiaute, "0"));
    // 0100's CNPJ of the office whatever its kind and the accountant's own e-mail.
    l.recurso(efd316::k0100DoEscritorio);
    // A foreign participant with its municipality; the CIAP suppliers of the month before.
    l.recurso(efd316::k0150MunicipioDoEstrangeiro).recurso(efd316::k0150CiapDoMesAnterior);
    // The marker of an item without NCM padded to the field's eight characters (0000I123).
    l.recurso(efd316::k0200MarcadorNcmCompleto);
    // C113 from the note's own rows given back.
    l.recurso(efd316::kC113DaPropriaNota);
    // The coupons of a Z reduction by the terminal's series and the day, each under one reduction;
    // C420's number of the totalizer a count.
    l.recurso(efd316::kEcfPelaSerieEData).recurso(efd316::kC420NumeroPelaContagem);
    // C100's goods of an outgoing note its items' total only when it has a discount; C470's item value
    // the line's total.
    l.recurso(efd316::kC100MercadoriasSemDesconto).recurso(efd316::kC470ValorDoItem);
    // D100's CT-e key from its freight bill; the voided CT-e numbers from the materials' lists.
    l.recurso(efd316::kD100ChaveDoFrete).recurso(efd316::kCteInutilizadoDosMateriais);
    // G130 per document, G140 of every asset item of the note.
    l.recurso(efd316::kG130PorDocumento);
    // The inventory at the product's cost to six decimals.
    l.recurso(efd316::kInventarioCustoDoProduto);
    // 0200's unit the product's, else the material's, before its lines' (0190 declares them); C160's
    // volumes empty when none is stored.
    l.recurso(efd316::k0200UnidadeDoProduto).recurso(efd316::kC160VolumesInformados);
    // 1400 without the transport documents whose CT-e starts in the state.
    l.recurso(efd316::k1400SemCte);
    // E210 stays 2.0.11's: the other credits are the credit items with the debits' reversals, which
    // E220 codes as such (139999), and no credit comes from the documents' adjustments. The state row's
    // stored total of credits already holds the refunds, returns, previous balance, reversals and other
    // credits E210 writes apart, so adding it to the other credits would count each credit twice.
    efd316::ReconstroiFontes(l);
    // G140 bound to the note alone, with the fields and the gate the layout writes it with.
    {
        const efd::Registro antes = l.registro("Q_RegistroG140");
        l.substitui(efd316::RegistroG140(l));
        l.campos("Q_RegistroG140", antes.campos).substituiCondicao("Q_RegistroG140", antes.condicao);
    }
    // The inventory valued at the product's cost has no valuation basis and no price table to bind.
    std::erase_if(l.registro("Q_RegistroH005_H010").parametros, [](const efd::Parametro& p) {
        return p.nome == efd316::kCusto || p.nome == efd316::kSequencialTabelaPreco;
    });
    // The printer's serial number in C114 and C400 to 20 characters.
    for (const auto& [fonte, campo] : {std::pair{"Q_RegistroC114", 2}, std::pair{"Q_RegistroC400", 3}}) {
        efd::Campos c = l.registro(fonte).campos;
        c.formatos.at(static_cast<std::size_t>(campo)) = text::FieldFormat::text(20);
        l.campos(fonte, c);
    }
    return l;
}

} // namespace

const efd::Layout& Leiaute209B() {
    static const efd::Layout l = monta();
    return l;
}

} // namespace efd209B

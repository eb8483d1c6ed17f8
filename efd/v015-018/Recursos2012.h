#pragma once

// Named features (efd::Layout::recurso) of the builders of the layouts of 2012 (COD_VER 005 and
// 006): the later layouts have none of them switched on.

namespace efd316 {

// 0100's CNPJ is the accounting office's document whatever the office's kind, and its e-mail the
// accountant's alone (else a legal entity's CNPJ only, and the office's e-mail when the accountant
// has none).
inline constexpr const char* k0100DoEscritorio = "0100.do_escritorio";
// 0150 writes a foreign participant's (type E) municipality too (else blank).
inline constexpr const char* k0150MunicipioDoEstrangeiro = "0150.municipio_do_estrangeiro";
// 0150's CIAP suppliers are those of the assets not written off within the period whose ledger has a
// row in the month before it (else those not written off before the period with a row in it).
inline constexpr const char* k0150CiapDoMesAnterior = "0150.ciap_do_mes_anterior";
// 0200's marker of an item without NCM ("I" and the material) is left-padded with zeros to the
// field's eight characters (else written as it is).
inline constexpr const char* k0200MarcadorNcmCompleto = "0200.marcador_ncm_completo";
// 0200's UNID_INV is the product's unit, else the material's, else the unit of the item's lines
// (else as k0200UnidadeDaPrimeiraLinha and k0200UnidadeDaLinha say); 0190 declares those units too.
inline constexpr const char* k0200UnidadeDoProduto = "0200.unidade_do_produto";
// C160's QTD_VOL is the number of volumes, empty when the note has none stored (else 0).
inline constexpr const char* kC160VolumesInformados = "C160.volumes_informados";
// C113 lists the rows of the note itself the views mark as given back ('DS' incoming, 'DE'
// outgoing); else the notes the note gives back or refers to.
inline constexpr const char* kC113DaPropriaNota = "C113.da_propria_nota";
// The coupons of a Z reduction are the outgoing ECF documents of the terminal's series and the
// reduction's day, whatever terminal the exit names (each to one reduction by its COO), and C400 lists
// a terminal with such a coupon on a day of any reduction of the company (else the coupons tied to the
// terminal, or of its series and tied to none).
inline constexpr const char* kEcfPelaSerieEData = "C400.ecf_pela_serie_e_data";
// C100's VL_MERC of an outgoing note is its items' total when it has a discount, else its total
// (else always its items' total).
inline constexpr const char* kC100MercadoriasSemDesconto = "C100.mercadorias_sem_desconto";
// C470's VL_ITEM is the line's total (else its accounting value), rounded to two decimals.
inline constexpr const char* kC470ValorDoItem = "C470.valor_do_item";
// C420's NR_TOT of a totalizer with tax load is the count of the reduction's lines of its code, and
// DESCR_NR_TOT that count, " - " and the description (else the code's second character).
inline constexpr const char* kC420NumeroPelaContagem = "C420.numero_pela_contagem";
// D100's access key of an outgoing document is computed from its freight bill
// (norda_nfe.chave_acesso_cte) instead of read from the CT-e the company issued.
inline constexpr const char* kD100ChaveDoFrete = "D100.chave_do_frete";
// The voided CT-e numbers of D100 and 1710 come from the materials' lists
// (pkg_inutilizacao_cte.ppl_inutilizacao_cte, norda_mat.inutilizacao_cte) instead of the fiscal ones.
inline constexpr const char* kCteInutilizadoDosMateriais = "D.cte_inutilizado_dos_materiais";
// G130 has one line per document (its G140 lists every item of the note that is a CIAP asset's entry
// item, whichever asset), else one per document and item.
inline constexpr const char* kG130PorDocumento = "G130.por_documento";
// A product's unit value in the inventory is rounded to six decimals (else two): the layouts
// without a valuation basis value it at the product's cost alone (DesenhoInventario::semValoracao).
inline constexpr const char* kInventarioCustoDoProduto = "H.custo_do_produto";
// 1100 takes an invoice whose note is cancelled, denied or voided too when the assessment counts
// such notes in the exports (considera_nota_cancelada_1100), as 1105 then lists them (else only a
// note that is not): the guide asks for at least one 1105 under each 1100.
inline constexpr const char* k1100NotaDeQualquerSituacao = "1100.nota_de_qualquer_situacao";
// 1400 has no value of the transport documents whose CT-e starts in the state (else their totals at
// the start city).
inline constexpr const char* k1400SemCte = "1400.sem_cte";
// C100's IND_PGTO and IND_FRT, and D100's IND_FRT, are the notes' stored indicators (ind_pgto,
// identificador_frete) as stored (else mapped from the payment form and the freight mode). A voided
// CT-e number's IND_FRT is empty either way: the guide fills no field of a voided number past its
// number.
inline constexpr const char* kIndicadoresGravados = "C100.D100.indicadores_gravados";
// A note the company issued as an NF-e has no C110 line (so none of C113 to C115 under it), and 0450
// declares no text of it: the guide admits C110 for such a note from July 2012 on (else it has them).
inline constexpr const char* kC110SemNfePropria = "C110.sem_nfe_propria";
// A note of the view `v` the company issued as an NF-e (C100 writes other models as 55).
inline constexpr const char* kSqlNfePropria = "(v.emitente = 0 AND coalesce(trim(v.modelo), '') NOT IN ('01', '1B', '04'))";

} // namespace efd316

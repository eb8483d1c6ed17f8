#pragma once

// Block K of layout 3.1.6 (production and stock control): the opener, the layout kind (K010), the
// period (K100) and the stock at the period's end per item, holder and participant (K200). The
// block only carries content when the assessment asks for it (`gera_bloco_k` 1) and there is
// stock; its pre-pass leaves the stock's items, materials, units and participants in scratch keys
// 10, 6, 11 and 13 for block 0.

#include "efd/engine/Layout.h"
#include "efd/engine/Registro.h"

#include <string>
#include <vector>

namespace efd316 {

// Named features of the block's consumption (efd::Layout::recurso) that layout 3.1.6 has not.
// K292's deboning takes the raw materials of the joint products that have a technical sheet only.
inline constexpr const char* kK292DesossaDeProdutosComFicha = "K292.desossa_produtos_com_ficha";
// K235's offal is dated on the latest day of the produced group's production in the window, not on
// the latest slaughter.
inline constexpr const char* kK235MiudosSaidaNoRendimento = "K235.miudos_saida_no_rendimento";
// K292's offal shares the heads by a production whose manual entries are those of non-joint orders,
// as K235's is, not those of any order.
inline constexpr const char* kK292MiudosManuaisNaoConjuntos = "K292.miudos_manuais_nao_conjuntos";
// K230 writes its orders' own days: a start before the period stays, and so does an end before it
// (an end after it is still no end); its consumption reads the orders' whole span.
inline constexpr const char* kK230DatasDaOrdem = "K230.datas_da_ordem";
// K220 dates a note's items booked as another product by the note's issue, not by its entry.
inline constexpr const char* kK220NotaPelaEmissao = "K220.nota_pela_emissao";

// Features of layout 3.1.6 that the files of 2018 and before lack: K220 takes the reclassification
// orders ("OP", lacking in the 2016 file) and the product transformations (lacking from the 2018 file
// down) besides the notes, the slaughter lots and the shipments.
inline constexpr const char* kK220OrdensDeReclassificacao = "K220.ordens_de_reclassificacao";
inline constexpr const char* kK220TransformacoesDeProduto = "K220.transformacoes_de_produto";

// Features of the 2016 file that layout 3.1.6 has not.
// K200's quantity is the balance's weight for an item measured in KG, else its count.
inline constexpr const char* kK200QuantidadePelaUnidade = "K200.quantidade_pela_unidade";
// K230's production takes the processors' lines ("B") and the reclassification orders ("C") as any other.
inline constexpr const char* kK230TodasAsLinhas = "K230.todas_as_linhas";
// K250 lists the processor's returns (the incoming notes' items of produced types) per closing day,
// item and order, and K255, under each, the order's remittances of the item's raw materials at its
// yield, the difference from the K250 quantity on the line of the latest day and greatest item;
// block 0's pre-pass reads neither (their items are the notes' own, which block C declares).
inline constexpr const char* kK250NotasDeIndustrializacao = "K250.notas_de_industrializacao";

// K235 and K255 name in COD_INS_SUBST the component of the produced item's technical sheet (as 0210
// names it) that the consumed item is a registered substitute of; without it the field is blank (a
// layout without 0210 has no component to name).
inline constexpr const char* kConsumoSubstitutoDaFicha = "K235.substituto_da_ficha";
// K235's deboning and requisitions count only for a produced item with a technical sheet, and its
// offal is shared by the production of the products that have one (the lots and weighings).
inline constexpr const char* kK235SoComFicha = "K235.so_com_ficha";

// The sources of the block's records, built from the layout's named features (Leiaute316.h).
std::string SqlRegistroK200(const efd::Layout& l); // the stock at the period's end
std::string SqlRegistroK220(const efd::Layout& l); // the reclassifications between items
std::string SqlRegistroK230(const efd::Layout& l); // the items produced, per document and item
std::string SqlRegistroK235(const efd::Layout& l); // what a K230 line consumed, from all its sources
std::string SqlRegistroK250(const efd::Layout& l); // the items produced by third parties
std::string SqlRegistroK255(const efd::Layout& l); // what a processor's returns consumed
std::string SqlRegistroK260(const efd::Layout& l); // reprocessing and repair
std::string SqlRegistroK290(const efd::Layout& l); // the documents of joint production
std::string SqlRegistroK291(const efd::Layout& l); // a joint document's items
std::string SqlRegistroK292(const efd::Layout& l); // what a joint document consumed, from all its sources
std::string SqlRegistroK300(const efd::Layout& l); // the days joint orders of a processor closed
std::string SqlRegistroK301(const efd::Layout& l); // a day's joint products

// K255 as the layout's features build it, with the parameters its source reads (a layout that
// changes its kind of source puts it in place of the inherited one).
efd::Registro RegistroK255(const efd::Layout& l);

void DeclaraBlocoK(efd::Layout& l);
// The block's steps in file order, from K001; the closer K990 is the layout's.
std::vector<efd::Passo> PassosBlocoK();
// Block 0's pre-pass of block K: the step named kPrePassoBlocoK.
efd::Passo PrePassoBlocoK();

} // namespace efd316

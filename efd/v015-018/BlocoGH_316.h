#pragma once

// Blocks G and H of layout 3.1.6: the month's CIAP credits on fixed assets (G110 with the asset
// movements G125, their notes G130 and items G140) and the physical inventory (H005 and its items
// H010), with the inventory's pre-pass that leaves its participants, items, materials and units in
// scratch keys 13, 10, 6 and 11 for block 0.

#include "efd/engine/Layout.h"
#include "platform/db/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace efd316 {

// Options of the form the inventory sources read besides those of block 0.
inline constexpr const char* kCusto = "custo";                                   // valuation 0 to 3
inline constexpr const char* kSequencialTabelaPreco = "sequencial_tabela_preco"; // the chosen price table, 0 none
inline constexpr const char* kContaContabil = "codigo_conta_contabil";           // the account's classification

// Named feature of block G (efd::Layout::recurso): G125's instalment rows are the active instalments
// of the assets not written off before the period and the inactive ones of those written off in it,
// BA one per instalment of an asset written off in the period and OT one per active one, and G110
// takes its initial balance (SI and CI) and instalments' sum from G125. Without it (the 2016 file)
// every instalment of the period of an asset not written off before it counts, BA is the asset's last
// instalment in its ledger, OT any instalment of an asset written off in the period, and G110 sums
// its own instalments, the initial balance being G125's SI rows alone.
inline constexpr const char* kCiapParcelasAtivas = "G125.parcelas_ativas";

// COD_CTA of an inventory line without a ledger account: the H010 source's parameter kContaPadrao,
// kContaSemConta in 3.1.6; the layouts of 2016 to 2020 take it from the installation's setting
// (ContaPadraoConfigurada).
inline constexpr const char* kContaSemConta = "246";
inline constexpr const char* kContaPadrao = "conta_padrao";
// The column of norda.config_norda that holds the installation's default account.
inline constexpr const char* kConfiguracaoContaPadrao = "conta_padrao_inventario";
// The setting's account as text, kContaSemConta when it is empty.
db::Variant ContaPadraoConfigurada(efd::Execucao& e);

// The stock rows the inventory counts for material `material` (an SQL expression): those in
// warehouses of the company group whose material's family is printed in the inventory, that are
// not applied directly and whose situation is set and is not `situacao`.
std::string SqlEstoqueInventariado(const std::string& material);

// The inventory's lines before grouping: each stock row valued by the chosen basis (products and
// materials, "N"), or the rows the clerk stored for the base date ("S"). Columns: cod_item,
// descricao, unid, tipo_material, codigo_material, qtd, vl_unit, vl_item (stored rows only),
// ind_prop, cod_part (entity id), codigo_almoxarifado (a stock row's: a warehouse of another party
// only, or every one under kInventarioCadaAlmoxarifado).
std::string SqlLinhasInventario(const efd::Layout& l);

// The inventory's pre-pass: the step named kPrePassoBlocoH of the preparation.
void PrePassoBlocoH(efd::Execucao& e);
// The source of H010, and the accounts its lines name when block H writes them (after the
// pre-pass, which left the source open).
inline constexpr const char* kFonteInventario = "Q_RegistroH005_H010";
void ContasDoInventario(efd::Execucao& e, const std::function<void(const db::Variant&)>& conta);

// The sources of the blocks' records, built from the layout's named features (Leiaute316.h).
std::string SqlRegistroG110(const efd::Layout& l); // the month's CIAP credit
std::string SqlRegistroG125(const efd::Layout& l); // each asset's movements
std::string SqlRegistroG130(const efd::Layout& l); // the incoming note of a movement
// G140, the asset's items of the G130 note, as the layout's features build it.
efd::Registro RegistroG140(const efd::Layout& l);
std::string SqlRegistroH010(const efd::Layout& l); // the inventory per item

void DeclaraBlocosGH(efd::Layout& l);
std::vector<efd::Passo> PassosBlocoG();
std::vector<efd::Passo> PassosBlocoH();

} // namespace efd316

#pragma once

// Block 0 of layout 3.1.6 after its header records: the registrations as tax substitute (0015),
// the participants (0150), units (0190), items (0200, 0205, 0220), fixed assets (0300, 0305),
// operation natures (0400), texts (0450, 0460), accounts and cost centres (0500, 0600).
//
// What the later blocks name must be declared here, so their pre-passes run inside block 0 and
// leave their participants, items, materials and units in scratch keys 13, 10, 6 and 11. Each
// pre-pass is a named working step that does nothing until its block fills it
// (Layout::passo replaces a step by its name):

#include "efd/engine/Execucao.h"
#include "efd/engine/Layout.h"
#include "platform/db/Variant.h"

#include <optional>
#include <string>
#include <vector>

namespace efd316 {

// Before the file's first block (after the guard): the inventory's items, materials, units and
// participants when block H is chosen.
inline constexpr const char* kPrePassoBlocoH = "prePassoBlocoH";
// Block 0, in this order: units of record 1400 (after 0000), block K's keys, the participants of
// 1601, of 1100 to 1110 and of C160, and the participants and items of block E's E113 (the last
// four before 0150 is filled).
inline constexpr const char* kPrePasso1400 = "prePasso1400";
inline constexpr const char* kPrePassoBlocoK = "prePassoBlocoK";
inline constexpr const char* kPrePasso1601 = "prePasso1601";
inline constexpr const char* kPrePasso1100 = "prePasso1100";
inline constexpr const char* kPrePassoC160 = "prePassoC160";
inline constexpr const char* kPrePassoE113 = "prePassoE113";
// The layouts with record 0210 (2016 to 2021): the components of the technical sheets of the
// produced items 0200 lists, right before 0190 (PrePasso0210).
inline constexpr const char* kPrePasso0210 = "prePasso0210";
// Right before 0500: the accounts the file's records name (COD_CTA) go into kChaveContas, which
// 0500 declares from the plan of accounts; one the plan does not hold is listed in the run's
// inconsistency report (SqlContasSemCadastro). The preparation's step kLimpaListas clears the key.
inline constexpr const char* kPrePassoContas = "prePassoContas";
inline constexpr int kChaveContas = 18;

// Options of the form the block-0 and block-H sources read.
inline constexpr const char* kGeraBlocoH = "gera_bloco_h";                  // CheckBox2: 1 or 0
inline constexpr const char* kEnviarInventario = "enviar_inventario";       // CheckBox2: "S" or "N"
inline constexpr const char* kDataBase = "data_base";                       // cxdDataBase
inline constexpr const char* kUltimoProcessamento = "ultimo_processamento"; // "S" stored inventory, "N" system
inline constexpr const char* kSituacao = "situacao";                        // "B" leaves inactive items out, "T"

// The form's block-H options as the sources read them. The stored inventory ("S") is taken only when
// the clerk edits the inventory and chose a stored one; the units of 0190 follow the same choice as
// the inventory lines of H010.
struct OpcoesInventario {
    bool geraBlocoH = false;                  // CheckBox2
    std::optional<text::DateTime> dataBase{}; // cxdDataBase
    bool editaItens = false;                  // chkRegistroH010
    int inclusao = 0;                         // cxRadioGroup3: 0 system values, 1 last processing, 2 empty
    bool semInativos = true;                  // chkItensInativos
    int custo = 0;                            // cxRadioGroup2ValorUnitario: the valuation basis
    double tabelaPreco = 0;                   // nSeq_TabelaPreco: the price table, 0 none
    std::string conta{};                      // the chosen account's classification; empty: none
};
void IncluiOpcoesInventario(efd::ParametrosExecucao& p, const OpcoesInventario& o);

// The state registration chosen for a participant row of 0150: the row's own, or its entity's when
// the check of registrations is on and the row's fails (or, in "PE", differs from the entity's).
// An entity registration that fails too is listed under key 7.
std::string EscolheInscricao(efd::Execucao& e, const std::string& tipo, const std::string& origem,
                             const std::string& inscricao, const std::string& uf, const db::Variant& idEntidade);

// The assets of the company group with a CIAP ledger row in the period that were not written off
// before it (`b` the alias of norda_fis.bem): block G's movement (its G110 row, which also decides
// 0300 to 0600, is opened in block 0).
std::string SqlBensComCiap(const std::string& b);
// Of those, the assets G125 lists, which block 0 declares (0150's suppliers, 0190, 0200, 0300, 0500 and
// 0600), as the guide asks of every item, participant and asset it declares: where G125 takes the
// active instalments alone (kCiapParcelasAtivas), an asset with an active instalment in the period or
// written off in it (an asset whose month's instalment is inactive has no G125 line); else all of them.
std::string SqlBensDoG125(const std::string& b, const efd::Layout& l);

// The layout's company scope (kEscopoEmpresas): as the query of company codes the text names, and
// as that query in parentheses; and a date column within the run's period (bound :data_inicial and
// :data_final, the last day whole): the filters every block's sources share.
std::string SqlEscopo();
std::string SqlGrupo();
std::string SqlNoPeriodo(const std::string& coluna);

// The item a line of a C100 note is declared under (C170, C197 and 0200), from the note view's row
// `v`: its product, else its material's principal product, else "M" and the material. A line of
// cattle bought names neither; its material is the one its species is received as.
std::string SqlMaterialDaLinha(const std::string& v);
std::string SqlProdutoDaLinha(const std::string& v);
std::string SqlCodigoItemDaLinha(const std::string& v);
// The principal product of each material, a row per material (codigo_material, codigo_produto):
// the one SqlProdutoDaLinha takes. A source over a month's lines joins it once
// (SqlJuntaProdutoPrincipal, with the join's alias `pm`) instead of looking it up line by line.
std::string SqlProdutosPrincipais();
std::string SqlJuntaProdutoPrincipal(const std::string& v, const std::string& pm);
std::string SqlProdutoDaLinha(const std::string& v, const std::string& pm);
std::string SqlCodigoItemDaLinha(const std::string& v, const std::string& pm);

// The components of the technical sheet of the product `produto` (an SQL expression), one row per
// sheet item that is a component (tipo other than 'G'): id_ficha_tecnica_item, codigo_material and
// quantidade. An item that names a component sheet stands for that sheet's items (one level, their
// quantities as they stand). A quantity is per unit of the product: divided by its net weight when
// the item is measured in another unit than the product and the weight is known.
std::string SqlComponentesDaFicha(const std::string& produto);
// The item code a component material `material` (an SQL expression) is declared under: as blocks C
// and K name a material, its lowest-code principal product, else "M" and its code; with
// k0210ComponentePorMaterial always "M" and its code.
std::string SqlCodigoDoComponente(const efd::Layout& l, const std::string& material);
// Record 0210 under 0200 (the components of a produced item, per unit) and the pass that puts
// those components under the scratch keys 0190 and 0200 read (product codes 10, materials 6,
// units 11).
std::string SqlRegistro0210(const efd::Layout& l);
efd::Registro Registro0210(const efd::Layout& l);
efd::Passo PrePasso0210();

// 0000, the file's header, from the assessment row `a`: its COD_VER is the SQL expression `codVer`
// (kCodVerDoLeiaute: the layout's own, Layout::codVer, bound as :cod_ver).
inline constexpr const char* kCodVerDoLeiaute = "CAST(:cod_ver AS varchar)";
// Its IND_ATIV is the SQL expression `indAtiv` (kAtividadeDaApuracao: 1 when the assessment's
// preponderant activity is not 0, else 0).
inline constexpr const char* kAtividadeDaApuracao =
    "CASE WHEN coalesce(a.atividade_preponderante, 0) <> 0 THEN 1 ELSE 0 END";
efd::Registro Registro0000(const std::string& codVer, const std::string& indAtiv = kAtividadeDaApuracao);

// The sources of block 0's records, built from the layout's named features (Leiaute316.h).
// The states of the ST notes with a registration as tax substitute (0015's work table).
std::string SqlInscricoes0015(const efd::Layout& l);
// Everyone 0150 names (its work table's source).
std::string SqlInscricoes0150(const efd::Layout& l);
// The text a note's complementary information (0450, C110) carries, over a row `n` of a note
// (its id_nota_fiscal, tipo_documento and observacoes): its observations and, with
// kDocumentosReferenciados, a fixed text for an incoming note that refers to documents and has
// none. A note has that information when the text is not empty.
std::string SqlTextoDaNota(const efd::Layout& l, const std::string& n);
std::string SqlRegistro0190(const efd::Layout& l); // the units
std::string SqlRegistro0200(const efd::Layout& l); // the items
std::string SqlRegistro0300(const efd::Layout& l); // the fixed assets G125 lists
std::string SqlRegistro0400(const efd::Layout& l); // the operation natures
std::string SqlRegistro0450(const efd::Layout& l); // the complementary information texts
std::string SqlRegistro0460(const efd::Layout& l); // the observation texts
std::string SqlRegistro0500(const efd::Layout& l); // the ledger accounts
// The step kPrePassoContas, and the inconsistency report's list of the accounts it found that the
// plan of accounts does not hold (a "UNION ALL" branch of the report's lists).
efd::Passo PrePassoContas();
std::string SqlContasSemCadastro();
std::string SqlRegistro0600(const efd::Layout& l); // the cost centres

// The month's item rows, read once at the start of every run (efd::Layout::leiturasIniciais) by the
// source kItensDoMes: the rows of the item view (pg_temp.efd_nota_item_mes) and of its outgoing and
// incoming halves (pg_temp.efd_nota_saida_mes, pg_temp.efd_nota_entrada_mes) of the company group's
// notes issued or entered in the period (norda_fis.le_itens_do_mes), with the views' columns that the
// texts of the run's layout name (efd::Layout::nomes), and the notes of those rows, one row each with
// the view's note columns and their number in C100's order, ordem_nota (pg_temp.efd_nota_mes). A
// source that takes the month's notes reads them instead of the views, with its own filters (the
// note table where it needs no item line); one that reaches the notes of other months (the notes a
// document gives back or refers to) reads the views.
inline constexpr const char* kItensDoMes = "Q_ItensDoMes";

// Declares the month's item rows and the records of block 0 from 0015 on; the header records 0002
// to 0100 are the layout's.
void DeclaraBloco0(efd::Layout& l);
// The steps of block 0 in file order, from 0000 to the clearing of key 3 before 0990.
std::vector<efd::Passo> PassosBloco0();

} // namespace efd316

#pragma once

// The pieces of the 2011 layout's blocks D, E, G, H and 1, one per file, and the SQL they share: the
// companies of the file and the period of a note as the 2011 file reads them from the note table.

#include "efd/engine/Layout.h"

#include <string>

namespace efd203 {

// "<coluna> IN (the companies of the file)": the companies of scratch key 1.
std::string DaEmpresas(const std::string& coluna);
// The note `n` (norda_nfe.nota_fiscal) lies in the period, by the day that puts a note in a month
// for every block of the file (Notas203.h).
std::string NoPeriodo(const std::string& n);
// The joins of the note `n` to its category (`ce` incoming, `cp` outgoing).
std::string ComCategoria(const std::string& n);
// The category of the note carries the record's switch (`efd_registro` + code, lower case) and is
// booked (livro_fiscal 1).
std::string ComChave(const std::string& registro);
// The note `n` is neither cancelled, denied nor a voided number.
std::string Utilizavel(const std::string& n);
// The stock note `n` of a transport document, as D100 takes it: an outgoing one
// (norda_mat.nota_saida) issued in the period, an incoming one (norda_mat.nota_entrada) booked in it.
std::string NotaDeEstoque(const std::string& n);

// The item code of the outgoing line `i` (norda_nfe.item_nota), as block 0 declares it (Notas203.h).
std::string CodigoItemSaida(const std::string& i);
// A feature of the older layouts read when E210 runs: no credits of returns under substitution
// (VL_DEVOL_ST 0,00).
inline constexpr const char* kE210SemDevolucoes = "E210.sem_devolucoes";
// D590's COD_OBS is the 0460 code of the bill's complementary text (else empty).
inline constexpr const char* kD590CodigoObservacao = "D590.codigo_observacao";
// D500's COD_INF is the code of the bill's text for the tax authority (informacoes_adicionais_fisco)
// whenever it has one (else of its complementary text, when its category declares texts).
inline constexpr const char* kD500TextoFisco = "D500.texto_fisco";
// A denied or voided bill (COD_SIT 04, 05) keeps only its number and date in D500, as a cancelled
// one, and has no D510 or D590 lines.
inline constexpr const char* kD500SemDadosAte05 = "D500.sem_dados_ate_05";
// 1100 takes an export invoice whose sales order is of a company of the file (not one with a stock
// note of those companies), and writes as PAIS the destination country's own code.
inline constexpr const char* k1100EmpresaDoPedido = "1100.empresa_do_pedido";
// The inventory's items H010 writes: a condition over the item's group `v` (its cod_item,
// descricao and unid); the 2011 layout writes every one ("TRUE").
inline constexpr const char* kTrechoSelecaoInventario = "selecao_inventario";

// Clauses of the 2011 sources an older layout states otherwise (efd::Layout::trecho); the 2011
// builders give each its 2011 text. Each is written over the aliases its source reads:
// D100, over the document `d` or `k`: IND_EMIT, which documents get a CT-e key, TP_CT-e, and the
// branch of the CT-e numbers voided in the period (a whole UNION ALL member).
inline constexpr const char* kTrechoD100IndEmit = "D100.ind_emit";
inline constexpr const char* kTrechoD100ComChave = "D100.com_chave";
inline constexpr const char* kTrechoD100TpCte = "D100.tp_cte";
inline constexpr const char* kTrechoD100Inutilizados = "D100.inutilizados";
// D110, over the lines `x` (numero_item, id_item_nota; the transport-service line numbered 1), the
// service line `i` and the bought line `i` of note `n` with its material `m`: NUM_ITEM, which
// service lines are written, and a bought line's COD_ITEM.
inline constexpr const char* kTrechoD110NumItem = "D110.num_item";
inline constexpr const char* kTrechoD110Servico = "D110.servico";
inline constexpr const char* kTrechoD110CodigoEntrada = "D110.codigo_item_entrada";
// D160, over the sender's or recipient's columns `x` (cpf_cnpj, rg_inscricao, tipo_entidade): the
// CNPJ or CPF and the registration; and the IBGE codes of origin and destination (the freight
// bill's cities `co` and `cd`, the entities' `cr` and `cdd`).
inline constexpr const char* kTrechoD160CnpjCpf = "D160.cnpj_cpf";
inline constexpr const char* kTrechoD160Inscricao = "D160.inscricao";
inline constexpr const char* kTrechoD160MunicipioOrigem = "D160.municipio_origem";
inline constexpr const char* kTrechoD160MunicipioDestino = "D160.municipio_destino";
// D162, over the carried note `c`: QTD_VOL.
inline constexpr const char* kTrechoD162Volumes = "D162.volumes";
// D190: the base a line `l` adds to VL_BC_ICMS; the lines of an outgoing stock note `n` without
// service lines (a UNION ALL member of the lines' columns); the CST of an incoming note `n`
// without lines.
inline constexpr const char* kTrechoD190Base = "D190.base";
inline constexpr const char* kTrechoD190SaidaSemServicos = "D190.saida_sem_servicos";
inline constexpr const char* kTrechoD190CstEntrada = "D190.cst_entrada";
// D500, over the bill `s`: SER and TP_ASSINANTE.
inline constexpr const char* kTrechoD500Serie = "D500.serie";
inline constexpr const char* kTrechoD500TpAssinante = "D500.tp_assinante";
// D510: which lines are written, over the line's material `m`.
inline constexpr const char* kTrechoD510Linha = "D510.linha";
// H010, over the stock's product `p` and material `m`: a product's COD_ITEM, and the materials
// valued as such (not as their product).
inline constexpr const char* kTrechoH010CodigoProduto = "H010.codigo_produto";
inline constexpr const char* kTrechoH010Materiais = "H010.materiais";

// The item lines the period's D110 and D510 lines name, as a subquery of (id_item_nota, cod_item)
// for block 0: D110's of the transport documents of model 07 in force (its transport-service line
// with id 0), D510's of the bills in force.
std::string SqlLinhasD110DoPeriodo();
std::string SqlLinhasD510DoPeriodo();

void fontesBlocoD203(efd::Layout& l);
void fontesBlocoE203(efd::Layout& l);
void fontesBlocosGH203(efd::Layout& l);
void fontesBloco1_203(efd::Layout& l);

} // namespace efd203

#pragma once

// The EFD ICMS/IPI layout 3.1.6 (COD_VER 017 before 2024, 018 from then on): every record the
// exporter writes, the scratch keys its run clears, the guard before block 0 and its blocks in
// file order. The older layouts derive from it.

#include "efd/engine/Layout.h"

#include <string>

namespace efd316 {

// The option of the form a source reads: the purpose of the file (0 original, 1 substitute).
inline constexpr const char* kCodigoFinalidade = "codigo_finalidade";

// The guard's message when the assessment's company has no address to write (no CEP or city).
inline constexpr const char* kSemConfiguracao =
    "Não existe Configuração do Exercício cadastrada para o Ano relativo ao período selecionado! ";

// The guard's messages when the assessment's presumed-credit switches would report a sale's credit
// twice (C197 and E111), not at all, or in the file but not in the assessment: the item, the note and
// the switches to change.
std::string MensagemCreditoPresumidoDuasVezes(const std::string& item, const std::string& nota);
std::string MensagemCreditoPresumidoNaoInformado(const std::string& item, const std::string& nota);
std::string MensagemCreditoPresumidoNaoLancado(const std::string& item, const std::string& nota);

// The companies whose documents the file declares: the layout's SQL fragment of that name
// (efd::Layout::trecho), a query of the codes of the companies that the company bound to
// :codigo_empresa covers, itself always among them. 3.1.6 and 3.1.2 cover the registration group
// (frame::SqlGrupoEmpresas); an older layout sets its own.
inline constexpr const char* kEscopoEmpresas = "escopo_empresas";

// The layout's named features (efd::Layout::recurso) its builders and hooks read; a layout derived
// from it switches off the ones it lacks.
// C190's VL_RED_BC adds an incoming note's exempted base at its exemption rate to the reduction.
inline constexpr const char* kC190ReducaoDesonerada = "C190.reducao_desonerada";
// Under an observation of a presumed-credit (CAT 66) adjustment, D197 writes that adjustment's sums.
// Without it D197's source has no such branch and its hook binds no observation.
inline constexpr const char* kD197AjustesDaObservacao = "D197.ajustes_da_observacao";
// Electric-energy adjustments ("EE") have observations of their own, as presumed-credit ones do: C195
// sets them apart and C197 writes their sums, and 0190 and 0200 declare their products and the
// units of the electricity bills booked without items.
inline constexpr const char* kAjustesDeEnergia = "C197.ajustes_de_energia";
// An incoming note that refers to documents (norda_mat.nota_entrada_documentos) has complementary
// information (0450, C110: "NOTA SUPRIMENTOS REFERENCIADA" without observations), and C113 lists
// those documents.
inline constexpr const char* kDocumentosReferenciados = "C113.documentos_referenciados";
// 0015 takes the incoming ST notes the company issued itself (else those of third parties).
inline constexpr const char* k0015EntradasProprias = "0015.entradas_proprias";
// 1400 counts an outgoing transport or freight note only when its sales category has a DIPAM
// parameter (else every one, named by its category's DIPAM code when there is one, else by its product).
inline constexpr const char* k1400SaidasComDipam = "1400.saidas_com_dipam";
// 1601's bank credits are those of the origins the company enables, each adding its own value to the
// titles and cheques it settles (else the receivables' credits, origin "R", by those titles and cheques).
inline constexpr const char* k1601OrigensDaEmpresa = "1601.origens_da_empresa";
// 1601 lists the bank credits per agency beside the card receipts.
inline constexpr const char* k1601CreditosBancarios = "1601.creditos_bancarios";
// 1601 takes the card receipts of the companies that switch it on (gerar_registro_1601) only.
inline constexpr const char* k1601SoEmpresasQueGeram = "1601.so_empresas_que_geram";
// 1400 counts the incoming supply notes (origin ES) beside the producers' (FE).
inline constexpr const char* k1400EntradasDeSuprimentos = "1400.entradas_de_suprimentos";
// 1400 counts an incoming note only when its category has a DIPAM parameter (else every one, named by
// its category's DIPAM code when there is one, else by its product).
inline constexpr const char* k1400EntradasComDipam = "1400.entradas_com_dipam";
// 1400 places a producer's note at its rural property's city when that city has a GIA code (else at
// the supplier's city alone, as the files of 2019 and before do).
inline constexpr const char* k1400CidadeDaPropriedade = "1400.cidade_da_propriedade";
// 1600 takes a card receipt only when the receipt's own operator is its fee's, and the note by its
// day without the time (the rule of the files of 2018 and before).
inline constexpr const char* k1600OperadoraDoRecebimento = "1600.operadora_do_recebimento";
// 1100's IND_DOC, NRO_DE and DT_DE are the invoice's export declaration (else 0, the invoice's sales
// order and the bill of lading's date, as the 2016 file writes them).
inline constexpr const char* k1100DeclaracaoDaInvoice = "1100.declaracao_da_invoice";
// 1100's NAT_EXP is 1 for an invoice with a container bought for export, and NRO_RE and DT_RE are
// filled for a declaration of type 0 alone (else NAT_EXP 0 and both always filled, as the files of 2019
// and before write them).
inline constexpr const char* k1100NaturezaDaExportacao = "1100.natureza_da_exportacao";
// 1100 comes in the order of the invoices' dates, then their ids, and 1105 in the order of the notes'
// access keys (else by invoice id, and by container, note and product).
inline constexpr const char* k1100OrdemPorData = "1100.ordem_por_data";
// Block 0's pass of 1110 reads the purchases under the notes of an indirect export alone (NAT_EXP 1);
// without it under every 1105 line, as the 2020 file declares them.
inline constexpr const char* k1110PassoSoIndiretas = "1110.passo_so_indiretas";
// E210's special debit (DEB_ESP_ST) is the state's extra-assessment ST, and the state's E250
// obligations pay it beside the tax to pay; without it both leave that amount out.
inline constexpr const char* kE210DebitoEspecialST = "E210.debito_especial_st";
// E310 writes the rate difference and the poverty fund apart, each with its balance (22 fields); without
// it the 2016 record, one balance of both (14 fields).
inline constexpr const char* kE310FcpApartado = "E310.fcp_apartado";
// E300 lists, besides the states of the DIFAL rows (or the company's own), the states block 0 declared a
// substitute registration for (0015); without it only the former: the files of 2016 and 2017 write no
// DIFAL group for a state the month has no rate difference with.
inline constexpr const char* kE300EstadosDo0015 = "E300.estados_do_0015";
// D100 and D500 write the account of the document's items (COD_CTA); without it the field is blank, as
// the files of 2017 and before write it.
inline constexpr const char* kD100D500Conta = "D100.conta";
// D100's cities of an outgoing document are its CT-e's start and end, where it has them, before the
// company's city and the note's; without it always the company's city and the note's, as 2018 and
// 2019 write them.
inline constexpr const char* kD100MunicipiosDoCte = "D100.municipios_do_cte";
// D100 writes the CT-e numbers voided in the period after the documents; without it among them, in
// the order of their numbers.
inline constexpr const char* kD100InutilizadasAoFim = "D100.inutilizadas_ao_fim";
// D101 has the shares of the incoming documents too; without it the outgoing ones' alone, as 2016.
inline constexpr const char* kD101Entradas = "D101.entradas";
// D195 trims a plain observation before it cuts it to 247 characters; without it the cut counts the
// leading blanks, as 2018 to 2021 take the text.
inline constexpr const char* kD195TextoAparado = "D195.texto_aparado";
// E311 writes one line per adjustment code and description of the state's items, their values summed;
// without it one line per item with its own value, as the 2016 file lists them.
inline constexpr const char* kE311PorCodigo = "E311.por_codigo";
// E111 takes the automatic items by their kind: those of kinds DI, EC, RE and EP, the DIFAL ones (DA)
// that are not extra-assessment and the reversals of the ICMS on cattle bought live (EG), and the
// returns the assessment's switches send it only of the other kinds; without it no automatic item but
// those returns, of any kind.
inline constexpr const char* kE111AutomaticosPorTipo = "E111.automaticos_por_tipo";
// The FUNDEINFRA items (origin I) stand apart: E111 leaves them out and E115, in its states, writes the
// informative ones (history T); without it E111 takes them as any other item and E115 writes none.
inline constexpr const char* kFundeinfraAParte = "E111.fundeinfra_a_parte";
// E111 takes every item of a reported history (credit, debit, deduction), the automatic ones as the
// manual ones, whatever their kind (else the manual items and the automatic ones that the features
// above name).
inline constexpr const char* kE111TodosOsItens = "E111.todos_os_itens";
// E111 takes the items of the histories the file reports (efd_gia) as the features above choose them;
// without it every adjustment item of the assessment, whatever its history's kind, reporting flag or
// origin, in the order of their histories, as the files of 2019 and before list them.
inline constexpr const char* kE111ItensReportados = "E111.itens_reportados";
// E111 describes a FEEF item by its own observation (every other item by its history); without it
// every item by its history.
inline constexpr const char* kE111DescricaoDoFeef = "E111.descricao_do_feef";
// E116 pays the FEEF and FUNDERSUL items E111 lists alone: of the histories the file reports (efd_gia),
// not reversed, the FEEF ones debits, outside the states of E115; without it every one, as E111 then
// lists them all.
inline constexpr const char* kE116FundosReportados = "E116.fundos_reportados";
// E116's obligation and revenue codes of FEEF, FUNDERSUL and the rate differences are those the
// company sets (parametro_livros), 090 and 9800, 910 and 1141 where it sets none; without it always 090
// and 9800, 910 and 11410.
inline constexpr const char* kE116CodigosDaEmpresa = "E116.codigos_da_empresa";
// 0150 names the bank agencies whose CNPJ the later blocks put in key 13 (the card receipts of 1601).
inline constexpr const char* k0150AgenciasBancarias = "0150.agencias_bancarias";
// 0150 cuts the participant's name to 60 characters; without it the name is written whole, up to the
// 100 the field holds (the address and the district are cut to their 60 in every layout).
inline constexpr const char* k0150NomeEm60 = "0150.nome_em_60";
// 0460 has the observations of the CF-e (C800) too, not only those of C100 and D100.
inline constexpr const char* k0460ObservacoesCfe = "0460.observacoes_cfe";
// 0150: a producer without the note's properties (k0150InscricaoProdutorDaNota off) has, as an
// incoming participant, the registration of the property with the producer's CNPJ; without it the
// notes' participants other than legal persons have none, incoming or outgoing.
inline constexpr const char* k0150ProdutorDaEntrada = "0150.produtor_da_entrada";
// 0150 tells a note's participant's CNPJ from its CPF by the document's length (a legal person
// of an outgoing note by its type); without it by the participant's type alone.
inline constexpr const char* k0150DocumentoDaNota = "0150.documento_da_nota";
// 0460 (one line per observation code, the greatest text of the observations sharing it) takes the
// texts as stored; without it each text trimmed first.
inline constexpr const char* k0460TextoInteiro = "0460.texto_inteiro";
// 0460 has no observation of a transport document (a layout without D195, which would name them).
inline constexpr const char* k0460SemTransportes = "0460.sem_transportes";
// Presumed-credit (CAT 66) adjustments have observations of their own: C195 and D195 set them apart
// and C197 writes their sums under them (else every observation is a plain one).
inline constexpr const char* kAjustesCat66 = "C195.ajustes_cat66";
// C197 writes the exempted ICMS of the note's lines.
inline constexpr const char* kC197IcmsDesonerado = "C197.icms_desonerado";
// An incoming note with a line of CST 090 under a special regime with exempted ICMS declares in C100
// the sum of its lines' accounting values as its total.
inline constexpr const char* kC100TotalRegimeEspecial = "C100.total_regime_especial";
// Denied and voided numbers (COD_SIT 04, 05) are lines of their own in C100, C460, C500, C800, D100
// and D500, in C100 and D100 blank from the date on and without lines under them, and C100 lists
// the NF-e and NFC-e numbers voided in the period, D100 the CT-e ones (else those documents are left
// out).
inline constexpr const char* kDenegadasInutilizadas = "C.denegadas_inutilizadas";
// The CT-e OS (model 67) is a CT-e of D100's rules: its access key is CHV_CTE, and it has D190 lines.
inline constexpr const char* kCteOs = "D.cte_os";

// A producer's registration in 0150 comes, for want of the property with the producer's CNPJ, from
// the note's rural property (incoming) or the one of the note's registration (outgoing), and the
// CIAP suppliers that are persons get theirs too (else only incoming participants get one, by the
// property whose CNPJ is the producer's as recorded).
inline constexpr const char* k0150InscricaoProdutorDaNota = "0150.inscricao_produtor_da_nota";
// 0200's UNID_INV is the line's unit when the item has no material (else the material's alone).
inline constexpr const char* k0200UnidadeDaLinha = "0200.unidade_da_linha";
// 0210 names every component "M" and its material code, and so its pass puts every component
// under the materials' key (else a component with a principal product is named by it, as blocks C
// and K name it).
inline constexpr const char* k0210ComponentePorMaterial = "0210.componente_por_material";
// 0210 and its component pass need block K in its complete form (bloco_k_completo 0); without it
// block K asked for is enough, as in the files of 2015, whose layout has one kind of block K.
inline constexpr const char* k0210SoComBlocoKCompleto = "0210.so_com_bloco_k_completo";
// 0200 declares the items of the notes whose observations C197 adjusts for a purchase's rate
// difference (incoming C100 notes with one), for a sale's FUNDERSUL (outgoing C100 notes with one)
// and those of the D100 notes whose observations D197 adjusts; without one of them 0200 reads no
// such lines.
inline constexpr const char* k0200AjustesDifalC197 = "0200.ajustes_difal_c197";
inline constexpr const char* k0200AjustesFundersulC197 = "0200.ajustes_fundersul_c197";
inline constexpr const char* k0200AjustesD197 = "0200.ajustes_d197";
// 0200's UNID_INV is the unit of the item's earliest line (by the note's date, then its id), else
// the unit of its material's principal product, else the material's (else as k0200UnidadeDaLinha says).
inline constexpr const char* k0200UnidadeDaPrimeiraLinha = "0200.unidade_da_primeira_linha";
// 0200's COD_GEN is the material's genre, else the NCM's first two digits (else those digits alone).
inline constexpr const char* k0200GeneroDoMaterial = "0200.genero_do_material";
// 0190 declares a material's own unit where its lines use another (else only the units the lines
// use).
inline constexpr const char* k0190UnidadeDoMaterial = "0190.unidade_do_material";
// 0220 lists every unit the material's lines use besides its own, factor 1 without a conversion
// (else only the units of its conversions, with their factor as stored).
inline constexpr const char* k0220UnidadesDasLinhas = "0220.unidades_das_linhas";

// C113's notes given back (incoming and outgoing) are the note's own company's only (else any company's).
inline constexpr const char* kC113DevolucoesDaEmpresa = "C113.devolucoes_da_empresa";
// C170 rounds its discount and its ICMS, ST, IPI, PIS and COFINS bases, rates and values (else truncates).
inline constexpr const char* kC170Arredonda = "C170.arredonda";
// C197 writes the presumed credits of the note's lines.
inline constexpr const char* kC197CreditoPresumido = "C197.credito_presumido";
// C197 and D197: a purchase's rate difference goes by the note's adjustment code before its category's
// (else by its category's alone).
inline constexpr const char* kAjusteDifalDaNota = "C197.D197.ajuste_difal_da_nota";
// D100 asks the host's list of the voided CT-e numbers for all of a company's numbers (its fourth
// argument, 1); without it the list is called with the company and the period alone, its own default.
inline constexpr const char* kD100InutilizacoesTodas = "D100.inutilizacoes_todas";
// D100's cities of origin and destination are written for every outgoing document too (else only
// for models 57, 63 and 67).
inline constexpr const char* kD100MunicipiosDasSaidas = "D100.municipios_das_saidas";
// C113 also lists a settlement's purchase notes, the producers' notes of a cattle settlement and the
// consumer note (65) a note typed at a terminal stands for; without it only the notes the note gives
// back, incoming ones and outgoing ones of any model but 65.
inline constexpr const char* kC113AcertosEConsumidor = "C113.acertos_e_consumidor";
// C113 leaves out the producers' notes of model 7 (else it lists them with the others).
inline constexpr const char* kC113ProdutorSemModelo7 = "C113.produtor_sem_modelo7";
// C140 and C141 set apart the payable titles a supplier's advance refers to: the due date's own
// value, due no earlier than the note; without it every payable title by its own value and due date.
inline constexpr const char* kC140AdiantamentoAParte = "C140.adiantamento_a_parte";
// C170 writes the item's IND_MOV (1 when it has none) and its account; without it IND_MOV 1 for every
// item and COD_CTA blank.
inline constexpr const char* kC170MovimentoEConta = "C170.movimento_e_conta";
// C170 and C172 take the items whose quantity truncated to three decimals is above zero (else those
// whose stored quantity is).
inline constexpr const char* kC170QuantidadeTruncada = "C170.quantidade_truncada";
// C195 trims an observation's text before it cuts it to 247 characters and replaces only its
// carriage returns (the line writer blanks every other control character, a line feed too); without
// it the text is cut as stored, carriage returns and line feeds replaced.
inline constexpr const char* kC195TextoAparado = "C195.texto_aparado";
// C197 writes a sale's FUNDERSUL (from March 2019) beside a purchase's rate difference.
inline constexpr const char* kC197Fundersul = "C197.fundersul";
// C197's rate difference of a purchase is ICMS or other values as the company counts it
// (cons_dif_aliquota_c197); without it other values under kC197DifalEmOutros, else ICMS.
inline constexpr const char* kC197DifalPelaEmpresa = "C197.difal_pela_empresa";
inline constexpr const char* kC197DifalEmOutros = "C197.difal_em_outros";
// C197 sums a note's rate differences per code, item and rate (else one line per item row).
inline constexpr const char* kC197DifalSomado = "C197.difal_somado";
// C500 leaves out only the company's own bills of models 06, 28 and 29 when its profile is not A
// (else every bill the company issued when its profile is B).
inline constexpr const char* kC500SaidasPorModelo = "C500.saidas_por_modelo";
// C800 writes a CF-e the authority annulled (situacao_nfe "C") without date and values, its fields up
// to the number and its equipment and key kept (else by its situation code alone, as any other).
inline constexpr const char* kC800AnuladoSemValores = "C800.anulado_sem_valores";

// Features of the files of 2014 and before, which the later layouts have not.
// E220's adjustment code is the ST row's state and a fixed code by its history's kind and reversal
// (D 109999, C reversal 119999, C 129999, D reversal 139999, E 149999), not the item's, and E220
// lists only the items of those kinds.
inline constexpr const char* kE220CodigoPelaUf = "E220.codigo_pela_uf";
// H005's DT_INV is the period's last day whatever the base date, and H010 writes every item as the
// company's own in its hands (IND_PROP 0, no COD_PART), so the inventory names no participant.
inline constexpr const char* kH005DataDoPeriodo = "H005.data_do_periodo";
inline constexpr const char* kH010SoProprios = "H010.so_proprios";
// C100 declares an NFC-e (model 65) as an NF-e ("55") with its participant, amounts and freight.
inline constexpr const char* kC100NfceComoNfe = "C100.nfce_como_nfe";
// C100 lists the voided NF-e numbers alone, none of the NFC-e: the guides of 2015 and before admit
// situation 05 for the NF-e only.
inline constexpr const char* kC100InutilizadasSoNfe = "C100.inutilizadas_so_nfe";
// E111's code is the company's state and a fixed code by its history's kind and reversal (D 009999, C
// reversal 019999, C 029999, D reversal 039999, E 049999), and E111 lists only the items of those
// kinds; E220's state (kE220CodigoPelaUf) is the company's too.
inline constexpr const char* kE111CodigoPelaUf = "E111.codigo_pela_uf";
inline constexpr const char* kE220UfDaEmpresa = "E220.uf_da_empresa";
// E116 has the assessment's own obligation whatever its tax to pay (0 too).
inline constexpr const char* kE116Sempre = "E116.sempre";
// E250's obligation code is the ICMS assessment's, not the state's ST row's.
inline constexpr const char* kE250ObrigacaoDaApuracao = "E250.obrigacao_da_apuracao";
// 1400 is written whether the assessment asks for it or not, each value under its product (no DIPAM code).
inline constexpr const char* k1400SemPedido = "1400.sem_pedido";
// 1100 takes an invoice only when its order has a destination country and a shipped note issued in
// the period (the items 0200 declares for 1105 follow it).
inline constexpr const char* k1100NotasDoPeriodo = "1100.notas_do_periodo";

// The stored inventory (inventario_efd) and its loader: without ownership (kInventarioSemPropriedade)
// the loader forms one row per item and stores neither ownership, participant nor warehouse; with
// every warehouse (kInventarioCadaAlmoxarifado) it forms one row per item and warehouse of the stock,
// its own ones too, and stores ownership, participant and warehouse as numbers, an empty one as 0;
// with neither, one row per item and warehouse of another party, the own stock of an item one row.
inline constexpr const char* kInventarioSemPropriedade = "H.inventario_sem_propriedade";
inline constexpr const char* kInventarioCadaAlmoxarifado = "H.inventario_cada_almoxarifado";

// The sources the layout declares itself, built from its named features: block 0's header records
// (0002 for an industrial establishment, 0005 the company's data, 0100 the accountant), block 1's
// indicators 1010 (its IND_EXP, IND_VA, IND_CART and IND_FORM bound by block 1) and the checks
// before the file for the inconsistency report: ECF notes whose series no device has (key 12), and
// incoming notes with a rate difference whose adjustment code is missing, of block C and of block D
// (key 16).
std::string SqlRegistro0002(const efd::Layout& l);
std::string SqlRegistro0005(const efd::Layout& l);
std::string SqlRegistro0100(const efd::Layout& l);
std::string SqlRegistro1010(const efd::Layout& l);
std::string SqlValidaRegistroC400(const efd::Layout& l);
std::string SqlValidaRegistroC197(const efd::Layout& l);
std::string SqlValidaRegistroD197(const efd::Layout& l);
std::string SqlValidaCreditoPresumido(const efd::Layout& l);

const efd::Layout& Leiaute316();

// Builds again, with this layout's builders, every source whose text the named features change. A
// derived layout calls it once, after it has set its features; the other sources keep their text.
void ReconstroiFontes(efd::Layout& l);

} // namespace efd316

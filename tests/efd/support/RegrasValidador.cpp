#include "tests/efd/support/RegrasValidador.h"

#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/support/VerificaTotais.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace efdtest {

namespace {

using Linha = std::vector<std::string>;

const std::string kLeiaute = "campos do leiaute publicado";
const std::string kBloco9 = "bloco 9";
const std::string kTotais = "totais: ";
const std::string kSitCampos = "COD_SIT 02 a 05: so os campos que o Guia lista";
const std::string kSitFilhos = "COD_SIT 02 a 05: nenhum registro filho";
const std::string kSitModelo = "COD_SIT 05: so os modelos que o Guia do ano admite";
const std::string kPai = "registro sob o seu registro pai";
const std::string kChaveUnica = "chave unica: ";
const std::string kDeclarado = "codigo declarado: ";
const std::string kNomeado = "0150 nomeado por algum registro";
const std::string kChaveNFe = "chave de acesso: NF-e e NFC-e (C100.CHV_NFE)";
const std::string kChaveCTe = "chave de acesso: CT-e (D100.CHV_CTE)";
const std::string kCnpjCpf = "0150 no Brasil: CNPJ ou CPF";
const std::string kObsNomeada = "0400, 0450 e 0460 nomeados por algum registro";
const std::string kFilhoObrigatorio = "registro filho obrigatorio";
const std::string kBlocoK = "bloco K e 0210 em vigor a partir de 2016";
const std::string kD195 = "D195 e D197 a partir de julho de 2012";
const std::string kE300 = "2016: um E300 para cada UF do 0015";
const std::string kDuasCasas = "bloco E: valores com duas casas decimais";
const std::string kValores = "valores com duas casas decimais";
const std::string kConta = "0500 e 0600: DT_ALT uma data ate DT_FIN; 0500 COD_NAT_CC e IND_CTA da tabela";
const std::string kPeriodo = "0000: DT_INI e DT_FIN datas de um mesmo mes";
const std::string kApuracoes = "E100 e E500 cobrem o periodo sem sobreposicao; E200 e E300 dentro dele";
const std::string kDatasDoc = "documentos: DT_DOC e DT_E_S ate DT_FIN, DT_E_S nao antes de DT_DOC";
const std::string kCfop = "CFOP de entrada (1, 2, 3) ou de saida (5, 6, 7) pelo IND_OPER";
const std::string kCst = "CST_ICMS da tabela (origem e tributacao, ou CSOSN)";
const std::string kObrigacao = "E116, E250 e E316: COD_OR da tabela 5.4, DT_VCTO uma data, MES_REF MMAAAA";
const std::string kTipoItem = "0200: TIPO_ITEM da tabela";
const std::string kMunicipio = "0000 e 0150 no Brasil: COD_MUN de 7 digitos de uma UF (a do 0000)";
const std::string kCiap = "G110: SOM_PARC, IND_PER_SAI e ICMS_APROP pelas suas formulas";
const std::string kPosse = "H005 MOT_INV, H010 e K200: posse da tabela, COD_PART de terceiros, K200 em DT_FIN";
const std::string kSimNao = "1010: cada indicador S ou N";
const std::string kChaveCampos = "chave de acesso: UF (a do 0000 nos proprios), CNPJ do emitente, modelo, serie e numero";
const std::string kDigitos = "CNPJ e CPF: digitos verificadores";
const std::string kObrigatorios = "campos obrigatorios preenchidos (0000, 0005, 0100, 0150, 0190, 0200, C100, E111, E116, E250, E530, H010)";
const std::string kAjusteIpi = "E530: COD_AJ da tabela 4.5.4, credito (0xx) ou debito (1xx) como o IND_AJ";
const std::string kEntradaDeTerceiros = "C100 de terceiros (IND_EMIT 1) so como entrada (IND_OPER 0)";
const std::string kIndicadores = "C100 e D100 em vigor: IND_PGTO e IND_FRT com um codigo do ano";
const std::string kUnidadesItens = "0190 e 0200 nomeados por algum registro (o 0200 tambem pelo seu 0220)";
const std::string kAbertura = "0000: CNPJ ou CPF, COD_FIN, IND_PERFIL e IND_ATIV da tabela, E500 so com IND_ATIV 0";
const std::string kExterior = "0150 no exterior: sem CNPJ nem CPF, COD_MUN vazio ou 9999999";
const std::string kBens = "0300: COD_PRNC de um bem no componente, COD_CTA de ativo, 0305 sob cada bem";
const std::string kDocumento = "C100: NUM_DOC maior que 0; NFC-e so na saida, sem COD_PART";
const std::string kItens = "C170: QTD maior que 0 (0 no complementar); CFOP de um so primeiro digito no documento";
const std::string kCstSaida = "C170 de saida: BC, aliquota e ICMS (proprio e ST) pelo CST";
const std::string kCombinacoes = "C170 e C190 da nota: as mesmas combinacoes de CST_ICMS, CFOP e ALIQ_ICMS";
const std::string kMovimento = "blocos: IND_MOV 1 sem registros e 0 com algum; 1010 em todo arquivo a partir de 2013";
const std::string kDocumentosD = "D100 e D500: NUM_DOC maior que 0, COD_MOD da tabela, D100 de terceiros so como entrada, D500 de saida com TP_ASSINANTE";
const std::string kAnaliticoD = "D190 e D590: CST_ICMS nacional (0); VL_RED_BC so nos CST 20 e 70, maior que 0 na D590";
const std::string kBensG = "G110 de um E100; G125 de um bem do 0300, TIPO_MOV da tabela, SI em DT_INI, NUM_PARC com VL_PARC_PASS";
const std::string kInventarioH = "H005 DT_INV ate DT_FIN; H010 na UNID_INV do 0200 e so sob H005 de valor";
const std::string kBloco1 = "1105: COD_MOD 01 ou 55, NUM_DOC maior que 0, chave da NF-e do numero; 1400 VALOR maior que 0";
const std::string kReducao = "C190: VL_RED_BC maior que 0 nos CST 20 e 70 em vigor; CFOP 5 na NFC-e";
const std::string kNfePropria = "NF-e de emissao propria: C170 so com C176; C110 e C120 so a partir de julho de 2012";

const std::string& campo(const Linha& l, std::size_t i) {
    static const std::string vazio;
    return i < l.size() ? l[i] : vazio;
}

// The parent of each record in the layouts' hierarchy (the level is the parent's plus one; 0000 is
// level 0, each block's opener and closer level 1).
const std::map<std::string, std::string>& Pais() {
    static const std::map<std::string, std::string> pais = [] {
        std::map<std::string, std::string> m;
        const char* const sob[][2] = {
            // block 0
            {"0001", "0000"}, {"0002", "0001"}, {"0005", "0001"}, {"0015", "0001"}, {"0100", "0001"},
            {"0150", "0001"}, {"0175", "0150"}, {"0190", "0001"}, {"0200", "0001"}, {"0205", "0200"},
            {"0206", "0200"}, {"0210", "0200"}, {"0220", "0200"}, {"0221", "0200"}, {"0300", "0001"},
            {"0305", "0300"}, {"0400", "0001"}, {"0450", "0001"}, {"0460", "0001"}, {"0500", "0001"},
            {"0600", "0001"}, {"0990", "0000"},
            // block B
            {"B001", "0000"}, {"B020", "B001"}, {"B025", "B020"}, {"B030", "B001"}, {"B035", "B030"},
            {"B350", "B001"}, {"B420", "B001"}, {"B440", "B001"}, {"B460", "B001"}, {"B470", "B001"},
            {"B500", "B001"}, {"B510", "B500"}, {"B990", "0000"},
            // block C
            {"C001", "0000"}, {"C100", "C001"}, {"C101", "C100"}, {"C105", "C100"}, {"C110", "C100"},
            {"C111", "C110"}, {"C112", "C110"}, {"C113", "C110"}, {"C114", "C110"}, {"C115", "C110"},
            {"C116", "C110"}, {"C120", "C100"}, {"C130", "C100"}, {"C140", "C100"}, {"C141", "C140"},
            {"C160", "C100"}, {"C165", "C100"}, {"C170", "C100"}, {"C171", "C170"}, {"C172", "C170"},
            {"C173", "C170"}, {"C174", "C170"}, {"C175", "C170"}, {"C176", "C170"}, {"C177", "C170"},
            {"C178", "C170"}, {"C179", "C170"}, {"C190", "C100"}, {"C191", "C190"}, {"C195", "C100"}, {"C197", "C195"},
            {"C300", "C001"}, {"C310", "C300"}, {"C320", "C300"}, {"C321", "C320"}, {"C350", "C001"}, {"C370", "C350"}, {"C390", "C350"}, {"C400", "C001"},
            {"C405", "C400"}, {"C410", "C405"}, {"C420", "C405"}, {"C425", "C420"}, {"C460", "C405"}, {"C465", "C460"}, {"C470", "C460"}, {"C490", "C405"},
            {"C495", "C001"}, {"C500", "C001"}, {"C510", "C500"}, {"C590", "C500"}, {"C591", "C590"},
            {"C595", "C500"}, {"C597", "C595"}, {"C600", "C001"}, {"C601", "C600"}, {"C610", "C600"},
            {"C690", "C600"}, {"C700", "C001"}, {"C790", "C700"}, {"C791", "C790"}, {"C800", "C001"},
            {"C810", "C800"}, {"C815", "C800"}, {"C850", "C800"}, {"C855", "C800"}, {"C857", "C855"},
            {"C860", "C001"}, {"C870", "C860"}, {"C880", "C860"}, {"C890", "C860"}, {"C895", "C860"},
            {"C897", "C895"}, {"C990", "0000"},
            // block D
            {"D001", "0000"}, {"D100", "D001"}, {"D101", "D100"}, {"D110", "D100"}, {"D120", "D110"},
            {"D130", "D100"}, {"D140", "D100"}, {"D150", "D100"}, {"D160", "D100"}, {"D161", "D160"},
            {"D162", "D160"}, {"D170", "D100"}, {"D180", "D100"}, {"D190", "D100"}, {"D195", "D100"},
            {"D197", "D195"}, {"D300", "D001"}, {"D301", "D300"}, {"D310", "D300"}, {"D350", "D001"},
            {"D355", "D350"}, {"D360", "D355"}, {"D365", "D355"}, {"D370", "D365"}, {"D390", "D355"},
            {"D400", "D001"}, {"D410", "D400"}, {"D411", "D410"}, {"D420", "D400"}, {"D500", "D001"},
            {"D510", "D500"}, {"D530", "D500"}, {"D590", "D500"}, {"D600", "D001"}, {"D610", "D600"},
            {"D690", "D600"}, {"D695", "D001"}, {"D696", "D695"}, {"D697", "D696"}, {"D990", "0000"},
            // block E
            {"E001", "0000"}, {"E100", "E001"}, {"E110", "E100"}, {"E111", "E110"}, {"E112", "E111"},
            {"E113", "E111"}, {"E115", "E110"}, {"E116", "E110"}, {"E200", "E001"}, {"E210", "E200"},
            {"E220", "E210"}, {"E230", "E220"}, {"E240", "E220"}, {"E250", "E210"}, {"E300", "E001"},
            {"E310", "E300"}, {"E311", "E310"}, {"E312", "E311"}, {"E313", "E311"}, {"E316", "E310"},
            {"E500", "E001"}, {"E510", "E500"}, {"E520", "E500"}, {"E530", "E520"}, {"E531", "E530"},
            {"E990", "0000"},
            // blocks G and H
            {"G001", "0000"}, {"G110", "G001"}, {"G125", "G110"}, {"G126", "G125"}, {"G130", "G125"},
            {"G140", "G130"}, {"G990", "0000"}, {"H001", "0000"}, {"H005", "H001"}, {"H010", "H005"},
            {"H020", "H010"}, {"H030", "H010"}, {"H990", "0000"},
            // block K
            {"K001", "0000"}, {"K010", "K001"}, {"K100", "K001"}, {"K200", "K100"}, {"K210", "K100"},
            {"K215", "K210"}, {"K220", "K100"}, {"K230", "K100"}, {"K235", "K230"}, {"K250", "K100"},
            {"K255", "K250"}, {"K260", "K100"}, {"K265", "K260"}, {"K270", "K100"}, {"K275", "K270"},
            {"K280", "K100"}, {"K290", "K100"}, {"K291", "K290"}, {"K292", "K290"}, {"K300", "K100"},
            {"K301", "K300"}, {"K302", "K300"}, {"K990", "0000"},
            // block 1
            {"1001", "0000"}, {"1010", "1001"}, {"1100", "1001"}, {"1105", "1100"}, {"1110", "1105"},
            {"1200", "1001"}, {"1210", "1200"}, {"1250", "1001"}, {"1255", "1250"}, {"1300", "1001"},
            {"1310", "1300"}, {"1320", "1310"}, {"1350", "1001"}, {"1360", "1350"}, {"1370", "1350"},
            {"1390", "1001"}, {"1391", "1390"}, {"1400", "1001"}, {"1500", "1001"}, {"1510", "1500"},
            {"1600", "1001"}, {"1601", "1001"}, {"1700", "1001"}, {"1710", "1700"}, {"1800", "1001"},
            {"1900", "1001"}, {"1910", "1900"}, {"1920", "1910"}, {"1921", "1920"}, {"1922", "1921"},
            {"1923", "1921"}, {"1925", "1920"}, {"1926", "1920"}, {"1960", "1001"}, {"1970", "1001"},
            {"1975", "1970"}, {"1980", "1001"}, {"1990", "0000"},
            // block 9
            {"9001", "0000"}, {"9900", "9001"}, {"9990", "0000"},
        };
        for (const auto& p : sob)
            m[p[0]] = p[1];
        return m;
    }();
    return pais;
}

// The record's level (0000 and 9999: 0); -1 for a record the hierarchy does not hold.
int nivel(const std::string& registro) {
    if (registro == "0000" || registro == "9999") return 0;
    const auto& pais = Pais();
    int n = 0;
    for (std::string r = registro; r != "0000"; ++n) {
        auto it = pais.find(r);
        if (it == pais.end()) return -1;
        r = it->second;
    }
    return n;
}

// A document with a COD_SIT: where that field is and the fields (numbered as the guide numbers
// them, REG 01) the guide has filled for COD_SIT 02, 03 and 04 and for 05. C100: REG, IND_OPER,
// IND_EMIT, COD_MOD, COD_SIT, SER, NUM_DOC and CHV_NFE (05 without the key); C500 and D500 the
// same up to NUM_DOC and DT_DOC (C500's CHV_DOCe from 2020); D100 as C100 with SUB and CHV_CTE;
// C800: REG, COD_MOD, COD_SIT, NUM_CFE, NR_SAT and CHV_CFE.
struct Situacao {
    const char* registro;
    std::size_t campoSit; // zero-based, REG 0
    std::set<std::size_t> cancelado, inutilizado;
};

const std::vector<Situacao>& Situacoes() {
    static const std::vector<Situacao> s = {
        {"C100", 5, {1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 3, 5, 6, 7, 8}},
        {"C500", 5, {1, 2, 3, 5, 6, 7, 8, 10, 11, 28}, {1, 2, 3, 5, 6, 7, 8, 10, 11}},
        {"C800", 2, {1, 2, 3, 4, 10, 11}, {1, 2, 3, 4, 10}},
        {"D100", 5, {1, 2, 3, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 5, 6, 7, 8, 9}},
        {"D500", 5, {1, 2, 3, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 5, 6, 7, 8, 9, 10}},
    };
    return s;
}

bool semEfeito(const std::string& situacao) {
    return situacao == "02" || situacao == "03" || situacao == "04" || situacao == "05";
}

// The models whose numbers C100 and D100 may give as voided (COD_SIT 05): the NF-e alone until the
// 2015 guide, the NFC-e beside it from 2016; the CT-e and, where they exist, the CT-e OS and the BP-e.
bool inutilizacaoAdmitida(const std::string& registro, const std::string& modelo, const std::string& codVer) {
    if (registro == "C100") return modelo == "55" || (modelo == "65" && codVer >= "010");
    if (registro == "D100") return modelo == "57" || modelo == "63" || modelo == "67";
    return true;
}

// A CNPJ (14 digits) or a CPF (11): its two check digits by modulo 11, the CNPJ's weights 2 to 9 from
// the right, again from 2 after 9, the CPF's 2 upwards; a number of one repeated digit is no number.
bool cnpjOuCpfValido(const std::string& numero) {
    if ((numero.size() != 14 && numero.size() != 11) ||
        !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        numero.find_first_not_of(numero[0]) == std::string::npos)
        return false;
    const int pesoMaximo = numero.size() == 14 ? 9 : 11;
    for (std::size_t fim = numero.size() - 2; fim < numero.size(); ++fim) {
        int soma = 0, peso = 2;
        for (std::size_t i = fim; i-- > 0;) {
            soma += (numero[i] - '0') * peso;
            peso = peso == pesoMaximo ? 2 : peso + 1;
        }
        if (numero[fim] != '0' + (soma % 11 < 2 ? 0 : 11 - soma % 11)) return false;
    }
    return true;
}

// The fields of CNPJ or CPF: the company's (0000), its accountant's (0100), the participants' (0150),
// the places of loading and delivery (C115), the CF-e's buyer (C800) and, in the records that give them so, sender and receiver (D160).
const std::map<std::string, std::vector<std::size_t>>& CamposDeCnpjCpf() {
    static const std::map<std::string, std::vector<std::size_t>> m = {
        {"0000", {6, 7}}, {"0100", {2, 4}}, {"0150", {4, 5}}, {"C115", {2, 4, 6, 8}}, {"C800", {8}},
        {"D160", {2, 5}}};
    return m;
}

// 44 digits whose last is the check digit of the others.
bool chaveValida(const std::string& chave) {
    return chave.size() == 44 &&
           std::all_of(chave.begin(), chave.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           chave[43] == DigitoDaChave(chave.substr(0, 43));
}

const std::map<std::string, std::string>& NomesDosCodigos() {
    static const std::map<std::string, std::string> m = {
        {"0150", "COD_PART"}, {"0190", "UNID"},    {"0200", "COD_ITEM"}, {"0400", "COD_NAT"},
        {"0450", "COD_INF"},  {"0460", "COD_OBS"}, {"0500", "COD_CTA"},  {"0600", "COD_CCUS"},
    };
    return m;
}

std::string nomeDeclarado(const std::string& cadastro) {
    return kDeclarado + NomesDosCodigos().at(cadastro) + " em " + cadastro;
}

// The keys the guide makes unique: the record, its key fields and the record that opens the scope
// of the key (empty: the whole file).
struct ChaveUnica {
    std::string registro;
    std::vector<std::size_t> campos;
    std::string escopo;
    std::string nome;
};

const std::vector<ChaveUnica>& ChavesUnicas() {
    static const std::vector<ChaveUnica> c = {
        {"0150", {1}, "", "0150.COD_PART"}, {"0190", {1}, "", "0190.UNID"},
        {"0200", {1}, "", "0200.COD_ITEM"}, {"0400", {1}, "", "0400.COD_NAT"},
        {"0450", {1}, "", "0450.COD_INF"},  {"0460", {1}, "", "0460.COD_OBS"},
        {"0300", {1}, "", "0300.COD_IND_BEM"},     {"0500", {1, 5}, "", "0500.DT_ALT+COD_CTA"},
        {"0600", {1, 2}, "", "0600.DT_ALT+COD_CCUS"},
        {"C170", {1}, "C100", "C170.NUM_ITEM no C100"},
        {"C190", {1, 2, 3}, "C100", "C190.CST_ICMS+CFOP+ALIQ_ICMS no C100"},
        {"C420", {1}, "C405", "C420.COD_TOT_PAR no C405"},
        {"C490", {1, 2, 3}, "C405", "C490.CST_ICMS+CFOP+ALIQ_ICMS no C405"},
        {"C590", {1, 2, 3}, "C500", "C590.CST_ICMS+CFOP+ALIQ_ICMS no C500"},
        {"C850", {1, 2, 3}, "C800", "C850.CST_ICMS+CFOP+ALIQ_ICMS no C800"},
        {"C890", {1, 2, 3}, "C860", "C890.CST_ICMS+CFOP+ALIQ_ICMS no C860"},
        {"D190", {1, 2, 3}, "D100", "D190.CST_ICMS+CFOP+ALIQ_ICMS no D100"},
        {"D590", {1, 2, 3}, "D500", "D590.CST_ICMS+CFOP+ALIQ_ICMS no D500"},
        {"E200", {1, 2, 3}, "", "E200.UF+DT_INI+DT_FIN"},
        {"E300", {1, 2, 3}, "", "E300.UF+DT_INI+DT_FIN"},
        {"E510", {1, 2}, "E500", "E510.CFOP+CST_IPI no E500"},
        {"H010", {1, 6, 7}, "H005", "H010.COD_ITEM+IND_PROP+COD_PART no H005"},
        {"K200", {1, 2, 4, 5}, "K100", "K200.DT_EST+COD_ITEM+IND_EST+COD_PART no K100"},
        {"1601", {1, 2}, "", "1601.COD_PART_IP+COD_PART_IT"},
    };
    return c;
}

// The records a parent must have under it: the document in force its analytic lines, the
// apportionment its detail, each assessment its figures.
struct FilhoObrigatorio {
    const char* pai;
    const char* filho;
    bool soEmVigor; // only when the parent's COD_SIT is not 02 to 05
};

const std::vector<FilhoObrigatorio>& FilhosObrigatorios() {
    static const std::vector<FilhoObrigatorio> f = {
        {"C100", "C190", true}, {"C500", "C590", true}, {"D100", "D190", true}, {"D500", "D590", true},
        {"E100", "E110", false}, {"E200", "E210", false}, {"E300", "E310", false}, {"E500", "E520", false},
        {"1100", "1105", false},
    };
    return f;
}

// The amounts of block E, all of two decimals: the record and its first and last amount field.
struct Valores {
    const char* registro;
    std::size_t primeiro, ultimo;
};

const std::vector<Valores>& ValoresDoBlocoE() {
    static const std::vector<Valores> v = {
        {"E110", 1, 14}, {"E111", 3, 3}, {"E113", 8, 8}, {"E115", 2, 2}, {"E116", 2, 2}, {"E210", 2, 14},
        {"E220", 3, 3},  {"E250", 2, 2}, {"E310", 2, 21}, {"E311", 3, 3}, {"E316", 2, 2}, {"E510", 3, 5},
        {"E520", 1, 7},  {"E530", 2, 2},
    };
    return v;
}

// The fields of two decimals (type N, 2 decimals in the published layouts of 2009 to 2024: amounts,
// rates in percent, weights) of every record outside block E the files write, numbered as the guide
// numbers them (REG 01). Where a record's fields moved between layouts, the line is chosen by the
// record's field count (0: any count). Quantities and fields of 3 to 8 decimals (QTD, VL_UNIT,
// ALIQ_PIS, IND_PER_SAI) are not here; neither are the records of block K, all quantities.
struct CamposDeDuasCasas {
    const char* registro;
    std::size_t campos; // the line's field count with REG; 0: every count
    std::vector<std::size_t> numeros;
};

const std::vector<CamposDeDuasCasas>& ValoresForaDoBlocoE() {
    static const std::vector<CamposDeDuasCasas> v = {
        {"0200", 0, {12}},                                             // ALIQ_ICMS
        {"C100", 0, {12, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}}, // VL_DOC ... VL_COFINS_ST
        {"C101", 0, {2, 3, 4}},                                        // VL_FCP_UF_DEST, VL_ICMS_UF_DEST, _REM
        {"C120", 0, {4, 5}},                                           // PIS_IMP, COFINS_IMP
        {"C130", 0, {2, 3, 4, 5, 6, 7, 8}},                            // VL_SERV_NT ... VL_PREV
        {"C140", 0, {7}},                                              // VL_TIT
        {"C141", 0, {4}},                                              // VL_PARC
        {"C160", 0, {5, 6}},                                           // PESO_BRT, PESO_LIQ
        {"C170", 37, {7, 8, 13, 14, 15, 16, 17, 18, 22, 23, 24, 26, 30, 32, 36}},     // VL_ITEM ... VL_COFINS
        {"C170", 38, {7, 8, 13, 14, 15, 16, 17, 18, 22, 23, 24, 26, 30, 32, 36, 38}}, // and VL_ABAT_NT
        {"C172", 0, {2, 3, 4}},                                        // VL_BC_ISSQN, ALIQ_ISSQN, VL_ISSQN
        {"C190", 0, {4, 5, 6, 7, 8, 9, 10, 11}},                       // ALIQ_ICMS ... VL_IPI
        {"C191", 0, {2, 3, 4}},                                        // VL_FCP_OP, VL_FCP_ST, VL_FCP_RET
        {"C197", 0, {5, 6, 7, 8}},                                     // VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS
        {"C300", 0, {8, 9, 10}},                                       // VL_DOC, VL_PIS, VL_COFINS
        {"C320", 0, {4, 5, 6, 7, 8}},                                  // ALIQ_ICMS ... VL_RED_BC
        {"C321", 0, {5, 6, 7, 8, 9, 10}},                              // VL_ITEM ... VL_COFINS
        {"C350", 0, {7, 8, 9, 10, 11}},                                // VL_MERC ... VL_COFINS
        {"C370", 0, {6, 7}},                                           // VL_ITEM, VL_DESC
        {"C390", 0, {4, 5, 6, 7, 8}},                                  // ALIQ_ICMS ... VL_RED_BC
        {"C405", 0, {6, 7}},                                           // GT_FIN, VL_BRT
        {"C410", 0, {2, 3}},                                           // VL_PIS, VL_COFINS
        {"C420", 0, {3}},                                              // VLR_ACUM_TOT
        {"C460", 0, {6, 7, 8}},                                        // VL_DOC, VL_PIS, VL_COFINS
        {"C470", 0, {6, 9, 10, 11}},                                   // VL_ITEM, ALIQ_ICMS, VL_PIS, VL_COFINS
        {"C490", 0, {4, 5, 6, 7}},                                     // ALIQ_ICMS ... VL_ICMS
        {"C500", 0, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25}}, // VL_DOC ... VL_COFINS
        {"C500", 40, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 39, 40}}, // and ENER_INJET, OUTRAS_DED
        {"C590", 0, {4, 5, 6, 7, 8, 9, 10}},                           // ALIQ_ICMS ... VL_RED_BC
        {"C800", 0, {6, 7, 8, 12, 13, 14, 15, 16, 17}},                // VL_CFE ... VL_COFINS_ST
        {"C850", 0, {4, 5, 6, 7}},                                     // ALIQ_ICMS ... VL_ICMS
        {"C890", 0, {4, 5, 6, 7}},                                     // ALIQ_ICMS ... VL_ICMS
        {"D100", 0, {15, 16, 18, 19, 20, 21}},                         // VL_DOC, VL_DESC, VL_SERV ... VL_NT
        {"D101", 0, {2, 3, 4}},                                        // VL_FCP_UF_DEST, VL_ICMS_UF_DEST, _REM
        {"D110", 0, {4, 5}},                                           // VL_SERV, VL_OUT
        {"D130", 0, {8, 9, 10, 11, 12, 13}},                           // VL_LIQ_FRT ... VL_FRT
        {"D162", 0, {6, 7, 9, 10}},                                    // VL_DOC, VL_MERC, PESO_BRT, PESO_LIQ
        {"D190", 0, {4, 5, 6, 7, 8}},                                  // ALIQ_ICMS ... VL_RED_BC
        {"D197", 0, {5, 6, 7, 8}},                                     // VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS
        {"D500", 0, {12, 13, 14, 15, 16, 17, 18, 19, 21, 22}},         // VL_DOC ... VL_ICMS, VL_PIS, VL_COFINS
        {"D510", 0, {7, 8, 11, 12, 13, 14, 15, 18, 19}},               // VL_ITEM ... VL_ICMS_UF, VL_PIS, VL_COFINS
        {"D590", 0, {4, 5, 6, 7, 8, 9, 10}},                           // ALIQ_ICMS ... VL_RED_BC
        {"G110", 0, {4, 5, 6, 7, 9, 10}},                              // SALDO_IN_ICMS ... VL_TOTAL, ICMS_APROP, SOM_ICMS_OC
        {"G125", 0, {5, 6, 7, 8, 10}},                                 // VL_IMOB_ICMS_OP ... _DIF, VL_PARC_PASS
        {"G140", 9, {6, 7, 8, 9}},                                     // VL_ICMS_OP_APLICADO ... _DIF_APLICADO
        {"H005", 0, {3}},                                              // VL_INV
        {"H010", 10, {6}},                                             // VL_ITEM
        {"H010", 11, {6, 11}},                                         // VL_ITEM, VL_ITEM_IR
        {"H020", 0, {3, 4}},                                           // BC_ICMS, VL_ICMS
        {"1400", 0, {4}},                                              // VALOR
        {"1600", 0, {3, 4}},                                           // TOT_CREDITO, TOT_DEBITO
        {"1601", 0, {4, 5, 6}},                                        // TOT_VS, TOT_ISS, TOT_OUTROS
    };
    return v;
}

// The line of the table for a record of `campos` fields: the one of its count, else the one of any.
const CamposDeDuasCasas* valoresDe(const std::string& registro, std::size_t campos) {
    const CamposDeDuasCasas* qualquer = nullptr;
    for (const auto& v : ValoresForaDoBlocoE()) {
        if (registro != v.registro) continue;
        if (v.campos == campos) return &v;
        if (v.campos == 0) qualquer = &v;
    }
    return qualquer;
}

int diasDoMes(int mes, int ano) {
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

// A DDMMYYYY date as YYYYMMDD; 0 for a text that is no date of the calendar.
// The states by their IBGE code: the first two digits of a city's code and of an access key.
const std::map<std::string, std::string>& EstadosIbge() {
    static const std::map<std::string, std::string> estados = {
        {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
        {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
        {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
        {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"}};
    return estados;
}

long data(const std::string& ddmmaaaa) {
    if (ddmmaaaa.size() != 8 || ddmmaaaa.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int d = std::stoi(ddmmaaaa.substr(0, 2)), m = std::stoi(ddmmaaaa.substr(2, 2)),
              a = std::stoi(ddmmaaaa.substr(4, 4));
    if (a < 1900 || m < 1 || m > 12 || d < 1 || d > diasDoMes(m, a)) return 0;
    return a * 10000L + m * 100L + d;
}

// The day after a YYYYMMDD date.
long diaSeguinte(long ymd) {
    const int a = static_cast<int>(ymd / 10000), m = static_cast<int>(ymd / 100 % 100), d = static_cast<int>(ymd % 100);
    if (d < diasDoMes(m, a)) return ymd + 1;
    return m == 12 ? (a + 1) * 10000L + 101 : a * 10000L + (m + 1) * 100L + 1;
}

// A CST_ICMS: the origin (0 to 8) and the taxation of the table, or a CSOSN of the Simples.
bool cstDaTabela(const std::string& cst) {
    static const std::set<std::string> tributacao = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
    static const std::set<std::string> csosn = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    if (cst.size() != 3) return false;
    return csosn.count(cst) || (cst[0] >= '0' && cst[0] <= '8' && tributacao.count(cst.substr(1)));
}

bool duasCasas(const std::string& valor) {
    const auto virgula = valor.find(',');
    if (virgula == std::string::npos || virgula == 0 || valor.size() - virgula != 3) return false;
    for (std::size_t i = 0; i < valor.size(); ++i)
        if (i != virgula && !(valor[i] >= '0' && valor[i] <= '9') && !(i == 0 && valor[i] == '-')) return false;
    return true;
}

} // namespace

char DigitoDaChave(const std::string& digitos) {
    int soma = 0, peso = 2;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return static_cast<char>('0' + (soma % 11 < 2 ? 0 : 11 - soma % 11));
}

const std::vector<std::string>& RegrasValidador() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> v{kLeiaute, kBloco9};
        for (const auto& t : RegrasTotais())
            v.push_back(kTotais + t.nome);
        v.insert(v.end(), {kSitCampos, kSitFilhos, kSitModelo, kPai});
        for (const auto& c : ChavesUnicas())
            v.push_back(kChaveUnica + c.nome);
        for (const auto& [cadastro, nome] : NomesDosCodigos())
            v.push_back(nomeDeclarado(cadastro));
        v.insert(v.end(), {kNomeado, kObsNomeada, kChaveNFe, kChaveCTe, kCnpjCpf, kFilhoObrigatorio, kBlocoK, kD195,
                           kE300, kDuasCasas, kValores, kConta, kPeriodo, kApuracoes, kDatasDoc, kCfop, kCst,
                           kObrigacao, kTipoItem, kMunicipio, kCiap, kPosse, kSimNao, kChaveCampos,
                           kDigitos, kNfePropria, kIndicadores, kEntradaDeTerceiros, kObrigatorios, kAjusteIpi,
                           kUnidadesItens, kAbertura, kExterior, kBens, kDocumento, kItens, kCstSaida, kReducao, kCombinacoes, kMovimento,
                           kDocumentosD, kAnaliticoD, kBensG, kInventarioH, kBloco1});
        return v;
    }();
    return nomes;
}

ResultadoValidador ValidaArquivo(const std::string& arquivo) {
    ResultadoValidador out;
    for (const auto& r : RegrasValidador())
        out.verificados[r] = 0;
    std::vector<FalhaValidador> falhas;
    const auto falha = [&](const std::string& regra, std::size_t linha, std::string texto) {
        falhas.push_back({regra, linha, std::move(texto)});
    };
    auto linhas = Linhas(arquivo);
    // A file that ends with CR LF leaves no empty last line; one that does not is block 9's fault.
    if (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
    const std::string codVer = !linhas.empty() && linhas[0].size() > 1 && linhas[0][0] == "0000" ? linhas[0][1] : "";
    const auto& leiaute = CamposPublicados(codVer);

    // The published field counts.
    if (leiaute.empty()) falha(kLeiaute, 1, "no published field counts for COD_VER " + codVer);
    for (std::size_t n = 0; n < linhas.size() && !leiaute.empty(); ++n) {
        const auto& l = linhas[n];
        const std::string& reg = campo(l, 0);
        ++out.verificados[kLeiaute];
        auto it = leiaute.find(reg);
        if (it == leiaute.end())
            falha(kLeiaute, n + 1, reg + " is not in the layout of COD_VER " + codVer);
        else if (l.size() != it->second)
            falha(kLeiaute, n + 1,
                  reg + " has " + std::to_string(l.size()) + " fields, the layout gives " + std::to_string(it->second));
    }

    // Block 9 (its check stops at the first fault).
    ++out.verificados[kBloco9];
    if (const auto b9 = Bloco9Consistente(arquivo); !b9) falha(kBloco9, 0, b9.message());

    // The totals.
    for (const auto& t : VerificaTotais(arquivo)) {
        out.verificados[kTotais + t.regra] += t.verificados;
        for (std::size_t i = 0; i < t.falhas.size(); ++i)
            falha(kTotais + t.regra, i < t.linhas.size() ? t.linhas[i] : 0, t.falhas[i]);
    }

    // The documents of COD_SIT 02 to 05: their fields, their children and the voided models.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        for (const auto& s : Situacoes()) {
            if (campo(l, 0) != s.registro) continue;
            const std::string& sit = campo(l, s.campoSit);
            if (!semEfeito(sit)) continue;
            ++out.verificados[kSitCampos];
            ++out.verificados[kSitFilhos];
            const auto& admitidos = sit == "05" ? s.inutilizado : s.cancelado;
            std::string demais;
            for (std::size_t c = 1; c < l.size(); ++c)
                if (!l[c].empty() && !admitidos.count(c + 1)) demais += " " + std::to_string(c + 1) + "=" + l[c];
            if (!demais.empty()) falha(kSitCampos, n + 1, l[0] + " COD_SIT " + sit + " fills fields" + demais);
            const int nivelDoc = nivel(l[0]);
            for (std::size_t f = n + 1; f < linhas.size(); ++f) {
                const int nf = nivel(campo(linhas[f], 0));
                if (nf <= nivelDoc) break;
                falha(kSitFilhos, f + 1, linhas[f][0] + " under " + l[0] + " COD_SIT " + sit + " (line " +
                                             std::to_string(n + 1) + ")");
            }
            if (sit == "05" && (l[0] == "C100" || l[0] == "D100")) {
                ++out.verificados[kSitModelo];
                if (!inutilizacaoAdmitida(l[0], campo(l, 4), codVer))
                    falha(kSitModelo, n + 1, l[0] + " COD_MOD " + campo(l, 4) + " voided in COD_VER " + codVer);
            }
        }
    }

    // Each record under its parent: the lines above it at lower levels are its ancestors.
    {
        std::vector<std::string> pilha; // pilha[k]: the last record of level k above this line
        const auto& pais = Pais();
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const std::string& reg = campo(linhas[n], 0);
            const int nv = nivel(reg);
            if (nv < 0) continue;
            const auto k = static_cast<std::size_t>(nv);
            if (nv > 1) {
                ++out.verificados[kPai];
                const std::string& pai = pais.at(reg);
                if (pilha.size() < k || pilha[k - 1] != pai)
                    falha(kPai, n + 1,
                          reg + " under " + (pilha.size() < k ? std::string("nothing") : pilha[k - 1]) + ", not " + pai);
            }
            pilha.resize(k, "?");
            pilha.push_back(reg);
        }
    }

    // Unique keys.
    for (const auto& c : ChavesUnicas()) {
        const std::string nome = kChaveUnica + c.nome;
        std::map<std::vector<std::string>, std::size_t> vistas;
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            if (!c.escopo.empty() && campo(l, 0) == c.escopo) vistas.clear();
            if (campo(l, 0) != c.registro) continue;
            std::vector<std::string> chave;
            for (std::size_t i : c.campos)
                chave.push_back(campo(l, i));
            ++out.verificados[nome];
            const auto [it, nova] = vistas.emplace(chave, n + 1);
            if (!nova) {
                std::string texto = c.registro;
                for (const auto& k : chave)
                    texto += " " + k;
                falha(nome, n + 1, texto + " again (first on line " + std::to_string(it->second) + ")");
            }
        }
    }

    // Codes declared, and participants named. A code whose declaring record the year's layout has
    // not is not checked.
    {
        std::map<std::string, long> usados;
        const auto faltam = ReferenciasSemCadastro(linhas, &usados);
        const auto temCadastro = [&](const std::string& cadastro) {
            return leiaute.empty() || leiaute.count(cadastro) > 0;
        };
        for (const auto& [cadastro, n] : usados)
            if (temCadastro(cadastro)) out.verificados[nomeDeclarado(cadastro)] += n;
        for (const auto& r : faltam)
            if (temCadastro(r.cadastro))
                falha(nomeDeclarado(r.cadastro), r.linha, r.registro + " names " + r.valor + ", not in " + r.cadastro);
        for (const auto& l : linhas)
            if (campo(l, 0) == "0150") ++out.verificados[kNomeado];
        for (const auto& r : ParticipantesSemUso(linhas))
            falha(kNomeado, r.linha, "0150 " + r.valor + " is named by no record");
    }

    // Access keys and the participants' CNPJ or CPF. Until 2011 (COD_VER 002 to 004) a cancelled or
    // denied note is given by its number alone. A supplier's NF-e (IND_EMIT 1) carries its key from the
    // files of April 2012 on; before, the key is asked of the company's own notes only.
    const std::string dtIni = codVer.empty() ? std::string() : campo(linhas[0], 3);
    const bool chaveDeTerceiros = dtIni.size() == 8 && dtIni.substr(4) + dtIni.substr(2, 2) >= "201204";
    // The issuer a key names: the company's CNPJ for its own documents, the participant's CNPJ (or
    // CPF, after three zeros) for the others.
    std::map<std::string, std::string> documentoDoParticipante;
    for (const auto& l : linhas)
        if (campo(l, 0) == "0150")
            documentoDoParticipante[campo(l, 1)] =
                !campo(l, 4).empty() ? campo(l, 4) : campo(l, 5).empty() ? std::string() : "000" + campo(l, 5);
    const auto numeroIgual = [](const std::string& a, const std::string& b) {
        const auto semZeros = [](const std::string& v) {
            const auto i = v.find_first_not_of('0');
            return i == std::string::npos ? std::string() : v.substr(i);
        };
        return semZeros(a) == semZeros(b);
    };
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const std::string& reg = campo(l, 0);
        if (reg == "C100" || reg == "D100") {
            const std::string& mod = campo(l, 4);
            const std::string& sit = campo(l, 5);
            const bool eletronico = reg == "C100" ? (mod == "55" || mod == "65") : (mod == "57" || mod == "67");
            if (!eletronico || sit == "05" || (codVer <= "004" && semEfeito(sit))) continue;
            if (reg == "C100" && campo(l, 2) == "1" && !chaveDeTerceiros) continue;
            const std::string& regra = reg == "C100" ? kChaveNFe : kChaveCTe;
            const std::string& chave = campo(l, reg == "C100" ? 8 : 9);
            ++out.verificados[regra];
            const std::string& numDoc = campo(l, reg == "C100" ? 7 : 8);
            if (!chaveValida(chave)) {
                falha(regra, n + 1, reg + " COD_MOD " + mod + " NUM_DOC " + numDoc + " key \"" + chave + "\"");
                continue;
            }
            // Up to 2015 the layouts write an NFC-e as an NF-e, so the model is compared from 2016 on.
            ++out.verificados[kChaveCampos];
            const std::string emitente = campo(l, 2) == "0" ? campo(linhas[0], 6) : documentoDoParticipante[campo(l, 3)];
            const bool modelo = chave.substr(20, 2) == mod || (codVer < "010" && mod == "55" && chave.substr(20, 2) == "65");
            // The company's own documents are issued in the state its 0000 names.
            const auto estado = EstadosIbge().find(chave.substr(0, 2));
            const bool uf = campo(l, 2) != "0" || codVer.empty() ||
                            (estado != EstadosIbge().end() && estado->second == campo(linhas[0], 8));
            if (!modelo || !uf || !numeroIgual(chave.substr(22, 3), campo(l, 6)) ||
                !numeroIgual(chave.substr(25, 9), numDoc) || (!emitente.empty() && chave.substr(6, 14) != emitente))
                falha(kChaveCampos, n + 1, reg + " COD_MOD " + mod + " SER " + campo(l, 6) + " NUM_DOC " + numDoc +
                                               " issuer " + emitente + " key " + chave);
        }
        // An account's or cost centre's change is dated within the file; an account's nature is one of
        // the table's codes and its kind synthetic or analytic.
        if (reg == "0500" || reg == "0600") {
            static const std::set<std::string> naturezas = {"01", "02", "03", "04", "05", "09"};
            ++out.verificados[kConta];
            const std::string& dtAlt = campo(l, 1);
            const long fimDoArquivo = codVer.empty() ? 0 : data(campo(linhas[0], 4));
            const bool ate = data(dtAlt) && (!fimDoArquivo || data(dtAlt) <= fimDoArquivo);
            const bool tabela = reg == "0600" || (naturezas.count(campo(l, 2)) && (campo(l, 3) == "S" || campo(l, 3) == "A"));
            if (!ate || !tabela)
                falha(kConta, n + 1, reg + " " + campo(l, reg == "0500" ? 5 : 2) + " DT_ALT \"" + dtAlt + "\"" +
                                         (reg == "0500" ? " COD_NAT_CC \"" + campo(l, 2) + "\" IND_CTA \"" + campo(l, 3) + "\"" : ""));
        }
        if (const auto c = CamposDeCnpjCpf().find(reg); c != CamposDeCnpjCpf().end() && (reg != "D160" || l.size() == 8))
            for (const std::size_t i : c->second) {
                if (campo(l, i).empty()) continue;
                ++out.verificados[kDigitos];
                if (!cnpjOuCpfValido(campo(l, i)))
                    falha(kDigitos, n + 1, reg + " field " + std::to_string(i + 1) + " \"" + campo(l, i) + "\"");
            }
        if (reg == "0150" && (campo(l, 3) == "1058" || campo(l, 3) == "01058")) {
            ++out.verificados[kCnpjCpf];
            if (campo(l, 4).empty() && campo(l, 5).empty())
                falha(kCnpjCpf, n + 1, "0150 " + campo(l, 1) + " " + campo(l, 2) + " has neither");
        }
    }

    // Each line of `registro` must find its code (field 1) in `em`.
    const auto cadaUmEm = [&](const std::string& registro, const std::set<std::string>& em, const std::string& regra,
                              const std::string& falta) {
        for (std::size_t n = 0; n < linhas.size(); ++n)
            if (campo(linhas[n], 0) == registro) {
                ++out.verificados[regra];
                if (!em.count(campo(linhas[n], 1))) falha(regra, n + 1, registro + " " + campo(linhas[n], 1) + falta);
            }
    };

    // Natures, texts and observations declared and named by no record.
    for (const char* cadastro : {"0400", "0450", "0460"}) {
        std::set<std::string> nomeadas;
        for (const auto& l : linhas)
            for (const auto& u : UsosDeCadastro())
                if (campo(l, 0) == u.registro && std::string(u.cadastro) == cadastro && !campo(l, u.campo).empty())
                    nomeadas.insert(l[u.campo]);
        cadaUmEm(cadastro, nomeadas, kObsNomeada, " is named by no record");
    }

    // The children a parent must have: the lines up to the next one of the parent's level or above.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        for (const auto& f : FilhosObrigatorios()) {
            if (campo(l, 0) != f.pai || (f.soEmVigor && semEfeito(campo(l, 5)))) continue;
            ++out.verificados[kFilhoObrigatorio];
            const int nivelPai = nivel(f.pai);
            bool tem = false;
            for (std::size_t i = n + 1; i < linhas.size() && nivel(campo(linhas[i], 0)) > nivelPai && !tem; ++i)
                tem = linhas[i][0] == f.filho;
            if (!tem) falha(kFilhoObrigatorio, n + 1, l[0] + " without " + f.filho);
        }
    }

    // Records in force by the year: block K's contents and 0210 from 2016 (COD_VER 010; the 2015
    // layout has them, its guide puts them off); D195 and D197 from July 2012 (COD_VER 006).
    for (std::size_t n = 0; n < linhas.size() && !codVer.empty(); ++n) {
        const std::string& reg = campo(linhas[n], 0);
        if (codVer < "010" && (reg == "0210" || (reg.size() == 4 && reg[0] == 'K'))) {
            ++out.verificados[kBlocoK];
            const bool vazio = reg == "K990" || (reg == "K001" && campo(linhas[n], 1) == "1");
            if (!vazio) falha(kBlocoK, n + 1, reg + " in COD_VER " + codVer);
        }
        if (reg == "D195" || reg == "D197") {
            ++out.verificados[kD195];
            if (codVer < "006") falha(kD195, n + 1, reg + " in COD_VER " + codVer);
        }
    }

    // 2016's guide asks an E300 for every state of a 0015 line.
    if (codVer == "010") {
        std::set<std::string> comE300;
        for (const auto& l : linhas)
            if (campo(l, 0) == "E300") comE300.insert(campo(l, 1));
        cadaUmEm("0015", comE300, kE300, " has no E300");
    }

    // Block E's amounts.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        for (const auto& v : ValoresDoBlocoE()) {
            if (campo(l, 0) != v.registro) continue;
            ++out.verificados[kDuasCasas];
            std::string errados;
            for (std::size_t c = v.primeiro; c <= v.ultimo && c < l.size(); ++c)
                if (!l[c].empty() && !duasCasas(l[c])) errados += " " + std::to_string(c + 1) + "=" + l[c];
            if (!errados.empty()) falha(kDuasCasas, n + 1, l[0] + errados);
        }
    }

    // The two-decimal fields of the other blocks.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const CamposDeDuasCasas* v = valoresDe(campo(l, 0), l.size());
        if (!v) continue;
        ++out.verificados[kValores];
        std::string errados;
        for (std::size_t c : v->numeros)
            if (!campo(l, c - 1).empty() && !duasCasas(l[c - 1])) errados += " " + std::to_string(c) + "=" + l[c - 1];
        if (!errados.empty()) falha(kValores, n + 1, l[0] + errados);
    }

    // The period, the assessments' periods and the documents' dates.
    const long dtIniArquivo = codVer.empty() ? 0 : data(campo(linhas[0], 3));
    const long dtFimArquivo = codVer.empty() ? 0 : data(campo(linhas[0], 4));
    if (!codVer.empty()) {
        ++out.verificados[kPeriodo];
        if (!dtIniArquivo || !dtFimArquivo || dtIniArquivo > dtFimArquivo || dtIniArquivo / 100 != dtFimArquivo / 100)
            falha(kPeriodo, 1, "0000 DT_INI " + campo(linhas[0], 3) + " DT_FIN " + campo(linhas[0], 4));
    }
    if (dtIniArquivo && dtFimArquivo) {
        // Each record's periods: E100 and E500 together cover the file's, E200 and E300 within it.
        std::map<std::string, std::vector<std::pair<long, long>>> periodos;
        std::map<std::string, std::size_t> primeira;
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const std::string& reg = campo(l, 0);
            const std::size_t i = reg == "E100" ? 1 : (reg == "E500" || reg == "E200" || reg == "E300") ? 2 : 0;
            if (!i) continue;
            ++out.verificados[kApuracoes];
            const long ini = data(campo(l, i)), fim = data(campo(l, i + 1));
            if (!ini || !fim || ini > fim || ini < dtIniArquivo || fim > dtFimArquivo) {
                falha(kApuracoes, n + 1, reg + " " + campo(l, i) + " to " + campo(l, i + 1) + " outside the file's period");
                continue;
            }
            if (reg == "E100" || reg == "E500") {
                periodos[reg].push_back({ini, fim});
                primeira.emplace(reg, n + 1);
            }
        }
        for (auto& [reg, ps] : periodos) {
            std::sort(ps.begin(), ps.end());
            long proximo = dtIniArquivo;
            bool cobre = true;
            for (const auto& [ini, fim] : ps) {
                cobre = cobre && ini == proximo;
                proximo = diaSeguinte(fim);
            }
            if (!cobre || proximo != diaSeguinte(dtFimArquivo))
                falha(kApuracoes, primeira[reg], reg + " periods leave a gap or overlap in the file's period");
        }
        // A document in force: issued and entered by the end of the period, entered on or after its issue.
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> datas = {
            {"C100", {9, 10}}, {"C500", {10, 11}}, {"D100", {10, 11}}, {"D500", {9, 10}}};
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const auto it = datas.find(campo(l, 0));
            if (it == datas.end() || semEfeito(campo(l, 5))) continue;
            ++out.verificados[kDatasDoc];
            const long doc = data(campo(l, it->second.first));
            const long es = campo(l, it->second.second).empty() ? doc : data(campo(l, it->second.second));
            if (!doc || !es || doc > dtFimArquivo || es > dtFimArquivo || es < doc)
                falha(kDatasDoc, n + 1, l[0] + " NUM_DOC dates " + campo(l, it->second.first) + " and " +
                                            campo(l, it->second.second));
        }
    }

    // The CFOP's direction and the CST of the analytic and item lines: by their document's IND_OPER,
    // outgoing for the coupons', consumer notes' and CF-e's groups.
    {
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> posicoes = {
            {"C170", {9, 10}}, {"C190", {1, 2}}, {"C320", {1, 2}}, {"C390", {1, 2}}, {"C470", {6, 7}},
            {"C490", {1, 2}}, {"C590", {1, 2}}, {"C850", {1, 2}}, {"D190", {1, 2}}, {"D590", {1, 2}}};
        std::string operacao;
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const std::string& reg = campo(l, 0);
            if (reg == "C100" || reg == "C500" || reg == "D100" || reg == "D500") operacao = campo(l, 1);
            const auto it = posicoes.find(reg);
            if (it == posicoes.end()) continue;
            const bool doDocumento = reg == "C170" || reg == "C190" || reg == "C590" || reg == "D190" || reg == "D590";
            const std::string op = doDocumento ? operacao : "1";
            const std::string& cfop = campo(l, it->second.second);
            ++out.verificados[kCfop];
            const char c = cfop.size() == 4 ? cfop[0] : ' ';
            if ((op == "0" && (c < '1' || c > '3')) || (op == "1" && (c < '5' || c > '7')))
                falha(kCfop, n + 1, reg + " CFOP " + cfop + " in a document of IND_OPER " + op);
            ++out.verificados[kCst];
            if (!cstDaTabela(campo(l, it->second.first)))
                falha(kCst, n + 1, reg + " CST_ICMS " + campo(l, it->second.first));
        }
    }

    // The obligations to pay: their code of table 5.4, due date and month of reference.
    {
        static const std::set<std::string> codigos = {"000", "001", "002", "003", "004", "005", "006", "090", "999"};
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const std::string& reg = campo(l, 0);
            if (reg != "E116" && reg != "E250" && reg != "E316") continue;
            ++out.verificados[kObrigacao];
            const std::string mes = l.size() > 9 ? campo(l, 9) : std::string();
            const bool mesValido = l.size() <= 9 || data("01" + mes) != 0;
            if (!codigos.count(campo(l, 1)) || !data(campo(l, 3)) || !mesValido)
                falha(kObrigacao, n + 1, reg + " COD_OR " + campo(l, 1) + " DT_VCTO " + campo(l, 3) + " MES_REF " + mes);
        }
    }

    // The items' types and the municipalities.
    {
        static const std::set<std::string> tipos = {"00", "01", "02", "03", "04", "05", "06",
                                                    "07", "08", "09", "10", "99"};
        const auto municipio = [](const std::string& m, const std::string& uf) {
            if (m.size() != 7 || m.find_first_not_of("0123456789") != std::string::npos) return false;
            const auto e = EstadosIbge().find(m.substr(0, 2));
            return e != EstadosIbge().end() && (uf.empty() || e->second == uf);
        };
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const std::string& reg = campo(l, 0);
            if (reg == "0200") {
                ++out.verificados[kTipoItem];
                if (!tipos.count(campo(l, 6))) falha(kTipoItem, n + 1, "0200 " + campo(l, 1) + " TIPO_ITEM " + campo(l, 6));
            } else if (reg == "0000" || (reg == "0150" && (campo(l, 3) == "1058" || campo(l, 3) == "01058"))) {
                const std::size_t i = reg == "0000" ? 10 : 7;
                ++out.verificados[kMunicipio];
                if (!municipio(campo(l, i), reg == "0000" ? campo(l, 8) : std::string())) falha(kMunicipio, n + 1, reg + " " + campo(l, 1) + " COD_MUN " + campo(l, i));
            }
        }
    }

    // The CIAP's month (the layout of 2011 on: G110 of nine fields): SOM_PARC the sum of its G125
    // parcels, IND_PER_SAI the taxed and exported exits over all exits (to the decimals written),
    // ICMS_APROP the parcels times that index (to the cent).
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "G110" || l.size() != 10) continue;
        ++out.verificados[kCiap];
        const auto numero = [](const std::string& v) {
            std::string t = v;
            for (auto& c : t)
                if (c == ',') c = '.';
            return t.empty() ? 0.0 : std::stod(t);
        };
        double parcelas = 0;
        for (std::size_t i = n + 1; i < linhas.size() && nivel(campo(linhas[i], 0)) > nivel("G110"); ++i)
            if (linhas[i][0] == "G125") parcelas += numero(campo(linhas[i], 9));
        const double somParc = numero(campo(l, 4)), exp = numero(campo(l, 5)), total = numero(campo(l, 6)),
                     indice = numero(campo(l, 7)), aprop = numero(campo(l, 8));
        const std::string& ind = campo(l, 7);
        const std::size_t virgula = ind.find(',');
        const double passo = std::pow(10.0, -static_cast<double>(virgula == std::string::npos ? 0 : ind.size() - virgula - 1));
        std::string errado;
        if (std::fabs(somParc - parcelas) > 0.005) errado += " SOM_PARC " + campo(l, 4);
        if (total > 0 && std::fabs(indice - exp / total) >= passo) errado += " IND_PER_SAI " + ind;
        if (std::fabs(aprop - somParc * indice) > 0.0051) errado += " ICMS_APROP " + campo(l, 8);
        if (!errado.empty()) falha(kCiap, n + 1, "G110" + errado);
    }

    // Stock held by the company or by or for third parties: its indicator from the table and the
    // third party named; block K's stock on the last day of its period; the inventory's reason.
    {
        std::string fimK100;
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            const std::string& reg = campo(l, 0);
            if (reg == "K100") fimK100 = campo(l, 2);
            if (reg == "H005" && l.size() > 3) {
                ++out.verificados[kPosse];
                static const std::set<std::string> motivos = {"01", "02", "03", "04", "05", "06"};
                if (!motivos.count(campo(l, 3))) falha(kPosse, n + 1, "H005 MOT_INV " + campo(l, 3));
            }
            if (reg != "H010" && reg != "K200") continue;
            ++out.verificados[kPosse];
            const std::size_t i = reg == "H010" ? 6 : 4;
            const std::string& posse = campo(l, i);
            const bool terceiros = posse == "1" || posse == "2";
            if ((posse != "0" && !terceiros) || (terceiros && campo(l, i + 1).empty()) ||
                (reg == "K200" && campo(l, 1) != fimK100))
                falha(kPosse, n + 1, reg + " " + campo(l, reg == "H010" ? 1 : 2) + " held " + posse + " by \"" +
                                         campo(l, i + 1) + "\"" + (reg == "K200" ? " on " + campo(l, 1) : ""));
        }
    }

    // 1010's answers.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "1010") continue;
        ++out.verificados[kSimNao];
        for (std::size_t c = 1; c < l.size(); ++c)
            if (l[c] != "S" && l[c] != "N") {
                falha(kSimNao, n + 1, "1010 field " + std::to_string(c + 1) + " \"" + l[c] + "\"");
                break;
            }
    }

    // An NF-e the company issued: its items only beside the ST refund they support (C176), and its
    // complementary text and import declarations only in the layouts from July 2012 (COD_VER 006).
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "C100" || campo(l, 2) != "0" || campo(l, 4) != "55") continue;
        ++out.verificados[kNfePropria];
        std::set<std::string> filhos;
        for (std::size_t f = n + 1; f < linhas.size() && campo(linhas[f], 0) != "C100" &&
                                    campo(linhas[f], 0).compare(0, 2, "C1") == 0;
             ++f)
            filhos.insert(campo(linhas[f], 0));
        const bool antesDeJulho2012 = !codVer.empty() && codVer <= "005";
        if ((filhos.count("C170") && !filhos.count("C176")) ||
            (antesDeJulho2012 && (filhos.count("C110") || filhos.count("C120"))))
            falha(kNfePropria, n + 1, "C100 NUM_DOC " + campo(l, 7) + " with " + [&] {
                std::string t;
                for (const auto& f : filhos) t += (t.empty() ? "" : " ") + f;
                return t;
            }());
    }

    // A document in force says how it is paid (C100) and who pays its freight (C100, D100), by the
    // codes of its year: payment "9" (none) until June 2012, "2" (other) from July 2012; freight by
    // the sender or the receiver themselves ("3", "4") from 2018.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const std::string& reg = campo(l, 0);
        if ((reg != "C100" && reg != "D100") || semEfeito(campo(l, 5)) || codVer.empty()) continue;
        ++out.verificados[kIndicadores];
        const std::set<std::string> pagamentos = codVer <= "005" ? std::set<std::string>{"0", "1", "9"}
                                                                 : std::set<std::string>{"0", "1", "2"};
        const std::set<std::string> fretes = reg == "C100" && codVer >= "012"
                                                 ? std::set<std::string>{"0", "1", "2", "3", "4", "9"}
                                                 : std::set<std::string>{"0", "1", "2", "9"};
        // A complementary note or one under a special regime may leave them empty.
        const bool emVigor = campo(l, 5) == "00" || campo(l, 5) == "01";
        const auto aceito = [&](const std::set<std::string>& codigos, const std::string& v) {
            return codigos.count(v) || (!emVigor && v.empty());
        };
        const bool pagamento = reg != "C100" || aceito(pagamentos, campo(l, 12));
        if (!pagamento || !aceito(fretes, campo(l, 16)))
            falha(kIndicadores, n + 1, reg + " NUM_DOC " + campo(l, reg == "C100" ? 7 : 8) + " IND_PGTO \"" +
                                           (reg == "C100" ? campo(l, 12) : std::string()) + "\" IND_FRT \"" +
                                           campo(l, 16) + "\"");
    }

    // A note a participant issued is an entry of the company's: a sale on a note someone else issued
    // (a loose note of the tax office among them) is written as the company's own.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "C100") continue;
        ++out.verificados[kEntradaDeTerceiros];
        if (campo(l, 2) == "1" && campo(l, 1) != "0")
            falha(kEntradaDeTerceiros, n + 1, "C100 NUM_DOC " + campo(l, 7) + " IND_OPER " + campo(l, 1));
    }

    // The fields the layout makes obligatory ("O"), by record. A note in force fills the whole list;
    // a complementary one or one under a special regime (COD_SIT 06, 07, 08) only the fields that name
    // it; a consumer's note (NFC-e, or one the layouts before 2016 write as model 55 under its key of
    // model 65) names no participant; an entry gives its date of entry and its goods' value. The
    // payment and freight indicators have their own rule.
    static const std::map<std::string, std::vector<std::size_t>> obrigatorios = {
        {"0000", {1, 2, 3, 4, 5, 8, 9, 10, 13, 14}},
        {"0005", {1, 2, 3, 6}},
        {"0100", {1, 2, 3, 12}},
        {"0150", {1, 2, 3, 9}},
        {"0190", {1, 2}},
        {"0200", {1, 2, 5, 6}},
        {"E111", {1, 3}},
        {"E116", {1, 2, 3, 4}},
        {"E250", {1, 2, 3, 4}},
        {"E530", {1, 2, 3, 6}},
        {"H010", {1, 2, 3, 4, 5, 6}},
    };
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const std::string& reg = campo(l, 0);
        std::vector<std::size_t> campos;
        if (const auto o = obrigatorios.find(reg); o != obrigatorios.end()) {
            campos = o->second;
        } else if (reg == "C100") {
            const std::string& sit = campo(l, 5);
            const bool consumidor = campo(l, 4) == "65" || (campo(l, 4) == "55" && campo(l, 8).size() == 44 && campo(l, 8).substr(20, 2) == "65");
            if (sit == "00" || sit == "01") {
                campos = {1, 2, 4, 5, 7, 9, 11};
                if (!consumidor) campos.push_back(3);
                if (campo(l, 1) == "0") campos.insert(campos.end(), {10, 15});
            } else if (sit == "06" || sit == "07" || sit == "08") {
                campos = {2, 4, 5, 7, 9};
                if (!consumidor) campos.push_back(3);
            }
        }
        if (campos.empty()) continue;
        ++out.verificados[kObrigatorios];
        std::string vazios;
        for (const std::size_t i : campos)
            if (campo(l, i).empty()) vazios += " " + std::to_string(i + 1);
        if (!vazios.empty()) falha(kObrigatorios, n + 1, reg + " empty field(s)" + vazios);
    }

    // The IPI adjustments' codes: three digits, credits from 001 and debits from 101.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "E530") continue;
        ++out.verificados[kAjusteIpi];
        const std::string& cod = campo(l, 3);
        const bool formato = cod.size() == 3 && cod.find_first_not_of("0123456789") == std::string::npos;
        if (!formato || (cod[0] == '0') != (campo(l, 1) == "1") || (cod[0] != '0' && cod[0] != '1'))
            falha(kAjusteIpi, n + 1, "E530 IND_AJ " + campo(l, 1) + " COD_AJ \"" + cod + "\"");
    }

    // Units and items declared and named by some record; an item may be declared for its 0220 alone,
    // or for the 1400 line that names it in place of a state's own code.
    for (const std::string cadastro : {"0190", "0200"}) {
        std::set<std::string> nomeados;
        std::string item;
        for (const auto& l : linhas) {
            for (const auto& u : UsosDeCadastro())
                if (campo(l, 0) == u.registro && u.cadastro == cadastro && !campo(l, u.campo).empty())
                    nomeados.insert(l[u.campo]);
            if (campo(l, 0) == "0200") item = campo(l, 1);
            if (cadastro == "0200" && campo(l, 0) == "0220") nomeados.insert(item);
            if (cadastro == "0200" && campo(l, 0) == "1400") nomeados.insert(campo(l, 1));
        }
        cadaUmEm(cadastro, nomeados, kUnidadesItens, " is named by no record");
    }

    // The file's opening: a company by its CNPJ or a person by its CPF, never both; the purpose,
    // profile and activity of the tables; the IPI's assessment only for an industry or one treated as such.
    if (!codVer.empty()) {
        const auto& l = linhas[0];
        ++out.verificados[kAbertura];
        const bool temE500 = std::any_of(linhas.begin(), linhas.end(), [](const auto& x) { return campo(x, 0) == "E500"; });
        if (campo(l, 6).empty() == campo(l, 7).empty() || (campo(l, 2) != "0" && campo(l, 2) != "1") ||
            (campo(l, 13) != "A" && campo(l, 13) != "B" && campo(l, 13) != "C") ||
            (campo(l, 14) != "0" && campo(l, 14) != "1") || (campo(l, 14) == "1" && temE500))
            falha(kAbertura, 1, "0000 CNPJ \"" + campo(l, 6) + "\" CPF \"" + campo(l, 7) + "\" COD_FIN " + campo(l, 2) +
                                    " IND_PERFIL " + campo(l, 13) + " IND_ATIV " + campo(l, 14) + (temE500 ? " with E500" : ""));
    }

    // A participant abroad has no Brazilian document and no city of the IBGE's table.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "0150" || campo(l, 3) == "1058" || campo(l, 3) == "01058") continue;
        ++out.verificados[kExterior];
        if (!campo(l, 4).empty() || !campo(l, 5).empty() || (!campo(l, 7).empty() && campo(l, 7) != "9999999"))
            falha(kExterior, n + 1, "0150 " + campo(l, 1) + " COD_PAIS " + campo(l, 3) + " CNPJ \"" + campo(l, 4) +
                                        "\" CPF \"" + campo(l, 5) + "\" COD_MUN \"" + campo(l, 7) + "\"");
    }

    // The CIAP's goods: a component names the good it goes into, which is no component itself; the
    // account is an asset's; a good (not a component) says where it is used.
    {
        std::map<std::string, std::string> identificacao;
        std::set<std::string> contasDeAtivo;
        for (const auto& l : linhas) {
            if (campo(l, 0) == "0300") identificacao[campo(l, 1)] = campo(l, 2);
            if (campo(l, 0) == "0500" && campo(l, 2) == "01") contasDeAtivo.insert(campo(l, 5));
        }
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto& l = linhas[n];
            if (campo(l, 0) != "0300") continue;
            ++out.verificados[kBens];
            const std::string& principal = campo(l, 4);
            const auto p = identificacao.find(principal);
            const bool prnc = campo(l, 2) != "2" || (p != identificacao.end() && p->second != "2");
            const bool conta = contasDeAtivo.count(campo(l, 5)) > 0;
            const bool uso = campo(l, 2) != "1" || campo(n + 1 < linhas.size() ? linhas[n + 1] : l, 0) == "0305";
            if (!prnc || !conta || !uso)
                falha(kBens, n + 1, "0300 " + campo(l, 1) + " IDENT_MERC " + campo(l, 2) + " COD_PRNC \"" + principal +
                                        "\" COD_CTA " + campo(l, 5) + (uso ? "" : " without 0305"));
        }
    }

    // A value above zero; a value of zero or none.
    const auto positivo = [](const std::string& v) {
        return v.find_first_of("123456789") != std::string::npos && v[0] != '-';
    };
    const auto semFalta = [](const std::string& v) { return v.empty() || v.find_first_of("123456789") == std::string::npos; };

    // The notes: a number above zero; an NFC-e is a sale to a consumer nobody names. Their items: a
    // quantity (none on a complementary note) and one kind of operation; their analytic lines: the
    // reduction of a reduced base, and an NFC-e's CFOP of a sale within the state.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        if (campo(l, 0) != "C100") continue;
        const std::string& sit = campo(l, 5);
        const bool nfce = campo(l, 4) == "65";
        ++out.verificados[kDocumento];
        const std::string& num = campo(l, 7);
        if (num.empty() || num.find_first_not_of('0') == std::string::npos ||
            (nfce && (campo(l, 1) != "1" || !campo(l, 3).empty())))
            falha(kDocumento, n + 1, "C100 COD_MOD " + campo(l, 4) + " IND_OPER " + campo(l, 1) + " COD_PART \"" +
                                         campo(l, 3) + "\" NUM_DOC \"" + num + "\"");
        std::set<char> digitos;
        // A rate by its value: "17", "17,00" and "17,0" are one, an empty one is 0.
        const auto combinacao = [](const std::string& cst, const std::string& cfop, const std::string& aliq) {
            std::string t = aliq;
            for (auto& c : t)
                if (c == ',') c = '.';
            return cst + "|" + cfop + "|" + std::to_string(std::lround((t.empty() ? 0.0 : std::stod(t)) * 100));
        };
        std::set<std::string> doC170, doC190;
        for (std::size_t i = n + 1; i < linhas.size() && nivel(campo(linhas[i], 0)) > nivel("C100"); ++i) {
            const auto& f = linhas[i];
            if (campo(f, 0) == "C170") doC170.insert(combinacao(campo(f, 9), campo(f, 10), campo(f, 13)));
            if (campo(f, 0) == "C190") doC190.insert(combinacao(campo(f, 1), campo(f, 2), campo(f, 3)));
            if (campo(f, 0) == "C170") {
                ++out.verificados[kItens];
                const std::string& qtd = campo(f, 4);
                const bool complementar = sit == "06" || sit == "07";
                const bool positiva = qtd.find_first_of("123456789") != std::string::npos;
                if (!campo(f, 10).empty()) digitos.insert(campo(f, 10)[0]);
                if (qtd.empty() || qtd[0] == '-' || (!positiva && !complementar))
                    falha(kItens, i + 1, "C170 NUM_ITEM " + campo(f, 1) + " of NUM_DOC " + num + " QTD \"" + qtd + "\"");
                // An exit's tax by its CST: none where the goods are exempt, untaxed, deferred or taxed
                // before; some where they are taxed, save a reduced base, a deferral in part or others;
                // substitution only where the CST says so.
                const std::string& cst = campo(f, 9);
                if (campo(l, 1) == "1" && cst.size() == 3) {
                    ++out.verificados[kCstSaida];
                    const std::string t = cst.substr(1);
                    const auto maior = [&](std::size_t c) { return positivo(campo(f, c)); };
                    const auto zero = [&](std::size_t c) { return semFalta(campo(f, c)); };
                    static const std::set<std::string> semImposto = {"30", "40", "41", "50", "60"};
                    static const std::set<std::string> livres = {"20", "51", "90"};
                    static const std::set<std::string> comSt = {"10", "30", "70"};
                    bool certo = true;
                    if (semImposto.count(t)) certo = zero(12) && zero(13) && zero(14);
                    else if (!livres.count(t)) certo = maior(12) && maior(13) && maior(14);
                    if (!comSt.count(t)) certo = certo && zero(15) && zero(16) && zero(17);
                    if (!certo)
                        falha(kCstSaida, i + 1, "C170 NUM_ITEM " + campo(f, 1) + " of NUM_DOC " + num + " CST " + cst +
                                                    " BC " + campo(f, 12) + " ALIQ " + campo(f, 13) + " ICMS " + campo(f, 14) +
                                                    " BC_ST " + campo(f, 15) + " ALIQ_ST " + campo(f, 16) + " ICMS_ST " +
                                                    campo(f, 17));
                }
            } else if (campo(f, 0) == "C190") {
                ++out.verificados[kReducao];
                const std::string& cst = campo(f, 1);
                const std::string tributacao = cst.size() == 3 ? cst.substr(1) : std::string();
                const std::string& reducao = campo(f, 9);
                const bool reduzida = (sit == "00" || sit == "01") && (tributacao == "20" || tributacao == "70");
                const bool semReducao = reducao.empty() || reducao.find_first_of("123456789") == std::string::npos;
                if ((reduzida && semReducao) || (nfce && campo(f, 2).rfind('5', 0) != 0))
                    falha(kReducao, i + 1, "C190 of NUM_DOC " + num + " CST " + cst + " CFOP " + campo(f, 2) +
                                               " VL_RED_BC \"" + reducao + "\"");
            }
        }
        if (digitos.size() > 1) falha(kItens, n + 1, "C100 NUM_DOC " + num + " has CFOP of more than one first digit");
        if (!doC170.empty()) {
            ++out.verificados[kCombinacoes];
            std::string diferentes;
            for (const auto& c : doC170)
                if (!doC190.count(c)) diferentes += " C170 " + c;
            for (const auto& c : doC190)
                if (!doC170.count(c)) diferentes += " C190 " + c;
            if (!diferentes.empty()) falha(kCombinacoes, n + 1, "C100 NUM_DOC " + num + " only in" + diferentes);
        }
    }

    // Each block's opener: no record before its closer when it says so (1), some when it says it has
    // them (0); block 1 has its 1010 in every file from 2013 on.
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const std::string& reg = campo(linhas[n], 0);
        if (reg.size() != 4 || reg.substr(1) != "001") continue;
        ++out.verificados[kMovimento];
        std::size_t registros = 0;
        bool tem1010 = false;
        for (std::size_t i = n + 1; i < linhas.size() && campo(linhas[i], 0) != reg.substr(0, 1) + "990"; ++i) {
            ++registros;
            tem1010 = tem1010 || campo(linhas[i], 0) == "1010";
        }
        const std::string& mov = campo(linhas[n], 1);
        if ((mov == "1") != (registros == 0) || (reg == "1001" && codVer >= "007" && !tem1010))
            falha(kMovimento, n + 1, reg + " IND_MOV " + mov + " with " + std::to_string(registros) + " record(s)" +
                                         (reg == "1001" && !tem1010 ? ", no 1010" : ""));
    }

    std::set<std::string> bens;
    std::set<std::pair<std::string, std::string>> periodosE100;
    std::map<std::string, std::string> unidadeDoItem;
    for (const auto& l : linhas) {
        if (campo(l, 0) == "0300") bens.insert(campo(l, 1));
        if (campo(l, 0) == "E100") periodosE100.insert({campo(l, 1), campo(l, 2)});
        if (campo(l, 0) == "0200") unidadeDoItem[campo(l, 1)] = campo(l, 5);
    }
    std::string inicioG110;
    bool h005ComValor = true;
    for (std::size_t n = 0; n < linhas.size(); ++n) {
        const auto& l = linhas[n];
        const std::string& reg = campo(l, 0);
        // The transport and communication documents: a number, a model of the table, a carrier's
        // bill only as an entry, a sold communication service its kind of subscriber.
        if ((reg == "D100" || reg == "D500") && !codVer.empty()) {
            static const std::set<std::string> modelosD100 = {"07", "08", "8B", "09", "10", "11", "26", "27", "57", "63", "67"};
            ++out.verificados[kDocumentosD];
            const std::string& num = campo(l, 8);
            const std::string& sit = campo(l, 5);
            const bool modelo = reg == "D100" ? modelosD100.count(campo(l, 4)) > 0 : (campo(l, 4) == "21" || campo(l, 4) == "22");
            const bool terceiros = reg != "D100" || campo(l, 2) != "1" || campo(l, 1) == "0";
            const bool assinante = reg != "D500" || campo(l, 1) != "1" || sit == "02" || sit == "03" ||
                                   (campo(l, 23).size() == 1 && campo(l, 23) >= "1" && campo(l, 23) <= "6");
            if (!positivo(num) || !modelo || !terceiros || !assinante)
                falha(kDocumentosD, n + 1, reg + " COD_MOD " + campo(l, 4) + " NUM_DOC \"" + num + "\" IND_OPER " +
                                               campo(l, 1) + " IND_EMIT " + campo(l, 2));
        }
        // Their analytic lines: a service's CST is of national origin (or a CSOSN); a reduction only where the
        // base is reduced, and a communication bill's reduced base has its reduction.
        if (reg == "D190" || reg == "D590") {
            ++out.verificados[kAnaliticoD];
            const std::string& cst = campo(l, 1);
            const std::string t = cst.size() == 3 ? cst.substr(1) : std::string();
            const std::string& reducao = campo(l, reg == "D190" ? 7 : 9);
            const bool reduzida = t == "20" || t == "70";
            static const std::set<std::string> csosn = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
            const bool certo = cst.size() == 3 && (cst[0] == '0' || csosn.count(cst)) &&
                               (reduzida ? (reg == "D190" || positivo(reducao)) : (semFalta(reducao) || (reg == "D590" && t == "90")));
            if (!certo) falha(kAnaliticoD, n + 1, reg + " CST " + cst + " VL_RED_BC \"" + reducao + "\"");
        }
        // The CIAP's month (the layout of 2011 on): its period an assessment's; each movement of a
        // good 0300 declares, of the table's kinds, a balance at the month's start, a parcel with
        // its number.
        if (reg == "G110" && l.size() == 10) {
            ++out.verificados[kBensG];
            inicioG110 = campo(l, 1);
            if (!periodosE100.empty() && !periodosE100.count({campo(l, 1), campo(l, 2)}))
                falha(kBensG, n + 1, "G110 " + campo(l, 1) + " to " + campo(l, 2) + " is no E100's period");
        }
        if (reg == "G125" && !inicioG110.empty()) {
            static const std::set<std::string> tipos = {"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"};
            ++out.verificados[kBensG];
            const std::string& tipo = campo(l, 3);
            if (!bens.count(campo(l, 1)) || !tipos.count(tipo) || (tipo == "SI" && campo(l, 2) != inicioG110) ||
                (positivo(campo(l, 9)) && !positivo(campo(l, 8))))
                falha(kBensG, n + 1, "G125 " + campo(l, 1) + " " + tipo + " DT_MOV " + campo(l, 2) + " NUM_PARC \"" +
                                         campo(l, 8) + "\" VL_PARC_PASS " + campo(l, 9));
        }
        // The inventory: dated by the period's end; each item under its inventory unit, and only
        // in an inventory of some value.
        if (reg == "H005") {
            ++out.verificados[kInventarioH];
            h005ComValor = positivo(campo(l, 2));
            const long dt = data(campo(l, 1));
            if (!dt || (dtFimArquivo && dt > dtFimArquivo)) falha(kInventarioH, n + 1, "H005 DT_INV " + campo(l, 1));
        }
        if (reg == "H010") {
            ++out.verificados[kInventarioH];
            const auto u = unidadeDoItem.find(campo(l, 1));
            if (!h005ComValor || (u != unidadeDoItem.end() && u->second != campo(l, 2)))
                falha(kInventarioH, n + 1, "H010 " + campo(l, 1) + " UNID " + campo(l, 2) + (h005ComValor ? "" : " under H005 of 0"));
        }
        // Block 1: an export's notes by model, number and key; a municipality's value above zero.
        if (reg == "1105") {
            ++out.verificados[kBloco1];
            const std::string& chave = campo(l, 4);
            const bool nfe = campo(l, 1) == "55";
            if ((campo(l, 1) != "01" && !nfe) || !positivo(campo(l, 3)) ||
                (nfe && (!chaveValida(chave) || !numeroIgual(chave.substr(25, 9), campo(l, 3)))))
                falha(kBloco1, n + 1, "1105 COD_MOD " + campo(l, 1) + " NUM_DOC " + campo(l, 3) + " key \"" + chave + "\"");
        }
        if (reg == "1400") {
            ++out.verificados[kBloco1];
            if (!positivo(campo(l, 3))) falha(kBloco1, n + 1, "1400 " + campo(l, 1) + " VALOR \"" + campo(l, 3) + "\"");
        }
    }

    // By rule, then by line.
    const auto& ordem = RegrasValidador();
    std::map<std::string, std::size_t> posicao;
    for (std::size_t i = 0; i < ordem.size(); ++i)
        posicao[ordem[i]] = i;
    std::stable_sort(falhas.begin(), falhas.end(), [&](const FalhaValidador& a, const FalhaValidador& b) {
        return posicao[a.regra] != posicao[b.regra] ? posicao[a.regra] < posicao[b.regra] : a.linha < b.linha;
    });
    out.falhas = std::move(falhas);
    return out;
}

std::map<std::string, std::size_t> FalhasPorRegra(const ResultadoValidador& r) {
    std::map<std::string, std::size_t> m;
    for (const auto& f : r.falhas)
        ++m[f.regra];
    return m;
}

std::string TabelaValidador(const ResultadoValidador& r) {
    const auto porRegra = FalhasPorRegra(r);
    std::string s;
    for (const auto& regra : RegrasValidador()) {
        const auto it = porRegra.find(regra);
        const std::size_t n = it == porRegra.end() ? 0 : it->second;
        char linha[160];
        std::snprintf(linha, sizeof linha, "  %-62s %7ld checked %5zu failed", regra.c_str(), r.verificados.at(regra), n);
        s += linha;
        if (n) {
            const auto f = std::find_if(r.falhas.begin(), r.falhas.end(),
                                        [&](const FalhaValidador& x) { return x.regra == regra; });
            s += "  (line " + std::to_string(f->linha) + ": " + f->texto + ")";
        }
        s += "\n";
    }
    return s;
}

} // namespace efdtest

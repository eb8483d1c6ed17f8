// The totals of every document against its analytic lines, as the validator checks them: one row
// per rule over every golden month, and each rule's own fault in a small file of one document of
// each kind. Then the validator's rules over every golden of every layout, against the table of the
// failures still open, and each rule's own fault in a small file; and block E by the guide's rules.
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/RegrasValidador.h"
#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every golden EFD file of every layout's folder under tests/efd, by folder/file.
std::map<std::string, std::string> goldensDeTodosOsLeiautes() {
    std::map<std::string, std::string> goldens;
    for (const auto& pasta : fs::directory_iterator(fs::path(FISKEL_SOURCE_DIR) / "tests/efd"))
        if (fs::is_directory(pasta.path() / "golden"))
            for (const auto& f : fs::directory_iterator(pasta.path() / "golden"))
                if (f.path().filename().string().rfind("EFD-", 0) == 0)
                    goldens[pasta.path().filename().string() + "/" + f.path().filename().string()] =
                        testsupport::readFile(f.path().string());
    return goldens;
}

// A file of the lines given field by field.
std::string arquivoDasLinhas(const std::vector<std::vector<std::string>>& linhas) {
    std::string s;
    for (const auto& l : linhas) {
        s += "|";
        for (const auto& c : l)
            s += c + "|";
        s += "\r\n";
    }
    return s;
}

TEST(TotaisTest, EveryRuleHoldsOnEveryGoldenMonth) {
    std::map<std::string, std::string> meses;
    for (const auto& f : fs::directory_iterator(fs::path(FISKEL_SOURCE_DIR) / "tests/efd/v015-018/golden"))
        meses[f.path().filename().string()] = testsupport::readFile(f.path().string());
    ASSERT_GE(meses.size(), 8u);
    const auto& regras = efdtest::RegrasTotais();
    std::vector<long> verificados(regras.size());
    for (std::size_t i = 0; i < regras.size(); ++i) {
        SCOPED_TRACE(regras[i].nome);
        for (const auto& [nome, arquivo] : meses) {
            const auto r = efdtest::VerificaTotais(arquivo).at(i);
            EXPECT_EQ(r.regra, regras[i].nome);
            EXPECT_TRUE(r.falhas.empty()) << nome << ": " << r.falhas.front();
            verificados[i] += r.verificados;
        }
        std::printf("%-64s %5ld checked\n", regras[i].nome.c_str(), verificados[i]);
    }
}

// One document of each kind whose totals hold; each row breaks one figure and only its rule fails. A
// cancelled note's figures are not checked.
TEST(TotaisTest, EachRuleCatchesItsOwnFault) {
    const std::vector<std::vector<std::string>> base = {
        {"C100",     "0",      "1",     "P1",   "01",    "00",     "1",    "10",   "",     "01032024",
         "01032024", "110,00", "0",     "0,00", "0",     "100,00", "0",    "0,00", "0,00", "0,00",
         "100,00",   "17,00",  "50,00", "5,00", "10,00", "0,00",   "0,00", "0,00", "0,00"},
        {"C170",   "1",     "IT",    "",      "1",     "UN",   "100,00", "0,00", "0", "010",  "1102", "",
         "100,00", "17,00", "17,00", "50,00", "10,00", "5,00", "0",      "",     "",  "0,00", "0,00", "10,00"},
        {"C190", "010", "1102", "17,00", "110,00", "100,00", "17,00", "50,00", "5,00", "0,00", "10,00", ""},
        {"C500",     "1",      "0",    "P2",     "06",   "00",   "1",    "",       "01",    "20",   "01032024",
         "01032024", "200,00", "0,00", "200,00", "0,00", "0,00", "0,00", "200,00", "40,00", "0,00", "0,00"},
        {"C510",  "1",     "EN",   "0101", "1",    "KWH", "200,00", "0,00", "000",  "5252", "200,00",
         "20,00", "40,00", "0,00", "0,00", "0,00", "0",   "",       "0,00", "0,00", ""},
        {"C590", "000", "5252", "20,00", "200,00", "200,00", "40,00", "0,00", "0,00", "0,00", ""},
        {"D100", "0",      "1",    "P3", "57",     "00",     "1",     "",     "30", "", "01032024", "01032024", "",
         "",     "300,00", "0,00", "0",  "300,00", "300,00", "36,00", "0,00", "",   "", "5002704",  "5003702"},
        {"D190", "000", "1353", "12,00", "300,00", "300,00", "36,00", "0,00", ""},
        {"H005", "31122023", "50,00", "01"},
        {"H010", "IT", "UN", "1", "50", "50,00", "0", "", "", "", "50,00"},
        {"C800", "59", "00", "123", "01032024", "100,00", "0,00", "0,00", "", "900000001", "", "0,00", "100,00",
         "0,00", "17,00", "0,00", "0,00"},
        {"C850", "000", "5102", "17,00", "100,00", "100,00", "17,00", ""},
        {"D500",   "0",    "1",    "P4",     "22",   "00",   "1",    "",       "40",    "01032024", "01032024", "100,00",
         "0,00",   "100,00", "0,00", "0,00", "0,00", "100,00", "25,00", "",     "0,00",     "0,00",     "",       "1"},
        {"D590", "000", "1303", "25,00", "100,00", "100,00", "25,00", "0,00", "0,00", "0,00", ""},
    };
    struct Caso {
        std::size_t linha, campo;
        const char* valor;
        int regra;         // the one rule that fails; -1 none
        const char* extra; // "campo=valor": a second field changed, or empty
    } casos[] = {
        {0, 11, "111,00", 0, ""},
        {0, 15, "99,00", 1, ""},
        {0, 20, "1,00", 2, ""},
        {0, 21, "1,00", 3, ""},
        {0, 22, "1,00", 4, ""},
        {0, 23, "1,00", 5, ""},
        {0, 24, "1,00", 6, ""},
        {1, 12, "1,00", 7, ""},
        {1, 14, "1,00", 8, ""},
        {1, 15, "1,00", 9, ""},
        {1, 17, "1,00", 10, ""},
        {3, 18, "1,00", 11, ""},
        {3, 19, "1,00", 12, ""},
        {3, 20, "1,00", 13, ""},
        {3, 21, "1,00", 14, ""},
        {4, 10, "1,00", 15, ""},
        {4, 12, "1,00", 16, ""},
        {4, 13, "1,00", 17, ""},
        {4, 15, "1,00", 18, ""},
        {6, 18, "1,00", 19, ""},
        {6, 19, "1,00", 20, ""},
        {12, 17, "1,00", 21, ""},
        {12, 18, "1,00", 22, ""},
        {10, 14, "1,00", 23, ""},
        {8, 2, "1,00", 24, ""},
        // Cancelled: its figures are nobody's sum.
        {0, 5, "02", -1, "20=1,00"},
        {10, 2, "02", -1, "14=1,00"},
    };
    const auto& regras = efdtest::RegrasTotais();
    ASSERT_EQ(regras.size(), 25u);
    const auto& arquivo = arquivoDasLinhas;
    for (const auto& r : efdtest::VerificaTotais(arquivo(base))) {
        EXPECT_TRUE(r.falhas.empty()) << r.regra << ": " << r.falhas.front();
        EXPECT_GT(r.verificados, 0) << r.regra;
    }
    for (const auto& c : casos) {
        auto linhas = base;
        linhas[c.linha][c.campo] = c.valor;
        if (*c.extra) {
            const std::string extra = c.extra;
            linhas[c.linha][std::stoul(extra)] = extra.substr(extra.find('=') + 1);
        }
        const auto resultados = efdtest::VerificaTotais(arquivo(linhas));
        for (std::size_t i = 0; i < resultados.size(); ++i)
            EXPECT_EQ(resultados[i].falhas.size(), static_cast<std::size_t>(static_cast<int>(i) == c.regra ? 1 : 0))
                << base[c.linha][0] << " field " << c.campo << " = " << c.valor << ": " << regras[i].nome;
    }
}

// The failures the goldens still have, each being mended: golden (folder/file), rule, count. A
// failure not listed, or a listed one that is gone or has another count, fails the test, which then
// prints the rows as they read now: the table only shrinks.
struct Aberta {
    const char* golden;
    const char* regra;
    std::size_t falhas;
};
const std::vector<Aberta> kAbertas = {
};

TEST(RegrasValidadorTest, EveryGoldenOfEveryLayoutAgainstTheOpenFailures) {
    const std::map<std::string, std::string> goldens = goldensDeTodosOsLeiautes();
    ASSERT_GE(goldens.size(), 31u);
    std::set<std::string> versoes;
    std::map<std::string, long> verificados, arquivos;
    std::map<std::tuple<std::string, std::string>, std::size_t> agora;
    std::map<std::string, std::vector<efdtest::FalhaValidador>> detalhes;
    for (const auto& [nome, arquivo] : goldens) {
        versoes.insert(arquivo.substr(6, 3));
        const auto r = efdtest::ValidaArquivo(arquivo);
        for (const auto& [regra, n] : r.verificados) {
            verificados[regra] += n;
            if (n) ++arquivos[regra];
        }
        for (const auto& [regra, n] : efdtest::FalhasPorRegra(r))
            agora[{nome, regra}] = n;
        detalhes[nome] = r.falhas;
    }
    // Every COD_VER from 002 to 018 has a golden.
    EXPECT_EQ(versoes.size(), 17u);
    std::printf("%zu goldens, COD_VER %s to %s\n", goldens.size(), versoes.begin()->c_str(), versoes.rbegin()->c_str());
    for (const auto& regra : efdtest::RegrasValidador())
        std::printf("%-64s %3ld files %7ld checked\n", regra.c_str(), arquivos[regra], verificados[regra]);

    std::map<std::tuple<std::string, std::string>, std::size_t> tabela;
    for (const auto& a : kAbertas)
        tabela[{a.golden, a.regra}] = a.falhas;
    for (const auto& [chave, n] : agora) {
        const auto it = tabela.find(chave);
        if (it != tabela.end() && it->second == n) continue;
        std::string primeiras;
        for (const auto& f : detalhes[std::get<0>(chave)])
            if (f.regra == std::get<1>(chave) && primeiras.size() < 600)
                primeiras += "\n    line " + std::to_string(f.linha) + ": " + f.texto;
        ADD_FAILURE() << std::get<0>(chave) << ": " << std::get<1>(chave) << " fails " << n << " times, the table says "
                      << (it == tabela.end() ? 0 : it->second) << primeiras;
    }
    for (const auto& [chave, n] : tabela)
        if (!agora.count(chave))
            ADD_FAILURE() << std::get<0>(chave) << ": " << std::get<1>(chave) << " no longer fails (the table says " << n
                          << "): take its row out";
    if (agora != tabela) {
        std::string linhas;
        for (const auto& [chave, n] : agora)
            linhas += "        {\"" + std::get<0>(chave) + "\", \"" + std::get<1>(chave) + "\", " + std::to_string(n) +
                      "},\n";
        std::printf("The open failures as they read now:\n%s", linhas.c_str());
    }
}

// A small file (COD_VER 018 unless the case says) whose documents name every code block 0 declares;
// each case breaks one rule and only that rule fails (field counts and block 9 aside: the cases add
// lines without counting them).
TEST(RegrasValidadorTest, EachRuleCatchesItsOwnFault) {
    using Linhas = std::vector<std::vector<std::string>>;
    const std::string chave1 = "50240311222333000181550010000000101000000100";
    const std::string chave2 = "50240311222333000181550010000000111000000115";
    const std::string chave3 = "50240311222333000181570010000000051000000050";
    const auto vazios = [](std::vector<std::string> l, std::size_t n) {
        l.resize(n);
        return l;
    };
    Linhas base = {
        {"0000", "018", "0", "01032024", "31032024", "EMPRESA", "11222333000181", "", "MS", "283746150", "5002704", "",
         "", "A", "0"},
        {"0001", "0"},
        {"0150", "P1", "FORNECEDOR", "01058", "11222333000181", "", "", "5002704", "", "RUA A", "", "", ""},
        {"0190", "UN", "UNIDADE"},
        vazios({"0200", "IT", "ITEM", "", "", "UN", "00"}, 13),
        {"0400", "N1", "NATUREZA"},
        {"0450", "I1", "TEXTO"},
        {"0460", "O1", "OBSERVACAO"},
        {"0500", "01012024", "01", "A", "4", "C1", "CONTA"},
        {"0990", "10"},
        {"C001", "0"},
        vazios({"C100", "0", "1", "P1", "55", "00", "1", "10", chave1, "01032024", "01032024"}, 29),
        [&] {
            auto l = vazios({"C170", "1", "IT", "", "1", "UN", "", "", "0", "000", "1102", "N1"}, 38);
            l[36] = "C1";
            return l;
        }(),
        vazios({"C190", "000", "1102", "", "", "", "", "", "", "", "", "O1"}, 12),
        vazios({"C100", "1", "0", "", "55", "02", "1", "11", chave2}, 29),
        {"C990", "6"},
        {"D001", "0"},
        [&] {
            auto l = vazios({"D100", "0", "1", "P1", "57", "00", "1", "", "5", chave3, "01032024", "01032024"}, 25);
            l[21] = "I1";
            l[22] = "C1";
            return l;
        }(),
        vazios({"D190", "000", "1353"}, 9),
        {"D990", "4"},
        {"E001", "0"},
        {"E500", "0", "01032024", "31032024"},
        vazios({"E510", "1101", "00"}, 6),
        {"E520", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"},
        {"E990", "5"},
    };
    enum { L0000 = 0, L0001, L0150, L0190, L0200, L0400, L0450, L0460, L0500, LC100 = 11, LC170, LC190, LCancelada, LD100 = 17, LD190,
           LE001 = 20, LE500, LE510, LE520, LE990 };
    // Paid in cash, no freight, no value.
    base[LC100][11] = "0,00";
    base[LC100][12] = "0";
    base[LC100][15] = "0,00";
    base[LC100][16] = "9";
    base[LD100][16] = "9";
    const auto& arquivo = arquivoDasLinhas;
    const auto falhas = [&](const Linhas& linhas) {
        std::set<std::string> regras;
        for (const auto& [regra, n] : efdtest::FalhasPorRegra(efdtest::ValidaArquivo(arquivo(linhas))))
            if (regra != "campos do leiaute publicado" && regra != "bloco 9") regras.insert(regra);
        return regras;
    };
    const auto inserida = [](Linhas l, std::size_t depoisDe, std::vector<std::string> nova) {
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(depoisDe) + 1, std::move(nova));
        return l;
    };
    const auto mudada = [](Linhas l, std::vector<std::tuple<std::size_t, std::size_t, std::string>> mudancas) {
        for (const auto& [linha, campo, valor] : mudancas)
            l[linha][campo] = valor;
        return l;
    };
    const std::string camposSit = "COD_SIT 02 a 05: so os campos que o Guia lista";
    const std::string filhosSit = "COD_SIT 02 a 05: nenhum registro filho";
    const std::string modeloSit = "COD_SIT 05: so os modelos que o Guia do ano admite";
    const std::string pai = "registro sob o seu registro pai";
    const std::string chaveNFe = "chave de acesso: NF-e e NFC-e (C100.CHV_NFE)";
    const std::string declarado = "codigo declarado: ";
    const std::string nomeados = "0400, 0450 e 0460 nomeados por algum registro";
    const std::string unidadesItens = "0190 e 0200 nomeados por algum registro (o 0200 tambem pelo seu 0220)";
    const std::string abertura = "0000: CNPJ ou CPF, COD_FIN, IND_PERFIL e IND_ATIV da tabela, E500 so com IND_ATIV 0";
    const std::string exterior = "0150 no exterior: sem CNPJ nem CPF, COD_MUN vazio ou 9999999";
    const std::string bens = "0300: COD_PRNC de um bem no componente, COD_CTA de ativo, 0305 sob cada bem";
    const std::string documento = "C100: NUM_DOC maior que 0; NFC-e so na saida, sem COD_PART";
    const std::string itens = "C170: QTD maior que 0 (0 no complementar); CFOP de um so primeiro digito no documento";
    const std::string cstSaida = "C170 de saida: BC, aliquota e ICMS (proprio e ST) pelo CST";
    const std::string combinacoes = "C170 e C190 da nota: as mesmas combinacoes de CST_ICMS, CFOP e ALIQ_ICMS";
    const std::string movimento = "blocos: IND_MOV 1 sem registros e 0 com algum; 1010 em todo arquivo a partir de 2013";
    const std::string documentosD =
        "D100 e D500: NUM_DOC maior que 0, COD_MOD da tabela, D100 de terceiros so como entrada, D500 de saida com TP_ASSINANTE";
    const std::string analiticoD = "D190 e D590: CST_ICMS nacional (0); VL_RED_BC so nos CST 20 e 70, maior que 0 na D590";
    const std::string bensG = "G110 de um E100; G125 de um bem do 0300, TIPO_MOV da tabela, SI em DT_INI, NUM_PARC com VL_PARC_PASS";
    const std::string inventarioH = "H005 DT_INV ate DT_FIN; H010 na UNID_INV do 0200 e so sob H005 de valor";
    const std::string bloco1 = "1105: COD_MOD 01 ou 55, NUM_DOC maior que 0, chave da NF-e do numero; 1400 VALOR maior que 0";
    const std::string reducao = "C190: VL_RED_BC maior que 0 nos CST 20 e 70 em vigor; CFOP 5 na NFC-e";
    const std::string obrigatorio = "registro filho obrigatorio";
    const std::string duasCasas = "bloco E: valores com duas casas decimais";
    const std::string valores = "valores com duas casas decimais";
    const std::string conta = "0500 e 0600: DT_ALT uma data ate DT_FIN; 0500 COD_NAT_CC e IND_CTA da tabela";
    const std::string periodo = "0000: DT_INI e DT_FIN datas de um mesmo mes";
    const std::string apuracoes = "E100 e E500 cobrem o periodo sem sobreposicao; E200 e E300 dentro dele";
    const std::string datas = "documentos: DT_DOC e DT_E_S ate DT_FIN, DT_E_S nao antes de DT_DOC";
    const std::string cfop = "CFOP de entrada (1, 2, 3) ou de saida (5, 6, 7) pelo IND_OPER";
    const std::string cst = "CST_ICMS da tabela (origem e tributacao, ou CSOSN)";
    const std::string obrigacao = "E116, E250 e E316: COD_OR da tabela 5.4, DT_VCTO uma data, MES_REF MMAAAA";
    const std::string tipoItem = "0200: TIPO_ITEM da tabela";
    const std::string municipio = "0000 e 0150 no Brasil: COD_MUN de 7 digitos de uma UF (a do 0000)";
    const std::string ciap = "G110: SOM_PARC, IND_PER_SAI e ICMS_APROP pelas suas formulas";
    const std::string posse = "H005 MOT_INV, H010 e K200: posse da tabela, COD_PART de terceiros, K200 em DT_FIN";
    const std::string simNao = "1010: cada indicador S ou N";
    const std::string chaveCampos = "chave de acesso: UF (a do 0000 nos proprios), CNPJ do emitente, modelo, serie e numero";
    const std::string digitos = "CNPJ e CPF: digitos verificadores";
    const std::string indicadores = "C100 e D100 em vigor: IND_PGTO e IND_FRT com um codigo do ano";
    const std::string nfePropria = "NF-e de emissao propria: C170 so com C176; C110 e C120 so a partir de julho de 2012";
    const auto sem = [](Linhas l, std::size_t linha) {
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(linha));
        return l;
    };
    // The file `l` without the item line at `c170`, nor the nature, item and unit only it named.
    const auto semItem = [&](Linhas l, std::size_t c170) {
        for (const std::size_t linha : {c170, std::size_t(L0400), std::size_t(L0200), std::size_t(L0190)})
            l = sem(l, linha);
        return l;
    };
    const auto contador = [&](const std::string& cpf, const std::string& cnpj) {
        auto l = vazios({"0100", "CONTADOR", cpf, "1MS000001", cnpj}, 14);
        l[12] = "contador@example.com";
        return l;
    };
    const std::string obrigatorios =
        "campos obrigatorios preenchidos (0000, 0005, 0100, 0150, 0190, 0200, C100, E111, E116, E250, E530, H010)";
    const std::string ajusteIpi = "E530: COD_AJ da tabela 4.5.4, credito (0xx) ou debito (1xx) como o IND_AJ";
    const std::vector<std::string> l1010 = {"1010", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N"};
    // Block 1 with an export (1100) and, unless empty, the note `l1105` under it.
    const auto com1100 = [&](std::vector<std::string> l1105) {
        Linhas l = base;
        l.push_back({"1001", "0"});
        l.push_back(l1010);
        l.push_back(vazios({"1100", "0", "123", "01032024", "0"}, 12));
        if (!l1105.empty()) l.push_back(l1105);
        l.push_back({"1990", l1105.empty() ? "4" : "5"});
        return l;
    };
    const std::vector<std::string> exportada = {"1105", "01", "1", "10", "", "01032024", ""};
    // The base file with the assessment E100/E110 and the obligation `e116` under it.
    const auto comE116 = [&](std::vector<std::string> e116) {
        Linhas l = inserida(base, LE001, std::move(e116));
        l = inserida(l, LE001, vazios({"E110", "0,00"}, 15));
        return inserida(l, LE001, {"E100", "01032024", "31032024"});
    };
    // The base file with a CIAP good `b1` (and the other lines `mais`) declared after the items.
    const auto comBem = [&](std::vector<std::string> b1, Linhas mais) {
        Linhas l = base;
        mais.insert(mais.begin(), std::move(b1));
        mais.push_back({"0600", "01012024", "1", "AREA OPERACIONAL"});
        for (std::size_t i = mais.size(); i-- > 0;)
            l = inserida(l, L0200, mais[i]);
        return l;
    };
    // The base file with a CIAP month: a G110 line with the parcel of one G125 line of the good B1.
    // A CIAP month by its formulas.
    const std::vector<std::string> g110 = {"G110", "01032024", "31032024", "4200,00", "60,00", "5955,00", "8297,00", "0,7177", "43,06", "0,00"};
    const std::vector<std::string> g125 = {"G125", "B1", "01032024", "SI", "2880,00", "0,00", "0,00", "0,00", "001", "60,00"};
    // The G125 line with its field `campo` changed to `valor`.
    const auto g125Com = [&](std::size_t campo, const char* valor) {
        auto l = g125;
        l[campo] = valor;
        return l;
    };
    const auto comCiap = [&](std::vector<std::string> g110, std::vector<std::string> movimento = {}) {
        Linhas l = comBem({"0300", "B1", "1", "BEM", "", "C1", "48"}, {{"0305", "1", "FUNCAO", "120"}});
        l.push_back({"G001", "0"});
        l.push_back(std::move(g110));
        l.push_back(movimento.empty() ? g125 : movimento);
        l.push_back({"G990", "4"});
        return l;
    };
    // The base file with the given lines of one block appended, between its opener and closer.
    const auto comBloco = [&](const std::string& bloco, Linhas linhas) {
        Linhas l = base;
        l.push_back({bloco + "001", "0"});
        for (auto& x : linhas)
            l.push_back(std::move(x));
        l.push_back({bloco + "990", std::to_string(l.size() - base.size() + 1)});
        return l;
    };
    const auto inventario = [&](const char* motivo, const char* posse, const char* dono) {
        return comBloco("H", {{"H005", "31122023", "10,00", motivo},
                              {"H010", "IT", "UN", "1,000", "10,000000", "10,00", posse, dono, "", "", "0,00"}});
    };
    const auto uf0015 = [&](const char* codVer, bool comE300) {
        Linhas l = inserida(mudada(base, {{L0000, 1, codVer}}), L0001, {"0015", "GO", "123"});
        if (comE300)
            l = inserida(inserida(l, LE001 + 1, vazios({"E310", "0"}, 15)), LE001 + 1,
                         {"E300", "GO", "01032024", "31032024"});
        return l;
    };
    ASSERT_EQ(falhas(base), std::set<std::string>{});
    // The key of the base file's supplier note as an NFC-e's of month `aamm` (YYMM), its check
    // digit worked out.
    const auto chaveNfce = [&](const std::string& aamm) {
        const std::string k = "50" + aamm + "1122233300018165001000000010100000010";
        return k + efdtest::DigitoDaChave(k);
    };
    const auto d100Inutilizado = [&](const char* indFrt) {
        auto l = vazios({"D100", "0", "1", "", "57", "05", "1", "", "6"}, 25);
        l[16] = indFrt;
        return l;
    };
    // The base file as a month `mes`/`ano` of layout `codVer`, with the changes `mudancas`.
    const auto doMes = [&](const char* codVer, const std::string& mes, const std::string& ano,
                           std::vector<std::tuple<std::size_t, std::size_t, std::string>> mudancas) {
        const std::string ini = "01" + mes + ano, fim = "28" + mes + ano;
        mudancas.insert(mudancas.begin(), {{L0000, 1, codVer}, {L0000, 3, ini}, {L0000, 4, fim}, {L0500, 1, ini}, {LE500, 2, ini},
                                           {LE500, 3, fim}, {LC100, 9, ini}, {LC100, 10, ini}, {LD100, 10, ini},
                                           {LD100, 11, ini}});
        return mudada(base, mudancas);
    };
    // The file `l` with a block 1 that says it has no record, and has none (no 1010 either).
    const auto semBloco1 = [](Linhas l) {
        l.push_back({"1001", "1"});
        l.push_back({"1990", "2"});
        return l;
    };
    // The base file's note as the company's sale to a consumer (no participant, no item lines) in
    // month `mes`/`ano` of layout `codVer`, of model `modelo` under the key `chave`.
    const auto vendaAoConsumidor = [&](const char* codVer, const std::string& mes, const std::string& ano,
                                       const char* modelo, const std::string& chave,
                                       std::vector<std::tuple<std::size_t, std::size_t, std::string>> mais = {}) {
        std::vector<std::tuple<std::size_t, std::size_t, std::string>> mudancas = {
            {LC100, 1, "1"}, {LC100, 2, "0"}, {LC100, 3, ""}, {LC100, 4, modelo}, {LC100, 8, chave}, {LC190, 2, "5102"}};
        mudancas.insert(mudancas.end(), mais.begin(), mais.end());
        return semItem(doMes(codVer, mes, ano, mudancas), LC170);
    };
    // The base file's note as the company's sale on paper (model 01) of one item of CST `cst` with
    // its base, rate, tax and substitution base, the analytic line and the note adding them.
    const auto venda = [&](const char* cst, const char* bc, const char* aliq, const char* icms, const char* bcSt) {
        return mudada(base, {{LC100, 1, "1"}, {LC100, 2, "0"}, {LC100, 4, "01"}, {LC100, 8, ""}, {LC100, 20, bc},
                             {LC100, 21, icms}, {LC100, 22, bcSt}, {LC170, 9, cst}, {LC170, 10, "5102"},
                             {LC170, 12, bc}, {LC170, 13, aliq}, {LC170, 14, icms}, {LC170, 15, bcSt}, {LC190, 1, cst},
                             {LC190, 2, "5102"}, {LC190, 3, aliq}, {LC190, 5, bc}, {LC190, 6, icms}, {LC190, 7, bcSt}});
    };
    const auto segundoItem = [&](const char* cfop) {
        auto l = base[LC170];
        l[1] = "2";
        l[10] = cfop;
        return l;
    };
    // The base file's note with a second item of CFOP `cfop` and its analytic line.
    const auto comSegundoItem = [&](const char* cfop) {
        auto c190 = base[LC190];
        c190[2] = cfop;
        return inserida(inserida(base, LC190, c190), LC170, segundoItem(cfop));
    };
    struct Caso {
        const char* nome;
        Linhas linhas;
        std::set<std::string> regras;
    } casos[] = {
        {"a live note marked cancelled keeps its fields and lines", mudada(base, {{LC100, 5, "02"}}),
         {camposSit, filhosSit}},
        {"a cancelled note with a value", mudada(base, {{LCancelada, 11, "1,00"}}), {camposSit}},
        {"a cancelled note with an analytic line", inserida(base, LCancelada, vazios({"C190", "000", "5102"}, 12)),
         {filhosSit}},
        {"a voided number keeps its key", mudada(base, {{LCancelada, 5, "05"}}), {camposSit}},
        {"an NFC-e number voided in 2015",
         mudada(base, {{L0000, 1, "009"}, {LCancelada, 4, "65"}, {LCancelada, 5, "05"}, {LCancelada, 8, ""}}),
         {modeloSit}},
        {"an NFC-e number voided in 2016",
         mudada(base, {{L0000, 1, "010"}, {LCancelada, 4, "65"}, {LCancelada, 5, "05"}, {LCancelada, 8, ""}}), {}},
        {"a voided CT-e number with its freight", inserida(base, LD190, d100Inutilizado("0")), {camposSit}},
        {"a voided CT-e number", inserida(base, LD190, d100Inutilizado("")), {}},
        {"C114 without its C110", inserida(base, LC100, {"C114", "2D", "1", "1", "01032024", "1"}), {pai}},
        {"C114 under its C110",
         inserida(inserida(base, LC100, {"C114", "2D", "1", "1", "01032024", "1"}), LC100, {"C110", "I1", "TEXTO"}),
         {}},
        {"D190 under a note", inserida(base, LC190, vazios({"D190", "000", "1353"}, 9)), {pai}},
        {"0460 twice", inserida(base, L0460, {"0460", "O1", "OUTRA"}), {"chave unica: 0460.COD_OBS"}},
        {"0150 twice", inserida(base, L0150, base[L0150]), {"chave unica: 0150.COD_PART"}},
        {"an NF-e the company issued with its items", mudada(base, {{LC100, 2, "0"}}), {nfePropria}},
        {"an NF-e the company issued with its items and their ST refund",
         inserida(mudada(base, {{LC100, 2, "0"}}), LC170,
                  vazios({"C176", "55", "5", "1", "01022024", "P1", "1,00", "1,00", "1,00"}, 10)),
         {}},
        {"a text under an NF-e the company issued in June 2012",
         semItem(inserida(doMes("005", "06", "2012", {{LC100, 2, "0"}}), LC100, {"C110", "I1", "TEXTO"}), LC170 + 1),
         {nfePropria}},
        {"a text under an NF-e the company issued in July 2012",
         semItem(inserida(doMes("006", "07", "2012", {{LC100, 2, "0"}}), LC100, {"C110", "I1", "TEXTO"}), LC170 + 1),
         {}},
        {"a sale on a participant's note",
         mudada(base, {{LC100, 1, "1"}, {LC170, 9, "090"}, {LC170, 10, "5102"}, {LC190, 1, "090"}, {LC190, 2, "5102"}}),
         {"C100 de terceiros (IND_EMIT 1) so como entrada (IND_OPER 0)"}},
        {"a note without its payment indicator", mudada(base, {{LC100, 12, ""}}), {indicadores}},
        {"a CT-e without its freight indicator", mudada(base, {{LD100, 16, ""}}), {indicadores}},
        {"a note paid otherwise in June 2012", doMes("005", "06", "2012", {{LC100, 12, "2"}}), {indicadores}},
        {"a note paid otherwise in July 2012", doMes("006", "07", "2012", {{LC100, 12, "2"}}), {}},
        {"freight by the sender itself in 2017", doMes("011", "03", "2017", {{LC100, 16, "3"}}), {indicadores}},
        {"freight by the sender itself in 2018", doMes("012", "03", "2018", {{LC100, 16, "3"}}), {}},
        {"an item number twice in one note", inserida(base, LC170, base[LC170]), {"chave unica: C170.NUM_ITEM no C100"}},
        {"0190 twice", inserida(base, L0190, base[L0190]), {"chave unica: 0190.UNID"}},
        {"0200 twice", inserida(base, L0200, base[L0200]), {"chave unica: 0200.COD_ITEM"}},
        {"C190 twice in its C100", inserida(base, LC190, base[LC190]),
         {"chave unica: C190.CST_ICMS+CFOP+ALIQ_ICMS no C100"}},
        {"E510 twice in its E500", inserida(base, LE510, base[LE510]),
         {"chave unica: E510.CFOP+CST_IPI no E500"}},
        {"E510 once in each E500",
         inserida(inserida(inserida(mudada(base, {{LE500, 3, "15032024"}}), LE520, base[LE520]), LE520, base[LE510]),
                  LE520, {"E500", "0", "16032024", "31032024"}),
         {}},
        {"a participant not declared", mudada(base, {{LC100, 3, "P9"}}), {declarado + "COD_PART em 0150"}},
        {"an item not declared", mudada(base, {{LC170, 2, "IX"}}), {declarado + "COD_ITEM em 0200", unidadesItens}},
        {"a unit nobody names", inserida(base, L0190, {"0190", "KG", "QUILOGRAMA"}), {unidadesItens}},
        {"an item nobody names", inserida(base, L0200, vazios({"0200", "IT2", "OUTRO", "", "", "UN", "00"}, 13)),
         {unidadesItens}},
        {"an item declared for its conversion factor",
         inserida(inserida(base, L0200, vazios({"0200", "IT2", "OUTRO", "", "", "UN", "00"}, 13)), L0200 + 1,
                  {"0220", "UN", "1,000000"}),
         {}},
        {"a company with a CNPJ and a CPF", mudada(base, {{L0000, 7, "12345678909"}}), {abertura}},
        {"a profile D", mudada(base, {{L0000, 13, "D"}}), {abertura}},
        {"an IPI assessment of a company that is no industry", mudada(base, {{L0000, 14, "1"}}), {abertura}},
        {"no IPI assessment of a company that is no industry",
         mudada(sem(sem(sem(mudada(base, {{L0000, 14, "1"}}), LE520), LE510), LE500), {{LE001, 1, "1"}}), {}},
        {"a CIAP good with its use",
         comBem({"0300", "B1", "1", "BEM", "", "C1", "48"}, {{"0305", "1", "FUNCAO", "120"}}), {}},
        {"a CIAP good without its use", comBem({"0300", "B1", "1", "BEM", "", "C1", "48"}, {}), {bens}},
        {"a CIAP component of a good",
         comBem({"0300", "B1", "1", "BEM", "", "C1", "48"},
                {{"0305", "1", "FUNCAO", "120"}, {"0300", "B2", "2", "PECA", "B1", "C1", "48"}}),
         {}},
        {"a CIAP component of no good", comBem({"0300", "B2", "2", "PECA", "", "C1", "48"}, {}), {bens}},
        {"a CIAP good on an account that is no asset's",
         mudada(comBem({"0300", "B1", "1", "BEM", "", "C1", "48"}, {{"0305", "1", "FUNCAO", "120"}}),
                {{L0500 + 3, 2, "02"}}),
         {bens}},
        {"a paper note numbered 0", mudada(base, {{LC100, 4, "01"}, {LC100, 8, ""}, {LC100, 7, "0"}}), {documento}},
        {"an NFC-e naming its buyer", vendaAoConsumidor("010", "03", "2016", "65", chaveNfce("0316"), {{LC100, 3, "P1"}}),
         {documento}},
        {"an NFC-e of a sale to another state",
         vendaAoConsumidor("010", "03", "2016", "65", chaveNfce("0316"), {{LC190, 2, "6102"}}), {reducao}},
        {"an item of no quantity", mudada(base, {{LC170, 4, "0"}}), {itens}},
        {"a complementary note's item of no quantity", mudada(base, {{LC100, 5, "06"}, {LC170, 4, "0"}}), {}},
        {"a note of a purchase within the state and one from another",
         comSegundoItem("2102"), {itens}},
        {"a note of two purchases within the state", comSegundoItem("1101"), {}},
        {"an item without its analytic line", inserida(base, LC170, segundoItem("1101")), {combinacoes}},
        {"an analytic line without its item",
         inserida(base, LC190, vazios({"C190", "000", "1102", "17,00", "0,00"}, 12)), {combinacoes}},
        {"an item's rate written otherwise in its analytic line", mudada(base, {{LC170, 13, "0"}, {LC190, 3, "0,00"}}),
         {valores}},
        {"a sale taxed in full", venda("000", "100,00", "17,00", "17,00", "0,00"), {}},
        {"a sale taxed in full without its tax", venda("000", "0,00", "0,00", "0,00", "0,00"), {cstSaida}},
        {"an exempt sale with its tax", venda("040", "100,00", "17,00", "17,00", "0,00"), {cstSaida}},
        {"a sale of other CST without tax", venda("090", "0,00", "0,00", "0,00", "0,00"), {}},
        {"a substitution base on a CST without one", venda("000", "100,00", "17,00", "17,00", "10,00"), {cstSaida}},
        {"a substitution base on a CST with one", venda("010", "100,00", "17,00", "17,00", "10,00"), {}},
        {"a reduced base without its reduction", mudada(base, {{LC190, 1, "020"}, {LC170, 9, "020"}}), {reducao}},
        {"a reduced base with its reduction", mudada(base, {{LC190, 1, "020"}, {LC170, 9, "020"}, {LC190, 9, "1,00"}}),
         {}},
        {"a unit not declared", mudada(base, {{LC170, 5, "KG"}}), {declarado + "UNID em 0190"}},
        {"a nature not declared", mudada(base, {{LC170, 11, "N9"}}), {declarado + "COD_NAT em 0400", nomeados}},
        {"an account not declared", mudada(base, {{LC170, 36, "C9"}}), {declarado + "COD_CTA em 0500"}},
        {"an account where the layout has no 0500", mudada(base, {{L0000, 1, "003"}, {LC170, 36, "C9"}}), {}},
        {"a text not declared", mudada(base, {{LD100, 21, "I9"}}), {declarado + "COD_INF em 0450", nomeados}},
        {"an observation not declared", inserida(base, LC190, {"C195", "O9", "TEXTO"}),
         {declarado + "COD_OBS em 0460"}},
        {"a participant nobody names",
         inserida(base, L0150, {"0150", "P2", "OUTRO", "01058", "", "12345678909", "", "5002704", "", "RUA B", "", "", ""}),
         {"0150 nomeado por algum registro"}},
        {"a participant in Brazil without CNPJ or CPF", mudada(base, {{L0150, 4, ""}}),
         {"0150 no Brasil: CNPJ ou CPF"}},
        {"a participant abroad", mudada(base, {{L0150, 3, "00249"}, {L0150, 4, ""}, {L0150, 7, "9999999"}}), {}},
        {"a participant abroad with a CNPJ", mudada(base, {{L0150, 3, "00249"}, {L0150, 7, ""}}), {exterior}},
        {"a participant abroad in a Brazilian city", mudada(base, {{L0150, 3, "00249"}, {L0150, 4, ""}}), {exterior}},
        {"the company's CNPJ with a wrong check digit", mudada(base, {{L0000, 6, "11222333000182"}}),
         {digitos, chaveCampos}},
        {"an accountant's CPF", inserida(base, L0001, contador("12345678909", "")), {}},
        {"an accountant's CPF with a wrong check digit", inserida(base, L0001, contador("12345678900", "")), {digitos}},
        {"a CPF of one repeated digit", inserida(base, L0001, contador("11111111111", "")), {digitos}},
        {"an accountant's office CNPJ of 13 digits", inserida(base, L0001, contador("12345678909", "1122233300018")),
         {digitos}},
        {"an accountant without e-mail", inserida(base, L0001, [&] {
             auto l = contador("12345678909", "");
             l[12] = "";
             return l;
         }()),
         {obrigatorios}},
        {"a participant without its address", mudada(base, {{L0150, 9, ""}}), {obrigatorios}},
        {"a purchase without its date of entry", mudada(base, {{LC100, 10, ""}}), {obrigatorios}},
        {"an NFC-e to a consumer in 2016", vendaAoConsumidor("010", "03", "2016", "65", chaveNfce("0316")), {}},
        {"an NFC-e to a consumer in 2015, written as an NF-e", vendaAoConsumidor("009", "03", "2015", "55", chaveNfce("0315")),
         {}},
        {"an NF-e to nobody", vendaAoConsumidor("018", "03", "2024", "55", chave1), {obrigatorios}},
        {"a complementary note without payment or freight indicators",
         mudada(base, {{LC100, 5, "06"}, {LC100, 12, ""}, {LC100, 16, ""}, {LC100, 15, ""}}), {}},
        {"an IPI credit of a credit code", inserida(base, LE520, {"E530", "1", "0,00", "019", "1", "", "CREDITO"}), {}},
        {"an IPI credit of a debit code", inserida(base, LE520, {"E530", "1", "0,00", "199", "1", "", "CREDITO"}),
         {ajusteIpi}},
        {"an IPI debit of a credit code", inserida(base, LE520, {"E530", "0", "0,00", "019", "1", "", "DEBITO"}),
         {ajusteIpi}},
        {"an IPI adjustment of two digits", inserida(base, LE520, {"E530", "0", "0,00", "99", "1", "", "DEBITO"}),
         {ajusteIpi}},
        {"an NF-e without its key", mudada(base, {{LC100, 8, ""}}), {chaveNFe}},
        {"an NF-e with 43 digits", mudada(base, {{LC100, 8, chave1.substr(1)}}), {chaveNFe}},
        {"an NF-e key whose check digit is wrong", mudada(base, {{LC100, 8, chave1.substr(0, 43) + "1"}}), {chaveNFe}},
        {"the key of another number", mudada(base, {{LC100, 7, "12"}}), {chaveCampos}},
        {"the key of another series", mudada(base, {{LC100, 6, "2"}}), {chaveCampos}},
        {"the key of another issuer", mudada(base, {{L0150, 4, "11444777000161"}}), {chaveCampos}},
        {"a CT-e key of another number", mudada(base, {{LD100, 8, "6"}}), {chaveCampos}},
        {"an own NF-e under a key of another state", [&] {
             const std::string k = "35" + chave1.substr(2, 41);
             return semItem(mudada(base, {{LC100, 2, "0"}, {LC100, 8, k + efdtest::DigitoDaChave(k)}}), LC170);
         }(),
         {chaveCampos}},
        {"a supplier's NF-e under a key of another state", [&] {
             const std::string k = "35" + chave1.substr(2, 41);
             return mudada(base, {{LC100, 8, k + efdtest::DigitoDaChave(k)}});
         }(),
         {}},
        {"an NFC-e written as an NF-e in 2015",
         doMes("009", "03", "2015", {{LC100, 8, chaveNfce("0315")}}), {}},
        {"an NFC-e written as an NF-e in 2016",
         doMes("010", "03", "2016", {{LC100, 8, chaveNfce("0316")}}), {chaveCampos}},
        {"a cancelled NF-e without its key in 2011", mudada(base, {{L0000, 1, "004"}, {LCancelada, 8, ""}}), {}},
        {"a cancelled NF-e without its key in 2012", mudada(base, {{L0000, 1, "005"}, {LCancelada, 8, ""}}),
         {chaveNFe}},
        // A supplier's NF-e carries its key from the files of April 2012; the company's own, in every year.
        {"a supplier's NF-e without its key in December 2011", doMes("004", "12", "2011", {{LC100, 8, ""}}), {}},
        {"a supplier's NF-e without its key in March 2012", doMes("005", "03", "2012", {{LC100, 8, ""}}), {}},
        {"a supplier's NF-e without its key in April 2012", doMes("005", "04", "2012", {{LC100, 8, ""}}),
         {chaveNFe}},
        {"an own NF-e without its key in December 2011",
         semItem(doMes("004", "12", "2011", {{LC100, 2, "0"}, {LC100, 8, ""}}), LC170), {chaveNFe}},
        {"a CT-e without its key", mudada(base, {{LD100, 9, ""}}), {"chave de acesso: CT-e (D100.CHV_CTE)"}},
        {"an observation nobody names", inserida(base, L0460, {"0460", "O2", "OUTRA"}), {nomeados}},
        {"a nature nobody names", inserida(base, L0400, {"0400", "N2", "OUTRA"}), {nomeados}},
        {"a text nobody names", inserida(base, L0450, {"0450", "I2", "OUTRO"}), {nomeados}},
        {"a CT-e in force without its analytic line", sem(base, LD190), {obrigatorio}},
        {"an E500 without E520", sem(base, LE520), {obrigatorio}},
        {"1100 without 1105", com1100({}), {obrigatorio}},
        {"1100 with its 1105", com1100(exportada), {}},
        {"an exported NF-e under its key", com1100({"1105", "55", "1", "10", chave1, "01032024", ""}), {}},
        {"an exported NF-e under the key of another number", com1100({"1105", "55", "1", "11", chave1, "01032024", ""}),
         {bloco1}},
        {"an exported note numbered 0", com1100({"1105", "01", "1", "0", "", "01032024", ""}), {bloco1}},
        {"a municipality's value of 0", comBloco("1", {l1010, {"1400", "IT", "5002704", "0,00"}}), {bloco1}},
        {"a block said to have records that has none", comBloco("G", {}), {movimento}},
        {"a block said to have none that has some", mudada(base, {{LE001, 1, "1"}}), {movimento}},
        {"block 1 without 1010 in 2012", semBloco1(doMes("006", "09", "2012", {})), {}},
        {"block 1 without 1010 in 2013", semBloco1(doMes("007", "03", "2013", {})), {movimento}},
        {"a paper freight bill numbered 0", mudada(base, {{LD100, 4, "08"}, {LD100, 9, ""}, {LD100, 8, "0"}}),
         {documentosD}},
        {"a freight bill of a model outside the table", mudada(base, {{LD100, 4, "99"}, {LD100, 9, ""}}), {documentosD}},
        {"a carrier's bill as a sale", mudada(base, {{LD100, 1, "1"}, {LD190, 2, "5353"}}), {documentosD}},
        {"a freight's CST of foreign origin", mudada(base, {{LD190, 1, "100"}}), {analiticoD}},
        {"a freight's reduction of a base not reduced", mudada(base, {{LD190, 7, "1,00"}}), {analiticoD}},
        {"a freight's reduced base", mudada(base, {{LD190, 1, "020"}, {LD190, 7, "1,00"}}), {}},
        {"0210 in 2015", inserida(mudada(base, {{L0000, 1, "009"}}), L0200, {"0210", "IT", "1,000000", "0"}),
         {"bloco K e 0210 em vigor a partir de 2016"}},
        {"0210 in 2016", inserida(mudada(base, {{L0000, 1, "010"}}), L0200, {"0210", "IT", "1,000000", "0"}), {}},
        {"D195 in the first half of 2012",
         inserida(mudada(base, {{L0000, 1, "005"}}), LD190, {"D195", "O1", "TEXTO"}),
         {"D195 e D197 a partir de julho de 2012"}},
        {"D195 in the second half of 2012",
         inserida(mudada(base, {{L0000, 1, "006"}}), LD190, {"D195", "O1", "TEXTO"}), {}},
        {"C100 VL_SEG without decimals", mudada(base, {{LC100, 18, "0"}}), {valores}},
        {"C100 VL_SEG with two", mudada(base, {{LC100, 18, "0,00"}}), {}},
        {"C120 PIS_IMP with one decimal", inserida(base, LC100, {"C120", "0", "123", "3,8", "3,80", ""}), {valores}},
        {"C170 ALIQ_ICMS without decimals", mudada(base, {{LC170, 13, "17"}, {LC190, 3, "17,00"}}), {valores}},
        {"C170 ALIQ_PIS of four decimals, QTD of five", mudada(base, {{LC170, 26, "1,6500"}, {LC170, 4, "1,00000"}}),
         {}},
        {"D190 VL_RED_BC without decimals", mudada(base, {{LD190, 7, "0"}}), {valores}},
        {"D190 ALIQ_ICMS and VL_RED_BC with two", mudada(base, {{LD190, 3, "12,00"}, {LD190, 7, "0,00"}}), {}},
        {"2016: a state of 0015 without its E300", uf0015("010", false), {"2016: um E300 para cada UF do 0015"}},
        {"2016: a state of 0015 with its E300", uf0015("010", true), {}},
        {"2017: a state of 0015 without E300", uf0015("011", false), {}},
        {"an account without its nature", mudada(base, {{L0500, 2, ""}}), {conta}},
        {"an account of a nature the table lacks", mudada(base, {{L0500, 2, "07"}}), {conta}},
        {"an account neither synthetic nor analytic", mudada(base, {{L0500, 3, "X"}}), {conta}},
        {"an account dated the 32nd", mudada(base, {{L0500, 1, "32012024"}}), {conta}},
        {"an account dated after the period", mudada(base, {{L0500, 1, "01042024"}}), {conta}},
        {"an account dated on the period's last day", mudada(base, {{L0500, 1, "31032024"}}), {}},
        {"an account of other nature (09), synthetic", mudada(base, {{L0500, 2, "09"}, {L0500, 3, "S"}}), {}},
        {"a period of two months", mudada(base, {{L0000, 4, "30042024"}}), {periodo, apuracoes}},
        {"the 30th of February", mudada(base, {{L0000, 4, "30022024"}}), {periodo}},
        {"an IPI assessment of half the month", mudada(base, {{LE500, 3, "15032024"}}), {apuracoes}},
        {"two IPI assessments that overlap",
         inserida(inserida(inserida(mudada(base, {{LE500, 3, "20032024"}}), LE520, base[LE520]), LE520, base[LE510]),
                  LE520, {"E500", "0", "16032024", "31032024"}),
         {apuracoes}},
        {"a note issued after the period", mudada(base, {{LC100, 9, "01042024"}, {LC100, 10, "01042024"}}), {datas}},
        {"a note entered before its issue", mudada(base, {{LC100, 10, "29022024"}}), {datas}},
        {"a CT-e dated the 32nd", mudada(base, {{LD100, 10, "32032024"}}), {datas}},
        {"a note booked late, issued in February", mudada(base, {{LC100, 5, "01"}, {LC100, 9, "20022024"}}), {}},
        {"an outgoing CFOP in a purchase", mudada(base, {{LC190, 2, "5102"}, {LC170, 10, "5102"}}), {cfop}},
        {"a purchase's CFOP in a CT-e bought", mudada(base, {{LD190, 2, "6353"}}), {cfop}},
        {"a CST of no origin", mudada(base, {{LC190, 1, "960"}, {LC170, 9, "960"}}), {cst}},
        {"a CSOSN", mudada(base, {{LD190, 1, "101"}}), {}},
        {"an obligation code outside table 5.4", comE116({"E116", "007", "1,00", "10042024", "1", "", "", "", "", "032024"}),
         {obrigacao}},
        {"an obligation of month 13", comE116({"E116", "000", "1,00", "10042024", "1", "", "", "", "", "132024"}),
         {obrigacao}},
        {"an obligation of the table", comE116({"E116", "090", "1,00", "10042024", "1", "", "", "", "", "032024"}), {}},
        {"an item type outside the table", mudada(base, {{L0200, 6, "11"}}), {tipoItem}},
        {"a participant in Brazil without its municipality", mudada(base, {{L0150, 7, ""}}), {municipio}},
        {"the company's city in another state", mudada(base, {{L0000, 10, "3550308"}}), {municipio}},
        {"a participant's city of no state", mudada(base, {{L0150, 7, "9902704"}}), {municipio}},
        {"a participant abroad without one", mudada(base, {{L0150, 3, "01600"}, {L0150, 4, ""}, {L0150, 7, ""}}), {}},
        {"a CIAP month by its formulas",
         comCiap(g110), {}},
        {"a CIAP month whose parcels are not its G125's",
         comCiap({"G110", "01032024", "31032024", "4200,00", "70,00", "5955,00", "8297,00", "0,7177", "50,24", "0,00"}),
         {ciap}},
        {"a CIAP index that is not the exits'",
         comCiap({"G110", "01032024", "31032024", "4200,00", "60,00", "5955,00", "8297,00", "0,7500", "45,00", "0,00"}),
         {ciap}},
        {"a CIAP credit that is not the parcels times the index",
         comCiap({"G110", "01032024", "31032024", "4200,00", "60,00", "5955,00", "8297,00", "0,7177", "43,20", "0,00"}),
         {ciap}},
        {"an inventory of the company's own stock", inventario("01", "0", ""), {}},
        {"an inventory at a third party's, named", inventario("01", "1", "P1"), {}},
        {"an inventory at a third party's, unnamed", inventario("01", "2", ""), {posse}},
        {"an inventory for a reason outside the table", inventario("07", "0", ""), {posse}},
        {"an inventory dated after the period",
         comBloco("H", {{"H005", "01042024", "10,00", "01"},
                        {"H010", "IT", "UN", "1,000", "10,000000", "10,00", "0", "", "", "", "0,00"}}),
         {inventarioH}},
        {"an inventory item in a unit other than its own",
         inserida(comBloco("H", {{"H005", "31122023", "10,00", "01"},
                                 {"H010", "IT", "KG", "1,000", "10,000000", "10,00", "0", "", "", "", "0,00"}}),
                  L0190, {"0190", "KG", "QUILOGRAMA"}),
         {inventarioH}},
        {"a CIAP movement of a good not declared",
         comCiap(g110, g125Com(1, "B9")),
         {bensG}},
        {"a CIAP balance dated after the month's start",
         comCiap(g110, g125Com(2, "02032024")),
         {bensG}},
        {"a CIAP parcel without its number",
         comCiap(g110, g125Com(8, "")),
         {bensG}},
        {"block K's stock on the period's last day",
         comBloco("K", {{"K010", "0"}, {"K100", "01032024", "31032024"}, {"K200", "31032024", "IT", "1,000", "0", ""}}), {}},
        {"block K's stock on another day",
         comBloco("K", {{"K010", "0"}, {"K100", "01032024", "31032024"}, {"K200", "15032024", "IT", "1,000", "0", ""}}),
         {posse}},
        {"1010 answered S and N", comBloco("1", {{"1010", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "S", "N"}}),
         {}},
        {"1010 with an answer of its own",
         comBloco("1", {{"1010", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "0", "N"}}), {simNao}},
        {"an amount without decimals", mudada(base, {{LE520, 1, "42"}}), {duasCasas}},
        {"an amount with one decimal", mudada(base, {{LE520, 7, "2101,3"}}), {duasCasas}},
        {"a negative amount", mudada(base, {{LE520, 4, "-1,50"}}), {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(falhas(c.linhas), c.regras) << c.nome;
}

// Block E by the guide's rules (tests/efd/support/RegrasBlocoE.h) over the golden file of every layout,
// 2009 to 2024: E110 against the file's documents and E111, ΣE116 against VL_ICMS_RECOLHER plus
// DEB_ESP, E210 against E220 and ΣE250, each rule as the edition of the file's layout reads it.
TEST(TotaisTest, BlockERulesHoldOnEveryGoldenOfEveryLayout) {
    const std::map<std::string, std::string> arquivos = goldensDeTodosOsLeiautes();
    ASSERT_GE(arquivos.size(), 30u);
    for (const auto& [nome, arquivo] : arquivos)
        for (const auto& r : efdtest::RegrasBlocoE(arquivo))
            EXPECT_TRUE(r.igual) << nome << ": " << r.regra << "  " << r.noArquivo << "  " << r.pelosDocumentos;
}

} // namespace

// The layouts of 2016 to 2020 (COD_VER 010 to 014): one fixture month, written in March of each year
// through the year's layout, its file whole, byte for byte, written both ways; and the same month
// through the layout's parent, whose lines differ where the two layouts do; two sessions at once.
#include "efd/v010-014/Leiautes.h"
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/EditorInventario.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/MesDaFamiliaC100.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco0.h"
#include "tests/efd/support/MesDoBloco1.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaTotais.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

struct Caso {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const efd::Layout& (*pai)();
    const char* mes;
    const char* golden;
    // The lines only the layout writes, and those only its parent writes, each as its fields joined
    // by "|" (closers and block 9 left out).
    Textos soNeste, soNoPai;
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.codVer;
}

// A figure of the file ("345,00") as a number, and a number as the file writes an amount.
double numero(std::string s) {
    s[s.find(',')] = '.';
    return std::stod(s);
}
std::string decimal(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s(b);
    s[s.find('.')] = ',';
    return s;
}

class Mes010Test : public efdtest::Mes316Test {
protected:
    Mes010Test()
        : Mes316Test("efd010_mes_",
                     ", norda.parametro_log, norda_fis.bem, norda_fis.categoria_bem, norda_ger.objeto_custo,"
                     " norda_fis.conta_contabil, norda_fis.substituto_tributario, norda_mat.categoria_nota_entrada,"
                     " norda_mat.almoxarifado, norda_mat.familia, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                     " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_pcp.ficha_tecnica, norda_fin.pdv,"
                     " norda_fis.tipo_totalizador_ecf, norda_fis.inutilizacao_cte, norda_fin.titulo_pagar,"
                     " norda_ven.invoice, norda_ven.ordem_venda, norda_fis.inventario_efd, norda_fis.tabela_obrigacao_icms,"
                     " norda_fis.historico_icms, norda_fis.historico_ipi",
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        CaminhoDllInscricao = DLLINSC_DIR;
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 1,"
             " inicio_vigencia_codigo_cest = '2018-01-01'");
    }
    void TearDown() override {
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 0, inicio_vigencia_codigo_cest = NULL");
        CaminhoDllInscricao.clear();
        Mes316Test::TearDown();
    }

    // The fixture month in `mes` ("2016-03") of the head office, with block K on and complete:
    // - block 0's (tests/efd/support/MesDoBloco0.h): a participant per case of the registration
    //   choice, a sale with ICMS-ST where the company is a registered substitute, an item without
    //   NCM, one renamed twice, one bought in boxes, a CIAP asset with its cost object and one of the
    //   same cost object written off in the month, two observations whose codes share their last six
    //   digits and an NFC-e with an observation; and block C's other groups: a fiscal printer without
    //   a model with three Z reductions on one day, an electricity bill and a cancelled one, a CF-e
    //   and an annulled one;
    // - the stock at the month's end and the production month (tests/efd/support/MesDosBlocos.h),
    //   whose striploin and jerky are made by technical sheet (a product, a material, and for the
    //   jerky a sheet of its own); a company of another group keeps stock of its own;
    // - the transport and communication documents of block D (MesDosBlocos::transportes);
    // - then the notes whose children differ by layout (tests/efd/support/MesDaFamiliaC100.h);
    // - block 1's (tests/efd/support/MesDoBloco1.h): two exports, the salt's value added, the
    //   NFC-e's card receipts and a sale issued in contingency;
    // - the CIAP's other assets (MesDosBlocos::ciap);
    // - block H's inventory of the stock (MesDosBlocos::inventario);
    // - block K's other cases: a second movement on the key of each K220 source, a company of another
    //   group's shipment and quarters, two sources of one K235 line, and the remittances to the
    //   processor on the jerky's order;
    // - the notes of C197's adjustments and of C101's shares (MesDaFamiliaC100::ajustes, partilhas);
    // - the company's substitute registration in Goiás and its ST sale there
    //   (MesDoBloco0::substitutoEmGoias);
    // - the assessment's items and the IPI (itensDaApuracao).
    // The assessment's main activity is 0 (industrial); the month is assessed and closed by the run.
    int mes(const std::string& mes) {
        efdtest::MesDoBloco0 bloco0(database, fx, mes);
        bloco0.grupo();
        // The run assesses the head office with its branch, while these layouts' files declare the
        // head office alone: the branch's one note, a cattle purchase from a person in the state,
        // carries deferred ICMS, so the month's figures are the file's documents' and the branch
        // still stays out of the file.
        bloco0.documentos(true);
        const long venda = bloco0.observacoes();
        bloco0.bemBaixado();
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        efdtest::MesDosBlocos blocos(database, fx, mes);
        blocos.estoque();
        const efdtest::Producao producao = blocos.producao();
        // The jerked beef's sheet takes its cure from a sheet of its own: curing salt, a material
        // without product.
        const long cura =
            fx.material({.descricao = "SAL DE CURA NITRITADO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
        exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (3, 'CURA DO CHARQUE')");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material,"
             " quantidade, unidade_medida, tipo, id_ficha_tecnica_componente) VALUES (11, 3, " +
             std::to_string(cura) + ", 0.0025, 'KG', 'I', NULL), (12, 2, NULL, 1, 'KG', 'I', 3)");
        bloco0.cuponsContasECfe();
        // Block D's transport and communication documents, the road consignment note carrying the
        // sale to São Paulo.
        blocos.transportes(std::stol(value("SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal"
                                           " WHERE observacoes = 'ICMS-ST RECOLHIDO PARA A UF DE DESTINO'")));
        efdtest::MesDaFamiliaC100 familiaC100(database, fx, mes);
        familiaC100.notas();
        const int id = insereApuracao(1);
        // Block 1: an indirect and a direct export of goods billed the month before, the value added
        // of the salt bought from the producer, the NFC-e's card receipts and the first sale of the
        // observations issued in contingency on security forms.
        blocos.exportacao(true);
        efdtest::MesDoBloco1 bloco1(database, fx, mes);
        bloco1.exportacaoDireta();
        bloco1.valorAdicionado(
            id, std::stol(value("SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal WHERE modelo = '01' AND origem = 'FE'")));
        bloco1.cartoes(std::stol(value("SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal WHERE modelo = '65'")));
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE id_nota_fiscal = " + std::to_string(venda));
        // Block G's other cases: an asset bought in the month, an inactive instalment, two assets of one
        // note line and an asset at its last instalment.
        blocos.ciap();
        // Block K's other cases: each K220 source with a second movement on its key (the
        // reclassification order's two lots), a company of another group's shipment and quarters,
        // the cattle weighed on the striploin's deboning, and the remittances to the processor.
        blocos.reclassificacao(producao);
        blocos.segundosMovimentos(producao);
        blocos.outroGrupo(producao);
        blocos.boiNaDesossa(producao);
        blocos.remessas(producao);
        // Block H from the system's values at the month's end, valued at the products' cost.
        blocos.inventario();
        inventario = efd316::OpcoesInventario{.geraBlocoH = true};
        // Block C's adjustments (C197) and the two states' shares (C101) of interstate notes, last, so
        // the participants before them keep their codes.
        familiaC100.ajustes();
        familiaC100.partilhas();
        // A registration in a third state, last for the same reason.
        bloco0.substitutoEmGoias();
        // The assessment's items and the IPI, after it for the same reason.
        itensDaApuracao(id, mes);
        efd010test::ApuraEFecha(database, id, mes);
        return id;
    }

    // Block E's items beside the month's documents: two sales of CFOP 5101 with IPI and equal totals
    // (E510 counts each), the first with a presumed credit of 17,50, on which the run charges the
    // FEEF (10%); the FUNDERSUL of the sales of 5101, typed by the clerk before 2019 and the run's from
    // March 2019, due on the 15th of the next month (the run keeps the date the clerk gave); a debit
    // the clerk typed without origin, with its process (E112) and the document it adjusts (E113),
    // whose issuer nothing else names; and an IPI debit and credit the clerk typed (E530). The
    // purchases' rate differences are the month's own (MesDaFamiliaC100, MesDosBlocos::transportes).
    void itensDaApuracao(int id, const std::string& mes) {
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
             " extra_apuracao, efd_gia) VALUES (71, 'FEEF', 'MS050001', 'D', 0, 1, 1),"
             " (72, 'FUNDERSUL', 'MS050002', 'D', 0, 1, 1)");
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING");
        exec("UPDATE norda_fis.parametro_livros SET aliquota_feef = 10, id_historico_feef = 71,"
             " aliquota_fundersul = 0.5, id_historico_fundersul = 72 WHERE codigo_empresa = 1");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 5101)");

        const long cliente = fx.entidade({.nome = "DISTRIBUIDORA DE CARNES BOA MESA LTDA"});
        long primeira = 0;
        for (const char* dia : {"23", "24"}) {
            const long venda = fx.notaSaida({.empresa = 1, .entidade = cliente, .emissao = mes + "-" + dia})
                                   .item({.quantidade = "10", .valorUnitario = "25.00", .cfop = "5101",
                                          .aliquotaIpi = "10"})
                                   .id();
            if (!primeira) primeira = venda;
        }
        exec("UPDATE norda_ven.item_saida_produto SET valor_credito_presumido = 17.50, base_credito_presumido = 250,"
             " aliquota_credito_presumido = 7 WHERE id_nota_fiscal = " + std::to_string(primeira));

        const std::string a = std::to_string(id);
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, observacao, origem, automatico, data_vencimento) VALUES (902, " + a +
             ", 72, 'MS050002', 2.50, 'FUNDERSUL DO MES', 'U', 0, DATE '" + mes + "-15' + interval '1 month')");

        efdtest::AjustesApuracao aj(database);
        aj.item(id, {.id = 901, .codigo = "MS000010", .valor = "40.00", .origem = ""});
        aj.processo(901, 1, {.documentoArrecadacao = "GNRE1234", .numero = "0801234", .origem = "0",
                             .descricao = "AUTO DE INFRACAO", .complemento = "PARCELA UNICA"});
        const long fornecedor = fx.entidade({.nome = "FORNECEDOR DO AJUSTE LTDA"});
        const std::string produto = value("SELECT min(i.codigo_produto) FROM norda_ven.item_saida_produto i"
                                          " WHERE i.id_nota_fiscal = " + std::to_string(primeira));
        aj.documento(901, {.id = 1, .emitente = fornecedor, .modelo = 1, .serie = "1", .subserie = "2",
                           .numero = "4471", .emissao = mes + "-02", .produto = produto, .valor = "40.00"});

        aj.apuracaoIpi(id);
        aj.itemIpi(id, {.id = 1, .tipoHistorico = 'D', .codigoHistorico = "199", .valor = "7.00",
                        .observacao = "Ressarcimento de IPI"});
        aj.itemIpi(id, {.id = 2, .tipoHistorico = 'C', .codigoHistorico = "099", .valor = "2.50",
                        .observacao = "Credito extemporaneo"});
    }
};

class Mes010CadaLeiaute : public Mes010Test, public ::testing::WithParamInterface<Caso> {};

TEST_P(Mes010CadaLeiaute, TheMonthWholeAndThroughItsParent) {
    const Caso& c = GetParam();
    usaLeiaute(c.leiaute(), std::string(c.mes) + "-01");
    const int id = mes(c.mes);
    // Both files pass the block-9 check and their COD_VER's published field counts, and declare in
    // block 0 every participant, unit, item, information, observation and cost centre they name.
    const auto [deste, doPai] = geraTambemPor(id, c.pai());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_EQ(efdtest::NaoDeclarados(doPai), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, std::string("efd/v010-014/golden/") + c.golden));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], c.codVer);
    // The month's CIAP credit is its sum of instalments at the month's share, whatever those are.
    const auto g110 = linhas(deste, "G110");
    ASSERT_EQ(g110.size(), 1u);
    EXPECT_EQ(g110[0].at(8), decimal(std::round(numero(g110[0].at(4)) * numero(g110[0].at(7)) * 100) / 100));
    EXPECT_EQ(efdtest::SoEm(deste, doPai), c.soNeste);
    EXPECT_EQ(efdtest::SoEm(doPai, deste), c.soNoPai);
    // Block E ties with the file's documents by every rule of the guide: the states' shares of the
    // sale to São Paulo and of the consumer's return from Paraná among them, each state's, the
    // company's own too.
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

// The month's sources under C100 and D100 read for the month (gera, above, compares the whole file
// with the reads per document): each is opened once for the writer's walk of the documents, C113
// twice, as block 0's participants pre-pass reads it too; C191 only where the layout has it.
TEST_P(Mes010CadaLeiaute, EachSourceUnderTheNotesIsReadOncePerWalk) {
    const Caso& c = GetParam();
    usaLeiaute(c.leiaute(), std::string(c.mes) + "-01");
    std::vector<LidaDoMes> lidas = {{"Q_RegistroC110", 1}, {"Q_RegistroC113", 2}, {"Q_RegistroC140", 1},
                                    {"Q_RegistroC141", 1}, {"Q_RegistroC170", 1}, {"Q_RegistroC190", 1},
                                    {"Q_RegistroC195", 1}, {"Q_RegistroD110", 1}, {"Q_RegistroD120", 1},
                                    {"Q_RegistroD190", 1}, {"Q_RegistroD195", 1}};
    if (c.leiaute().tem("Q_RegistroC191")) lidas.push_back({"Q_RegistroC191", 1});
    verificaLidasDoMes(mes(c.mes), lidas);
}

// The month's inventory stored by the window's inclusion of the system's values, and the month
// written from the stored rows: the file of the system's values, but where the layout stores no
// ownership (2.0.18 to 2.0.21), whose H010 of the stock a third party holds and of a third party's
// stock in our hands are own stock without a participant.
TEST_P(Mes010CadaLeiaute, TheMonthFromTheStoredInventory) {
    const Caso& c = GetParam();
    usaLeiaute(c.leiaute(), std::string(c.mes) + "-01");
    const int id = mes(c.mes);
    // The branch's cold room among the stock (the file covers the registration group): its beef is
    // the plant's too, an item in two warehouses whose stored rows add up to the system's line.
    const std::string sistema = gera(id);

    exec("SELECT set_config('norda.usuario', 'CLARA', false)");
    exec("DELETE FROM norda.usuario_permissao");
    exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
    {
        ui::ScriptedDialogs dialogs;
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        TF_ExportacaoEFD* f = efd010test::de(c.codVer).janela(id, *text::strToDateTime(inicio()),
                                                              *text::strToDateTime(fim()), (pasta / "EFD-J.txt").string());
        f->Show();
        f->CheckBox2->SetChecked(true);
        efd316::EditorInventario& e = *f->Inventario;
        e.cxRadioGroup3->SetItemIndex(0);
        dialogs.expectConfirmation("A Opção de Inclusão escolhida irá sobrepor os Valores do Último Processamento feito "
                                   "para esta Empresa e Período, com os Valores do Sistema. Deseja Continuar?")
            .answer(ui::mrYes);
        e.SpeedButton1Click(nullptr);
        f->Free();
    }
    exec("DELETE FROM norda.usuario_permissao");
    ASSERT_NE(value("SELECT count(*) FROM norda_fis.inventario_efd"), "0");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true, .editaItens = true, .inclusao = 1};
    const std::string armazenado = gera(id);

    const bool semPropriedade = std::string(c.codVer) <= "012";
    auto h010 = linhas(sistema, "H010");
    for (auto& l : h010)
        if (semPropriedade) l.at(6) = "0", l.at(7) = "";
    EXPECT_EQ(linhas(armazenado, "H010"), h010);
    Textos outras = efdtest::SoEm(armazenado, sistema);
    std::erase_if(outras, [](const std::string& l) { return l.rfind("H010|", 0) == 0; });
    EXPECT_EQ(outras, Textos{});
    EXPECT_EQ(efdtest::NaoDeclarados(armazenado), Textos{});
}

std::string l0000(const char* codVer, const char* ano) {
    return std::string("0000|") + codVer + "|0|0103" + ano + "|3103" + ano +
           "|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|283746157|5002704|||A|0|";
}

// The observation of three blanks and 250 characters (MesDosBlocos::transportes) as 0460 or D195
// writes it: trimmed before the cut to 247 (`aparada`) or cut with its blanks (244 once the line
// trims them).
std::string longa(const char* reg, bool aparada) {
    return std::string(reg) + "|000008|" + std::string(aparada ? 247 : 244, 'X') + "|";
}

// The transport and communication documents of 2017 through 2.0.19 (D100 of 23 fields, no account)
// and through 2.0.21 (25 fields: the CT-es' cities, the company's and the consumer's, and the
// largest accounts of D100 and D500), in the order of the file.
Textos transportes2017(bool de2018) {
    const auto d100 = [&](const std::string& ateVlNt, const char* conta, const char* cidades) {
        return ateVlNt + "||" + (de2018 ? conta : "") + "|" + (de2018 ? cidades : "");
    };
    const std::string inutilizada = "D100|1|0||57|05|1||3102|" + std::string(de2018 ? 16 : 14, '|');
    return {d100("D100|1|0|1023|57|00|1||3101|50170347391258000120570010000031011245568320|05032017|05032017|0||"
                 "1500,00|0,00|1|1500,00|1500,00|180,00|0,00",
                 "", "5002704|3550308|"),
            inutilizada,
            d100("D100|1|0|1024|57|00|1||3103|50170347391258000120570010000031031245726702|09032017|09032017|0||"
                 "800,00|0,00|1|800,00|800,00|136,00|0,00",
                 "", "5002704|5002704|"),
            d100("D100|1|0|1025|08|00|U||77||07032017|07032017|||350,00|0,00|1|350,00|350,00|59,50|0,00", "", "||"),
            d100("D100|0|1|1029|57|00|1||88120|35170330001029000159570010000881201978222937|10032017|10032017|0||"
                 "600,00|0,00|1|600,00|600,00|42,00|0,00",
                 "", "||"),
            d100("D100|0|1|1030|57|00|1||88121|50170330001030000183570010000881211978302121|12032017|12032017|0||"
                 "300,00|0,00|1|300,00|300,00|51,00|0,00",
                 "3.1.02.009", "||"),
            longa("D195", !de2018),
            d100("D100|1|0|1028|07|00|1||950||08032017|08032017|||420,00|0,00|1|420,00|420,00|71,40|0,00", "", "||"),
            std::string("D500|0|1|1031|22|00|UN||1234567|08032017|08032017|330,00|0,00|330,00|0,00|0,00|0,00|330,00|56,10||5,45|"
                        "25,08|") + (de2018 ? "3.2.05.004" : "") + "|1|"};
}

// The CT-es issued in 2019 as 3.0.1 writes them (the company's and the consumer's cities) and as
// 3.0.3 does (the CT-e's own).
Textos ctes2019(bool doCte) {
    return {std::string("D100|1|0|1023|57|00|1||3101|50190347391258000120570010000031011245568324|05032019|05032019|0||"
                        "1500,00|0,00|1|1500,00|1500,00|180,00|0,00|||") + (doCte ? "5003702|3509502|" : "5002704|3550308|"),
            std::string("D100|1|0|1024|57|00|1||3103|50190347391258000120570010000031031245726706|09032019|09032019|0||"
                        "800,00|0,00|1|800,00|800,00|136,00|0,00|||") + (doCte ? "5003702|5008305|" : "5002704|5002704|")};
}

// The items of 2016 through 2.0.18 (0200 without CEST, the salt bought in boxes declared in them) and
// through 2.0.19, in the order of the file. The jerked beef, only K250 names it from 2.0.19 on, and so
// its sheet's components; 2.0.18's K250 is the processor's returns.
Textos itens2016(bool comCest) {
    const std::string fim = comCest ? "|" : "";
    Textos t = {"0200|M10|SAL GROSSO|||CX|01|25010019||25|||", "0200|M16|CARCACA BOVINA|||KG|03|02013000||02|||",
                "0200|M17|BOI EM PE|||KG|01|02013000||02|||",
                std::string("0200|M2|SAL GROSSO|||") + (comCest ? "KG" : "CX") + "|01|25010019||25||17,00|"};
    // 2.0.18 names the striploin's sheet's quarter by its material, which its component pass declares
    if (!comCest) t.insert(t.begin() + 1, "0200|M14|QUARTO TRASEIRO|||KG|03|02013000||02|||");
    if (comCest) {
        for (auto& l : t)
            l += fim;
        // the unit conversion of the salt bought in boxes
        t.push_back("0220|CX|25|");
    }
    Textos itens = {"0200|M23|EMBALAGEM VACUO 5KG|||PC|02|39232190||39|||"};
    if (comCest) itens.push_back("0200|M24|SAL DE CURA NITRITADO|||KG|01|25010019||25|||");
    // the CIAP's equipment (MesDosBlocos::ciap), the two assets of one note line one item; from 2.0.19
    // not the asset whose month's instalment is inactive, which G125 leaves out
    for (const char* l : {"0200|M29|EQUIPAMENTO IMOB-000801|||UN|08|84186999||84||17,00|",
                          comCest ? "" : "0200|M30|EQUIPAMENTO IMOB-000802|||UN|08|84186999||84||17,00|",
                          "0200|M31|EQUIPAMENTO IMOB-000803|||UN|08|84186999||84||17,00|",
                          "0200|M32|EQUIPAMENTO IMOB-000805|||UN|08|84186999||84||17,00|"})
        if (*l) itens.push_back(l);
    for (const char* l :
         {"0200|M5|CAMARA FRIGORIFICA 40M3|||UN|08|84186999||84||17,00|",
          "0200|M6|COMPRESSOR PARAFUSO 60HP|||UN|08|84143019||84||17,00|",
          "0200|P00001|MIUDOS BOVINOS TEMPERADOS|||KG|04|I1||||17,00|",
          "0200|P00003|FRALDINHA BOVINA RESFRIADA|||KG|04|02013000||02||17,00|",
          "0200|P00004|CARNE BOVINA DESOSSADA RESFRIADA|||KG|04|02013000||02||17,00|",
          "0200|P00007|CARNE BOVINA RESFRIADA|||KG|04|02013000||02|||",
          "0200|P00008|CARNE BOVINA CONGELADA|||KG|04|02013000||02|||",
          "0200|P00009|COURO BOVINO SALGADO|||UN|05|02013000||02|||", "0200|P00013|CONTRA FILE|||KG|04|02013000||02|||",
          "0200|P00014|QUARTO TRASEIRO|||KG|03|02013000||02||17,00|",
          "0200|P00015|QUARTO DIANTEIRO|||KG|03|02013000||02||17,00|",
          "0200|P00016|CARCACA BOVINA|||KG|03|02013000||02|||", "0200|P00017|BOI EM PE|||KG|01|02013000||02||17,00|",
          "0200|P00018|ACEM|||KG|04|02013000||02|||"})
        itens.push_back(l);
    if (comCest) itens.push_back("0200|P00021|CHARQUE|||KG|04|02013000||02|||");
    // the freight service, and the exported goods, which block 0's export pass declares
    for (const char* l : {"0200|P00025|FRETE RODOVIARIO|||UN|09|||||17,00|",
                          "0200|P00026|CARNE BOVINA CONGELADA|||KG|04|02013000||02|||",
                          "0200|P00027|FIGADO BOVINO CONGELADO|||KG|04|02013000||02|||",
                          "0200|P00028|LINGUA BOVINA CONGELADA|||KG|04|02013000||02|||"})
        itens.push_back(l);
    for (const auto& item : itens) {
        t.push_back(item + fim);
        // the quarter of the striploin's sheet, by material in 2.0.18 and by product from 2.0.19; the
        // jerked beef's sheet (its salt, its cure's curing salt and its fore quarter) only from 2.0.19
        if (item.rfind("0200|P00013|", 0) == 0) t.push_back(std::string("0210|") + (comCest ? "P000" : "M") + "14|1,250000|0,0000|");
        if (item.rfind("0200|P00021|", 0) == 0)
            for (const char* c : {"0210|M2|0,080000|0,0000|", "0210|M24|0,002500|0,0000|", "0210|P00015|1,400000|0,0000|"})
                t.push_back(c);
    }
    return t;
}

Textos mais(Textos t, const Textos& outros) {
    t.insert(t.end(), outros.begin(), outros.end());
    return t;
}

const Caso kCasos[] = {
    // 3.0.6 adds the orders of joint production and of processing by others (K290 to K302), and
    // declares the items only they name; it writes the voided CT-e number after the documents (the
    // same line); its C170 has the item of 0.0004
    // (quantity 0,00000), which 3.0.3 leaves out, numbering the purchase's next items from 1, and
    // leaves out of the note's C190 and C100 too (130,00, the sum of the lines it writes).
    {"014",
     efd303::Leiaute303,
     efd306::Leiaute306,
     "2020-03",
     "EFD-303.txt",
     {l0000("014", "2020"), "C100|0|1|1033|01|00|1|1052||21032020|21032020|130,00|0|0,00|0,00|130,00|0|0,00|0,00|0,00|130,00|22,10|0,00|0,00|0,00|2,15|9,88|0,00|0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|2,50000|KG|100,00|0,00|1|000|1101|1101|100,00|17,00|17,00|0,00||0,00|0|||0,00||0,00|||1,6500|||1,65|||7,6000|||7,60||0,00|", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28|1.2.03.001|0,00|", "C190|000|1101|17,00|130,00|130,00|22,10|0,00|0,00|0,00|0,00||"},
     {l0000("015", "2020"), "0200|M15|QUARTO DIANTEIRO|||KG|03|02013000||02||||", "0200|P00022|CARNE DE SOL|||KG|04|02013000||02||||", "C100|0|1|1033|01|00|1|1052||21032020|21032020|130,01|0|0,00|0,00|130,01|0|0,00|0,00|0,00|130,01|22,10|0,00|0,00|0,00|2,15|9,88|0,00|0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|0,00000|KG|0,01|0,00|1|000|1101|1101|0,01|17,00|0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||0,00|||7,6000|||0,00||0,00|", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|2,50000|KG|100,00|0,00|1|000|1101|1101|100,00|17,00|17,00|0,00||0,00|0|||0,00||0,00|||1,6500|||1,65|||7,6000|||7,60||0,00|", "C170|3|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28|1.2.03.001|0,00|", "C190|000|1101|17,00|130,01|130,01|22,10|0,00|0,00|0,00|0,00||", "K290|12032020|13032020|7-202003|", "K291|P00019|20|", "K291|P00020|15|", "K292|M23|4,000|", "K300|22032020|", "K301|P00021|50,000|", "K301|P00022|30,000|", "K302|M15|60,000|"}},
    // 3.0.3 adds the establishment's class (0002, the main activity being industrial) and the item's
    // former description (0205, the one it had between its two renamings); its G130 has NUM_DA, its
    // G140 the item's quantity, unit and ICMS values, its 1010 IND_REST_RESSARC_COMPL_ICMS, its C500
    // the six fields after COD_GRUPO_TENSAO; its D100 has the CT-e's cities, and its D197 the rate
    // difference and FUNDERSUL of the CT-es (summed into E110's special debits), its 1100 NAT_EXP 1
    // for the indirect export and NRO_RE and DT_RE for a declaration of type 0 alone, and 1110 with
    // the suppliers its pass declares; 3.0.1's C113 lists the settlement's producer note of model 7;
    // both sum the purchase's two equal rate-difference items into one C197 line, 3.0.3 as ICMS (the
    // company's choice: a special debit E116 pays), 3.0.1 as other values; 3.0.3's E116 pays the rate
    // differences its C197 and D197 lines book (24,00 and 30,00). 3.0.3 writes the process (E112) and
    // the document (E113) of the clerk's debit without origin, whose issuer its E113 pass declares.
    {"013",
     efd301::Leiaute301,
     efd303::Leiaute303,
     "2019-03",
     "EFD-301.txt",
     mais(mais({l0000("013", "2019"), "C197|MS70000001||P00004|500,00|10,00|0,00|24,00|", "C113|1|1|1034|07|1||4712|17032019||", "C500|0|1|1020|06|00|U|||4471203|04032019|06032019|380,00|0,00|380,00|0,00|0,00|0,00|380,00|64,60|0,00|0,00||6,27|28,88|3|08|", "C500|0|1||06|02|U|||4471204|20032019|||||||||||||||||"}, ctes2019(false)),
          {"E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|20,47|", "G130|1|1001|55|1|1013|50181130001001000111550010000010131080219600|20112018|", "G140|1|M5|", "G130|1|1010|55|1|1018|50180330001010000102550010000010181080615550|14032018|", "G140|1|M6|", "G130|1|1010|55|1|1018|50180330001010000102550010000010181080615550|14032018|", "G140|1|M6|",
          "G130|1|1043|55|1|1064|50190330001043000152550010000010641084258293|03032019|", "G140|1|M29|", "G130|1|1043|55|1|1068|50170330001043000152550010000010681084575057|05032017|", "G140|1|M31|", "G130|1|1043|55|1|1068|50170330001043000152550010000010681084575057|05032017|", "G140|1|M31|", "G130|1|1043|55|1|1070|50150430001043000152550010000010701084733432|12042015|", "G140|1|M32|", "1010|S|N|N|N|S|N|S|S|N|N|N|N|",
          "1100|1|2200305555|03032019|0|200305555001|05032019|BL-550101|05032019|09032019|10|160|",
          "1100|0|2240312345|08032019|0|240312345001|12032019|BL-778812|12032019|02042019|10|160|"}),
     mais(mais({l0000("014", "2019"), "0002|00|",
           "0150|1036|COMERCIAL EXPORTADORA PANTANAL LTDA|01058|30001036000150||282321160|5002704||AVENIDA BRASIL|100||CENTRO|",
           "0150|1052|FORNECEDOR DO AJUSTE LTDA|01058|30001052000143||282326120|5002704||AVENIDA BRASIL|100||CENTRO|",
           "0205|FRALDINHA BOVINA|05032019|20032019||", "C197|MS70000001||P00004|500,00|10,00|24,00|0,00|", "C500|0|1|1020|06|00|U|||4471203|04032019|06032019|380,00|0,00|380,00|0,00|0,00|0,00|380,00|64,60|0,00|0,00||6,27|28,88|3|08|||||||", "C500|0|1||06|02|U|||4471204|20032019|||||||||||||||||||||||"}, ctes2019(true)),
          {"D197|MS70000002||P00004|0,00|0,00|12,34|0,00|", "D197|MS70000001||P00004|600,00|10,00|30,00|0,00|",
           "E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|86,81|", "E112|GNRE1234|0801234|0|AUTO DE INFRACAO|PARCELA UNICA|", "E113|1052|01|1|2|4471|02032019|P00004|40,00||", "E116|090|54,00|10042019|11410||||Diferencial de Aliquota|032019|", "E116|090|12,34|10042019|310||||D\xE9" "bitos especiais|032019|", "G130|1|1001|55|1|1013|50181130001001000111550010000010131080219600|20112018||", "G140|1|M5|1,00000|UN|11520,00|0,00|0,00|0,00|", "G130|1|1010|55|1|1018|50180330001010000102550010000010181080615550|14032018||", "G140|1|M6|1,00000|UN|0,00|0,00|0,00|0,00|", "G130|1|1010|55|1|1018|50180330001010000102550010000010181080615550|14032018||", "G140|1|M6|1,00000|UN|5040,00|0,00|0,00|0,00|",
           "G130|1|1043|55|1|1064|50190330001043000152550010000010641084258293|03032019||", "G140|1|M29|1,00000|UN|2880,00|0,00|0,00|0,00|", "G130|1|1043|55|1|1068|50170330001043000152550010000010681084575057|05032017||", "G140|1|M31|1,00000|UN|1200,00|0,00|0,00|0,00|", "G130|1|1043|55|1|1068|50170330001043000152550010000010681084575057|05032017||", "G140|1|M31|1,00000|UN|600,00|0,00|0,00|0,00|", "G130|1|1043|55|1|1070|50150430001043000152550010000010701084733432|12042015||", "G140|1|M32|1,00000|UN|1440,00|0,00|0,00|0,00|", "1010|S|N|N|N|S|N|S|S|N|N|N|N|N|",
           "1100|1|2200305555|03032019|0|||BL-550101|05032019|09032019|10|160|",
           "1100|0|2240312345|08032019|1|240312345001|12032019|BL-778812|12032019|02042019|10|160|",
           "1110|1036|55|1|1057|20022019|50190230001036000150550010000010571083703966||8500,5|KG|",
           "1110|1036|55|1|1058|22022019|50190230001036000150550010000010581083783150||25|CX|",
           "1110|1036|55|1|1057|20022019|50190230001036000150550010000010571083703966||4000|KG|"})},
    // 3.0.1 adds block B, empty, C170's VL_ABAT_NT and 1010's IND_GIAF1, IND_GIAF3 and IND_GIAF4; it
    // writes C191 under the sale's taxed group,
    // and K220's product transformations (the flank steak made into rump cap, items only it names);
    // its C197 sums the purchase's two equal rate-difference items as other values, where 2.0.21
    // writes one line per item as ICMS (special debits E116 pays).
    {"012",
     efd221::Leiaute221,
     efd301::Leiaute301,
     "2018-03",
     "EFD-221.txt",
     mais({l0000("012", "2018")}, {"C170|1|M29|EQUIPAMENTO IMOB-000801|1,00000|UN|1000,00|0,00|1|000|1101|1101|1000,00|17,00|170,00|0,00||0,00|0|||0,00||0,00|||1,6500|||16,50|||7,6000|||76,00||", "C170|1|P00003|FRALDINHA BOVINA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C197|MS70000001||P00004|250,00|10,00|12,00|0,00|", "C197|MS70000001||P00004|250,00|10,00|12,00|0,00|", "C170|1|P00001|MIUDOS BOVINOS TEMPERADOS|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|040|2101|2101|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|M2|SAL GROSSO|4,00000|CX|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00017|BOI EM PE|3,00000|KG|75,00|0,00|1|000|1101|1101|75,00|17,00|12,75|0,00||0,00|0|||0,00||0,00|||1,6500|||1,24|||7,6000|||5,70||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|051|1101|1101|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|25,00|0,00|1|000|1101|1101|25,00|17,00|4,25|0,00||0,00|0|||0,00||0,00|||1,6500|||0,41|||7,6000|||1,90||", "C170|1|P00014|QUARTO TRASEIRO|100,00000|KG|2500,00|0,00|1|000|1101|1101|2500,00|17,00|425,00|0,00||0,00|0|||0,00||0,00|||1,6500|||41,25|||7,6000|||190,00||", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|2,50000|KG|100,00|0,00|1|000|1101|1101|100,00|17,00|17,00|0,00||0,00|0|||0,00||0,00|||1,6500|||1,65|||7,6000|||7,60||", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28|1.2.03.001|", "C170|1|P00015|QUARTO DIANTEIRO|60,00000|KG|1500,00|0,00|1|000|1101|1101|1500,00|17,00|255,00|0,00||0,00|0|||0,00||0,00|||1,6500|||24,75|||7,6000|||114,00||", "E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|28,25|", "E116|090|24,00|10042018|11410||||Diferencial de Aliquota|032018|", "1010|S|N|N|N|S|N|S|S|N|"}),
     mais({l0000("013", "2018"), "0200|P00019|PICANHA|||KG|04|02013000||02||||", "0200|P00020|MAMINHA|||KG|04|02013000||02||||", "B001|1|"}, {"C170|1|M29|EQUIPAMENTO IMOB-000801|1,00000|UN|1000,00|0,00|1|000|1101|1101|1000,00|17,00|170,00|0,00||0,00|0|||0,00||0,00|||1,6500|||16,50|||7,6000|||76,00||0,00|", "C170|1|P00003|FRALDINHA BOVINA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C197|MS70000001||P00004|500,00|10,00|0,00|24,00|", "C170|1|P00001|MIUDOS BOVINOS TEMPERADOS|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|2556|2556|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|040|2101|2101|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|M2|SAL GROSSO|4,00000|CX|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00017|BOI EM PE|3,00000|KG|75,00|0,00|1|000|1101|1101|75,00|17,00|12,75|0,00||0,00|0|||0,00||0,00|||1,6500|||1,24|||7,6000|||5,70||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|051|1101|1101|0,00||0,00|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C191|2,50|0,00|0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|10,00000|KG|250,00|0,00|1|000|1101|1101|250,00|17,00|42,50|0,00||0,00|0|||0,00||0,00|||1,6500|||4,13|||7,6000|||19,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|25,00|0,00|1|000|1101|1101|25,00|17,00|4,25|0,00||0,00|0|||0,00||0,00|||1,6500|||0,41|||7,6000|||1,90||0,00|", "C170|1|P00014|QUARTO TRASEIRO|100,00000|KG|2500,00|0,00|1|000|1101|1101|2500,00|17,00|425,00|0,00||0,00|0|||0,00||0,00|||1,6500|||41,25|||7,6000|||190,00||0,00|", "C170|1|P00004|CARNE BOVINA DESOSSADA RESFRIADA|2,50000|KG|100,00|0,00|1|000|1101|1101|100,00|17,00|17,00|0,00||0,00|0|||0,00||0,00|||1,6500|||1,65|||7,6000|||7,60||0,00|", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28|1.2.03.001|0,00|", "C170|1|P00015|QUARTO DIANTEIRO|60,00000|KG|1500,00|0,00|1|000|1101|1101|1500,00|17,00|255,00|0,00||0,00|0|||0,00||0,00|||1,6500|||24,75|||7,6000|||114,00||0,00|", "E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|4,25|", "K220|25032018|P00020|P00019|7,000|7,000|", "1010|S|N|N|N|S|N|S|S|N|N|N|N|"})},
    // 2.0.19 trims 0460's long observation before it cuts it (both write one line per code);
    // 2.0.21's K220 has QTD_DEST; 2.0.19's D100 has 23 fields and no account, as its D500, and 2.0.19
    // trims the long observation before it cuts it; 2.0.21's C170 has the item's account; both list
    // in E300 the states of 0015 too, Goiás's with the zero E310; 2.0.19's E111 describes the FEEF
    // item by its history, 2.0.21's by the item's own observation.
    {"011",
     efd219::Leiaute219,
     efd221::Leiaute221,
     "2017-03",
     "EFD-219.txt",
     mais(mais({l0000("011", "2017"), longa("0460", true), "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28||"},
               transportes2017(false)),
          {"E111|MS050001|FEEF|1,75|", "K220|07032017|M17|M16|3,000|", "K220|08032017|P00017|P00016|4,000|", "K220|10032017|P00018|P00013|7,500|",
           "K220|15032017|P00018|P00013|12,000|"}),
     mais(mais({l0000("012", "2017"), longa("0460", false),
                "0500|02032012|04|A|4|3.1.02.009|FRETES SOBRE TRANSFERENCIAS|",
                "0500|02032012|04|A|4|3.2.05.004|TELEFONIA MOVEL|", "C170|2|P00004|CARNE BOVINA DESOSSADA RESFRIADA|1,00000|KG|30,00|0,00|1|000|1101|1101|30,00|17,00|5,10|0,00||0,00|0|||0,00||0,00|||1,6500|||0,50|||7,6000|||2,28|1.2.03.001|"}, transportes2017(true)),
          {"E111|MS050001|FEEF 10% SOBRE O CREDITO PRESUMIDO DAS SAIDAS|1,75|",
           "K220|07032017|M17|M16|3,000|3,000|", "K220|08032017|P00017|P00016|4,000|4,000|",
           "K220|10032017|P00018|P00013|7,500|7,500|", "K220|15032017|P00018|P00013|12,000|12,000|"})},
    // 2.0.18 writes 0200 without CEST and no 0220, UNID_INV the unit of the item's earliest line (the
    // salt bought in boxes) and E310 as one balance of the rate difference and the poverty fund (of the CT-e to São Paulo); its
    // C113 lists only the notes given back, without CHV_DOCE (2.0.19 also the settlement's), and
    // its C141 the advance's title by its own due date (2.0.19 by the note's, the later); its 1100
    // IND_DOC 0, the invoice's sales order as NRO_DE and its bill of lading's date as DT_DE; its G110
    // and G125 count the inactive instalment of an asset still held, and BA the last instalment of
    // one; its K250 is the processor's returns on the orders it closed, each with K255 the raw
    // materials of the month's remittances on its order at the item's yield, per remittance day; its
    // K230 takes the reclassification order as production (the striploin of orders 101 and 201 one
    // line of 57,5 kg, the consumption shared by it, the offal on the order's last day), where 2.0.19
    // writes it as K220; it has no C197 (2.0.19 has it, and E116 pays the rate difference), and the
    // shares of the consumer's return are each state's one balance. Its G125 lists the asset whose
    // month's instalment is inactive, so block 0 declares it (0200, 0300, 0305).
    {"010", efd218::Leiaute218, efd219::Leiaute219, "2016-03", "EFD-218.txt",
     mais(mais(mais({l0000("010", "2016")}, itens2016(false)), {"0300|IMOB-000802|1|EQUIPAMENTO IMOB-000802||1.2.03.001|48|", "0305|2.01.004|Sala de desossa|120|", "C113|0|1|1035|55|1||1047|20022016|", "C113|1|0|1032|55|1||1048|16032016|", "C141|1|15032016|60,00|"}), {"E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|4,25|",
      "E310|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
      "E310|1|0,00|5,00|0,00|0,00|5,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
      "E310|1|0,00|0,00|0,00|0,00|20,00|2,00|0,00|0,00|0,00|0,00|22,00|0,00|",
      "E310|1|0,00|75,00|0,00|1,00|0,00|0,00|0,00|76,00|0,00|76,00|0,00|0,00|",
      "G110|01032016|31032016|20760,00|492,50|6585,00|10198,00|0,6457|318,01|0,00|",
      "G125|IMOB-000802|01032016|SI|960,00|0,00|0,00|0,00|013|20,00|",
      "G130|1|1043|55|1|1066|50150330001043000152550010000010661084416678|10032015|", "G140|1|M30|",
      "G125|IMOB-000805|31032016|BA|0,00|0,00|0,00|0,00|000|0,00|",
      "K230|05032016|10032016|7-201603|P00013|57,5|", "K235|05032016|P00014|27,600||",
      "K235|06032016|P00015|18,400||", "K235|06032016|P00017|11,500||", "K235|10032016|P00017|2,000||",
      "K250|20032016|P00014|100,000|", "K255|18032016|P00017|30,000||", "K255|19032016|P00016|10,000||",
      "K255|19032016|P00017|60,000||", "K250|22032016|P00015|60,000|",
      "1100|0|74|05032016|0|200305555001|05032016|BL-550101|05032016|09032016|10|160|",
      "1100|0|71|12032016|0|240312345001|12032016|BL-778812|12032016|02042016|10|160|"}),
     mais(mais({l0000("011", "2016")}, itens2016(true)), {"C197|MS70000001||P00004|250,00|10,00|12,00|0,00|", "C197|MS70000001||P00004|250,00|10,00|12,00|0,00|", "C113|0|1|1035|55|1||1047|20022016|50160230001035000106550010000010471082912060|", "C113|1|0|1032|55|1||1048|16032016|50160347391258000120550010000010481082991257|", "C113|1|1|1034|04|1||4711|17032016||", "C113|1|1|1034|07|1||4712|17032016||", "C113|0|1|1034|55|1||1050|18032016|50160300040000103446550010000010501083149635|", "C141|1|21032016|60,00|", "E110|1013,07|0,00|40,00|0,00|1375,30|0,00|0,00|0,00|0,00|0,00|0,00|0,00|322,23|28,25|",
      "E116|090|24,00|10042016|11410||||Diferencial de Aliquota|032016|",
      "E310|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
      "E310|1|0,00|5,00|0,00|5,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
      "E310|1|0,00|0,00|0,00|20,00|0,00|0,00|0,00|0,00|20,00|0,00|0,00|0,00|0,00|2,00|0,00|0,00|0,00|0,00|2,00|0,00|",
      "E310|1|0,00|75,00|0,00|0,00|0,00|75,00|0,00|75,00|0,00|0,00|0,00|1,00|0,00|0,00|0,00|1,00|0,00|1,00|0,00|0,00|",
      "G110|01032016|31032016|19800,00|472,50|6585,00|10198,00|0,6457|305,09|0,00|", "K220|10032016|P00018|P00013|7,500|",
      "K230|05032016|06032016|7-201603|P00013|50|", "K235|05032016|P00014|24,000||", "K235|06032016|P00015|16,000||",
      "K235|06032016|P00017|12,000||", "K250|20032016|P00021|80,000|", "K255|20032016|P00014|100,000||",
      "1100|1|2200305555|03032016|0|200305555001|05032016|BL-550101|05032016|09032016|10|160|",
      "1100|0|2240312345|08032016|0|240312345001|12032016|BL-778812|12032016|02042016|10|160|"})},
};

INSTANTIATE_TEST_SUITE_P(Leiautes, Mes010CadaLeiaute, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return std::string("COD_VER_") + i.param.codVer;
                         });

// Two clerks at once, on two sessions: the 2020 file of the fixture month stops after block 0 filled
// its participants' work table, while the 2016 file of another month of the company is written
// whole; then the first goes on. Each file is the one its run writes alone.
TEST_F(Mes010Test, TwoSessionsAtOnceEachWriteTheFileOfALoneRun) {
    usaLeiaute(efd303::Leiaute303(), "2020-03-01");
    const int id2020 = mes("2020-03");
    auto p2020 = parametros(id2020);
    // March 2016: sales with observations and a purchase from the participant whose registration
    // fails, under the 2016 layout.
    efdtest::MesDoBloco0 marco2016(database, fx, "2016-03");
    marco2016.observacoes();
    const long invalida = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade WHERE rg_inscricao = '" +
                                          std::string(efdtest::kIeMsInvalida) + "' ORDER BY 1 LIMIT 1"));
    fx.notaEntrada({.empresa = 1, .entidade = invalida, .emissao = "2016-03-09"}).item();
    usaLeiaute(efd218::Leiaute218(), "2016-03-01");
    auto p2016 = parametros(insereApuracao());
    p2016.caminho = (pasta / "EFD-2016.txt").string();

    const std::string sozinho2020 = efdtest::GeraNasDuasLeituras(efd303::Leiaute303(), database, p2020);
    const std::string sozinho2016 = efdtest::GeraNasDuasLeituras(efd218::Leiaute218(), database, p2016);
    ASSERT_FALSE(linhas(sozinho2016, "0150").empty());
    ASSERT_FALSE(linhas(sozinho2016, "0460").empty());

    db::Database outra("Outra_Base");
    outra.Params = {"SERVER NAME=" + testsupport::conninfo()};
    outra.Open();
    efd::Layout comPausa = efd::Layout::derive(efd303::Leiaute303());
    std::function<void(efd::Execucao&)> preenche;
    for (const auto& passo : comPausa.bloco("0").passos)
        if (passo.nome == "inscricoes0150") preenche = passo.acao;
    ASSERT_TRUE(preenche);
    std::string aoMesmoTempo2016;
    comPausa.passo(efd::Passo::trabalho("inscricoes0150", [&](efd::Execucao& e) {
        preenche(e);
        efd::Execucao(efd218::Leiaute218(), outra, p2016).Executa();
        aoMesmoTempo2016 = testsupport::readFile(p2016.caminho);
    }));
    efd::Execucao(comPausa, database, p2020).Executa();
    EXPECT_EQ(efdtest::PrimeiraDiferenca(sozinho2016, aoMesmoTempo2016), "");
    EXPECT_EQ(efdtest::PrimeiraDiferenca(sozinho2020, testsupport::readFile(p2020.caminho)), "");
}

} // namespace

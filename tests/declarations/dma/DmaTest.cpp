#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "declarations/dma/DetalhamentoCFOP.h"
#include "declarations/dma/U_ExportacaoDMA.h"
#include "platform/io/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

using dma::Sentido;
using testsupport::readFile;

// ---- The CFOP detail table ----------------------------------------------------------------------

// The table as the declaration's guide prints it: code, then CFOPs and ranges.
struct Linha {
    const char* codigo;
    const char* cfops;
};

const Linha kEntradas[] = {
    {"01", "1101 1102 1111 1113 1116 1117 1118 1120 1121 1122 1124 1125 1126 1401 1403 1501"},
    {"02", "1151 1152 1153 1154 1408 1409"},
    {"03", "1201-1209 1410 1411 1503 1504"},
    {"04", "1251-1257"},
    {"05", "1301-1306"},
    {"06", "1351-1356"},
    {"07", "1406 1551 1552"},
    {"08", "1407 1556 1557"},
    {"09", "1414 1415 1451 1452 1553 1554 1555 1901-1926 1949"},
};
const Linha kEntradasExterior[] = {
    {"01", "3101 3102 3126 3127"}, {"02", "3201 3202 3205 3206 3207 3211 3503"}, {"03", "3251 3301 3351-3356"},
    {"04", "3551"},                {"05", "3556"},                               {"06", "3553 3930 3949"},
};
const Linha kSaidas[] = {
    {"01", "5101-5106 5109-5120 5122-5125 5401 5402 5403 5405 5501 5502 6101-6120 6122-6125 6401-6404 6501 6502 "
           "7101 7102 7105 7106 7127 7501"},
    {"02", "5151 5152 5153 5155 5156 5408 5409 6151 6152 6153 6155 6156 6408 6409 7201 7202 7205 7206 7207 7210 7211"},
    {"03", "5201 5202 5205-5210 5410 5411 5503 6201 6202 6205-6210 6410 6411 6503 7251 7301 7358"},
    {"04", "5251-5258 6251-6258 7551 7553 7556 7930 7949"},
    {"05", "5301-5307 6301-6307"},
    {"06", "5351-5357 6351-6357"},
    {"07", "5412 5413 5414 5415 5451 5551-5557 5901-5929 5931 5932 5949 6412 6413 6414 6415 6551 6552 6553 6554 6556 "
           "6557 6901-6925 6929 6931 6932 6949"},
};

std::vector<int> cfops(const char* lista) {
    std::vector<int> r;
    std::istringstream in(lista);
    for (std::string t; in >> t;) {
        const auto traco = t.find('-');
        const int de = std::stoi(t.substr(0, traco));
        const int ate = traco == std::string::npos ? de : std::stoi(t.substr(traco + 1));
        for (int c = de; c <= ate; ++c)
            r.push_back(c);
    }
    return r;
}

TEST(DetalhamentoCFOP, EveryRowOfBothTables) {
    std::map<int, std::string> entradas, saidas;
    for (const Linha& l : kEntradas)
        for (int c : cfops(l.codigo ? l.cfops : ""))
            entradas[c] = entradas[c + 1000] = l.codigo; // other states: the state's plus 1000
    for (const Linha& l : kEntradasExterior)
        for (int c : cfops(l.cfops))
            entradas[c] = l.codigo;
    for (const Linha& l : kSaidas)
        for (int c : cfops(l.cfops))
            saidas[c] = l.codigo;
    for (const auto& [cfop, codigo] : entradas)
        EXPECT_EQ(dma::TipoDetalhamento(cfop, Sentido::Entrada), codigo) << cfop;
    for (const auto& [cfop, codigo] : saidas)
        EXPECT_EQ(dma::TipoDetalhamento(cfop, Sentido::Saida), codigo) << cfop;
    // Nothing listed beyond the tables.
    EXPECT_EQ(dma::Tabela(Sentido::Entrada).size(), entradas.size());
    EXPECT_EQ(dma::Tabela(Sentido::Saida).size(), saidas.size());
}

TEST(DetalhamentoCFOP, TheFallBacks) {
    struct Caso {
        int cfop;
        Sentido sentido;
        const char* codigo;
    } casos[] = {
        {1602, Sentido::Entrada, "09"}, {2949, Sentido::Entrada, "09"}, {3999, Sentido::Entrada, "06"},
        {3102, Sentido::Entrada, "01"}, {5602, Sentido::Saida, "07"},   {6930, Sentido::Saida, "07"},
        {7999, Sentido::Saida, "04"},   {7949, Sentido::Saida, "04"},   {5930, Sentido::Saida, "07"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dma::TipoDetalhamento(c.cfop, c.sentido), c.codigo) << c.cfop;
    EXPECT_FALSE(dma::CodigoListado(1602, Sentido::Entrada));
    EXPECT_EQ(dma::CodigoListado(2556, Sentido::Entrada), "08");
}

// ---- The file -----------------------------------------------------------------------------------

constexpr int kBarreiras = 201; // declares
constexpr int kSalvador = 202;  // the same CNPJ and registration, no establishment row: declares too
constexpr int kOutra = 203;     // another group

class DmaTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        pasta = std::filesystem::temp_directory_path() /
                ("dma_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta);
        exec("SET norda.agora = '2024-04-05 14:03:09'");
        limpa();
        fx.empresa({.codigo = kBarreiras,
                    .uf = "BA",
                    .razaoSocial = "Frigorífico Oeste Baiano Ltda",
                    .cnpj = "13.937.073/0001-56",
                    .inscricao = "12.345.663"});
        fx.empresa({.codigo = kSalvador,
                    .uf = "BA",
                    .razaoSocial = "Frigorífico Oeste Baiano Ltda - Salvador",
                    .cnpj = "13.937.073/0001-56",
                    .inscricao = "12.345.663"});
        fx.empresa({.codigo = kOutra, .uf = "BA", .cnpj = "15.139.629/0001-94", .inscricao = "98.765.432"});
        exec("UPDATE norda_fis.empresa SET cep = '47800000' WHERE codigo_empresa = 201");
        exec("UPDATE norda_fis.empresa SET cep = '40020000' WHERE codigo_empresa IN (202, 203)");
        exec("UPDATE norda_fin.cidade SET codigo_gia = '00123' WHERE id_cidade = 15");
        exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES"
             " (1949, 'Outra entrada', 'E'), (2551, 'Compra de bem para o ativo imobilizado', 'E'),"
             " (2556, 'Compra de material para uso ou consumo', 'E'), (5102, 'Venda de mercadoria', 'S'),"
             " (5949, 'Outra saída', 'S'), (6910, 'Remessa em bonificação', 'S'), (7949, 'Outra saída', 'S')"
             " ON CONFLICT DO NOTHING");
    }
    void TearDown() override {
        std::filesystem::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    std::string arquivo() const { return (pasta / "ADMA.txt").string(); }

    // Each test starts from its own companies and month.
    void limpa() {
        for (const char* t : {"norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada",
                              "norda_nfe.nota_fiscal_devolucao", "norda_fis.observacao_livro",
                              "norda_nfe.nota_fiscal_ajuste", "norda_nfe.nota_fiscal", "norda_fis.apuracao_icms_item",
                              "norda_fis.apuracao_icms", "norda_fis.historico_icms",
                              "norda_fis.configuracao_exercicio", "norda_pec.parametros"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM norda_fis.filial WHERE codigo_empresa >= 200 OR codigo_empresa_filial >= 200");
        exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa >= 200");
    }

    int apuracao(int empresa = kBarreiras) {
        const int id = ++proximo_;
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano, data_inicial,"
             " data_final, valor_saida, valor_entrada, total_debito, total_credito, estorno_credito, estorno_debito,"
             " deducao, saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar)"
             " VALUES (" +
             std::to_string(id) + ", " + std::to_string(empresa) +
             ", 'P', 3, 2024, '2024-03-01', '2024-03-31', 12345.67, 2345.6, 2100.11, 800.5, 10, 20.02, 0, 150.75,"
             " 1148.86, 1148.86, NULL)");
        return id;
    }
    void item(int apuracao, const char* tipo, const char* valor, int estorno = 0) {
        const int id = ++proximo_;
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno) VALUES (" +
             std::to_string(id) + ", 'Ajuste', '" + tipo + "', " + std::to_string(estorno) + ")");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " valor) VALUES (" +
             std::to_string(id) + ", " + std::to_string(apuracao) + ", " + std::to_string(id) + ", " + valor + ")");
    }
    void configuracao() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, end_escritorio_contabil, num_escritorio_contabil,"
             " bairro_escritorio_contabil, fone_escritorio_contabil, cep_escritorio_contabil) VALUES"
             " (201, 2023, '2023-01-01', '2023-12-31', 'Antiga Contadora', '111.444.777-35', 'BA-1', NULL, NULL, NULL,"
             "  NULL, NULL),"
             " (201, 2024, '2024-01-01', '2024-12-31', 'Maria das Graças Souza', '529.982.247-25', 'BA-023456',"
             "  'Avenida Sete de Setembro', '1234', 'Centro Histórico de Salvador', '(71) 3321-4455', '40020-000'),"
             " (202, 2024, '2024-01-01', '2024-12-31', 'Outro Contador', '987.654.321-00', 'BA-9', NULL, NULL, NULL,"
             "  NULL, NULL)");
    }
    // The month of the golden file: sales within and out of the state, an export under 7949,
    // purchases from another state with ST, for use and as fixed assets, a producer's note, a
    // cancelled sale, the second establishment's own sale, a note of another group, and one note
    // each way without a state.
    void mes() {
        configuracao();
        const int a = apuracao();
        item(a, "D", "35.10");
        item(a, "D", "99.99", 1);
        item(a, "C", "12.40");
        const long ba = fx.entidade({.uf = "BA"});
        const long sp = fx.entidade({.uf = "SP"});
        const long pe = fx.entidade({.uf = "PE", .inscricao = "0321418-40"});
        const long ex = fx.entidade({.tipo = 'E', .nome = "Hong Kong Meat Trading"});
        fx.notaSaida({.empresa = kBarreiras, .entidade = ba, .numero = "101"}).item({.cfop = "5101"});
        fx.notaSaida({.empresa = kBarreiras, .entidade = sp, .numero = "102"})
            .item({.valorUnitario = "31.50", .cfop = "6101"})
            .item({.valorUnitario = "8.00", .cfop = "6910", .cst = "041", .aliquotaIcms = "0"});
        fx.notaSaida({.empresa = kBarreiras, .entidade = ex, .numero = "103"})
            .item({.quantidade = "1000", .valorUnitario = "12.00", .cfop = "7949", .cst = "041", .aliquotaIcms = "0"});
        fx.notaSaida({.empresa = kBarreiras, .entidade = ba, .numero = "104", .situacao = testsupport::Situacao::Cancelada})
            .item({.cfop = "5101"});
        fx.notaSaida({.empresa = kSalvador, .entidade = ba, .numero = "201"}).item({.valorUnitario = "19.90", .cfop = "5102"});
        fx.notaSaida({.empresa = kOutra, .entidade = ba, .numero = "301"}).item({.cfop = "5101"});
        const long semEstadoS =
            fx.notaSaida({.empresa = kBarreiras, .entidade = ba, .numero = "105"}).item({.valorUnitario = "5.00", .cfop = "5949"}).id();
        fx.notaEntrada({.empresa = kBarreiras, .entidade = ba, .numero = "9001"}).item({.valorUnitario = "14.00", .cfop = "1101"});
        fx.notaEntrada({.empresa = kBarreiras, .entidade = pe, .numero = "9002"})
            .item({.valorUnitario = "22.00", .cfop = "2102", .baseSt = "300.00", .aliquotaSt = "18", .valorSt = "27.60"})
            .item({.quantidade = "2", .valorUnitario = "150.00", .cfop = "2556"})
            .item({.quantidade = "1", .valorUnitario = "4800.00", .cfop = "2551"});
        const long fe = fx.notaEntrada({.empresa = kBarreiras, .entidade = ba, .modelo = "04", .numero = "77"})
                            .item({.valorUnitario = "9.00", .cfop = "1101"})
                            .id();
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE' WHERE id_nota_fiscal = " + std::to_string(fe));
        exec("INSERT INTO norda_pec.parametros (codigo_empresa, imprime_imposto_livros) VALUES (201, 0)");
        const long semEstadoE =
            fx.notaEntrada({.empresa = kBarreiras, .entidade = ba, .numero = "9003"}).item({.valorUnitario = "3.00", .cfop = "1949"}).id();
        exec("UPDATE norda_nfe.nota_fiscal SET uf = NULL WHERE id_nota_fiscal IN (" + std::to_string(semEstadoS) +
             ", " + std::to_string(semEstadoE) + ")");
        // Another month's note stays out.
        fx.notaSaida({.empresa = kBarreiras, .entidade = ba, .numero = "99", .emissao = "2024-02-28"}).item({.cfop = "5101"});
    }

    TF_ExportacaoDMA* forma(int id, int empresa = kBarreiras) {
        return ui::CreateForm<TF_ExportacaoDMA>(nullptr, empresa, id, text::makeDateTime(2024, 3, 1),
                                                text::makeDateTime(2024, 3, 31), "  " + arquivo() + " ");
    }
    std::string gera(int id, int empresa = kBarreiras) {
        std::unique_ptr<TF_ExportacaoDMA> f(forma(id, empresa));
        dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
        f->GerarArquivo();
        EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
        return readFile(arquivo());
    }
    static std::vector<std::string> linhas(const std::string& bytes) {
        std::vector<std::string> r;
        for (std::size_t p = 0; p < bytes.size();) {
            const auto fim = bytes.find("\r\n", p);
            if (fim == std::string::npos) {
                ADD_FAILURE() << "a line without CR LF";
                break;
            }
            r.push_back(bytes.substr(p, fim - p));
            p = fim + 2;
        }
        return r;
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    std::filesystem::path pasta;
    int proximo_ = 5000;
};

// The two companies share CNPJ and registration: one establishment, one declaration.
TEST_F(DmaTest, BahiaMonthOfTwoCompaniesOfOneEstablishment) {
    mes();
    const std::string bytes = gera(5001);
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/dma/golden/ba-marco.txt"));
    const auto l = linhas(bytes);
    for (const char* tipo : {"01", "17"})
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.starts_with(tipo); }), 1)
            << tipo;
    EXPECT_EQ(l.back(), "9900001");
    // Every record keeps its length, whatever was missing.
    const std::map<std::string, std::size_t> tamanho{{"00", 58},  {"01", 93},  {"08", 78},  {"09", 90},
                                                     {"10", 68},  {"11", 68},  {"13", 100},  {"14", 100},
                                                     {"15", 100}, {"16", 88},  {"17", 100}, {"21", 95},
                                                     {"22", 100}, {"99", 7}};
    for (const std::string& l : linhas(bytes)) {
        ASSERT_TRUE(tamanho.count(l.substr(0, 2))) << l;
        EXPECT_EQ(l.size(), tamanho.at(l.substr(0, 2))) << l;
    }
}

TEST_F(DmaTest, NotesWithoutStateArePlaceOneInTenAndZeroInElevenAndOutOfEightAndNine) {
    mes();
    const auto l = linhas(gera(5001));
    auto com = [&](const std::string& inicio) {
        return std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.starts_with(inicio); });
    };
    // 1949 without state: place 1, code 09; 5949 without state: place 0, code 07 (the file is in CP1252).
    EXPECT_EQ(com("1020240312345663E109000000003000"), 1);
    EXPECT_EQ(com("1120240312345663S007000000005000"), 1);
    // 08 and 09 carry only the states.
    for (const std::string& x : l)
        if (x.starts_with("08") || x.starts_with("09")) {
            EXPECT_NE(x.substr(16, 2), "  ") << x;
        }
}

TEST_F(DmaTest, WithoutConfigurationOrEstablishmentsOnlyTheMonthsOwnRecords) {
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa IN (201, 202)");
    const int a = apuracao();
    const auto l = linhas(gera(a));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_TRUE(l[0].starts_with("1420240312345663")) << l[0];
    EXPECT_TRUE(l[1].starts_with("15")) << l[1];
    // One line for the establishment.
    EXPECT_TRUE(l[2].starts_with("1720240312345663")) << l[2];
    // Record 99 keeps its seven characters without a record 01.
    EXPECT_EQ(l[3], "9900000");
}

// Of several qualifying rows the newest fiscal year, then the lowest company: the header takes any
// year of a declaring company, the accountant only one begun by the month and ending on a month's end.
TEST_F(DmaTest, AccountantOfTheNewestQualifyingFiscalYear) {
    configuracao();
    exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
         " contador_nome, contador_crc) VALUES (201, 2025, '2024-02-01', '2025-01-30', 'Não Vale', 'X')");
    const auto l = linhas(gera(apuracao()));
    std::string r00, r21;
    for (const auto& x : l) {
        if (x.starts_with("00")) r00 = x;
        if (x.starts_with("21")) r21 = x;
    }
    EXPECT_EQ(r00, "00DMA  O00000000000N\xE3o Vale                           2000");
    EXPECT_TRUE(r21.starts_with("2120240312345663BA-0234BAMaria das Gra\xE7" "as Souza")) << r21;
}

// Amounts have no sign and no room beyond their digits: the run stops naming the record, the field
// and the value, and an earlier file stays as it was.
TEST_F(DmaTest, AnAmountWithoutRoomStopsTheRunNamingRecordFieldAndValue) {
    struct Caso {
        const char* coluna;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"valor_saida", "-5", "Valor -5 não cabe no campo TRIBUTADO_SAIDA do registro 14."},
        {"valor_saida", "10000000000", "Valor 10000000000 não cabe no campo TRIBUTADO_SAIDA do registro 14."},
        {"deducao", "-0.01", "Valor -0,01 não cabe no campo CC_DEDUCOES do registro 15."},
    };
    for (const Caso& c : casos) {
        const int a = apuracao();
        exec(std::string("UPDATE norda_fis.apuracao_icms SET ") + c.coluna + " = " + c.valor +
             " WHERE id_apuracao_icms = " + std::to_string(a));
        std::ofstream(arquivo(), std::ios::binary) << "DMA de fevereiro\r\n";
        std::unique_ptr<TF_ExportacaoDMA> f(forma(a));
        try {
            f->GerarArquivo();
            ADD_FAILURE() << c.valor;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
        EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
        EXPECT_EQ(readFile(arquivo()), "DMA de fevereiro\r\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1) << c.valor;
    }
}

TEST_F(DmaTest, ElevenDigitsOfOtherAmountsHaveNoRoomInRecordThirteen) {
    const int a = apuracao();
    fx.notaSaida({.empresa = kBarreiras, .uf = "BA", .numero = "1"})
        .item({.quantidade = "1", .valorUnitario = "1000000000.00", .cfop = "5949", .cst = "041", .aliquotaIcms = "0"});
    std::unique_ptr<TF_ExportacaoDMA> f(forma(a));
    try {
        f->GerarArquivo();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Valor 1000000000 não cabe no campo OUTRAS do registro 13.");
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

TEST_F(DmaTest, AFileThatCannotBeCreatedFailsWithTheSystemsReasonAndNoMessage) {
    const int a = apuracao();
    std::unique_ptr<TF_ExportacaoDMA> f(ui::CreateForm<TF_ExportacaoDMA>(
        nullptr, kBarreiras, a, text::makeDateTime(2024, 3, 1), text::makeDateTime(2024, 3, 31),
        (pasta / "nao-existe" / "ADMA.txt").string()));
    EXPECT_THROW(f->GerarArquivo(), io::FileError);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
}

// ---- Through the workbench's DMA button ---------------------------------------------------------

class DmaBancadaTest : public DmaTest {
protected:
    void SetUp() override {
        DmaTest::SetUp();
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) SELECT norda.usuario_sessao(), c"
             " FROM unnest(ARRAY[201, 202, 203]) c");
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, 0, 0");
        declaracoes::RegistraExportadores(fabrica);
    }
    void TearDown() override {
        lista.reset();
        DmaTest::TearDown();
    }

    int mesFechado() {
        const int id = apuracao();
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-02', usuario_fechamento = 'ANA',"
             " crc_contador = 'CRC-1', nome_contador = 'CONTADORA', cpf_contador = 52998224725");
        return id;
    }

    // Clicks the DMA tab's "Gerar Arquivo" on the month; what the click let through.
    std::string geraNaBancada(int id) {
        lista.reset(ui::CreateForm<TF_ApuracaoIcmsIPI>(nullptr));
        lista->FormShow(nullptr);
        EXPECT_TRUE(lista->QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(kBarreiras)));
        EXPECT_TRUE(lista->MainTable->Locate("ID_APURACAO_ICMS", db::Variant(id)));
        std::string erro;
        bool rodou = false;
        QTimer::singleShot(0, [&] {
            auto& d = *lista->Detalhe;
            d.Exportadores = &fabrica;
            EXPECT_TRUE(d.tbsDMA->TabVisible());
            d.EdtSalvarEmDma->SetText(arquivo());
            try {
                d.b_GerarArquivoDMA->Click();
            } catch (const ui::SilentAbort&) {
            } catch (const std::exception& e) {
                erro = e.what();
            }
            rodou = true;
            d.Cancela();
            d.Close();
        });
        lista->B_AlteraClick(nullptr);
        EXPECT_TRUE(rodou);
        return erro;
    }
    std::string selo(int id) {
        return value("SELECT coalesce(usuario_geracao_dma, '-') || ' ' || coalesce(to_char(data_geracao_dma,"
                     " 'DD/MM/YYYY HH24:MI'), '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }

    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(DmaBancadaTest, GeneratesWithoutTheWindowAndStampsTheRow) {
    const int id = mesFechado();
    dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
    EXPECT_EQ(geraNaBancada(id), "");
    EXPECT_TRUE(readFile(arquivo()).ends_with("9900001\r\n"));
    EXPECT_EQ(selo(id), value("SELECT norda.usuario_sessao()") + " 05/04/2024 14:03");
}

TEST_F(DmaBancadaTest, ADatabaseErrorReachesTheErrorHandlerWithoutTheMessageAndStampsNothing) {
    const int id = mesFechado();
    std::ofstream(arquivo(), std::ios::binary) << "DMA de fevereiro\r\n";
    exec("ALTER TABLE norda_pec.parametros RENAME TO parametros_fora");
    const std::string erro = geraNaBancada(id);
    exec("ALTER TABLE norda_pec.parametros_fora RENAME TO parametros");
    EXPECT_NE(erro.find("parametros"), std::string::npos) << erro;
    EXPECT_EQ(selo(id), "- -");
    EXPECT_EQ(readFile(arquivo()), "DMA de fevereiro\r\n");
}

} // namespace

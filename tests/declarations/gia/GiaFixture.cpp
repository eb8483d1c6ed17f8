#include "tests/declarations/gia/GiaFixture.h"

#include "platform/ui/Application.h"

#include <unistd.h>

namespace giatest {

void GiaTest::SetUp() {
    FrameDbTest::SetUp();
    dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    anterior = ui::application().OnException;
    ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    pasta = std::filesystem::temp_directory_path() / ("gia_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(pasta);

    exec("SET norda.agora = '2024-04-05 14:03:09'");
    // Each test starts from its own months.
    exec("DELETE FROM norda_fis.ressarcimento");
    exec("DELETE FROM norda_fis.apuracao_icms_item");
    exec("DELETE FROM norda_fis.apuracao_icms");
    exec("DELETE FROM norda_fis.historico_icms");
    exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
    exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, uf, versao_pref,"
         " versao_front_end, cep, fone, cnae) VALUES"
         " (101, 'Atacado de Carnes Paulista Ltda', '61.585.865/0001-51', '110.042.490.114', 'SP', '0200', '2.2.4',"
         "  '01310000', '(11)3333-4444', '4634-6/01'),"
         " (102, 'Frigorífico Pantanal S/A', '03.774.819/0001-02', '28.346.217-3', 'MS', '0200', '1.0', '79002000',"
         "  '(67)3321-0000', '1011-2/01'),"
         " (103, 'Carnes Cuiabá & Filhos Ltda', '04.252.011/0001-10', '13.212.345-6', 'MT', '0200', '3.1.0',"
         "  '78005000', '(65)3624-1234', NULL),"
         " (104, 'Empresa Alheia Ltda', '11.222.333/0001-81', '123.456.789.110', 'MS', '0200', '1.0', NULL, NULL, NULL)"
         " ON CONFLICT (codigo_empresa) DO NOTHING");
    exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa)"
         " SELECT norda.usuario_sessao(), c FROM unnest(ARRAY[101, 102, 103]) c");
}

void GiaTest::TearDown() {
    ui::application().OnException = anterior;
    std::filesystem::remove_all(pasta);
    exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
    FrameDbTest::TearDown();
}

void GiaTest::prepara(TF_ExportacaoNovaGIA& f, int empresa) {
    f.v_empresa = empresa;
    f.v_data_inicial = text::makeDateTime(2024, 3, 1);
    f.v_data_final = text::makeDateTime(2024, 3, 31);
    f.v_arquivo = arquivo();
    f.RelogioLocal = [] { return text::makeDateTime(2024, 5, 10, 9, 30); };
}

int GiaTest::apuracao(int empresa, const std::string& colunas, const std::string& valores) {
    const int id = ++proximo_;
    exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano, data_inicial,"
         " data_final" +
         (colunas.empty() ? "" : ", " + colunas) + ") VALUES (" + std::to_string(id) + ", " + std::to_string(empresa) +
         ", 'P', 3, 2024, '2024-03-01', '2024-03-31'" + (valores.empty() ? "" : ", " + valores) + ")");
    return id;
}

int GiaTest::item(int apuracao, const std::string& subitem, const std::string& tipo, const std::string& valor,
                  int estorno, const std::string& descricao, const std::string& fundamento) {
    const int id = ++proximo_;
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem,"
         " descricao_fundamentacao_legal, tipo, estorno, efd_gia) VALUES (" +
         std::to_string(id) + ", '" + descricao + "', '" + subitem + "', '" + fundamento + "', '" + tipo + "', " +
         std::to_string(estorno) + ", 1)");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor)"
         " VALUES (" +
         std::to_string(id) + ", " + std::to_string(apuracao) + ", " + std::to_string(id) + ", " + valor + ")");
    return id;
}

void GiaTest::gera(TF_ExportacaoNovaGIA& f) {
    f.B_VisualizaClick(&f);
}

} // namespace giatest

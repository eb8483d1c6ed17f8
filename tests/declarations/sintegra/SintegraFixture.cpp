#include "tests/declarations/sintegra/SintegraFixture.h"

#include "platform/ui/Application.h"
#include "tests/support/SmallDisk.h"

#include <unistd.h>

namespace sintegratest {

void SintegraTest::SetUp() {
    FrameDbTest::SetUp();
    dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    anterior = ui::application().OnException;
    ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    pasta = std::filesystem::temp_directory_path() /
            ("sintegra_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(pasta);

    // Each test starts from its own month, products and companies.
    for (const char* t :
         {"norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada", "norda_fis.cte",
          "norda_ven.container", "norda_ven.invoice", "norda_ven.ordem_venda", "norda_mat.nota_entrada",
          "norda_mat.nota_saida", "norda_pec.nota_fiscal_produtor", "norda_pec.pesagem_gado",
          "norda_pec.recebimento_gado", "norda_pec.ordem_compra_gado", "norda_nfe.nota_fiscal",
          "norda_fis.inutilizacao_cte", "norda_mat.posicao_estoque", "norda_ven.preco_tabela",
          "norda_ven.parametros", "norda_fis.produto_sefaz_grf", "norda_ven.produto", "norda_mat.material",
          "norda_fis.configuracao_exercicio", "norda_mat.categoria_nota_entrada", "norda_fis.filial"})
        exec(std::string("DELETE FROM ") + t);
    exec("DELETE FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms IN"
         " (SELECT id_apuracao_icms FROM norda_fis.apuracao_icms WHERE codigo_empresa IN (301, 302, 303))");
    exec("DELETE FROM norda_fis.apuracao_icms WHERE codigo_empresa IN (301, 302, 303)");
    exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa IN (301, 302, 303)");
    exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES"
         " (5303, 'Prestação de serviço de comunicação', 'S'), (5353, 'Prestação de serviço de transporte', 'S'),"
         " (6353, 'Prestação de serviço de transporte', 'S') ON CONFLICT DO NOTHING");
    exec("UPDATE norda.config_norda SET sintegra_sf_nome = NULL, sintegra_sf_cnpj = NULL,"
         " sintegra_sf_cpf_tecnico = NULL, sintegra_sf_fone = NULL, sintegra_sf_email = NULL");
    fx.empresa({.codigo = kSP, .uf = "SP", .razaoSocial = "ATACADO PAULISTA DE CARNES LTDA",
                .cnpj = "61.585.865/0001-51", .inscricao = "110.042.490.114"});
    fx.empresa({.codigo = kMS, .uf = "MS", .razaoSocial = "FRIGORIFICO PANTANAL S/A", .cnpj = "03.774.819/0001-02",
                .inscricao = "28.346.217-3"});
}

void SintegraTest::TearDown() {
    ui::application().OnException = anterior;
    std::filesystem::remove_all(pasta);
    FrameDbTest::TearDown();
}

TF_ExportacaoSintegra* SintegraTest::forma(int empresa) {
    auto* f = ui::CreateForm<TF_ExportacaoSintegra>(nullptr);
    f->v_empresa = empresa;
    f->v_data_inicial = text::makeDateTime(2024, 3, 1);
    f->v_data_final = text::makeDateTime(2024, 3, 31);
    f->v_arquivo = arquivo();
    f->v_uf_empresa = empresa == kMS ? "MS" : "SP";
    f->Show();
    return f;
}

void SintegraTest::gera(TF_ExportacaoSintegra& f, bool conclui) {
    if (conclui) dialogs.expectInformation("Processamento Concluído!");
    f.B_VisualizaClick(&f);
}

std::vector<std::string> SintegraTest::linhas(const std::string& caminho) const {
    const std::string bytes = testsupport::readFile(caminho);
    std::vector<std::string> l;
    std::size_t inicio = 0;
    while (inicio <= bytes.size()) {
        const auto fim = bytes.find("\r\n", inicio);
        l.push_back(bytes.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        if (fim == std::string::npos) break;
        inicio = fim + 2;
    }
    if (!l.empty() && l.back().empty()) l.pop_back();
    return l;
}

long SintegraTest::participante(const std::string& uf, char tipo, const std::string& documento,
                                const std::string& inscricao) {
    return fx.entidade({.uf = uf, .tipo = tipo, .documento = documento, .inscricao = inscricao});
}

} // namespace sintegratest

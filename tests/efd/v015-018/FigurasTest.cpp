// From the documents to the file: a generated month with ICMS-ST, DIFAL and the poverty fund, IPI,
// returns, adjustment entries and a partial assessment of its first half, assessed through the
// workbench's "&Apurar" (the half through the partial's own), closed with "Fechar" and exported
// with the EFD button. Block E then agrees with the month's documents by every rule of the guide
// (tests/efd/support/RegrasBlocoE.h); a note added and the month assessed again, the file follows.
#include "assessment/U_ApuracaoIcmsIPIDetalheApuracaoParcial.h"
#include "efd/v015-018/Exportadores.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/U_RotinasBanco.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/Fixture.h"
#include "tests/support/SmallDisk.h"

#include <QToolButton>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Parcial = TF_ApuracaoIcmsIPIDetalheApuracaoParcial;

// The clerk reads every message: goes on where asked to, declines the inconsistency report.
class Respostas : public ui::ScriptedDialogs {
protected:
    int show(const ui::Message& m) override {
        if (m.text.find("Deseja continuar") != std::string::npos) return ui::mrYes;
        return (m.buttons & ui::mbNo) ? ui::mrNo : ui::mrOk;
    }
};

class FigurasTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        CaminhoDllInscricao = DLLINSC_DIR;
        pasta = fs::temp_directory_path() / ("efd-figuras-" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        efd::RegistraExportadores(fabrica);
        for (const char* t : {"norda_nfe.nota_fiscal_devolucao", "norda_nfe.nota_fiscal", "norda_fis.parametro_livros",
                              "norda_fis.parametro_livros_cfop_fundersul", "norda_fis.tabela_obrigacao_icms",
                              "norda_fis.historico_ipi"})
            exec(std::string("DELETE FROM ") + t);
        // The group's establishments as the file's header and block 0 need them.
        exec("UPDATE norda_fis.empresa SET perfil_efd = 'A', nome_fantasia = 'CARNES SUL', endereco = 'RUA DAS INDUSTRIAS',"
             " numero = '100', bairro = 'DISTRITO INDUSTRIAL', fone = '6733214000', email = 'fiscal@carnessul.com.br',"
             " cep = (SELECT min(p.cep) FROM norda_fin.cep p JOIN norda_fin.cidade c USING (id_cidade) WHERE c.uf = 'MS')"
             " WHERE codigo_empresa IN (4, 5)");
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', '11.222.333/0001-81',"
             " '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (900, 'A')");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao) VALUES"
             " (1, '000', 'ICMS A RECOLHER'), (2, '003', 'DIFAL'), (3, '006', 'ICMS ST'), (90, '090', 'OUTRAS')");
        // The histories the run and the clerk use, each with its EFD code and reported in the file.
        exec("DELETE FROM norda_fis.historico_icms");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
             " extra_apuracao, efd_gia) VALUES (10, 'DEBITO DE CREDITO PRESUMIDO - DEVOLUCAO', 'MS000001', 'D', 0, 0, 1),"
             " (11, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1),"
             " (23, 'OUTROS CREDITOS - FRETE', 'MS020003', 'C', 0, 0, 1),"
             " (25, 'OUTROS DEBITOS', 'MS000010', 'D', 0, 0, 1),"
             " (26, 'ESTORNO DE CREDITO', 'MS010009', 'C', 1, 0, 1),"
             " (31, 'FUNDERSUL', 'MS050002', 'D', 0, 1, 1)");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, tipo, estorno) VALUES"
             " (41, 'CREDITO PRESUMIDO DO IPI', 'C', 0)");
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_fundersul, id_historico_fundersul,"
             " id_tabela_obrigacao_fundersul, codigo_receita_fundersul) VALUES (4, 0.5, 31, 90, '910')");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul (codigo_empresa, cfop) VALUES (4, 5101)");

        // March 2024 of the group: its documents, IPI on the purchases from other states and on a
        // share of the sales, the presumed credit of the sales of meat within the state (a document
        // adjustment under the note's observation).
        value("SELECT sum(itens) FROM demo.gera_mes(4, DATE '2024-03-01', 400)");
        exec("UPDATE norda_nfe.item_nota i SET cst_ipi = '50', base_calculo_ipi = i.total_item, aliquota_ipi = 5,"
             " valor_ipi = round(i.total_item * 0.05, 2) FROM norda_nfe.nota_fiscal n"
             " WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa = 4 AND i.cfop IN (6101, 2101)"
             "   AND n.id_nota_fiscal % 2 = 0");
        // The half's days keep no sale with ST or DIFAL: which of the month's state rows a partial's
        // documents belong to is not settled here.
        exec("UPDATE norda_nfe.nota_fiscal n SET data_emissao = n.data_emissao + interval '15 days',"
             " data_saida_entrada = n.data_saida_entrada + interval '15 days'"
             " WHERE n.codigo_empresa = 4 AND n.tipo_documento = 1 AND n.data_emissao < DATE '2024-03-16'"
             "   AND EXISTS (SELECT 1 FROM norda_ven.item_saida_produto i WHERE i.id_nota_fiscal = n.id_nota_fiscal"
             "                 AND (i.valor_icms_st > 0 OR i.valor_icms_inter_uf_destino > 0 OR i.valor_fcp_uf_destino > 0))");
        exec("UPDATE norda_ven.item_saida_produto i SET id_historico_cred_presumido = 11, aliquota_credito_presumido = 7,"
             " base_credito_presumido = i.base_calculo_icms, valor_credito_presumido = round(i.base_calculo_icms * 0.07, 2),"
             " cod_ajuste_credito_presumido = 'MS10000001' FROM norda_nfe.nota_fiscal n"
             " WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.codigo_empresa = 4 AND i.cfop = 5101");
        exec("INSERT INTO norda_fis.observacao_livro (id_nota_fiscal, descricao) SELECT DISTINCT n.id_nota_fiscal,"
             " 'CREDITO PRESUMIDO NAS SAIDAS INTERNAS' FROM norda_nfe.nota_fiscal n JOIN norda_ven.item_saida_produto i"
             " ON i.id_nota_fiscal = n.id_nota_fiscal WHERE n.codigo_empresa = 4 AND i.valor_credito_presumido > 0"
             " AND NOT EXISTS (SELECT 1 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = n.id_nota_fiscal)");

        // The month (id 1) and its first half (id 2), with the clerk's entries and payment data.
        apuracao(1, 4, "2024-03-01");
        exec("UPDATE norda_fis.apuracao_icms SET ano = 2024, mes = 3, id_entidade_escritorio = 900,"
             " crc_contador = 'MS-012345/O-8', nome_contador = 'MARTA ELISA CAVALCANTI', gera_registro_c197 = 1,"
             " saida_credito_registro_e110 = 1, devolucao_saida_debito_e110 = 1, devolucao_saida_credito_e110 = 0,"
             " devolucao_saida_e111 = 1, id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
             " data_vencimento_recolher = DATE '2024-04-10' WHERE id_apuracao_icms = 1");
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final,"
             " ano, mes, id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher, saida_credito_registro_e110,"
             " devolucao_saida_debito_e110, id_historico_icms) VALUES (2, 4, 'P', DATE '2024-03-01', DATE '2024-03-15',"
             " 2024, 3, 1, '310', DATE '2024-03-25', 1, 1, 10)");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms (id_apuracao_icms_principal, id_apuracao_icms_parcial)"
             " VALUES (1, 2)");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, origem, automatico) VALUES (501, 1, 25, 'MS000010', 960.15, 'M', 0),"
             " (502, 1, 23, 'MS020003', 2310.40, 'M', 0), (503, 2, 26, 'MS010009', 120.00, 'M', 0)");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, data_final, ano, mes)"
             " VALUES (1, 4, DATE '2024-03-01', DATE '2024-03-31', 2024, 3)");
        exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
             " observacao) VALUES (1, 1, 41, 71.50, 'CREDITO PRESUMIDO')");
    }
    void TearDown() override {
        fs::remove_all(pasta);
        ApuracaoTest::TearDown();
    }

    // The payment data of every state row of the assessment that has none, as the clerk types it.
    void pagamentoEstados(int id) {
        const std::string a = std::to_string(id);
        exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 3, codigo_receita_efd = '100099',"
             " data_vencimento_recolher = DATE '2024-04-09' WHERE id_apuracao_icms = " + a +
             " AND id_tabela_obrigacao_icms IS NULL");
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 2, codigo_receita_efd = '100102',"
             " data_vencimento_recolher = DATE '2024-04-09' WHERE id_apuracao_icms = " + a +
             " AND id_tabela_obrigacao_icms IS NULL");
    }

    // The first half through the partial's own "&Apurar": once for the states it finds, whose
    // payment data the clerk then types, and again.
    void apuraParcial() {
        for (int vez = 0; vez < 2; ++vez) {
            altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
                d.Exportadores = &fabrica;
                d.PageControl1->SetActivePage(d.TabApuracaoParcial);
                d.PageControl1Change(nullptr);
                quandoAberta<Parcial>([&](Parcial* p) {
                    try {
                        p->btnApurarClick(nullptr);
                    } catch (const std::exception&) {
                        // The states without payment data: typed below, then run again.
                    }
                    if (p->ModalResult() == ui::mrNone) {
                        p->Cancela();
                        p->Close();
                    }
                });
                ASSERT_TRUE(d.Q_ApuracaoParcial.Locate("ID_APURACAO_ICMS", db::Variant(2)));
                d.B_ModificaApuracaoParcialClick(nullptr);
            });
            pagamentoEstados(2);
        }
    }

    // "&Apurar", then "Fechar", then the EFD button on the month: the file it wrote.
    std::string apuraFechaExporta(const std::string& nome) {
        const std::string caminho = (pasta / nome).string();
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.Exportadores = &fabrica;
            d.PageControl1->SetActivePage(d.TabSheet4);
            d.btnApurarClick(nullptr);
        });
        pagamentoEstados(1);
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.Exportadores = &fabrica;
            d.PageControl1->SetActivePage(d.TabSheet4);
            d.btnReabrirClick(nullptr);
            EXPECT_EQ(d.btnReabrir->Caption(), "Reabrir");
            d.EdtSalvarEmEFD->SetText(caminho);
            quandoAberta<TF_ExportacaoEFD316>([&](TF_ExportacaoEFD316* f) {
                static_cast<QToolButton*>(f->B_Imprime)->click();
                f->Close();
            });
            d.SpeedButton10Click(nullptr);
            d.B_Grava->Click();
        });
        EXPECT_TRUE(fs::exists(caminho)) << caminho;
        return fs::exists(caminho) ? testsupport::readFile(caminho) : std::string();
    }
    void reabre() {
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.PageControl1->SetActivePage(d.TabSheet4);
            d.btnReabrirClick(nullptr);
            d.B_Grava->Click();
        });
    }

    static std::string campo(const std::string& arquivo, const std::string& registro, std::size_t i) {
        for (const auto& l : efdtest::Linhas(arquivo))
            if (!l.empty() && l[0] == registro) return i < l.size() ? l[i] : std::string();
        return {};
    }

    Respostas respostas;
    exportacao::Fabrica fabrica;
    testsupport::Fixture fx;
    fs::path pasta;
};

TEST_F(FigurasTest, BlockEOfTheExportedMonthTiesWithItsDocumentsAndFollowsANewNote) {
    apuraParcial();
    const std::string arquivo = apuraFechaExporta("EFD-03.txt");
    ASSERT_FALSE(arquivo.empty());
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The month moved what the test set out to show: ST to other states, DIFAL, IPI, the
    // partial's entries copied into the month, the fund and the presumed credit.
    for (const char* reg : {"E200", "E300", "E510", "E530", "C197", "C101"})
        EXPECT_NE(arquivo.find(std::string("\r\n|") + reg + "|"), std::string::npos) << reg;
    EXPECT_NE(arquivo.find("|E111|MS010009|"), std::string::npos);
    EXPECT_NE(arquivo.find("|E111|MS050002|"), std::string::npos);

    // One more sale within the state, dated after the half: the month is reopened, assessed, closed
    // and exported again, and its debits grow by the note's ICMS.
    reabre();
    const long nota =
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-28"}).item({.quantidade = "10", .valorUnitario = "100.00"}).id();
    const std::string icmsNota = value("SELECT to_char(sum(valor_icms), 'FM9999990.00') FROM norda_nfe.item_nota"
                                       " WHERE id_nota_fiscal = " + std::to_string(nota));
    const std::string depois = apuraFechaExporta("EFD-03b.txt");
    const auto regrasDepois = efdtest::RegrasBlocoE(depois);
    EXPECT_TRUE(efdtest::TodasIguais(regrasDepois)) << efdtest::TabelaRegras(regrasDepois);
    auto centavos = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ','), s.end());
        s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
        return std::stoll(s);
    };
    EXPECT_EQ(centavos(campo(depois, "E110", 1)) - centavos(campo(arquivo, "E110", 1)), centavos(icmsNota))
        << icmsNota;
}

} // namespace

// The invoice review of the workbench on the real server: which UPDATE each code change runs
// (statement triggers count them), values bound as typed, selection writing nothing, the selected
// rows refreshed after a change, the summaries' situations and the history column.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumido.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <string>
#include <vector>

namespace {

using testsupport::Situacao;

class RevisaoNotasTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        // Every UPDATE of the item tables that names one of these columns, once per statement.
        exec("CREATE TABLE IF NOT EXISTS public.log_revisao (id serial, coluna text)");
        exec("TRUNCATE public.log_revisao");
        exec("CREATE OR REPLACE FUNCTION public.loga_revisao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "INSERT INTO public.log_revisao (coluna) VALUES (TG_ARGV[0] || ':' || TG_TABLE_NAME); RETURN NULL; END $$");
        for (const char* t : {"norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada"})
            for (const auto& [nome, coluna] : {std::pair{"desonerado", "cod_ajuste_icms_desonerado"},
                                               std::pair{"presumido", "cod_ajuste_credito_presumido"},
                                               std::pair{"conferido", "usuario_conferido"}}) {
                const std::string gatilho = std::string("log_") + nome;
                exec("DROP TRIGGER IF EXISTS " + gatilho + " ON " + t);
                exec("CREATE TRIGGER " + gatilho + " AFTER UPDATE OF " + coluna + " ON " + t +
                     " FOR EACH STATEMENT EXECUTE FUNCTION public.loga_revisao('" + nome + "')");
            }
        apuracao(1, 4, "2024-03-01");
    }
    void TearDown() override {
        exec("DELETE FROM norda_nfe.nota_fiscal");
        ApuracaoTest::TearDown();
    }
    std::string log() {
        std::string s;
        for (const auto& c : column("SELECT coluna FROM public.log_revisao ORDER BY id"))
            s += (s.empty() ? "" : " ") + c;
        exec("TRUNCATE public.log_revisao");
        return s;
    }
    std::string item(int k, const char* coluna) {
        return value(std::string("SELECT coalesce(") + coluna + "::text, 'NULL') FROM norda_ven.item_saida_produto "
                     "WHERE id_item_nota = " + std::to_string(itens.at(static_cast<size_t>(k))));
    }
    // Four sales in March, each of one item with the codes set and a checker's stamp.
    void quatroVendas() {
        for (int k = 0; k < 4; ++k) {
            const long nota = fx.notaSaida({.empresa = 4, .emissao = "2024-03-0" + std::to_string(k + 4)})
                                  .item({.quantidade = "1", .valorUnitario = "100.00"})
                                  .id();
            itens.push_back(std::stol(value("SELECT id_item_nota FROM norda_ven.item_saida_produto WHERE "
                                            "id_nota_fiscal = " + std::to_string(nota))));
        }
        exec("UPDATE norda_ven.item_saida_produto SET cod_ajuste_credito_presumido = 'MS10000001', "
             "cod_ajuste_presumido_apuracao = 'MS020001', id_historico_cred_presumido = 11, conferido = 1, "
             "usuario_conferido = 'ANA', data_conferido = DATE '2024-04-02'");
        exec("TRUNCATE public.log_revisao");
    }
    // The row of the outgoing grid showing item k.
    static int linha(TF_ApuracaoIcmsIPIDetalhe& d, long id) {
        db::Query& q = d.Q_NotaSaidaICMS;
        const int c = q.FieldByName("ID_ITEM_NOTA").Index();
        for (int r = 0; r < q.RecordCount(); ++r)
            if (q.CellValue(r, c).toDouble() == static_cast<double>(id)) return r;
        return -1;
    }
    // Types a value into a cell of the outgoing grid and leaves the row, as the clerk does.
    void digita(TF_ApuracaoIcmsIPIDetalhe& d, int k, const char* campo, const std::string& valor) {
        ui::BandedTableView& v = *d.cxGrid1DBBandedTableView1;
        ASSERT_TRUE(v.EditCell(linha(d, itens.at(static_cast<size_t>(k))), *v.ColumnByFieldName(campo), valor))
            << campo;
        d.Q_NotaSaidaICMS.Post();
    }

    testsupport::Fixture fx;
    std::vector<long> itens;
};

TEST_F(RevisaoNotasTest, EachCodeChangeRunsOnlyItsUpdateWithTheValuesBound) {
    quatroVendas();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        ASSERT_EQ(d.Q_NotaSaidaICMS.RecordCount(), 4);
        // Only the exemption code: only its UPDATE (on both outgoing item tables), and the checker's
        // stamp stays.
        digita(d, 0, "COD_AJUSTE_ICMS_DESONERADO", "MS51000001");
        EXPECT_EQ(log(), "desonerado:item_saida_produto desonerado:item_nota_servico");
        EXPECT_EQ(item(0, "cod_ajuste_icms_desonerado"), "MS51000001");
        // Only the history: the presumed-credit UPDATE, both codes rewritten as they are.
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno) VALUES "
             "(20, 'OUTRO CREDITO', 'C', 0)");
        digita(d, 0, "ID_HISTORICO_CRED_PRESUMIDO", "20");
        EXPECT_EQ(log(), "presumido:item_saida_produto presumido:item_nota_servico");
        EXPECT_EQ(item(0, "id_historico_cred_presumido") + " " + item(0, "cod_ajuste_credito_presumido") + " " +
                      item(0, "cod_ajuste_presumido_apuracao"),
                  "20 MS10000001 MS020001");
        EXPECT_EQ(d.Q_NotaSaidaICMS.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO").AsString(), "OUTRO CREDITO");
        // A cleared code is null; a typed SQL fragment is stored as the text it is.
        digita(d, 1, "COD_AJUSTE_CREDITO_PRESUMIDO", "");
        EXPECT_EQ(item(1, "cod_ajuste_credito_presumido"), "NULL");
        digita(d, 2, "COD_AJUSTE_PRESUMIDO_APURACAO", "x');delete");
        EXPECT_EQ(item(2, "cod_ajuste_presumido_apuracao"), "x');delete");
        EXPECT_EQ(value("SELECT count(*) FROM norda_ven.item_saida_produto"), "4");
        log();
        // A history id of 0 is none.
        d.AtualizaCreditoPresumidoSaida("MS10000001", "MS020001", 0, static_cast<double>(itens[3]));
        EXPECT_EQ(item(3, "id_historico_cred_presumido"), "NULL");
        EXPECT_EQ(item(3, "usuario_conferido"), "ANA");
    });
    EXPECT_EQ(value("SELECT string_agg(DISTINCT usuario_conferido || ' ' || to_char(data_conferido, 'DD/MM/YYYY'), "
                    "',') FROM norda_ven.item_saida_produto"),
              "ANA 02/04/2024");
}

TEST_F(RevisaoNotasTest, SelectionWritesNothingAndTheSelectedRowsAreRefreshedAfterAChange) {
    quatroVendas();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        ui::BandedTableView& v = *d.cxGrid1DBBandedTableView1;
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(v.ToggleCell(linha(d, itens[static_cast<size_t>(k)]), *v.ColumnByFieldName("SELECIONADO")));
        EXPECT_EQ(log(), "");
        // Another clerk's change to the three, seen once the fourth is written.
        exec("UPDATE norda_ven.item_saida_produto SET cod_ajuste_credito_presumido = 'MS10000009' WHERE "
             "id_item_nota <> " + std::to_string(itens[3]));
        log();
        digita(d, 3, "COD_AJUSTE_CREDITO_PRESUMIDO", "MS10000005");
        EXPECT_EQ(log(), "presumido:item_saida_produto presumido:item_nota_servico");
        EXPECT_EQ(item(3, "cod_ajuste_credito_presumido"), "MS10000005");
        db::Query& q = d.Q_NotaSaidaICMS;
        for (int k = 0; k < 3; ++k) {
            const int r = linha(d, itens[static_cast<size_t>(k)]);
            EXPECT_EQ(q.CellText(r, q.FieldByName("SELECIONADO").Index()), "0") << k;
            EXPECT_EQ(q.CellText(r, q.FieldByName("COD_AJUSTE_CREDITO_PRESUMIDO").Index()), "MS10000009") << k;
        }
        // The selection buttons walk the grid and write nothing either.
        d.b_SelecionarTodosEtqOV->Click();
        d.b_InverterSelecaoEtqOV->Click();
        d.b_SelecionarTodosEtqOV->Click();
        EXPECT_EQ(d.GravaItensSelecionados("S"), 4);
        EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 99"), "4");
        d.b_DesmarcarTodosEtqOv->Click();
        EXPECT_EQ(d.GravaItensSelecionados("S"), 0);
        EXPECT_EQ(log(), "");
    });
    EXPECT_EQ(value("SELECT count(*) FROM norda_ven.item_saida_produto WHERE usuario_conferido = 'ANA' AND "
                    "data_conferido = DATE '2024-04-02'"),
              "4");
}

TEST_F(RevisaoNotasTest, TheHistoryColumnChecksWhatIsTyped) {
    quatroVendas();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        ui::BandedTableView& v = *d.cxGrid1DBBandedTableView1;
        ui::Column& h = *v.ColumnByFieldName("ID_HISTORICO_CRED_PRESUMIDO");
        db::Query& q = d.Q_NotaSaidaICMS;
        const int r = linha(d, itens[0]);
        dialogs.expectWarning("Código Histórico 777 inválido ou não cadastrado.");
        EXPECT_FALSE(v.EditCell(r, h, "777"));
        EXPECT_EQ(q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").AsString(), "11");
        // The value the row holds stays, with its description (it was cleared).
        EXPECT_TRUE(v.EditCell(r, h, "11"));
        EXPECT_EQ(q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").AsString(), "11");
        EXPECT_EQ(q.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO").AsString(), "CREDITO PRESUMIDO");
        // Empty: none, and no description.
        EXPECT_TRUE(v.EditCell(r, h, ""));
        EXPECT_TRUE(q.FieldByName("ID_HISTORICO_CRED_PRESUMIDO").IsNull());
        EXPECT_TRUE(q.FieldByName("DESCRICAO_HIST_CRED_PRESUMIDO").IsNull());
        q.Post();
        EXPECT_EQ(item(0, "id_historico_cred_presumido"), "NULL");
    });
}

TEST_F(RevisaoNotasTest, TheSummariesAndTheClosedMonth) {
    fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"}).item({.quantidade = "10", .valorUnitario = "100.00"});
    fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2024-03-31 18:00:00"})
        .item({.quantidade = "1", .valorUnitario = "50.00", .cfop = "6102"});
    fx.notaSaida({.empresa = 4, .emissao = "2024-03-10", .situacao = Situacao::Cancelada})
        .item({.quantidade = "1", .valorUnitario = "300.00"});
    fx.notaSaida({.empresa = 4, .emissao = "2024-03-11", .situacao = Situacao::Denegada})
        .item({.quantidade = "1", .valorUnitario = "200.00"});
    fx.notaSaida({.empresa = 9, .emissao = "2024-03-12"}).item({.quantidade = "10", .valorUnitario = "100.00"});
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        auto linhas = [](db::Query& q, const char* grupo) {
            std::string s;
            for (q.First(); !q.Eof(); q.Next())
                s += (s.empty() ? "" : " ") + q.FieldByName(grupo).AsString() + ":" +
                     q.FieldByName("VALOR_TOTAL").AsString();
            return s;
        };
        // The state summary keeps every situation; the CFOP one drops cancelled and denied notes.
        EXPECT_EQ(linhas(d.Q_UF_SAIDA, "UF"), "MS:1500 SP:50");
        EXPECT_EQ(linhas(d.Q_CFOP_SAIDA, "CFOP"), "5101:1000 6102:50");
        EXPECT_EQ(d.Q_NotaSaidaICMS.RecordCount(), 4);
        EXPECT_TRUE(d.Q_NotaEntradaICMS.IsEmpty());
        // An empty grid exports nothing (no dialog comes).
        d.SpeedButton6->Click();
        // Open month: the coded columns may change.
        EXPECT_FALSE(d.cxGrid1DBBandedTableView1->ColumnByFieldName("COD_AJUSTE_ICMS_DESONERADO")->ReadOnly());
    });
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA'");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        for (const char* campo : {"COD_AJUSTE_CREDITO_PRESUMIDO", "COD_AJUSTE_PRESUMIDO_APURACAO",
                                  "ID_HISTORICO_CRED_PRESUMIDO", "COD_AJUSTE_ICMS_DESONERADO"})
            EXPECT_TRUE(d.cxGridDBBandedTableView1->ColumnByFieldName(campo)->ReadOnly()) << campo;
    });
}


// The bulk change of the presumed credit over the selected items, through the workbench's button.
TEST_F(RevisaoNotasTest, TheBulkChangeAsksChecksAndChangesOnlyTheSelectedItems) {
    quatroVendas();
    exec("UPDATE norda_ven.item_saida_produto SET base_calculo_icms = 200, aliquota_credito_presumido = 7, "
         "base_credito_presumido = 100, valor_credito_presumido = 7");
    using Dialogo = TF_ApuracaoIcmsIPIDetalheAlteraHistoricoCreditoPresumito;
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        dialogs.expectWarning("Não foi selecionado Notas Saídas.");
        clica(d.SpdB_CreditoPresumido_Debito);
        ui::BandedTableView& v = *d.cxGrid1DBBandedTableView1;
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(v.ToggleCell(linha(d, itens[static_cast<size_t>(k)]), *v.ColumnByFieldName("SELECIONADO")));
        bool viu = false;
        quandoAberta<Dialogo>([&](Dialogo* f) {
            // Nothing ticked.
            dialogs.expectWarning("Atenção! Nenhuma opção foi marcada. Por favor verifique!");
            clica(f->B_Grava);
            // A new rate ticks and locks the base option; a rate of 0 asks like a blank one.
            f->ckbAliquota->SetChecked(true);
            EXPECT_TRUE(f->ckbAtualizaBaseCalculo->Checked());
            EXPECT_FALSE(f->ckbAtualizaBaseCalculo->Enabled());
            f->Edt_Aliquota->SetText("0");
            dialogs.expectConfirmation("Deseja mesmo limpar o campo \"Alíquota\" do Credito Presumido ou Outorgado "
                                       "para as linhas selecionadas?")
                .answer(ui::mrNo);
            clica(f->B_Grava);
            f->ckbAliquota->SetChecked(false);
            EXPECT_FALSE(f->ckbAtualizaBaseCalculo->Checked());
            // An unknown history stops the save at the check (the code box checks it as the focus leaves
            // it too, so the warning may come more than once).
            f->ckbCodAjusteDocFiscal->SetChecked(true);
            f->Edt_CodigoAjuste->SetText("MS10000002");
            f->ckbHistorico->SetChecked(true);
            f->Edt_Historico->SetText("777");
            auto falha = dialogs.OnFailure;
            dialogs.OnFailure = nullptr;
            clica(f->B_Grava);
            dialogs.OnFailure = falha;
            bool avisou = false;
            for (const auto& m : dialogs.messages())
                avisou = avisou || m.text == "Código Histórico 777 inválido ou não cadastrado.";
            EXPECT_TRUE(avisou);
            dialogs.clear();
            EXPECT_EQ(item(0, "cod_ajuste_credito_presumido"), "MS10000001");
            f->Edt_Historico->SetText("");
            // Only the base option: base and value from the item's ICMS base at its own rate.
            f->ckbCodAjusteDocFiscal->SetChecked(false);
            f->ckbHistorico->SetChecked(false);
            f->ckbAtualizaBaseCalculo->SetChecked(true);
            clica(f->B_Grava);
            viu = true;
        });
        clica(d.SpdB_CreditoPresumido_Debito);
        EXPECT_TRUE(viu);
        db::Query& q = d.Q_NotaSaidaICMS;
        for (int k = 0; k < 4; ++k) {
            const int r = linha(d, itens[static_cast<size_t>(k)]);
            EXPECT_EQ(q.CellText(r, q.FieldByName("SELECIONADO").Index()), "0") << k;
            EXPECT_EQ(q.CellValue(r, q.FieldByName("VALOR_CREDITO_PRESUMIDO").Index()).toDouble(), k < 2 ? 14 : 7) << k;
        }
    });
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(item(k, "base_credito_presumido") + " " + item(k, "valor_credito_presumido") + " " +
                      item(k, "cod_ajuste_credito_presumido") + " " + item(k, "id_historico_cred_presumido"),
                  k < 2 ? "200.00 14.00 MS10000001 11" : "100.00 7.00 MS10000001 11")
            << k;
}

// The routine's refusals.
TEST_F(RevisaoNotasTest, TheBulkChangeRoutineRefusesWhatItCannotDo) {
    const std::pair<const char*, const char*> casos[] = {
        {"0, '', 0, '', 0, 0, 1, 101, 0, 'S'", "Alíquota 101 fora do intervalo de 0 a 100."},
        {"0, '', 0, '', 1, 777, 0, 0, 0, 'S'", "Código Histórico 777 inválido ou não cadastrado."},
        {"0, '', 0, '', 0, 0, 0, 0, 1, 'X'", "Tipo de nota X inválido (S saídas, E entradas)."},
    };
    for (const auto& [argumentos, mensagem] : casos) {
        std::string erro;
        try {
            exec(std::string("SELECT pkg_apuracao_icms.altera_credpresumido_outorgado(") + argumentos + ")");
        } catch (const std::exception& e) {
            erro = e.what();
        }
        EXPECT_NE(erro.find(mensagem), std::string::npos) << argumentos << ": " << erro;
    }
}

// "Devoluções de Saída" of "Parâmetros": the history edit follows both boxes, "Estorno de Créditos"
// brings "Outros Débitos" with it, and the code typed must be a debit that is no reversal.
TEST_F(RevisaoNotasTest, TheReturnedGoodsOptionsOfTheParameters) {
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno) VALUES "
         "(21, 'CREDITO X', 'C', 0), (22, 'ESTORNO Y', 'D', 1)");
    exec("UPDATE norda_fis.apuracao_icms SET devolucao_saida_debito_e110 = 0, devolucao_saida_credito_e110 = 0, "
         "id_historico_icms = NULL");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        db::Query& m = *d.MainTable;
        EXPECT_FALSE(d.DBEdt_HistoricoDevolucaoSaida->Enabled());
        d.CK_DevolucaoSaidaDebito_e110->SetChecked(true);
        EXPECT_EQ(m.FieldByName("DEVOLUCAO_SAIDA_DEBITO_E110").AsInteger(), 1);
        EXPECT_TRUE(d.CK_DevolucaoSaidaCredito_e110->Checked());
        EXPECT_TRUE(d.DBEdt_HistoricoDevolucaoSaida->Enabled());
        const std::pair<int, const char*> recusados[] = {
            {21, "Atenção! O Histórico \"CREDITO X\" Não é do tipo \"Débito\"."},
            {22, "Atenção! O Histórico \"ESTORNO Y\" Não pode ser do tipo \"Estorno\"."},
            {777, "Código Histórico 777 inválido ou não cadastrado."}};
        for (const auto& [id, mensagem] : recusados) {
            m.FieldByName("ID_HISTORICO_ICMS").AsInteger(id);
            m.FieldByName("DESCRICAO_HISTORICO_ICMS").AsString("antes");
            dialogs.expectWarning(mensagem);
            EXPECT_THROW(d.DBEdt_HistoricoDevolucaoSaidaExit(nullptr), ui::SilentAbort) << id;
            EXPECT_TRUE(m.FieldByName("DESCRICAO_HISTORICO_ICMS").IsNull()) << id;
        }
        m.FieldByName("ID_HISTORICO_ICMS").AsInteger(10);
        d.DBEdt_HistoricoDevolucaoSaidaExit(nullptr);
        EXPECT_EQ(m.FieldByName("DESCRICAO_HISTORICO_ICMS").AsString(), "DEBITO DEVOLUCAO");
        // Without "Outros Débitos" the edit locks and its history goes.
        d.CK_DevolucaoSaidaCredito_e110->SetChecked(false);
        EXPECT_FALSE(d.DBEdt_HistoricoDevolucaoSaida->Enabled());
        EXPECT_TRUE(m.FieldByName("ID_HISTORICO_ICMS").IsNull());
        EXPECT_TRUE(m.FieldByName("DESCRICAO_HISTORICO_ICMS").IsNull());
    });
}

} // namespace

#pragma once
// The assessment tests' company group, history codes and months, and the workbench driven as the
// clerk drives it: opened modally by the list, worked on, saved or left.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace apuracaotest {

class ApuracaoTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("DELETE FROM norda_fis.relacionamento_apuracao_icms");
        for (const char* t : {"apuracao_ipi_item", "apuracao_ipi", "apuracao_icms_st_item", "apuracao_icms_st",
                              "apuracao_difal_item", "apuracao_difal", "apuracao_icms_item", "apuracao_icms"})
            exec(std::string("DELETE FROM norda_fis.") + t);
        exec("DELETE FROM norda_fis.historico_icms");
        exec("DELETE FROM norda_mat.fornecedor");
        exec("DELETE FROM norda.usuario_empresa");
        exec("DELETE FROM norda_fis.empresa");
        exec("SELECT set_config('norda.usuario', 'CLARA', false)");
        exec("SELECT set_config('norda.agora', '2026-03-15 10:30:00', false)");
        // Two establishments of one CNPJ and state registration, and a company of its own.
        exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf, "
             "gera_bloco_1400) VALUES (5, 'CARNES SUL FILIAL', '47391258000120 ', '283746157', 'J', 'MS', 1), "
             "(4, 'CARNES SUL', '47391258000120', '283746157', 'J', 'MS', 1), "
             "(9, 'ATACADO PAULISTA', '61504827000127', '531728464716', 'J', 'SP', 0)");
        // Clara may see the three companies and do everything; a user without rows may do nothing.
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES ('CLARA', 4), ('CLARA', 5), "
             "('CLARA', 9)");
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno) VALUES "
             "(10, 'DEBITO DEVOLUCAO', 'D', 0), (11, 'CREDITO PRESUMIDO', 'C', 0), (12, 'ESTORNO DEBITO', 'D', 1)");
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
    }
    void TearDown() override {
        lista.reset();
        FrameDbTest::TearDown();
    }

    // An assessment of the company for the month of `inicio` ("2026-01-01"); closed when asked.
    void apuracao(int id, int empresa, const std::string& inicio, bool fechada = false, const char* fim = nullptr) {
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, "
             "crc_contador, nome_contador, cpf_contador, atividade_preponderante, devolucao_saida_debito_e110, "
             "devolucao_saida_credito_e110, id_historico_icms, data_fechamento, usuario_fechamento) VALUES (" +
             std::to_string(id) + ", " + std::to_string(empresa) + ", 'P', DATE '" + inicio + "', " +
             (fim ? "DATE '" + std::string(fim) + "'"
                  : "DATE '" + inicio + "' + interval '1 month' - interval '1 day'") +
             ", 'CRC-1', 'CONTADORA', 52998224725, 0, 1, 1, 10, " +
             (fechada ? "DATE '" + inicio + "' + 40, 'ANA'" : "NULL, NULL") + ")");
    }

    TF_ApuracaoIcmsIPI& abre() {
        lista.reset(ui::CreateForm<TF_ApuracaoIcmsIPI>(nullptr));
        lista->FormShow(nullptr);
        return *lista;
    }
    std::vector<std::string> meses() {
        return column("SELECT to_char(data_inicial, 'YYYY-MM') || '/' || to_char(data_final, 'DD') FROM "
                      "norda_fis.apuracao_icms ORDER BY data_inicial");
    }

    // Runs the steps on the workbench once the list has shown it modally; what they raise is a
    // failure of the test (it would otherwise cross the modal loop).
    void noDetalhe(std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> passos) {
        uitest::whenModal([this, passos = std::move(passos)] {
            auto& d = *lista->Detalhe;
            try {
                passos(d);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "in the workbench: " << e.what();
            }
            // Steps that leave the window open leave it without saving.
            if (d.ModalResult() == ui::mrNone) {
                d.Cancela();
                d.Close();
            }
        });
    }

    // Opens the month in the workbench from the list and runs the steps there.
    void altera(int id, std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> passos, int empresa = 4) {
        auto& f = abre();
        ASSERT_TRUE(f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(empresa)));
        ASSERT_TRUE(f.MainTable->Locate("ID_APURACAO_ICMS", db::Variant(id)));
        bool rodou = false;
        noDetalhe([&](TF_ApuracaoIcmsIPIDetalhe& d) {
            passos(d);
            rodou = true;
        });
        f.B_AlteraClick(nullptr);
        EXPECT_TRUE(rodou);
    }
    // The clerk's click: what the handler raises goes to the application's handler (the error form).
    static void clica(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Runs the steps on the window of the class once it is shown (modally, by the click that follows).
    template <class F> static void quandoAberta(std::function<void(F*)> passos) {
        auto* relogio = new QTimer;
        auto tentativas = std::make_shared<int>(0);
        QObject::connect(relogio, &QTimer::timeout, [relogio, tentativas, passos = std::move(passos)] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<F*>(ui::Form::of(w));
                    f && f->Shown() && QApplication::activeModalWidget() == w) {
                    relogio->stop();
                    relogio->deleteLater();
                    passos(f);
                    return;
                }
            if (++*tentativas > 200) {
                relogio->stop();
                relogio->deleteLater();
                ADD_FAILURE() << "the window was not shown";
            }
        });
        relogio->start(10);
    }

    // "Novo", then the workbench's save: true when the new month was written.
    bool novoMes(TF_ApuracaoIcmsIPI& f, std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> antes = {}) {
        bool gravado = false;
        noDetalhe([&](TF_ApuracaoIcmsIPIDetalhe& d) {
            if (antes) antes(d);
            try {
                d.B_Grava->Click();
                gravado = true;
            } catch (const ui::SilentAbort&) {
            }
        });
        f.B_NovoClick(nullptr);
        return gravado;
    }

    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};


} // namespace apuracaotest

#pragma once
// What the tests of the browse list, the filter and the edit dialog share: a small table of
// clients on the real server, the session's user with the permissions of the case, the scripted
// dialogs, and the errors that reach the application's handler.

#include "frame/C_FiltroGlobal2.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QToolButton>

#include <string>
#include <vector>

namespace listatest {

class ListaTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("DROP TABLE IF EXISTS norda.teste_venda");
        exec("DROP TABLE IF EXISTS norda.teste_cliente");
        exec("CREATE TABLE norda.teste_cliente (codigo numeric(6) PRIMARY KEY, nome varchar(40) NOT NULL, "
             "emissao date, valor numeric(12,2) CHECK (valor >= 0), obs varchar(40))");
        // A sale keeps its client from being deleted.
        exec("CREATE TABLE norda.teste_venda (numero numeric(6) PRIMARY KEY, "
             "cliente numeric(6) REFERENCES norda.teste_cliente (codigo))");
        exec("INSERT INTO norda.teste_cliente VALUES "
             "(1, 'Ana', DATE '2024-01-15', 100.00, 'pago'), "
             "(2, 'João', DATE '2024-02-10', 250.50, NULL), "
             "(3, 'D''Ávila', DATE '2024-02-29', 80.00, 'x'), "
             "(4, 'Joana', DATE '2024-03-01', 1000.00, NULL), "
             "(5, 'x'' or ''a''=''a', DATE '2024-03-15', 5.00, 'literal')");
        exec("SELECT set_config('norda.usuario', 'CLERK', false)");
        permissoes(0, 0, 0);
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        FrameDbTest::TearDown();
    }

    void permissoes(int noInsert, int noUpdate, int noDelete) {
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES ('CLERK', " + std::to_string(noInsert) + ", " +
             std::to_string(noUpdate) + ", " + std::to_string(noDelete) + ")");
    }

    // The codes of the rows a query shows, in order.
    static std::vector<int> codigos(db::Query& q) {
        std::vector<int> out;
        const auto pos = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(static_cast<int>(q.FieldByName("CODIGO").AsVariant().toInt()));
        if (q.BookmarkValid(pos)) q.GotoBookmark(pos);
        return out;
    }

    // A click as the clerk makes it: through the button's widget and the dispatcher.
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    uitest::Dialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
};

inline const char* const SqlClientes = "SELECT CODIGO, NOME, EMISSAO, VALOR, OBS\n"
                                       "FROM norda.teste_cliente\n"
                                       "/* Clausula WHERE */\n"
                                       "/* Clausula ORDER BY */\n"
                                       "ORDER BY CODIGO";

// Fills the dialog's criteria and accepts (or cancels) it, once it is up.
inline void quandoFiltro(std::vector<CriterioFiltro> linhas, bool aceita = true) {
    uitest::whenModal([linhas = std::move(linhas), aceita] {
        auto* d = dynamic_cast<TF_FiltroGlobal2*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto& q = d->Q_Criterio;
        while (!q.IsEmpty()) {
            q.First();
            q.Delete();
        }
        for (const auto& c : linhas) {
            q.Append();
            q.FieldByName("CONECTOR").AsString(c.conector);
            q.FieldByName("CAMPO").AsString(c.campo);
            q.FieldByName("OPERADOR").AsString(c.operador);
            q.FieldByName("VALOR1").AsString(c.valor1);
            q.FieldByName("VALOR2").AsString(c.valor2);
            q.Post();
        }
        static_cast<QToolButton*>(aceita ? d->B_OK : d->B_Cancela)->click();
    });
}

// Reads the criteria the dialog starts with, then cancels it.
inline void quandoFiltroLe(std::vector<std::string>& valores) {
    uitest::whenModal([&valores] {
        auto* d = dynamic_cast<TF_FiltroGlobal2*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto& q = d->Q_Criterio;
        for (q.First(); !q.Eof(); q.Next())
            valores.push_back(q.FieldByName("CAMPO").AsString() + " " + q.FieldByName("VALOR1").AsString());
        static_cast<QToolButton*>(d->B_Cancela)->click();
    });
}

} // namespace listatest

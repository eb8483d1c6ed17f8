#pragma once
// What the tests of the 2009 to 2011 export windows set up alike over a month of the fixture:
// the window's layout and month, scripted dialogs that fail the test on one it did not expect, the
// exceptions the application reports kept in `erros`, the session's user entitled to the companies
// of the test, and the file's path in the test's folder.
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace efdtest {

class JanelaDoMesTest : public Mes316Test {
protected:
    using Mes316Test::Mes316Test;

    void preparaJanela(const efd::Layout& leiaute, const std::string& inicioDoMes) {
        usaLeiaute(leiaute, inicioDoMes);
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
        caminho = (pasta / "EFD.txt").string();
    }
    // The session's user may open these companies and no other.
    void autoriza(std::initializer_list<int> empresas) {
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        std::string linhas;
        for (int e : empresas)
            linhas += (linhas.empty() ? "" : ", ") + std::string("(norda.usuario_sessao(), ") + std::to_string(e) + ")";
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES " + linhas);
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        Mes316Test::TearDown();
    }

    ui::ScriptedDialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
    std::string caminho;
};

} // namespace efdtest

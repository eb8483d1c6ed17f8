#pragma once
// A small fixture for the GIA exporters: companies of SP, MS and MT the session's user may see, a
// closed month of each, a folder for the files, the scripted dialogs and the errors the handlers
// let through.
#include "declarations/gia/U_ExportacaoNovaGIA.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace giatest {

constexpr int kSP = 101;
constexpr int kMS = 102;
constexpr int kMT = 103;
constexpr int kSemPermissao = 104;

class GiaTest : public frametest::FrameDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The form of a company for March 2024, as the workbench fills it.
    template <class F = TF_ExportacaoNovaGIA> F* forma(int empresa) {
        auto* f = ui::CreateForm<F>(nullptr);
        prepara(*f, empresa);
        return f;
    }
    void prepara(TF_ExportacaoNovaGIA& f, int empresa);
    // An assessment of the company for March 2024 and its id.
    int apuracao(int empresa, const std::string& colunas = {}, const std::string& valores = {});
    // An item of an assessment, with an adjustment code of the given subitem and kind.
    int item(int apuracao, const std::string& subitem, const std::string& tipo, const std::string& valor,
             int estorno = 0, const std::string& descricao = "Ajuste", const std::string& fundamento = "Base legal");
    // Runs the generator the way the workbench does without a window.
    void gera(TF_ExportacaoNovaGIA& f);

    std::string arquivo() const { return (pasta / "NOVAGIA-03.txt").string(); }

    ui::ScriptedDialogs dialogs;
    std::vector<std::string> erros;
    std::filesystem::path pasta;

private:
    std::function<void(ui::Object*, const std::exception&)> anterior;
    int proximo_ = 1000;
};

} // namespace giatest

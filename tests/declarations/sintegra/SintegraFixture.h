#pragma once
// A small fixture for the Sintegra exporter: a company in SP and one in MS with their notes of March
// 2024 written through the builders, a folder for the file and its lists, the scripted dialogs and
// the errors the handlers let through.
#include "declarations/sintegra/U_ExportacaoSintegra.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sintegratest {

constexpr int kSP = 301;
constexpr int kMS = 302;

class SintegraTest : public frametest::FrameDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The form of a company for March 2024, as the workbench fills it, created and shown.
    TF_ExportacaoSintegra* forma(int empresa);
    // Runs the generator as "&Gerar Arquivo" does; the completion message is expected when `conclui`.
    void gera(TF_ExportacaoSintegra& f, bool conclui = true);

    std::string arquivo() const { return (pasta / "Sintegra-03.txt").string(); }
    std::string lista(const char* nome) const { return (pasta / nome).string(); }
    // The lines of the file, without their CR LF.
    std::vector<std::string> linhas(const std::string& caminho) const;

    // A participant with a fixed document and registration.
    long participante(const std::string& uf, char tipo, const std::string& documento,
                      const std::string& inscricao = {});

    testsupport::Fixture fx;
    ui::ScriptedDialogs dialogs;
    std::vector<std::string> erros;
    std::filesystem::path pasta;

private:
    std::function<void(ui::Object*, const std::exception&)> anterior;
};

} // namespace sintegratest

// The demo's last step: the 3.1.6 file of the last closed 2024 month of the demo company, made by
// its exporter window as the workbench will start it, with a picture of the window; its block E
// is checked against its documents (the table is printed; a rule that fails ends it with 1).
//   efd-316-demo --conninfo LINE --out FOLDER
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/RegrasBlocoE.h"

#include <QApplication>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class Mensagens : public ui::ScriptedDialogs {
protected:
    int show(const ui::Message& m) override {
        std::printf("efd-316-demo: %s\n", ui::describe(m).c_str());
        // The clerk loads the inventory (says Yes to its confirmation) and declines the report.
        if (m.text.rfind("A Opção de Inclusão", 0) == 0) return ui::mrYes;
        return (m.buttons & ui::mbNo) ? ui::mrNo : ui::mrOk;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CaminhoDllInscricao = DLLINSC_DIR;
    std::string conninfo, pasta = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--conninfo") == 0) conninfo = argv[i + 1];
        if (std::strcmp(argv[i], "--out") == 0) pasta = argv[i + 1];
    }
    try {
        db::Database banco("Data_Base");
        banco.Params = {"SERVER NAME=" + conninfo};
        banco.Open();
        db::Query q(banco);
        q.SQL.SetText("SELECT id_apuracao_icms, codigo_empresa, data_inicial, data_final, codigo_conta_contabil,"
                      "       e.gera_bloco_1010_efd_fiscal"
                      "  FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e USING (codigo_empresa)"
                      " WHERE a.codigo_empresa = 1 AND a.tipo = 'P' AND a.data_fechamento IS NOT NULL"
                      "   AND a.data_inicial >= DATE '2024-01-01' AND a.data_inicial < DATE '2025-01-01'"
                      " ORDER BY a.data_inicial DESC");
        q.Open();
        if (q.Eof()) throw std::runtime_error("the demo has no closed month of 2024");
        const auto inicio = q.FieldByName("DATA_INICIAL").AsDateTime();
        const std::string mes = q.FieldByName("DATA_INICIAL").AsString().substr(3, 2);
        const std::string caminho = pasta + "/EFD-" + mes + ".txt";

        // The clerk reads every message (printed here) and answers No to the inconsistency question.
        Mensagens dialogs;
        auto* f = ui::CreateForm<TF_ExportacaoEFD316>(
            nullptr, static_cast<int>(q.FieldByName("CODIGO_EMPRESA").AsInteger()),
            static_cast<int>(q.FieldByName("ID_APURACAO_ICMS").AsInteger()),
            static_cast<int>(q.FieldByName("GERA_BLOCO_1010_EFD_FISCAL").AsInteger()), inicio,
            q.FieldByName("DATA_FINAL").AsDateTime(), caminho, q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
        q.Close();
        f->Show();
        ui::SaveScreenshot(*f, pasta + "/90-F_ExportacaoEFD316.png", true);
        // Block H: the month's inventory from the system's stock, loaded into the grid to be checked.
        f->CheckBox2->SetChecked(true);
        f->SpeedButton1->Click();
        ui::SaveScreenshot(*f, pasta + "/92-F_ExportacaoEFD316-inventario.png", true);
        static_cast<QToolButton*>(f->B_Imprime)->click();
        const bool gerado = f->Resultado() == frame::ResultadoExportacao::Gerado;
        // The inconsistency report the clerk declined, as it would print (its first page), on the
        // parameters of the run.
        f->Q_Inscricao.Open();
        if (!f->Q_Inscricao.Eof()) report::savePng(report::layOut(f->RB_Inscricao), 0, pasta + "/91-RB_Inscricao.png");
        f->Q_Inscricao.Close();
        f->Free();
        std::printf("efd-316-demo: %s %s\n", gerado ? "generated" : "did not generate", caminho.c_str());
        if (!gerado) return 1;
        // Its block E against its own documents, by the guide's rules.
        std::ifstream in(caminho, std::ios::binary);
        const std::string arquivo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto regras = efdtest::RegrasBlocoE(arquivo);
        const bool iguais = efdtest::TodasIguais(regras);
        std::printf("efd-316-demo: block E against the documents %s\n%s", iguais ? "ties" : "DOES NOT TIE",
                    efdtest::TabelaRegras(regras).c_str());
        return iguais ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "efd-316-demo: %s\n", e.what());
        return 1;
    }
}

#include "tests/declarations/gia/GiaFixture.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/support/SmallDisk.h"

#include "platform/ui/Screenshot.h"

#include <fstream>

namespace {

using namespace giatest;
using formtest::mostra;

class GiaFormTest : public GiaTest {};

TEST_F(GiaFormTest, OnlyMsAndMtSeeTheirPanelsAndTheHeightsFollow) {
    auto* sp = forma(kSP);
    mostra(*sp);
    const int base = sp->Height() + sp->Panel1->Height() + sp->Panel7->Height();
    EXPECT_FALSE(sp->Panel7->Visible());
    EXPECT_FALSE(sp->Panel1->Visible());
    EXPECT_FALSE(sp->Panel4->Visible());
    sp->Free();

    auto* mt = forma(kMT);
    mostra(*mt);
    EXPECT_EQ(mt->Height(), base);
    EXPECT_TRUE(mt->Panel7->Visible());
    EXPECT_TRUE(mt->Panel6->Visible());
    EXPECT_TRUE(mt->Panel1->Visible());
    EXPECT_EQ(mt->ComboBox_tipo->Items(), (std::vector<std::string>{"1 - Normal", "2 - Substitutiva"}));
    ui::SaveScreenshot(*mt, (pasta / "mt.png").string());
    mt->Free();

    auto* ms = forma(kMS);
    mostra(*ms);
    EXPECT_EQ(ms->Height(), base - ms->Panel1->Height());
    EXPECT_FALSE(ms->Panel6->Visible());
    EXPECT_FALSE(ms->Panel1->Visible());
    EXPECT_EQ(ms->ComboBox_tipo->Items(), (std::vector<std::string>{"1 - Normal", "3 - Retificadora"}));
    ms->ComboBox_tipo->SetItemIndex(1);
    ms->ComboBox_tipoChange(ms->ComboBox_tipo);
    EXPECT_TRUE(ms->Panel4->Visible());
    EXPECT_EQ(ms->Height(), base + ms->Panel4->Height() - ms->Panel1->Height());
    // The year and months start at the workstation's clock.
    EXPECT_EQ(ms->edtAnoSubstituida->Text(), "2024");
    EXPECT_EQ(ms->cxSEMesMudanca->Text(), "05");
    ms->ComboBox_tipo->SetItemIndex(0);
    ms->ComboBox_tipoChange(ms->ComboBox_tipo);
    EXPECT_FALSE(ms->Panel4->Visible());
    EXPECT_EQ(ms->Height(), base - ms->Panel1->Height());
    ms->Free();
}

// The pictures of the two windows the clerk sees, kept under out/ for the note.
TEST_F(GiaFormTest, PicturesOfTheMsAndMtWindows) {
    const std::filesystem::path saida = std::filesystem::path(FISKEL_OUT_DIR);
    std::filesystem::create_directories(saida);
    auto* ms = forma(kMS);
    mostra(*ms);
    ms->ComboBox_tipo->SetItemIndex(1);
    ms->ComboBox_tipoChange(ms->ComboBox_tipo);
    formtest::processa();
    // MS rectifying: the type and the "Retificadora" panel, neither the reason nor the other data.
    EXPECT_TRUE(ms->Panel7->Visible());
    EXPECT_FALSE(ms->Panel6->Visible());
    EXPECT_FALSE(ms->Panel1->Visible());
    EXPECT_TRUE(ms->Panel4->Visible());
    EXPECT_EQ(ms->ComboBox_tipo->Text(), "3 - Retificadora");
    ui::SaveScreenshot(*ms, (saida / "F_ExportacaoNovaGIA-MS-Retificadora.png").string(), true);
    ms->Free();
    auto* mt = forma(kMT);
    mostra(*mt);
    // MT: type and reason, the other data, no "Retificadora" panel.
    EXPECT_TRUE(mt->Panel6->Visible());
    EXPECT_TRUE(mt->Panel1->Visible());
    EXPECT_FALSE(mt->Panel4->Visible());
    EXPECT_TRUE(mt->RadioButton1->Checked());
    ui::SaveScreenshot(*mt, (saida / "F_ExportacaoNovaGIA-MT.png").string(), true);
    mt->Free();
    EXPECT_TRUE(std::filesystem::exists(saida / "F_ExportacaoNovaGIA-MT.png"));
}

TEST_F(GiaFormTest, YearBoxesCompleteTwoAndThreeDigitsFromTheClock) {
    auto* f = forma(kMS);
    mostra(*f);
    const struct {
        const char *typed, *left;
    } cases[] = {{"24", "2024"}, {"023", "2023"}, {"7", "7"}, {"1999", "1999"}, {"", ""}};
    for (const auto& c : cases) {
        f->edtAnoSubstituida->SetText(c.typed);
        f->edtAnoSubstituidaExit(f->edtAnoSubstituida);
        EXPECT_EQ(f->edtAnoSubstituida->Text(), c.left) << c.typed;
        f->cxSEAnoMudanca->SetText(c.typed);
        f->cxSEAnoMudancaExit(f->cxSEAnoMudanca);
        EXPECT_EQ(f->cxSEAnoMudanca->Text(), c.left) << c.typed;
    }
    f->Free();
}

TEST_F(GiaFormTest, AFullBoxRefusesAnotherDigitUnlessItsTextIsSelected) {
    auto* f = forma(kMS);
    mostra(*f);
    f->ComboBox_tipo->SetItemIndex(1);
    f->ComboBox_tipoChange(f->ComboBox_tipo);
    f->edtAnoSubstituida->SetText("2024");
    f->edtAnoSubstituida->SetFocus();
    f->edtAnoSubstituida->setCursorPosition(4);
    formtest::digita(f->edtAnoSubstituida, "5");
    EXPECT_EQ(f->edtAnoSubstituida->Text(), "2024");
    formtest::tecla(f->edtAnoSubstituida, Qt::Key_Backspace, "\b");
    EXPECT_EQ(f->edtAnoSubstituida->Text(), "202");
    f->edtAnoSubstituida->SelectAll();
    formtest::digita(f->edtAnoSubstituida, "9");
    EXPECT_EQ(f->edtAnoSubstituida->Text(), "9");

    f->cxSEMesFSubstituida->SetText("12");
    f->cxSEMesFSubstituida->SetFocus();
    f->cxSEMesFSubstituida->setCursorPosition(2);
    formtest::digita(f->cxSEMesFSubstituida, "3");
    EXPECT_EQ(f->cxSEMesFSubstituida->Text(), "12");
    f->Free();
}

TEST_F(GiaFormTest, AMonthOutsideOneToTwelveIsInvalid) {
    auto* f = forma(kMS);
    mostra(*f);
    for (TSpinEditNumero* m : {f->cxSEMesISubstituida, f->cxSEMesFSubstituida, f->cxSEMesMudanca}) {
        m->SetText("13");
        dialogs.expectError("Mês inválido!").buttons(ui::mbOK);
        m->DoExit();
        m->SetText("00");
        dialogs.expectError("Mês inválido!");
        m->DoExit();
        m->SetText("12");
        m->DoExit();
    }
    f->Free();
}

TEST_F(GiaFormTest, AnInitialMonthAfterTheFinalOneStopsAnMsRunBeforeTheFile) {
    std::ofstream(arquivo(), std::ios::binary) << "GIA anterior\r\n";
    auto* f = forma(kMS);
    mostra(*f);
    f->ComboBox_tipo->SetItemIndex(1);
    f->ComboBox_tipoChange(f->ComboBox_tipo);
    f->cxSEMesISubstituida->SetValue(5);
    f->cxSEMesFSubstituida->SetValue(3);
    dialogs.expectWarning("Mês inicial Substituida deve ser menor ou igual ao final!").buttons(ui::mbOK);
    EXPECT_THROW(gera(*f), ui::SilentAbort);
    EXPECT_EQ(f->ActiveControl(), f->cxSEMesISubstituida);
    // Back to a normal GIA the months still count, and the hidden box is not focused.
    f->ComboBox_tipo->SetItemIndex(0);
    f->ComboBox_tipoChange(f->ComboBox_tipo);
    dialogs.expectWarning("Mês inicial Substituida deve ser menor ou igual ao final!");
    EXPECT_THROW(gera(*f), ui::SilentAbort);
    EXPECT_EQ(testsupport::readFile(arquivo()), "GIA anterior\r\n");
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::NaoExecutado);
    f->Free();
}

TEST_F(GiaFormTest, ACompanyTheUserMayNotSeeIsRefusedBeforeAnyFileWork) {
    auto* f = forma(kSemPermissao);
    dialogs.expectWarning("Usuário sem permissão para a empresa 104!").buttons(ui::mbOK);
    EXPECT_THROW(gera(*f), ui::SilentAbort);
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::NaoExecutado);
    f->Free();
}

TEST_F(GiaFormTest, ABadPathRaisesItsOwnError) {
    auto* f = forma(kSP);
    f->v_arquivo = (pasta / "falta" / "GIA.txt").string();
    try {
        gera(*f);
        FAIL() << "no error";
    } catch (const io::FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível gravar o arquivo \"" + f->v_arquivo + "\": No such file or directory");
    }
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    f->Free();
}

} // namespace

// The numeric edit: what each key does to the text, the separators while unfocused, the sign and
// the range that keeps the focus.
#include "platform/ui/NumEdit.h"

#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FormBasesSupport.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <string>
#include <vector>

using formtest::digita;

namespace {

class JanelaNumerica : public ui::Form {
public:
    explicit JanelaNumerica(ui::Component* owner) : ui::Form(owner, "F_Numerica") {
        SetBounds(0, 0, 300, 120);
        NumEdit1 = new ui::NumEdit(this, "NumEdit1");
        NumEdit1->SetBounds(8, 8, 120, 22);
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->SetBounds(8, 40, 120, 22);
        NumEdit1->OnExit = [this](ui::Object*) { ++saidas; };
    }
    ui::NumEdit* NumEdit1;
    ui::Edit* Edit1;
    int saidas = 0;
};

class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        form = ui::CreateForm<JanelaNumerica>(nullptr);
        formtest::mostra(*form);
        edit = form->NumEdit1;
    }
    void TearDown() override { form->Free(); }

    // Focus in the box with the text given and the caret at `caret` (-1: everything selected).
    void prepara(int decimals, const std::string& texto, int caret) {
        form->Edit1->SetFocus();
        edit->SetDecimals(decimals);
        edit->SetFocus();
        edit->SetText(texto);
        if (caret >= 0)
            edit->setCursorPosition(caret);
        else
            edit->selectAll();
        form->saidas = 0;
    }

    ui::ScriptedDialogs dialogs;
    JanelaNumerica* form = nullptr;
    ui::NumEdit* edit = nullptr;
};

struct CasoTecla {
    const char* nome;
    int decimals;
    std::string texto;
    int caret; // -1: whole text selected (as the box is on entering)
    QString digitado;
    std::string esperado;
    int beeps;
    int caretFinal = -1; // -1: not checked
};

class NumEditKeys : public NumEditTest, public ::testing::WithParamInterface<CasoTecla> {};

TEST_P(NumEditKeys, FiltersEachKey) {
    const auto& c = GetParam();
    prepara(c.decimals, c.texto, c.caret);
    digita(edit, c.digitado);
    EXPECT_EQ(edit->Text(), c.esperado);
    EXPECT_EQ(dialogs.beeps, c.beeps);
    if (c.caretFinal >= 0) {
        EXPECT_EQ(edit->cursorPosition(), c.caretFinal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NumEditKeys,
    ::testing::Values(CasoTecla{"DigitosSubstituemOTextoSelecionado", 0, "0", -1, "1234", "1234", 0},
                      CasoTecla{"TerceiraDecimalRecusada", 2, "0,00", -1, "5,678", "5,67", 1},
                      CasoTecla{"PontoViraVirgula", 2, "0,00", -1, "5.6", "5,6", 0},
                      CasoTecla{"LetraRecusada", 2, "12", 2, "a", "12", 1},
                      CasoTecla{"MenosTrocaOSinal", 2, "12,50", 5, "-", "-12,50", 0, 6},
                      CasoTecla{"MenosDuasVezesVolta", 2, "12,50", 5, "--", "12,50", 0, 5},
                      CasoTecla{"MenosNoZeroNadaFaz", 2, "0,00", 4, "-", "0,00", 0},
                      CasoTecla{"NadaAntesDoSinal", 2, "-3,00", 0, "7", "-3,00", 1},
                      CasoTecla{"DigitoNaParteDecimalCheiaTomaOLugarDaUltima", 2, "1,23", 2, "9", "1,92", 0},
                      CasoTecla{"SeparadorCortaOQueSobraDepoisDoCursor", 2, "12345", 1, ",", "1,23", 0},
                      CasoTecla{"SeparadorExistenteLevaOCursor", 2, "1,23", 0, ",", "1,23", 0, 2},
                      CasoTecla{"SeparadorSemDecimaisRecusado", 0, "12", 2, ",", "12", 1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(NumEditTest, ShowsThousandsSeparatorsOnlyWithoutTheFocus) {
    prepara(0, "0", -1);
    digita(edit, "1234");
    EXPECT_EQ(edit->Text(), "1234");
    EXPECT_DOUBLE_EQ(edit->Value(), 1234);
    form->Edit1->SetFocus();
    EXPECT_EQ(form->saidas, 1);
    EXPECT_EQ(edit->Text(), "1234");
    EXPECT_EQ(edit->DisplayText(), "1.234");
    EXPECT_DOUBLE_EQ(edit->Value(), 1234);
    // Entering again shows the plain number, selected whole.
    edit->SetFocus();
    EXPECT_EQ(edit->Text(), "1234");
    EXPECT_EQ(edit->selectedText().toStdString(), "1234");
    edit->SetShowSeparator(false);
    form->Edit1->SetFocus();
    EXPECT_EQ(edit->DisplayText(), "1234");
}

TEST_F(NumEditTest, ReadsValuesFromAnyTextAndShowsThemWithItsDecimals) {
    struct Caso {
        std::string texto;
        double valor;
    };
    for (const Caso& c : std::vector<Caso>{
             {"1.234,56", 1234.56}, {"-12,5", -12.5}, {"abc7x,2,9", 7.29}, {"", 0}, {"NumEdit1", 0}, {"-", 0}}) {
        edit->SetText(c.texto);
        EXPECT_DOUBLE_EQ(edit->Value(), c.valor) << c.texto;
    }
    edit->SetDecimals(3);
    edit->SetValue(-1234.5);
    EXPECT_EQ(edit->Text(), "-1234,500");
    form->Edit1->SetFocus();
    EXPECT_EQ(edit->DisplayText(), "-1.234,500");
    edit->SetDecimals(1);
    EXPECT_EQ(edit->Text(), "-1234,5");
}

TEST_F(NumEditTest, AClickThatBringsTheFocusSelectsTheWholeText) {
    form->Edit1->SetFocus();
    edit->SetValue(1234.5);
    auto clique = [&](QEvent::Type tipo) {
        QMouseEvent e(tipo, QPointF(10, 10), edit->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &e);
    };
    // The window system gives the focus before it delivers the press.
    edit->setFocus(Qt::MouseFocusReason);
    clique(QEvent::MouseButtonPress);
    clique(QEvent::MouseButtonRelease);
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(edit->selectedText().toStdString(), "1234,50");
    // A click inside the box that has the focus places the caret.
    clique(QEvent::MouseButtonPress);
    clique(QEvent::MouseButtonRelease);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, AValueOutOfRangeKeepsTheFocus) {
    prepara(0, "0", -1);
    edit->MinValue = 1;
    edit->MaxValue = 12;
    digita(edit, "13");
    form->Edit1->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(form->saidas, 0);
    EXPECT_EQ(edit->selectedText().toStdString(), "13");

    // A handler of its own is told instead of the beep.
    int avisos = 0;
    edit->OnOutOfRange = [&](ui::Object* s) {
        EXPECT_EQ(s, edit);
        ++avisos;
    };
    form->Edit1->SetFocus();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(form->ActiveControl(), edit);

    digita(edit, "12");
    form->Edit1->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    EXPECT_EQ(form->saidas, 1);

    // Without a range any value leaves.
    edit->MinValue = 0;
    edit->MaxValue = 0;
    edit->SetFocus();
    digita(edit, "99999");
    form->Edit1->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    EXPECT_EQ(form->saidas, 2);
}

} // namespace

namespace {

// The box does not scroll: once it is full, a digit more beeps and stays out; one made room for
// by Backspace goes in again.
TEST_F(NumEditTest, AFullBoxTakesNoMoreDigits) {
    edit->SetBounds(8, 8, 48, 22);
    prepara(0, "", 0);
    digita(edit, "123456789012345678901234567890");
    const std::string cheio = edit->Text();
    EXPECT_LT(cheio.size(), 30u);
    EXPECT_GT(cheio.size(), 2u);
    EXPECT_EQ(dialogs.beeps, static_cast<int>(30 - cheio.size()));
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
    formtest::tecla(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    digita(edit, "9");
    EXPECT_EQ(edit->Text(), cheio.substr(0, cheio.size() - 1) + "9");
}

} // namespace

// Forms, controls, the dispatcher and the dialogs, offscreen and without a database.
#include "platform/ui/Form.h"
#include "platform/i18n/Table.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QTest>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using uitest::processEvents;
using uitest::showActive;
using uitest::whenModal;

// A small dialog: a name, a check box, OK and Cancel buttons, a speed button, an exit handler.
class TF_Cadastro : public ui::Form {
public:
    explicit TF_Cadastro(ui::Component* owner) : ui::Form(owner, "F_Cadastro") {
        SetCaption("Cadastro");
        SetBounds(0, 0, 300, 160);
        edtNome = new ui::Edit(this, "edtNome");
        edtNome->SetBounds(8, 8, 200, 21);
        edtCidade = new ui::Edit(this, "edtCidade");
        edtCidade->SetBounds(8, 36, 200, 21);
        chkAtivo = new ui::CheckBox(this, "chkAtivo", "Ativo");
        chkAtivo->SetBounds(8, 64, 100, 17);
        B_OK = new ui::Button(this, "B_OK", "&OK");
        B_OK->SetBounds(8, 100, 75, 25);
        B_OK->ModalResult = ui::mrOk;
        B_Cancela = new ui::Button(this, "B_Cancela", "&Cancela");
        B_Cancela->SetBounds(90, 100, 75, 25);
        B_Cancela->ModalResult = ui::mrCancel;
        B_Falha = new ui::SpeedButton(this, "B_Falha", "&Falha");
        B_Falha->SetBounds(180, 100, 60, 25);
        B_Conta = new ui::SpeedButton(this, "B_Conta", "C&onta");
        B_Conta->SetBounds(240, 100, 50, 25);

        OnCreate = [this](ui::Object*) { log += "create;"; };
        OnShow = [this](ui::Object*) { log += "show;"; };
        OnClose = [this](ui::Object*, ui::CloseAction& action) {
            log += "close;";
            action = closeAction;
        };
        OnCloseQuery = [this](ui::Object*, bool& canClose) {
            log += "query;";
            canClose = refusals-- <= 0;
        };
        OnDestroy = [this](ui::Object*) {
            if (destroyed) *destroyed = true;
        };
        edtNome->OnExit = [this](ui::Object*) { exitTexts += edtNome->Text() + "|"; };
        chkAtivo->OnClick = [this](ui::Object*) { ++clicks; };
        B_Falha->OnClick = [](ui::Object*) { throw std::runtime_error("falhou o botão"); };
        B_Conta->OnClick = [this](ui::Object*) { ++counted; };
    }

    void B_ContaClick(ui::Object*) { ++counted; }

    ui::Edit* edtNome;
    ui::Edit* edtCidade;
    ui::CheckBox* chkAtivo;
    ui::Button* B_OK;
    ui::Button* B_Cancela;
    ui::SpeedButton* B_Falha;
    ui::SpeedButton* B_Conta;

    std::string log;
    std::string exitTexts;
    int clicks = 0;
    int counted = 0;
    int refusals = 0;
    ui::CloseAction closeAction = ui::CloseAction::Hide;
    bool* destroyed = nullptr;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousHandler = ui::application().OnException;
        ui::application().OnException = [this](ui::Object* sender, const std::exception& e) {
            handled.push_back(e.what());
            senders.push_back(sender);
        };
    }
    void TearDown() override { ui::application().OnException = previousHandler; }

    TF_Cadastro* create() { return ui::CreateForm<TF_Cadastro>(&ui::application()); }

    uitest::Dialogs dialogs;
    std::vector<std::string> handled;
    std::vector<ui::Object*> senders;
    std::function<void(ui::Object*, const std::exception&)> previousHandler;
};

TEST_F(FormTest, ModalFormDrivenByTheTestReturnsItsModalResult) {
    TF_Cadastro* f = create();
    whenModal([f] {
        QTest::mouseClick(f->edtNome, Qt::LeftButton);
        uitest::type(f->edtNome, QStringLiteral("José da Conceição"));
        QTest::mouseClick(f->chkAtivo, Qt::LeftButton);
        QTest::mouseClick(f->B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(f->ShowModal(), ui::mrOk);
    EXPECT_EQ(f->edtNome->Text(), "José da Conceição");
    EXPECT_TRUE(f->chkAtivo->Checked());
    EXPECT_EQ(f->clicks, 1);
    // The button takes the focus, so the edit's exit handler ran with the typed text.
    EXPECT_EQ(f->exitTexts, "José da Conceição|");
    EXPECT_EQ(f->log, "create;show;query;close;");
    EXPECT_FALSE(f->Visible());
    f->Free();
}

TEST_F(FormTest, CloseQueryAndCloseActionNoneKeepTheModalFormOpen) {
    TF_Cadastro* f = create();
    f->refusals = 1;
    whenModal([f] {
        f->Close(); // refused by OnCloseQuery
        whenModal([f] {
            EXPECT_TRUE(f->Visible());
            f->closeAction = ui::CloseAction::None;
            f->B_Cancela->Click(); // refused by the close action
            whenModal([f] {
                EXPECT_TRUE(f->Visible());
                f->closeAction = ui::CloseAction::Hide;
                f->SetModalResult(ui::mrYes);
            });
        });
    });
    EXPECT_EQ(f->ShowModal(), ui::mrYes);
    EXPECT_EQ(f->log, "create;show;query;query;close;query;close;");
    f->Free();
}

TEST_F(FormTest, TheUsersCloseOfAModalWindowIsACancel) {
    TF_Cadastro* f = create();
    whenModal([f] { f->close(); }); // the window's close box
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    f->Free();
}

TEST_F(FormTest, ShowModalOnAVisibleFormRaises) {
    TF_Cadastro* f = create();
    f->Show();
    EXPECT_THROW(f->ShowModal(), std::logic_error);
    f->Free();
}

TEST_F(FormTest, ModelessCloseHidesOrFreesAsTheActionSays) {
    bool destroyed = false;
    TF_Cadastro* f = create();
    f->destroyed = &destroyed;
    showActive(*f);
    f->Close();
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(destroyed);
    f->Show();
    f->closeAction = ui::CloseAction::Free;
    f->Close();
    EXPECT_FALSE(destroyed); // released once the waiting messages run
    processEvents();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, TheOwnerDestroysTheFormsItOwns) {
    bool destroyed = false;
    auto* owner = create();
    auto* child = ui::CreateForm<TF_Cadastro>(owner);
    child->destroyed = &destroyed;
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->FindComponent("F_Cadastro"), child);
    owner->Free();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, HandlersWiredWithOnFallSilentWhenTheirFormGoes) {
    auto* form = create();
    bool destroyed = false;
    // The form's own destruction step still runs its handler.
    ui::on(form->OnDestroy, form, [&](ui::Object*) { destroyed = true; });
    // Events of what outlives the form: another form's button, a query.
    ui::NotifyEvent elsewhere, other;
    int seen = 0;
    ui::on(elsewhere, form, &TF_Cadastro::B_ContaClick);
    ui::on(other, form, [&seen](ui::Object*) { ++seen; });
    elsewhere(nullptr);
    other(nullptr);
    EXPECT_EQ(form->counted, 1);
    EXPECT_EQ(seen, 1);
    form->Free();
    EXPECT_TRUE(destroyed);
    elsewhere(nullptr); // would reach the freed form
    other(nullptr);
    EXPECT_EQ(seen, 1);
}

TEST_F(FormTest, ClassNameIsTheMostDerivedFormsName) {
    TF_Cadastro* f = create();
    EXPECT_EQ(f->ClassName(), "TF_Cadastro");
    EXPECT_EQ(f->Name(), "F_Cadastro");
    EXPECT_EQ(f->objectName().toStdString(), "F_Cadastro");
    f->Free();
}

TEST_F(FormTest, AnErrorInAClickReachesTheHandlerAndTheFormStaysUsable) {
    TF_Cadastro* f = create();
    showActive(*f);
    QTest::mouseClick(f->B_Falha, Qt::LeftButton);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "falhou o botão");
    EXPECT_EQ(senders[0], f->B_Falha);
    QTest::mouseClick(f->B_Conta, Qt::LeftButton);
    QTest::mouseClick(f->B_Falha, Qt::LeftButton);
    EXPECT_EQ(f->counted, 1);
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_TRUE(dialogs.shown().empty());
    f->Free();
}

TEST_F(FormTest, TheSilentAbortShowsNothing) {
    TF_Cadastro* f = create();
    f->B_Falha->OnClick = [](ui::Object*) {
        ui::dialogs().MessageBox("Informe o nome!", ".:: Advertência ::.", ui::MB_ICONWARNING | ui::MB_OK);
        ui::Abort();
    };
    dialogs.expectMessageBox("Informe o nome!", ".:: Advertência ::.");
    showActive(*f);
    QTest::mouseClick(f->B_Falha, Qt::LeftButton);
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    f->Free();
}

TEST_F(FormTest, WithoutAHandlerTheErrorIsShownInAnErrorDialog) {
    ui::application().OnException = nullptr;
    TF_Cadastro* f = create();
    dialogs.expectError("falhou o botão");
    showActive(*f);
    QTest::mouseClick(f->B_Falha, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Erro");
    f->Free();
}

TEST_F(FormTest, HandlersCalledByCodeLetTheirErrorsReachTheCaller) {
    TF_Cadastro* f = create();
    EXPECT_THROW(f->B_Falha->Click(), std::runtime_error);
    f->B_Falha->OnClick = [](ui::Object*) { ui::Abort(); };
    EXPECT_THROW(f->B_Falha->Click(), ui::SilentAbort);
    EXPECT_TRUE(handled.empty());
    f->Free();
}

TEST_F(FormTest, CheckBoxClickRunsWhenCodeSetsIt) {
    TF_Cadastro* f = create();
    f->chkAtivo->SetChecked(true);
    f->chkAtivo->SetChecked(true); // no change, no click
    f->chkAtivo->SetChecked(false);
    EXPECT_EQ(f->clicks, 2);
    f->Free();
}

TEST_F(FormTest, RadioGroupClickRunsWhenCodeOrTheUserChooses) {
    TF_Cadastro* f = create();
    auto* rg = new ui::RadioGroup(f, "cxRadioGroup1", "Valorização");
    rg->SetBounds(8, 130, 200, 60);
    rg->SetItems({"Custo Médio", "Tabela Preço Estoque"});
    int clicks = 0;
    rg->OnClick = [&](ui::Object*) { ++clicks; };
    rg->SetItemIndex(0);
    EXPECT_EQ(clicks, 1);
    showActive(*f);
    QTest::mouseClick(rg->Button(1), Qt::LeftButton);
    EXPECT_EQ(rg->ItemIndex(), 1);
    EXPECT_EQ(clicks, 2);
    f->Free();
}

TEST_F(FormTest, ExitHandlersRunWhenTheFocusLeaves) {
    TF_Cadastro* f = create();
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "Ana");
    QTest::keyClick(f->edtNome, Qt::Key_Tab);
    EXPECT_EQ(f->exitTexts, "Ana|");
    EXPECT_EQ(f->ActiveControl(), f->edtCidade);
    // Leaving the window for another one is no exit.
    TF_Cadastro* other = create();
    showActive(*other);
    showActive(*f);
    EXPECT_EQ(f->exitTexts, "Ana|");
    other->Free();
    f->Free();
}

TEST_F(FormTest, AnExitHandlerThatRefusesKeepsTheFocusInItsControl) {
    TF_Cadastro* f = create();
    int entered = 0;
    f->edtCidade->OnEnter = [&](ui::Object*) { ++entered; };
    // The refusal of the Parts: a message, the offending control focused, the silent abort.
    f->edtNome->OnExit = [f](ui::Object*) {
        if (f->edtNome->Text() != "0") return;
        ui::dialogs().MessageDlg("Tabela de Preço não cadastrada ou está cancelada!", ui::MsgDlgType::Error, ui::mbOK);
        f->edtNome->Clear();
        f->edtNome->SetFocus();
        ui::Abort();
    };
    dialogs.expectError("Tabela de Preço não cadastrada ou está cancelada!");
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "0");
    QTest::keyClick(f->edtNome, Qt::Key_Tab);
    EXPECT_EQ(f->ActiveControl(), f->edtNome);
    EXPECT_EQ(QApplication::focusWidget(), f->edtNome);
    EXPECT_EQ(f->edtNome->Text(), "");
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(handled.empty());
    // A valid value leaves.
    QTest::keyClicks(f->edtNome, "7");
    QTest::keyClick(f->edtNome, Qt::Key_Tab);
    EXPECT_EQ(f->ActiveControl(), f->edtCidade);
    EXPECT_EQ(entered, 1);
    f->Free();
}

TEST_F(FormTest, AnExitErrorOfTheUsersMoveReachesTheHandler) {
    TF_Cadastro* f = create();
    int entered = 0;
    f->edtCidade->OnEnter = [&](ui::Object*) { ++entered; };
    f->edtNome->OnExit = [](ui::Object*) { throw std::runtime_error("CTB_ONLINE"); };
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClick(f->edtNome, Qt::Key_Tab);
    EXPECT_EQ(handled, (std::vector<std::string>{"CTB_ONLINE"}));
    EXPECT_EQ(entered, 0);
    f->Free();
}

// The control chosen while the form is hidden is entered when the form shows and the focus lands
// on it; it was never entered, so a move elsewhere before that runs no exit of it.
TEST_F(FormTest, TheControlChosenWhileHiddenIsEnteredWhenTheFormShows) {
    struct Case {
        const char* what;
        std::function<void(TF_Cadastro&, ui::Control*)> choose; // while hidden
        bool inGroup;                                           // edtCidade sits in a group box
        bool onShowMovesToNome;
        std::string expectedLog;
        const char* expectedActive;
    };
    const std::vector<Case> cases{
        {"SetActiveControl", [](TF_Cadastro& f, ui::Control* c) { f.SetActiveControl(c); }, false, false,
         "enter edtCidade;", "edtCidade"},
        {"SetFocus", [](TF_Cadastro&, ui::Control* c) { c->SetFocus(); }, false, false, "enter edtCidade;",
         "edtCidade"},
        {"inside a group box", [](TF_Cadastro& f, ui::Control* c) { f.SetActiveControl(c); }, true, false,
         "enter gbEndereco;enter edtCidade;", "edtCidade"},
        {"OnShow moves the focus elsewhere", [](TF_Cadastro& f, ui::Control* c) { f.SetActiveControl(c); }, false, true,
         "enter edtNome;", "edtNome"},
    };
    for (const auto& c : cases) {
        TF_Cadastro* f = create();
        std::string log;
        ui::Control* cidade = f->edtCidade;
        std::vector<ui::Control*> logged{f->edtNome, f->edtCidade};
        if (c.inGroup) {
            auto* gb = new ui::GroupBox(f, "gbEndereco", "Endereço");
            gb->SetBounds(8, 30, 250, 60);
            auto* inGroup = new ui::Edit(gb, "edtCidade2");
            inGroup->SetBounds(8, 20, 200, 21);
            gb->OnEnter = [&log](ui::Object*) { log += "enter gbEndereco;"; };
            gb->OnExit = [&log](ui::Object*) { log += "exit gbEndereco;"; };
            inGroup->OnEnter = [&log](ui::Object*) { log += "enter edtCidade;"; };
            inGroup->OnExit = [&log](ui::Object*) { log += "exit edtCidade;"; };
            cidade = inGroup;
            logged.pop_back();
        }
        for (ui::Control* ctl : logged) {
            const std::string name = ctl->Name();
            ctl->OnEnter = [&log, name](ui::Object*) { log += "enter " + name + ";"; };
            ctl->OnExit = [&log, name](ui::Object*) { log += "exit " + name + ";"; };
        }
        if (c.onShowMovesToNome) f->OnShow = [f](ui::Object*) { f->edtNome->SetFocus(); };
        c.choose(*f, cidade);
        EXPECT_EQ(log, "") << c.what;
        showActive(*f);
        EXPECT_EQ(log, c.expectedLog) << c.what;
        ASSERT_NE(f->ActiveControl(), nullptr) << c.what;
        EXPECT_EQ(f->ActiveControl()->Name(),
                  c.expectedActive == std::string("edtCidade") ? cidade->Name() : c.expectedActive)
            << c.what;
        EXPECT_TRUE(handled.empty()) << c.what;
        // From here on the focus moves as ever: one exit, one enter.
        log.clear();
        (c.onShowMovesToNome ? cidade : static_cast<ui::Control*>(f->edtNome))->SetFocus();
        EXPECT_EQ(log, c.onShowMovesToNome ? "exit edtNome;enter edtCidade;"
                       : c.inGroup         ? "exit edtCidade;exit gbEndereco;enter edtNome;"
                                           : "exit edtCidade;enter edtNome;")
            << c.what;
        f->Free();
    }
}

TEST_F(FormTest, ActivationAndShowRunTheirHandlers) {
    TF_Cadastro* f = create();
    int activations = 0;
    f->OnActivate = [&](ui::Object*) { ++activations; };
    showActive(*f);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(f->log, "create;show;");
    EXPECT_EQ(ui::screen().ActiveForm(), f);
    f->Free();
}

TEST_F(FormTest, ClearingTheActiveControlRunsTheExitHandlerOnce) {
    TF_Cadastro* f = create();
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "Bia");
    f->SetActiveControl(nullptr);
    EXPECT_EQ(f->exitTexts, "Bia|");
    EXPECT_EQ(f->ActiveControl(), nullptr);
    f->SetActiveControl(nullptr);
    EXPECT_EQ(f->exitTexts, "Bia|");
    f->Free();
}

TEST_F(FormTest, AnExitErrorReachesTheCodeThatMovesTheFocus) {
    TF_Cadastro* f = create();
    showActive(*f);
    f->edtNome->SetFocus();
    f->edtNome->OnExit = [](ui::Object*) { throw std::runtime_error("valor inválido"); };
    EXPECT_THROW(f->edtCidade->SetFocus(), std::runtime_error);
    EXPECT_EQ(f->ActiveControl(), f->edtNome);
    f->Free();
}

TEST_F(FormTest, KeyPreviewSeesTheKeyFirstAndCanMoveTheFocus) {
    TF_Cadastro* f = create();
    f->KeyPreview = true;
    auto* memo = new ui::Memo(f, "Memo1");
    memo->SetBounds(8, 130, 200, 40);
    // The Enter convention of the form bases: Enter moves to the next control, memos excepted.
    f->OnKeyPress = [f](ui::Object*, char32_t& key) {
        if (key != 13) return;
        ui::Control* active = f->ActiveControl();
        if (active && active->IsMultiLine()) return;
        key = 0;
        f->SelectNext();
    };
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "Rui");
    QTest::keyClick(f->edtNome, Qt::Key_Return);
    EXPECT_EQ(f->ActiveControl(), f->edtCidade);
    EXPECT_EQ(f->exitTexts, "Rui|");
    memo->SetFocus();
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(f->ActiveControl(), memo);
    f->Free();
}

TEST_F(FormTest, AKeyPressHandlerCanReplaceTheCharacter) {
    TF_Cadastro* f = create();
    f->edtNome->OnKeyPress = [](ui::Object*, char32_t& key) {
        if (key == '.') key = ',';
    };
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "12.5");
    EXPECT_EQ(f->edtNome->Text(), "12,5");
    f->Free();
}

TEST_F(FormTest, MenuShortcutsWorkWhereTheirMenuIsAttached) {
    TF_Cadastro* f = create();
    auto* popup = new ui::PopupMenu(f, "PopupMenu1");
    auto* sair = popup->Add("Sair1", "&Sair", "Esc");
    auto* filtro = popup->Add("Filtro1", "&Filtro", "Ctrl+F");
    f->SetPopupMenu(popup);
    auto* editMenu = new ui::PopupMenu(f, "PopupMenu2");
    auto* localizar = editMenu->Add("Localizar1", "Localizar", "Enter");
    f->edtNome->SetPopupMenu(editMenu);
    int sairs = 0, filtros = 0, localizados = 0;
    sair->OnClick = [&](ui::Object*) { ++sairs; };
    filtro->OnClick = [&](ui::Object*) { ++filtros; };
    localizar->OnClick = [&](ui::Object*) { ++localizados; };
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClick(f->edtNome, Qt::Key_Return);
    QTest::keyClick(f->edtNome, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(f->edtNome, Qt::Key_Escape);
    f->edtCidade->SetFocus();
    QTest::keyClick(f->edtCidade, Qt::Key_Return); // not attached to this edit
    filtro->SetEnabled(false);
    QTest::keyClick(f->edtCidade, Qt::Key_F, Qt::ControlModifier); // disabled item
    EXPECT_EQ(localizados, 1);
    EXPECT_EQ(filtros, 1);
    EXPECT_EQ(sairs, 1);
    EXPECT_EQ(sair->Caption(), "&Sair");
    EXPECT_EQ(sair->ShortCut().Text(), "Esc");
    EXPECT_EQ(ui::ShortCut("Alt+Enter").Text(), "Alt+Enter");
    EXPECT_EQ(ui::ShortCut("Ctrl+Del"), ui::ShortCut(ui::vk::Delete, ui::ssCtrl));
    f->Free();
}

TEST_F(FormTest, PunctuationIsTypedNotTakenForTheKeysSharingItsCharactersCode) {
    // "-", "." and "(" carry the character codes of Insert, Delete and Down.
    TF_Cadastro* f = create();
    auto* popup = new ui::PopupMenu(f, "PopupMenu1");
    auto* novo = popup->Add("Novo1", "&Novo", "Ins");
    auto* exclui = popup->Add("Exclui1", "&Exclui", "Del");
    f->SetPopupMenu(popup);
    int novos = 0, excluidos = 0;
    std::vector<int> teclas;
    novo->OnClick = [&](ui::Object*) { ++novos; };
    exclui->OnClick = [&](ui::Object*) { ++excluidos; };
    f->edtNome->OnKeyDown = [&](ui::Object*, int& key, ui::ShiftState) { teclas.push_back(key); };
    showActive(*f);
    f->edtNome->SetFocus();
    QTest::keyClicks(f->edtNome, "-1.5(");
    EXPECT_EQ(f->edtNome->Text(), "-1.5(");
    EXPECT_EQ(novos, 0);
    EXPECT_EQ(excluidos, 0);
    EXPECT_EQ(teclas, (std::vector<int>{0xBD, '1', 0xBE, '5', '9'}));
    // The keys themselves still reach their shortcuts.
    QTest::keyClick(f->edtNome, Qt::Key_Insert);
    QTest::keyClick(f->edtNome, Qt::Key_Delete);
    EXPECT_EQ(novos, 1);
    EXPECT_EQ(excluidos, 1);
    f->Free();
}

TEST_F(FormTest, ControlsTellTheirKindAndClassAndAreFoundByName) {
    TF_Cadastro* f = create();
    auto* popup = new ui::PopupMenu(f, "PopupMenu1");
    popup->Add("Sair1", "&Sair", "Esc");
    EXPECT_EQ(f->Find<ui::SpeedButton>("B_Falha"), f->B_Falha);
    EXPECT_EQ(f->FindComponent("b_falha"), f->B_Falha);
    EXPECT_EQ(f->B_Falha->ClassName(), "TSpeedButton");
    EXPECT_EQ(f->B_Falha->kind(), ui::Kind::SpeedButton);
    EXPECT_EQ(f->B_OK->ClassName(), "TButton");
    EXPECT_EQ(f->edtNome->ClassName(), "TEdit");
    EXPECT_EQ(f->FindComponent("Sair1")->ClassName(), "TMenuItem");
    EXPECT_FALSE(f->edtNome->IsDataAware());
    int speedButtons = 0;
    for (ui::Object* o : f->Objects())
        if (o->ClassName() == "TSpeedButton") ++speedButtons;
    EXPECT_EQ(speedButtons, 2);
    f->Free();
}

TEST_F(FormTest, AlignedPanelsShareTheClientArea) {
    TF_Cadastro* f = create();
    f->SetBounds(0, 0, 400, 300);
    auto* top = new ui::Panel(f, "Panel_ToolBar");
    top->SetHeight(37);
    top->SetAlign(ui::Align::Top);
    auto* bottom = new ui::Panel(f, "Panel_Rodape");
    bottom->SetHeight(20);
    bottom->SetAlign(ui::Align::Bottom);
    auto* client = new ui::Panel(f, "Panel_Centro");
    client->SetAlign(ui::Align::Client);
    showActive(*f);
    EXPECT_EQ(top->Top(), 0);
    EXPECT_EQ(top->Width(), 400);
    EXPECT_EQ(bottom->Top(), 280);
    EXPECT_EQ(client->Top(), 37);
    EXPECT_EQ(client->Height(), 300 - 37 - 20);
    top->Hide();
    EXPECT_EQ(client->Top(), 0);
    f->Free();
}

TEST_F(FormTest, HiddenToolButtonsGiveTheirPlaceToTheNextOnes) {
    TF_Cadastro* f = create();
    auto* bar = new ui::ToolBar(f, "ToolBar1");
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(26);
    auto* a = new ui::SpeedButton(bar, "B_Visualiza", "&Visualiza");
    auto* b = new ui::SpeedButton(bar, "B_Imprime", "&Imprime");
    auto* c = new ui::SpeedButton(bar, "B_Sair", "&Sair");
    showActive(*f);
    EXPECT_EQ(b->Left(), 70);
    EXPECT_EQ(c->Left(), 140);
    a->Hide();
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(c->Left(), 70);
    EXPECT_EQ(c->Width(), 70);
    f->Free();
}

// A descendant puts its own button before the inherited ones; hidden ones keep their place in the
// order and give up their room.
TEST_F(FormTest, AToolBarPutsAControlWhereItIsInserted) {
    TF_Cadastro* f = create();
    auto* bar = new ui::ToolBar(f, "ToolBar1");
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(26);
    auto* visualiza = new ui::SpeedButton(bar, "B_Visualiza", "&Visualiza");
    auto* imprime = new ui::SpeedButton(bar, "B_Imprime", "&Imprime");
    auto* sair = new ui::SpeedButton(bar, "B_Sair", "&Sair");
    showActive(*f);
    auto order = [&] {
        std::vector<std::string> names(static_cast<size_t>(bar->ControlCount()));
        for (QObject* o : bar->children())
            if (auto* c = dynamic_cast<ui::Control*>(o); c && bar->IndexOf(c) >= 0)
                names[static_cast<size_t>(bar->IndexOf(c))] = c->Name();
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(order(), (Names{"B_Visualiza", "B_Imprime", "B_Sair"}));

    auto* exporta = new ui::SpeedButton(bar, "B_Exporta", "&Exporta");
    bar->InsertAt(exporta, bar->IndexOf(sair));
    auto* ajuda = new ui::ToolButton(f, "B_Ajuda", "&Ajuda"); // made on the form, moved onto the bar
    bar->InsertAt(ajuda, 0);
    struct Case {
        ui::Control* control;
        int left;
    };
    const std::vector<Case> placed{{ajuda, 0}, {visualiza, 70}, {imprime, 140}, {exporta, 210}, {sair, 280}};
    EXPECT_EQ(order(), (Names{"B_Ajuda", "B_Visualiza", "B_Imprime", "B_Exporta", "B_Sair"}));
    for (const auto& c : placed)
        EXPECT_EQ(c.control->Left(), c.left) << c.control->Name();
    EXPECT_TRUE(ajuda->widget()->isVisible());

    // Moving one already on the bar; an index past the end puts it last; hidden ones stay counted.
    bar->InsertAt(sair, 1);
    EXPECT_EQ(order(), (Names{"B_Ajuda", "B_Sair", "B_Visualiza", "B_Imprime", "B_Exporta"}));
    bar->InsertAt(ajuda, 99);
    EXPECT_EQ(order(), (Names{"B_Sair", "B_Visualiza", "B_Imprime", "B_Exporta", "B_Ajuda"}));
    visualiza->Hide();
    bar->InsertAt(exporta, 1);
    EXPECT_EQ(order(), (Names{"B_Sair", "B_Exporta", "B_Visualiza", "B_Imprime", "B_Ajuda"}));
    EXPECT_EQ(exporta->Left(), 70);
    EXPECT_EQ(imprime->Left(), 140);
    EXPECT_EQ(ajuda->Left(), 210);
    EXPECT_EQ(bar->IndexOf(f->edtNome), -1);
    // A control that goes leaves no gap.
    delete exporta;
    EXPECT_EQ(bar->ControlCount(), 4);
    EXPECT_EQ(imprime->Left(), 70);
    EXPECT_EQ(f->FindComponent("B_Ajuda"), ajuda);
    // A button raised to the end (as the form bases do with their exit button) stays the last one.
    sair->widget()->raise();
    bar->Realign();
    EXPECT_EQ(bar->IndexOf(sair), bar->ControlCount() - 1);
    EXPECT_EQ(sair->Left(), 140);
    f->Free();
}

TEST_F(FormTest, PageControlTabsCanBeHidden) {
    TF_Cadastro* f = create();
    auto* pages = new ui::PageControl(f, "PageControl1");
    auto* icms = new ui::TabSheet(pages, "tsICMS", "ICMS");
    auto* ipi = new ui::TabSheet(pages, "tsIPI", "IPI");
    int changes = 0;
    pages->OnChange = [&](ui::Object*) { ++changes; };
    ipi->SetTabVisible(false);
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->PageCount(), 2);
    pages->SetActivePage(ipi);
    EXPECT_EQ(pages->ActivePage(), ipi);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(icms->PageIndex(), 0);
    f->Free();
}

TEST_F(FormTest, MaskedAndDateEditsKeepTheirMasks) {
    TF_Cadastro* f = create();
    auto* cnpj = new ui::MaskEdit(f, "edtCNPJ", "99.999.999/9999-99;0;_");
    auto* data = new ui::DateEdit(f, "cxdDataBase");
    showActive(*f);
    cnpj->SetFocus();
    cnpj->setCursorPosition(0);
    QTest::keyClicks(cnpj, "12345678000190");
    EXPECT_EQ(cnpj->Text(), "12345678000190");
    EXPECT_EQ(cnpj->EditText(), "12.345.678/0001-90");
    data->SetDate(text::makeDateTime(2024, 1, 31));
    EXPECT_EQ(data->Text(), "31/01/2024");
    EXPECT_EQ(*data->Date(), text::makeDateTime(2024, 1, 31));
    data->ClearDate();
    EXPECT_FALSE(data->Date().has_value());
    data->SetText("31/02/2024");
    EXPECT_THROW(data->Date(), std::invalid_argument);
    f->Free();
}

TEST_F(FormTest, ButtonEditAnswersF3) {
    TF_Cadastro* f = create();
    auto* conta = new ui::ButtonEdit(f, "edtConta");
    conta->SetBounds(8, 130, 120, 21);
    int presses = 0;
    conta->OnButtonClick = [&](ui::Object*, int) { ++presses; };
    showActive(*f);
    conta->SetFocus();
    QTest::keyClick(conta, Qt::Key_F3);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(conta->ClassName(), "TcxButtonEdit");
    f->Free();
}

TEST_F(FormTest, ScreenCursorScopeGivesThePreviousCursorBack) {
    {
        ui::CursorScope wait(ui::Cursor::HourGlass);
        EXPECT_EQ(ui::screen().Cursor(), ui::Cursor::HourGlass);
    }
    EXPECT_EQ(ui::screen().Cursor(), ui::Cursor::Default);
    try {
        ui::CursorScope wait(ui::Cursor::SQLWait);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui::screen().Cursor(), ui::Cursor::Default);
}

// ---- translations ----

class TF_Relatorio : public ui::Form {
public:
    explicit TF_Relatorio(ui::Component* owner) : ui::Form(owner, "F_Print_Form5") {
        SetCaption("Relatorio");
        B_Imprime = new ui::SpeedButton(this, "B_Imprime", "&Imprime", "Imprimir o relatório");
        B_Sair = new ui::SpeedButton(this, "B_Sair", "&Sair", "Fechar a janela");
        B_Localiza = new ui::SpeedButton(this, "B_Localiza", "&Localiza", "Localiza um registro");
        Novo1 = new ui::MenuItem(this, "Novo1", "&Novo");
    }
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Localiza;
    ui::MenuItem* Novo1;
};

class TF_Exportador : public TF_Relatorio {
public:
    explicit TF_Exportador(ui::Component* owner) : TF_Relatorio(owner) {
        SetCaption("Exportação EFD");
        B_Imprime->SetCaption("&Gerar Arquivo");
    }
};

class TranslationTest : public FormTest {
protected:
    void TearDown() override {
        dispatcher.SetLanguage(i18n::Language::Portuguese);
        FormTest::TearDown();
    }
    i18n::Dispatcher dispatcher{"siLangDispatcher_Test"};
    i18n::Table table = [this] {
        i18n::Table t("siLang_F_Print_Form5", dispatcher);
        t.Caption({"TF_Relatorio"}, "Relatorio", "Reporte", "Report")
            .Caption({"B_Imprime"}, "&Imprime", "&Imprime", "&Print")
            .Caption({"B_Sair"}, "&Sair", "&Salir", "E&xit")
            .Caption({"B_Localiza", "Novo1"}, "&Localiza", "En&contra", "")
            .Hint({"B_Sair"}, "Fechar a janela", "Cierre la ventana", "Close the window")
            .String("IDS_0", "Listagem ", "Listado", "Report");
        return t;
    }();
};

TEST_F(TranslationTest, TheFormFollowsTheActiveLanguage) {
    auto* f = ui::CreateForm<TF_Relatorio>(&ui::application());
    f->AddTranslation(table);
    EXPECT_EQ(f->B_Sair->Caption(), "&Sair");
    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(f->B_Sair->Caption(), "&Salir");
    EXPECT_EQ(f->B_Sair->Hint(), "Cierre la ventana");
    EXPECT_EQ(f->Caption(), "Reporte");
    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(f->B_Imprime->Caption(), "&Print");
    // An empty cell shows the Portuguese text.
    EXPECT_EQ(f->B_Localiza->Caption(), "&Localiza");
    EXPECT_EQ(table.GetText("IDS_0"), "Report");
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(f->B_Imprime->Caption(), "&Imprime");
    EXPECT_EQ(f->Caption(), "Relatorio");
    f->Free();
}

TEST_F(TranslationTest, ADescendantKeepsItsOwnTexts) {
    auto* f = ui::CreateForm<TF_Exportador>(&ui::application());
    f->AddTranslation(table);
    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_EQ(f->Caption(), "Exportação EFD");
    EXPECT_EQ(f->B_Sair->Caption(), "E&xit");
    f->Free();
}

// ---- dialogs ----

TEST_F(FormTest, ScriptedDialogsAnswerInOrderAndRecordWhatWasShown) {
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrNo);
    dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?")
        .buttons(ui::mbYesNoCancel)
        .answer(ui::mrCancel);
    dialogs.expectWarning("Data/hora do servidor é muito diferente do computador local.");
    dialogs.expectInput("Março");
    dialogs.expectSaveFile("/tmp/arquivo.txt");
    auto& d = ui::dialogs();
    EXPECT_EQ(d.MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo), ui::mrNo);
    EXPECT_EQ(
        d.MessageDlg("Dados alterados. Deseja gravar o registro?", ui::MsgDlgType::Confirmation, ui::mbYesNoCancel),
        ui::mrCancel);
    EXPECT_EQ(
        d.MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::MsgDlgType::Warning, ui::mbOK),
        ui::mrOk);
    EXPECT_EQ(d.InputBox("Mês", "Informe o mês", "Janeiro"), "Março");
    ui::FileRequest save;
    save.filter = "Arquivos Texto (*.txt)|*.txt";
    EXPECT_EQ(d.SaveFile(save).value_or(""), "/tmp/arquivo.txt");
    d.SetClipboardText("****** Mensagem Exibida ******");
    d.ShellOpen("/tmp/arquivo.txt");
    d.Beep();

    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(shown[0].caption, "Confirmação");
    EXPECT_EQ(shown[0].buttons, ui::mbYesNo);
    EXPECT_EQ(shown[0].buttonTexts, (std::vector<std::string>{"&Sim", "&Não"}));
    EXPECT_EQ(shown[1].buttonTexts, (std::vector<std::string>{"&Sim", "&Não", "Cancelar"}));
    EXPECT_EQ(shown[2].caption, "Advertência");
    EXPECT_EQ(dialogs.clipboardText, "****** Mensagem Exibida ******");
    EXPECT_EQ(dialogs.shellOpened, (std::vector<std::string>{"/tmp/arquivo.txt"}));
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(dialogs.satisfied());
}

TEST_F(FormTest, MessageBoxesKeepTheirCaptionIconAndDefaultButton) {
    dialogs.expectMessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.")
        .answer(ui::IDYES);
    const int answer =
        ui::dialogs().MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?",
                                 ".:: Processo Concluído ::.", ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2);
    EXPECT_EQ(answer, ui::IDYES);
    const auto m = dialogs.messages().at(0);
    EXPECT_EQ(m.source, ui::DialogSource::MessageBox);
    EXPECT_EQ(m.icon, ui::DialogIcon::Question);
    EXPECT_EQ(m.defaultButton, ui::mbNo);
}

TEST_F(FormTest, DialogButtonsFollowTheInterfaceLanguage) {
    dialogs.expectConfirmation("¿Continuar?");
    dialogs.expectConfirmation("Continue?");
    i18n::Dispatcher::Main().SetActiveLanguage(2);
    ui::dialogs().MessageDlg("¿Continuar?", ui::MsgDlgType::Confirmation, ui::mbYesNo);
    i18n::Dispatcher::Main().SetActiveLanguage(3);
    ui::dialogs().MessageDlg("Continue?", ui::MsgDlgType::Confirmation, ui::mbYesNo);
    i18n::Dispatcher::Main().SetActiveLanguage(1);
    const auto m = dialogs.messages();
    EXPECT_EQ(m[0].buttonTexts, (std::vector<std::string>{"&Sí", "&No"}));
    EXPECT_EQ(m[0].caption, "Confirmar");
    EXPECT_EQ(m[1].buttonTexts, (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_EQ(m[1].caption, "Confirm");
}

TEST(ScriptedDialogsTest, AnUnexpectedDialogIsAFailure) {
    std::vector<std::string> failures;
    {
        ui::ScriptedDialogs dialogs;
        dialogs.OnFailure = [&](const std::string& f) { failures.push_back(f); };
        dialogs.expectError("Erro na geração do arquivo!!!");
        // Another text: a failure; the gentlest answer.
        EXPECT_EQ(ui::dialogs().MessageDlg("Deseja sair?", ui::MsgDlgType::Confirmation, ui::mbYesNoCancel),
                  ui::mrCancel);
        // Nothing expected any more.
        ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
        dialogs.expectWarning("nunca vem");
    }
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("Deseja sair?"), std::string::npos);
    EXPECT_NE(failures[1].find("unexpected"), std::string::npos);
    EXPECT_NE(failures[2].find("never came"), std::string::npos);
}

} // namespace

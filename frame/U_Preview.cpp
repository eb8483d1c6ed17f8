#include "frame/U_Preview.h"

#include "platform/text/Format.h"
#include "platform/ui/Application.h"

#include <cmath>
#include <string>

TF_Preview* F_Preview = nullptr;

TppViewer::TppViewer(QWidget* parent, std::string_view name)
    : report::Viewer(parent), ui::Control(this, "TppViewer", ui::Kind::Other, name) {
    setFocusPolicy(Qt::ClickFocus);
}

TF_Preview::TF_Preview(ui::Component* owner) : ui::Form(owner, "F_Preview") {
    SetCaption("Visualização");
    SetPosition(ui::FormPosition::ScreenCenter);
    SetBounds(0, 0, 979, 692);
    SetWindowState(ui::WindowState::Maximized);

    ToolBar1 = new ui::ToolBar(this, "ToolBar1");
    ToolBar1->SetAlign(ui::Align::Top);
    ToolBar1->SetHeight(54);
    ToolBar1->SetButtonWidth(50);
    ToolBar1->SetButtonHeight(50);
    auto botao = [](QWidget* parent, const char* nome, const char* caption, const char* hint) {
        auto* b = new ui::SpeedButton(parent, nome, caption, hint);
        b->SetFlat(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    B_Sair = botao(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    B_Imprime = botao(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    ToolButton1 = new ui::ToolButton(ToolBar1, "ToolButton1", {}, ui::ToolButtonStyle::Divider);

    Panel_Paginacao = new ui::Panel(ToolBar1, "Panel_Paginacao", "Paginação");
    Panel_Paginacao->SetBevelOuter(ui::BevelCut::None);
    Panel_Paginacao->SetBounds(0, 0, 194, 50);
    SpeedButton3 = new ui::SpeedButton(Panel_Paginacao, "SpeedButton3", "|<", "Primeira página");
    SpeedButton4 = new ui::SpeedButton(Panel_Paginacao, "SpeedButton4", "<", "Página anterior");
    NumEdit1 = new ui::NumEdit(Panel_Paginacao, "NumEdit1");
    SpeedButton5 = new ui::SpeedButton(Panel_Paginacao, "SpeedButton5", ">", "Próxima página");
    SpeedButton6 = new ui::SpeedButton(Panel_Paginacao, "SpeedButton6", ">|", "Última página");
    SpeedButton3->SetBounds(2, 14, 26, 26);
    SpeedButton4->SetBounds(28, 14, 26, 26);
    NumEdit1->SetBounds(56, 16, 82, 22);
    SpeedButton5->SetBounds(140, 14, 26, 26);
    SpeedButton6->SetBounds(166, 14, 26, 26);
    for (auto* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        b->SetFlat(true);
    NumEdit1->SetHint("Ir para a página ...");
    NumEdit1->SetAlignment(ui::Alignment::Center);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);

    Panel_Zoom = new ui::Panel(ToolBar1, "Panel_Zoom", "Zoom");
    Panel_Zoom->SetBevelOuter(ui::BevelCut::None);
    Panel_Zoom->SetBounds(0, 0, 150, 50);
    AdrockComboBox1 = new ui::ComboBox(Panel_Zoom, "AdrockComboBox1");
    AdrockComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    AdrockComboBox1->SetItems(
        {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"});
    AdrockComboBox1->SetHint("Zoom");
    AdrockComboBox1->SetBounds(4, 16, 142, 22);

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetAlign(ui::Align::Bottom);
    Panel1->SetHeight(20);
    Panel1->SetBevelOuter(ui::BevelCut::Lowered);
    L_Status = new ui::Label(Panel1, "L_Status", "...");
    L_Status->SetBounds(6, 3, 600, 14);

    ppViewer1 = new TppViewer(this, "ppViewer1");
    ppViewer1->SetAlign(ui::Align::Client);
    ppViewer1->setDeadSpace(30);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setZoom(report::ZoomMode::PageWidth);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Imprime1 = PopupMenu1->Add("Imprime1", "Imprime", "Ctrl+P");
    N1 = PopupMenu1->Add("N1", "-");
    Irparapgina1 = PopupMenu1->Add("Irparapgina1", "Ir para página ...", "Ctrl+G");
    Zoom1 = PopupMenu1->Add("Zoom1", "Zoom", "Ctrl+Z");
    N2 = PopupMenu1->Add("N2", "-");
    Sair1 = PopupMenu1->Add("Sair1", "Sair", "Esc");
    SetPopupMenu(PopupMenu1);

    // The page box takes the focus as the window appears, so the report is generated right then.
    SetActiveControl(NumEdit1);

    ui::on(OnShow, this, &TF_Preview::FormShow);
    ui::on(NumEdit1->OnEnter, this, &TF_Preview::NumEdit1Enter);
    ui::on(NumEdit1->OnExit, this, &TF_Preview::NumEdit1Exit);
    ui::on(NumEdit1->OnKeyDown, this, &TF_Preview::NumEdit1KeyDown);
    ui::on(ppViewer1->onPageChange, this,
           [this](int) { ui::dispatch(ppViewer1, [this] { ppViewer1PageChange(ppViewer1); }); });
    ui::on(ppViewer1->onStatusChange, this,
           [this](const QString&) { ui::dispatch(ppViewer1, [this] { ppViewer1StatusChange(ppViewer1); }); });
    ui::on(AdrockComboBox1->OnChange, this, &TF_Preview::AdrockComboBox1Change);
    ui::on(B_Sair->OnClick, this, &TF_Preview::B_SairClick);
    ui::on(B_Imprime->OnClick, this, &TF_Preview::B_ImprimeClick);
    ui::on(Imprime1->OnClick, this, &TF_Preview::Imprime1Click);
    ui::on(Sair1->OnClick, this, &TF_Preview::Sair1Click);
    ui::on(Irparapgina1->OnClick, this, &TF_Preview::Irparapgina1Click);
    ui::on(Zoom1->OnClick, this, &TF_Preview::Zoom1Click);
    ui::on(SpeedButton3->OnClick, this, &TF_Preview::SpeedButton3Click);
    ui::on(SpeedButton4->OnClick, this, &TF_Preview::SpeedButton4Click);
    ui::on(SpeedButton5->OnClick, this, &TF_Preview::SpeedButton5Click);
    ui::on(SpeedButton6->OnClick, this, &TF_Preview::SpeedButton6Click);
}

void TF_Preview::Execute(report::Report& Report) {
    ppViewer1->setReport(&Report);
    ShowModal();
}

void TF_Preview::FormShow(ui::Object*) {
    Executed = false;
    // Shown only: the viewer starts at page width anyway.
    AdrockComboBox1->SetItemIndex(0);
    // The page box is the first control to take the focus once the window is up. A control that
    // already holds the focus of a hidden window gets no enter step when the window shows, so it
    // is run here when nothing ran it.
    ui::PostCall(this, [this] {
        if (!Visible() || Executed) return;
        ui::dispatch(NumEdit1, [this] {
            if (ActiveControl() == NumEdit1)
                NumEdit1->DoEnter();
            else
                NumEdit1->SetFocus();
        });
    });
}

void TF_Preview::NumEdit1Enter(ui::Object*) {
    if (Executed) return;
    ppViewer1->generate();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(ui::Object*) {
    const int pagina = std::stoi(text::FormatFloat("0", NumEdit1->Value()));
    ppViewer1->gotoPage(pagina);
}

void TF_Preview::NumEdit1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift) {
    auto vertical = ppViewer1->verticalScroll();
    auto horizontal = ppViewer1->horizontalScroll();
    const int fundo = vertical.last();
    switch (Key) {
    case ui::vk::Return:
        NumEdit1Exit(Sender);
        break;
    case ui::vk::Prior:
        if (vertical.position() != 0) {
            vertical.setPosition(vertical.position() - 10 * vertical.step());
        } else {
            ppViewer1->priorPage();
            vertical.setPosition(vertical.last());
        }
        break;
    case ui::vk::Next:
        if (vertical.position() == fundo) {
            ppViewer1->nextPage();
            vertical.setPosition(0);
        } else {
            vertical.setPosition(vertical.position() + 10 * vertical.step());
        }
        break;
    case ui::vk::Home:
        if (Shift == ui::ssCtrl)
            ppViewer1->firstPage();
        else
            vertical.setPosition(0);
        break;
    case ui::vk::End:
        if (Shift == ui::ssCtrl)
            ppViewer1->lastPage();
        else
            vertical.setPosition(vertical.last());
        break;
    case ui::vk::Up:
        vertical.setPosition(vertical.position() - vertical.step());
        break;
    case ui::vk::Down:
        vertical.setPosition(vertical.position() + vertical.step());
        break;
    case ui::vk::Left:
        horizontal.setPosition(horizontal.position() - horizontal.step());
        break;
    case ui::vk::Right:
        horizontal.setPosition(horizontal.position() + horizontal.step());
        break;
    default:
        break;
    }
}

void TF_Preview::ppViewer1PageChange(ui::Object*) {
    NumEdit1->SetValue(ppViewer1->currentPage());
}

void TF_Preview::ppViewer1StatusChange(ui::Object*) {
    L_Status->SetCaption(ppViewer1->statusText().toStdString());
}

void TF_Preview::AdrockComboBox1Change(ui::Object*) {
    const std::string escolha = AdrockComboBox1->Text();
    if (escolha == "Largura da Página")
        ppViewer1->setZoom(report::ZoomMode::PageWidth);
    else if (escolha == "Página Inteira")
        ppViewer1->setZoom(report::ZoomMode::WholePage);
    else if (escolha == "Tamanho Normal")
        ppViewer1->setZoom(report::ZoomMode::Percent, 100);
    else if (!escolha.empty() && escolha.back() == '%')
        ppViewer1->setZoom(report::ZoomMode::Percent, std::stoi(escolha));
    NumEdit1->SetFocus();
}

void TF_Preview::B_SairClick(ui::Object*) {
    Close();
}

void TF_Preview::B_ImprimeClick(ui::Object*) {
    ppViewer1->printWithDialog();
}

void TF_Preview::Imprime1Click(ui::Object*) {
    B_Imprime->Click();
}

void TF_Preview::Sair1Click(ui::Object*) {
    B_Sair->Click();
}

void TF_Preview::Irparapgina1Click(ui::Object*) {
    NumEdit1->SetFocus();
}

void TF_Preview::Zoom1Click(ui::Object*) {
    AdrockComboBox1->SetFocus();
}

void TF_Preview::SpeedButton3Click(ui::Object*) {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(ui::Object*) {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(ui::Object*) {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(ui::Object*) {
    ppViewer1->lastPage();
}

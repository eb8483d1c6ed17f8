#pragma once

// The preview window of the plug-in's reports: the pages at a chosen zoom, the page buttons, a page
// box, the keyboard and printing. Each report opens in a fresh window: create it, Execute, release.

#include "platform/ui/NumEdit.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <string_view>

// The report layer's page viewer as a control of the window (aligned, named, focusable).
class TppViewer : public report::Viewer, public ui::Control {
public:
    TppViewer(QWidget* parent, std::string_view name);
};

class TF_Preview : public ui::Form {
public:
    explicit TF_Preview(ui::Component* owner);

    // Shows the report's pages modally; returns when the window closes. The report stays the caller's.
    void Execute(report::Report& Report);

    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    ui::ToolButton* ToolButton1;
    ui::Panel* Panel_Paginacao;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton4;
    ui::NumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* SpeedButton6;
    ui::Panel* Panel_Zoom;
    ui::ComboBox* AdrockComboBox1;
    TppViewer* ppViewer1;
    ui::Panel* Panel1;
    ui::Label* L_Status;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N1;
    ui::MenuItem* Irparapgina1;
    ui::MenuItem* Zoom1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;

    // Whether the report was generated into the viewer during this showing.
    bool Gerado() const { return Executed; }

protected:
    virtual void FormShow(ui::Object* Sender);
    virtual void NumEdit1Enter(ui::Object* Sender);
    virtual void NumEdit1Exit(ui::Object* Sender);
    virtual void NumEdit1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void ppViewer1PageChange(ui::Object* Sender);
    virtual void ppViewer1StatusChange(ui::Object* Sender);
    virtual void AdrockComboBox1Change(ui::Object* Sender);
    virtual void B_SairClick(ui::Object* Sender);
    virtual void B_ImprimeClick(ui::Object* Sender);
    virtual void Imprime1Click(ui::Object* Sender);
    virtual void Sair1Click(ui::Object* Sender);
    virtual void Irparapgina1Click(ui::Object* Sender);
    virtual void Zoom1Click(ui::Object* Sender);
    virtual void SpeedButton3Click(ui::Object* Sender);
    virtual void SpeedButton4Click(ui::Object* Sender);
    virtual void SpeedButton5Click(ui::Object* Sender);
    virtual void SpeedButton6Click(ui::Object* Sender);

private:
    bool Executed = false;
};

// The window of the report being previewed.
extern TF_Preview* F_Preview;
